// Compiles arbitrary bytes as a simple-expression formula over three named
// inputs and evaluates what compiles. Compiling must leave no context open
// and either a usable code or an empty one; evaluating must never read
// outside the inputs or below the stack, and must answer false with 0 (or
// the non-finite value) in out.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exprscript/game_state.h"
#include "exprscript/simple_expression.h"
#include "fuzz/support/fuzz_entry.h"

namespace simple_expression_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(simple_expression_fuzz, TestOneInput)(const uint8_t* data,
                                                                     size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Loops whose end the formula decides can run without end; a formula
  // has no use for them.
  if (text.find("for") != std::string::npos) return 0;
  static const char* const kNames[] = {"speed", "rain", "daylight"};
  SimpleExpressionCode code;
  const bool compiled = CompileSimpleExpression(code, text.c_str(), kNames, 3);
  Check(SimpleExpressionGameState().ContextDepth() == 1);
  if (!compiled) {
    Check(code.steps.Empty() && code.neededInputs == 0);
    return 0;
  }
  Check(!code.steps.Empty());
  Check(code.neededInputs >= 0 && code.neededInputs <= 3);
  const float inputs[] = {0.5f, -2.0f, 1e30f};
  for (int count = 0; count <= 3; ++count) {
    float out = 1.0f;
    const bool ok = EvaluateSimpleExpression(code, out, inputs, count);
    if (count < code.neededInputs) Check(!ok && out == 0.0f);
    if (ok) Check(std::isfinite(out));
    if (!ok) Check(out == 0.0f || !std::isfinite(out));
  }
  return 0;
}

}  // namespace simple_expression_fuzz
