// A five-step formula (2 * speed + 1) run by the simple-expression machine,
// beside the same formula as a hand-written C++ lambda and beside the
// interpreter evaluating the source text, which is what the step lists save
// configured objects from; and a short configuration expression through the
// evaluator that configuration files use.

#include <benchmark/benchmark.h>

#include <memory>

#include "config/evaluator.h"
#include "exprscript/game_state.h"
#include "exprscript/game_state_evaluator.h"
#include "exprscript/game_var_space.h"
#include "exprscript/simple_expression.h"

namespace {

constexpr const char* kFormula = "2 * speed + 1";

void BM_SimpleExpressionSteps(benchmark::State& state) {
  SimpleExpressionCode code;
  const char* const names[] = {"speed"};
  if (!CompileSimpleExpression(code, kFormula, names, 1)) state.SkipWithError("no code");
  float speed = 0.0f;
  for (auto _ : state) {
    float out = 0.0f;
    benchmark::DoNotOptimize(speed);
    EvaluateSimpleExpression(code, out, &speed, 1);
    benchmark::DoNotOptimize(out);
    speed += 0.25f;
  }
}
BENCHMARK(BM_SimpleExpressionSteps);

void BM_HandWrittenLambda(benchmark::State& state) {
  const auto formula = [](float speed) { return 2.0f * speed + 1.0f; };
  float speed = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(speed);
    float out = formula(speed);
    benchmark::DoNotOptimize(out);
    speed += 0.25f;
  }
}
BENCHMARK(BM_HandWrittenLambda);

void BM_InterpreterOnSourceText(benchmark::State& state) {
  GameState& interpreter = GlobalGameState();
  GameVarSpace variables;
  const uint32_t handle = interpreter.BeginContext(&variables);
  float speed = 0.0f;
  for (auto _ : state) {
    interpreter.VarSetLocal("speed", GameValue(speed), false, true);
    const GameValue out =
        interpreter.EvaluateExpression(kFormula, nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(out.GetScalar());
    speed += 0.25f;
  }
  interpreter.EndContext(handle);
}
BENCHMARK(BM_InterpreterOnSourceText);

void BM_ConfigEvaluateFloat(benchmark::State& state) {
  const std::unique_ptr<Evaluator> evaluator =
      TheGameStateEvaluatorFunctions().CreateEvaluator(nullptr, nullptr, 1);
  evaluator->VarSetFloat("_base", 40.0f, false, false);
  for (auto _ : state) benchmark::DoNotOptimize(evaluator->EvaluateFloat("_base * 1.5 + 2"));
}
BENCHMARK(BM_ConfigEvaluateFloat);

}  // namespace
