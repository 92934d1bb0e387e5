// The sea gull's flight model: the engine and the wings beat, the lift of
// the wings and the thrust, the control torques and the turn from the
// bank, air friction (more with the brake and with a slow engine),
// gravity, and the ground or the sea, which holds the bird up and, once it has
// landed, keeps it upright and still until the engine runs again.

#include "vehicles/aircraft/sea_gull.h"

#include <algorithm>
#include <cmath>

#include "core/math/matrix3.h"
#include "core/math/scalar.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape.h"

namespace sea_gull {
namespace {

float MoveToward(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

}  // namespace
}  // namespace sea_gull

SeaGull::SeaGull(SeaGullType* type) : CameraHolder(type) {
  nextSingTime = CurrentEntityWorld().GetGameTime().AddSeconds(10.0f);
  SetSimulationPrecisions(kPeriod, kPeriod);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(kPeriod);
}

const SeaGullType& SeaGull::Type() const { return static_cast<const SeaGullType&>(*GetEntityType()); }

// Lift in model space, tilted along z by the dive; c approximates the cosine of the small angle b.
// Speed along z adds lift above 2 and takes it away below, while climbing raises s and so weakens
// it. Example: at rest with no dive, mainRotor 2 gives s = -66 and 1.2 * (330000 + 217800 - 40000)
// = 609360, which Simulate scales by mass / 30000 to about 20.3 per unit of mass.
Vector3 SeaGull::Lift(const Vector3& v, float mainRotor, float wingDive) {
  const float b = std::clamp(-wingDive, -0.4f, 0.4f);
  const float c = 1.0f - b * b * 0.5f;
  const float s = 0.04f * (c * v.y + b * v.z) + 6.0f - 36.0f * mainRotor;
  const float force = 1.2f * (-5000.0f * s - 50.0f * std::fabs(s) * s + 20000.0f * (std::fabs(v.z) - 2.0f));
  return Vector3(0.0f, c, b) * force;
}

Vector3 SeaGull::AirFriction(const Vector3& v) const {
  const SeaGullType& type = Type();
  const auto axis = [](float speed, float quadratic, float linear, float constant) {
    // Squaring through fabs keeps the direction: a speed of 2 makes f 15 and gives 225 * quadratic
    // + 15 * linear + constant, and -2 gives the same with the sign turned.
    const float f = 7.5f * speed;
    return f * std::fabs(f) * quadratic + f * linear + Sign(f) * constant;
  };
  return Vector3(axis(v.x, type.airFriction2.x, type.airFriction1.x, type.airFriction0.x),
                 axis(v.y, type.airFriction2.y, type.airFriction1.y, type.airFriction0.y),
                 axis(v.z, type.airFriction2.z, type.airFriction1.z, type.airFriction0.z));
}

// Run as the engine passes 0.9 on its way up, so flight begins with a fresh beat and mainRotor
// already at its maximum.
void SeaGull::ResetControls() {
  wingPhase = 0.0f;
  restPose = 0.0f;
  cyclicForwardWanted = 0.0f;
  wingDive = 0.0f;
  thrust = 0.0f;
  mainRotor = 2.0f;
  mainRotorWanted = 2.0f;
}

Matrix4 SeaGull::PredictFrame(float deltaT) const {
  const EntityVisualState& state = CurrentState();
  if (!landed) return PredictTransform(deltaT);
  // On the surface the position is kept and the heading is flattened to the horizontal; a bird
  // facing straight up or down has no heading left and is turned to +z.
  Matrix4 upright = state.Transform();
  Vector3 direction = state.Orientation().Direction();
  direction.y = 0.0f;
  if (direction.Normalize() == 0.0f) direction = Vector3(0.0f, 0.0f, 1.0f);
  upright.orientation.SetUpAndDirection(Vector3(0.0f, 1.0f, 0.0f), direction);
  return upright;
}

void SeaGull::Simulate(float deltaT, int32_t importance) {
  using namespace sea_gull;
  const SeaGullType& type = Type();
  EntityVisualState& state = CurrentState();
  const LODShape* const model = GetShape();
  const float mass = GetMass();
  // Without a model r is zero, and the control and bank torques vanish with it.
  const float r = (model != nullptr ? model->geometrySphere : 0.0f) * 0.068f;
  const float k = type.turning;
  const Vector3 v = state.ModelSpeed();
  // The frame is fixed before this step's forces are applied, so they move the bird from the next
  // step on.
  Matrix4 predicted = PredictFrame(deltaT);

  // The engine runs at full speed in flight, unless a player steers.
  const float rpmBefore = rpm;
  const float rpmTarget = !landed && !Manual() ? 1.0f : rpmWanted;
  // Half a second takes the engine from standstill to full speed.
  rpm = std::clamp(MoveToward(rpm, rpmTarget, 2.0f * deltaT), 0.0f, 1.0f);

  if (rpm >= 0.9f) {
    if (rpmBefore < 0.9f) ResetControls();
    float rate = mainRotor * 2.5f;
    // The minimum rate carries an unfinished beat on to 0.97; past that, a mainRotor of 0 holds
    // the wings still, as in a glide.
    if (wingPhase < 0.97f) rate = std::max(rate, 0.5f);
    wingPhase += rate * wingRate * deltaT;
    if (wingPhase >= 1.0f) {
      wingRate = 0.9f + 0.2f * GlobalRandomGenerator().RandomFloat();
      // Dropping the whole part keeps the overshoot: 1.03 goes on at 0.03.
      wingPhase -= std::floor(wingPhase);
    }
    restPose = 0.0f;
  } else if (InAmbientArea() && IsDestroyed()) {
    restPose = 0.0f;
    wingPhase = std::min(wingPhase + deltaT, 0.97f);
  } else {
    restPose = 1.0f;
    cyclicForwardWanted = cyclicAsideWanted = mainRotorWanted = wingDiveWanted = thrustWanted = 0.0f;
    wingPhase = (1.0f - rpm) * 0.5f;
  }
  mainRotor = std::clamp(MoveToward(mainRotor, mainRotorWanted, 2.0f * deltaT), 0.0f, 2.0f);
  thrust = std::clamp(MoveToward(thrust, thrustWanted, 1.5f * deltaT), -1.0f, 1.0f);
  wingDive = std::clamp(MoveToward(wingDive, wingDiveWanted, 4.0f * deltaT), -1.0f, 1.0f);

  const Matrix3 orientation = state.Orientation();
  Vector3 force = Lift(v, mainRotor, wingDive) * (mass / 30000.0f);
  force.z += mass * thrust * type.acceleration / 2.8f;
  const float d = mass * 2.94f;
  Vector3 torque(cyclicForwardWanted * 16.0f * r * k * d, 0.0f, cyclicAsideWanted * 20.0f * r * k * d);
  // Lift, thrust and control torque were built in model space; gravity is added after this turn
  // because it acts along the world's y.
  force = orientation * force;
  torque = orientation * torque;

  // A banked bird turns about the axis its inertia gives the vertical.
  const float bank = orientation.Aside().y;
  Matrix3 inertia;
  inertia.SetInvertGeneral(InvAngInertia());
  Vector3 turnAxis = inertia.Up();
  if (!turnAxis.IsFinite() || turnAxis.Normalize() == 0.0f) turnAxis = orientation.Up();
  // The square keeps its sign, so the turn follows the side of the bank and stays weak near level:
  // a bank of 0.1 gives 0.01, one of 0.5 gives 0.25.
  torque -= turnAxis * (k * 9180.0f * r * std::fabs(bank) * bank);
  const Vector3 angularFriction = AngularMomentum() * 30.0f;

  Vector3 friction = orientation * (AirFriction(v) * (mass / 7000.0f));
  if ((moveFlags & kBrake) != 0) friction = friction * brakeFactor;
  // The factor is 10 with the engine stopped, 1 at 0.9 and 0.5 at 0.95.
  if (rpm < 1.0f) friction = friction * ((1.0f - rpm) * 10.0f);
  force.y -= mass * kGravity;

  if (const Landscape* const landscape = CurrentLandscape()) {
    // The sea holds the bird up like the ground.
    const float ground = landscape->SurfaceYAboveWater(predicted.position.x, predicted.position.z, nullptr, nullptr,
                                                       nullptr) +
                         (model != nullptr ? model->boundingSphere : 0.0f) * 0.01f;
    predicted.position.y = std::max(predicted.position.y, ground);
    // One centimetre of slack: with ground at 12, a height of 12.005 still counts as landed.
    // Without a landscape the flag keeps its former value.
    landed = ground + 0.01f >= predicted.position.y;
  }

  if (!force.IsFinite() || !torque.IsFinite() || !friction.IsFinite() || !angularFriction.IsFinite() ||
      !predicted.IsFinite()) {
    // A step that is no number would carry into every copy: it is left out.
    return;
  }
  lastFriction_ = friction;
  ApplyForces(deltaT, force, torque, friction, angularFriction, 0.0f, false);
  if (landed) {
    // While the engine is wanted the flag is cleared, so the next step predicts a free frame.
    // Otherwise the speeds that ApplyForces has just changed, gravity included, are wiped, which
    // keeps the bird still.
    if (rpmWanted >= 0.9f) {
      landed = false;
    } else {
      state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
      ClearAngularMotion();
    }
  }
  // A second guard, for a speed left non-finite by the forces: here the bird is stopped and the
  // step goes on.
  if (!state.Speed().IsFinite()) {
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
  }
  Move(predicted);
  state.SetModelSpeed(state.Orientation().Transform(state.Speed()));
  Entity::Simulate(deltaT, importance);
}

void SeaGull::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  const LODShape* const model = GetShape();
  if (const Shape* const shape = model != nullptr ? model->LevelShape(level) : nullptr) {
    // restPose shifts the keyframe time into a second range: beating wings use 0 to 1, a slowing
    // or resting engine about 1.05 to 1.5.
    shape->AnimateKeyframes(context, wingPhase + restPose, restPose);
  }
  CameraHolder::Animate(context, level, shadowPass, parent);
}
