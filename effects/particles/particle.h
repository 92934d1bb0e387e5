#pragma once
// One particle of the older engine: a short-lived entity of the World's
// cloudlets array that flies under gravity, drag, buoyancy and wind, spins,
// changes size, colour and frame-sequence phase over its life, may run a
// script at a fixed period and runs another when it dies.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "effects/particles/particle_source_base.h"
#include "effects/particles/particle_type.h"
#include "entities/entity.h"

class EntityType;

// The value of an array sampled at a life fraction: linear between the
// two neighbouring entries; `empty` for an empty array.
float SampleParticleArray(const AutoArray<float>& values, float fraction, float empty);
Color SampleParticleColors(const AutoArray<Color>& values, float fraction, const Color& empty);

class CParticle : public Entity {
 public:
  // The particle's entity type is the World's "#smoke" type.
  CParticle(const CParticleSourceBase& source, const ParticleInit& init, float lodCoef, EntityType* entityType);

  void Simulate(float deltaT, int32_t listIndex) override;
  // Transform and colour at the life fraction.
  void UpdateVisual(float lifeFraction);

  // A particle simulates wherever it is.
  bool IsInActiveArea(int32_t listIndex) override { return true; }
  const Color& GetColor() const override { return color_; }
  // A sprite has no animation of its levels.
  bool IsAnimated(int32_t level, bool shadowPass) const override {
    return type_->particleType != kParticleBillboard && Entity::IsAnimated(level, shadowPass);
  }

  float Age() const { return age_; }
  float LifeTime() const { return lifeTime_; }
  const Vector3& Position() const { return position_; }
  const Vector3& MoveVelocity() const { return moveVelocity_; }
  float AnimationPhase() const { return animationPhase_; }
  float Rotation() const { return rotation_; }
  float Angle() const { return angle_ + rotationVelocity_; }
  const ParticleFrameSequence& FrameSequence() const { return frameSequence_; }
  const CParticleType& Type() const { return *type_; }

 private:
  void RunScript(const RString& name) const;
  // Once per particle: a period that small would log at every step.
  void WarnTimerTooShort();

  Matrix3 spinFrame_;
  Matrix3 spinFrameInverse_;
  Ref<CParticleType> type_;
  float lifeTime_ = 0.0f;
  Vector3 position_;
  Vector3 moveVelocity_;
  float rotationVelocity_ = 0.0f;
  float angle_ = 0.0f;
  float randomSizeCoef_ = 1.0f;
  Color randomColorCoef_;
  float randomDirectionPeriod_ = 0.0f;
  float randomDirectionIntensity_ = 0.0f;
  float timerPeriod_ = 0.0f;
  float rubbing_ = 0.0f;
  float weight_ = 0.0f;
  float volume_ = 0.0f;
  float sizeCoef_ = 1.0f;
  Color colorCoef_;
  float animationSpeedCoef_ = 1.0f;
  float lodCoef_ = 1.0f;
  float lastTimerTime_ = 0.0f;
  float age_ = 0.0f;
  float rotation_ = 0.0f;
  float animationPhase_ = 0.0f;
  ParticleFrameSequence frameSequence_;
  Color color_;
  bool timerWarned_ = false;
};

// How a particle's timer and destroy scripts run: the argument is [x, z,
// height above the surface]. A ".sqf" name is resolved by the script file
// rules and scheduled; any other name is a line-based script. The stand-in
// resolves and makes the scheduled script but has nowhere to hand it, and
// runs no line-based scripts.
class ParticleScripts {
 public:
  virtual ~ParticleScripts() = default;
  void Run(const RString& name, const Vector3& scriptPosition);
  // The ground or sea height under a point; 0 without a landscape.
  virtual float SurfaceHeight(float x, float z) const;

 protected:
  // Takes a new scheduled script made from a resolved file.
  virtual void Schedule(const RString& resolvedName, const Vector3& scriptPosition) {}
  virtual void RunLineScript(const RString& name, const Vector3& scriptPosition) {}
};

ParticleScripts& TheParticleScripts();
ParticleScripts* InstallParticleScripts(ParticleScripts* scripts);

// The wind particles drift with: the landscape's weather, none without one.
Vector3 ParticleWind();
