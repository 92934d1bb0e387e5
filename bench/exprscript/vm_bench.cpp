// The machine's speed: statements per second of a loop of scalar
// arithmetic, and the cost of pushing and popping a frame with `call` on
// an empty code value. Beside each, the same work done by plain C++ (a
// float loop and a call through std::function) as the floor to compare
// with; the side-by-side with another script language comes with the
// language's own commands.

#include <benchmark/benchmark.h>

#include <functional>

#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "tests/exprscript/machine_commands.h"

namespace {

constexpr int kIterations = 1000;

class Interpreter {
 public:
  Interpreter() : space_(new GameDataNamespace(&state_, "bench")) {
    machine_commands::Register(state_);
    handle_ = state_.BeginContext(&locals_);
  }
  ~Interpreter() { state_.EndContext(handle_); }

  GameInstructionList Compile(const char* text) {
    const SourceDoc doc(text);
    SourceDocPos position(doc);
    GameInstructionList code;
    state_.CompileStatements(doc, position, code, false, space_.Get());
    return code;
  }
  GameValue Run(const char* text, const GameInstructionList& code) {
    return state_.Evaluate(text, code, false, true, space_.Get(), "", "");
  }
  bool Failed() const { return state_.GetLastErrorCode() != EvalOK; }
  GameVarSpace& Locals() { return locals_; }

 private:
  GameState state_;
  Ref<GameDataNamespace> space_;
  GameVarSpace locals_;
  uint32_t handle_ = 0;
};

// Four statements per round: the loop condition, two arithmetic
// statements and the counter.
void BM_ArithmeticLoop(benchmark::State& state) {
  Interpreter interpreter;
  const char* const text =
      "_i = 0; _a = 1; while {_i < 1000} do {_a = _a * 3 - 2; _a = _a - _a * 2; _i = _i + 1}";
  const GameInstructionList code = interpreter.Compile(text);
  for (auto _ : state) {
    interpreter.Run(text, code);
    if (interpreter.Failed()) state.SkipWithError("loop failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIterations * 4);
}
BENCHMARK(BM_ArithmeticLoop);

void BM_ArithmeticLoopNative(benchmark::State& state) {
  for (auto _ : state) {
    float a = 1.0f;
    for (float i = 0.0f; i < 1000.0f; i = i + 1.0f) {
      benchmark::DoNotOptimize(a = a * 3.0f - 2.0f);
      benchmark::DoNotOptimize(a = a - a * 2.0f);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIterations * 4);
}
BENCHMARK(BM_ArithmeticLoopNative);

// 1000 calls of an empty code value, each from the body of a forEach over a
// list of 1000: each call pushes a frame, opens its context, finds nothing
// to run and pops it. The forEach with an empty body is the loop alone.
void RunForEach(benchmark::State& state, const char* text) {
  Interpreter interpreter;
  GameArrayType list;
  for (int i = 0; i < kIterations; ++i) list.Add(GameValue(1.0f));
  interpreter.Locals().VarSet("_list", GameValue(list), false);
  interpreter.Locals().VarSet("_e", interpreter.Run("{}", interpreter.Compile("{}")), false);
  const GameInstructionList code = interpreter.Compile(text);
  for (auto _ : state) {
    interpreter.Run(text, code);
    if (interpreter.Failed()) state.SkipWithError("forEach failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIterations);
}

void BM_CallEmptyCode(benchmark::State& state) {
  RunForEach(state, "{call _e} forEach _list");
}
BENCHMARK(BM_CallEmptyCode);

void BM_ForEachEmptyBody(benchmark::State& state) {
  RunForEach(state, "{} forEach _list");
}
BENCHMARK(BM_ForEachEmptyBody);

void BM_CallEmptyStdFunction(benchmark::State& state) {
  std::function<void()> empty = [] {};
  for (auto _ : state) {
    for (int i = 0; i < kIterations; ++i) {
      benchmark::DoNotOptimize(empty);
      empty();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIterations);
}
BENCHMARK(BM_CallEmptyStdFunction);

}  // namespace
