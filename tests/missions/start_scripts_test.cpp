/*
 * Checks which start scripts run, in what order and with which argument, using script files
 * written into a temporary data folder. The fixture makes that folder the working folder, compiles
 * a root script with two counters, and installs one host that hands over the script context and
 * another that records line scripts instead of running them. A test writes its files, selects the
 * mission where it needs one, calls the runner, and reads the effects from the mission namespace,
 * the counters and the recorded calls. The hosts, the configuration and the working folder are
 * process-wide, so TearDown restores or clears them. The last test needs none of this and checks
 * the choice of a cutscene by number.
 */
#include "missions/start_scripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "missions/mission_location.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"
#include "src/system/engine.h"
#include "tests/support/recording_frame_functions.h"
#include "world/world.h"
#include "world/world_script_host.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// The mission namespace's "order" when the line script was asked for, and
// the names and limits it was asked with.
class RecordingLineScripts final : public MissionLineScripts {
 public:
  // Nothing is executed here, so the text of an .sqs file never changes the mission namespace.
  // "order" is read at the moment of the call, which shows what had already run; without a World
  // or the variable no entry is added, so orderSeen can be shorter than names.
  void Start(const char* name, const GameValue& argument, int32_t maxLines) override {
    names.emplace_back(name);
    limits.push_back(maxLines);
    arguments.push_back(argument.GetText().CStr());
    GameValue order;
    const World* const world = GetWorld();
    if (world != nullptr && world->MissionNamespace()->VarGet("order", order)) {
      orderSeen.push_back(order.GetText().CStr());
    }
  }
  std::vector<std::string> names;
  std::vector<int32_t> limits;
  std::vector<std::string> arguments;
  std::vector<std::string> orderSeen;
};

// The fixture's script context as the World's script module.
class ContextScriptHost final : public WorldScriptHost {
 public:
  // The module is borrowed: the fixture's context must outlive this host.
  explicit ContextScriptHost(zrn::ScriptModule* module) : module_(module) {}
  zrn::ScriptModule* ScriptModule() override { return module_; }

 private:
  zrn::ScriptModule* module_;
};

class StartScriptsTest : public zrn::test::HostFixture {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(temp_.Path() / "data");
    // The missions sit below the working folder, whatever root an earlier start chose.
    SetCurrentMission(false, "", false);
    // The counters start at 0 and are raised by the init.c files of the tests. Calls and Library
    // exist so that the tests can read them by running a function.
    Write("root.c", "int g_Calls;\nint g_Library;\nint Calls()\n{\n\treturn g_Calls;\n}\n"
                    "int Library()\n{\n\treturn g_Library;\n}\n");
    ASSERT_TRUE(CompileRoot({"root.c"}));
    host_ = std::make_unique<ContextScriptHost>(context_);
    previousHost_ = InstallWorldScriptHost(host_.get());
    previousLines_ = InstallMissionLineScripts(&lines_);
    // The World is created last, when both hosts are already installed.
    world_ = std::make_unique<World>(nullptr, false);
  }
  void TearDown() override {
    // The World goes first, while the hosts it may use are still installed; the previous hosts
    // return after that. The working folder is restored last.
    world_.reset();
    InstallMissionLineScripts(previousLines_);
    InstallWorldScriptHost(previousHost_);
    ClearMissionLocation();
    GlobalConfig().Clear();
    std::filesystem::current_path(previous_);
  }
  void Config(const std::string& text) {
    GlobalConfig().Clear();
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(GlobalConfig().ParseStream(in), LSOK);
  }
  void SelectDemo() {
    ASSERT_TRUE(SelectMission("w", "demo", kMultiplayerMissionsDirectory, false));
  }
  // Runs a root function without arguments and returns its integer result. -1 means no result and
  // cannot be mistaken for a count, which starts at 0 and only rises.
  int32_t Global(const char* function) {
    EXPECT_EQ(zrn::test::RunGlobal(*context_, *context_, function), "");
    const zrn::Variable* const result = zrn::test::ResultOf(*context_, function);
    return result != nullptr ? result->value.i : -1;
  }
  std::string MissionValue(const char* name) {
    GameValue value;
    if (!world_->MissionNamespace()->VarGet(name, value)) return "<none>";
    return value.GetText().CStr();
  }

  std::filesystem::path previous_;
  std::unique_ptr<ContextScriptHost> host_;
  WorldScriptHost* previousHost_ = nullptr;
  RecordingLineScripts lines_;
  MissionLineScripts* previousLines_ = nullptr;
  std::unique_ptr<World> world_;
  const ReportLinesWhileSilenced reported_;
};

TEST_F(StartScriptsTest, AllThreeInitScriptsStartInOrder) {
  Write("mpmissions/demo.w/init.sqf", "order = \"sqf\";");
  Write("mpmissions/demo.w/init.sqs", "order = order + \" sqs\"\n");
  Write("mpmissions/demo.w/init.c", "void main()\n{\n\tg_Calls = g_Calls + 1;\n}\n");
  SelectDemo();
  RunMissionInitScripts();
  // The value lacks " sqs" because the line script was recorded, not run.
  EXPECT_EQ(MissionValue("order"), "\"sqf\"");
  EXPECT_EQ(lines_.names, std::vector<std::string>{"init.sqs"});
  EXPECT_EQ(lines_.limits, std::vector<int32_t>{kInitLineScriptLimit});
  EXPECT_EQ(lines_.orderSeen, std::vector<std::string>{"\"sqf\""}) << "the .sqf ran before";
  EXPECT_EQ(Global("Calls"), 1) << "init.c's main ran";
  EXPECT_TRUE(world_->InitScriptsStarted());
}

TEST_F(StartScriptsTest, WithSeparateDataTheLineScriptNeverStarts) {
  Write("mpmissions/demo.w/init.sqf", "order = \"sqf\";");
  // The file exists, so the empty list of names below is due to the option and not to a missing
  // script.
  Write("mpmissions/demo.w/init.sqs", "order = order + \" sqs\"\n");
  // Lives to the end of the test and is created before the mission is selected, so both the
  // selection and the run happen with -sepdata in force.
  const zrn::Engine engine(nullptr, "-sepdata", 1 << 16);
  SelectDemo();
  RunMissionInitScripts();
  EXPECT_TRUE(lines_.names.empty());
  EXPECT_EQ(MissionValue("order"), "\"sqf\"") << "the .sqf below MPMissions\\ ran";
  EXPECT_TRUE(world_->InitScriptsStarted());
}

TEST_F(StartScriptsTest, OnlyTheScriptsThatExistStart) {
  Write("mpmissions/demo.w/init.c", "void main()\n{\n\tg_Calls = g_Calls + 1;\n}\n");
  SelectDemo();
  RunMissionInitScripts();
  EXPECT_TRUE(lines_.names.empty());
  EXPECT_EQ(MissionValue("order"), "<none>");
  EXPECT_EQ(Global("Calls"), 1);
  // A mission without a folder starts nothing and still marks the start.
  ClearMissionLocation();
  // The first run set the flag; without this reset the last check would pass even if the second
  // run did nothing.
  world_->SetInitScriptsStarted(false);
  RunMissionInitScripts();
  // Still 1: the second run found no mission folder and did not call main again.
  EXPECT_EQ(Global("Calls"), 1);
  EXPECT_TRUE(world_->InitScriptsStarted());
}

TEST_F(StartScriptsTest, AnInitScriptThatDoesNotCompileIsNotCalled) {
  Write("mpmissions/demo.w/init.c", "void main(\n");
  SelectDemo();
  // Taken after selection and before the run, so an equal count afterwards means that the failed
  // script left no module in the context.
  const size_t modules = context_->ModuleCount();
  RunMissionInitScripts();
  EXPECT_EQ(context_->ModuleCount(), modules) << "the module was released";
}

// The extension counts in any case, so .SQF runs as .sqf, while "init_sqf" has no dot and starts
// nothing although the file exists. The broken script stops at its missing include, so library
// never becomes 2.
TEST_F(StartScriptsTest, TheFunctionLibraryScriptTakesItsLanguageFromTheExtension) {
  Write("functions/init.SQF", "library = 1;");
  Write("functions/init.c", "void main()\n{\n\tg_Library = g_Library + 1;\n}\n");
  Write("functions/init_sqf", "library = 1;");
  Write("functions/broken.sqf", "#include \"missing.hpp\"\nlibrary = 2;");
  struct Case {
    const char* name;
    const char* libraryValue;
    int32_t libraryCalls;
    const char* reportLine;
  };
  const Case cases[] = {
      {"functions\\init.SQF", "1", 0, nullptr},
      {"functions\\init.c", "<none>", 1, nullptr},
      {"functions\\init_sqf", "<none>", 0, nullptr},
      {"functions\\missing.sqf", "<none>", 0, nullptr},
      {"functions\\broken.sqf", "<none>", 0,
       "RunInitFunctionsScript file functions/broken.sqf preprocessor error!"},
  };
  for (const Case& c : cases) {
    // The namespace can be emptied between cases but the script counter only grows, so calls are
    // measured as a difference from the value before.
    world_->MissionNamespace()->Reset();
    const int32_t before = Global("Library");
    Config(std::string("class CfgFunctions { init = \"") + c.name + "\"; };");
    RecordingFrameFunctions recorded;
    RunInitFunctionsScript();
    EXPECT_EQ(MissionValue("library"), c.libraryValue) << c.name;
    EXPECT_EQ(Global("Library") - before, c.libraryCalls) << c.name;
    // A null line means that reports are not checked for that case, not that there must be none.
    if (c.reportLine != nullptr) {
      EXPECT_TRUE(recorded.Contains(Slot::LstF, c.reportLine)) << c.name;
    }
  }
}

TEST_F(StartScriptsTest, TheIntroAndQueuedScriptsTakeTheirFilesAndArgument) {
  Write("mpmissions/demo.w/initintro.sqf", "intro = 1;");
  Write("mpmissions/demo.w/initintro.sqs", "intro = 2\n");
  Write("VX/modulesVorn/scripts/player_queued.sqf", "queued = _this;");
  Write("VX/modulesVorn/scripts/player_queued.sqs", "");
  SelectDemo();
  RunIntroInitScripts();
  EXPECT_EQ(MissionValue("intro"), "1");
  RunPlayerQueuedScript(true, 3);
  // The arguments are (true, 3) but the script receives [3,true]: the number comes first in the
  // array.
  EXPECT_EQ(MissionValue("queued"), "[3,true]");
  // The list covers both runs above. The empty player_queued.sqs is named too, since a script
  // without text still counts as existing.
  EXPECT_EQ(lines_.names, (std::vector<std::string>{"initintro.sqs", "player_queued.sqs"}));
  EXPECT_EQ(lines_.arguments.back(), "[3,true]");
}

// For r = 0.5 and 3 entries, 1.5 - 0.5 = 1. For r = 0.75 and 4, the tie 2.5 goes to the even 2;
// for r = 0, the tie -0.5 goes to 0 and not to -1. The largest float below 1 with 3 entries gives
// just under 2.5, so the index stays at 2, the last entry.
TEST(CutsceneIndex, IsTheNearestIntegerToRTimesNLessAHalfWithTiesToEven) {
  struct Case {
    float r;
    int32_t count;
    int32_t index;
  };
  for (const Case& c : {Case{0.5f, 3, 1}, Case{0.99999994f, 3, 2}, Case{0.0f, 3, 0},
                        Case{0.5f, 2, 0}, Case{0.75f, 4, 2}, Case{0.5f, 1, 0},
                        Case{0.375f, 4, 1}}) {
    EXPECT_EQ(CutsceneIndex(c.r, c.count), c.index) << c.r << " of " << c.count;
  }
  // With nothing to choose from the answer is -1, which callers must not use as an index.
  EXPECT_EQ(CutsceneIndex(0.5f, 0), -1);
}

}  // namespace
