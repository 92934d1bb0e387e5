// Line scripts on a fake game clock: how their lines are read, when each
// kind of line runs, jumps and the exit section, the file search, and a
// saved script resuming its wait.

#include "bindings/commands/handlers/line_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/time.h"
#include "exprscript/game_namespace.h"
#include "platform/path_resolver.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/temp_dir.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// Builds line scripts from text or from files in a temporary folder, steps them by hand with
// Simulate and checks what they leave in the script variable trace. Advance shifts the global game
// clock that a script's _time is measured by, so a test reads as advance, simulate, compare.
// Simulate answers false while a script still has something to do and true once it has finished.
// The fixture replaces the global clock and the file search for one test and puts both back
// afterwards, while log_ collects the reports that bad lines and paths cause.
class LineScriptTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    savedTime_ = GlobalGameTime;
    // The clock starts well above zero, while a script's _time counts from the script's own start.
    GlobalGameTime = Time(7'000'000);
    previousSearch_ = InstallScriptFileSearch(&search_);
    Run("trace = []");
  }
  // The search is taken out before search_ is destroyed with the fixture, and trace is emptied so
  // that no value reaches the next test through the default namespace.
  void TearDown() override {
    InstallScriptFileSearch(previousSearch_);
    GlobalGameTime = savedTime_;
    State().VarSet("trace", GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  static void Advance(float seconds) { GlobalGameTime = GlobalGameTime.AddSeconds(seconds); }

  // A script of the text, its name found nowhere.
  Ref<LineScript> FromText(const std::string& text, int32_t maxLines = -1) {
    // The constructor looks the name up itself; as that finds nothing, LoadText supplies the
    // lines.
    Ref<LineScript> script = new LineScript("memory.sqs", GameValue(), &DefaultNamespace(), maxLines);
    script->LoadText(text);
    return script;
  }

  std::string Trace() { return Text("trace"); }

  static std::string Save(LineScript& script) { return SaveScript(script, 4); }
  static Ref<LineScript> Load(const std::string& text) {
    Ref<LineScript> script = new LineScript();
    LoadScript(text, *script);
    return script;
  }

  ReportLogOpen open_;
  RecordingFrameFunctions log_;
  GameScriptFileSearch search_;

 private:
  Time savedTime_;
  ScriptFileSearch* previousSearch_ = nullptr;
};

// What each kind of line becomes.
TEST_F(LineScriptTest, EachLineKindIsReadIntoItsFields) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> lines;  // wait, suspend, condition, statement
  };
  // The first character picks the field a line fills, and the others stay empty. A delay becomes
  // two lines: ~2 first stores _time+(2) in __waituntil, then suspends on that variable, so it
  // counts from the moment the statement runs. Blank lines, comments and a ? without a colon give
  // no line.
  const Case cases[] = {
      {"  a = 1", {{"", "", "", "a = 1"}}},
      {"; a comment\n\n\r\n", {}},
      {"@ a > 1", {{" a > 1", "", "", ""}}},
      {"&_time + 3", {{"", "_time + 3", "", ""}}},
      {"~2", {{"", "", "", "__waituntil = _time+(2)"}, {"", "__waituntil", "", ""}}},
      {"? a > 1 :  b = 2", {{"", "", " a > 1 ", "b = 2"}}},
      {"?: b = 2", {{"", "", "", "b = 2"}}},
      {"?no colon here", {}},
      {"a = 1\r\n\r\nb = 2\rc = 3", {{"", "", "", "a = 1"}, {"", "", "", "b = 2"}, {"", "", "", "c = 3"}}},
  };
  for (const Case& c : cases) {
    const Ref<LineScript> script = FromText(c.text);
    // A wrong count must stop the test here, because the loop below indexes the expected lines by
    // it.
    ASSERT_EQ(script->LineCount(), static_cast<int>(c.lines.size())) << c.text;
    for (int i = 0; i < script->LineCount(); ++i) {
      const ScriptLine& line = script->Line(i);
      EXPECT_EQ(line.waitUntil.CStr(), c.lines[i][0]) << c.text;
      EXPECT_EQ(line.suspendUntil.CStr(), c.lines[i][1]) << c.text;
      EXPECT_EQ(line.condition.CStr(), c.lines[i][2]) << c.text;
      EXPECT_EQ(line.statement.CStr(), c.lines[i][3]) << c.text;
    }
  }
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Only one field in line \"?no colon here\"."));
}

TEST_F(LineScriptTest, LabelsNameTheLineAfterThemAndLongLinesAreCut) {
  const Ref<LineScript> script = FromText("a = 1\n#  Loop  \nb = 2\n" + std::string(5000, 'x'));
  ASSERT_EQ(script->LabelCount(), 1);
  EXPECT_STREQ(script->Label(0).name.CStr(), "Loop");
  EXPECT_EQ(script->Label(0).line, 1);
  ASSERT_EQ(script->LineCount(), 3);
  EXPECT_EQ(script->Line(2).statement.GetLength(), 4095u);
}

TEST_F(LineScriptTest, ADelayRunsTheNextStatementOnceItsTimeHasPassed) {
  // The first step runs the statement at _time 0 and sets the wait to 2. At 1.9 seconds it still
  // holds; at 2.1 it has passed, and the same step runs the last statement and finishes.
  const Ref<LineScript> script = FromText("trace = trace + [1]\n~2\ntrace = trace + [2]");
  EXPECT_FALSE(script->Simulate());
  EXPECT_EQ(Trace(), "[1]");
  Advance(1.9f);
  EXPECT_FALSE(script->Simulate());
  EXPECT_EQ(Trace(), "[1]");
  Advance(0.2f);
  EXPECT_TRUE(script->Simulate());
  EXPECT_EQ(Trace(), "[1,2]");
}

TEST_F(LineScriptTest, ASavedWaitResumesWithTheTimeItHadLeft) {
  // The statement records whether _time has reached 2, which shows that the script's own clock
  // came back and not just the wait.
  const Ref<LineScript> script = FromText("~2\ntrace = trace + [_time >= 2]");
  EXPECT_FALSE(script->Simulate());
  Advance(1.5f);
  EXPECT_FALSE(script->Simulate());
  const std::string saved = Save(*script);
  // The game clock of the loading process is elsewhere.
  GlobalGameTime = Time(90'000'000);
  // The loaded script goes on from 1.5 seconds whatever the game clock reads: 0.4 more gives 1.9,
  // still short of 2, and a further 0.2 gives 2.1.
  const Ref<LineScript> loaded = Load(saved);
  EXPECT_FALSE(loaded->Simulate());
  Advance(0.4f);
  EXPECT_FALSE(loaded->Simulate());
  EXPECT_EQ(Trace(), "[]");
  Advance(0.2f);
  EXPECT_TRUE(loaded->Simulate());
  EXPECT_EQ(Trace(), "[true]");
}

TEST_F(LineScriptTest, AConditionalLineRunsOnlyWhenTrueAndMovesOnEitherWay) {
  const Ref<LineScript> script = FromText(
      "? false : trace = trace + [1]\n? true : trace = trace + [2]\ntrace = trace + [3]");
  EXPECT_TRUE(script->Simulate());
  EXPECT_EQ(Trace(), "[2,3]");
}

TEST_F(LineScriptTest, GotoFindsLabelsInAnyCaseAndAMissingOneEndsTheScript) {
  const Ref<LineScript> found =
      FromText("goto \"SKIP\"\ntrace = trace + [1]\n#skip\ntrace = trace + [2]");
  EXPECT_TRUE(found->Simulate());
  EXPECT_EQ(Trace(), "[2]");
  Run("trace = []");
  // A jump to an unknown label does not fall through to the next line: the script is finished and
  // the statement is not run.
  const Ref<LineScript> missing = FromText("goto \"nowhere\"\ntrace = trace + [1]");
  EXPECT_TRUE(missing->Simulate());
  EXPECT_EQ(Trace(), "[]");
  // exit ends at once too.
  const Ref<LineScript> exited = FromText("exit\ntrace = trace + [1]");
  EXPECT_TRUE(exited->Simulate());
  EXPECT_EQ(Trace(), "[]");
}

TEST_F(LineScriptTest, TerminatingRunsTheExitSectionAtOnce) {
  std::string text = "@false\ntrace = trace + [0]\n#Exit\n";
  for (int i = 1; i <= 150; ++i) text += "trace = trace + [" + std::to_string(i) + "]\n";
  // The wait on false holds the script before its first statement. Terminate jumps past that to
  // the exit label and runs all 150 lines in the one call, although the script was made with a
  // maxLines of 1.
  const Ref<LineScript> script = FromText(text, 1);
  EXPECT_FALSE(script->Simulate());
  script->Terminate();
  EXPECT_EQ(Text("count trace"), "150");
  EXPECT_EQ(Text("trace select 0"), "1");
  EXPECT_TRUE(script->IsFinished());
  EXPECT_TRUE(script->Simulate());
}

TEST_F(LineScriptTest, MaxLinesZeroRunsAtMostAHundredLinesAStep) {
  std::string text;
  for (int i = 0; i < 250; ++i) text += "trace = trace + [1]\n";
  // Three steps are needed for 250 lines: 100, another 100, then the last 50, and only the third
  // answers true.
  const Ref<LineScript> script = FromText(text, 0);
  EXPECT_FALSE(script->Simulate());
  EXPECT_EQ(Text("count trace"), "100");
  EXPECT_FALSE(script->Simulate());
  EXPECT_TRUE(script->Simulate());
  EXPECT_EQ(Text("count trace"), "250");
}

TEST_F(LineScriptTest, SettingTimeBackRestartsTheClock) {
  // The script's clock already runs before the first Simulate, so the first wait passes at 5
  // seconds. The assignment then sets _time to 0 and the second wait counts from there: 0.5 is too
  // early, 1.1 is enough.
  const Ref<LineScript> script = FromText("@_time >= 5\n_time = 0\n@_time >= 1\ntrace = [_time]");
  Advance(5.0f);
  EXPECT_FALSE(script->Simulate());
  EXPECT_LT(script->ScriptTime(), 0.01f);
  Advance(0.5f);
  EXPECT_FALSE(script->Simulate());
  Advance(0.6f);
  EXPECT_TRUE(script->Simulate());
}

TEST_F(LineScriptTest, ASecondScriptWaitsWhileOneRuns) {
  const Ref<LineScript> running = FromText("trace = trace + [1]");
  const Ref<LineScript> second = FromText("trace = trace + [2]");
  {
    // While the scope marks one script as running, Simulate on another does nothing and answers
    // false. The inner braces end the scope, after which the second script runs normally.
    const LineScript::RunningScope scope(running.Get());
    EXPECT_FALSE(second->Simulate());
  }
  EXPECT_EQ(Trace(), "[]");
  EXPECT_TRUE(second->Simulate());
  EXPECT_EQ(Trace(), "[2]");
}

TEST_F(LineScriptTest, TheSearchRefusesOutsidePathsAndMissingFilesFinishAtOnce) {
  for (const char* name : {"..\\up.sqs", "a/../b.sqs", "C:x.sqs", "/etc/passwd", "\\..\\x"}) {
    // Cleared for each name, so that a report about an earlier path cannot satisfy the check.
    log_.Clear();
    const Ref<LineScript> script = new LineScript(name, GameValue(), &DefaultNamespace(), -1);
    EXPECT_TRUE(log_.Contains(Slot::LstF, "Invalid path (only relative paths supported): '")) << name;
    EXPECT_TRUE(script->Simulate()) << name;
  }
  log_.Clear();
  const Ref<LineScript> missing = new LineScript("missing.sqs", GameValue(), &DefaultNamespace(), -1);
  EXPECT_TRUE(log_.Contains(Slot::Warning, "Script missing.sqs not found"));
  EXPECT_TRUE(missing->Simulate());
}

// Files on disk: the scripts folder before the name itself, and the caps.
class LineScriptFileTest : public LineScriptTest {
 protected:
  // The temporary folder becomes the only root, so script names resolve inside it and nowhere
  // else.
  void SetUp() override {
    LineScriptTest::SetUp();
    roots_ = platform::DiskPaths().Roots();
    platform::DiskPaths().SetRoots({dir_.Path().string()});
    folder_ = ScriptsFolder();
    SetScriptsFolder("scripts\\");
  }
  void TearDown() override {
    SetScriptsFolder(folder_);
    platform::DiskPaths().SetRoots(roots_);
    LineScriptTest::TearDown();
  }

  TempDir dir_;
  std::vector<std::string> roots_;
  RString folder_;
};

TEST_F(LineScriptFileTest, TheScriptsFolderComesBeforeTheNameItself) {
  dir_.Write("scripts/run.sqs", "trace = trace + [\"folder\"]\n");
  dir_.Write("run.sqs", "trace = trace + [\"plain\"]\n");
  dir_.Write("only.sqs", "trace = trace + [\"only\"]\n");
  // run.sqs exists in both places and the scripts folder wins; only.sqs is missing there and is
  // found by its plain name. One leading backslash is accepted.
  for (const char* name : {"run.sqs", "only.sqs", "\\only.sqs"}) {
    const Ref<LineScript> script = new LineScript(name, GameValue(), &DefaultNamespace(), -1);
    EXPECT_TRUE(script->Simulate()) << name;
  }
  EXPECT_EQ(Trace(), "[\"folder\",\"only\",\"only\"]");
}

TEST_F(LineScriptFileTest, AFileOfTooManyLinesIsRefused) {
  std::string text;
  // The loop includes the limit itself and so writes one line more than is allowed. The file is
  // then refused as a whole, not cut: no lines are kept.
  for (int i = 0; i <= LineScript::kMaxFileLines; ++i) text += "a\n";
  dir_.Write("long.sqs", text);
  const Ref<LineScript> script = new LineScript("long.sqs", GameValue(), &DefaultNamespace(), -1);
  EXPECT_TRUE(script->Simulate());
  EXPECT_EQ(script->LineCount(), 0);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "more than 100000 lines"));
}

// exec hands a new script to the World; the script that ran exec finishes
// only after it.
TEST_F(LineScriptFileTest, AScriptStartedByExecIsAChildItsParentWaitsFor) {
  World world(nullptr, false);
  LineScriptSteps steps;
  WorldLineScripts* const previous = InstallWorldLineScripts(&steps);
  dir_.Write("child.sqs", "~1\ntrace = trace + [_this]\n");
  const Ref<LineScript> parent = FromText("\"two\" exec \"child.sqs\"\ntrace = trace + [\"one\"]");
  // exec does not hold up its caller: the parent runs its last statement in this same step, yet
  // answers false because the child is still outstanding.
  EXPECT_FALSE(parent->Simulate());
  EXPECT_EQ(Trace(), "[\"one\"]");
  // This step brings the child to its one second delay, so the clock has to move before the next
  // one can run its statement. _this is the operand left of exec, here "two".
  world.SimulateScripts(0.1f, 1.0f);
  EXPECT_FALSE(parent->Simulate());
  Advance(1.1f);
  world.SimulateScripts(0.1f, 1.0f);
  EXPECT_EQ(Trace(), "[\"one\",\"two\"]");
  world.SimulateScripts(0.1f, 1.0f);
  EXPECT_TRUE(parent->Simulate());
  // steps is local, so the previous handler must be back before it goes out of scope. An ASSERT
  // added above would return early and skip this.
  InstallWorldLineScripts(previous);
}

}  // namespace
}  // namespace vorn::test
