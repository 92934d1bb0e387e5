// The mission's commands as scripts call them: the end request, the event
// handler lists and the worlds of the configuration.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "exprscript/game_namespace.h"
#include "bindings/commands/handlers/mission_commands.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// Runs the mission commands as script text and checks the state they leave behind: the end
// request, the world's handler and addon lists, and the configuration. The fixture's World member
// is what gives the commands a world to act on; the alias fixture further down lacks it and shows
// what they answer then. The end request belongs to the process and not to the World, so it is
// reset before and after each test.
class MissionCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override { TheMissionEndRequest() = {}; }
  void TearDown() override {
    TheMissionEndRequest() = {};
    GameCommandsTest::TearDown();
  }
  // Copies the texts in list order, so a position in the result is the index the add command
  // answered and the remove command takes.
  std::vector<std::string> Handlers(MissionEventType type) const {
    std::vector<std::string> texts;
    for (const RString& text : world_.MissionEventHandlers(type)) texts.emplace_back(text.CStr());
    return texts;
  }

  World world_{nullptr, false};
};

// CONTINUE in any case and an empty name leave the request untouched, even through failMission.
// Any other name ends the mission, known or not, and is kept as written.
TEST_F(MissionCommandsTest, EndTypesEndTheMissionExceptContinueAndNothing) {
  struct Case {
    const char* script;
    bool ends;
    const char* type;
    bool failed;
  };
  const Case cases[] = {
      {"endMission \"END1\"", true, "END1", false},
      {"endMission \"end1\"", true, "end1", false},
      {"endMission \"CONTINUE\"", false, "", false},
      {"endMission \"continue\"", false, "", false},
      {"endMission \"\"", false, "", false},
      {"endMission \"Victory\"", true, "Victory", false},
      {"failMission \"LOSER\"", true, "LOSER", true},
      {"failMission \"CONTINUE\"", false, "", false},
  };
  for (const Case& c : cases) {
    // A request stays set until it is cleared, so without this the CONTINUE cases would still see
    // the END1 of an earlier case.
    TheMissionEndRequest() = {};
    Run(c.script);
    const MissionEndRequest& request = TheMissionEndRequest();
    EXPECT_EQ(request.endRequested, c.ends) << c.script;
    EXPECT_EQ(request.endType, c.type) << c.script;
    EXPECT_EQ(request.missionFailed, c.failed) << c.script;
    EXPECT_EQ(request.failRequested, c.failed) << c.script;
  }
  // The lookup ignores case. A name it does not know gets kUnlistedEndType, which did not stop
  // endMission "Victory" above from ending the mission.
  EXPECT_EQ(MissionEndType("end6"), 9);
  EXPECT_EQ(MissionEndType("Victory"), kUnlistedEndType);
  TheMissionEndRequest() = {};
  Run("forceEnd");
  EXPECT_TRUE(TheMissionEndRequest().endRequested);
  EXPECT_FALSE(TheMissionEndRequest().missionFailed);
}

// Each event type counts from 0 by itself: the first ControlsShifted handler gets 0 although Ended
// already holds two. A type that does not exist answers -1 without an error.
TEST_F(MissionCommandsTest, EventHandlersAreIndexedPerTypeAndMoveDownOnRemoval) {
  EXPECT_EQ(Text("addMissionEventHandler [\"Ended\", {a = 1}]"), "0");
  EXPECT_EQ(Text("addMissionEventHandler [\"ended\", \"b = 2\"]"), "1");
  EXPECT_EQ(Text("addMissionEventHandler [\"ControlsShifted\", \"c\"]"), "0");
  EXPECT_EQ(Text("addMissionEventHandler [\"Exploded\", \"c\"]"), "-1");
  EXPECT_EQ(Handlers(kMissionEventEnded), (std::vector<std::string>{"a = 1", "b = 2"}));
  // Removing index 0 moves "b = 2" down into its place, so an index a script has kept may no
  // longer name the same handler.
  Run("removeMissionEventHandler [\"Ended\", 0]");
  EXPECT_EQ(Handlers(kMissionEventEnded), std::vector<std::string>{"b = 2"});
  // Indices past the end or below zero are ignored, and the one handler left stays.
  Run("removeMissionEventHandler [\"Ended\", 5]");
  Run("removeMissionEventHandler [\"Ended\", -1]");
  EXPECT_EQ(Handlers(kMissionEventEnded).size(), 1u);
  Run("removeAllMissionEventHandlers \"ENDED\"");
  EXPECT_TRUE(Handlers(kMissionEventEnded).empty());
  EXPECT_EQ(Handlers(kMissionEventControlsShifted).size(), 1u);

  struct Case {
    const char* script;
    EvalError error;
  };
  const Case errors[] = {
      {"addMissionEventHandler [\"Ended\", \"a\", 3]", EvalDim},
      {"addMissionEventHandler [5, \"a\"]", EvalType},
      {"addMissionEventHandler [\"Ended\", 5]", EvalType},
  };
  for (const Case& c : errors) {
    EXPECT_EQ(Text(c.script), "error " + std::to_string(c.error)) << c.script;
  }
}

// The command fills the very lists the World raises its events from and
// empties when the next mission starts.
TEST_F(MissionCommandsTest, AHandlerAddedByTheCommandRunsWhenTheWorldRaisesItsEvent) {
  Run("addMissionEventHandler [\"Ended\", {ended = _this}]");
  Run("addMissionEventHandler [\"ControlsShifted\", \"shifted = _this + 1\"]");
  // The argument reaches the handler as _this: 4 is stored as it is and 6 becomes 7. One handler
  // was given as code and the other as a string, and both run.
  world_.RunEventHandlers(kMissionEventEnded, GameValue(4.0f));
  world_.RunEventHandlers(kMissionEventControlsShifted, GameValue(6.0f));
  // They run in the mission's namespace.
  ASSERT_NE(world_.MissionNamespace(), nullptr);
  EXPECT_EQ(State().VarGet("ended", false, world_.MissionNamespace()).GetText(), "4");
  EXPECT_EQ(State().VarGet("shifted", false, world_.MissionNamespace()).GetText(), "7");

  world_.ClearMissionEventHandlers();
  // Index 0 again shows that the list was emptied and the numbering starts over.
  EXPECT_EQ(Text("addMissionEventHandler [\"Ended\", \"x\"]"), "0");
}

using MissionCommandsWithoutWorldTest = GameCommandsTest;

// This fixture has no World member, so there is nowhere to keep a handler: adding answers -1, and
// the removals do nothing and raise no error.
TEST_F(MissionCommandsWithoutWorldTest, EventHandlersAreNotStoredWithoutAWorld) {
  ASSERT_EQ(GetWorld(), nullptr);
  EXPECT_EQ(Text("addMissionEventHandler [\"Ended\", \"x\"]"), "-1");
  Run("removeMissionEventHandler [\"Ended\", 0]");
  Run("removeAllMissionEventHandlers \"Ended\"");
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(MissionCommandsTest, AFullEventListRefusesWithOneLine) {
  // Filled through the World itself up to its limit, where each call answers the next index.
  for (int32_t i = 0; i < kMaxMissionEventHandlers; ++i)
    ASSERT_EQ(world_.AddMissionEventHandler(kMissionEventEnded, "x"), i);
  ReportLogOpen open;
  // Set up only after the list is full, so the one recorded line comes from the refused command.
  RecordingFrameFunctions report;
  EXPECT_EQ(Text("addMissionEventHandler [\"Ended\", \"y\"]"), "-1");
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 1u);
  EXPECT_EQ(Handlers(kMissionEventEnded).size(), static_cast<size_t>(kMaxMissionEventHandlers));
  // The other types still take handlers.
  EXPECT_EQ(Text("addMissionEventHandler [\"ControlsShifted\", \"y\"]"), "0");
}

// An entry is listed when it is a class with a description that is not empty, as a pair of
// description and class name. EmptyWorld fails on the description, and notAClass is a plain value.
TEST_F(MissionCommandsTest, ListWorldsSkipsWorldsWithoutADescription) {
  ParamClass* const worlds = GlobalConfig().AddClass("CfgWorlds");
  ParamClass* const island = worlds->AddClass("SampleIsland");
  island->Add("worldName", "sample.wrp");
  island->Add("description", "Sample island");
  ParamClass* const empty = worlds->AddClass("EmptyWorld");
  empty->Add("worldName", "empty.wrp");
  empty->Add("description", "");
  worlds->Add("notAClass", "x");
  EXPECT_EQ(Text("listWorlds"), "[[\"Sample island\",\"SampleIsland\"]]");
  // The configuration is shared by the process, so the added classes must not stay for later
  // tests.
  GlobalConfig().DeleteMember("CfgWorlds");
}

// A valid call answers nil, with or without the third operand, which has to be a Boolean when
// given. Too few items is EvalDim and a wrong type is EvalType.
TEST_F(MissionCommandsTest, PlayMissionOnlyChecksItsOperand) {
  struct Case {
    const char* script;
    std::string answer;
  };
  const Case cases[] = {
      {"playMission [\"\", \"demo.SampleIsland\"]", "<null>"},
      {"playMission [\"\", \"demo.SampleIsland\", true]", "<null>"},
      {"playMission [\"\"]", "error " + std::to_string(EvalDim)},
      {"playMission [\"\", \"m\", 1]", "error " + std::to_string(EvalType)},
      {"playMission [1, \"m\"]", "error " + std::to_string(EvalType)},
      {"playMission [\"\", 1]", "error " + std::to_string(EvalType)},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  EXPECT_EQ(Text("activateAddons [\"a\", 2, \"b\"]"), "error " + std::to_string(EvalType));
  // A wrong item refuses the whole list: "a" stood before the number and was not added either.
  EXPECT_EQ(world_.Addons().Count(), 0);
  EXPECT_EQ(Text("activateAddons [\"Alpha\", \"b\", \"ALPHA\"]"), "<null>");
  // Names are stored in lower case and once each, so "Alpha" and "ALPHA" share one entry and three
  // names make two.
  ASSERT_EQ(world_.Addons().Count(), 2);
  EXPECT_STREQ(world_.Addons().Name(0), "alpha");
  EXPECT_STREQ(world_.Addons().Name(1), "b");
  // Without a network server there is no disconnection to finish.
  EXPECT_EQ(Text("endDisconnectPlayer [objNull, \"uid7\"]"), "<null>");
  EXPECT_EQ(Text("endDisconnectPlayer [objNull]"), "<null>");
}

}  // namespace
}  // namespace vorn::test
