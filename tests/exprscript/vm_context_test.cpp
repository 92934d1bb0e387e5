/*
 * Runs short scripts on the interpreter's machine and checks the value they give, the last error
 * code and the state left behind. Most tests hand a whole text to Run or Result; those about
 * suspension prepare a VMContext once and call Slice on it until it reports the end. Globals live
 * in the fixture's namespace space_, so they can be read after a run and carry over to later
 * scripts of the same test. The last error and the handler call counter are shared state too, and
 * are reset where a test reads them after direct calls. The closing tests need no script: they
 * drive the value stack and the message formatter directly.
 */
#include "exprscript/vm_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exprscript/call_stack_items.h"
#include "exprscript/eval_error.h"
#include "tests/exprscript/machine_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ReportLogOpen;
using vorn::test::Slot;

using MachineInstructionTest = MachineFixture;

TEST_F(MachineInstructionTest, StatementsAndConstants) {
  struct Case {
    const char* text;
    const char* result;
  };
  // Only the last statement's value is the result. An assignment leaves no value, so "a = 1;" ends
  // with a null result, which is not the same as nil.
  const Case cases[] = {
      {"1; 2", "2"},
      {"1 + 2 * 3", "7"},
      {"[]", "[]"},
      {"[1, [2, 3], 'a']", "[1,[2,3],\"a\"]"},
      {"'text'", "\"text\""},
      {"a = 5; a - 1", "4"},
      {"_l = 3; _l * _l", "9"},
      {"a = 1;", "<null>"},
      {"true", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

// The instruction list is empty from the start, so no statement can leave a value and the
// evaluation supplies true itself.
TEST_F(MachineInstructionTest, EmptyCodeGivesTrue) {
  const GameValue result = state_.Evaluate("", GameInstructionList(), false, true, space_.Get(),
                                           "", "");
  EXPECT_EQ(result.GetText(), "true");
}

TEST_F(MachineInstructionTest, NilOperandGivesNilOfTheResultTypeWithoutCallingTheHandler) {
  struct Case {
    const char* text;
    int calls;
    bool nil;
  };
  // An undefined global reads as nil, so it takes the same path as a written nil on either side of
  // the operator.
  const Case cases[] = {
      {"1 counted 2", 1, false},
      {"nil counted 2", 0, true},
      {"1 counted nil", 0, true},
      {"undefinedGlobal counted 1", 0, true},
  };
  for (const Case& c : cases) {
    // The counter is a global shared by the tests, so it starts from zero for each script.
    machine_commands::gCountedCalls = 0;
    const GameValue result = Run(c.text);
    EXPECT_EQ(state_.GetLastErrorCode(), EvalOK) << c.text;
    EXPECT_EQ(machine_commands::gCountedCalls, c.calls) << c.text;
    // A null GameValue has no data to ask, so this has to stop the test before GetData is used
    // below. The nil expected here is a real value: it has data, and it keeps the operator's
    // result type, a scalar.
    ASSERT_FALSE(result.IsNull()) << c.text;
    EXPECT_EQ(result.GetData()->IsNil(), c.nil) << c.text;
    EXPECT_TRUE(result.GetType() == GameScalar) << c.text;
  }
}

TEST_F(MachineInstructionTest, NoMatchingOverloadNamesTheOperandThatFitsNothing) {
  struct Case {
    const char* text;
    EvalError code;
    const char* message;
  };
  // An operand that fits no overload on its side gives EvalType, with its type and the accepted
  // ones in the message. If each operand fits somewhere but no single overload takes the pair,
  // there is no one operand to name and the code is EvalGen.
  const Case cases[] = {
      {"true + 1", EvalType, "+: Type Bool, expected Number,Array,String"},
      {"1 + true", EvalType, "+: Type Bool, expected Number,Array,String"},
      // Each operand fits some overload of "+", but none takes both.
      {"1 + 'a'", EvalGen, "+: Generic error"},
      {"- 'a'", EvalType, "-: Type String, expected Number"},
  };
  for (const Case& c : cases) {
    Run(c.text);
    EXPECT_EQ(state_.GetLastErrorCode(), c.code) << c.text;
    EXPECT_STREQ(state_.GetLastErrorText().CStr(), c.message) << c.text;
  }
}

// One operator or function instruction runs again with operands of other
// types: each run takes the overload its own operands choose.
TEST_F(MachineInstructionTest, ARepeatedInstructionChoosesTheOverloadOfEachRun) {
  struct Case {
    const char* text;
    const char* result;
  };
  // In the first case the single + inside _f meets numbers, strings, arrays and numbers again,
  // giving 3, "ab", [1,2] and 7. Going back to numbers at the end shows that the overload used for
  // another type does not stick.
  const Case cases[] = {
      {"_f = {(_this select 0) + (_this select 1)}; _r = [];"
       "{_r set [count _r, _x call _f]} forEach [[1, 2], ['a', 'b'], [[1], [2]], [3, 4]]; _r",
       "[3,\"ab\",[1,2],7]"},
      {"_f = {+_a}; [[[1]] call {_a = _this select 0; call _f}, 2 call {_a = _this; call _f}]",
       "[[1],2]"},
      {"_f = {_a + _b}; _a = 1; _b = 2; call _f; _a = 'x'; _b = 'y'; call _f", "\"xy\""},
      // A unary command again and again: on numbers, on a nil, on code
      // whose frame it pushes.
      {"_r = []; {_r set [count _r, -_x]} forEach [1, 2, nil, 4]; [_r select 1, isNil {_r select 2}, _r select 3]",
       "[-2,true,-4]"},
      {"_r = 0; {_r = _r + call {_x * 10}} forEach [1, 2, 3]; _r", "60"},
      // A binary command on texts, then on a nil, then on texts again.
      {"_r = []; {_r set [count _r, _x + 'b']} forEach ['a', nil, 'c'];"
       "[_r select 0, isNil {_r select 1}, _r select 2]",
       "[\"ab\",true,\"cb\"]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
  // After runs with numbers, operands no overload takes both of.
  Run("_f = {_a + _b}; _a = 1; _b = 2; call _f; _b = 'y'; call _f");
  // The earlier success with 1 + 2 must not change how 1 + 'y' fails: the code is the one a first
  // run of such a pair gives.
  EXPECT_EQ(state_.GetLastErrorCode(), EvalGen);
  // A unary command that ran on numbers, then on an operand it does not take.
  Run("_r = 0; {_r = -_x} forEach [1, 2, 'a', 4]; _r");
  // The third pass meets 'a' and ends the script there, with the same code and message as a first
  // run of - on a string.
  EXPECT_EQ(state_.GetLastErrorCode(), EvalType);
  EXPECT_STREQ(state_.GetLastErrorText().CStr(), "-: Type String, expected Number");
}

// An operator whose right operand is a constant number runs again and
// again in a loop: each run gives what the operator gives on its operands,
// whatever the left operand is on that run.
TEST_F(MachineInstructionTest, AnOperatorOnAConstantGivesWhatItsOperandsGiveOnEveryRun) {
  struct Case {
    const char* text;
    const char* result;
  };
  // In the first case _s goes through 3, 2, 4, 2, 3, 0, 0, 3, 2 and ends at 4. The two error cases
  // differ because + has an overload for strings, so 'a' + 1 is a pair without a match (error 1),
  // while a Bool fits no overload at all (error 20).
  const Case cases[] = {
      {"_s = 0; for \"_i\" from 1 to 10 do {_s = (_s + _i * 3) % 7}; _s", "4"},
      {"_r = []; {_r set [count _r, _x > 2]} forEach [1, 2, 3]; _r", "[false,false,true]"},
      {"_r = []; {_r set [count _r, _x - 0.5]} forEach [1, 2, 3]; _r", "[0.5,1.5,2.5]"},
      // A left operand that is no number takes its own overload or none.
      {"_r = []; {_r set [count _r, _x * 2]} forEach [1, nil, 3];"
       "[_r select 0, isNil {_r select 1}, _r select 2]",
       "[2,true,6]"},
      {"_r = []; {_r set [count _r, _x + 1]} forEach [1, 'a', 3]; _r", "error 1"},
      {"_r = []; {_r set [count _r, _x + 1]} forEach [1, true, 3]; _r", "error 20"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

// A loop body runs as a new frame on every pass: its names and its scope
// name start afresh.
TEST_F(MachineInstructionTest, EveryPassOfALoopBodyStartsAFreshFrame) {
  struct Case {
    const char* text;
    const char* result;
  };
  // Naming a scope twice in one frame is an error, so the scopeName cases would fail on their
  // second pass if the frame were reused. The isNil cases look for a local left over from the pass
  // before. In the forEach case that overwrites _x and _forEachIndex, the next pass still gets 2
  // and 1, so the loop does not take its position from those variables.
  const Case cases[] = {
      {"_n = 0; for \"_i\" from 1 to 3 do {scopeName \"pass\"; _n = _n + 1}; _n", "3"},
      {"_n = 0; {scopeName \"pass\"; _n = _n + _x} forEach [1, 2]; _n", "3"},
      {"_r = []; for \"_i\" from 1 to 3 do {private \"_p\"; _r set [count _r, isNil \"_p\"];"
       "_p = _i}; _r",
       "[true,true,true]"},
      {"_n = 0; while {_n < 3} do {scopeName \"pass\"; _n = _n + 1}; _n", "3"},
      {"_r = []; {_r set [count _r, isNil \"_p\"]; _p = _x} forEach [1, 2, 3]; _r",
       "[true,true,true]"},
      {"_r = []; {_r set [count _r, [_x, _forEachIndex]]; _x = 5; _forEachIndex = 9} forEach [1, 2];"
       "_r",
       "[[1,0],[2,1]]"},
      {"_r = []; _n = {_r set [count _r, isNil \"_q\"]; _q = 1; _x > 1} count [1, 2, 3]; [_n, _r]",
       "[2,[true,true,true]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(MachineInstructionTest, UndefinedLocalIsAnErrorOnlyWithoutTheQuietFlag) {
  Run("_undefined");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);

  // The flag given to the constructor is false here; with it a read of an undefined local is
  // reported instead of yielding nil quietly.
  VMContext vm(false);
  Prepare(vm, "_y = 1; _undefined; _z = 2");
  CountingInterrupt never(1 << 30);
  // Slice returns true because the machine is done, not because it succeeded; an error ends the
  // script as well, so the code has to be read separately.
  EXPECT_TRUE(Slice(vm, never));
  EXPECT_EQ(state_.GetLastErrorCode(), EvalVar);
  EXPECT_STREQ(state_.GetLastErrorText().CStr(), "Undefined variable _undefined");
  // The error points at the variable that was read.
  EXPECT_EQ(state_.CurrentContext().errorPosition.pos, 8);
}

TEST_F(MachineInstructionTest, AssignmentSharesArraysAndCopiesOtherData) {
  Run("a = [1]; b = a; s = 'x'; t = s; n = 1; m = n");
  ASSERT_EQ(state_.GetLastErrorCode(), EvalOK);
  // Comparing the data pointers tells sharing from copying, which equal values could not. Since a
  // and b hold the same array, a change made in place through one name shows through the other.
  EXPECT_EQ(Global("a").GetData(), Global("b").GetData());
  EXPECT_NE(Global("s").GetData(), Global("t").GetData());
  EXPECT_EQ(Global("t").GetText(), "\"x\"");
  EXPECT_NE(Global("n").GetData(), Global("m").GetData());
  EXPECT_EQ(Global("m").GetScalar(), 1.0f);
}

TEST_F(MachineInstructionTest, NilAssignedToAGlobalRemovesIt) {
  Run("g = 1; g = nil");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
  GameValue value;
  // VarGet reports whether the name exists, so false means that the entry is gone and not that it
  // is kept with a nil in it.
  EXPECT_FALSE(space_->VarGet("g", value));
}

TEST_F(MachineInstructionTest, LocalOnlyContextRefusesGlobalAssignments) {
  // The name g has no leading underscore and is therefore a global. It is compiled into a list
  // first and then evaluated with flags of its own, which Run does not let a test choose.
  const SourceDoc doc("g = 1");
  SourceDocPos position(doc);
  GameInstructionList code;
  state_.CompileStatements(doc, position, code, false, space_.Get());
  state_.Evaluate("g = 1", code, true, true, space_.Get(), "", "");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalBadVar);
}

TEST_F(MachineInstructionTest, CheckModeComputesTypesWithoutRunningHandlers) {
  machine_commands::gCountedCalls = 0;
  // The check works out that counted gives a number without calling its handler, and neither
  // assignment takes effect: b is still missing from the namespace afterwards.
  EXPECT_TRUE(state_.CheckExecute("b = 1 counted 2; c = 3", space_.Get()));
  EXPECT_EQ(machine_commands::gCountedCalls, 0);
  GameValue value;
  EXPECT_FALSE(space_->VarGet("b", value));
  // A last statement that leaves a string fails the check, although the same text would be a valid
  // script to evaluate for its result.
  EXPECT_FALSE(state_.CheckExecute("b = (1 counted 2); 'string'", space_.Get()));
  EXPECT_EQ(state_.GetLastErrorCode(), EvalType);
  // In check mode a statement must leave nothing for the next one.
  EXPECT_FALSE(state_.CheckExecute("1 counted 2; c = 3", space_.Get()));
  EXPECT_EQ(state_.GetLastErrorCode(), EvalType);
  // Operand types are still matched against the overloads, so a mismatch is found without running
  // anything.
  EXPECT_FALSE(state_.CheckExecute("true + 1", space_.Get()));
}

TEST_F(MachineInstructionTest, EvaluateMultipleBoolReportsNonBoolResults) {
  EXPECT_TRUE(state_.EvaluateMultipleBool("1 < 2", nullptr, space_.Get(), "", ""));
  // The return value is false both for a false result and for one that is no Bool. Only the error
  // code tells a caller which of them happened.
  EXPECT_FALSE(state_.EvaluateMultipleBool("1", nullptr, space_.Get(), "", ""));
  EXPECT_EQ(state_.GetLastErrorCode(), EvalType);
}

TEST_F(MachineInstructionTest, CompileErrorRunsNothing) {
  machine_commands::gCountedCalls = 0;
  // The whole text is compiled before its first statement runs, so the open bracket at the end
  // also keeps the valid call in front of it from being made.
  Run("1 counted 2; (");
  EXPECT_NE(state_.GetLastErrorCode(), EvalOK);
  EXPECT_EQ(machine_commands::gCountedCalls, 0);
}

// The run loop.

using MachineRunLoopTest = MachineFixture;

TEST_F(MachineRunLoopTest, WaitInASynchronousEvaluationIsLoggedAndSkipped) {
  // Both objects have to live through the evaluation: the report log must be open for the message
  // to be written, and the recorder catches what goes to it.
  const ReportLogOpen open;
  RecordingFrameFunctions recorded;
  // The condition is never true, so a wait that was honoured would not end. The script goes on
  // instead and gives 1 + 4.
  EXPECT_EQ(Result("a = 1; waitUntil {false}; a + 4"), "5");
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Suspending not allowed in this context"));
}

TEST_F(MachineRunLoopTest, TimeInterruptSuspendsAtStatementStartsAndContinues) {
  VMContext vm(true);
  Prepare(vm, "a = 1 + 2; b = a * 2; c = b + 1");
  // With a budget of 0 the interrupt fires at its first check. A slice that resumes runs the
  // statement it stopped at without asking again, so every later slice completes one statement: a
  // becomes 3, then b 6, then c 7.
  CountingInterrupt always(0);
  EXPECT_FALSE(Slice(vm, always));  // before the first statement
  EXPECT_TRUE(Global("a").IsNull());
  CountingInterrupt again(0);
  EXPECT_FALSE(Slice(vm, again));
  EXPECT_EQ(Global("a").GetScalar(), 3.0f);
  EXPECT_TRUE(Global("b").IsNull());
  CountingInterrupt third(0);
  EXPECT_FALSE(Slice(vm, third));
  EXPECT_EQ(Global("b").GetScalar(), 6.0f);
  CountingInterrupt last(0);
  // After the third statement there is no further statement start to ask at, so this slice runs to
  // the end even though its budget is 0 too.
  EXPECT_TRUE(Slice(vm, last));
  EXPECT_EQ(Global("c").GetScalar(), 7.0f);
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
  // A finished machine has popped all its frames, while a suspended one has to keep them to
  // resume.
  EXPECT_EQ(vm.CallStackSize(), 0);
}

// A counted loop's body runs in place pass after pass: each of its
// statement starts still asks the interrupt, so a slice that is cut short
// suspends inside the loop and the next slice goes on where it stopped.
TEST_F(MachineRunLoopTest, ALoopSuspendsAtItsBodysStatementStartsAndEndsAsInOneSlice) {
  VMContext vm(true);
  Prepare(vm, "n = 0; m = []; for '_i' from 1 to 6 do {n = n + 1; m set [count m, _i]}; n");
  int slices = 0;
  bool finished = false;
  // The cap of 100 slices turns a machine that makes no progress into a failed test instead of an
  // endless one.
  while (!finished && slices < 100) {
    CountingInterrupt twoStatements(2);
    finished = Slice(vm, twoStatements);
    ++slices;
    if (!finished) {
      // Two checks are granted and the third one cuts the slice.
      EXPECT_EQ(twoStatements.Checks(), 3);
    }
  }
  EXPECT_TRUE(finished);
  // The script has 16 statement starts: three before the body, twelve in six passes of two, and
  // the final n. Suspending at starts 3, 6, 9, 12 and 15 takes five slices, and the sixth ends the
  // script. If the body did not ask, only four starts would remain and two slices would do.
  EXPECT_GE(slices, 6);
  EXPECT_EQ(Global("n").GetScalar(), 6.0f);
  EXPECT_EQ(Global("m").GetText(), "[1,2,3,4,5,6]");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
}

TEST_F(MachineRunLoopTest, UncaughtThrowIsAnUnhandledException) {
  Run("a = 1; throw 'boom'; a = 2");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalUnhandledException);
  // The message shows the thrown value in its text form, which is why boom stands in double
  // quotes.
  EXPECT_STREQ(state_.GetLastErrorText().CStr(), "Unhandled exception: \"boom\"");
  EXPECT_EQ(Global("a").GetScalar(), 1.0f);
}

TEST_F(MachineRunLoopTest, NamedBreakThatNoFrameTakesEndsWithoutError) {
  // The search for 'nowhere' leaves every frame, the outermost included, so none of the later
  // assignments runs and a keeps its 1.
  Run("a = 1; call {call {breakTo 'nowhere'; a = 2}; a = 3}; a = 4");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
  EXPECT_EQ(Global("a").GetScalar(), 1.0f);
}

TEST_F(MachineRunLoopTest, NamedBreakEndsAtTheNamedFrame) {
  // The named frame takes the break and goes on after the call.
  EXPECT_EQ(Result("a = 0; call {scopeName 'outer'; call {breakTo 'outer'; a = 1}; a = a + 2}; a"),
            "2");
  // Unlike breakTo, breakOut leaves the named frame as well: a = 2 is skipped along with a = 1,
  // and the script goes on after the outer call with 0 + 10.
  EXPECT_EQ(Result("a = 0; call {scopeName 'outer'; call {call {breakOut 'outer'}; a = 1}; a = 2};"
                   " a = a + 10; a"),
            "10");
  // The name belongs to the frame and can be set once; a second scopeName in the same frame is an
  // error even with a different name.
  Run("call {scopeName 'x'; scopeName 'y'}");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalScopeNameDefinedTwice);
}

TEST_F(MachineRunLoopTest, ErrorInANestedFrameReachesTheCaller) {
  // The depth is compared with its value before the run, so a context left open by the error two
  // calls down would show.
  const int depth = state_.ContextDepth();
  EXPECT_EQ(Result("call {call {true + 1}}; 5"), "error 20");
  EXPECT_EQ(state_.ContextDepth(), depth);
}

TEST_F(MachineRunLoopTest, NestedSynchronousEvaluationRestoresTheRunningMachine) {
  // A command that evaluates code elsewhere while the script runs.
  static Ref<GameDataNamespace> other;
  // The handler is a lambda without captures, so what it records has to go into variables of
  // static storage, which it can use without capturing them.
  static VMContext* seenBefore;
  static VMContext* seenAfter;
  static GameDataNamespace* namespaceAfter;
  // The row is static as well, so it outlives state_ in whatever way the state keeps hold of it.
  static const UnaryOperatorInfo kElsewhere(
      GameAny, "elsewhere",
      [](GameState* state, const GameValue& text) {
        seenBefore = state->CurrentVM();
        const GameValue result =
            state->EvaluateMultiple(text.GetString().CStr(), nullptr, other.Get(), "", "");
        seenAfter = state->CurrentVM();
        namespaceAfter = state->CurrentNamespace();
        return result;
      },
      GameString, "text");
  other = new GameDataNamespace(&state_, "other");
  state_.NewFunction(kElsewhere);
  // The inner text gives 40 and x + 2 makes 42, so the outer script went on with the value after
  // the inner evaluation ended.
  EXPECT_EQ(Result("x = elsewhere 'y = 2; 40'; z = x + 2; z"), "42");
  EXPECT_NE(seenBefore, nullptr);
  // The inner evaluation has to put back both the machine and the namespace it replaced. Otherwise
  // the rest of the outer script would run on the wrong machine, or store z in the other
  // namespace.
  EXPECT_EQ(seenAfter, seenBefore);
  EXPECT_EQ(namespaceAfter, space_.Get());
  GameValue value;
  EXPECT_TRUE(other->VarGet("y", value));
  EXPECT_FALSE(space_->VarGet("y", value));
  EXPECT_EQ(state_.CurrentVM(), nullptr);
  // A static reference would keep the namespace alive beyond this test, although it was created
  // for a state_ that belongs to the fixture.
  other = nullptr;
}

TEST_F(MachineRunLoopTest, WithMakesItsNamespaceCurrentForItsCode) {
  const Ref<GameDataNamespace> other = new GameDataNamespace(&state_, "other");
  space_->VarSet("elsewhere", GameValue(other.Get()), false);
  EXPECT_EQ(Result("with elsewhere do {b = 1}; c = 2; 0"), "0");
  GameValue value;
  EXPECT_TRUE(other->VarGet("b", value));
  EXPECT_TRUE(space_->VarGet("c", value));
  // Left behind by an error, the frame still gives the namespace back.
  Run("with elsewhere do {true + 1}");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalType);
  // The error skips the normal end of the with block, so the namespace has to be restored while
  // its frame is being removed. Once no script is running, the current namespace is null again.
  EXPECT_EQ(state_.CurrentNamespace(), nullptr);
}

// Script errors never end the server.

using MachineLimitTest = MachineFixture;

TEST_F(MachineLimitTest, UnboundedRecursionStopsWithStackOverflow) {
  const int depth = state_.ContextDepth();
  // Each call pushes one more frame in the same machine, so nothing in the script itself would end
  // it.
  Run("f = {call f}; call f");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalStackOverflow);
  EXPECT_EQ(state_.ContextDepth(), depth);
}

TEST_F(MachineLimitTest, OverflowInsideANestedEvaluationClosesEveryContext) {
  const int depth = state_.ContextDepth();
  Run("a = 1; evaluate 'f = {call f}; call f'; a = 2");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalStackOverflow);
  EXPECT_EQ(state_.ContextDepth(), depth);
  // The overflow happens inside evaluate but also ends the script that called it, so a = 2 is not
  // reached.
  EXPECT_EQ(Global("a").GetScalar(), 1.0f);
  // The interpreter works on afterwards.
  EXPECT_EQ(Result("a = 3; a"), "3");
}

TEST_F(MachineLimitTest, EndlessNestingOfEvaluationsIsRefused) {
  const int depth = state_.ContextDepth();
  // Here each level starts a further evaluation instead of adding a frame to a running one, so the
  // limit on a single machine's frames would not catch it.
  Run("s = 'evaluate s'; evaluate s");
  EXPECT_EQ(state_.GetLastErrorCode(), EvalStackOverflow);
  EXPECT_EQ(state_.ContextDepth(), depth);
}

TEST_F(MachineLimitTest, ValueStackIsBounded) {
  std::string text = "[0";
  // Together with the leading 0 and the closing _z this makes kMaxValueStackDepth + 12 elements,
  // all waiting on the stack before the array could be built.
  for (int i = 0; i < VMContext::kMaxValueStackDepth + 10; ++i) text += ",0";
  // One element that is no constant: the elements go on the stack one by one.
  text += ",_z]";
  Run(text.c_str());
  EXPECT_EQ(state_.GetLastErrorCode(), EvalStackOverflow);
}

// The value stack moves to the heap past its first values; a value pushed
// from the stack itself at that moment, and every value below, survive.
TEST(VMValueStackTest, GrowthKeepsEveryValueAndAPushOfItsOwnElement) {
  const auto text = [](int i) { return GameValue(RString(("v" + std::to_string(i)).c_str())); };
  VMValueStack stack;
  // At sizes 32, 64, 128 and 256 the element pushed is the top one of the stack itself. A push
  // that released the old storage before copying would read a value already gone. In the first
  // round v31 therefore stands at both 31 and 32, and filling goes on with v33.
  std::vector<std::string> expected;
  // Each push of an own element lands where the stack is full.
  for (int full = 32; full <= 256; full *= 2) {
    while (stack.Size() < full) {
      expected.push_back("v" + std::to_string(stack.Size()));
      stack.Add(text(stack.Size()));
    }
    expected.push_back(expected[full - 1]);
    stack.Add(stack[full - 1]);
  }
  ASSERT_EQ(stack.Size(), static_cast<int>(expected.size()));
  // CStr is compared with a std::string, so the characters are compared and not the pointers.
  for (int i = 0; i < stack.Size(); ++i) EXPECT_EQ(stack[i].GetString().CStr(), expected[i]) << i;
  const Ref<GameData> shared = stack[1].GetData();
  stack.Resize(2);
  // Element 1 was pushed only once, so its data has two owners: the stack slot and shared. A
  // higher count would mean that growing the stack had left a reference behind. Resize(2) keeps
  // indexes 0 and 1, and Resize(0) then has to release the slot's own reference.
  EXPECT_EQ(shared->RefCounter(), 2);
  stack.Resize(0);
  EXPECT_EQ(shared->RefCounter(), 1);
  EXPECT_TRUE(stack.Empty());
}

// A frame's bottom is the stack size it builds on. The stack is empty here, so 0 is the only valid
// bottom; 1 and 50 lie above it and -3 below any stack.
TEST_F(MachineLimitTest, FrameWithABottomAboveTheStackIsAnError) {
  const SourceDoc doc("1 + 2");
  SourceDocPos position(doc);
  GameInstructionList code;
  state_.CompileExpression(doc, position, code, space_.Get());
  struct Case {
    int bottom;
    EvalError code;
  };
  for (const Case c : {Case{0, EvalOK}, Case{1, EvalGen}, Case{50, EvalGen}, Case{-3, EvalGen}}) {
    state_.SetError(EvalOK);
    VMContext vm(false);
    vm.PushItem(Ref<CallStackItem>(new CallStackItemSimple(FrameOrigin{}, c.bottom, code)));
    // EvaluateCore is called without the usual entry point, so the test sets the current namespace
    // and machine itself. Both are cleared again right after, because vm is destroyed at the end
    // of each pass and the state must not keep its address.
    state_.SetCurrentNamespace(space_.Get());
    state_.SetCurrentVM(&vm);
    EvalDoNotInterrupt never;
    vm.EvaluateCore(state_, 0, never);
    state_.SetCurrentVM(nullptr);
    state_.SetCurrentNamespace(nullptr);
    EXPECT_EQ(state_.GetLastErrorCode(), c.code) << c.bottom;
  }
}

// Error messages.

TEST(EvalErrorMessageTest, FormatsTableTextsSafely) {
  struct Case {
    const char* format;
    EvalErrorArgs args;
    const char* text;
  };
  // Width, precision and left alignment work as in printf: 3.14159 with %5.1f becomes 3.1 padded
  // to five characters, and %-4s pads ab on the right. Where the conversion and the argument
  // disagree, the argument's own kind decides the text, so %d with the text "12" prints 12.
  const Case cases[] = {
      {"Type %s, expected %s", {"Bool", "Number"}, "Type Bool, expected Number"},
      {"%d of %d", {2, 3}, "2 of 3"},
      {"%5.1f|%-4s|", {3.14159, "ab"}, "  3.1|ab  |"},
      {"100%% %s", {"done"}, "100% done"},
      // Missing arguments and mismatched conversions never read past the list.
      {"%s and %s", {"one"}, "one and "},
      {"%d", {"12"}, "12"},
      {"%s", {2.5}, "2.5"},
      {"%n%p", {"x"}, "x"},
      {"%ld %lld %hhd", {1, 2, 3}, "1 2 3"},
      {"trailing %", {}, "trailing "},
  };
  for (const Case& c : cases) EXPECT_STREQ(FormatEvalMessage(c.format, c.args).CStr(), c.text);
}

TEST(EvalErrorMessageTest, MessagesAreCutToTheBuffer) {
  const std::string longText(3000, 'x');
  const RString text = FormatEvalMessage("%s%s", {longText.c_str(), longText.c_str()});
  // One character of the buffer is kept for the terminator, so the longest message is one shorter
  // than the buffer.
  EXPECT_EQ(text.GetLength(), kEvalMessageBufferSize - 1);
  // The arguments are one letter each, but padding alone asks for 2997 characters, so the cut has
  // to count the padding too.
  const RString wide = FormatEvalMessage("%999s%999s%999s", {"a", "b", "c"});
  EXPECT_EQ(wide.GetLength(), kEvalMessageBufferSize - 1);
}

TEST(EvalErrorMessageTest, CodeWithoutATextStillShowsItsArguments) {
  const ReportLogOpen open;
  RecordingFrameFunctions recorded;
  // With no text for the code, the message falls back to a short name followed by the arguments,
  // so the values 2 and 3 are not lost. The key that had no text goes to the report log.
  EXPECT_STREQ(EvalErrorMessage(EvalDim, {2, 3}).CStr(), "DIM: 2, 3");
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "STR_EVAL_DIM"));
}

}  // namespace
