// The mission's commands as scripts call them: the end request, the event
// handler lists and the worlds of the configuration.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "exprscript/commands/handlers/mission_commands.h"
#include "tests/exprscript/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace vorn::test {
namespace {

// The end request and the handler lists are global, so they are reset on both sides of a test:
// before it, against what ran earlier, and after it, so that nothing is left for the next suite.
class MissionCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    TheMissionEndRequest() = {};
    TheMissionEventHandlers().ClearAll();
  }
  void TearDown() override {
    TheMissionEndRequest() = {};
    TheMissionEventHandlers().ClearAll();
    GameCommandsTest::TearDown();
  }
};

TEST_F(MissionCommandsTest, EndTypesEndTheMissionExceptContinueAndNothing) {
  struct Case {
    const char* script;
    bool ends;
    const char* type;
    bool failed;
  };
  // "CONTINUE" is matched in either case and requests nothing, as does an empty type. Other names
  // end the mission and are kept as written, so "end1" stays in lower case.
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
    // A request left by an ending row would make the next "CONTINUE" row look as if it had ended
    // the mission.
    TheMissionEndRequest() = {};
    Run(c.script);
    const MissionEndRequest& request = TheMissionEndRequest();
    EXPECT_EQ(request.endRequested, c.ends) << c.script;
    EXPECT_EQ(request.endType, c.type) << c.script;
    EXPECT_EQ(request.missionFailed, c.failed) << c.script;
    EXPECT_EQ(request.failRequested, c.failed) << c.script;
  }
  // The lookup ignores case too, and a name outside its list gets the marker value instead of an
  // error.
  EXPECT_EQ(MissionEndType("end6"), 9);
  EXPECT_EQ(MissionEndType("Victory"), kUnlistedEndType);
  TheMissionEndRequest() = {};
  Run("forceEnd");
  EXPECT_TRUE(TheMissionEndRequest().endRequested);
  EXPECT_FALSE(TheMissionEndRequest().missionFailed);
}

TEST_F(MissionCommandsTest, EventHandlersAreIndexedPerTypeAndMoveDownOnRemoval) {
  // The answer is the index within the list of that one event type. "ended" finds the list of
  // "Ended" and gets 1, while "ControlsShifted" starts its own at 0; an unknown type answers -1
  // without an error.
  EXPECT_EQ(Text("addMissionEventHandler [\"Ended\", {a = 1}]"), "0");
  EXPECT_EQ(Text("addMissionEventHandler [\"ended\", \"b = 2\"]"), "1");
  EXPECT_EQ(Text("addMissionEventHandler [\"ControlsShifted\", \"c\"]"), "0");
  EXPECT_EQ(Text("addMissionEventHandler [\"Exploded\", \"c\"]"), "-1");
  // Removing index 0 moves "b = 2" down into its place, so an index a script kept for a later
  // handler no longer fits after a removal.
  Run("removeMissionEventHandler [\"Ended\", 0]");
  EXPECT_EQ(TheMissionEventHandlers().Handlers(kMissionEventEnded),
            std::vector<std::string>{"b = 2"});
  // An index past the end is ignored, and the one handler left stays.
  Run("removeMissionEventHandler [\"Ended\", 5]");
  EXPECT_EQ(TheMissionEventHandlers().Handlers(kMissionEventEnded).size(), 1u);
  Run("removeAllMissionEventHandlers \"ENDED\"");
  EXPECT_TRUE(TheMissionEventHandlers().Handlers(kMissionEventEnded).empty());
  EXPECT_EQ(TheMissionEventHandlers().Handlers(kMissionEventControlsShifted).size(), 1u);

  struct Case {
    const char* script;
    EvalError error;
  };
  // A third element is a size error; a number in place of the type name or of the handler is a
  // type error.
  const Case errors[] = {
      {"addMissionEventHandler [\"Ended\", \"a\", 3]", EvalDim},
      {"addMissionEventHandler [5, \"a\"]", EvalType},
      {"addMissionEventHandler [\"Ended\", 5]", EvalType},
  };
  for (const Case& c : errors) {
    EXPECT_EQ(Text(c.script), "error " + std::to_string(c.error)) << c.script;
  }
}

TEST_F(MissionCommandsTest, AFullEventListRefusesWithOneLine) {
  // The list is filled through Add itself, whose answer is the new index, so the i-th call must
  // return i.
  for (size_t i = 0; i < MissionEventHandlers::kMaxHandlers; ++i)
    ASSERT_EQ(TheMissionEventHandlers().Add(kMissionEventEnded, "x"), static_cast<int32_t>(i));
  ReportLogOpen open;
  // Recording starts only after the filling, so the one line counted below comes from the refused
  // handler.
  RecordingFrameFunctions report;
  EXPECT_EQ(Text("addMissionEventHandler [\"Ended\", \"y\"]"), "-1");
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 1u);
  EXPECT_EQ(TheMissionEventHandlers().Handlers(kMissionEventEnded).size(),
            MissionEventHandlers::kMaxHandlers);
}

TEST_F(MissionCommandsTest, ListWorldsSkipsWorldsWithoutADescription) {
  ParamClass* const worlds = GlobalConfig().AddClass("CfgWorlds");
  ParamClass* const island = worlds->AddClass("SampleIsland");
  island->Add("worldName", "sample.wrp");
  island->Add("description", "Sample island");
  ParamClass* const empty = worlds->AddClass("EmptyWorld");
  empty->Add("worldName", "empty.wrp");
  empty->Add("description", "");
  worlds->Add("notAClass", "x");
  // The answer holds pairs of description and class name. "EmptyWorld" drops out for its empty
  // description, and the plain value "notAClass" is passed over because it is no class.
  EXPECT_EQ(Text("listWorlds"), "[[\"Sample island\",\"SampleIsland\"]]");
  // The configuration is global and outlives the test, so the added class is taken out again.
  GlobalConfig().DeleteMember("CfgWorlds");
}

TEST_F(MissionCommandsTest, PlayMissionOnlyChecksItsOperand) {
  struct Case {
    const char* script;
    std::string answer;
  };
  // An accepted operand gives a null result, which prints as "<null>". The optional third element
  // has to be a boolean: true passes and 1 is a type error.
  const Case cases[] = {
      {"playMission [\"\", \"demo.SampleIsland\"]", "<null>"},
      {"playMission [\"\", \"demo.SampleIsland\", true]", "<null>"},
      {"playMission [\"\"]", "error " + std::to_string(EvalDim)},
      {"playMission [\"\", \"m\", 1]", "error " + std::to_string(EvalType)},
      {"playMission [1, \"m\"]", "error " + std::to_string(EvalType)},
      {"playMission [\"\", 1]", "error " + std::to_string(EvalType)},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  // One element of the wrong type fails the whole list, even between two good names.
  EXPECT_EQ(Text("activateAddons [\"a\", 2, \"b\"]"), "error " + std::to_string(EvalType));
  EXPECT_EQ(Text("activateAddons [\"a\", \"b\"]"), "<null>");
  // Without a network server there is no disconnection to finish.
  EXPECT_EQ(Text("endDisconnectPlayer [objNull, \"uid7\"]"), "<null>");
  EXPECT_EQ(Text("endDisconnectPlayer [objNull]"), "<null>");
}

}  // namespace
}  // namespace vorn::test
