/*
 * Simulates loose bodies: things that collide, take damage and come to rest, and effect things
 * that drift in the wind and delete themselves. ThingType holds the settings both share and
 * creates either kind. A Thing cuts its time into substeps, each finding contacts at a predicted
 * pose, applying forces and then taking that pose; an effect thing makes one step and tests only
 * the ground height. A hard contact in a substep is just noted in crash_, and the later Sound call
 * plays the note and clears it.
 */
#include "static_objects/thing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/random/random_generator.h"
#include "core/strings/c_string.h"
#include "entities/entity_creation.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/explosion.h"
#include "static_objects/cloth_entity.h"

namespace thing_step {
namespace {

constexpr float kGravity = 9.8066f;
constexpr float kTwoPi = 6.2831853f;

EntityType* MakeThingType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) { return new ThingType(entry); }

// A drag vector is an array of exactly three numbers; anything else is
// no drag.
Vector3 ReadDrag(const ParamEntryPtr& entry) {
  if (!entry || !entry->IsArray() || entry->GetSize() != 3) return Vector3(0.0f, 0.0f, 0.0f);
  Vector3 drag;
  for (int i = 0; i < 3; ++i) {
    const IParamArrayValue& item = entry->GetItem(i);
    if (item.IsArrayValue()) return Vector3(0.0f, 0.0f, 0.0f);
    drag[i] = item.GetFloat();
    if (!std::isfinite(drag[i])) return Vector3(0.0f, 0.0f, 0.0f);
  }
  return drag;
}

void ReadSound(const ParamEntryPtr& owner, const char* name, SoundPars& pars) {
  // Resetting first means a missing entry leaves the default parameters, not those of an earlier
  // load.
  pars = SoundPars();
  if (const ParamEntryPtr entry = owner->FindEntry(name)) pars.Load(*entry);
}

}  // namespace
}  // namespace thing_step

// --- the type ------------------------------------------------------------------------------------

void ThingType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace thing_step;
  EntityAIType::Load(entry, shapeNameOverride);
  submerged = entry.GetEntry("submerged")->GetFloat();
  submergeSpeed = entry.GetEntry("submergeSpeed")->GetFloat();
  timeToLive = entry.GetEntry("timetolive")->GetFloat();
  disappearAtContact = entry.GetEntry("disappearAtContact")->GetBool();
  airFriction2 = ReadDrag(entry.GetEntry("airFriction2"));
  airFriction1 = ReadDrag(entry.GetEntry("airFriction1"));
  airFriction0 = ReadDrag(entry.GetEntry("airFriction0"));
  airRotation = entry.GetEntry("airRotation")->GetFloat();
  gravityFactor = entry.GetEntry("gravityFactor")->GetFloat();
  // The limit is 0.02 squared, so a vector of (0.01, 0.01, 0.01) counts as none. The flag only
  // decides whether wind is bent upwards near the ground; drag itself is computed either way.
  hasAirFriction = airFriction2.SquaredSize() > 0.0004f || airFriction1.SquaredSize() > 0.0004f ||
                   airFriction0.SquaredSize() > 0.0004f;
  minHeight = entry.GetEntry("minHeight")->GetFloat();
  avgHeight = entry.GetEntry("avgHeight")->GetFloat();
  maxHeight = entry.GetEntry("maxHeight")->GetFloat();
  // A value that is no number would poison every step of every thing.
  for (float* value : {&submerged, &submergeSpeed, &timeToLive, &airRotation, &gravityFactor, &minHeight, &avgHeight,
                       &maxHeight}) {
    // For timeToLive, 0 means no limit: the effect step ends a thing by age only when the type's
    // value is above 0.
    if (!std::isfinite(*value)) *value = 0.0f;
  }
  ReadSound(entry, "soundLandCrash", soundLandCrash);
  ReadSound(entry, "soundWaterCrash", soundWaterCrash);
  ReadSound(entry, "soundCrash", soundCrash);
}

Object* ThingType::CreateObject(bool flag, const CreationRecord& record) {
  // The name is compared without regard to case, and before the scripted objects, so an effect
  // thing is never replaced by one.
  if (StrICmp(GetSimulationName().CStr(), "thingeffect") == 0) return new ThingEffectLight(this);
  if (Object* const scripted = CreateScriptedObject(flag, record, "Thing", nullptr)) return scripted;
  return new Thing(this, record);
}

// --- crash sounds --------------------------------------------------------------------------------

void ThingCrash::Sound(const ThingType& type, const Object* owner, const Vector3& position, const Vector3& speed,
                       Time now) {
  if (playing != nullptr && playing->IsFinished()) playing.reset();
  // A crash that comes within the gap after the last one is dropped, not delayed, because kind is
  // cleared below in either case.
  if (kind != kNone && lastSound.AddSeconds(kSoundGapSeconds) < now) {
    lastSound = now;
    const SoundPars& pars = kind == kLand ? type.soundLandCrash : kind == kWater ? type.soundWaterCrash : type.soundCrash;
    if (!pars.name.IsEmpty()) {
      SoundStart start;
      start.name = pars.name.CStr();
      start.owner = owner;
      start.position = position;
      start.velocity = speed;
      start.volume = volume * pars.volume;
      start.frequency = pars.frequency;
      start.distance = pars.distance;
      start.playback = SoundPlayback::kOnce;
      playing = CurrentSoundScene().Play(start);
    }
  }
  kind = kNone;
}

// --- things --------------------------------------------------------------------------------------

Thing::Thing(ThingType* type, const CreationRecord& record) : EntityAI(nullptr, type, record), thingType_(type) {
  submerged_ = type != nullptr ? type->submerged : 0.0f;
  // A new thing starts at rest and in contact. Substep would otherwise wake one that has no object
  // contact and is not on land.
  Stop();
  SetObjectContact(true);
  SetLandContact(true);
  SetSimulationPrecision(kPrecision);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(kPrecision);
  if (type != nullptr) {
    if (const ParamEntryPtr config = type->GetConfigClass()) {
      if (const ParamEntryPtr destruction = config->FindEntry("destrType")) {
        const int32_t value = destruction->GetInt();
        // The number is checked before the cast, so a value outside the enumeration leaves the
        // destruct type unchanged.
        if (value >= 0 && value <= static_cast<int32_t>(DestructType::Wreck)) {
          SetDestructType(static_cast<DestructType>(value));
        }
      }
    }
  }
}

// Takes the push that frees the body from a contact, limits the speed against that push to
// kContactSpeed and returns how far the push exceeds 0.3. With an offset of (0, 0.5, 0) a fall
// faster than kContactSpeed is cut to it, sideways motion is kept and the result is 0.2.
float Thing::CorrectIntoContact(const Vector3& offset, Vector3& speed) {
  const float length = offset.Size();
  // Written as a negation so that a length that is no number also leaves here, before the
  // division.
  if (!(length > 0.0f)) return 0.0f;
  const Vector3 normal = offset * (1.0f / length);
  const float into = normal.Dot(speed);
  if (into < -kContactSpeed) speed += normal * (-kContactSpeed - into);
  return length > 0.3f ? length - 0.3f : 0.0f;
}

// Both vectors keep their direction. Speed is cut to its limit, while angular momentum over its
// limit is scaled to kRescaledAngularMomentum instead.
void Thing::LimitMotion(Vector3& speed, Vector3& angularMomentum) {
  const float speedSquared = speed.SquaredSize();
  if (speedSquared >= kMaxSpeed * kMaxSpeed) speed = speed * (kMaxSpeed / std::sqrt(speedSquared));
  const float momentumSquared = angularMomentum.SquaredSize();
  if (momentumSquared > kMaxAngularMomentum * kMaxAngularMomentum) {
    angularMomentum = angularMomentum * (kRescaledAngularMomentum / std::sqrt(momentumSquared));
  }
}

void Thing::ApplyTransform(const Matrix4& transform) {
  if (keptOutOfGrid_) SetTransform(transform);
  else Move(transform);
}

void Thing::Simulate(float deltaT, int32_t listIndex) {
  const float submergeSpeed = thingType_ != nullptr ? thingType_->submergeSpeed : 0.0f;
  submerged_ += deltaT * submergeSpeed;
  // An up vector whose y is below 0.3 leans more than about 72 degrees.
  SetUpsideDown(GetVisualState().Transform().orientation.Up().y < 0.3f);
  SetDead(IsDestroyed() || GetDamage() >= 1.0f);
  if (IsDead()) {
    if (IExplosion* const explosion = QueryAttachedExplosion(*this)) {
      explosion->ExplodeAt(CurrentEntityWorld().GetGameTime().AddSeconds(GlobalRandomGenerator().RandomValue3(0.2f, 0.5f, 1.5f)));
    }
    SetDestroyedFlag(true);
  }
  EntityAI::Simulate(deltaT, listIndex);
  // A deltaT of two and a half kSubstep gives two full substeps and one half; a deltaT of zero
  // gives none.
  for (float remaining = deltaT; remaining > 0.0f; remaining -= kSubstep) Substep(std::min(remaining, kSubstep));
  const float radius = GetScaledRadius();
  // Sinking by more than the diameter ends the thing: with a radius of 0.5 it goes once submerged_
  // passes 1.
  if (IsOnLand() && submerged_ > 0.0f && submerged_ > 2.0f * radius) SetDelete();
  UpdateFlagProxy(deltaT, listIndex);
}

void Thing::Substep(float step) {
  using namespace thing_step;
  const float mass = GetMass();
  const float submergeSpeed = thingType_ != nullptr ? thingType_->submergeSpeed : 0.0f;
  Vector3 force(0.0f, 0.0f, 0.0f);
  Vector3 torque(0.0f, 0.0f, 0.0f);
  // A thing in the air has to fall, and one that sinks has to keep moving although it lies on
  // land.
  if (!HasObjectContact() && (!IsOnLand() || submergeSpeed > 0.0f)) WakeUp();
  const EntityVisualState& state = CurrentState();
  if (!IsMoving()) {
    if (ImpulseForce().SquaredSize() > (0.001f * mass) * (0.001f * mass) || state.Speed().SquaredSize() > 0.01f ||
        AngularVelocity().SquaredSize() > 0.01f) {
      WakeUp();
    }
  }
  // An impulse above three times the mass does damage, applied only where the thing is local. With
  // mass 10 the limit is 30, so an impulse of 60 gives ratio 2 and damage 0.2; the cap of 5 holds
  // it to 0.5. A zero mass is excluded, which also keeps the division valid.
  const float impactLimit = 3.0f * mass;
  if (ImpulseForce().SquaredSize() > impactLimit * impactLimit && IsLocal() && impactLimit > 0.0f) {
    const float ratio = std::min(ImpulseForce().Size() / impactLimit, 5.0f);
    if (ratio > 0.1f) {
      const Vector3 centre = GetShape() != nullptr ? GetShape()->boundingCenter : Vector3(0.0f, 0.0f, 0.0f);
      LocalDamage(centre, ratio * 0.1f, GetShape() != nullptr ? 0.3f * GetScaledRadius() : 0.0f);
    }
  }
  if (!IsMoving()) {
    // Impulses too weak to wake a resting thing are discarded, so they cannot add up over many
    // substeps and wake it later.
    ClearImpulses();
    return;
  }
  const float gravityFactor = thingType_ != nullptr ? thingType_->gravityFactor : 1.0f;
  force.y += mass * gravityFactor * -kGravity;
  Matrix4 predicted = PredictTransform(step);
  // The received state is worked into a copy that carries the predicted transform. This comes
  // before the contact search, so contacts are found at the corrected pose.
  if (PendingRemote() != nullptr) {
    EntityVisualState remote(CurrentState());
    remote.SetTransform(predicted);
    ApplyRemoteState(step, remote);
    predicted = remote.Transform();
  }
  contacts_.clear();
  // The third argument falls as the thing sinks, from 0.05 to -0.25 at a submerged_ of 0.3; a
  // negative submerged_ counts as 0.
  GatherContacts(contacts_, predicted, 0.05f - std::max(submerged_, 0.0f), false);
  if (!contacts_.empty()) {
    used_.clear();
    Vector3 offset(0.0f, 0.0f, 0.0f);
    Vector3 contactForce(0.0f, 0.0f, 0.0f);
    Vector3 contactTorque(0.0f, 0.0f, 0.0f);
    ThingContactForces(contacts_.data(), static_cast<int32_t>(contacts_.size()), used_, predicted, offset,
                       contactForce, contactTorque);
    force += contactForce;
    torque += contactTorque;
    float crash = 0.0f;
    // Pushes shorter than 0.01 change neither position nor speed and cannot count as a crash.
    if (offset.SquaredSize() >= 0.0001f) {
      predicted.position += offset;
      Vector3 speed = CurrentState().Speed();
      crash = CorrectIntoContact(offset, speed);
      CurrentState().SetSpeed(speed);
    }
    // As 0.3 is already taken off, a crash needs a push longer than 0.4: one of 0.5 gives crash
    // 0.2 and volume 0.1.
    if (crash > 0.1f) {
      crash_.kind = IsInWater() ? ThingCrash::kWater : HasObjectContact() ? ThingCrash::kObject : ThingCrash::kLand;
      crash_.volume = crash * 0.5f;
      if (IsLocal()) {
        const Vector3 centre = GetShape() != nullptr ? GetShape()->boundingCenter : Vector3(0.0f, 0.0f, 0.0f);
        LocalDamage(centre, CrashDamage(crash, GetInvArmor()), GetScaledRadius());
      }
    }
    ApplyForcesWithContacts(step, force, torque, used_.data(), static_cast<int32_t>(used_.size()));
  } else {
    ApplyForcesWithContacts(step, force, torque, nullptr, 0);
  }
  // Below 0.5 in both linear and angular speed, a thing with support and out of water may go to
  // rest; otherwise it is kept awake.
  if ((IsOnLand() || HasObjectContact()) && !IsInWater() && CurrentState().Speed().SquaredSize() < 0.25f &&
      AngularVelocity().SquaredSize() < 0.25f) {
    StopWhenIdle();
  } else {
    WakeUp();
  }
  ApplyTransform(predicted);
  // Limiting comes after the forces, so the next substep predicts from bounded motion.
  Vector3 speed = CurrentState().Speed();
  Vector3 momentum = AngularMomentum();
  LimitMotion(speed, momentum);
  if (momentum != AngularMomentum()) SetAngularMomentum(momentum);
  CurrentState().SetSpeed(speed);
}

void Thing::Sound(bool, float) {
  if (thingType_ == nullptr) return;
  crash_.Sound(*thingType_, this, GetVisualState().Position(), CurrentState().Speed(), CurrentEntityWorld().GetGameTime());
}

// --- effect things -------------------------------------------------------------------------------

ThingEffectLight::ThingEffectLight(ThingType* type) : Entity(nullptr, type, CreationRecord{}), thingType_(type) {
  submerged_ = type != nullptr ? type->submerged : 0.0f;
  timeToLive_ = type != nullptr ? type->timeToLive : 0.0f;
  SetObjectContact(false);
  SetLandContact(false);
  SetSimulationPrecision(kPrecision);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(0.0f);
}

Vector3 ThingEffectLight::NearGroundWind(const Vector3& wind, float height) {
  if (!(height < 0.5f)) return wind;
  const float t = (height - 0.2f) * 3.3333333f;
  Vector3 blown = wind;
  blown.y = (1.0f - t) * 0.3f * wind.Size() + t * wind.y;
  return blown;
}

// Each term keeps the sign of the air flow: air -2 with factors 0.5, 0.1 and 0.2 gives -2 - 0.2 -
// 0.2 = -2.4.
float ThingEffectLight::AxisDrag(float air, float quadratic, float linear, float constant) {
  return air * std::fabs(air) * quadratic + air * linear + Sign(air) * constant;
}

// Drag against the motion may stop it within a step but not reverse it. Speed 2 with drag -50 over
// 0.1 s would change by -5, so -20 is returned, which just reaches zero. Drag along the motion
// passes unchanged.
float ThingEffectLight::LimitDrag(float drag, float speed, float deltaT) {
  if (!(drag * speed >= 0.0f) && std::fabs(drag * deltaT) > std::fabs(speed) && deltaT > 0.0f) return -speed / deltaT;
  return drag;
}

float ThingEffectLight::GroundHeight(float x, float z) const {
  Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

void ThingEffectLight::ApplyTransform(const Matrix4& transform) {
  if (keptOutOfGrid_) SetTransform(transform);
  else Move(transform);
}

void ThingEffectLight::Simulate(float deltaT, int32_t listIndex) {
  using namespace thing_step;
  if (thingType_ == nullptr) return;
  const ThingType& type = *thingType_;
  submerged_ += deltaT * type.submergeSpeed;
  timeToLive_ -= deltaT;
  Entity::Simulate(deltaT, listIndex);
  // Every effect thing ends with its life, whatever becomes of it.
  if (timeToLive_ <= 0.0f && type.timeToLive > 0.0f) {
    SetDelete();
    return;
  }
  const float mass = GetMass();
  Vector3 force(0.0f, mass * type.gravityFactor * -kGravity, 0.0f);
  Vector3 torque(0.0f, 0.0f, 0.0f);
  Vector3 friction(0.0f, 0.0f, 0.0f);
  // Spin is damped four times as strongly in contact as in the air.
  const Vector3 torqueFriction = AngularMomentum() * (IsOnLand() || HasObjectContact() ? 0.2f : 0.05f);
  Matrix4 predicted = PredictTransform(deltaT);
  if (PendingRemote() != nullptr) {
    EntityVisualState remote(CurrentState());
    remote.SetTransform(predicted);
    ApplyRemoteState(deltaT, remote);
    predicted = remote.Transform();
  }
  const Matrix4& transform = GetVisualState().Transform();
  Vector3 wind = CurrentWind();
  // Wind that already rises at 0.3 or more is left alone. Otherwise height is measured from the
  // top of the clutter, not from the bare ground.
  if (type.hasAirFriction && wind.y < 0.3f) {
    Landscape* const landscape = CurrentLandscape();
    const Vector3& at = transform.position;
    float ground = GroundHeight(at.x, at.z);
    if (landscape != nullptr) ground += landscape->ClutterHeightAt(at.x, at.z, {});
    wind = NearGroundWind(wind, at.y - ground);
  }
  const Vector3 modelSpeed = CurrentState().ModelSpeed();
  // The wind into model space (the orientation is a rotation).
  const Vector3 air = transform.orientation.Transform(wind) - modelSpeed;
  Vector3 drag;
  for (int axis = 0; axis < 3; ++axis) {
    drag[axis] = AxisDrag(air[axis], type.airFriction2[axis], type.airFriction1[axis], type.airFriction0[axis]);
    drag[axis] = LimitDrag(drag[axis], modelSpeed[axis], deltaT);
  }
  // Drag was limited as a change of speed per second, so it becomes a force only here, turned back
  // into world space and multiplied by mass.
  force += transform.orientation * drag * mass;
  if (type.airRotation > 0.0f) {
    const float k = mass * type.airRotation * type.airRotation * GetRadius() * 0.57735026f;
    // Only differences between the axes cause spin: air (1, 1, 1) gives none, air (0, 0, 2) gives
    // (2, -2, 0).
    const Vector3 spin(air.z - air.y, air.x - air.z, air.y - air.x);
    torque += transform.orientation * spin * k;
  }
  // The contact flag still comes from the previous step; it is cleared after the forces and set
  // again only if the ground stops the thing. The friction leaves vertical speed alone.
  if (IsOnLand()) {
    const Vector3& speed = CurrentState().Speed();
    friction.x += 1.1f * speed.x;
    friction.z += 1.1f * speed.z;
  }
  ApplyForces(deltaT, force, torque, friction, torqueFriction, 0.0f, false);
  SetLandContact(false);
  const float radius = GetScaledRadius();
  // In an area the thing is held on the ground: with ground at 10 and radius 0.1, a predicted
  // height of 10.05 becomes 10.1 and downward speed is removed. Without an area it may sink and is
  // deleted below once wholly under the surface.
  if (Ambient() != nullptr) {
    const float ground = GroundHeight(predicted.position.x, predicted.position.z) + radius;
    if (predicted.position.y < ground) {
      predicted.position.y = ground;
      Vector3 speed = CurrentState().Speed();
      if (speed.y < 0.0f) speed.y = 0.0f;
      CurrentState().SetSpeed(speed);
      SetLandContact(true);
    }
  }
  ApplyTransform(predicted);
  CurrentState().SetSpeed(CurrentState().Speed());
  if (CurrentState().Speed().SquaredSize() > kRunaway || AngularMomentum().SquaredSize() > kRunaway) {
    SetDelete();
    return;
  }
  const Vector3& position = GetVisualState().Position();
  if (Ambient() == nullptr && position.y + radius < GroundHeight(position.x, position.z)) {
    SetDelete();
    return;
  }
  // Comparisons with a value that is no number are false, so the tests above let such a transform
  // through and it needs its own.
  if (!GetVisualState().Transform().IsFinite()) SetDelete();
}

void ThingEffectLight::Sound(bool, float) {
  if (thingType_ == nullptr) return;
  crash_.Sound(*thingType_, nullptr, GetVisualState().Position(), CurrentState().Speed(), CurrentEntityWorld().GetGameTime());
}

void ThingEffectLight::SetAmbient(AmbientController* area) {
  if (area == nullptr) {
    Entity::SetAmbient(nullptr);
    return;
  }
  // Being given an area also restarts the thing, with a new random pose and speed from where it
  // stands.
  PlaceInArea(area, GetVisualState().Position());
}

void ThingEffectLight::PlaceInArea(AmbientController* area, const Vector3& position) {
  RandomGenerator& random = GlobalRandomGenerator();
  // The base version is named outright, since this class's SetAmbient would call back into
  // PlaceInArea.
  Entity::SetAmbient(area);
  Matrix4 rx, ry, rz;
  // Each draw goes into its own variable, which fixes the order in which random numbers are used;
  // C++ does not fix the order of draws made inside one argument list.
  const float ax = random.RandomFloat() * thing_step::kTwoPi;
  const float ay = random.RandomFloat() * thing_step::kTwoPi;
  const float az = random.RandomFloat() * thing_step::kTwoPi;
  rx.SetRotationX(ax);
  ry.SetRotationY(ay);
  rz.SetRotationZ(az);
  Matrix4 transform = rz * ry * rx;
  const ThingType* const type = thingType_;
  transform.position = position;
  if (type != nullptr) transform.position.y += random.RandomValue3(type->minHeight, type->avgHeight, type->maxHeight);
  const Vector3 wind = CurrentWind();
  const float windSquared = wind.SquaredSize();
  const float windLength = windSquared > std::numeric_limits<float>::min() ? std::sqrt(windSquared) : 0.0f;
  const float r1 = random.RandomValue3(0.1f, 0.2f, 0.3f);
  const float r2 = random.RandomValue3(0.1f, 0.2f, 0.3f);
  const float r3 = random.RandomValue3(0.1f, 0.2f, 0.3f);
  // The start speed is the wind plus 0.1 to 0.3 of its length on each axis: wind (4, 0, 3) with
  // draws of 0.2 gives (5, 1, 4). In still air the thing starts at rest.
  CurrentState().SetSpeed(wind + Vector3(r3, r2, r1) * windLength);
  ApplyTransform(transform);
}

ThingEffectLight* CastToThingEffectLight(Object* object) {
  // The kind is tested first because static_cast checks nothing; null and other kinds give null.
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::ThingEffectLight)) return nullptr;
  return static_cast<ThingEffectLight*>(object);
}

void RegisterThingTypes() {
  // All four words share one builder; CreateObject later tells "thingeffect" from the rest.
  for (const char* word : {"thing", "breakablehousepart", "breakablehouseanimatedpart", "thingeffect"}) {
    VehicleTypeClasses().Register(word, thing_step::MakeThingType);
  }
}
