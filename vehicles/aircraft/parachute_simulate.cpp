// The parachute's step: gravity, the canopy's drag against the wind and
// the turbulence, the contacts with objects, the ground and the sea at
// the predicted transform, crash damage from hard landings, the rest
// test, the motion's integration and the canopy's opening; a landed
// canopy collapses and ends the ride.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "vehicles/aircraft/parachute.h"

namespace parachute_simulate {
namespace {

constexpr float kTurbulencePeriod = 2.0f;
// The canopy's pull acts five units above the model's origin, in model axes.
const Vector3 kCanopyPoint(0.0f, 5.0f, 0.0f);
constexpr float kStiffness = 40.0f;
// Caps the depth that counts for a push. At full depth one contact gives mass * 40 * 0.1 = 4 *
// mass, under half the weight of 9.8066 * mass, so on flat ground it takes three such contacts to
// carry the parachute.
constexpr float kForceDepth = 0.1f;
constexpr float kObjectDepth = 0.4f;
constexpr float kGroundAbove = 0.05f;
constexpr float kGroundRoughness = 0.3f;
constexpr float kHeavyObject = 50.0f;
constexpr float kCrashScale = 0.6f;
constexpr float kCrashDamageScale = 10.0f;
constexpr int32_t kCrashGround = 1;
constexpr int32_t kCrashWater = 2;
constexpr int32_t kCrashObject = 3;

}  // namespace
}  // namespace parachute_simulate

// One step: physics first, then the parent's step, then the canopy. The order matters, because the
// canopy's branch goes by the contacts the physics has just found.
void Parachute::Simulate(float deltaT, int32_t importance) {
  using namespace parachute_simulate;
  ParachuteVisualState& state = ChuteState();
  SetDestroyedFlag(IsDestroyedFlag() || IsDestroyed());
  // Cleared every step, so a tail value from a save or a message does not last past the next one.
  backRotor = 0.0f;
  backRotorWanted = 0.0f;
  // A resting parachute skips the physics and so keeps the land contact of its last step; that
  // lets the collapse below go on while it lies still.
  if (IsMoving()) StepPhysics(deltaT, importance);
  Transport::Simulate(deltaT, importance);

  if (!IsOnLand() && !IsInWater()) {
    // The canopy opens faster at first, 0.7 a second, then 0.3 a second up to fully open.
    state.openState += deltaT * (state.openState < ParachuteVisualState::kOpening ? 0.7f : 0.3f);
    state.openState = std::min(state.openState, ParachuteVisualState::kOpen);
    rideSeconds_ += deltaT;
    // Held in the sea or on an object, it would never land: the ride ends
    // there.
    if (rideSeconds_ >= kLongestRide && IsLocal()) EndRide();
    return;
  }
  // With no drop animation to play, the canopy counts as collapsed at once; otherwise the
  // animation's full phase takes two seconds at 0.5 a second.
  if (!Type().HasDropAnimation()) {
    state.openState = ParachuteVisualState::kCollapsed;
  } else {
    state.openState = std::min(state.openState + deltaT * 0.5f, ParachuteVisualState::kCollapsed);
  }
  if (state.openState >= ParachuteVisualState::kCollapsed && IsLocal()) EndRide();
}

// Gathers force, torque and friction, corrects the predicted position for deep contacts, and
// integrates at the end. Nothing is written to the speed or the transform before the sums have
// proved finite.
void Parachute::StepPhysics(float deltaT, int32_t importance) {
  using namespace parachute_simulate;
  ParachuteVisualState& state = ChuteState();
  const LODShape* const model = GetShape();
  Landscape* const landscape = CurrentLandscape();
  const float mass = GetMass();
  const Matrix3 orientation = state.Orientation();
  const Vector3 modelSpeed = state.ModelSpeed();

  Vector3 force(0.0f, 0.0f, 0.0f);
  Vector3 torque(0.0f, 0.0f, 0.0f);
  Vector3 friction(0.0f, 0.0f, 0.0f);
  // Reads the contact of the previous step, since the flags are cleared further down; on land the
  // turning is damped twice as hard.
  Vector3 angularFriction = AngularMomentum() * (IsOnLand() ? 8.0f : 4.0f);

  Matrix4 predictedTransform = PredictTransform(deltaT);
  // The scratch state is cloned once and refilled each step, which spares an allocation. It
  // carries the predicted transform into the collision queries while the real state stays put.
  if (predicted_ == nullptr) predicted_ = state.Clone();
  predicted_->CopyFrom(state);
  ObjectVisualState& predicted = *predicted_;
  predicted.SetTransform(predictedTransform);

  const Time now = CurrentEntityWorld().GetGameTime();
  if (turbulenceTime_.AddSeconds(kTurbulencePeriod) < now) {
    turbulenceTime_ = now;
    RandomGenerator& random = GlobalRandomGenerator();
    // A gust of -3 ... 3 along x and z and -1 ... 1 along y, held until the next draw more than
    // two seconds later.
    turbulence_.x = (random.RandomFloat() - 0.5f) * 6.0f;
    turbulence_.y = (random.RandomFloat() - 0.5f) * 2.0f;
    turbulence_.z = (random.RandomFloat() - 0.5f) * 6.0f;
  }
  const Vector3 wind = landscape != nullptr ? landscape->GetWeather().Controls().wind : Vector3(0.0f, 0.0f, 0.0f);
  // The drag works on the speed relative to the air, in model axes: a parachute drifting exactly
  // with the wind and gust feels none.
  const Vector3 drag = Drag(modelSpeed - orientation.Transform(wind + turbulence_), OpenFactor(state.openState));
  // The canopy pulls above the passenger; the turn it gives is taken in
  // model axes.
  const Vector3 canopyTurn = kCanopyPoint.Cross(drag);
  torque -= canopyTurn;
  friction = orientation * drag;

  force.y -= mass * kGravity;
  // The contacts are found afresh each step. Without this an old landing would outlast a lift-off
  // and the canopy would collapse in the air.
  SetObjectContact(false);
  SetLandContact(false);
  SetWaterContact(false);
  const Vector3 centre = predictedTransform.TransformPoint(model != nullptr ? model->centerOfMass : Vector3{});
  Vector3 worldSpeed = state.Speed();

  // A step of no length looks for no contacts and deals no damage.
  if (deltaT > 0.0f) {
    float crash = 0.0f;
    Vector3 push(0.0f, 0.0f, 0.0f);
    if (landscape != nullptr && importance < 2 && IsLocal()) {
      CollisionBuffer objects;
      landscape->ObjectCollision(objects, *this, predicted, false, false);
      for (int32_t i = 0; i < objects.Size(); ++i) {
        // Set before the filters below, so even a light object that gives no push keeps the
        // parachute from being put to rest.
        SetObjectContact(true);
        Object* const other = objects[i].object;
        if (other == nullptr) continue;
        const bool isEntity = other->IsKindOf(NetworkObjectKind::Entity);
        if (isEntity) static_cast<Entity&>(*other).RequestSimulateNow();
        const float otherMass = other->GetMass();
        if (otherMass < kHeavyObject || other->IsLight()) continue;
        // The ratio is a gate and does not scale the push: against a parachute of 2000 an object
        // of 60 has 0.03 and is passed over. Written as !(weight > 0.05f), the test turns away a
        // NaN too.
        const float weight = other->IsStaticMapObject() ? 1.0f : std::clamp(otherMass * GetInvMass(), 0.0f, 5.0f);
        if (!(weight > 0.05f)) continue;
        const float depth = objects[i].under;
        const Vector3 outward = -objects[i].normal;
        const Vector3 contactForce = outward * (mass * kStiffness * std::min(depth, kForceDepth));
        push += contactForce;
        torque += (objects[i].position - centre).Cross(contactForce);
        Vector3 otherSpeed(0.0f, 0.0f, 0.0f);
        // The crash goes by the speed between the two, so touching a vehicle that moves alongside
        // does no harm.
        if (isEntity && !other->IsStaticMapObject()) otherSpeed = static_cast<const Entity&>(*other).CurrentState().Speed();
        crash = std::max(crash, (worldSpeed - otherSpeed).Size());
        // Deep overlaps are eased out, a tenth of the excess at a time: a depth of 0.9 moves the
        // parachute by 0.05. A full correction in one step would throw it out.
        if (depth > kObjectDepth) predictedTransform.position += outward * ((depth - kObjectDepth) * 0.1f);
        const Vector3& m = modelSpeed;
        const Vector3 resist(Sign(m.x) * 20000.0f, std::fabs(m.y) * m.y * 1000.0f + m.y * 8000.0f + Sign(m.y) * 10000.0f,
                             std::fabs(m.z) * m.z * 150.0f + m.z * 250.0f + Sign(m.z) * 2000.0f);
        friction += orientation * resist * (mass * 0.0004f * std::min(depth, kObjectDepth));
        angularFriction += AngularMomentum() * 0.15f;
      }
    }

    float deepestLand = 0.0f;
    if (landscape != nullptr) {
      // The object contacts may have moved the prediction, so the ground is tested at the
      // corrected place.
      predicted.SetTransform(predictedTransform);
      const bool contactLevel = model != nullptr && model->landContactLevel >= 0;
      GroundContactBuffer ground;
      landscape->GroundCollision(ground, *this, predicted, kGroundAbove, kGroundRoughness, true, contactLevel);
      for (const GroundContact& found : ground) {
        // Takes the margin of the query back out: a reported 0.12 is a real depth of 0.07, and a
        // contact still above the ground is dropped.
        const float depth = found.under - kGroundAbove;
        if (depth < 0.0f) continue;
        float used = 0.0f;
        if (found.water != 0) {
          // The sea holds the canopy up hardly at all, so it never rests
          // there.
          SetWaterContact(true);
          used = depth * 0.001f;
        } else {
          SetLandContact(true);
          deepestLand = std::max(deepestLand, depth);
          used = std::min(depth, kForceDepth);
        }
        // The normal of a surface that rises by slopeX and slopeZ; flat ground gives straight up.
        const Vector3 normal = Vector3(-found.slopeX, 1.0f, -found.slopeZ).Normalized();
        const Vector3 contactForce = normal * (mass * kStiffness * used);
        push += contactForce;
        torque += (found.position - centre).Cross(contactForce);
        const Vector3& m = modelSpeed;
        const Vector3 resist(m.x * 5000.0f + Sign(m.x) * 10000.0f,
                             std::fabs(m.y) * m.y * 1000.0f + m.y * 8000.0f + Sign(m.y) * 10000.0f,
                             std::fabs(m.z) * m.z * 150.0f + m.z * 250.0f + Sign(m.z) * 5000.0f);
        const Vector3 resistance = orientation * resist * (mass * 0.0001f);
        friction += resistance;
        Vector3 turning = resistance;
        // Slow motion along an axis is still braked but gives no torque, so a parachute that
        // barely slides is not tipped over by its own friction.
        if (std::fabs(m.x) < 1.0f) turning.x = 0.0f;
        if (std::fabs(m.y) < 1.0f) turning.y = 0.0f;
        if (std::fabs(m.z) < 1.0f) turning.z = 0.0f;
        torque -= (found.position - centre).Cross(turning);
        angularFriction += AngularMomentum() * (depth * 3.0f);
      }
    }

    if (deepestLand > 0.0f) {
      const float horizontal = std::sqrt(worldSpeed.x * worldSpeed.x + worldSpeed.z * worldSpeed.z);
      // The fall counts in full and the drift by three tenths. This must read the speed before it
      // is cut down below.
      crash = std::max(crash, std::fabs(worldSpeed.y) + 0.3f * horizontal);
      if (deepestLand > 0.2f) {
        // Leaves 0.2 of the depth so that the contact lasts into the next step: from 0.5 deep it
        // rises by 0.3. The speed is cut to 1 with its direction kept.
        predictedTransform.position.y += deepestLand - 0.2f;
        const float speed = worldSpeed.Size();
        if (speed > 1.0f) worldSpeed = worldSpeed * (1.0f / speed);
      }
    }
    // Falling at 9 with a drift of 5 gives 9 + 1.5 = 10.5, which is 2 over the limit: the volume
    // is 1.2 and the damage 12. The one-second pause keeps a single landing from being charged on
    // every step of contact.
    if (crash > kCrashSpeed && nextCrashDamage_ < now) {
      const float amount = (crash - kCrashSpeed) * kCrashScale;
      crashSoundKind = IsInWater() ? kCrashWater : (HasObjectContact() ? kCrashObject : kCrashGround);
      crashSoundVolume = amount;
      ApplyCrashDamage(amount * kCrashDamageScale, Vector3(0.0f, 0.0f, 0.0f), 0.0f);
      nextCrashDamage_ = now.AddSeconds(1.0f);
    }
    force += push;
  }

  // Rest is possible on dry land alone; in water or against an object the parachute is kept awake.
  if (IsOnLand() && !IsInWater() && !HasObjectContact()) {
    // On land the parachute does not turn.
    torque = Vector3(0.0f, 0.0f, 0.0f);
    // Squared speeds: 0.7 with a passenger, 1.2 when empty. The canopy must also stand within
    // about 18 degrees of upright.
    const float restLimit = Driver() != nullptr ? 0.49f : 1.44f;
    if (worldSpeed.SquaredSize() < restLimit && state.Orientation().Up().y > 0.95f) {
      StopWhenIdle();
    } else {
      WakeUp();
    }
  } else {
    WakeUp();
  }
  lastTorque_ = torque;

  // A sum that is no number would carry into the transform every client
  // gets: the step ends here with the parachute as it was.
  if (!force.IsFinite() || !torque.IsFinite() || !friction.IsFinite() || !angularFriction.IsFinite() ||
      !worldSpeed.IsFinite() || !predictedTransform.IsFinite()) {
    // Reported once per run of bad steps; the next good step arms the report again.
    if (!badStepReported_) LstF("%s: the parachute's step is no number, left as it was", GetDebugName());
    badStepReported_ = true;
    return;
  }
  badStepReported_ = false;
  // Puts in the speed as the landing left it, so the integration starts from the reduced value.
  state.SetSpeed(worldSpeed);
  ApplyForces(deltaT, force, torque, friction, angularFriction, 0.0f, false);
  // Finite sums can still overflow in the integration. The parachute then stays where it is with
  // its motion cleared, and the next step starts from clean numbers.
  if (!state.Speed().IsFinite()) {
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
    return;
  }
  Move(predictedTransform);
  // Comes after Move because the model speed must be taken in the new orientation; the next step's
  // drag and ground friction read it.
  state.SetModelSpeed(state.Orientation().Transform(state.Speed()));
}
