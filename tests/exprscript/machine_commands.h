#pragma once
// A small command set beside the core control commands for running scripts
// on the machine in tests, fuzz targets and benchmarks: scalar arithmetic
// and comparison, an operator that counts its handler's calls, and a
// command that evaluates text synchronously.

#include <atomic>

#include "exprscript/game_data_core.h"
#include "exprscript/game_state.h"

namespace machine_commands {

// Calls of the "counted" operator's handler.
inline std::atomic<int> gCountedCalls{0};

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
  };
  static const UnaryOperatorInfo kUnary[] = {
      {GameScalar, "-", Negate, GameScalar, "a"},
      {GameAny, "evaluate", Evaluate, GameString, "text"},
  };
  state.NewOperators(kBinary, static_cast<int>(std::size(kBinary)));
  state.NewFunctions(kUnary, static_cast<int>(std::size(kUnary)));
}

}  // namespace machine_commands
