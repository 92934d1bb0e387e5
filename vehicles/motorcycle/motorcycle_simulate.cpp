// The two-wheeler's step: the engine (or the pedals) and fuel, the stand,
// the throttle and steering, two drive forces that also yaw it, the ground
// contacts with the dampers and the wheels' friction, the balance that
// keeps a ridden bike upright, sinking in, drowning, crash damage and the
// integration, in fixed sub-steps of the frame.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_network.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "vehicles/crew_brains.h"
#include "vehicles/motorcycle/motorcycle.h"

namespace motorcycle_simulate {
namespace {

constexpr float kGravity = 9.8066f;
// Importance value that marks a step driven by the rider's input; Simulate turns it into 0 before
// it picks the sub-step length.
constexpr int32_t kInputStepImportance = 5;
constexpr float kKmhToMs = 0.2777778f;
// The wreck timer of a broken engine or tank is brought this close.
constexpr float kWreckLead = 60.0f;
constexpr float kMarkedMove = 0.01f;

float Towards(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

// A force component that only ever opposes the motion's component.
float Opposing(float force, float motion) { return Sign(force) != Sign(motion) ? 0.0f : force; }

// World-space sums for one sub-step. Friction is kept apart from force because ApplyForces takes
// the two separately, and it is gathered pointing along the motion, so every new friction term
// must keep that sign. landForce is added into force once the contacts are done.
struct StepForces {
  Vector3 force{0.0f, 0.0f, 0.0f};
  Vector3 torque{0.0f, 0.0f, 0.0f};
  Vector3 friction{0.0f, 0.0f, 0.0f};
  Vector3 frictionTorque{0.0f, 0.0f, 0.0f};
  Vector3 landForce{0.0f, 0.0f, 0.0f};
};

// The level frame: the world's up and the heading of the direction.
Matrix3 LevelFrame(const Vector3& direction) {
  Vector3 ahead(direction.x, 0.0f, direction.z);
  // A bike pointing straight up or down has no heading left once y is dropped; world +z stands in
  // so that a near-zero vector is not normalized.
  if (ahead.SquaredSize() < 1e-8f) ahead = Vector3(0.0f, 0.0f, 1.0f);
  Matrix3 frame;
  frame.SetDirectionAndUp(ahead.Normalized(), Vector3(0.0f, 1.0f, 0.0f));
  return frame;
}

}  // namespace
}  // namespace motorcycle_simulate

// Cuts a frame into full-length steps plus a remainder: 2.5 lengths become 1, 1 and 0.5. A frame
// of exactly one length gives one step, and a frame of 0 gives one step of 0. A resting bike takes
// the whole frame at once.
AutoArray<float> Motorcycle::SubSteps(float deltaT, int32_t importance, bool atRest) {
  AutoArray<float> steps;
  if (atRest) {
    steps.Add(deltaT);
    return steps;
  }
  const float length = importance > 0 ? kImportantStep : kStep;
  float left = deltaT;
  while (left > length && steps.Size() < kMostSubSteps) {
    steps.Add(length);
    left -= length;
  }
  // When the cap is already reached the remainder is left out, which Simulate notices by adding
  // the steps up.
  if (steps.Size() < kMostSubSteps) steps.Add(left);
  return steps;
}

void Motorcycle::Simulate(float deltaT, int32_t importance) {
  using namespace motorcycle_simulate;
  // A bike a player rides is stepped on the server by his input steps
  // only; an AI rider's in the world's steps.
  const Person* const rider = GetDriverBrain();
  const bool playerRides = rider != nullptr && CurrentCrewBrains().IsAnyPlayer(*rider);
  if (CurrentObjectNetwork().IsServer() && playerRides && importance != kInputStepImportance) return;
  // Without this an input step would count as important and be cut with kImportantStep instead of
  // kStep.
  if (importance == kInputStepImportance) importance = 0;
  // A NaN, infinite or negative time is refused here, before it can reach the sub-step loop; zero
  // passes and runs one step of no length.
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  const ProfilerScope scope("mtcSm", "Motorcycle::Simulate");
  const AutoArray<float> steps = SubSteps(deltaT, importance, !IsMoving());
  float stepped = 0.0f;
  for (const float step : steps) stepped += step;
  if (stepped + 1e-6f < deltaT && !reportedStepCap_) {
    // A frame this long would take more steps than it may: the rest of it
    // is dropped, said once per bike.
    reportedStepCap_ = true;
    LstF("%s: a frame of %.3f s would take more than %d sub-steps; %.3f s were simulated",
         GetDebugName(), static_cast<double>(deltaT), kMostSubSteps, static_cast<double>(stepped));
  }
  for (const float step : steps) {
    SimulateStep(step, importance);
    // A sub-step can leave the bike marked as deleted, and the remaining ones must not run on it.
    if (IsMarkedDeleted()) return;
  }
}

// The order matters: the engine part settles thrustWanted, pilotBrake and engineOff and may wake
// the bike, the drive part then uses them, and the steering decays only after the drive has read
// it.
void Motorcycle::SimulateStep(float deltaT, int32_t importance) {
  const bool destroyed = IsDead();
  if (destroyed) SetDestroyedFlag(true);
  if (GetDriverBrain() == nullptr) pilotBrake = true;
  TankOrCar::Simulate(deltaT, importance);
  SimulateEngine(deltaT);
  SimulateDrive(deltaT, importance);
  DecaySteering(deltaT);
}

void Motorcycle::SimulateEngine(float deltaT) {
  using namespace motorcycle_simulate;
  MotorcycleVisualState& state = BikeState();
  const MotorcycleType& type = Type();
  const float speedZ = state.ModelSpeed().z;
  const float speed = std::fabs(speedZ);
  const float maxSpeed = type.Values().maxSpeed * kKmhToMs;
  // Idle speed of the engine, 0.2 with no throttle and 0.5 at full thrust either way.
  const float least = std::fabs(state.thrust) * 0.3f + 0.2f;
  if (type.isBicycle) {
    // Pedals: no fuel, and an engine that never stops for lack of it.
    const float pedalled = maxSpeed > 0.0f ? gearBox.CurrentRatio() * speed / maxSpeed : 0.0f;
    rpmWanted = std::max(pedalled, least);
    state.fuel = 0.0f;
    // Set again on every step, but the destroyed and drowned checks further down still turn it off
    // for this step.
    engineOff = false;
  } else {
    // A damaged tank leaks even with the engine off: at a hit damage of 1 it gives up 0.2 per
    // second.
    ConsumeFuel(deltaT * 0.2f * HitDamage(type.hitFuel));
    if (!(state.fuel > 0.0f)) engineOff = true;
    if ((HitDamage(type.hitFuel) >= kBroken || HitDamage(type.hitEngine) >= kBroken) && IsLocal()) {
      const Time now = CurrentEntityWorld().GetGameTime();
      const int64_t latest = now.AddSeconds(kWreckLead).Milliseconds();
      // The timer is drawn once: after that it lies within kWreckLead of now, so this test fails
      // on later steps. A timer that is already closer is left alone.
      if (wreckTime > latest) {
        const float delay = GlobalRandomGenerator().RandomValue3(2.0f, 5.0f, 20.0f);
        // The 64-bit sum is clamped before it is narrowed, and staying below kNeverTime keeps a
        // real time from reading as "never".
        wreckTime = static_cast<int32_t>(std::clamp<int64_t>(now.AddSeconds(delay).Milliseconds(), 0, kNeverTime - 1));
      }
    }
    if (!engineOff) {
      // Burns 0.01 per second plus 0.02 per unit of rpm, so 0.03 per second at an rpm of 1.
      ConsumeFuel(deltaT * (state.rpm * 0.02f + 0.01f));
      rpmWanted = std::max(speed * gearBox.CurrentRatio(), least);
    } else {
      rpmWanted = 0.0f;
    }
  }
  const bool destroyed = IsDead();
  // Eases towards 1 when ridden at 1 m/s or more and towards 0 at a standstill, by at most 1 per
  // second. Without a driver it keeps its last value, which SimulateDrive reads to decide whether
  // a riderless bike is balanced.
  if (!destroyed && Driver() != nullptr) state.support = Towards(state.support, std::min(speed, 1.0f), deltaT);
  // The rpm climbs by at most 0.3 per second and drops by at most 0.5, so going from 0.2 to 0.5
  // takes a full second.
  state.rpm += std::clamp(rpmWanted - state.rpm, -0.5f * deltaT, 0.3f * deltaT);

  const float rate = 3.0f * deltaT * (turnSpeedWanted * state.turnBySpeed > 0.0f ? turnRateOut : turnRateBack);
  // turnBySpeed accumulates: each step adds the wish, limited by the rate, and DecaySteering takes
  // a little off again.
  state.turnBySpeed = std::clamp(state.turnBySpeed + std::clamp(turnSpeedWanted, -rate, rate), -1.0f, 1.0f);

  const float circumference = type.wheelCircumference;
  // Share of a wheel turn made in this step: 10 m/s for 0.05 s on a 2 m circumference is 0.25. A
  // type without a circumference keeps its wheels still.
  state.wheelPhaseDelta = circumference > 0.0f ? speedZ * deltaT / circumference : 0.0f;
  state.wheelPhase = WrapPhase(state.wheelPhase + state.wheelPhaseDelta);

  if (destroyed) {
    engineOff = true;
    pilotBrake = true;
  } else if (waterDrown) {
    engineOff = true;
  }
  // Tested again because the burning above may have used up the last fuel in this very step.
  // Bicycles are excluded, as their fuel is held at 0.
  if (!type.isBicycle && !(state.fuel > 0.0f)) engineOff = true;
  if (engineOff) thrustWanted = 0.0f;
  // A wish against the present thrust or against the motion brakes first. Wanting -0.5 while
  // rolling forward at 3 m/s brakes with the throttle cut; below 0.5 m/s the wish survives, so the
  // bike can set off the other way.
  if (thrustWanted * state.thrust < 0.0f) pilotBrake = true;
  if (thrustWanted * speedZ < 0.0f && speed > 0.5f) pilotBrake = true;
  if (pilotBrake && speed > 0.5f) thrustWanted = 0.0f;

  const bool aboard = Driver() != nullptr || GetCargoCount() > 0;
  // SimulateDrive leaves a resting bike alone, so anything that should move it has to wake it
  // here: throttle, a lean of more than about 17 degrees with someone aboard, an impulse, or
  // leftover motion.
  if (std::fabs(thrustWanted) > 0.1f || (aboard && std::fabs(state.Orientation().Aside().y) > 0.3f) ||
      ImpulseForce().SquaredSize() > 0.0f || state.Speed().SquaredSize() > 0.1f ||
      AngularVelocity().SquaredSize() > 0.1f) {
    WakeUp();
  }
  // A hard knock (the owner's) damages the bike.
  const float mass = GetMass();
  const float knock = ImpulseForce().Size();
  if (IsLocal() && mass > 0.0f && knock > 3.0f * mass) {
    // An impulse of 20 times the mass gives x = 2 and a damage of 0.2; from 50 times the mass on,
    // x stays at 5 and the damage at 0.5.
    const float x = std::min(knock / (10.0f * mass), 5.0f);
    const LODShape* const model = GetShape();
    if (x > 0.1f && model != nullptr) LocalDamage(Vector3(0.0f, 0.0f, 0.0f), x * 0.1f, model->boundingSphere * 0.3f);
  }
}

void Motorcycle::StepControls(float deltaT) {
  MotorcycleVisualState& state = BikeState();
  const float speedZ = state.ModelSpeed().z;
  // Thrust changes by 0.5 per second while wish and thrust share a sign and by 2 per second
  // otherwise, so letting go from full throttle takes half a second.
  const float rate = thrustWanted * state.thrust > 0.0f ? 0.5f : 2.0f;
  state.thrust = motorcycle_simulate::Towards(state.thrust, thrustWanted, rate * deltaT);
  // No reverse thrust beyond 5 m/s backwards.
  const float lowest = speedZ >= 0.0f ? -1.0f : (speedZ <= -5.0f ? 0.0f : -1.0f - speedZ / 5.0f);
  // The lower bound shrinks with backward speed: at -2.5 m/s it is -0.5, and from -5 m/s on it is
  // 0.
  state.thrust = std::clamp(state.thrust, lowest, 1.0f);
  const float difference = turnWanted - state.turn;
  // A positive product means the handlebar is moving further from the centre; returning, or
  // starting from exactly 0, uses turnRateBack.
  const float turnRate = state.turn * difference > 0.0f ? turnRateOut : turnRateBack;
  state.turn = motorcycle_simulate::Towards(state.turn, turnWanted, deltaT * turnRate);
}

void Motorcycle::DecaySteering(float deltaT) {
  MotorcycleVisualState& state = BikeState();
  const float size = std::fabs(state.turnBySpeed);
  const float rate = Interpolate(size, 0.025f, 0.1f, 0.025f, 0.0f);
  // A value smaller than the step's decay becomes exactly 0 instead of changing sign.
  if (size >= rate * deltaT) {
    state.turnBySpeed -= std::copysign(rate * deltaT, state.turnBySpeed);
  } else {
    state.turnBySpeed = 0.0f;
  }
}

void Motorcycle::SimulateDrive(float deltaT, int32_t importance) {
  using namespace motorcycle_simulate;
  MotorcycleVisualState& state = BikeState();
  const MotorcycleType& type = Type();
  const float mass = GetMass();
  // A resting bike, one simulated elsewhere or one without mass stops here, so its thrust and turn
  // are not stepped by this method.
  if (!IsMoving() || !IsLocal() || !(mass > 0.0f)) return;
  StepControls(deltaT);

  const Matrix3& orientation = state.Orientation();
  // Transform takes a world vector into the bike's axes, while orientation * vector takes a model
  // vector out to the world. Both are used below, and mixing them up turns forces the wrong way.
  const Vector3 modelSpeed = orientation.Transform(state.Speed());
  const float speed = std::fabs(modelSpeed.z);
  const float maxSpeed = type.Values().maxSpeed * kKmhToMs;
  const Vector3 up = orientation.Up();
  const Vector3 aside = orientation.Aside();
  const bool ridden = Driver() != nullptr;
  const LODShape* const model = GetShape();
  const Vector3 centre = model != nullptr ? model->centerOfMass : Vector3(0.0f, 0.0f, 0.0f);

  const float steer = std::clamp(state.turn + state.turnBySpeed, -1.0f, 1.0f);
  // Steering strength grows with speed and changes sign in reverse. With a turnCoef of 1, 10 m/s
  // gives k = 1.96, and a steer of 0.5 then gives a steerTorque of 0.196.
  const float k = type.turnCoef * 0.4f * std::clamp(0.49f * modelSpeed.z, -25.0f, 25.0f);
  float steerTorque = steer * k * 0.2f * type.turnCoef;
  const float turnBound = 3.0f / std::max(k, 0.1f);
  // Narrows the handlebar at speed: k = 6 allows 0.5 either way, while at a standstill or in
  // reverse the bound is 30 and has no effect. steer was read before this, so the limit is felt
  // from the next step.
  state.turn = std::clamp(state.turn, -turnBound, turnBound);

  const Time now = CurrentEntityWorld().GetGameTime();
  if (engineOff) {
    gearBox.ShiftToNeutral();
  } else {
    const Vector3 acceleration = orientation.Transform(state.Acceleration());
    // A NaN would pass straight through the clamp below and reach the gear choice, so it counts as
    // 0.
    const float along = std::isfinite(acceleration.z) ? acceleration.z : 0.0f;
    // The load is 1 on the level at steady speed and lies between 0.68 and 2.56; both speeding up
    // and climbing raise it.
    const float load = (std::clamp(along, -2.0f, 6.0f) * 0.1f + 1.0f) *
                       (std::clamp(orientation.Direction().y, -0.05f, 0.2f) * 3.0f + 1.0f);
    gearBox.ChooseGear(modelSpeed.z, load, now);
  }
  const float wheelDamage = 0.9f * std::max(HitDamage(type.hitFWheel), HitDamage(type.hitBWheel));

  StepForces forces;
  Vector3 modelForce(0.0f, 0.0f, 0.0f);
  Vector3 modelTorque(0.0f, 0.0f, 0.0f);
  // Reads the flags left by an earlier contact pass, before this step's pass clears them.
  const bool touching = IsOnLand() || HasObjectContact();
  // With the engine off a rolling bike can still be steered; only the drive is 0 then.
  if (touching && CanMove() && (!engineOff || std::fabs(steerTorque) > 0.001f) && maxSpeed > 0.0f) {
    // The drive fades from a factor of 2 at rest to 1 at top speed and 0 at twice that. turnFactor
    // is 1.125 up to 4 m/s and falls with speed after it, without a jump at 4.
    const float speedFactor = std::max(2.0f - speed / maxSpeed, 0.0f);
    const float turnFactor = 3.0f * (speed >= 4.0f ? 1.5f / speed : 0.375f);
    const float drive = engineOff ? 0.0f
                                  : (1.0f - HitDamage(type.hitEngine)) * state.thrust * 4.0f * (1.0f - wheelDamage) *
                                        speedFactor;
    const float most = 3.0f * std::cos(steer);
    steerTorque = std::clamp(steerTorque, -most, most);
    const float height = type.dampersActive ? -0.3f : 0.0f;
    // Two forces side by side push and yaw together. With mass 200, drive 2, steerTorque 1 and
    // turnFactor 1, f1 is 100 and f2 is 300: 400 forward and a yaw torque of 800.
    const float f1 = mass * (drive - steerTorque) * turnFactor * 0.5f;
    const float f2 = mass * (drive + steerTorque) * turnFactor * 0.5f;
    modelForce.z += f1 + f2;
    modelTorque += Vector3(height * f1, -4.0f * f1, 0.0f) + Vector3(height * f2, 4.0f * f2, 0.0f);
  }
  forces.force = orientation * modelForce;
  forces.torque = orientation * modelTorque;
  // Gravity is added after the turn into world axes, so it points down whatever the bike's lean.
  forces.force.y -= kGravity * mass;
  forces.frictionTorque = AngularMomentum() * (ridden ? 0.5f : 2.0f);

  // Contacts are sought at the pose the bike is about to reach. The clone carries that pose, and
  // the real state receives it only at the end of the step.
  const Ref<ObjectVisualState> predicted = state.Clone();
  predicted->SetTransform(PredictTransform(deltaT));
  const Vector3& v = modelSpeed;
  // Square, linear and constant drag on each axis. The constant part keeps braking at very low
  // speed, where the other two fade out.
  const Vector3 drag(std::fabs(v.x) * v.x * 10.0f + v.x * 20.0f + Sign(v.x) * 10.0f,
                     std::fabs(v.y) * v.y * 7.0f + v.y * 20.0f + Sign(v.y) * 10.0f,
                     std::fabs(v.z) * v.z * 5.0f + v.z * 20.0f + Sign(v.z) * 10.0f);
  forces.friction = orientation * drag * (mass / 4500.0f);
  const Vector3 worldCentre = predicted->Transform().TransformPoint(centre);

  float crash = 0.0f;
  float maxRatio = 0.0f;
  float maxRelSpeed2 = 0.0f;
  float maxUnder = 0.0f;
  float maxWater = 0.0f;
  if (deltaT > 0.0f) {
    const float limit = std::min(maxSpeed * 0.14f, 10.0f);
    // Slip is measured against the speed the throttle asks for. At a top speed of 30 and half
    // thrust that is 19.5, so at 18 m/s the z slip is -1.5; it opposes no forward motion, and
    // Opposing later drops it.
    const Vector3 slip(std::clamp(v.x, -limit, limit), std::clamp(v.y, -limit, limit),
                       std::clamp(v.z - maxSpeed * 1.3f * state.thrust, -0.6f * limit, limit));
    // A pulled brake or a bike lying down locks the wheels fully; otherwise only wheel damage
    // brakes, up to 0.4 for a ruined wheel. At 1 the slip becomes the true speed.
    const float brake = std::max({pilotBrake ? 1.0f : 0.0f, up.y <= 0.3f ? 1.0f : 0.0f, wheelDamage - 0.5f});
    const Vector3 fs = slip * (1.0f - brake) + v * brake;

    SetLandContact(false);
    SetObjectContact(false);
    SetWaterContact(false);
    Landscape* const landscape = CurrentLandscape();
    const DamperSet& dampers = type.dampers;
    DamperContacts damperContacts;
    DamperContacts::Init(damperContacts, dampers);
    if (landscape != nullptr) {
      GroundContactBuffer ground;
      const bool keepUp = up.y > 0.1f && !IsDead() && ridden;
      // A wheel on an extended damper hangs below its modelled point: the
      // query reaches that much lower, and every contact's depth is taken
      // back to the modelled point.
      const float reach = type.dampersActive ? dampers.DamperSize() : 0.0f;
      // Gives the damper that a contact's vertex hangs on, or -1 for a rigid contact. Water, other
      // levels and vertices beyond the table all yield -1.
      const auto damperOf = [&](const GroundContact& contact) {
        if (!type.dampersActive || model == nullptr || contact.water != 0 || contact.level != model->landContactLevel) {
          return -1;
        }
        const AutoArray<int32_t>& bound = dampers.VertexDampers();
        return contact.vertex >= 0 && contact.vertex < bound.Size() ? bound[contact.vertex] : -1;
      };
      const int32_t found = landscape->GroundCollision(ground, *this, *predicted, 0.02f + reach,
                                                       std::min(1000.0f / mass, 0.5f), keepUp, false);
      if (ground.Size() > 0) {
        if (!ridden) forces.frictionTorque += AngularMomentum() * 2.0f;
        // Shares the support among the contacts: one contact counts 8, two count 4 each, five or
        // more 1.6 each. The lower bound of 1 also prevents a division by zero.
        const float contactScale = 8.0f / static_cast<float>(std::clamp(found, 1, 5));
        UpdateGroundSurface(ground);
        const bool followDampers = type.dampersActive && (speed > 0.5f || state.thrust > 0.0f);
        const bool upright = ridden || std::fabs(aside.y) <= 0.3f;
        for (const GroundContact& contact : ground) {
          const int32_t damper = damperOf(contact);
          // A damper's point has moved with the damper's compression; it
          // touches while the wheel, let out as far as the damper goes,
          // reaches the ground.
          const float modelled = contact.under - reach;
          const float depth = damper >= 0 ? modelled - state.DamperPosition(damper) : modelled;
          // The negated comparison also skips a depth that is NaN.
          if (!((damper >= 0 ? modelled + reach : depth) >= 0.0f)) continue;
          const Vector3 normal = Vector3(-contact.slopeX, 1.0f, -contact.slopeZ).Normalized();
          const Vector3 arm = contact.position - worldCentre;
          float roughness = 0.0f;
          if (contact.surface != nullptr && contact.surface->Surface() != nullptr) {
            roughness = contact.surface->Surface()->rough * 2.5f;
          }
          if (contact.water != 0) {
            SetWaterContact(true);
            maxWater = std::max(maxWater, depth);
            const Vector3 water(std::fabs(v.x) * v.x * 15.0f, std::fabs(v.y) * v.y * 15.0f + v.y * 160.0f,
                                std::fabs(v.z) * v.z * 6.0f);
            // Added for each water contact and scaled by its depth, so the more of the bike is
            // under, the harder the water holds it. A water contact goes on to the grip below as
            // well.
            forces.friction += orientation * (water * depth) * (mass * 0.0057142857f);
          } else {
            // A damper's wheel that does not reach into the ground even let
            // out does not touch at all.
            if (damper >= 0 && modelled + reach < 0.02f) continue;
            SetLandContact(true);
            float pressed = 0.0f;
            if (damper >= 0) {
              // The damper's spring and damping along the bike's up; the
              // ground holds rigidly only what lies beyond its travel.
              pressed = depth - 0.02f;
              // Taken before the limits below, so a deep wheel still triggers the lift out of the
              // ground although its push is capped.
              maxUnder = std::max(maxUnder, pressed);
              pressed = std::max(pressed, -2.0f * reach);
              pressed = std::min(pressed, 0.05f);
              const float cosA = normal.Dot(up);
              // Turns depth along the ground's normal into travel along the bike's up: 0.04 at a
              // cosine of 0.8 is 0.05. It is turned back after the damper, because the push acts
              // along the normal. Beyond 60 degrees the depth is used as it is.
              if (cosA > 0.5f) pressed /= cosA;
              const Vector3 pointSpeed = orientation.Transform(state.Speed() + AngularVelocity().Cross(arm));
              const DamperSet::Pressed held =
                  dampers.Press(state.damperPositions, damperContacts, damper, pressed, pointSpeed.y);
              if (cosA > 0.5f) pressed *= cosA;
              forces.landForce += up * held.spring;
              forces.torque += arm.Cross(up * held.spring);
              forces.friction += up * held.damping;
              forces.frictionTorque += arm.Cross(up * held.damping);
            } else {
              maxUnder = std::max(maxUnder, depth - 0.02f);
              pressed = std::min(depth, 0.05f);
            }
            // The 0.05 cap bounds the push: a single contact at that depth gives 80 * 8 * 0.05 =
            // 32 times the mass, a little over three times gravity.
            const Vector3 push = normal * (mass * 80.0f * contactScale * pressed);
            forces.landForce += push;
            forces.torque += arm.Cross(push);
          }
          // The wheels' grip: full while ridden or upright, a slide on the
          // side otherwise.
          Vector3 grip;
          if (upright) {
            // Sideways grip is far stronger than lengthwise, which drops to a tenth unless the
            // brake reaches 0.7, so free wheels roll but hardly slide.
            grip = Vector3(Sign(fs.x) * 220000.0f + fs.x * 7000.0f, Sign(fs.y) * 10000.0f + fs.y * 8000.0f,
                           (Sign(fs.z) * 30000.0f + fs.z * 200.0f) * (brake < 0.7f ? 0.1f : 1.0f));
          } else {
            grip = Vector3(Sign(fs.x) * 22000.0f + fs.x * 7000.0f, Sign(fs.y) * 22000.0f + fs.y * 7000.0f,
                           Sign(fs.z) * 22000.0f + fs.z * 7000.0f);
          }
          // A component that does not point along the motion is zeroed, because as friction it
          // would speed the bike up.
          grip = Vector3(Opposing(grip.x, v.x), Opposing(grip.y, v.y), Opposing(grip.z, v.z)) *
                 (mass * 2.5e-5f * contactScale);
          forces.friction += orientation * grip;
          if (followDampers) forces.torque += aside * (0.3f * grip.z);
          forces.frictionTorque += AngularMomentum() * (0.5f * contactScale);
          if (upright) {
            const Vector3 rolling = Vector3(v.x * 4500.0f, 0.0f, v.z * 500.0f) *
                                    (mass * 0.001f * contactScale * 0.05f * roughness * type.terrainCoef);
            forces.friction += orientation * rolling;
            if (followDampers) forces.torque += aside * (0.3f * rolling.z);
          }
        }
      }
      // Fallen over, or the balance of a ridden bike.
      const bool ejectDue = now >= noEjectUntil && IsLocal();
      // A ridden bike counts as fallen at a lean of about 84 degrees, an empty one at about 37.
      // Below that, an empty bike is balanced only while support is under 0.1, so one left at
      // speed is free to topple.
      if (up.y <= (ridden ? 0.1f : 0.8f) || IsDead()) {
        if (ejectDue && (ridden || GetCargoCount() > 0)) EjectCrew();
      } else if (ridden || state.support < 0.1f) {
        const Matrix4& ahead = predicted->Transform();
        float gx = 0.0f;
        float gz = 0.0f;
        landscape->SurfaceYWithSlope(ahead.position.x, ahead.position.z, &gx, &gz, nullptr);
        const Vector3 groundUp = Vector3(-gx, 1.0f, -gz).Normalized();
        // At 10 m/s with a summed steering of 0.4, half of it is capped to 0.15 and the lean is
        // 0.15; faster riding leans further, up to 0.86.
        const float lean = std::clamp(speed * 0.1f * std::clamp(0.5f * (state.turnBySpeed + state.turn), -0.15f, 0.15f),
                                      -0.86f, 0.86f);
        const Matrix3& o = ahead.orientation;
        const Vector3 w = AngularVelocity();
        // Compares with where the up vector will be in a tenth of a second, which damps the
        // correction as the bike swings back.
        const Vector3 upAhead = (o.Up() + w.Cross(o.Up()) * 0.1f).Normalized();
        const Matrix3 level = motorcycle_simulate::LevelFrame(o.Direction());
        if (groundUp.Dot(up) < 0.17f && ejectDue && ridden) EjectCrew();
        Vector3 wanted = level.Transform(groundUp);
        // Replaces the ground's sideways tilt with the wanted lean but keeps its tilt along the
        // heading, so a bike crossing a slope stays upright.
        wanted.x = lean;
        wanted = level * wanted.Normalized();
        Vector3 error = wanted - upAhead;
        if (error.SquaredSize() > 0.64f) error = error.Normalized() * 0.8f;
        Vector3 twist = orientation.Transform(error * (30.0f * mass));
        // Without its z part the torque acts about the bike's long axis only: the balance rolls
        // the bike and leaves its pitch to the wheels.
        twist.z = 0.0f;
        forces.torque += up.Cross(orientation * twist);
      }
    }
    if (maxUnder > 0.1f) {
      // Out of the ground at once; the climb costs the energy it takes.
      const float e = maxUnder - 0.1f;
      Matrix4 raised = predicted->Transform();
      raised.position.y += e;
      predicted->SetTransform(raised);
      if (e > 0.3f) {
        crash += e - 0.3f;
        maxRatio = std::max(maxRatio, 1.0f);
      }
      const float kinetic = mass * state.Speed().SquaredSize() * 0.5f;
      // With e = 0.2 the climb costs 0.5 per unit of mass; at 3 m/s the bike holds 4.5, so it goes
      // on at the root of 8, about 2.8 m/s. Too little energy stops it.
      const float potential = std::max((e - 0.3f) * 4.0f + 1.5f, 2.5f) * mass * e;
      const float left = GetInvMass() * (kinetic - potential) * 2.0f;
      state.SetSpeed(left > 0.0f && kinetic > 0.0f ? state.Speed().Normalized() * std::sqrt(left)
                                                   : Vector3(0.0f, 0.0f, 0.0f));
    }
    if (IsLocal() && model != nullptr && model->geometryLevel >= 0) {
      const Shape* const geometry = model->LevelShape(model->geometryLevel);
      if (geometry != nullptr) {
        const float height = std::min((geometry->BoxMaximum().y - geometry->BoxMinimum().y) * 0.3f, 1.0f);
        // Water deeper than 30% of the geometry's height, or 1 m if that is less, damages by half
        // the excess per second, at most 0.2. SimulateEngine then shuts the engine off through
        // waterDrown.
        if (maxWater > height) {
          LocalDamage(Vector3(0.0f, 0.0f, 0.0f), std::min((maxWater - height) * 0.5f, 0.2f) * deltaT,
                      model->boundingSphere);
          waterDrown = true;
        }
      }
    }
    // A damper no ground pressed this step eases out.
    if (type.dampersActive) dampers.Relax(state.damperPositions, damperContacts, deltaT);
    forces.force += forces.landForce;
    if (crash > 0.1f) {
      const float hit = std::max((maxRelSpeed2 - 3.0f) * 0.020408165f, 0.0f);
      if (hit > 0.1f && IsLocal()) {
        crashSoundKind = IsInWater() ? 2 : (HasObjectContact() ? 3 : 1);
        crashSoundVolume = crash * 0.2f;
        const float amount = std::min(crash, hit) * std::min(maxRatio, 1.0f);
        ApplyCrashDamage(amount, Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        // The crew take a share of the crash from their driver.
        Damage(Driver(), amount * 0.03f, RString());
      }
    }
  }

  const Matrix4 before = state.Transform();
  ApplyForces(deltaT, forces.force, forces.torque, forces.friction, forces.frictionTorque, 0.0f, false);
  const bool finite = state.Speed().IsFinite() && AngularVelocity().IsFinite() && predicted->Transform().IsFinite();
  if (!finite) {
    // A motion that is no number would only grow: the bike stays put.
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
    // Leaving before SetTransform keeps the old pose.
    return;
  }
  // Squared speeds: a ridden bike may come to rest below 0.7 m/s, an empty one already below 1.2
  // m/s.
  const float rest = ridden ? 0.49f : 1.44f;
  if (pilotBrake && IsOnLand() && !IsInWater() && !HasObjectContact() && state.Speed().SquaredSize() < rest &&
      AngularVelocity().SquaredSize() < 0.3f * rest) {
    StopWhenIdle();
  } else {
    WakeUp();
  }
  // The wheels' marks follow the track scene's camera; without one (the
  // server) none are laid.
  TrackScene& trackScene = TheTrackScene();
  if (MarksNearCamera(trackScene, predicted->Transform().position, kTrackCameraDistance)) {
    tracks.Simulate(trackScene, trackScene.TrackType(), predicted->Transform(), !IsOnLand());
  }
  TurretsUpdate(before, predicted->Transform());
  state.SetTransform(predicted->Transform());
  // Must follow SetTransform, since it expresses the speed in the new orientation.
  state.SetModelSpeed(state.Orientation().Transform(state.Speed()));
  if ((state.Position() - before.position).SquaredSize() > kMarkedMove * kMarkedMove) MarkNetworkDirty(NMCUpdatePosition);
}
