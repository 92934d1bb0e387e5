// The engine link with the game scripts: the engine's content and then the
// script projects at the init script, in a data folder that is the working
// folder, as the server's run folder is.

#include "bindings/scripting/game_engine_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup_record.h"
#include "core/diagnostics.h"
#include "game/events/game_events.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/quillon_api.h"
#include "src/script/host/engine_script_host.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace game::test {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Runs each test with a temporary folder as the working folder, because the script projects are
// found by relative paths such as scripts/Core. The working folder and the log setting belong to
// the whole process, so both are put back afterwards.
class GameEngineStart : public ::testing::Test {
 protected:
  GameEngineStart() : previous_(std::filesystem::current_path()) {
    SetLogsSilenced(false);
    zrn::InstallEngineScriptContextFactory();
    std::filesystem::create_directories(folder_.File("profile"));
    std::filesystem::current_path(folder_.Path());
  }
  // The link goes first, while the context factory and the data folder it was started with are
  // still there. The working folder moves back before folder_ is destroyed, so the process is not
  // left inside a temporary folder.
  ~GameEngineStart() override {
    link_.Destroy();
    zrn::SetScriptContextFactory(nullptr);
    std::filesystem::current_path(previous_);
    SetLogsSilenced(silenced_);
  }
  // Only the Core source varies between tests; GameLib and Game always get the fixture's sources.
  void WriteScripts(const std::string& core) {
    folder_.Write("scripts/Core/core.c", core);
    folder_.Write("scripts/GameLib/lib.c", kGameLibSource);
    folder_.Write("scripts/Game/game.c", kGameSource);
  }
  // Gives 0 if the engine cannot be created, otherwise what LoadInitScript returns, which is 1 for
  // a started engine. The scripts must be written before this is called.
  int Start() {
    // No test writes absent.xml, so the engine starts without a configuration file.
    const std::string commandLine = "-cfg=" + folder_.File("absent.xml").string();
    if (!link_.Create("Marrowin game engine", commandLine, 0x800000)) return 0;
    return link_.LoadInitScript(record_);
  }

  const std::filesystem::path previous_;
  // Read as the members are initialized, before the constructor body turns logging on, so it holds
  // the setting to restore.
  const bool silenced_ = LogsSilenced();
  vorn::test::TempDir folder_;
  RecordingFrameFunctions report_;
  StartupRecord record_;
  // Declared last because it is built from folder_'s path; it is also destroyed first, ahead of
  // the folder and the start-up record.
  GameEngineLink link_{folder_.File("profile").string(), folder_.File("profile").string()};
};

TEST_F(GameEngineStart, AnEngineProjectThatFailsNamesItsFolderAndTheEngineStillStarts) {
  // The parameter list is never closed, so the Core project cannot compile. Start still returns 1,
  // as a script failure is logged and does not stop the engine.
  WriteScripts("int broken(\n");
  EXPECT_EQ(Start(), 1);
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Can't load init script: scripts/Core"));
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Marrowin engine successfully created"));
  EXPECT_EQ(GetGameLibScriptModule(), nullptr) << "no game scripts after a failed Engine project";
  ASSERT_NE(GetQuillonAPI(), nullptr);
}

TEST_F(GameEngineStart, TheEngineProjectCompilesIntoTheEnginesContextThenTheGame) {
  WriteScripts(kCoreSource);
  EXPECT_EQ(Start(), 1);
  EXPECT_FALSE(report_.Contains(Slot::LstF, "Can't load init script"));
  EXPECT_NE(GetGameScriptModule(), nullptr);
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Game script module entry function \"\" not found!"))
      << "no addon names the entry function here";
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Marrowin engine successfully created"));
  // Destroying the link here lets the test see that the API and the Game module are gone. The
  // fixture's destructor calls Destroy again, so a second call has to be harmless.
  link_.Destroy();
  EXPECT_EQ(GetQuillonAPI(), nullptr);
  EXPECT_EQ(GetGameScriptModule(), nullptr);
}

// Hears the game's start-up and network-state events as the game object's
// module part would.
struct StateListener final : zrn::EventHandler {
  // Each type is checked with IsKindOf before the cast that reads its state. Events are noted in
  // order of arrival, and the return value is 0 for every event, noted or not.
  int32_t OnEvent(const zrn::Event& event) override {
    if (event.IsKindOf(&NetworkManagerServerEvent::kTypeInfo))
      heard.push_back("server " +
                      std::to_string(static_cast<const NetworkManagerServerEvent&>(event).state));
    if (event.IsKindOf(&NetworkManagerClientEvent::kTypeInfo))
      heard.push_back("client " +
                      std::to_string(static_cast<const NetworkManagerClientEvent&>(event).state));
    if (event.IsKindOf(&StartupEvent::kTypeInfo)) heard.push_back("startup");
    return 0;
  }
  std::vector<std::string> heard;
};

TEST_F(GameEngineStart, TheGamesEventsReachTheEnginesListenersWhileTheEngineRuns) {
  // No engine has been created yet, so the broadcast has nobody to reach and reports false.
  EXPECT_FALSE(link_.BroadcastNetworkState(EngineLink::NetworkStateKind::kServer, 3));
  WriteScripts(kCoreSource);
  ASSERT_EQ(Start(), 1);
  StateListener listener;
  ASSERT_TRUE(zrn::GetEngine()->AddEventHandler(&listener));
  EXPECT_TRUE(link_.BroadcastNetworkState(EngineLink::NetworkStateKind::kServer, 3));
  EXPECT_TRUE(link_.BroadcastNetworkState(EngineLink::NetworkStateKind::kClient, 8));
  link_.BroadcastStartupEvent();
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"server 3", "client 8", "startup"}));
  // The listener lives on this test's stack while the engine runs on until the fixture's
  // destructor, so it has to be taken off the engine's list first.
  zrn::GetEngine()->RemoveEventHandler(&listener);
}

}  // namespace
}  // namespace game::test
