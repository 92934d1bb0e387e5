/*
 * Implements the control words of the script language and lists them in three tables that pair
 * each handler with the operand types it takes. Words such as if, while, for, switch and try only
 * build a datum that describes the construct. A later operator such as then, do or catch takes
 * that datum and pushes a frame, so the code operand runs after the handler has returned, not
 * inside it. The cases of a switch work together through one datum, found by way of the variable
 * ___switch. Errors are recorded on the game state while the handler still returns a value.
 */
#include "exprscript/control_commands.h"

#include "core/strings/c_string.h"
#include "exprscript/call_stack_items.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/vm_context.h"

namespace {

GameValue Nothing() {
  return GameValue();
}

// Pushes a frame with the running machine's top frame as origin. A command
// called outside a running machine has nowhere to run code: nothing runs.
template <typename Frame, typename... Args>
Frame* PushFrame(GameState* state, int operands, Args&&... args) {
  VMContext* const vm = state->CurrentVM();
  if (vm == nullptr) return nullptr;
  // The depth handed to the frame leaves out the command's operands: with 5 values on the stack a
  // binary command gives 3. The count must match the command, 1 for a unary and 2 for a binary
  // one.
  Ref<Frame> frame = new Frame(CallStackItem::RunningOrigin(*vm), vm->StackDepth() - operands,
                               std::forward<Args>(args)...);
  if (!vm->PushItem(Ref<CallStackItem>(frame.Get()))) return nullptr;
  // The local reference ends here, so the raw pointer is good only while the machine holds the
  // item. Use it at once, as CallWithThis does.
  return frame.Get();
}

// Casts without a check. The caller must already know the type, from the operand type in the
// handler's table row or, as in CurrentSwitch, from a test just before.
template <typename Data>
Data* DataOf(const GameValue& value) {
  return static_cast<Data*>(value.GetData());
}

// The switch value of the innermost switch block, or null.
GameDataSwitch* CurrentSwitch(GameState* state) {
  const GameValue value = state->VarGet("___switch", true, nullptr);
  // A value of another type means that no switch block is around. Case and Default then return an
  // empty value and record no error.
  if (!(value.GetType() == GameSwitch)) return nullptr;
  return DataOf<GameDataSwitch>(value);
}

// Conditions.

GameValue If(GameState*, const GameValue& condition) {
  return GameValue(Ref<GameData>(new GameDataIf(condition.GetBool())));
}

// Pushes the branch an if takes on top of the frame running the if.
void PushBranch(GameState* state, const GameValue& code) {
  VMContext* const vm = state->CurrentVM();
  if (vm == nullptr) return;
  CallStackItem* const running = vm->TopItem();
  if (running == nullptr) {
    PushFrame<CallStackItemData>(state, 2, code);
    return;
  }
  // The running frame takes in the branch itself; a plain code frame is pushed only when there is
  // no frame at all. Both paths leave out two operands because both callers are forms of the
  // binary then.
  running->PushBranch(*vm, code, vm->StackDepth() - 2);
}

GameValue ThenCode(GameState* state, const GameValue& condition, const GameValue& code) {
  // With a false condition nothing is pushed, so the empty value stands as the result of the whole
  // if.
  if (condition.GetBool()) PushBranch(state, code);
  return Nothing();
}

GameValue ThenArray(GameState* state, const GameValue& condition, const GameValue& branches) {
  const GameArrayType& codes = branches.GetArray();
  if (codes.Size() != 2) {
    state->SetError(EvalDim, {codes.Size(), 2});
    return Nothing();
  }
  // Both entries are checked before one is chosen, so a wrong type is reported even in the branch
  // that would not run: if c then [{A}, 5] fails when c is true as well.
  for (const GameValue& code : codes) {
    if (!(code.GetType() == GameCode)) {
      state->TypeError(GameCode, code.GetType());
      return Nothing();
    }
  }
  PushBranch(state, codes[condition.GetBool() ? 0 : 1]);
  return Nothing();
}

// Only packs the two codes for ThenArray, which reads entry 0 for true and entry 1 for false, so
// the order of the two adds matters.
GameValue Else(GameState*, const GameValue& onTrue, const GameValue& onFalse) {
  GameArrayType codes;
  codes.Add(onTrue);
  codes.Add(onFalse);
  return GameValue(codes);
}

GameValue ExitWith(GameState* state, const GameValue& condition, const GameValue& code) {
  // A true condition pushes a frame type of its own, not the branch that then takes. A false one
  // pushes nothing and the script goes on with its next statement.
  if (condition.GetBool()) PushFrame<CallStackItemExitWith>(state, 2, code);
  return Nothing();
}

// Loops.

GameValue While(GameState*, const GameValue& condition) {
  // Keeps the condition as code, not as a result, because a loop has to evaluate it more than
  // once.
  return GameValue(Ref<GameData>(new GameDataWhile(condition.GetData())));
}

GameValue WhileDo(GameState* state, const GameValue& loop, const GameValue& body) {
  const Ref<GameData>& condition = DataOf<GameDataWhile>(loop)->Condition();
  // The stored condition is wrapped as a value again for the frame, which also receives the
  // iteration limit that the state gives at this moment.
  PushFrame<CallStackItemRepeat>(state, 2, GameValue(condition), body, state->MaxWhileIterations());
  return Nothing();
}

// Sets the variable alone. The bounds and the step keep the defaults of GameDataForClass until
// from, to and step fill them in, and next stays unset, which is how ForDo tells the two forms of
// for apart.
GameValue ForName(GameState*, const GameValue& name) {
  Ref<GameDataForClass> loop = new GameDataForClass();
  loop->variable = name.GetString();
  return GameValue(Ref<GameData>(loop.Get()));
}

GameValue ForParts(GameState* state, const GameValue& parts) {
  const GameArrayType& codes = parts.GetArray();
  if (codes.Size() != 3) {
    state->SetError(EvalDim, {codes.Size(), 3});
    return Nothing();
  }
  // All three entries must be code before a loop datum is made, so ForDo never receives one that
  // is only partly filled.
  for (const GameValue& code : codes) {
    if (!(code.GetType() == GameCode)) {
      state->TypeError(GameCode, code.GetType());
      return Nothing();
    }
  }
  Ref<GameDataForClass> loop = new GameDataForClass();
  loop->init = codes[0];
  loop->condition = codes[1];
  loop->next = codes[2];
  return GameValue(Ref<GameData>(loop.Get()));
}

// Writes into the loop's datum and hands the same loop on. To and Step do likewise, so the three
// can be chained in any order before do.
GameValue From(GameState*, const GameValue& loop, const GameValue& value) {
  DataOf<GameDataForClass>(loop)->from = value.GetScalar();
  return loop;
}

GameValue To(GameState*, const GameValue& loop, const GameValue& value) {
  DataOf<GameDataForClass>(loop)->to = value.GetScalar();
  return loop;
}

GameValue Step(GameState*, const GameValue& loop, const GameValue& value) {
  DataOf<GameDataForClass>(loop)->step = value.GetScalar();
  return loop;
}

GameValue ForDo(GameState* state, const GameValue& loop, const GameValue& body) {
  const GameDataForClass& data = *DataOf<GameDataForClass>(loop);
  const bool threeParts = data.next.GetType() == GameCode && !data.next.GetString().IsEmpty();
  if (threeParts) {
    PushFrame<CallStackItemForC>(state, 2, data.init, data.condition, data.next, body);
  } else {
    // The limit lies half a step past the end: from 0 to 3 step 1 gives 3.5, and from 3 to 0 step
    // -1 gives -0.5. This keeps the last pass when repeated additions of a fraction such as 0.1
    // drift slightly beyond the end.
    PushFrame<CallStackItemForBASIC>(state, 2, data.variable.CStr(), data.from,
                                     data.to + data.step * 0.5f, data.step, body);
  }
  return Nothing();
}

GameValue Count(GameState* state, const GameValue& condition, const GameValue& array) {
  PushFrame<CallStackItemArrayCount>(state, 2, condition, array);
  return Nothing();
}

GameValue ForEach(GameState* state, const GameValue& code, const GameValue& array) {
  PushFrame<CallStackItemArrayForEach>(state, 2, code, array);
  return Nothing();
}

// switch.

GameValue Switch(GameState*, const GameValue& value) {
  Ref<GameDataSwitch> data = new GameDataSwitch();
  data->tested = value;
  return GameValue(Ref<GameData>(data.Get()));
}

GameValue SwitchDo(GameState* state, const GameValue& value, const GameValue& block) {
  PushFrame<CallStackItemSwitch>(state, 2, value, block);
  return Nothing();
}

// The state tells how far the switch has come: 0 while no case has matched, 1 after a match that
// waits for its block, 2 once a block is selected.
GameValue Case(GameState* state, const GameValue& value) {
  GameDataSwitch* const data = CurrentSwitch(state);
  if (data == nullptr) return Nothing();
  // A match stands until a block is selected, so several labels can share one. With the tested
  // value 1, in case 1; case 2: {A} the first label sets state 1, the second skips its comparison,
  // and A is selected.
  if (data->state != 0) return GameValue(data);
  EvalError stopped = EvalOK;
  if (data->tested.IsEqualTo(value, stopped)) data->state = 1;
  // The comparison can fail as well as answer no, so its error is looked at apart from its result.
  if (stopped != EvalOK) {
    state->SetError(stopped);
    return {};
  }
  return GameValue(data);
}

GameValue CaseBlock(GameState* state, const GameValue& value, const GameValue& code) {
  GameDataSwitch* const data = DataOf<GameDataSwitch>(value);
  // A block without a match is dropped. With the tested value 2, case 1: {A} arrives here in state
  // 0 and is ignored, while case 2: {B} arrives in state 1 and moves it to 2.
  if (data->state != 1) return Nothing();
  data->state = 2;
  // The code is recorded, not run: a frame pushed here would lie inside the very block that the
  // break below leaves.
  data->selected = code;
  // The rest of the switch block is skipped.
  if (VMContext* const vm = state->CurrentVM()) vm->SetBreak(true, GameValue(), RString());
  return Nothing();
}

GameValue Default(GameState* state, const GameValue& code) {
  GameDataSwitch* const data = CurrentSwitch(state);
  if (data == nullptr) return Nothing();
  // Only recorded, so default may stand before the cases: a later match still fills in selected.
  data->fallback = code;
  return code;
}

// try, catch, throw.

GameValue Try(GameState* state, const GameValue& code) {
  Ref<GameDataException> data = new GameDataException();
  data->tryCode = code;
  data->variables = state->GetLocalVariables();
  return GameValue(Ref<GameData>(data.Get()));
}

GameValue Catch(GameState* state, const GameValue& tried, const GameValue& code) {
  // The try code has only been stored until now and starts here together with its handler, so a
  // try without a catch runs nothing.
  PushFrame<CallStackItemTry>(state, 2, DataOf<GameDataException>(tried)->tryCode, code);
  return Nothing();
}

GameValue Throw(GameState* state, const GameValue& value) {
  if (VMContext* const vm = state->CurrentVM()) vm->Throw(value);
  return Nothing();
}

// Calls and waits.

GameValue CallWithThis(GameState* state, const GameValue& self, const GameValue& code) {
  if (CallStackItemData* const frame = PushFrame<CallStackItemData>(state, 2, code)) {
    // The name is declared in the new frame's own variables before it is set, so that the
    // assignment lands there and not in a _this of the caller. The frame has only been pushed, so
    // its code finds the value from the first statement on.
    frame->Variables().VarLocal("_this");
    frame->Variables().VarSet("_this", self, true);
  }
  return Nothing();
}

// Declares no _this in the new frame, unlike the form with a left operand.
GameValue Call(GameState* state, const GameValue& code) {
  PushFrame<CallStackItemData>(state, 1, code);
  return Nothing();
}

GameValue WaitUntil(GameState* state, const GameValue& condition) {
  PushFrame<CallStackItemWaitUntil>(state, 1, condition);
  return Nothing();
}

GameValue With(GameState*, const GameValue& space) {
  return GameValue(Ref<GameData>(new GameDataWith(space.GetNamespace())));
}

GameValue WithDo(GameState* state, const GameValue& with, const GameValue& code) {
  GameDataNamespace* const space = DataOf<GameDataWith>(with)->Namespace().Get();
  PushFrame<CallStackItemWith>(state, 2, code, state, space);
  return Nothing();
}

// Code and variables.

GameValue Compile(GameState* state, const GameValue& text) {
  // The text is compiled now, against the namespace that is current at this moment. The result is
  // a code value that has not run.
  return GameValue(
      Ref<GameData>(new GameDataCode(*state, text.GetString(), state->CurrentNamespace())));
}

// False (and NAMESPACE recorded) for a name that is not local.
bool DeclarePrivate(GameState* state, const RString& name) {
  if (name.CStr()[0] != '_') {
    state->SetError(EvalNamespace);
    return false;
  }
  state->VarLocal(name.CStr());
  return true;
}

// One name, or an array of names.
GameValue Private(GameState* state, const GameValue& names) {
  // The table row admits a string or an array only, so whatever is not an array is read as a
  // string.
  if (!(names.GetType() == GameArray)) {
    DeclarePrivate(state, names.GetString());
    return Nothing();
  }
  for (const GameValue& name : names.GetArray()) {
    if (!(name.GetType() == GameString)) {
      state->TypeError(GameString, name.GetType());
      return Nothing();
    }
    // Stops at the first refused name, and the names before it stay declared: ["_a", "b", "_c"]
    // declares _a, records the error for b and never reaches _c.
    if (!DeclarePrivate(state, name.GetString())) return Nothing();
  }
  return Nothing();
}

GameValue Comment(GameState*, const GameValue&) {
  return Nothing();
}

// Scopes and breaks.

GameValue ScopeName(GameState* state, const GameValue& name) {
  VMContext* const vm = state->CurrentVM();
  // Outside a running machine there is no scope to name, and that is not an error; a name that the
  // machine refuses is.
  if (vm != nullptr && !vm->SetScopeName(name.GetString().CStr())) {
    state->SetError(EvalScopeNameDefinedTwice);
  }
  return Nothing();
}

GameValue BreakTo(GameState* state, const GameValue& name) {
  // The first argument is what separates breakTo, false, from breakOut, true. CaseBlock uses the
  // true form with an empty name.
  if (VMContext* const vm = state->CurrentVM()) vm->SetBreak(false, GameValue(), name.GetString());
  return Nothing();
}

GameValue BreakOut(GameState* state, const GameValue& name) {
  if (VMContext* const vm = state->CurrentVM()) vm->SetBreak(true, GameValue(), name.GetString());
  return Nothing();
}

GameValue Assert(GameState* state, const GameValue& condition) {
  if (!condition.GetBool()) state->SetError(EvalAssertationFailed);
  return condition;
}

GameValue Echo(GameState* state, const GameValue& text) {
  state->Echo(text.GetString().CStr());
  return Nothing();
}

// Nulars.

GameValue Nil(GameState*) {
  // Makes an explicit nil datum of type any, unlike Nothing, which returns a value built without a
  // datum.
  return GameValue(Ref<GameData>(new GameDataNil(GameAny)));
}

GameValue True(GameState*) {
  return GameValue(true);
}

GameValue False(GameState*) {
  return GameValue(false);
}

GameValue Pi(GameState*) {
  return GameValue(3.1415927f);
}

GameValue DisableSerialization(GameState* state) {
  if (VMContext* const vm = state->CurrentVM()) vm->DisableSerialization();
  return Nothing();
}

GameValue Halt(GameState* state) {
  state->SetError(EvalHaltFunction);
  return GameValue(false);
}

}  // namespace

// Rows with the same key are overloads told apart by operand type, as for with a string or an
// array. The handlers cast their operands on the strength of the types given here, so change a row
// and its handler together. The array is static because the returned span only points at it.
std::span<const UnaryOperatorInfo> ControlUnaryRows() {
  static const UnaryOperatorInfo rows[] = {
      {GameIf, "if", If, GameBool, "condition"},
      {GameWhile, "while", While, GameCode, "condition"},
      {GameFor, "for", ForName, GameString, "variable"},
      {GameFor, "for", ForParts, GameArray, "[init, condition, update]"},
      {GameSwitch, "switch", Switch, GameAny, "value"},
      {GameSwitch, "case", Case, GameAny, "value"},
      {GameAny, "default", Default, GameCode, "code"},
      {GameException, "try", Try, GameCode, "code"},
      {GameNothing, "throw", Throw, GameAny, "value"},
      {GameAny, "call", Call, GameCode, "code"},
      {GameNothing, "waitUntil", WaitUntil, GameCode, "condition"},
      {GameWith, "with", With, GameNamespace, "namespace"},
      {GameCode, "compile", Compile, GameString, "text"},
      {GameNothing, "private", Private, GameStringOrArray, "name or names"},
      {GameNothing, "comment", Comment, GameString, "text"},
      {GameNothing, "scopeName", ScopeName, GameString, "name"},
      {GameNothing, "breakTo", BreakTo, GameString, "name"},
      {GameNothing, "breakOut", BreakOut, GameString, "name"},
      {GameBool, "assert", Assert, GameBool, "condition"},
      {GameNothing, "echo", Echo, GameString, "text"},
  };
  return rows;
}

// The number is the operator's priority. Only else has 7, so in if c then {A} else {B} the array
// [{A}, {B}] is built first and then meets the array form of then. The others share 6 and are
// taken from left to right, which lets for, from, to, step and do form a chain.
std::span<const BinaryOperatorInfo> ControlBinaryRows() {
  static const BinaryOperatorInfo rows[] = {
      {GameAny, "then", 6, ThenCode, GameIf, GameCode, "if", "code"},
      {GameAny, "then", 6, ThenArray, GameIf, GameArray, "if", "[then, else]"},
      {GameArray, "else", 7, Else, GameCode, GameCode, "then", "else"},
      {GameAny, "exitWith", 6, ExitWith, GameIf, GameCode, "if", "code"},
      {GameAny, "do", 6, WhileDo, GameWhile, GameCode, "while", "code"},
      {GameNothing, "do", 6, WithDo, GameWith, GameCode, "with", "code"},
      {GameAny, "do", 6, ForDo, GameFor, GameCode, "for", "code"},
      {GameAny, "do", 6, SwitchDo, GameSwitch, GameCode, "switch", "code"},
      {GameFor, "from", 6, From, GameFor, GameScalar, "for", "from"},
      {GameFor, "to", 6, To, GameFor, GameScalar, "for", "to"},
      {GameFor, "step", 6, Step, GameFor, GameScalar, "for", "step"},
      {GameNothing, ":", 6, CaseBlock, GameSwitch, GameCode, "case", "code"},
      {GameAny, "catch", 6, Catch, GameException, GameCode, "try", "code"},
      {GameAny, "call", 6, CallWithThis, GameAny, GameCode, "this", "code"},
      {GameScalar, "count", 6, Count, GameCode, GameArray, "condition", "array"},
      {GameNothing, "forEach", 6, ForEach, GameCode, GameArray, "code", "array"},
  };
  return rows;
}

std::span<const NularOperatorInfo> ControlNularRows() {
  static const NularOperatorInfo rows[] = {
      {GameAny, "nil", Nil},
      {GameBool, "true", True},
      {GameBool, "false", False},
      {GameScalar, "pi", Pi},
      {GameNothing, "disableSerialization", DisableSerialization},
      {GameNothing, "halt", Halt},
  };
  return rows;
}
