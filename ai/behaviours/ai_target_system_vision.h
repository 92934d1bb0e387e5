#pragma once
// The game's target systems: "VXBase", the infected's sight with a central
// and a wider peripheral cone whose strength falls with distance and
// changes with the target's team, posture, clothing, visibility boosts,
// motion across the view, fog, rain and night; and "AmbientLife", the
// animals' sight all round with one range pair.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "ai/agent/ai_target_system.h"
#include "core/math/vector3.h"

class ParamEntry;

namespace zrn {
class AIPerception;
class AITargetLooks;
}  // namespace zrn

namespace zrn {

// from + (to - from) x t; exactly to when both are equal.
float AIVisionLerp(float from, float to, float t);

// Whether the sphere touches the cone of the apex, unit axis and
// half-angle (the region behind the apex is not treated specially).
bool AISphereTouchesCone(const Vector3& centre, float radius, const Vector3& apex, const Vector3& axis,
                         float halfAngle);

// A cone's half-angle with its cosine and sine, worked out once.
struct AIViewCone {
  float cosHalf = 1.0f;
  float sinHalf = 0.0f;
  void Set(float halfAngle);
  // Inline: asked for every target of every agent at each sight pass.
  // The two comparisons are joined without a branch: whether a target
  // lies ahead of the eye is as likely as not, a guess a branch would
  // miss every other target.
  bool Touches(const Vector3& centre, float radius, const Vector3& apex, const Vector3& axis) const {
    const Vector3 v = centre - apex;
    const float along = v.Dot(axis);
    const float rest = v.SquaredSize() - along * along;
    return TouchesAt(along, rest > 0.0f ? rest : 0.0f, radius);
  }
  // The same for a sphere the given distance along the axis from the apex
  // and the squared distance across it: the cones of one eye share them
  // (along the reversed axis the distance along is negated, exactly).
  bool TouchesAt(float along, float acrossSquared, float radius) const {
    // across x cos <= radius + along x sin, compared squared: no root.
    const float limit = radius + along * sinHalf;
    const bool ahead = limit >= 0.0f;
    if (cosHalf >= 0.0f) return ahead & (acrossSquared * cosHalf * cosHalf <= limit * limit);
    return ahead | (acrossSquared * cosHalf * cosHalf >= limit * limit);
  }
};

class AITargetSystemBaseData final : public AITargetSystemData {
 public:
  AITargetSystemBaseData() { Derive(); }
  void Load(const ParamEntry& targetClass, AIWorld& world) override;
  float TeamMultiplier(int32_t team) const;

  float visionRangeMin = 100.0f;
  float visionRangeMax = 150.0f;
  float visionFov = 0.5f;
  float visionPeripheralRangeMin = 30.0f;
  float visionPeripheralRangeMax = 50.0f;
  float visionPeripheralFov = 3.14f;
  float visionManSizeStand = 1.0f;
  float visionManSizeCrouch = 0.6f;
  float visionManSizeProne = 0.2f;
  float visionAngularSpeedMin = 0.1f;
  float visionAngularSpeedMax = 3.14f;
  float visionAngularSpeedMaxMult = 1.4f;
  float visionNightMinMult = 1.0f;
  float visionNightMaxMult = 0.3f;
  float visionRainMinMult = 1.0f;
  float visionRainMaxMult = 0.3f;
  float visionFogMinMult = 1.0f;
  float visionFogMaxMult = 0.1f;
  std::unordered_map<int32_t, float> teamMultipliers;
  // Derived after loading: the cones of the two fields of view and of
  // their blind sides, and the cosine that bounds the central angle.
  AIViewCone centralCone;
  AIViewCone centralBlindCone;
  AIViewCone peripheralCone;
  AIViewCone peripheralBlindCone;
  float centralCos = 1.0f;

 private:
  void Derive();
};

class AITargetSystemBase final : public AITargetSystem {
 public:
  const Entry* GetFactoryEntry() const override { return &VXBaseEntry(); }
  void Simulate(float dt) override;
  float GetVisionRange(const AITargetRecord& record, const Vector3& eye, const Vector3& direction) const override;
  float VisionRangeBound() const override;
  bool InVisionRange(const AITargetRecord& record, const Vector3& eye, const Vector3& direction,
                     float distanceSquared) const override;
  float CalcVisionStrength(const AITargetRecord& record) const override;
  void BeginSightPass() override;
  void EndSightPass() override;

  static const Entry& VXBaseEntry();

 private:
  const AITargetSystemBaseData& Params() const;
  // Fog, rain and night together.
  float SkyFactor() const;
  // The target as a sphere, by its distance along the eye's direction and
  // the squared distance across it, and whether that sphere lies in the
  // central cone, and in the peripheral.
  struct ConePlace {
    float along = 0.0f;
    float acrossSquared = 0.0f;
    float radius = 0.0f;
  };
  ConePlace PlaceOf(const AITargetRecord& record, const Vector3& eye, const Vector3& direction) const;
  bool CentralConeHolds(const ConePlace& place) const;
  bool PeripheralConeHolds(const ConePlace& place) const;

  // What a sight pass reads once: the sky's factor, the agent's place,
  // the world's senses and looks.
  struct SightPass {
    float sky = 1.0f;
    Vector3 here;
    const AIPerception* perception = nullptr;
    const AITargetLooks* looks = nullptr;
  };
  SightPass FreshSightPass() const;
  float StrengthIn(const AITargetRecord& record, const SightPass& pass) const;
  const AIPerception& PerceptionNow() const;

  std::optional<SightPass> pass_;
};

class AITargetSystemAmbientLifeData final : public AITargetSystemData {
 public:
  void Load(const ParamEntry& targetClass, AIWorld& world) override;

  float visionRangeMin = 10.0f;
  float visionRangeMax = 40.0f;
  float visionManSizeStand = 1.0f;
  float visionManSizeCrouch = 0.6f;
  float visionManSizeProne = 0.2f;
  float visionNightMinMult = 1.0f;
  float visionNightMaxMult = 0.5f;
  // Derived after loading.
  float rangeMinSquared = 100.0f;
  float rangeMaxSquared = 1600.0f;
  float inverseSpan = 1.0f / 30.0f;
  float candidateRadius = 60.0f;
  float nightSpan = -0.5f;
};

class AITargetSystemAmbientLife final : public AITargetSystem {
 public:
  const Entry* GetFactoryEntry() const override { return &AmbientLifeEntry(); }
  void Simulate(float dt) override;
  float GetVisionRange(const AITargetRecord&, const Vector3&, const Vector3&) const override;
  float VisionRangeBound() const override;
  float GetCandidateRadius() const override;
  float CalcVisionStrength(const AITargetRecord& record) const override;

  static const Entry& AmbientLifeEntry();

 private:
  const AITargetSystemAmbientLifeData& Params() const;
};

}  // namespace zrn
