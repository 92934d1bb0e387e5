/*
 * Runs short scripts and hand-built frames through the virtual machine to pin down how loops,
 * breaks, exceptions, switches and waits behave. Most tests hand a text to Result and compare the
 * printed value, or "error" with a code. Tests of suspension make a VMContext with true, give it a
 * text with Prepare and call Slice until it returns true, reading script globals in between. The
 * remaining tests push or create frames directly, to reach stack handling, factories and the
 * debugger's view of variables.
 */
#include "exprscript/call_stack_items.h"

#include <gtest/gtest.h>

#include <string>

#include "exprscript/core_command_tables.h"
#include "exprscript/game_data_code.h"
#include "exprscript/script_world_hooks.h"
#include "tests/exprscript/machine_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using FrameTest = MachineFixture;

// A loop whose end lies behind its start makes no pass unless the step is negative. The '_I' case
// shows that variable names ignore case, since the body reads _i.
TEST_F(FrameTest, ForBasicCountsInclusivelyInBothDirections) {
  struct Case {
    const char* loop;
    const char* runs;  // the values of the variable, as digits
  };
  const Case cases[] = {
      {"for '_i' from 1 to 3", "123"},
      {"for '_i' from 3 to 1 step -1", "321"},
      {"for '_i' from 1 to 0", "0"},
      {"for '_I' from 2 to 2", "2"},
  };
  for (const Case& c : cases) {
    // Appending a digit per pass records order as well as count: 3 to 1 gives 3, 32, 321. No pass
    // at all leaves 0.
    const std::string text =
        std::string("r = 0; ") + c.loop + " do {r = r * 10 + _i}; r";
    EXPECT_EQ(Result(text.c_str()), c.runs) << c.loop;
  }
  // Float steps do not lose the last round to rounding.
  EXPECT_EQ(Result("n = 0; for '_i' from 0 to 1 step 0.1 do {n = n + 1}; n"), "11");
}

TEST_F(FrameTest, ForBasicFollowsTheBodyChangingItsVariable) {
  // The step is added to what the body left: 1 becomes 5, then 6 becomes 10, and the next value 11
  // is past the end, so two passes run.
  EXPECT_EQ(Result("n = 0; for '_i' from 1 to 10 do {n = n + 1; _i = _i + 4}; n"), "2");
  // A body that removes the number ends the loop quietly.
  EXPECT_EQ(Result("n = 0; for '_i' from 1 to 10 do {n = n + 1; _i = 'x'}; n"), "1");
}

TEST_F(FrameTest, ForCRunsItsThreeParts) {
  EXPECT_EQ(Result("n = 0; for [{_i = 0}, {_i < 3}, {_i = _i + 1}] do {n = n + 10}; n"), "30");
  // The loop's value is that of its last pass, here 1 * 5. In the next line the condition yields
  // the number 0, which is a type error and not taken as false.
  EXPECT_EQ(Result("for [{_i = 0}, {_i < 2}, {_i = _i + 1}] do {_i * 5}"), "5");
  EXPECT_EQ(Result("for [{_i = 0}, {_i}, {_i = _i + 1}] do {}"), "error 20");
}

TEST_F(FrameTest, CountTakesTrueAndNothingAndRefusesNumbers) {
  struct Case {
    const char* text;
    const char* result;
  };
  // A condition that leaves nothing counts as no match, while one that leaves a number is an
  // error.
  const Case cases[] = {
      {"{_x > 1} count [1, 2, 3]", "2"},
      {"{true} count [1, 2, 3]", "3"},
      {"{} count [1, 2]", "0"},
      {"{true} count []", "0"},
      {"{_x} count [1]", "error 20"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(FrameTest, ForEachBindsElementAndIndex) {
  struct Case {
    const char* text;
    const char* result;
  };
  // The index starts at 0, so three elements end at 2.
  const Case cases[] = {
      {"s = 0; {s = s + _x} forEach [1, 2, 3]; s", "6"},
      {"{_foreachindex} forEach [5, 6, 7]", "2"},
      {"{_x * 2} forEach [5, 6]", "12"},
      // An empty array leaves the command's placeholder.
      {"{1} forEach []", "<null>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
  // _x belongs to the body: after the loop it is gone again.
  EXPECT_EQ(Result("{_x} forEach [1]; _x"), "any");
}

TEST_F(FrameTest, WhileEndsSilentlyAfterTheLimitWhenSynchronous) {
  // The limit of 10000 passes ends the loop without an error, and the statement after it still
  // runs.
  EXPECT_EQ(Result("n = 0; while {true} do {n = n + 1}; n"), "10000");
  EXPECT_EQ(Result("n = 0; while {n < 5} do {n = n + 1; n}"), "5");
  // An assignment leaves nothing: the loop's value is empty.
  EXPECT_EQ(Result("n = 0; while {n < 5} do {n = n + 1}"), "<null>");
  EXPECT_EQ(Result("while {false} do {1}"), "<null>");
  EXPECT_EQ(Result("while {1} do {1}"), "error 20");
}

TEST_F(FrameTest, WhileYieldsEveryLimitIterationsWhenItMaySuspend) {
  // A context that may suspend treats the same limit as a pause: 25000 passes take slices of
  // 10000, 10000 and 5000.
  VMContext vm(true);
  Prepare(vm, "n = 0; while {n < 25000} do {n = n + 1}; done = true");
  // Never asks for a stop, so the pauses seen below come from the loop itself.
  EvalDoNotInterrupt never;
  EXPECT_FALSE(Slice(vm, never));
  EXPECT_EQ(Global("n").GetScalar(), 10000.0f);
  EXPECT_FALSE(Slice(vm, never));
  EXPECT_EQ(Global("n").GetScalar(), 20000.0f);
  EXPECT_TRUE(Slice(vm, never));
  EXPECT_EQ(Global("n").GetScalar(), 25000.0f);
  EXPECT_TRUE(Global("done").GetBool());
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
}

TEST_F(FrameTest, LoopsEndAtAnUnnamedBreak) {
  struct Case {
    const char* text;
    const char* result;
  };
  // The break ends the loop, not the script, and its value becomes the loop's value: n reaches 5
  // and gives 500. A broken count therefore yields the break's true and no number.
  const Case cases[] = {
      {"n = 0; while {true} do {n = n + 1; if (n > 4) exitWith {n * 100}}", "500"},
      {"{if (_x > 1) exitWith {_x}; 0} forEach [1, 2, 3]", "2"},
      {"{if (_x > 1) exitWith {true}; false} count [1, 2, 3]", "true"},
      {"for '_i' from 1 to 9 do {if (_i == 3) exitWith {_i}}", "3"},
      {"for [{_i = 0}, {true}, {_i = _i + 1}] do {if (_i == 4) exitWith {_i}}", "4"},
      // The loop's value lands where the loop stood, not below it.
      {"[9, for [{_i = 0}, {true}, {_i = _i + 1}] do {if (_i == 2) exitWith {_i}}]", "[9,2]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

// Loops run each pass in the frame of the pass before: what a pass leaves,
// pushes, throws or fails with is the same as in a frame of its own.
TEST_F(FrameTest, LoopPassesInTheirReusedFrame) {
  struct Case {
    const char* text;
    const char* result;
  };
  // The nested loops add up (1 + 2 + 3) * (1 + 2) = 18, and the nested forEach 10 * 3 + 20 * 3 =
  // 90. In the 13 case the body appends 10 to the array being walked, and the loop reaches it: 1 +
  // 2 + 10.
  const Case cases[] = {
      {"for '_i' from 1 to 3 do {_i * 2}", "6"},
      {"{_x + 1} forEach [1, 2, 3]", "4"},
      {"_n = 0; for '_i' from 1 to 3 do {for '_j' from 1 to 2 do {_n = _n + call {_i * _j}}}; _n",
       "18"},
      {"_n = 0; {_y = _x; {_n = _n + _x * _y} forEach [1, 2]} forEach [10, 20]; _n", "90"},
      {"_a = [1, 2]; _s = 0; {_s = _s + _x; if (_x == 1) then {_a set [2, 10]}} forEach _a; _s",
       "13"},
      {"try {for '_i' from 1 to 5 do {if (_i == 3) then {throw _i}}} catch {_exception}", "3"},
      // A nil stops nothing; a type error stops the loop and the script.
      {"_n = 0; for '_i' from 1 to 5 do {_n = _n + 1; if (_i == 2) then {_n = _n + _undefinedName}};"
       "_n",
       "scalar"},
      {"_n = 0; {_n = _n + 1; if (_x == 2) then {1 + 'a'}} forEach [1, 2, 3]; _n", "error 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;

  // A scheduled script suspended between two passes goes on with the next.
  VMContext vm(true);
  Prepare(vm, "n = 0; for '_i' from 1 to 5 do {n = n + _i}; done = true");
  // Stops the first slice after one pass, with n at 1. The second slice must continue with 2 to
  // reach 15; starting over would give 16.
  CountingInterrupt fourth(3);
  EXPECT_FALSE(Slice(vm, fourth));
  EXPECT_EQ(Global("n").GetScalar(), 1.0f);
  EvalDoNotInterrupt never;
  EXPECT_TRUE(Slice(vm, never));
  EXPECT_EQ(Global("n").GetScalar(), 15.0f);
  EXPECT_TRUE(Global("done").GetBool());
}

TEST_F(FrameTest, ExceptionsGoToTheNearestTryOutsideTheCatchCode) {
  struct Case {
    const char* text;
    const char* result;
  };
  // A throw inside catch code skips its own try: the inner catch throws 2 and the outer one makes
  // it 20. With no outer try it is error 30. A throw also unwinds nested calls, so the 1 after the
  // inner call is never reached.
  const Case cases[] = {
      {"try {throw 'x'} catch {_exception}", "\"x\""},
      {"try {1} catch {2}", "1"},
      {"try {call {call {throw 5}; 1}} catch {_exception + 1}", "6"},
      {"try {try {throw 1} catch {throw (_exception + 1)}} catch {_exception * 10}", "20"},
      {"try {throw 1} catch {throw 2}", "error 30"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
  Run("try {throw 1} catch {throw 2}");
  EXPECT_STREQ(state_.GetLastErrorText().CStr(), "Unhandled exception: 2");
}

TEST_F(FrameTest, ExitWithEndsTheScriptAtTopLevelAndReturnsFromACall) {
  // The 8 here is 7 + 1, the value returned by the exit; in the next line it is the body's own
  // last value.
  EXPECT_EQ(Result("x = call {if (true) exitWith {7}; 8}; x + 1"), "8");
  EXPECT_EQ(Result("x = call {if (false) exitWith {7}; 8}; x"), "8");

  // At top level the rest of the script is dropped, so a stays 1, and this is no error.
  Run("a = 1; if (true) exitWith {5}; a = 2");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
  EXPECT_EQ(Global("a").GetScalar(), 1.0f);

  VMContext vm(true);
  Prepare(vm, "b = 1; if (true) exitWith {}; b = 2");
  EvalDoNotInterrupt never;
  EXPECT_TRUE(Slice(vm, never));
  // An exit at top level must leave no frame behind, or the script would not count as finished.
  EXPECT_EQ(vm.CallStackSize(), 0);
  EXPECT_EQ(Global("b").GetScalar(), 1.0f);
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
}

TEST_F(FrameTest, SwitchRunsTheMatchingCaseOrTheDefault) {
  struct Case {
    const char* text;
    const char* result;
  };
  // With neither a match nor a default the switch leaves true. A default does not run once a case
  // has matched, so d stays 0, and an empty case body gives nothing.
  const Case cases[] = {
      {"switch (2) do {case 1: {10}; case 2: {20}; default {30}}", "20"},
      {"switch (3) do {case 1: {10}; case 2: {20}; default {30}}", "30"},
      {"switch (3) do {case 1: {10}}", "true"},
      {"d = 0; switch (1) do {case 1: {10}; default {d = 1}}; d", "0"},
      {"switch ('a') do {case 'a': {}}", "<null>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(FrameTest, CallBindsThisOnlyInTheBinaryForm) {
  EXPECT_EQ(Result("[1, 2] call {_this}"), "[1,2]");
  // The inner call has no left operand and binds no _this of its own, so it sees the outer 5.
  EXPECT_EQ(Result("5 call {call {_this + 1}}"), "6");
  EXPECT_EQ(Result("call {}"), "<null>");
}

TEST_F(FrameTest, WaitUntilSuspendsUntilTheConditionHolds) {
  VMContext vm(true);
  space_->VarSet("go", GameValue(false), false);
  Prepare(vm, "waitUntil {go}; done = true");
  EvalDoNotInterrupt never;
  // The interrupt never asks for a stop, so the wait itself has to give up the slice while the
  // condition is false; otherwise this call would not return.
  EXPECT_FALSE(Slice(vm, never));
  EXPECT_FALSE(Slice(vm, never));
  EXPECT_TRUE(Global("done").IsNull());
  space_->VarSet("go", GameValue(true), false);
  EXPECT_TRUE(Slice(vm, never));
  EXPECT_TRUE(Global("done").GetBool());
  // A condition that is no Bool ends the script with a type error.
  VMContext wrong(true);
  Prepare(wrong, "waitUntil {1}");
  // Slice returns true for a script ended by an error as well as for one that finished, so the
  // error code has to be checked too.
  EXPECT_TRUE(Slice(wrong, never));
  EXPECT_EQ(state_.GetLastErrorCode(), EvalType);
}

// Stands in for the world: it answers with a flag the test sets and keeps the last condition
// asked. Starting at -1 tells "not asked yet" from condition 0.
class RecordingHooks final : public ScriptWorldHooks {
 public:
  bool NativeFlag(int condition) override {
    asked = condition;
    return flag;
  }
  int asked = -1;
  bool flag = false;
};

TEST_F(FrameTest, WaitUntilNativeWaitsForTheWorldsFlag) {
  RecordingHooks hooks;
  // Installs a pointer to a local object, so it must be taken back before the test returns. The
  // checks between are EXPECTs, which carry on after a failure, so the reset is reached.
  SetScriptWorldHooks(&hooks);
  VMContext vm(true);
  vm.canSuspend = true;
  vm.PushItem(Ref<CallStackItem>(new CallStackItemWaitUntilNative(FrameOrigin{}, 0, 0)));
  EvalDoNotInterrupt never;
  EXPECT_FALSE(Slice(vm, never));
  EXPECT_EQ(hooks.asked, 0);
  hooks.flag = true;
  EXPECT_TRUE(Slice(vm, never));
  SetScriptWorldHooks(nullptr);
}

TEST_F(FrameTest, WithoutAWorldTheNativeFlagIsUnsetAndReportedOnce) {
  const vorn::test::ReportLogOpen open;
  vorn::test::RecordingFrameFunctions recorded;
  // Relies on no hooks being installed, which is why the test above sets them back to null.
  EXPECT_FALSE(TheScriptWorldHooks().NativeFlag(0));
  EXPECT_FALSE(TheScriptWorldHooks().NativeFlag(0));
  // Reported the first time in the process only; never more than once.
  EXPECT_LE(recorded.Texts(vorn::test::Slot::LstF).size(), 1u);
}

TEST_F(FrameTest, DataBoolMustLeaveOneBool) {
  // A script that is just a code literal yields the code itself, without running it; the frame
  // below runs it.
  const GameValue yes = Run("{1 < 2}");
  const GameValue number = Run("{1}");
  struct Case {
    GameValue code;
    EvalError error;
  };
  for (const Case& c : {Case{yes, EvalOK}, Case{number, EvalType}}) {
    // Clears the error first, so that the code read at the end belongs to this case.
    state_.SetError(EvalOK);
    VMContext vm(false);
    vm.PushItem(Ref<CallStackItem>(new CallStackItemDataBool(FrameOrigin{}, 0, c.code)));
    EvalDoNotInterrupt never;
    Slice(vm, never);
    EXPECT_EQ(state_.GetLastErrorCode(), c.error);
  }
}

TEST_F(FrameTest, BreakTakenAtAFrameLeavesTheBreakValueAsItsValue) {
  VMContext vm(false);
  Ref<CallStackItem> frame = new CallStackItemData(FrameOrigin{}, 1, GameValue());
  vm.PushItem(frame);
  for (int i = 0; i < 4; ++i) vm.Push(GameValue(static_cast<float>(i)));
  // With the mark at 3 the break cuts the four values to three and leaves 9 on top, where 2 would
  // otherwise be. Taking the break also clears it.
  frame->SetStackLast(3);
  vm.SetBreak(false, GameValue(9.0f), RString());
  EXPECT_TRUE(frame->OnBreak(state_, vm));
  EXPECT_FALSE(vm.BreakPending());
  ASSERT_EQ(vm.StackDepth(), 3);
  EXPECT_EQ(vm.StackTop().GetScalar(), 9.0f);
  // Fewer values than the frame expects is an error, never a read below.
  frame->SetStackLast(10);
  vm.SetBreak(false, GameValue(), RString());
  // The break still counts as taken when the stack is too short for the mark of 10; the failure
  // shows in the error code alone.
  EXPECT_TRUE(frame->OnBreak(state_, vm));
  EXPECT_EQ(state_.GetLastErrorCode(), EvalGen);
}

TEST_F(FrameTest, EveryKindHasAFactoryUnderItsName) {
  // A kind must be registered under the same name that its frames return from GetTypeName, since
  // the loop looks up by one and compares with the other.
  const char* const names[] = {"simple",   "data",         "with",      "repeat",  "arrayCount",
                               "arrayForEach", "forBASIC", "forC",      "switch",  "try",
                               "exitWith", "waitUntil",    "dataBool", "waitUntilNative"};
  GameVarSpace parentVariables;
  for (const char* name : names) {
    const CallStackItemFactory factory = state_.FindCallStackItemKind(name);
    ASSERT_NE(factory, nullptr) << name;
    const Ref<CallStackItem> frame = factory(nullptr, &parentVariables);
    EXPECT_STREQ(frame->GetTypeName(), name);
    EXPECT_EQ(frame->Variables().Parent(), &parentVariables);
    // An empty frame is finished at once (or waits, for the world's flag).
    VMContext vm(false);
    // Starts as Run, so a frame that leaves the status alone fails the check below.
    FrameStep status = FrameStep::Run;
    state_.SetCurrentVM(&vm);
    frame->GetNextInstruction(status, state_, vm);
    // The context lives for one round of the loop, so the state must not keep pointing at it.
    state_.SetCurrentVM(nullptr);
    EXPECT_NE(status, FrameStep::Run) << name;
  }
}

TEST_F(FrameTest, DebuggerSeesTheVariablesOfTheFrameAndItsParents) {
  GameVarSpace outer;
  outer.VarSet("_a", GameValue(1.0f), false);
  // Frames are linked to their parents by plain pointers. Locals are destroyed in reverse order,
  // so outer and parent outlive the child.
  Ref<CallStackItem> parent = new CallStackItemData(FrameOrigin{nullptr, &outer, false}, 0,
                                                    GameValue());
  Ref<CallStackItem> child = new CallStackItemData(
      FrameOrigin{parent.Get(), &parent->Variables(), false}, 0, GameValue());
  parent->Variables().VarSet("_b", GameValue(2.0f), false);
  child->Variables().VarSet("_c", GameValue(3.0f), false);
  // Counts along the chain: _c in the child, _b in the parent and _a in the outer space.
  EXPECT_EQ(child->VariableCount(), 3);
  const IDebugVariable* seen[2];
  // Room for two of the three variables: the listing stops at the given size, and the child's own
  // variable comes first.
  EXPECT_EQ(child->EnumerateVariables(seen, 2), 2);
  char name[8];
  seen[0]->GetName(name, sizeof name);
  EXPECT_STREQ(name, "_c");
  EXPECT_EQ(child->GetParentScope(), parent.Get());
  // Four bytes hold three letters and the terminator, so the scope name is cut to "Fra" and not
  // written past the end.
  char scope[4];
  child->GetScopeName(scope, sizeof scope);
  EXPECT_STREQ(scope, "Fra");
}

}  // namespace
