/*
 * Compiles configuration values into expression code and evaluates that code against an array of
 * numbers. The `kind` given at compile time selects the names an expression may use, so evaluation
 * needs the values of that same set. A failed compile still leaves a constant in the slot
 * concerned, so the code stays usable and the returned flag only reports the failure.
 */
#include "effects/effect_expressions.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "entities/effect_variables.h"

namespace effect_expressions {
namespace {

bool CompileText(SimpleExpressionCode& code, const char* text, int32_t kind, float fallback) {
  // The range test has to come first, because the names and their count are looked up by `kind`.
  if (kind < 0 || kind >= kEffectVariableKinds ||
      !CompileSimpleExpression(code, text, EffectVariableNames(kind), EffectVariableCount(kind))) {
    code.SetConstant(fallback);
    return false;
  }
  return true;
}

// One bad item does not stop the others: if the second of three fails, it becomes the fallback,
// the first and third stay compiled, and the result is false.
bool CompileItems(SimpleExpressionCode* codes, int count, const ParamEntry& entry, int32_t kind, float fallback) {
  bool compiled = true;
  for (int i = 0; i < count; ++i) {
    const IParamArrayValue& item = entry.GetItem(i);
    if (item.IsArrayValue()) {
      codes[i].SetConstant(fallback);
      compiled = false;
      continue;
    }
    // The call stands left of `&&`, so it runs even after an earlier failure; swapped, later slots
    // would be left unset.
    compiled = CompileText(codes[i], item.GetValueRaw().CStr(), kind, fallback) && compiled;
  }
  return compiled;
}

}  // namespace
}  // namespace effect_expressions

bool CompileEffectValue(SimpleExpressionCode& code, const ParamEntry* entry, int32_t kind, float fallback) {
  if (entry == nullptr || entry->IsArray() || entry->IsClass()) {
    code.SetConstant(fallback);
    return false;
  }
  return effect_expressions::CompileText(code, entry->GetValueRaw().CStr(), kind, fallback);
}

bool CompileVectorExpression(EffectVectorCode& code, const ParamEntry* entry, int32_t kind) {
  if (entry == nullptr || !entry->IsArray() || entry->GetSize() != 3) {
    for (SimpleExpressionCode& each : code) each.SetConstant(0.0f);
    return false;
  }
  return effect_expressions::CompileItems(code.data(), 3, *entry, kind, 0.0f);
}

bool CompileColorExpression(EffectColorCode& code, const ParamEntry* entry, int32_t kind) {
  // Size 0 stands for a missing or non-array entry, so the one test below rejects it too.
  const int size = entry != nullptr && entry->IsArray() ? entry->GetSize() : 0;
  if (size != 3 && size != 4) {
    for (SimpleExpressionCode& each : code) each.SetConstant(1.0f);
    return false;
  }
  if (size == 3) code[3].SetConstant(1.0f);
  return effect_expressions::CompileItems(code.data(), size, *entry, kind, 1.0f);
}

bool EvaluateEffectValue(const SimpleExpressionCode& code, float& out, const float* values, int32_t count) {
  return EvaluateSimpleExpression(code, out, values, count);
}

bool EvaluateVectorExpression(const EffectVectorCode& code, Vector3& out, const float* values, int32_t count) {
  bool evaluated = EvaluateSimpleExpression(code[0], out.x, values, count);
  // Each part is evaluated before the flag is combined, so a failing x does not keep y and z from
  // being set.
  evaluated = EvaluateSimpleExpression(code[1], out.y, values, count) && evaluated;
  return EvaluateSimpleExpression(code[2], out.z, values, count) && evaluated;
}

bool EvaluateColorExpression(const EffectColorCode& code, Color& out, const float* values, int32_t count) {
  bool evaluated = EvaluateSimpleExpression(code[0], out.r, values, count);
  evaluated = EvaluateSimpleExpression(code[1], out.g, values, count) && evaluated;
  evaluated = EvaluateSimpleExpression(code[2], out.b, values, count) && evaluated;
  return EvaluateSimpleExpression(code[3], out.a, values, count) && evaluated;
}
