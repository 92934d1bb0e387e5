// Missions made by the game object: compiled anew below the World module,
// the running one finished and destroyed before the next starts, and a
// mission that fails to load leaving the running one in place.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_flags.h"
#include "bindings/scripting/game_launcher_network.h"
#include "bindings/scripting/game_mission_session.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/game_script_host.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_projects.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/bindings/scripting/recording_chat_list.h"
#include "tests/src/script/support/compile_source.h"
#include "world/title_effect.h"
#include "world/world.h"
#include "world/world_network.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

class GameMissions : public GameScriptsTest {
 protected:
  void Start(const std::string& mission = kMissionSource) {
    WriteSources(kCoreSource, kGameLibSource, kGameSource, kWorldSource, mission);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    ASSERT_TRUE(host_.CreateChildContext()) << PrintToString(Errors());
  }
  std::string Trace() const {
    const zrn::Variable* const trace = MissionGlobal("g_Trace");
    return trace != nullptr && trace->value.text != nullptr ? trace->value.text : "";
  }

  GameWorldScriptHost host_;
};

TEST_F(GameMissions, AMissionClassWithoutItsOwnInitStillStarts) {
  std::string mission = kMissionSource;
  const std::string init =
      "\toverride void OnInit() { g_Trace = g_Trace + \"init \" + m_Name + \";\"; }\n";
  ASSERT_NE(mission.find(init), std::string::npos);
  mission.erase(mission.find(init), init.size());
  Start(mission);
  host_.CreateMission("plain");
  EXPECT_EQ(Trace(), "start plain;");
  host_.CreateMission("again");
  EXPECT_EQ(Trace(), "start again;") << "a new mission module, its own trace";
}

TEST_F(GameMissions, ASecondMissionStartsOnlyAfterTheFirstFinishedAndWasDestroyed) {
  Start();
  host_.CreateMission("first");
  CGame& game = *GetGame();
  zrn::ScriptModule* const firstModule = game.MissionModule();
  ASSERT_NE(firstModule, nullptr) << PrintToString(Errors());
  EXPECT_EQ(firstModule->Parent(), GetQuillonAPI()->WorldModule());
  EXPECT_EQ(Trace(), "init first;start first;");
  // The first module's trace is where its end is written.
  firstModule->AddRef();
  host_.CreateMission("second");
  const zrn::Variable* const firstTrace = zrn::test::GlobalOf(*firstModule, "g_Trace");
  EXPECT_STREQ(firstTrace->value.text, "init first;start first;finish first;destroy;");
  firstModule->ReleaseRef();
  ASSERT_NE(game.MissionModule(), nullptr);
  EXPECT_NE(game.MissionModule(), firstModule) << "compiled anew";
  EXPECT_EQ(Trace(), "init second;start second;");

  host_.DestroyMission();
  EXPECT_EQ(game.Mission(), nullptr);
  EXPECT_EQ(game.MissionModule(), nullptr);
}

TEST_F(GameMissions, OnTheServerPlayMissionChangesNothingAndARetryAnswersTrue) {
  Start();
  host_.CreateMission("first");
  CGame& game = *GetGame();
  zrn::Instance* const mission = game.Mission();
  const size_t pending = game.Calls().PendingCount();
  game.PlayMission("missions\\other.w");
  EXPECT_EQ(game.Calls().PendingCount(), pending) << "no start queued on the server";
  EXPECT_EQ(game.Mission(), mission);
  EXPECT_EQ(game.RetryMission(), 1);
  EXPECT_EQ(host_.ScriptModule(), game.MissionModule()) << "scripts run in the mission's module";
  host_.DestroyMission();
  EXPECT_EQ(host_.ScriptModule(), GetGameScriptModule()) << "else in the game's";
}

// A network whose server plays a mission and counts the restarts asked of
// it.
class PlayingServerNetwork final : public WorldNetwork {
 public:
  bool RestartRunningMission() override {
    ++restarts;
    return true;
  }
  int restarts = 0;
};

// Off a server the reload waits on the game's queue, once however often it
// was asked, so that nothing the World runs is cleaned up under the script
// asking; a running server's cycle takes the restart instead and nothing is
// queued.
TEST_F(GameMissions, ARestartWaitsOnceOnTheQueueOrGoesToTheServersCycle) {
  Start();
  host_.CreateMission("first");
  CGame& game = *GetGame();
  const size_t pending = game.Calls().PendingCount();
  game.RestartMission();
  game.RestartMission();
  EXPECT_EQ(game.Calls().PendingCount(), pending + 1);
  game.Calls().RunAll();
  EXPECT_EQ(game.Calls().PendingCount(), 0u);

  PlayingServerNetwork network;
  WorldNetwork* const previous = InstallWorldNetwork(&network);
  game.RestartMission();
  InstallWorldNetwork(previous);
  EXPECT_EQ(network.restarts, 1);
  EXPECT_EQ(game.Calls().PendingCount(), 0u) << "the cycle reloads, not the queue";
}

bool CheatSet(World& world, const char* name) {
  GameValue value;
  return world.MissionNamespace()->VarGet(name, value) && !value.IsNilOrEmpty() && value.GetBool();
}

// Without a save of kind 0 the retry restarts nothing and clears the cut
// effects; its reset sets the cheat variables false, which a restart leaves.
TEST_F(GameMissions, ARetryWithoutASaveClearsTheCutEffectsAndResetsTheCheats) {
  Start();
  host_.CreateMission("first");
  CGame& game = *GetGame();
  const auto world = std::make_unique<World>(nullptr, false);
  PlayingServerNetwork network;
  WorldNetwork* const previous = InstallWorldNetwork(&network);
  world->MissionNamespace()->VarSet("cheat3", GameValue(true), false);
  game.RestartMission();
  EXPECT_EQ(network.restarts, 1);
  EXPECT_TRUE(CheatSet(*world, "cheat3")) << "a restart leaves the cheats";

  TitleSettings settings;
  settings.defaultTime = 1.0f;
  ASSERT_TRUE(world->Titles().SetCutEffect(2, CreateTitleText(0, RString("cut"), 1.0f, {}, 0.0f, false, true,
                                                                 settings)));
  EXPECT_EQ(game.RetryMission(), 1);
  InstallWorldNetwork(previous);
  EXPECT_EQ(network.restarts, 1) << "no save to retry on";
  EXPECT_EQ(world->Titles().CutLayerCount(), 0u);
  EXPECT_FALSE(CheatSet(*world, "cheat3"));
}

TEST_F(GameMissions, SettingTheCurrentModuleAgainKeepsItsCount) {
  Start();
  host_.CreateMission("first");
  CGame& game = *GetGame();
  zrn::ScriptModule* module = game.MissionModule();
  const int32_t before = module->RefCount();
  module->AddRef();  // the caller's reference, which SetMission takes
  const zrn::Variable* const made = module->CallFunction("CreateMission", {"again"});
  ASSERT_NE(made, nullptr);
  auto* const mission = static_cast<zrn::Instance*>(made->value.p);
  ASSERT_NE(mission, nullptr);
  zrn::ScriptModule* held = module;
  game.SetMission(mission, held);
  EXPECT_EQ(held, nullptr) << "the caller's slot is emptied";
  EXPECT_EQ(module->RefCount(), before);
  EXPECT_EQ(game.MissionModule(), module);
}

// The native as a script in the Game module calls it: a new mission of the
// running module set with that module leaves the module's count as it was
// (the script holds no reference of its own to give up); a null mission
// destroys the running one and calls nothing of a mission.
TEST_F(GameMissions, TheSetMissionNativeKeepsTheModulesCountAndANullMissionDestroysTheRunningOne) {
  std::string game = GameWith("\tproto native Mission GetMission();\n"
                              "\tproto native void SetMission(Mission mission, ScriptModule module);\n",
                              "void SetAgain(string name)\n"
                              "{\n"
                              "\tScriptModule module = GetGame().GetMission().MissionScript;\n"
                              "\tMission made;\n"
                              "\tmodule.CallFunction(NULL, \"CreateMission\", made, name);\n"
                              "\tGetGame().SetMission(made, module);\n"
                              "}\n"
                              "void SetNone() { GetGame().SetMission(NULL, NULL); }\n");
  // The mission class first, with its module, for the declarations above.
  const std::string missionClass =
      "class Mission\n{\n\tvoid OnInit() {}\n\tvoid OnMissionStart() {}\n\tvoid OnMissionFinish() {}\n}\n";
  const size_t at = game.find(missionClass);
  ASSERT_NE(at, std::string::npos);
  game.erase(at, missionClass.size());
  game.insert(0, "class Mission\n{\n\tScriptModule MissionScript;\n\tvoid OnInit() {}\n"
                 "\tvoid OnMissionStart() {}\n\tvoid OnMissionFinish() {}\n}\n");
  const std::string core = std::string(kCoreSource) +
                           "class ScriptModule\n{\n"
                           "\tproto int CallFunction(Class inst, string function, out void returnVal, void parm);\n"
                           "};\n";
  WriteSources(core, kGameLibSource, game, kWorldSource, kMissionSource);
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  ASSERT_TRUE(host_.CreateChildContext()) << PrintToString(Errors());
  host_.CreateMission("first");
  CGame& running = *GetGame();
  zrn::ScriptModule* const module = running.MissionModule();
  ASSERT_NE(module, nullptr) << PrintToString(Errors());
  const int32_t before = module->RefCount();
  GetGameScriptModule()->CallFunction("SetAgain", {"again"});
  EXPECT_EQ(running.MissionModule(), module);
  EXPECT_EQ(module->RefCount(), before);
  EXPECT_EQ(Trace(), "init first;start first;finish first;destroy;init again;start again;");

  module->AddRef();  // to read its trace once it is no longer the mission's
  GetGameScriptModule()->CallFunction("SetNone");
  EXPECT_EQ(running.Mission(), nullptr);
  EXPECT_EQ(running.MissionModule(), nullptr);
  const zrn::Variable* const trace = zrn::test::GlobalOf(*module, "g_Trace");
  ASSERT_NE(trace, nullptr);
  EXPECT_STREQ(trace->value.text,
               "init first;start first;finish first;destroy;init again;start again;finish again;destroy;");
  module->ReleaseRef();
}

TEST_F(GameMissions, AMissionThatFailsToLoadLeavesTheRunningOne) {
  Start();
  host_.CreateMission("first");
  CGame& game = *GetGame();
  zrn::Instance* const running = game.Mission();
  ASSERT_NE(running, nullptr);
  const struct {
    const char* what;
    std::string source;
    const char* entry;
  } cases[] = {
      {"a mission that does not compile", "int broken(\n", "CreateMission"},
      {"an entry function that is missing", kMissionSource, "Missing"},
      {"an entry function that makes no mission", std::string(kMissionSource) +
       "Mission NoMission(string path) { return NULL; }\n", "NoMission"},
  };
  for (const auto& c : cases) {
    ClearLogs();
    Write("scripts/Mission/mission.c", c.source);
    ScriptProjectMission::Instance()->SetEntryPoint(c.entry);
    host_.CreateMission("next");
    EXPECT_EQ(CountLines("Failed to load mission scripts!"), 1u) << c.what;
    EXPECT_EQ(game.Mission(), running) << c.what;
    EXPECT_EQ(Trace(), "init first;start first;") << c.what;
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The World reads the code each frame; the application's quit flag ends the
// server loop. The script calls the native on its own class, derived from
// the bound one.
TEST_F(GameScriptsTest, RequestExitKeepsTheCodeForTheWorldAndAsksToQuit) {
  WriteDefaultSources();
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  ResetAppFlags();
  GameWorldScriptHost host;
  EXPECT_EQ(host.ExitCode(), WorldScriptHost::kNoExitCode);
  zrn::ScriptModule* const module = GetGameScriptModule();
  ASSERT_NE(module, nullptr);
  module->CallFunction("AskToExit", {int32_t{106}});
  for (const std::string& error : Errors())
    EXPECT_EQ(error.find("not linked"), std::string::npos) << error;
  EXPECT_EQ(GetGame()->ExitCode(), 106);
  EXPECT_EQ(host.ExitCode(), 106);
  EXPECT_TRUE(AppQuit.load());
  ResetAppFlags();
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

struct CountedCall final : LauncherDeferredCall {
  explicit CountedCall(int& runs) : runs_(runs) {}
  void Run() override { ++runs_; }
  int& runs_;
};

// The launcher's deferred leaving waits on the game object's call queue,
// and runs at once without a game object; a session's end empties the
// game's chat list.
TEST_F(GameScriptsTest, TheLaunchersDeferredCallsWaitOnTheGamesQueue) {
  GameLauncherNetwork network;
  int runs = 0;
  network.Defer(std::make_unique<CountedCall>(runs));
  EXPECT_EQ(runs, 1) << "no game object: at once";

  WriteDefaultSources();
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  CGame& game = *GetGame();
  const size_t pending = game.Calls().PendingCount();
  network.Defer(std::make_unique<CountedCall>(runs));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(game.Calls().PendingCount(), pending + 1);
  game.Calls().RunAll();
  EXPECT_EQ(runs, 2);

  test::RecordingChatList chat;
  network.ClearChat();
  EXPECT_EQ(chat.calls, std::vector<std::string>{"clear"});
}

}  // namespace
}  // namespace game::test
