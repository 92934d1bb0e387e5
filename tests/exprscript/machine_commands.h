#pragma once
// A small command set beside the core commands for running scripts on the
// machine in tests, fuzz targets and benchmarks: string concatenation, an
// operator that counts its handler's calls, and a command that evaluates
// text synchronously.

#include <atomic>

#include "exprscript/game_data_core.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"

namespace machine_commands {

// Calls of the "counted" operator's handler.
inline std::atomic<int> gCountedCalls{0};

inline GameValue Concat(GameState*, const GameValue& a, const GameValue& b) {
  return GameValue(RString::Concat(a.GetString().CStr(), b.GetString().CStr()));
}
inline GameValue Counted(GameState*, const GameValue& a, const GameValue&) {
  ++gCountedCalls;
  return a;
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
      {GameString, "+", 9, Concat, GameString, GameString, "a", "b"},
      {GameScalar, "counted", 9, Counted, GameScalar, GameScalar, "a", "b"},
  };
  static const UnaryOperatorInfo kUnary[] = {
      {GameAny, "evaluate", Evaluate, GameString, "text"},
  };
  state.NewOperators(kBinary, static_cast<int>(std::size(kBinary)));
  state.NewFunctions(kUnary, static_cast<int>(std::size(kUnary)));
}

}  // namespace machine_commands
