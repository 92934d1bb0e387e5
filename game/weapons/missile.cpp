/*
 * Flies a missile step by step, from engine start to impact. Each Simulate step gathers forces in
 * the missile's own axes, first air friction and thrust, then steering, and turns them into world
 * axes. It then predicts the move and, on the machine that owns the missile, tests that path for
 * hits before the missile is moved, so a hit ends the step where it was found. The engine state,
 * the remaining burn and the lock carry over between steps; a lost lock ends steering, and only a
 * proximity test is left.
 */
#include "game/weapons/missile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "config/param_archive.h"
#include "core/strings/enum_name_table.h"
#include "entities/effect_variables.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/hit_part.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "landscape/landscape.h"
#include "network/messages/network_object.h"
#include "objects/collision_buffer.h"
#include "objects/sound_scene.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace missile_impl {
namespace {

constexpr float kGravity = 9.8066f;
// A target this high above the surface below counts as airborne.
constexpr float kAirborneHeight = 5.0f;
// The exhaust's scales: intensity, interval, fire intensity, fire interval.
constexpr float kExhaustIntensity = 1.0f;
constexpr float kExhaustInterval = 0.03f;
constexpr float kExhaustFireIntensity = 0.5f;
constexpr float kExhaustFireInterval = 0.015f;
// The engine sound's volume per unit of thrust.
constexpr float kEngineVolumePerThrust = 0.00125f;

const EnumName kEngineNames[] = {
    {0, RString("INIT")}, {1, RString("THRUST")}, {2, RString("FLY")}, {0, RString()}};
const EnumName kLockNames[] = {{0, RString("LOCKED")}, {1, RString("LOST")}, {0, RString()}};

// The friction of one side axis and of the forward axis (model space).
float SideFriction(float v) { return 5e-4f * v * v * v + 10.0f * v * std::fabs(v) + 10.0f * v; }
// Each term keeps the sign of v. At 100 forward this gives 10 + 100 + 200 = 310, while
// SideFriction gives 101500 for the same speed, so sideways drift is braked far harder than flight
// along the nose.
float ForwardFriction(float v) { return 1e-5f * v * v * v + 0.01f * v * std::fabs(v) + 2.0f * v; }

Vector3 NormalizedOrZero(const Vector3& v) {
  const float squared = v.SquaredSize();
  return squared > FLT_MIN ? v * (1.0f / std::sqrt(squared)) : Vector3();
}

const SurfaceInfo* SurfaceOf(const CollisionResult& result) {
  return result.surface != nullptr ? result.surface->Surface() : nullptr;
}

}  // namespace
}  // namespace missile_impl

bool CanLockOnto(const EntityAI& target, const AmmoType& ammo) {
  if (ammo.laserLock && !ammo.irLock && ammo.airLock == 0) return false;
  const Vector3 at = target.GetVisualState().Position();
  bool airborne = false;
  if (const Landscape* const landscape = CurrentLandscape()) {
    airborne = landscape->HeightAboveSurface(at) > missile_impl::kAirborneHeight;
  }
  // An airLock of 0 allows targets on the ground only, 2 airborne ones only, and other values such
  // as 1 both. Without a landscape a target counts as being on the ground.
  if (airborne ? ammo.airLock == 0 : ammo.airLock == 2) return false;
  const EntityAIType* const type = target.GetAIType();
  return (type != nullptr && type->Sensors().irTarget) || !ammo.irLock;
}

Missile::Missile(EntityAIFull* shooter, const AmmoType& ammo, Object* target)
    : Shot(shooter, ammo),
      initTime_(ammo.initTime),
      thrustTime_(ammo.thrustTime),
      thrust_(ammo.thrust),
      target_(target) {
  using namespace missile_impl;
  EffectVariables variables(0, 0.0f);
  effects_.Init(ammo.effectsMissile, this, variables, kExhaustIntensity, kExhaustInterval, kExhaustFireIntensity,
                kExhaustFireInterval, ammo.thrustTime);
  // With a control range below 1, or with neither a target nor manual control, the missile starts
  // unguided.
  if (ammo.maxControlRange < 1.0f || (target == nullptr && !ammo.manualControl)) lock_ = MissileLockState::Lost;
}

Missile::~Missile() { engineSound_.reset(); }

Missile* CastToMissile(Object* object) { return dynamic_cast<Missile*>(object); }

void Missile::AddFlightForces(float deltaT, float mass, const Vector3& v, Forces& forces) {
  using namespace missile_impl;
  const AmmoType& ammo = Ammo();
  const float scale = ammo.sideAirFriction * 0.1f * mass;
  forces.friction = Vector3(SideFriction(v.x) * scale, SideFriction(v.y) * scale, ForwardFriction(v.z) * scale);
  // This asks for the configured burn time and not the time left, so a missile whose motor has
  // burnt out gets no such forces.
  if (ammo.thrustTime <= 0.0f) {
    // Fins hold an unpowered missile straight.
    forces.torque += Vector3(-0.03f * forces.friction.y, 0.03f * forces.friction.x, 0.0f);
    forces.force += Vector3((-0.005f * v.x - 0.00033f * std::fabs(v.x) * v.x) * mass,
                            (-0.005f * v.y - 0.00033f * std::fabs(v.y) * v.y) * mass, 0.0f);
  }
  switch (engine_) {
    case MissileEngineState::Init:
      initTime_ -= deltaT;
      // A missile without burn time goes straight to Fly. The new state takes effect in the next
      // step, so no thrust is added in this one.
      if (initTime_ < 0.0f) engine_ = thrustTime_ <= 0.0f ? MissileEngineState::Fly : MissileEngineState::Thrust;
      break;
    case MissileEngineState::Thrust:
      thrustTime_ -= deltaT;
      if (thrustTime_ >= 0.0f) {
        // Full thrust, tapering off over the last quarter of the burn.
        const float share = ammo.thrustTime > 0.0f ? std::min(4.0f * thrustTime_ / ammo.thrustTime, 1.0f) : 0.0f;
        // With a burn of 2 s, 1 s left gives full thrust and 0.25 s left gives 4 * 0.25 / 2, which
        // is half.
        forces.force.z += share * thrust_ * mass;
      } else {
        engine_ = MissileEngineState::Fly;
      }
      effects_.Simulate(deltaT, 0);
      break;
    case MissileEngineState::Fly: break;
  }
}

// Drops the spin along with the steering. Steer has no path back from Lost.
void Missile::LoseControl() {
  steerX_ = 0.0f;
  steerY_ = 0.0f;
  SetAngularMomentum(Vector3());
  lock_ = MissileLockState::Lost;
}

// Adds the steering to the forces and returns true only when the proximity fuse goes off; false
// covers both steered and unguided flight.
bool Missile::Steer(float mass, const Vector3& v, Forces& forces) {
  using namespace missile_impl;
  const AmmoType& ammo = Ammo();
  const EntityVisualState& state = CurrentState();
  const Matrix3& axes = state.Orientation();
  const Vector3 position = state.Position();
  Object* const target = target_.Get();
  auto* const targetAI = target != nullptr && target->IsKindOf(NetworkObjectKind::EntityAI)
                             ? static_cast<EntityAI*>(target)
                             : nullptr;
  // The target is judged anew in each step, so one that lands or takes off can stop being lockable
  // in flight. Targets that are no EntityAI skip this test.
  if (lock_ == MissileLockState::Locked && targetAI != nullptr && !CanLockOnto(*targetAI, ammo)) {
    lock_ = MissileLockState::Lost;
  }
  steerX_ = 0.0f;
  steerY_ = 0.0f;
  if (lock_ == MissileLockState::Lost) {
    if (target == nullptr || !(ammo.thrustTime > 0.0f) || !(ammo.maxControlRange > 0.0f)) return false;
    const Vector3 inModel = axes.Transform(target->GetVisualState().Position() - position);
    // After the lock is lost, the missile goes off once the target is close but already behind it,
    // as when it has just flown past.
    return inModel.z < 0.0f && inModel.SquaredSize() < kProximityFuseSquared;
  }
  if (target == nullptr && !hasTargetPosition_) return false;

  Vector3 rel;
  float u = 0.3f;
  if (target != nullptr) {
    const Vector3 aim = target->GetAimPoint(target->GetVisualState().Transform());
    // Below maxSpeed the closing speed is raised, so a missile still gathering speed does not
    // overrate its flight time. With maxSpeed 300 and v.z 100 it is 90 + 70 = 160, and a target
    // 800 m away is led by 5 s of its motion when trackLead is 1.
    const float closing = std::max(v.z, 0.3f * ammo.maxSpeed + 0.7f * v.z);
    u = closing > 0.0f ? aim.Distance(position) / closing : 0.0f;
    const Vector3 lead = aim + target->ScriptGetSpeed() * (u * ammo.trackLead);
    rel = lead - position;
    u = std::min(u, 0.3f);
  } else {
    rel = targetPosition_ - position;
  }
  const Vector3 pv = axes.Transform(state.Speed() + state.Acceleration() * u);
  const Vector3 relModel = axes.Transform(rel);
  // The share of the flight direction against the nose direction: a maneuvrability of 1 gives 0.5,
  // 2 gives 0.6 and 10 is held at 0.95, so agile missiles steer mostly by where they are moving.
  const float d = std::clamp(0.3f * ammo.maneuvrability, 0.5f, 0.95f);
  const Vector3 heading = NormalizedOrZero(Vector3(0.0f, 0.0f, 1.0f) * (1.0f - d) + NormalizedOrZero(pv) * d);
  const Vector3 want = NormalizedOrZero(relModel);
  const float k = 20.0f * ammo.trackOversteer;
  float ex = 0.0f;
  float ey = 0.0f;
  if (v.z >= kSteeringSpeed) {
    ex = (want.x - heading.x) * k;
    ey = (want.y - heading.y) * k;
  }

  if (ammo.manualControl) {
    const Object* const shooter = Parent();
    const auto* const shooterAI = shooter != nullptr && shooter->IsKindOf(NetworkObjectKind::EntityAI)
                                      ? static_cast<const EntityAI*>(shooter)
                                      : nullptr;
    const bool lost = shooter == nullptr || shooter->IsDeleted() ||
                      (shooterAI != nullptr && (shooterAI->IsDead() || shooterAI->IsUpsideDown())) ||
                      shooter->GetVisualState().Position().Distance(position) >= ammo.maxControlRange;
    if (lost) {
      LoseControl();
      return false;
    }
  } else if (target != nullptr) {
    // The seeker sees up to a tangent of 1/1.5 (about 33.7 degrees) off
    // its axis, sideways and up or down.
    const Vector3 seen = axes.Transform(target->GetVisualState().Position() - position);
    // The bare target position counts here, not the lead point. With 30 ahead, 19 sideways gives
    // 28.5 and is seen, while 21 gives 31.5 and loses the lock.
    if (seen.z < 0.0f || seen.z < 1.5f * std::fabs(seen.x) || seen.z < 1.5f * std::fabs(seen.y)) {
      LoseControl();
      return false;
    }
  }

  const float gain = std::clamp(0.02f * v.z, 0.1f, 3.0f);
  const float limit = 0.25f * ammo.maneuvrability;
  const float exLimited = std::max(ex * 3.0f / gain, -limit);
  const float eyLimited = std::max(ey * 3.0f / gain, -limit);
  // Under the limit the gain cancels out: an error of 1 at gain 2 gives 1.5, then 3 per unit of
  // mass. The cap is gain times limit, so a faster missile can turn harder, up to the gain's own
  // top of 3.
  const float kx = gain * mass * std::min(limit, exLimited);
  const float ky = gain * mass * std::min(limit, eyLimited);
  steerX_ = ex;
  steerY_ = ey;
  forces.torque += Vector3(-0.04f * ammo.maneuvrability * ky, 0.04f * ammo.maneuvrability * kx, 0.0f);
  if (ammo.thrustTime <= 0.0f) forces.force += Vector3(kx, ky, 0.0f);
  return false;
}

HitInfo Missile::HitAt(const Vector3& position, const Vector3& normal) const {
  const AmmoType& ammo = Ammo();
  HitInfo hit;
  hit.hit = ammo.hit;
  hit.indirectHit = ammo.indirectHit;
  hit.indirectHitRange = ammo.indirectHitRange;
  hit.explosive = ammo.explosive;
  hit.value = std::min(GetDamage(), 1.0f);
  hit.ammo = Ref<ObjectType>(const_cast<AmmoType*>(&ammo));
  hit.position = position;
  hit.surfaceNormal = normal;
  hit.projectileVelocity = CurrentState().Speed();
  return hit;
}

// Serves ground hits, the proximity fuse and the end of the flight time, where no object was
// struck: hence the null object and component -1. Without a landscape no damage is done, but the
// missile is still deleted.
void Missile::ExplodeAt(const Vector3& position, const Vector3& normal) {
  if (Landscape* const landscape = CurrentLandscape()) {
    landscape->ExplosionDamage(Parent(), -CurrentState().Orientation().Direction(), nullptr, Vector3(),
                               HitAt(position, normal), nullptr, -1, 1.0f, 0.3f, 0.0f);
  }
  SetDelete();
}

// True means an object was hit and the missile has already exploded and is marked deleted. A
// ground hit is only reported through the three references, and the caller sets off the explosion.
// The move must not be zero, as its length is divided by.
bool Missile::CollideAlong(const Vector3& move, Vector3& groundPoint, Vector3& groundNormal, bool& groundHit) {
  using namespace missile_impl;
  Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return false;
  const Vector3 position = CurrentState().Position();
  const float length = move.Size();
  const Vector3 direction = move * (1.0f / length);
  Vector3 ground = position + move;
  const float groundAt = landscape->IntersectWithGroundOrWater(&ground, position, direction, 0.0f, length);

  CollisionBuffer results;
  const Landscape::FilterIgnoreTwo filter(this, Parent());
  landscape->ObjectCollisionLine(0.0f, results, filter, position, position + move,
                                 CollisionRadius(GetVisualState()), IntersectionLevel::Fire,
                                 IntersectionLevel::None, 0);
  const CollisionResult* nearest = nullptr;
  for (const CollisionResult& result : results) {
    if (result.object == nullptr) continue;
    // The entry is a share of the path: with a length of 20 and ground at 8, an entry of 0.5 lies
    // at 10 and is skipped as beyond the ground.
    if (!(groundAt > result.entry * length)) continue;
    // A surface this light is flown through.
    const SurfaceInfo* const surface = SurfaceOf(result);
    const float resistance = surface != nullptr ? surface->penetrationFactor : 0.0f;
    // With caliber 0.5 a factor of 300 is passed and 800 stops the missile; a factor of 0 or no
    // surface stops it too.
    if (resistance > 0.0f && resistance <= Ammo().caliber * 1000.0f) continue;
    if (nearest == nullptr || result.entry < nearest->entry) nearest = &result;
  }
  if (nearest != nullptr) {
    Object* const hitObject = nearest->object;
    if (hitObject->IsKindOf(NetworkObjectKind::EntityAI)) {
      HitPartHit part;
      part.position = nearest->position;
      part.direction = direction;
      part.component = nearest->component;
      static_cast<EntityAI*>(hitObject)->RaiseHitPart(part, const_cast<AmmoType*>(&Ammo()), Parent());
    }
    const Vector3 inModel = hitObject->GetVisualState().GetInvTransform().TransformPoint(nearest->position);
    landscape->ExplosionDamage(Parent(), -CurrentState().Orientation().Direction(), hitObject, inModel,
                               HitAt(nearest->position, NormalizedOrZero(nearest->normal)), hitObject,
                               nearest->component, 1.0f, 0.3f, 0.0f);
    SetDelete();
    return true;
  }
  if (groundAt < length) {
    groundHit = true;
    groundPoint = ground;
    groundNormal = landscape->SurfaceNormal(ground.x, ground.z);
  }
  return false;
}

void Missile::Simulate(float deltaT, int32_t) {
  using namespace missile_impl;
  if (IsMarkedDeleted()) return;
  // The forces scale with the mass the integration divides by again: a
  // missile without a model flies as one of unit mass.
  const float mass = 1.0f / GetInvMass();
  const Vector3 v = CurrentState().ModelSpeed();
  Forces forces;
  AddFlightForces(deltaT, mass, v, forces);
  bool explode = Steer(mass, v, forces);
  // The place for the proximity fuse and the time limit; a ground hit overwrites it.
  Vector3 explodeAt = CurrentState().Position();
  Vector3 explodeNormal;

  const Matrix3& axes = CurrentState().Orientation();
  Vector3 force = axes * forces.force;
  const Vector3 torque = axes * forces.torque;
  const Vector3 friction = axes * forces.friction;
  const Vector3 torqueFriction = AngularMomentum() * 5.0f;
  force.y -= kGravity * mass;

  Matrix4 predicted = PredictTransform(deltaT);
  if (PendingRemote() != nullptr) {
    EntityVisualState remote(CurrentState());
    remote.SetTransform(predicted);
    ApplyRemoteState(deltaT, remote);
    predicted = remote.Transform();
  }
  const Vector3 move = predicted.position - CurrentState().Position();
  // Copies owned elsewhere do not test for hits, and the size test keeps a zero length out of
  // CollideAlong.
  if (deltaT > 0.0f && move.SquaredSize() > 0.0f && IsLocal()) {
    bool groundHit = false;
    if (CollideAlong(move, explodeAt, explodeNormal, groundHit)) return;
    explode = explode || groundHit;
  }
  timeToLive_ -= deltaT;
  if (IsLocal() && (explode || timeToLive_ < 0.0f)) {
    ExplodeAt(explodeAt, explodeNormal);
    return;
  }
  Move(predicted);
  // Move has changed the orientation, so the speed in the missile's axes is worked out again
  // before the forces are applied.
  CurrentState().SetModelSpeed(CurrentState().Orientation().Transform(CurrentState().Speed()));
  ApplyForces(deltaT, force, torque, friction, torqueFriction, 0.0f, false);
  EndIfNotFinite();
}

void Missile::Sound(bool cameraEntity, float deltaT) {
  const SoundPars& pars = Ammo().soundEngine;
  const Vector3 at = CurrentState().Position();
  const Vector3 speed = CurrentState().Speed();
  // The loop plays only during the burn. It is started once and then only adjusted; if no sound
  // came back, the next call tries again.
  if (engine_ != MissileEngineState::Thrust) {
    engineSound_.reset();
  } else if (!engineSound_ && pars.name.GetLength() > 0) {
    SoundStart start;
    start.name = pars.name.CStr();
    start.owner = this;
    start.position = at;
    start.velocity = speed;
    start.volume = pars.volume;
    start.frequency = pars.frequency;
    start.distance = pars.distance;
    start.playback = SoundPlayback::kLooped;
    engineSound_ = CurrentSoundScene().Play(start);
  }
  if (engineSound_) {
    // A thrust of 400 gives half the configured volume.
    engineSound_->SetVolume(thrust_ * missile_impl::kEngineVolumePerThrust * pars.volume, pars.frequency);
    engineSound_->MoveTo(at, speed);
  }
  Shot::Sound(cameraEntity, deltaT);
}

int32_t Missile::GetNMType(int32_t updateClass) const {
  // Position updates go out as a plain entity's and not as a shot's.
  if (updateClass == NMCUpdatePosition) return Entity::GetNMType(updateClass);
  return Shot::GetNMType(updateClass);
}

LSError Missile::Serialize(ParamArchive& archive) {
  using namespace missile_impl;
  if (const LSError error = Shot::Serialize(archive); error != LSOK) return error;
  if (archive.GetArVersion() < 1) return LSOK;
  if (const LSError error = SerializeLink(archive, "Target", target_); error != LSOK) return error;
  if (const LSError error = archive.SerializeFloat("thrust", thrust_, 1); error != LSOK) return error;
  if (const LSError error = archive.SerializeEnum("engine", engine_, 1, kEngineNames); error != LSOK) return error;
  if (const LSError error = archive.SerializeEnum("lock", lock_, 1, kLockNames); error != LSOK) return error;
  return archive.SerializeObject("effects", effects_, 1);
}
