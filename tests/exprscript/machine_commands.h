#pragma once
// A small command set for running scripts on the machine in tests, fuzz
// targets and benchmarks: scalar arithmetic and comparison, and control
// commands that push each kind of frame the way the language's commands
// do (the value left by a frame replaces the command's operands).

#include <atomic>

#include "exprscript/call_stack_items.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_state.h"
#include "exprscript/vm_context.h"

namespace machine_commands {

// Calls of the "counted" operator's handler.
inline std::atomic<int> gCountedCalls{0};

inline VMContext& Running(GameState* state) {
  return *state->CurrentVM();
}

inline FrameOrigin Origin(GameState* state) {
  return CallStackItem::RunningOrigin(Running(state));
}

// A frame pushed by a binary command ends where both operands were; by a
// unary one where its operand was.
inline int BinaryBottom(GameState* state) {
  return Running(state).StackDepth() - 2;
}
inline int UnaryBottom(GameState* state) {
  return Running(state).StackDepth() - 1;
}

inline void Push(GameState* state, CallStackItem* frame) {
  Running(state).PushItem(Ref<CallStackItem>(frame));
}

inline GameValue Plus(GameState*, const GameValue& a, const GameValue& b) {
  return GameValue(a.GetScalar() + b.GetScalar());
}
inline GameValue Concat(GameState*, const GameValue& a, const GameValue& b) {
  return GameValue(RString::Concat(a.GetString().CStr(), b.GetString().CStr()));
}
inline GameValue Minus(GameState*, const GameValue& a, const GameValue& b) {
  return GameValue(a.GetScalar() - b.GetScalar());
}
inline GameValue Times(GameState*, const GameValue& a, const GameValue& b) {
  return GameValue(a.GetScalar() * b.GetScalar());
}
inline GameValue Less(GameState*, const GameValue& a, const GameValue& b) {
  return GameValue(a.GetScalar() < b.GetScalar());
}
inline GameValue Greater(GameState*, const GameValue& a, const GameValue& b) {
  return GameValue(a.GetScalar() > b.GetScalar());
}
inline GameValue Equal(GameState*, const GameValue& a, const GameValue& b) {
  return GameValue(a.IsEqualTo(b));
}
inline GameValue Counted(GameState*, const GameValue& a, const GameValue&) {
  ++gCountedCalls;
  return a;
}
inline GameValue Negate(GameState*, const GameValue& a) {
  return GameValue(-a.GetScalar());
}

inline GameValue CallCode(GameState* state, const GameValue& code) {
  Push(state, new CallStackItemData(Origin(state), UnaryBottom(state), code));
  return GameValue();
}
inline GameValue CallWithThis(GameState* state, const GameValue& self, const GameValue& code) {
  Ref<CallStackItemData> frame = new CallStackItemData(Origin(state), BinaryBottom(state), code);
  frame->Variables().VarLocal("_this");
  frame->Variables().VarSet("_this", self, true);
  Push(state, frame.Get());
  return GameValue();
}
inline GameValue Count(GameState* state, const GameValue& code, const GameValue& array) {
  Push(state, new CallStackItemArrayCount(Origin(state), BinaryBottom(state), code, array));
  return GameValue();
}
inline GameValue ForEach(GameState* state, const GameValue& code, const GameValue& array) {
  Push(state, new CallStackItemArrayForEach(Origin(state), BinaryBottom(state), code, array));
  return GameValue();
}
inline GameValue While(GameState*, const GameValue& code) {
  return GameValue(Ref<GameData>(new GameDataWhile(code.GetData())));
}
inline GameValue WhileDo(GameState* state, const GameValue& loop, const GameValue& body) {
  const auto& condition = static_cast<const GameDataWhile&>(*loop.GetData()).Condition();
  Push(state, new CallStackItemRepeat(Origin(state), BinaryBottom(state), GameValue(condition),
                                      body, state->MaxWhileIterations()));
  return GameValue();
}
inline GameValue For(GameState*, const GameValue& name) {
  Ref<GameDataForClass> loop = new GameDataForClass();
  loop->variable = name.GetString();
  return GameValue(Ref<GameData>(loop.Get()));
}
inline GameValue ForThreeParts(GameState*, const GameValue& parts) {
  Ref<GameDataForClass> loop = new GameDataForClass();
  const GameArrayType& elements = parts.GetArray();
  if (elements.Size() == 3) {
    loop->init = elements[0];
    loop->condition = elements[1];
    loop->next = elements[2];
  }
  return GameValue(Ref<GameData>(loop.Get()));
}
inline GameDataForClass& ForData(const GameValue& loop) {
  return static_cast<GameDataForClass&>(*loop.GetData());
}
inline GameValue From(GameState*, const GameValue& loop, const GameValue& value) {
  ForData(loop).from = value.GetScalar();
  return loop;
}
inline GameValue To(GameState*, const GameValue& loop, const GameValue& value) {
  ForData(loop).to = value.GetScalar();
  return loop;
}
inline GameValue Step(GameState*, const GameValue& loop, const GameValue& value) {
  ForData(loop).step = value.GetScalar();
  return loop;
}
inline GameValue ForDo(GameState* state, const GameValue& loop, const GameValue& body) {
  const GameDataForClass& data = ForData(loop);
  if (!data.next.IsNull()) {
    Push(state, new CallStackItemForC(Origin(state), BinaryBottom(state), data.init,
                                      data.condition, data.next, body));
  } else {
    Push(state, new CallStackItemForBASIC(Origin(state), BinaryBottom(state),
                                          data.variable.CStr(), data.from,
                                          data.to + data.step * 0.5f, data.step, body));
  }
  return GameValue();
}
inline GameValue Try(GameState*, const GameValue& code) {
  return code;
}
inline GameValue Catch(GameState* state, const GameValue& tryCode, const GameValue& catchCode) {
  Push(state, new CallStackItemTry(Origin(state), BinaryBottom(state), tryCode, catchCode));
  return GameValue();
}
inline GameValue Throw(GameState* state, const GameValue& value) {
  Running(state).Throw(value);
  return GameValue();
}
inline GameValue If(GameState*, const GameValue& condition) {
  return GameValue(Ref<GameData>(new GameDataIf(condition.GetBool())));
}
inline GameValue Then(GameState* state, const GameValue& condition, const GameValue& code) {
  if (condition.GetBool()) {
    Push(state, new CallStackItemData(Origin(state), BinaryBottom(state), code));
  }
  return GameValue();
}
inline GameValue ExitWith(GameState* state, const GameValue& condition, const GameValue& code) {
  if (condition.GetBool()) {
    Push(state, new CallStackItemExitWith(Origin(state), BinaryBottom(state), code));
  }
  return GameValue();
}
inline GameValue WaitUntil(GameState* state, const GameValue& code) {
  Push(state, new CallStackItemWaitUntil(Origin(state), UnaryBottom(state), code));
  return GameValue();
}
inline GameValue BreakTo(GameState* state, const GameValue& name) {
  Running(state).SetBreak(false, GameValue(), name.GetString());
  return GameValue();
}
inline GameValue BreakOut(GameState* state, const GameValue& name) {
  Running(state).SetBreak(true, GameValue(), name.GetString());
  return GameValue();
}
inline GameValue ScopeName(GameState* state, const GameValue& name) {
  if (!Running(state).SetScopeName(name.GetString().CStr())) {
    state->SetError(EvalScopeNameDefinedTwice);
  }
  return GameValue();
}
inline GameValue Switch(GameState*, const GameValue& value) {
  Ref<GameDataSwitch> data = new GameDataSwitch();
  data->tested = value;
  return GameValue(Ref<GameData>(data.Get()));
}
inline GameValue SwitchDo(GameState* state, const GameValue& value, const GameValue& block) {
  Push(state, new CallStackItemSwitch(Origin(state), BinaryBottom(state), value, block));
  return GameValue();
}
inline GameDataSwitch* CurrentSwitch(GameState* state) {
  const GameValue value = state->VarGet("___switch", true, nullptr);
  if (!(value.GetType() == GameSwitch)) return nullptr;
  return static_cast<GameDataSwitch*>(value.GetData());
}
inline GameValue Case(GameState* state, const GameValue& value) {
  GameDataSwitch* const data = CurrentSwitch(state);
  if (data == nullptr) return GameValue();
  if (data->state == 0 && data->tested.IsEqualTo(value)) data->state = 1;
  return GameValue(data);
}
inline GameValue Colon(GameState* state, const GameValue& value, const GameValue& code) {
  auto& data = static_cast<GameDataSwitch&>(*value.GetData());
  if (data.state == 1) {
    data.state = 2;
    data.selected = code;
    Running(state).SetBreak(true, GameValue(), RString());
  }
  return GameValue();
}
inline GameValue Default(GameState* state, const GameValue& code) {
  GameDataSwitch* const data = CurrentSwitch(state);
  if (data == nullptr) return GameValue();
  data->fallback = code;
  return code;
}
inline GameValue With(GameState*, const GameValue& space) {
  return GameValue(Ref<GameData>(new GameDataWith(space.GetNamespace())));
}
inline GameValue WithDo(GameState* state, const GameValue& with, const GameValue& code) {
  GameDataNamespace* const space = static_cast<const GameDataWith&>(*with.GetData()).Namespace().Get();
  Push(state, new CallStackItemWith(Origin(state), BinaryBottom(state), code, state, space));
  return GameValue();
}
// A command that evaluates text synchronously in a context of its own.
inline GameValue Evaluate(GameState* state, const GameValue& text) {
  GameVarSpace variables(state->GetLocalVariables());
  const uint32_t handle = state->BeginContext(&variables);
  const GameValue result = state->EvaluateMultiple(text.GetString().CStr(), nullptr,
                                                   state->CurrentNamespace(), "", "");
  const EvalError error = state->GetLastErrorCode();
  const RString message = state->GetLastErrorText();
  state->EndContext(handle);
  if (error != EvalOK) state->SetErrorText(error, nullptr, message);
  return result;
}
inline GameValue Nil(GameState*) {
  return GameValue(Ref<GameData>(new GameDataNil(GameAny)));
}
inline GameValue True(GameState*) {
  return GameValue(true);
}
inline GameValue False(GameState*) {
  return GameValue(false);
}

inline void Register(GameState& state) {
  static const BinaryOperatorInfo kBinary[] = {
      {GameScalar, "+", 9, Plus, GameScalar, GameScalar, "a", "b"},
      {GameString, "+", 9, Concat, GameString, GameString, "a", "b"},
      {GameScalar, "-", 9, Minus, GameScalar, GameScalar, "a", "b"},
      {GameScalar, "*", 10, Times, GameScalar, GameScalar, "a", "b"},
      {GameBool, "<", 5, Less, GameScalar, GameScalar, "a", "b"},
      {GameBool, ">", 5, Greater, GameScalar, GameScalar, "a", "b"},
      {GameBool, "==", 5, Equal, GameAny, GameAny, "a", "b"},
      {GameScalar, "counted", 9, Counted, GameScalar, GameScalar, "a", "b"},
      {GameAny, "call", 6, CallWithThis, GameAny, GameCode, "this", "code"},
      {GameScalar, "count", 6, Count, GameCode, GameArray, "code", "array"},
      {GameAny, "forEach", 6, ForEach, GameCode, GameArray, "code", "array"},
      {GameAny, "do", 6, WhileDo, GameWhile, GameCode, "while", "code"},
      {GameAny, "do", 6, ForDo, GameFor, GameCode, "for", "code"},
      {GameAny, "do", 6, SwitchDo, GameSwitch, GameCode, "switch", "code"},
      {GameAny, "do", 6, WithDo, GameWith, GameCode, "with", "code"},
      {GameFor, "from", 6, From, GameFor, GameScalar, "for", "from"},
      {GameFor, "to", 6, To, GameFor, GameScalar, "for", "to"},
      {GameFor, "step", 6, Step, GameFor, GameScalar, "for", "step"},
      {GameAny, "catch", 6, Catch, GameCode, GameCode, "try", "catch"},
      {GameAny, "then", 6, Then, GameIf, GameCode, "if", "code"},
      {GameAny, "exitWith", 6, ExitWith, GameIf, GameCode, "if", "code"},
      {GameNothing, ":", 6, Colon, GameSwitch, GameCode, "case", "code"},
  };
  static const UnaryOperatorInfo kUnary[] = {
      {GameScalar, "-", Negate, GameScalar, "a"},
      {GameAny, "call", CallCode, GameCode, "code"},
      {GameWhile, "while", While, GameCode, "code"},
      {GameFor, "for", For, GameString, "name"},
      {GameFor, "for", ForThreeParts, GameArray, "parts"},
      {GameCode, "try", Try, GameCode, "code"},
      {GameNothing, "throw", Throw, GameAny, "value"},
      {GameIf, "if", If, GameBool, "condition"},
      {GameAny, "waitUntil", WaitUntil, GameCode, "code"},
      {GameNothing, "breakTo", BreakTo, GameString, "scope"},
      {GameNothing, "breakOut", BreakOut, GameString, "scope"},
      {GameNothing, "scopeName", ScopeName, GameString, "scope"},
      {GameSwitch, "switch", Switch, GameAny, "value"},
      {GameSwitch, "case", Case, GameAny, "value"},
      {GameCode, "default", Default, GameCode, "code"},
      {GameWith, "with", With, GameNamespace, "namespace"},
      {GameAny, "evaluate", Evaluate, GameString, "text"},
  };
  static const NularOperatorInfo kNular[] = {
      {GameAny, "nil", Nil},
      {GameBool, "true", True},
      {GameBool, "false", False},
  };
  state.NewOperators(kBinary, static_cast<int>(std::size(kBinary)));
  state.NewFunctions(kUnary, static_cast<int>(std::size(kUnary)));
  for (const NularOperatorInfo& row : kNular) state.NewNularOp(row);
}

}  // namespace machine_commands
