#pragma once
// A script compiled once in an interpreter, run as often as a benchmark
// asks, each run in the same local scope.

#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"

class ExpressionLoop {
 public:
  ExpressionLoop(GameState& state, const char* text) : state_(state), text_(text) {
    handle_ = state_.BeginContext(&locals_);
    const SourceDoc doc(text);
    SourceDocPos position(doc);
    state_.CompileStatements(doc, position, code_, false, &DefaultNamespace());
  }
  ~ExpressionLoop() { state_.EndContext(handle_); }
  ExpressionLoop(const ExpressionLoop&) = delete;
  ExpressionLoop& operator=(const ExpressionLoop&) = delete;

  // The text of the result, empty on an error.
  RString Run() {
    const GameValue value = state_.Evaluate(text_, code_, false, true, &DefaultNamespace(), "", "");
    return state_.GetLastErrorCode() == EvalOK ? value.GetText() : RString();
  }

 private:
  GameState& state_;
  const char* text_;
  GameVarSpace locals_;
  GameInstructionList code_;
  uint32_t handle_ = 0;
};
