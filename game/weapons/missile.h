#pragma once
// A missile or rocket: a rigid body whose engine burns after an initial
// delay, held straight by side friction (and fins when it has no engine),
// steered toward a locked target, a point it was given or where its
// shooter aims, until it loses the lock for good. It explodes on the first
// object or ground it meets, when a lost missile passes its target
// closely, or when its life runs out. Only the local copy collides and
// deals damage; a remote copy flies and is removed by the network.

#include <cstdint>
#include <memory>

#include "core/math/vector3.h"
#include "effects/effects_source.h"
#include "game/weapons/shot.h"
#include "landscape/hit_info.h"
#include "objects/object_link.h"

class EntityAI;

enum class MissileEngineState : int32_t { Init = 0, Thrust = 1, Fly = 2 };
enum class MissileLockState : int32_t { Locked = 0, Lost = 1 };

// Whether a seeker of the ammunition can hold the target: never for
// laser-only ammunition; else by the ammunition's air lock for an airborne
// (1: air and ground, 0: ground only, 2: air only) or grounded target, and
// an infrared seeker only on an infrared target.
bool CanLockOnto(const EntityAI& target, const AmmoType& ammo);

class Missile final : public Shot {
 public:
  // The target proximity fuse of a lost missile: behind it within 20 m.
  static constexpr float kProximityFuseSquared = 400.0f;
  // No steering below this forward speed (m/s).
  static constexpr float kSteeringSpeed = 30.0f;

  Missile(EntityAIFull* shooter, const AmmoType& ammo, Object* target);
  ~Missile() override;
  size_t MemorySize() const override { return sizeof(Missile); }

  MissileEngineState Engine() const { return engine_; }
  MissileLockState Lock() const { return lock_; }
  Object* Target() const { return target_.Get(); }
  float InitTimeLeft() const { return initTime_; }
  float ThrustTimeLeft() const { return thrustTime_; }
  float Thrust() const { return thrust_; }
  bool HasTargetPosition() const { return hasTargetPosition_; }
  const Vector3& TargetPosition() const { return targetPosition_; }
  // The last step's steering (model space, before the speed gain).
  float SteeringX() const { return steerX_; }
  float SteeringY() const { return steerY_; }
  const EffectsSource& Exhaust() const { return effects_; }

  void SetTargetPosition(const Vector3& point) {
    targetPosition_ = point;
    hasTargetPosition_ = true;
  }

  // A missile's model is never animated.
  void Animate(AnimationContext&, int32_t, bool, Object*) override {}
  void Simulate(float deltaT, int32_t listIndex) override;
  // The engine sound while thrusting, then the flying sound.
  void Sound(bool cameraEntity, float deltaT) override;
  // Always, whatever its speed.
  bool IsDrawn(const Vector3&) const override { return true; }
  // Creation 49 and position updates 46.
  int32_t GetNMType(int32_t updateClass) const override;
  // "Target", "thrust", "engine", "lock", "effects" after the shot's.
  LSError Serialize(ParamArchive& archive) override;

 private:
  struct Forces {
    Vector3 force;
    Vector3 torque;
    Vector3 friction;
  };
  // Steps 1-3: friction, fins and the engine (model space).
  void AddFlightForces(float deltaT, float mass, const Vector3& modelSpeed, Forces& forces);
  // Steps 4-7: the lock and the steering (model space); true when the
  // proximity fuse of a lost missile fires.
  bool Steer(float mass, const Vector3& modelSpeed, Forces& forces);
  void LoseControl();
  // The first object hit before the ground within the move, dealt with;
  // true when the missile ended on it. Sets the ground point otherwise.
  bool CollideAlong(const Vector3& move, Vector3& groundPoint, Vector3& groundNormal, bool& groundHit);
  void ExplodeAt(const Vector3& position, const Vector3& normal);
  HitInfo HitAt(const Vector3& position, const Vector3& normal) const;

  std::unique_ptr<PlayingSound> engineSound_;
  EffectsSource effects_;
  float initTime_ = 0.0f;
  float thrustTime_ = 0.0f;
  float thrust_ = 0.0f;
  MissileEngineState engine_ = MissileEngineState::Init;
  MissileLockState lock_ = MissileLockState::Locked;
  ObjectLink target_;
  Vector3 targetPosition_;
  bool hasTargetPosition_ = false;
  float steerX_ = 0.0f;
  float steerY_ = 0.0f;
};

// The shot as a missile; null for anything else.
Missile* CastToMissile(Object* object);
