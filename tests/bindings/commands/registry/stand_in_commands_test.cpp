// Commands whose families are not written yet, and the commands that have
// no effect on the server, as scripts call them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/commands/registry/stand_in_commands.h"
#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_namespace.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace vorn::test {
namespace {

// Compares what placeholder commands answer with what they write to the log. Some tests call the
// handler templates directly under probe names, others run registered commands as scripts. SetUp
// puts a null object into a variable for the scripts to use, and TearDown clears it together with
// the array variable that one script creates. LinesNaming picks one command's lines out of the
// recorded log, so a test can count them.
class StandInCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    // The null object, as a script would hold it.
    State().VarSet("standInObject", GameValueExt(static_cast<ScriptObject*>(nullptr)), false,
                   false, &DefaultNamespace());
  }
  // The default namespace outlives the test.
  void TearDown() override {
    for (const char* name : {"standInObject", "standInArray"})
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  std::vector<std::string> LinesNaming(const std::string& name) const {
    std::vector<std::string> lines;
    for (const std::string& line : report_.Texts(Slot::LstF)) {
      // Searching backwards from position 0 matches only at the start of the line, and the colon
      // keeps a longer name with the same beginning from counting.
      if (line.rfind(name + ":", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  ReportLogOpen open_;
  RecordingFrameFunctions report_;
};

TEST_F(StandInCommandsTest, AStandInAnswersNothingAndSaysSoOnceWithoutAnError) {
  for (int i = 0; i < 3; ++i) {
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((StandInBinary<"standInProbe", Neutral::kNothing>(&State(), GameValue(), GameValue())).IsNull());
    EXPECT_EQ(Error(), EvalOK);
  }
  // Three calls, one line: the comparison with a list of one fails on a repeat as well as on
  // silence.
  EXPECT_EQ(LinesNaming("standInProbe"), std::vector<std::string>{"standInProbe: nothing behind this command yet"});
}

TEST_F(StandInCommandsTest, EachStandInAnswersTheNeutralValueOfItsResultTypeUnderItsOwnName) {
  struct Case {
    GameValue answer;
    const char* name;
    const char* text;
  };
  // The handlers run while this array is being filled, so their log lines already exist when the
  // loop looks for them.
  const Case cases[] = {
      {StandInBinary<"probeFalse", Neutral::kFalse>(&State(), GameValue(), GameValue()), "probeFalse", "false"},
      {StandInUnary<"probeZero", Neutral::kZero>(&State(), GameValue()), "probeZero", "0"},
      {StandInUnary<"probeObject", Neutral::kNullObject>(&State(), GameValue()), "probeObject", "<NULL-object>"},
      {StandInNular<"probeText", Neutral::kEmptyText>(&State()), "probeText", "\"\""},
  };
  for (const Case& c : cases) {
    // Compares the printed form, in which empty text appears as a pair of quotes and so differs
    // from no answer.
    EXPECT_EQ(std::string(c.answer.GetText().CStr()), c.text) << c.name;
    EXPECT_EQ(LinesNaming(c.name).size(), 1u) << c.name;
  }
  // A written array answer is the script's own: writing into it changes no
  // later answer.
  EXPECT_EQ(Text("standInArray = crew standInObject; standInArray set [0, 1]; crew standInObject"), "[]");
}

TEST_F(StandInCommandsTest, InertCommandsAnswerNothingAndReportNothing) {
  const char* const scripts[] = {
      "standInObject addWeaponCargo [\"Rifle\", 1]",
      "standInObject setPosASL2 [1, 2, 3]",
      "standInObject moveToCargo standInObject",
      "standInObject attachTo [standInObject, [0, 0, 1]]",
      "\"fsm\" jExecFSM []",
  };
  for (const char* script : scripts) {
    // A script that raised an error would print its number here, so this also shows that the
    // operands were accepted.
    EXPECT_EQ(Text(script), "<null>") << script;
  }
  EXPECT_TRUE(report_.Calls().empty());
}

}  // namespace
}  // namespace vorn::test
