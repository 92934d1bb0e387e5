#pragma once
// Configuration values of effects compiled once over one effect-variable
// set and evaluated per step against the owner's values: a number, an
// expression text, or arrays of them for positions and colours.

#include <array>
#include <cstdint>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "exprscript/simple_expression.h"

class ParamEntry;

using EffectVectorCode = std::array<SimpleExpressionCode, 3>;
using EffectColorCode = std::array<SimpleExpressionCode, 4>;

// A number or text over the set's names; false (and the constant given)
// when it does not compile. A missing entry (null) fails too.
bool CompileEffectValue(SimpleExpressionCode& code, const ParamEntry* entry, int32_t kind, float fallback);
// Exactly three items compile one by one; anything else is three
// constants 0 and fails.
bool CompileVectorExpression(EffectVectorCode& code, const ParamEntry* entry, int32_t kind);
// Four items compile one by one; three make alpha the constant 1; anything
// else is four constants 1 and fails.
bool CompileColorExpression(EffectColorCode& code, const ParamEntry* entry, int32_t kind);

// False when any part does not evaluate; the parts that do are set.
bool EvaluateEffectValue(const SimpleExpressionCode& code, float& out, const float* values, int32_t count);
bool EvaluateVectorExpression(const EffectVectorCode& code, Vector3& out, const float* values, int32_t count);
bool EvaluateColorExpression(const EffectColorCode& code, Color& out, const float* values, int32_t count);
