/*
 * Evaluates the expressions of effect configs against a small array of named values. A kind
 * selects a row of names, and a name's place in its row is the index of its value. The setters
 * fill slots by number, and the evaluators compile a text with the row's names and run it on the
 * array. Names and slots therefore have to keep the same order throughout.
 */
#include "entities/effect_variables.h"

#include <cmath>
#include <limits>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/interned_string.h"
#include "exprscript/simple_expression.h"

namespace {

// The number of names in each row of kTexts, in the same order; it also sizes the value array, so
// a row and its count change together.
constexpr int32_t kCounts[kEffectVariableKinds] = {16, 8, 8, 8, 5, 5, 2, 5, 1};

// The order matters beyond this table: FromImpact writes to slots 5, 8 and 12 of the first row by
// number, and SetDestructionValues to the first five.
constexpr const char* kTexts[kEffectVariableKinds][16] = {
    {"intensity", "interval", "fireIntensity", "fireInterval", "lifeTime", "surfNormalX", "surfNormalY",
     "surfNormalZ", "inSpeed", "inDirX", "inDirY", "inDirZ", "outSpeed", "outDirX", "outDirY", "outDirZ"},
    {"intensity", "damage", "positionX", "positionY", "positionZ", "speedX", "speedY", "speedZ"},
    {"density", "dustColor", "positionX", "positionY", "positionZ", "speedX", "speedY", "speedZ"},
    {"density", "size", "positionX", "positionY", "positionZ", "speedX", "speedY", "speedZ"},
    {"damage", "speed", "positionX", "positionY", "positionZ"},
    {"speed", "density", "positionX", "positionY", "positionZ"},
    {"burning", "power"},
    {"colorR", "colorG", "colorB", "colorA", "speed"},
    {"time"},
};

// The names interned once, for the life of the program.
struct InternedNames {
  // The handles stay beside the plain pointers because those point into the strings the handles
  // hold.
  InternedString handles[kEffectVariableKinds][16];
  const char* names[kEffectVariableKinds][16] = {};

  InternedNames() {
    for (int32_t kind = 0; kind < kEffectVariableKinds; ++kind) {
      for (int32_t i = 0; i < kCounts[kind]; ++i) {
        InternString(handles[kind][i], kTexts[kind][i]);
        names[kind][i] = handles[kind][i].CStr();
      }
    }
  }
};

const InternedNames& Names() {
  // Built at first use and not deleted, so the name pointers given out stay valid until the
  // process ends.
  static const InternedNames* const names = new InternedNames();
  return *names;
}

}  // namespace

// The kind is used as an index as it is: callers pass 0 to kEffectVariableKinds - 1.
const char* const* EffectVariableNames(int32_t kind) { return Names().names[kind]; }

int32_t EffectVariableCount(int32_t kind) { return kCounts[kind]; }

EffectVariables::EffectVariables(int32_t kind, float value) : kind_(kind) {
  values_.Resize(kCounts[kind]);
  // Slots that no setter touches later keep this value in every expression.
  for (float& each : values_) each = value;
}

EffectVariables EffectVariables::FromImpact(const EffectImpact& impact, float value) {
  // Slots 0 to 4 keep the given value; the normal takes 5 to 7, and the two velocities 8 to 11 and
  // 12 to 15.
  EffectVariables set(0, value);
  set.SetVector(5, impact.surfaceNormal, false);
  set.SetVector(8, impact.inVelocity, true);
  set.SetVector(12, impact.outVelocity, true);
  return set;
}

// Writes three slots from first on, or four with split: the length, then the direction.
void EffectVariables::SetVector(int32_t first, const Vector3& vector, bool split) {
  if (!split) {
    values_[first] = vector.x;
    values_[first + 1] = vector.y;
    values_[first + 2] = vector.z;
    return;
  }
  Vector3 direction = vector;
  float length = 0.0f;
  // A vector of practically no length has no direction and yields four zeros, without a division
  // by its length. For (3, 0, 4) the slots get about 5, 0.6, 0 and 0.8.
  if (vector.SquaredSize() > std::numeric_limits<float>::min()) {
    length = direction.NormalizeFast();
  }
  if (length == 0.0f) direction = Vector3{};
  values_[first] = length;
  values_[first + 1] = direction.x;
  values_[first + 2] = direction.y;
  values_[first + 3] = direction.z;
}

void EffectVariables::SetDestructionValues(float intensity, float interval, float fireIntensity,
                                           float fireInterval, float lifeTime) {
  const float values[5] = {intensity, interval, fireIntensity, fireInterval, lifeTime};
  // The size test lets a kind with fewer slots take just the leading values.
  for (int32_t i = 0; i < 5 && i < values_.Size(); ++i) values_[i] = values[i];
}

float EffectVariables::EvaluateText(const char* text) const {
  SimpleExpressionCode code;
  // The text is compiled anew on each call. A text that fails to compile or to evaluate counts as
  // 0.
  if (!CompileSimpleExpression(code, text, EffectVariableNames(kind_), EffectVariableCount(kind_))) return 0.0f;
  float out = 0.0f;
  if (!EvaluateSimpleExpression(code, out, values_.Data(), values_.Size())) return 0.0f;
  return out;
}

float EffectVariables::EvaluateEntry(const ParamEntry& entry) const {
  if (entry.IsArray()) {
    LstF("Polynoms no longer supported - used in %s", entry.GetName().CStr());
    return 0.0f;
  }
  return EvaluateText(entry.GetValueRaw().CStr());
}

float EffectVariables::EvaluateItem(const IParamArrayValue& item) const {
  if (item.IsArrayValue()) {
    LstF("Polynoms no longer supported");
    return 0.0f;
  }
  return EvaluateText(item.GetValueRaw().CStr());
}

std::array<float, 4> EffectVariables::EvaluateColor(const ParamEntry& entry) const {
  // Anything but an array of three or four items gives opaque white; with three, alpha stays 1. An
  // item that is itself an array becomes 0.
  if (!entry.IsArray() || (entry.GetSize() != 3 && entry.GetSize() != 4)) return {1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
  for (int i = 0; i < entry.GetSize(); ++i) color[i] = EvaluateItem(entry.GetItem(i));
  return color;
}

EffectVariables DestructionEffectVariables(const DestructionEffectInfo& effect, const DestructionParameters& values) {
  EffectVariables set(0, 0.0f);
  // One intensity and one interval factor scale smoke and fire alike: smoke 2 and fire 4 with an
  // effect intensity of 0.5 become 1 and 2. The remaining slots stay 0.
  set.SetDestructionValues(values.smokeIntensity * effect.intensity, values.smokeInterval * effect.interval,
                           values.fireIntensity * effect.intensity, values.fireInterval * effect.interval,
                           values.lifeTime * effect.lifeTime);
  return set;
}
