#pragma once
// The effect variable sets: fixed lists of named float inputs (impact
// speed, damage, position, colour ...) over which the parameters of
// particle and cloudlet effects are written as simple expressions.

#include <array>
#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "objects/destruction_entities.h"

class IParamArrayValue;
class ParamEntry;

inline constexpr int32_t kEffectVariableKinds = 9;

// The names of a set (interned once; compared by identity by the effect
// readers) and their count; kind 0 to 8, no other value is valid.
const char* const* EffectVariableNames(int32_t kind);
int32_t EffectVariableCount(int32_t kind);

// What a hit carries into its effects: the surface normal and the velocity
// in and out.
struct EffectImpact {
  Vector3 surfaceNormal;
  Vector3 inVelocity;
  Vector3 outVelocity;
};

class EffectVariables {
 public:
  // A set of the kind with every value equal to the given one.
  EffectVariables(int32_t kind, float value);
  // A kind 0 set from a hit: the normal as given, the velocities split
  // into speed and direction.
  static EffectVariables FromImpact(const EffectImpact& impact, float value);

  int32_t Kind() const { return kind_; }
  const AutoArray<float>& Values() const { return values_; }
  float operator[](int32_t index) const { return values_[index]; }
  void Set(int32_t index, float value) { values_[index] = value; }

  // Three components from the index; with split the length, then the
  // direction (a vector too short to normalise gives 0 and 0).
  void SetVector(int32_t first, const Vector3& vector, bool split);
  // Values 0 to 4 in this order, whatever the kind.
  void SetDestructionValues(float intensity, float interval, float fireIntensity, float fireInterval,
                            float lifeTime);

  // The entry's value over the set: its text compiled over the set's names
  // and evaluated; 0 when it fails, and for the old polynomial arrays
  // ("Polynoms no longer supported - used in %s").
  float EvaluateEntry(const ParamEntry& entry) const;
  float EvaluateItem(const IParamArrayValue& item) const;
  float EvaluateText(const char* text) const;
  // Four items of an array of 3 (alpha 1) or 4; otherwise white.
  std::array<float, 4> EvaluateColor(const ParamEntry& entry) const;

 private:
  int32_t kind_ = 0;
  AutoArray<float> values_;
};

// The set one effect description of a destruction starts with: the
// destruction's five values, each taken times the description's own
// "intensity" (intensity, fire intensity), "interval" (interval, fire
// interval) or "lifeTime".
EffectVariables DestructionEffectVariables(const DestructionEffectInfo& effect, const DestructionParameters& values);
