/*
 * Tests scripts that run in slices over many frames: how the scheduler orders them and spends a
 * frame's budget, how a ScriptVM loads, runs, fails and ends, and how a suspended one is saved and
 * restored. Simulate runs one slice of a script and returns true once the script is finished, and
 * the scheduler then drops it. A file script first needs its data from the file server, while a
 * script made from code can run at once. The scheduling tests replace time with a clock they move
 * themselves. The saved-state tests save in one interpreter and load into another, so the saved
 * text is what carries the script across.
 */
#include "exprscript/script_vm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "banks/fileserver/file_server.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/links/llink.h"
#include "exprscript/game_data_code.h"
#include "exprscript/script_file_search.h"
#include "exprscript/script_scheduler.h"
#include "platform/path_resolver.h"
#include "tests/exprscript/machine_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_tree.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Disk paths resolve below one folder for the test's life.
class DataFolder {
 public:
  // The roots in force are copied in the initialiser, before the body replaces them, so that the
  // destructor can put them back.
  explicit DataFolder(const std::string& root) : roots_(platform::DiskPaths().Roots()) {
    platform::DiskPaths().SetRoots({root});
  }
  ~DataFolder() { platform::DiskPaths().SetRoots(roots_); }
  // A copy would restore the roots a second time, possibly after someone else had set new ones.
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

 private:
  std::vector<std::string> roots_;
};

class ScriptVMTest : public MachineFixture {
 protected:
  // Relies on the order of the members: dir_ is built before folder_ reads its path, and folder_
  // is destroyed first, so the old roots are back before dir_ goes.
  ScriptVMTest() : folder_(dir_.Path().string()) {}

  // A file script once the file server has delivered its data.
  Ref<ScriptVM> FileScript(const char* name, bool findScript = false,
                           GameValue argument = GameValue()) {
    Ref<ScriptVM> script =
        new ScriptVM(state_, name, std::move(argument), space_.Get(), findScript);
    Deliver(*script);
    return script;
  }
  // Gives up after 100 rounds, so a script that does not become loaded cannot hang the test;
  // callers check IsLoaded where it matters.
  static void Deliver(const ScriptVM& script) {
    for (int round = 0; round < 100 && !script.IsLoaded(); ++round) {
      TheFileServer().WaitAllRequests();
      TheFileServer().Update();
    }
  }
  // Builds the script from code that is already in memory, as a spawned script is, so no delivery
  // is needed before the first slice.
  Ref<ScriptVM> CodeScript(const char* text, GameValue argument = GameValue()) {
    const Ref<GameDataCode> code = new GameDataCode(state_, text, space_.Get());
    return new ScriptVM(state_, *code, std::move(argument), space_.Get(), false);
  }
  void SetGlobal(const char* name, const GameValue& value) { space_->VarSet(name, value, false); }
  // Gives the text form, in which a string keeps its quotes: the value waiting is compared with
  // "\"waiting\"".
  std::string GlobalText(const char* name) const { return Global(name).GetText().CStr(); }

  TempDir dir_;
  DataFolder folder_;
};

// Scheduling.

class FakeClock final : public ScriptClock {
 public:
  double Now() const override { return now; }
  // Time stands still unless a TimedScript adds its cost, which makes the scheduling results
  // exact.
  double now = 100.0;
};

// A script that takes a fixed time per slice and finishes after a number of
// slices, recording who ran with what slice.
class TimedScript final : public ScriptVM {
 public:
  TimedScript(GameState& state, const char* name, FakeClock& clock, double cost, int slices,
              std::vector<std::string>& log)
      : ScriptVM(state), name_(name), clock_(clock), cost_(cost), slices_(slices), log_(log) {}
  bool Simulate(float budgetSeconds) override {
    // Logs the slice in tenths of a millisecond. The added half rounds to the nearest whole
    // number, so 0.003f becomes 30 even if the float product falls just below it.
    log_.push_back(name_ + "@" + std::to_string(static_cast<int>(budgetSeconds * 10000.0f + 0.5f)));
    // Moving the clock is how the script seems to take time; the scheduler sees its budget shrink
    // by the cost.
    clock_.now += cost_;
    // Finished on the last of its slices: with one slice the first call already returns true.
    return --slices_ <= 0;
  }

 private:
  std::string name_;
  FakeClock& clock_;
  double cost_;
  int slices_;
  std::vector<std::string>& log_;
};

class SchedulerTest : public MachineFixture {
 protected:
  Ref<ScriptVM> Timed(const char* name, double cost, int slices = 100) {
    return new TimedScript(state_, name, clock_, cost, slices, log_);
  }
  // The names run in the last frame, with their slices in tenths of a ms.
  std::vector<std::string> Frame(float budget) {
    // Cleared first, so the result holds this frame's runs and none from earlier frames.
    log_.clear();
    // The first number is the length of the frame, which is added to the waiting times; the second
    // is the time the scripts may spend.
    scheduler_.Simulate(0.02f, budget);
    return log_;
  }

  FakeClock clock_;
  // Takes the address of the clock, so clock_ has to be declared before it.
  ScriptScheduler scheduler_{&clock_};
  std::vector<std::string> log_;
};

TEST_F(SchedulerTest, LongestWaitingRunsFirstUntilTheBudgetIsSpent) {
  scheduler_.Add(Timed("a", 0.002), false);
  scheduler_.Add(Timed("b", 0.002), false);
  scheduler_.Add(Timed("c", 0.002), false);
  // a takes 2 ms of 3, b spends the rest: c keeps waiting.
  EXPECT_EQ(Frame(0.003f), (std::vector<std::string>{"a@30", "b@30"}));
  // Index 2 is c, the third one added. It did not run, so it has waited one whole frame of 0.02
  // seconds.
  EXPECT_FLOAT_EQ(scheduler_.WaitingTime(2), 0.02f);
  // c has waited two frames now and goes first.
  EXPECT_EQ(Frame(0.003f), (std::vector<std::string>{"c@30", "a@30"}));
  // b has waited two frames; a and c one each, and equal waits go in the
  // order the scripts were added.
  EXPECT_EQ(Frame(0.003f), (std::vector<std::string>{"b@30", "a@30"}));
}

TEST_F(SchedulerTest, EveryScriptGetsTheSameSliceOfAtLeastHalfAMillisecond) {
  // A cost of zero leaves the clock where it is, so the budget is never spent and both scripts run
  // in each frame.
  scheduler_.Add(Timed("a", 0.0), false);
  scheduler_.Add(Timed("b", 0.0), false);
  // A budget of 0.1 ms is raised to the least slice of 0.5 ms, logged as 5. In the next frame both
  // scripts get the full 4 ms; the budget is not divided between them.
  EXPECT_EQ(Frame(0.0001f), (std::vector<std::string>{"a@5", "b@5"}));
  EXPECT_EQ(Frame(0.004f), (std::vector<std::string>{"a@40", "b@40"}));
  // A script that overruns ends the round after it.
  ScriptScheduler fresh(&clock_);
  fresh.Add(Timed("slow", 0.5), false);
  fresh.Add(Timed("next", 0.0), false);
  log_.clear();
  fresh.Simulate(0.02f, 0.004f);
  EXPECT_EQ(log_, std::vector<std::string>{"slow@40"});
}

TEST_F(SchedulerTest, FinishedScriptsAreReleasedAndRunNowRunsOneShortSlice) {
  Ref<ScriptVM> once = Timed("once", 0.0, 1);
  // The link does not keep the script alive, so it turns null when the last reference goes and
  // shows that the scheduler let go of it.
  const LLink<ScriptVM> link(once.Get());
  // Moved and not copied: a reference left in the test would keep the script alive, and the link
  // would not turn null.
  scheduler_.Add(std::move(once), false);
  scheduler_.Add(Timed("long", 0.0), false);
  Frame(0.003f);
  EXPECT_EQ(scheduler_.Count(), 1);
  EXPECT_TRUE(link.IsNull());

  log_.clear();
  scheduler_.Add(Timed("now", 0.0, 1), true);
  // The script ran inside Add itself, with a slice of 10 ms. It finished there, so the count stays
  // at the one script still waiting.
  EXPECT_EQ(log_, std::vector<std::string>{"now@100"});
  EXPECT_EQ(scheduler_.Count(), 1);
  // Needs two slices, so it is not finished after the immediate one and stays with the scheduler.
  scheduler_.Add(Timed("later", 0.0, 2), true);
  EXPECT_EQ(scheduler_.Count(), 2);
}

// Scheduled scripts.

TEST_F(ScriptVMTest, MissionScriptRunsAcrossFramesUnderABudget) {
  // Replaces the temporary folder as the data root for this test, so the script file is found in
  // the source tree.
  const DataFolder corpus((vorn::test::SourceTree() / "tests/exprscript/scripts").string());
  // The test holds the script back with these two globals and sets each to true when the script
  // may go on.
  SetGlobal("triggered", GameValue(false));
  SetGlobal("released", GameValue(false));
  ScriptScheduler scheduler;
  scheduler.Add(FileScript("mission_tasks.sqf"), false);
  ASSERT_TRUE(scheduler.At(0)->IsLoaded());
  scheduler.Add(CodeScript("spawnedResult = _this * 2", GameValue(21.0f)), true);
  // The spawned script finished during Add (21 * 2 = 42), so only the mission script is left.
  EXPECT_EQ(scheduler.Count(), 1);
  EXPECT_EQ(GlobalText("spawnedResult"), "42");

  scheduler.Simulate(0.02f, 0.003f);
  scheduler.Simulate(0.02f, 0.003f);
  EXPECT_EQ(GlobalText("missionPhase"), "\"waiting\"");
  SetGlobal("triggered", GameValue(true));
  int frames = 0;
  // The limit of 1000 frames turns a script that never reaches this phase into a failure instead
  // of an endless loop.
  while (GlobalText("missionPhase") != "\"done counting\"" && frames < 1000) {
    scheduler.Simulate(0.02f, 0.003f);
    ++frames;
  }
  // The long loop yields at least every 10,000 rounds.
  EXPECT_GE(frames, 3);
  // One more frame does not end the script, because "released" is still false.
  scheduler.Simulate(0.02f, 0.003f);
  EXPECT_EQ(scheduler.Count(), 1);
  SetGlobal("released", GameValue(true));
  // The budget is wall-clock time: a loaded machine may need more frames
  // to run the rest.
  for (int more = 0; scheduler.Count() > 0 && more < 1000; ++more) scheduler.Simulate(0.02f, 0.003f);
  EXPECT_EQ(scheduler.Count(), 0);
  EXPECT_EQ(GlobalText("missionResult"), "[14,\"low score\",25000]");
}

TEST_F(ScriptVMTest, FileScriptRunsItsPreprocessedText) {
  // The result depends on the preprocessor: VALUE must have become 7 before the text is compiled,
  // and 7 plus the argument 1 gives 8.
  dir_.Write("scripts/set.sqf", "#define VALUE 7\nfileResult = VALUE + (_this select 0);\n");
  GameArrayType argument;
  argument.Add(GameValue(1.0f));
  Ref<ScriptVM> script = FileScript("scripts/set.sqf", true, GameValue(argument));
  ASSERT_TRUE(script->IsLoaded());
  EXPECT_TRUE(script->Simulate(0.01f));
  EXPECT_EQ(GlobalText("fileResult"), "8");
  EXPECT_EQ(script->GetDebugName(), RString("scripts/set.sqf"));
  // With the mission search, one leading backslash is the data root.
  argument[0] = GameValue(2.0f);
  EXPECT_TRUE(FileScript("\\scripts\\set.sqf", true, GameValue(argument))->Simulate(0.01f));
  // The argument is now 2, so 9 can only come from the second run; a leftover of the first would
  // be 8.
  EXPECT_EQ(GlobalText("fileResult"), "9");
}

TEST_F(ScriptVMTest, ScriptsThatCannotRunFinishOnTheirFirstSlice) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  // The assignment stands before the include that fails, so the variable would be set if even the
  // start of the file were run.
  dir_.Write("broken.sqf", "brokenRan = true;\n#include \"absent.hpp\"\n");
  // This file and up.sqf really exist, so refusing them is due to the form of the path and not to
  // a missing file.
  const std::string outside = dir_.Write("outside/abs.sqf", "absRan = true;").string();
  dir_.Write("up.sqf", "upRan = true;");
  struct Case {
    std::string name;
    bool findScript;
    std::string logged;
  };
  // Absolute paths, parent steps with either slash, a "$profile:" prefix, a server path and a
  // leading backslash without the mission search must all be refused. Some forms are tried with
  // the search and some without it.
  const Case cases[] = {
      {"missing.sqf", false, "ScriptVM file missing.sqf cannot be opened!"},
      {"broken.sqf", false, "ScriptVM file broken.sqf cannot be preprocessed"},
      {outside, true, "Invalid path (only relative paths supported): '" + outside + "'"},
      {outside, false, "Invalid path (only relative paths supported): '" + outside + "'"},
      {"outside/../up.sqf", true,
       "Invalid path (only relative paths supported): 'outside/../up.sqf'"},
      {"outside\\..\\up.sqf", false, "Invalid path"},
      {"$profile:up.sqf", true, "Invalid path"},
      {"\\\\server\\up.sqf", true, "Invalid path"},
      {"\\up.sqf", false, "Invalid path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the messages of the case before, so each case has to log its own.
    recorded.Clear();
    Ref<ScriptVM> script = FileScript(c.name.c_str(), c.findScript);
    // A script that cannot run counts as finished at once, so a scheduler would drop it and not
    // keep it waiting.
    EXPECT_TRUE(script->Simulate(0.01f));
    EXPECT_TRUE(recorded.Contains(Slot::LstF, c.logged));
  }
  EXPECT_TRUE(Global("brokenRan").IsNull());
  EXPECT_TRUE(Global("absRan").IsNull());
  EXPECT_TRUE(Global("upRan").IsNull());
}

TEST_F(ScriptVMTest, AStoppingErrorIsReportedWithTheScriptAndItsLine) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  // The error is on the second line: the first has run by then, and the third must not, which is
  // why c has to stay null.
  dir_.Write("faulty.sqf", "a = 1;\nb = _undefined + 1;\nc = 2;\n");
  Ref<ScriptVM> script = FileScript("faulty.sqf");
  EXPECT_TRUE(script->Simulate(0.01f));
  EXPECT_EQ(script->StoppedBy(), EvalVar);
  EXPECT_TRUE(Global("c").IsNull());
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Script faulty.sqf stopped by error"));
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "in faulty.sqf, line 2: "));
  // The interpreter goes on: its own context holds no error.
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
}

// A division by a constant zero, the operator on the line after its left
// operand and before the constant: the error names the operator's line on
// the first run, and again when the same code runs a second time, in
// another script.
TEST_F(ScriptVMTest, AnErrorOfAnOperatorOnAConstantNamesTheOperatorsLine) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  for (const char* code : {"{_this\n/\n0}", "{(_this + 0)\n/\n0}"}) {
    dir_.Write("divide.sqf", std::string("divide = ") + code + ";\nfirst = 1 call divide;\n");
    dir_.Write("again.sqf", "\n\n\nagain = 2 call divide;\n");
    // The order matters: running divide.sqf sets the global "divide" before its own call fails,
    // and again.sqf calls that same code.
    for (const char* name : {"divide.sqf", "again.sqf"}) {
      SCOPED_TRACE(std::string(code) + " in " + name);
      recorded.Clear();
      Ref<ScriptVM> script = FileScript(name);
      EXPECT_TRUE(script->Simulate(0.01f));
      EXPECT_EQ(script->StoppedBy(), EvalDivZero);
      EXPECT_TRUE(recorded.Contains(Slot::LstF, "in divide.sqf, line 2: "));
    }
  }
  // The failing call gives no value to assign, so neither variable may have been set.
  EXPECT_TRUE(Global("first").IsNull());
  EXPECT_TRUE(Global("again").IsNull());
}

TEST_F(ScriptVMTest, LoopsWithoutStatementsStillEndTheirSlice) {
  // With step 0 the counter never reaches 1 and the empty body has no statement, so the end of the
  // slice has to be noticed by the loop itself. The second text first completes another loop with
  // an empty body.
  for (const char* text : {"for \"_i\" from 0 to 1 step 0 do {}; after = 1",
                           "{} forEach [1]; for \"_i\" from 0 to 1 step 0 do {}; after = 1"}) {
    SCOPED_TRACE(text);
    Ref<ScriptVM> script = CodeScript(text);
    // With a budget of zero each call must still come back, unfinished; a missing check in the
    // loop would hang here.
    for (int slice = 0; slice < 4; ++slice) EXPECT_FALSE(script->Simulate(0.0f));
    EXPECT_TRUE(Global("after").IsNull());
  }
}

TEST_F(ScriptVMTest, TerminateNamesAndLinks) {
  Ref<ScriptVM> script = CodeScript("waitUntil {false}");
  EXPECT_EQ(script->GetDebugName(), RString("<spawn>"));
  EXPECT_FALSE(script->Simulate(0.01f));
  // The script could never end by itself. After this call the next slice reports it as finished.
  script->Terminate();
  EXPECT_TRUE(script->Simulate(0.01f));

  Ref<ScriptVM> named = CodeScript("scriptName \"guard\"; waitUntil {false}");
  // The name is set by a statement of the script, so one slice has to run before it can be read.
  EXPECT_FALSE(named->Simulate(0.01f));
  EXPECT_EQ(named->GetDebugName(), RString("guard"));
  const LLink<ScriptVM> link(named.Get());
  EXPECT_EQ(link.Get(), named.Get());
  // Drops the last reference, at which the link must turn null and not keep an old pointer.
  named = nullptr;
  EXPECT_TRUE(link.IsNull());
}

}  // namespace

namespace {

// Saved state.

std::string SaveScript(GameState& state, ScriptVM& script) {
  // The interpreter travels with the archive as a parameter; the loading side sets it through
  // kArchiveGameStateParam.
  AutoArray<void*> params;
  params.Add(&state);
  ParamArchiveSave save(1, params);
  EXPECT_EQ(save.SerializeObject("script", script, 0), LSOK);
  QOStrStream out;
  EXPECT_TRUE(save.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

// Loads in both passes with the namespace current, as a game load does.
LSError LoadScript(GameState& state, GameDataNamespace* space, const std::string& text,
                   ScriptVM& script) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  EXPECT_TRUE(load.LoadStream(in));
  load.SetParam(&state, kArchiveGameStateParam);
  // Holds a reference, so the earlier namespace stays alive while another one is current.
  const Ref<GameDataNamespace> previous = state.CurrentNamespace();
  state.SetCurrentNamespace(space);
  LSError result = LSOK;
  // The second pass runs only if the first succeeded, so the first error is the one returned.
  for (int pass = 1; pass <= 2 && result == LSOK; ++pass) {
    load.SetPass(pass);
    result = load.SerializeObject("script", script, 0);
  }
  // Reached after a failed load as well, since the loop ends without returning; later code finds
  // the namespace it had before.
  state.SetCurrentNamespace(previous.Get());
  return result;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = 0;
  int count = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Goes on behind the inserted text. "result = _a + 1" becomes "result = _a + 100", which
    // contains the searched text again, so searching from the same place would never end.
    at += to.size();
    ++count;
  }
  // Fails when nothing matched: a pattern that no longer fits the saved text would otherwise load
  // an unchanged state and test nothing.
  EXPECT_GT(count, 0) << from;
  return text;
}

// Another interpreter with the same commands, as after a restart.
struct FreshInterpreter {
  // The state is declared before the namespace, because the namespace is built with its address.
  // The commands have to be registered because loading compiles the saved text again.
  FreshInterpreter() : space(new GameDataNamespace(&state, "restored")) {
    machine_commands::Register(state);
  }
  std::string Text(const char* name) const {
    // Stays empty when the variable is not set, and an empty value prints as "<null>", which the
    // tests compare with.
    GameValue value;
    space->VarGet(name, value);
    return value.GetText().CStr();
  }
  GameState state;
  Ref<GameDataNamespace> space;
};

// Pairs the fixture's interpreter, where a script is suspended and saved, with a fresh one, where
// it is loaded and goes on.
class ScriptStateTest : public ScriptVMTest {
 protected:
  // Runs a spawned script for one slice, in which it suspends, and saves it.
  // With VORN_WRITE_FUZZ_SEEDS naming a folder, every saved state is also
  // written there as a seed of the script state fuzz target.
  std::string SuspendAndSave(const char* text) {
    Ref<ScriptVM> script = CodeScript(text);
    // With a budget of 100 seconds the slice ends because the script waits or has reached the
    // loop's round limit, not because time ran out.
    EXPECT_FALSE(script->Simulate(100.0f));
    EXPECT_EQ(script->StoppedBy(), EvalOK);
    const std::string saved = SaveScript(state_, *script);
    if (const char* const seeds = std::getenv("VORN_WRITE_FUZZ_SEEDS")) {
      std::ofstream out(std::string(seeds) + "/state_" + std::to_string(seedCount_++) + ".txt",
                        std::ios::binary);
      out << 't' << saved;  // text form, as the target's first byte selects
    }
    return saved;
  }
  // Loads into the fresh interpreter and runs one slice: finished or not.
  bool LoadAndResume(const std::string& text, LSError expected = LSOK) {
    // Kept in a member so that a test can run further slices of the restored script or ask what
    // stopped it.
    restored_ = new ScriptVM(fresh_.state);
    EXPECT_EQ(LoadScript(fresh_.state, fresh_.space.Get(), text, *restored_), expected);
    // Run even when the load failed, so the tests can check that a dropped state counts as
    // finished and does nothing.
    return restored_->Simulate(100.0f);
  }

  FreshInterpreter fresh_;
  Ref<ScriptVM> restored_;
  // Shared by all tests of the class: the framework builds a new fixture for each test, so a plain
  // member would start at 0 again and overwrite the files written before.
  inline static int seedCount_ = 0;
};

// The damage test searches the state saved from this text for exact values such as "ip=6;", so a
// change here also needs new patterns there.
constexpr const char* kWaitingScript = "_a = 1; waitUntil {go}; result = _a + 1";

TEST_F(ScriptStateTest, SuspendedInWaitUntilResumesWithTheConditionEvaluatedAgain) {
  SetGlobal("go", GameValue(false));
  const std::string text = SuspendAndSave(kWaitingScript);
  // Two frames are saved: the script itself, and the wait as its child, which names frame 0 as its
  // parent. The local _a must be there too, for the sum after the wait.
  for (const char* key : {"typeName=\"simple\";", "typeName=\"waitUntil\";", "parent=0;",
                          "name=\"_a\";", "class stack"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
  }
  // The condition is still false after the load, so the script has to stay suspended and may not
  // run past the wait.
  fresh_.space->VarSet("go", GameValue(false), false);
  EXPECT_FALSE(LoadAndResume(text));
  fresh_.space->VarSet("go", GameValue(true), false);
  EXPECT_TRUE(restored_->Simulate(100.0f));
  // 1 + 1: the local _a came back with its value from the saved text.
  EXPECT_EQ(fresh_.Text("result"), "2");
  // The outermost frame runs what its saved text compiles to.
  fresh_.space->VarSet("go", GameValue(true), false);
  EXPECT_TRUE(LoadAndResume(Replaced(text, "result = _a + 1", "result = _a + 100")));
  EXPECT_EQ(fresh_.Text("result"), "101");
}

TEST_F(ScriptStateTest, SuspendedInsideLoopsResumesWhereItStopped) {
  struct Case {
    const char* what;
    const char* script;
    const char* savedKey;  // shows where it stopped
    const char* result;
  };
  // Each script stops partway. For example, forEach with gate 1 passes the element 1 and waits at
  // 2 with _sum already 3; after the load the gate is 3, and adding the last element gives 6.
  // Starting the element again would add 2 twice and give 8. The while loop stops after 10,000 of
  // its 15,000 rounds.
  const Case cases[] = {
      {"while yielding after 10,000 rounds",
       "_i = 0; while {_i < 15000} do {_i = _i + 1}; result = _i", "iter=10000;", "15000"},
      {"forEach waiting at its second element",
       "_sum = 0; {_sum = _sum + _x; waitUntil {_x <= gate}} forEach [1, 2, 3]; result = _sum",
       "i=2;", "6"},
      {"for counting waiting in its body",
       "_s = 0; for \"_k\" from 1 to 3 do {_s = _s + _k; waitUntil {_k <= gate}}; result = _s",
       "typeName=\"forBASIC\";", "6"},
      {"three-part for waiting in its body",
       "_s = 0; for [{_j = 1}, {_j <= 3}, {_j = _j + 1}] do {_s = _s + _j; waitUntil {_j <= "
       "gate}}; result = _s",
       "typeName=\"forC\";", "6"},
      {"count waiting in its condition",
       "result = {waitUntil {_x <= gate}; _x > 1} count [1, 2, 3]", "typeName=\"arrayCount\";",
       "2"},
      {"try and switch around a wait",
       "result = try {switch (2) do {case 2: {waitUntil {gate > 1}; throw \"x\"}}} "
       "catch {_exception + \"!\"}",
       "typeName=\"try\";", "\"x!\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again for each case: 1 lets the first element through and holds the script at the
    // second.
    SetGlobal("gate", GameValue(1.0f));
    const std::string text = SuspendAndSave(c.script);
    EXPECT_NE(text.find(c.savedKey), std::string::npos) << text;
    // High enough for every element, so one slice after the load runs the script to its end.
    fresh_.space->VarSet("gate", GameValue(3.0f), false);
    // Clears what the case before left, so a result cannot be taken from it.
    fresh_.space->VarSet("result", GameValue(), false);
    EXPECT_TRUE(LoadAndResume(text));
    EXPECT_EQ(restored_->StoppedBy(), EvalOK);
    EXPECT_EQ(fresh_.Text("result"), c.result);
  }
}

TEST_F(ScriptStateTest, RestoredScriptReportsUndefinedVariablesLikeAFreshOne) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  SetGlobal("go", GameValue(false));
  // The unset variable is read only after the wait, so the error has to come from the restored
  // script; "after" must then remain unset.
  const std::string text = SuspendAndSave("waitUntil {go}; result = _neverSet; after = 1");
  fresh_.space->VarSet("go", GameValue(true), false);
  EXPECT_TRUE(LoadAndResume(text));
  EXPECT_EQ(restored_->StoppedBy(), EvalVar);
  EXPECT_EQ(fresh_.Text("after"), "<null>");
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Script <spawn> stopped by error"));
}

TEST_F(ScriptStateTest, DamagedStatesAreDroppedBeforeTheyRun) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  SetGlobal("go", GameValue(false));
  const std::string waiting = SuspendAndSave(kWaitingScript);
  SetGlobal("gate", GameValue(1.0f));
  // The assignment stands behind the wait, so "result" can be set only by a script that goes on
  // after being loaded.
  const std::string forEach =
      SuspendAndSave("{waitUntil {_x <= gate}; result = 1} forEach [1, 2, 3]");
  struct Case {
    const char* what;
    std::string text;
    LSError error;
    const char* logged;
  };
  // Each text has one kind of damage: a wrong parent, positions outside the code or the value
  // stack, an unknown phase or kind, or a count that does not fit. For the missing frame class the
  // count goes from 2 to 3 while two classes exist, which gives LSNoEntry and not LSStructure. Its
  // pattern includes the following line, so that only the count in front of the frame classes
  // matches.
  const Case cases[] = {
      {"parent not the frame below", Replaced(waiting, "parent=0;", "parent=5;"), LSStructure,
       "frame 1 names frame 5 as its parent"},
      {"ip beyond the instructions", Replaced(waiting, "ip=6;", "ip=60;"), LSStructure,
       "frame 0 (simple) its positions or phase do not fit"},
      {"negative ip", Replaced(waiting, "ip=6;", "ip=-1;"), LSStructure, "frame 0 (simple)"},
      {"stack bottom above the values", Replaced(waiting, "stackBottom=0;", "stackBottom=7;"),
       LSStructure, "do not fit"},
      {"stack last far above", Replaced(waiting, "stackLast=1;", "stackLast=2000000;"), LSStructure,
       "do not fit"},
      {"phase out of range", Replaced(waiting, "phase=0;", "phase=9;"), LSStructure,
       "frame 1 (waitUntil)"},
      {"index beyond the array", Replaced(forEach, "i=2;", "i=9;"), LSStructure,
       "frame 1 (arrayForEach)"},
      {"unknown kind", Replaced(waiting, "typeName=\"waitUntil\";", "typeName=\"nap\";"),
       LSStructure, "Unknown call stack item type: nap"},
      {"value count beyond the values", Replaced(waiting, "items=1;", "items=100000000;"),
       LSStructure, "Saved script state dropped"},
      {"a frame class missing",
       Replaced(waiting, "items=2;\r\n\t\t\tclass Item0", "items=3;\r\n\t\t\tclass Item0"),
       LSNoEntry, "Saved script state dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorded.Clear();
    // The conditions are now met, so a state that was not dropped would run to its end and set
    // "result"; the null below shows that nothing ran.
    fresh_.space->VarSet("go", GameValue(true), false);
    fresh_.space->VarSet("gate", GameValue(3.0f), false);
    fresh_.space->VarSet("result", GameValue(), false);
    // The load fails with the given error, yet the slice after it reports the script as finished,
    // so a scheduler would not keep it.
    EXPECT_TRUE(LoadAndResume(c.text, c.error));
    EXPECT_EQ(fresh_.Text("result"), "<null>");
    EXPECT_TRUE(recorded.Contains(Slot::LstF, c.logged));
  }
}

}  // namespace
