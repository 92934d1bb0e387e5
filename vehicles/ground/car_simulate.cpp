// The car's drive: the driver's wishes become engine force, brake force
// and steering on the four wheels of its physics vehicle; the engine's
// rpm, the fuel use and the transmission advance; after each physics step
// the wheels are read back.

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "core/profiler/profiler.h"
#include "entities/person.h"
#include "game/characters/input_actions.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "src/physics/bullet_vehicle_controller.h"
#include "src/physics/bullet_world.h"
#include "src/script/classes/contact.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/car.h"
#include "vehicles/vehicle_world.h"

namespace car_simulate {
namespace {

constexpr float kTwoPi = 6.2831853f;
// Turns rad/s into rpm: 100 rad/s is about 955 rpm.
constexpr float kRadiansToRpm = 60.0f / kTwoPi;
// The importance the server steps a player's input with.
constexpr int32_t kInputStepImportance = 5;
// What a car must move, turn (as a change of its unit axes) or change its
// speed by before its clients are sent its place again.
constexpr float kMarkedMove = 0.01f;
constexpr float kMarkedTurn = 0.002f;
constexpr float kMarkedSpeed = 0.05f;
// Per second: a full throttle without a driver takes ten seconds to fade.
constexpr float kThrustDecay = 0.1f;
constexpr float kIdleBlendReleased = 0.25f;
constexpr float kIdleBlendLatched = 0.75f;
constexpr float kBrakingSetPoint = 0.95f;
constexpr float kIntegralDecay = 600.0f;
constexpr float kForceDecay = 500.0f;
constexpr float kLaunchKick = 1300.0f;
constexpr float kOverturnedUp = 0.3f;
constexpr float kResetBrakeForce = 100000.0f;
constexpr float kContactTime = 5.0f;
// A contact damages the car when it closes faster than 15 km/h and
// changes the speed along it by more than 0.65 of that.
constexpr float kCrashSpeed = 4.166667f;
// About 2.71 m/s.
constexpr float kCrashSpeedChange = 0.65f * kCrashSpeed;
constexpr float kGravity = 9.8066f;
// Below this forward speed (m/s) a braked car holds its wheels.
constexpr float kHoldingSpeed = 1.0f;

// y0 at x0 and below, y1 at x1 and above, linear between.
float Ramp(float x, float x0, float y0, float x1, float y1) {
  // Equal ends would divide by zero, so they act as a step at x0. Otherwise Ramp(0.5, 0.15, 1,
  // 0.85, 0.6) is halfway along and gives 0.8.
  if (x1 == x0) return x < x0 ? y0 : y1;
  const float t = std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
  return y0 + t * (y1 - y0);
}

// The transmission's answers, neutral without one.
struct Gear {
  // Keeps a pointer and a reference, so it must not outlive the transmission or the type; the
  // methods below build one on the stack for a single step.
  explicit Gear(const ManualTransmission* box, const TankOrCarType& type) : box_(box), type_(type) {}
  float Ratio() const { return box_ != nullptr ? box_->GetCurrentRatio() : 0.0f; }
  float Direction() const { return box_ != nullptr ? static_cast<float>(box_->GetDirection()) : 0.0f; }
  float Clutch() const { return box_ != nullptr ? box_->ClutchEngagement() : 0.0f; }
  float Low() const { return box_ != nullptr ? box_->RpmLow() : type_.rpmMin; }
  float High() const { return box_ != nullptr ? box_->RpmHigh() : type_.rpmMax; }
  // Linear across the gear's rpm range: between 1000 and 5000, 0.15 gives 1600.
  float RpmAt(float x) const { return (1.0f - x) * Low() + x * High(); }
  float TorqueCoef() const { return box_ != nullptr ? box_->GetTorqueCoef() : 1.0f; }

 private:
  const ManualTransmission* box_;
  const TankOrCarType& type_;
};

}  // namespace
}  // namespace car_simulate

// Tells whether this machine computes wanted rpm, brake and engine force itself. Elsewhere those
// values are left as they were received, and the drive code only passes them to the wheels.
bool Car::SetsOwnControls() const {
  if (IsLocal()) return true;
  const Entity* const player = CurrentVehicleWorld().PlayerEntity();
  // The kind test has to come first, since the player's entity need not be a person and the cast
  // does not check.
  return player != nullptr && player->IsKindOf(NetworkObjectKind::Person) &&
         IsCrewMember(static_cast<const Person&>(*player));
}

// True on a client for its own player's car, and wherever any player drives according to the crew
// brains. Simulate uses it to pick the steps it accepts and UpdatePeriods to pick the period.
bool Car::DriverControlledHere() const {
  const Person* const driver = GetDriverBrain();
  if (driver == nullptr) return false;
  // The server steps a player's car at the player's input period.
  return CurrentVehicleWorld().PlayerEntity() == driver || CurrentCrewBrains().IsAnyPlayer(*driver);
}

void Car::Simulate(float deltaT, int32_t importance) {
  using namespace car_simulate;
  // A player's car only in his input steps; an AI driver's in the world's.
  if (CurrentObjectNetwork().IsServer() && DriverControlledHere() && importance != kInputStepImportance) return;
  // The marker has done its work once the step is accepted; the base classes see the ordinary
  // importance 0.
  if (importance == kInputStepImportance) importance = 0;
  // The request is handed over once and then cleared, otherwise one key press would shift again on
  // each step.
  if (transmission != nullptr) transmission->Command(gearShiftRequest, 0);
  gearShiftRequest = 0;
  // A running engine is heard by the agents around it.
  if (lastEngineOff && !engineOff) {
    // Noise is added and removed only when the engine state changes, and both calls name the same
    // object of the type, so each addition has its removal.
    AddSoundNoise(&Type().engineNoise);
  } else if (!lastEngineOff && engineOff) {
    RemoveSoundNoise(&Type().engineNoise);
  }
  lastEngineOff = engineOff;
  // The drive runs before effects and drowning, so both see this step's rpm and speed.
  SimulateBullet(deltaT, importance);
  SimulateEffects(deltaT);
  SimulateDrowning(deltaT);
  // Cleared after the step has used it; EOnContact raises it again when a contact arrives.
  SetObjectContact(false);
  MarkMovedForClients();
}

void Car::MarkMovedForClients() {
  using namespace car_simulate;
  // Only a mark sends the position: without it the clients would see a
  // driven car stand where it was created. A standing car's body settles
  // by fractions of a millimetre without end; measured against the last
  // mark, a slow creep still gets sent once it adds up.
  const Matrix4 placed = GetTransform();
  const Vector3 speed = CarState().Speed();
  // Two axes are compared because one is not enough: a roll leaves Direction unchanged and a turn
  // on flat ground leaves Up unchanged. All tests use squared lengths, so the limits are squared
  // as well.
  const bool moved = (placed.position - placedWhenMarked_.position).SquaredSize() > kMarkedMove * kMarkedMove ||
                     (placed.orientation.Direction() - placedWhenMarked_.orientation.Direction()).SquaredSize() >
                         kMarkedTurn * kMarkedTurn ||
                     (placed.orientation.Up() - placedWhenMarked_.orientation.Up()).SquaredSize() >
                         kMarkedTurn * kMarkedTurn ||
                     (speed - speedWhenMarked_).SquaredSize() > kMarkedSpeed * kMarkedSpeed;
  if (!moved) return;
  MarkNetworkDirty(NMCUpdatePosition);
  placedWhenMarked_ = placed;
  speedWhenMarked_ = speed;
}

// Called at the start of each physics step, so a change of driver takes effect on the next one.
void Car::UpdatePeriods() {
  if (DriverControlledHere()) {
    SetSimulationPrecision(kDrivenPeriod);
  } else {
    SetSimulationPrecision(kPeriod);
  }
}

void Car::SimulateBullet(float deltaT, int32_t importance) {
  using namespace car_simulate;
  const ProfilerScope scope("carBS", "Car::SimulateBullet");
  // The negated form also stops a NaN step, which would otherwise spread into fuel, thrust and
  // steering.
  if (!(deltaT > 0.0f) || !std::isfinite(deltaT)) return;
  UpdatePeriods();
  CarVisualState& state = CarState();
  // A copy taken before anything moves. ReadBackPhysics needs the old speed for the acceleration,
  // and state is changed in place from here on.
  const Ref<ObjectVisualState> copy = state.Clone();
  const auto& before = static_cast<const CarVisualState&>(*copy);

  // An up axis with y below 0.3 means a tilt of more than about 72 degrees.
  SetUpsideDown(state.Orientation().Up().y < kOverturnedUp);
  SetDestroyedFlag(IsDestroyed());

  Person* const driver = GetDriverBrain();
  const int32_t unitState = driver != nullptr ? CurrentCrewBrains().UnitState(*driver) : 0;
  // Without a driver who can act, the wish fades at 0.1 per second. The brake comes on only once
  // the actual thrust has run down to 0.001, so the car rolls on for a while instead of stopping
  // dead.
  if (driver == nullptr || unitState == 1 || unitState > 3) {
    thrustWanted = std::max(thrustWanted - kThrustDecay * deltaT, 0.0f);
    if (thrust <= 0.001f) {
      pilotBrake = true;
      thrustWanted = 0.0f;
    }
  }
  // The base step runs first, and the stages after it depend on their order: rpm and fuel settle
  // whether the engine runs, and the transmission advances before SimulateDrive reads its ratio
  // and clutch.
  TankOrCar::Simulate(deltaT, importance);
  if (contactTimer > 0.0f) contactTimer = std::max(contactTimer - deltaT, 0.0f);

  // Measured before ReadBackPhysics replaces the speed, so fuel use and steering in this step
  // share one value.
  const float speed = std::fabs(state.ModelSpeed().z);
  SimulateFuelAndRpm(deltaT, speed);
  ReadBackPhysics(before);
  StopEngineWhenDue();
  SimulateSteering(deltaT, speed);
  gearShiftStarted = transmission != nullptr && transmission->Step(deltaT);
  SimulateDrive(deltaT);
  // Thrust follows the wish by one unit per second, so 0.2 to 0.8 takes 0.6 seconds; min and max
  // keep it from overshooting. It moves after SimulateDrive, which therefore works with the
  // previous step's thrust.
  if (thrust < thrustWanted) {
    thrust = std::min(thrust + deltaT, thrustWanted);
  } else if (thrust > thrustWanted) {
    thrust = std::max(thrust - deltaT, thrustWanted);
  }
}

void Car::SimulateFuelAndRpm(float deltaT, float speed) {
  using namespace car_simulate;
  const CarType& type = Type();
  const Gear gear(transmission.get(), type);
  CarVisualState& state = CarState();
  // A negative index means the type has no fuel hit point. The leak grows with the tank's damage
  // and runs even with the engine off.
  if (type.hitFuel >= 0) {
    const float leak = deltaT * type.fuelRateTankDamage * GetHitPointDamage(type.hitFuel);
    if (leak != 0.0f) ConsumeFuel(leak);
  }
  if (state.fuel <= 0.0f) engineOff = true;
  float engineRpm = 0.0f;
  float shownRpm = 0.0f;
  if (!engineOff) {
    // state.rpm still holds the previous step's value here. With a range of 1000 to 5000, 2000 rpm
    // shown and 4000 wanted, the extra load is 2000 / 4000 = 0.5.
    const float base = std::max(state.rpm, gear.Low());
    const float width = gear.High() - gear.Low();
    const float extra = width > 0.0f ? std::max(rpmWanted - base, 0.0f) / width : 0.0f;
    // speed * 0.036 is the speed in units of 100 km/h: 20 m/s, or 72 km/h, counts 0.72 of the
    // high-speed rate at full thrust.
    const float use = deltaT * (type.Values().fuelConsumptionRate + thrust * type.fuelRateFullThrust +
                                extra * type.fuelRateExtraLoad + speed * thrust * 0.036f * type.fuelRateHighSpeed);
    if (use != 0.0f) ConsumeFuel(use);
    const float ratio = gear.Ratio();
    const float clutch = gear.Clutch();
    // While the clutch is only partly engaged the rpm comes from the wheels, not below the gear's
    // low rpm. In neutral or fully engaged it comes from the thrust instead, as the rpm to aim
    // for.
    if (ratio != 0.0f && clutch < 1.0f) {
      engineRpm = std::max(drivenWheelSpeed * ratio * kRadiansToRpm, gear.Low());
    } else {
      // The 0.01 holds an engaged but unthrottled engine one hundredth of the range above its low
      // rpm, the same point SimulateDrive uses as idle.
      const float x = thrust != 0.0f ? thrust : (clutch > 0.0f ? 0.01f : 0.0f);
      engineRpm = gear.RpmAt(x);
    }
    // The rpm on display follows the wheels once the clutch is fully engaged, so it can differ
    // from the rpm the controller aims for.
    shownRpm = clutch < 1.0f ? engineRpm
                             : std::max(drivenWheelSpeed * ratio * kRadiansToRpm * gear.Direction(), gear.Low());
  }
  // A copy driven elsewhere keeps the wanted rpm it received.
  if (SetsOwnControls()) rpmWanted = engineRpm;
  state.rpm = shownRpm;
}

void Car::ReadBackPhysics(const CarVisualState& before) {
  using namespace car_simulate;
  zrn::BulletVehicleController* const vehicle = Vehicle();
  if (vehicle == nullptr) return;
  CarVisualState& state = CarState();
  for (int i = 0; i < std::min(kWheels, vehicle->GetWheelCount()); ++i) {
    // Radians become turns, so half a turn is stored as 0.5.
    state.wheelRotation[static_cast<size_t>(i)] = vehicle->GetWheelAngle(i) / kTwoPi;
    state.damperPosition[static_cast<size_t>(i)] = vehicle->GetWheelCompression(i);
  }
  // The body moves here on the server as on the driver's machine.
  const bool simulatedHere = driverPhysicsLocal || CurrentObjectNetwork().IsServer();
  // Where the body is not simulated for real, the speed from before the step is put back, so the
  // local physics does not replace what the owner reported.
  const Vector3 velocity = simulatedHere ? vehicle->GetVelocity() : before.Speed();
  if (velocity.IsFinite()) state.SetSpeed(velocity);
  SmoothAcceleration(state, before.Speed(), SimulationPrecision());
}

// Gathers the reasons to stop, which are destruction, flooding and an empty tank, then drops the
// throttle and sets the brake for an engine that is off for whatever reason.
void Car::StopEngineWhenDue() {
  const bool wasOff = engineOff;
  if (IsDestroyed()) {
    engineOff = true;
    pilotBrake = true;
  }
  if (waterDrown) engineOff = true;
  if (CarState().fuel <= 0.0f) engineOff = true;
  if (!engineOff) return;
  thrustWanted = 0.0f;
  // Marks the car when the engine stopped just now or earlier in this step: SimulateFuelAndRpm may
  // already have set engineOff, and lastEngineOff still tells how the step began. An engine that
  // stays off marks nothing.
  if (!wasOff || !lastEngineOff) MarkNetworkDirty(0);
  pilotBrake = true;
}

void Car::SimulateSteering(float deltaT, float speed) {
  const CarType& type = Type();
  const float kmh = speed * 3.6f;
  turnIncreaseRate = type.turnIncreaseSpeed.Evaluate(kmh);
  turnDecreaseRate = type.turnDecreaseSpeed.Evaluate(kmh);
  // The sign of the difference picks the rate. From 0.2 towards 0.5 the wheel turns further out
  // and takes the increase rate; from 0.5 towards 0.2, or across the middle, the decrease rate;
  // towards 0 the centring rate that EOnPostSimulate left.
  const float d = turnWanted - turn;
  float rate = turnCenteringRate;
  if (d * turn > 0.0f) {
    rate = turnIncreaseRate;
  } else if (turnWanted != 0.0f) {
    rate = turnDecreaseRate;
  }
  // A class's negative rate or one that is no number holds the wheel
  // where it is (as written it would steer away from the wish).
  rate = std::isfinite(rate) ? std::max(rate, 0.0f) : 0.0f;
  // Limits the move to what the rate allows in this step and lands exactly on the wish when it is
  // close. The rate must not be negative here, or the clamp's bounds would be reversed.
  turn += std::clamp(d, -rate * deltaT, rate * deltaT);
  CarState().turn = turn;
}

// Steers the driven wheels towards targetWheelSpeed with a proportional, an integral and a
// derivative part. The integral lives on in engineForceIntegral between steps, and the caller
// limits both it and the returned force. All speeds are in rad/s.
float Car::ThrottleController(float deltaT, float idle, bool accel, float damp) {
  using namespace car_simulate;
  (void)idle;
  const CarType& type = Type();
  const Gear gear(transmission.get(), type);
  const float dir = gear.Direction();
  const float ratio = gear.Ratio();
  const float gain = type.throttleProportionalGain;
  const float err = targetWheelSpeed - drivenWheelSpeed;
  const float torque = gear.TorqueCoef();
  const float wheelRpm = drivenWheelSpeed * ratio * kRadiansToRpm * dir;
  float a = 1.0f;
  float b = 1.0f;
  float limiter = 0.0f;
  // The gains are reduced only while the integral already pushes the way the error asks; when it
  // must turn round, both factors stay at 1 for the full response.
  if (engineForceIntegral == 0.0f || Sign(engineForceIntegral) == Sign(err)) {
    // Half thrust gives 0.3 + 0.7 x 0.5 = 0.65 of the gain.
    if (thrust > 0.0f) a = 0.3f + 0.7f * std::clamp(thrust, 0.0f, 1.0f);
    if (torque < 1.0f) {
      // The 0.15 is a tuning value: the rpm a gear above the first pulls from.
      const float reference = gear.RpmAt(0.15f);
      // The point of too few revs falls as thrust rises. With a reference of 1600 rpm it is 1056
      // at no thrust and 528 at full thrust.
      const float low = ((1.0f - thrust) * 0.33f + 0.33f) * reference;
      const float c = Ramp(wheelRpm, low, 0.001f, reference, 1.0f);
      // The limiter is 0.1 at standstill and falls to 0 when the wheels reach low. While it is
      // above 0 the integral gets no increment and is cut to a tenth or less further down, which
      // keeps a labouring engine from building up force.
      limiter = low != 0.0f ? std::clamp(0.1f * (1.0f - wheelRpm / low), 0.0f, 0.1f) : 0.1f;
      if (wheelRpm < 0.0f) limiter = 0.1f;
      b = torque * c;
    }
  }
  const float proportional = gain * a * b;
  const float increment = limiter != 0.0f ? 0.0f : err * gain * type.throttleIntegralCoeff * deltaT * a * b;
  float m = 1.0f;
  float spin = 0.0f;
  if (zrn::BulletVehicleController* const vehicle = Vehicle()) spin = vehicle->GetWheelSpin(drivenWheel);
  // Positive when the increment strengthens the integral, negative when it weakens it.
  const float s = engineForceIntegral * increment;
  if (s > 0.0f) {
    // A spinning wheel slows the build-up to 0.6 and speeds the release up to 5 times; the release
    // also quickens once the wheels pass the gear's top rpm.
    m = Ramp(spin, 0.15f, 1.0f, 0.85f, 0.6f);
  } else if (s < 0.0f) {
    m = Ramp(spin, 0.15f, 1.0f, 0.85f, 5.0f);
    if (gear.High() != 0.0f) m = std::max(m, Ramp(wheelRpm / gear.High(), 1.0f, 1.0f, 1.15f, 2.0f));
  }
  // Corrects faster when the wheels go against the pedal: throttle given but no gain in speed, or
  // throttle released while they still speed up.
  if ((s > 0.0f && thrust != 0.0f && !accel) || (s < 0.0f && thrust == 0.0f && accel)) {
    m = std::max(m, accel ? 4.0f : 2.0f);
  }
  if (std::fabs(drivenWheelSpeed) < 1.0f) {
    if (thrust > 0.0f) {
      // Gets a standing car moving without waiting for the integral: thrust 0.65 lies halfway
      // along the ramp and lifts the integral to at least 650, times the gear's torque factor. In
      // reverse the same bound applies with a negative sign, and in neutral there is none.
      const float kick = kLaunchKick * Ramp(thrust, 0.3f, 0.0f, 1.0f, 1.0f) * torque;
      if (dir > 0.0f) {
        engineForceIntegral = std::max(engineForceIntegral, kick);
      } else if (dir < 0.0f) {
        engineForceIntegral = std::min(engineForceIntegral, -kick);
      }
    } else if (s < 0.0f) {
      m *= 5.0f;
    }
  }
  engineForceIntegral += increment * m;
  if (limiter > 0.0f) {
    engineForceIntegral *= limiter;
  } else if (s < 0.0f) {
    engineForceIntegral *= damp;
  }
  float force = proportional * err + engineForceIntegral +
                (drivenWheelSpeed - lastDrivenWheelSpeed) * proportional * type.throttleDerivativeCoeff * deltaT;
  // Drops a force pointing against the gear while the wheels stand or turn the wrong way, as it
  // would push the car further backwards from the driver's point of view.
  if (force * dir <= 0.0f && (drivenWheelSpeed - dir * 0.001f) * dir < 0.0f) force = 0.0f;
  return force;
}

void Car::SimulateDrive(float deltaT) {
  using namespace car_simulate;
  zrn::BulletVehicleController* const vehicle = Vehicle();
  if (vehicle == nullptr) return;
  const ProfilerScope scope("carBV", "Car::SimulateBullet");
  const CarType& type = Type();
  const Gear gear(transmission.get(), type);
  const bool ownControls = SetsOwnControls();
  // A copy driven elsewhere keeps the brake force it already holds.
  if (ownControls) brakeForce = pilotBrake ? brakeForceMax : 0.0f;
  float force = 0.0f;
  if (engineOff) {
    // Cleared so that a restarted engine does not begin with the old force.
    engineForceIntegral = 0.0f;
  } else {
    const float dir = gear.Direction();
    const float ratio = gear.Ratio();
    const bool accel = drivenWheelSpeed > lastDrivenWheelSpeed;
    // The wheel speed at idle in this gear: for 1000 to 5000 rpm, 1040 rpm at a ratio of 10 is
    // about 10.9 rad/s. Neutral has no ratio to divide by and gives 0.
    const float idle = ratio != 0.0f ? gear.RpmAt(0.01f) / kRadiansToRpm / ratio * dir : 0.0f;
    // The latch outlasts the throttle until the wheels stop gaining speed, so the target does not
    // jump between the two blends as the pedal is let go.
    if (thrust != 0.0f) {
      throttleLatched = true;
    } else if (!accel) {
      throttleLatched = false;
    }
    const bool braking = brakeForce != 0.0f;
    // Moves the target a quarter or three quarters of the way from the present wheel speed to
    // idle.
    targetWheelSpeed =
        drivenWheelSpeed + (throttleLatched ? kIdleBlendLatched : kIdleBlendReleased) * (idle - drivenWheelSpeed);
    if (braking) {
      // While braking the target stays 5 per cent below the present speed; otherwise the wanted
      // rpm may push the target further in the gear's direction but not pull it back.
      targetWheelSpeed = drivenWheelSpeed * kBrakingSetPoint;
    } else if (thrust != 0.0f && ratio != 0.0f) {
      const float wanted = rpmWanted / kRadiansToRpm / ratio * dir;
      targetWheelSpeed = dir >= 0.0f ? std::max(targetWheelSpeed, wanted) : std::min(targetWheelSpeed, wanted);
    }
    float damp = 1.0f;
    // Halves the stored force when a braked car has almost stopped, or when the last force and the
    // wheels both run against the gear.
    if ((braking && std::fabs(drivenWheelSpeed) < 0.05f) ||
        (!braking && engineForce * dir < 0.0f && drivenWheelSpeed * dir < 0.0f)) {
      damp = 0.5f;
    }
    // The controller works only with the clutch more than half engaged and the brake free.
    // Otherwise the previous force and the integral run down.
    if (gear.Clutch() > 0.5f && !braking) {
      force = ThrottleController(deltaT, idle, accel, damp);
      // The controller alone winds up without end while the wheels cannot
      // reach their set point (against a slope or a wall): tens of kN that
      // rear the car up. Neither the force nor its integral goes beyond
      // what a driven tyre passes to the ground.
      const float ceiling = DriveForceCeiling();
      // The integral is limited along with the force; left alone, it would keep the force at the
      // ceiling long after the wheels caught up. The ceiling is not negative, so the bounds stay
      // in order.
      engineForceIntegral = std::clamp(engineForceIntegral, -ceiling, ceiling);
      force = std::clamp(force, -ceiling, ceiling);
      // Engine braking is cut while the engine runs above the rpm asked.
      const float rpm = CarState().rpm;
      if (rpmWanted > 0.0f && rpmWanted < rpm &&
          ((thrustWanted != 0.0f && thrustWanted <= thrust) || (thrustWanted == 0.0f && accel && rpm / rpmWanted > 1.03f)) &&
          force * dir > 0.0f) {
        // At 3 per cent over, with the wheels speeding up, q is 1 - 0.05 x 0.5625, about 0.97;
        // from 4 per cent on it stays at 0.95.
        const float over = rpm / rpmWanted - 1.0f;
        const bool speedsUp = drivenWheelSpeed * dir > lastDrivenWheelSpeed * dir;
        const float q = Ramp(over * over, 0.0f, 1.0f, 0.04f * 0.04f, speedsUp ? 0.95f : 0.98f);
        engineForceIntegral *= q;
        force *= q;
      }
    } else {
      engineForceIntegral = std::max(engineForceIntegral - Sign(engineForceIntegral) * kIntegralDecay * deltaT, 0.0f) * damp;
      force = std::max(engineForce - Sign(engineForce) * kForceDecay * deltaT, 0.0f) * damp;
    }
    // A half-engaged clutch passes half the force.
    force *= gear.Clutch();
  }
  // The old values are saved after their last use in this step. EOnPostSimulate then writes the
  // new wheel speed, and the next step compares the two.
  lastEngineForce = engineForce;
  lastDrivenWheelSpeed = drivenWheelSpeed;
  // Copies driven elsewhere run the same calculation, yet put the engine force they already hold
  // on the wheels.
  if (ownControls) engineForce = force;
  ApplyWheelForces();
}

float Car::DriveForceCeiling() const {
  using namespace car_simulate;
  const CarType& type = Type();
  // The class gives no engine torque. What a driven tyre passes to the
  // ground is its grip on its share of the car's weight; more only spins it
  // and lifts the car's nose.
  const bool frontDriven = forceRatioFront > 0.0f && forceRatioBack <= forceRatioFront;
  // With equal positive ratios both axles count as driven and the better grip is used.
  // EOnPostSimulate applies the same rule, so the two should change together.
  const bool backDriven = forceRatioBack > 0.0f && forceRatioFront <= forceRatioBack;
  float grip = 0.0f;
  if (frontDriven) grip = std::max(grip, type.wheelFrictionFront);
  if (backDriven) grip = std::max(grip, type.wheelFrictionBack);
  // A 1200 kg car with a grip of 1 gets 1200 x 9.8066 / 4, about 2942 N. The result is finite and
  // not negative, as the callers' clamps need.
  const float ceiling = grip * GetMass() * kGravity / static_cast<float>(kWheels);
  return std::isfinite(ceiling) ? std::max(ceiling, 0.0f) : 0.0f;
}

void Car::ApplyWheelForces() {
  zrn::BulletVehicleController* const vehicle = Vehicle();
  if (vehicle == nullptr) return;
  const CarType& type = Type();
  const float brakeFactor = type.brakeFluidForceCoef.Evaluate(GetBrakeFluidFraction());
  const bool braking = brakeForce != 0.0f;
  // The physics wheel takes its brake as the most impulse one physics step
  // may spend stopping it. On a moving car that is the brake force over
  // the step: taken whole, it stopped a fast car within a few steps and
  // turned it over its nose. A car that has all but stopped holds its
  // wheels with the whole value, as a locked brake does.
  const bool stopped = std::fabs(CarState().ModelSpeed().z) < car_simulate::kHoldingSpeed;
  // Only the value handed to physics is scaled by the substep; wheelBrakes_ keeps the full force.
  const float brakeScale = stopped ? 1.0f : zrn::BulletWorld::kSubstep;
  for (int i = 0; i < std::min(kWheels, vehicle->GetWheelCount()); ++i) {
    const auto index = static_cast<size_t>(i);
    const bool front = CarType::IsFrontWheel(i);
    const float brakeRatio = front ? brakeRatioFront : brakeRatioBack;
    const float forceRatio = front ? forceRatioFront : forceRatioBack;
    // Wheel damage takes away part of the brake. At a brakeForceMax of 3000, a ratio of 0.5 and an
    // influence of 0.2, a braked wheel loses 300 of its 1500, given a fluid factor of 1.
    const float loss = braking ? wheelDamageInfluence[index] * brakeForceMax * brakeRatio : 0.0f;
    float brake = brakeForce * brakeRatio * brakeFactor - loss;
    // Engine force reaches a wheel only while its brake is exactly 0, so the two do not work
    // against each other.
    float force = brake == 0.0f ? engineForce * forceRatio : 0.0f;
    // A wrecked tyre drags.
    if (wheelFriction[index] < 0.0f) {
      brake = std::fabs(wheelFriction[index]) * brakeForceMax;
      force = 0.0f;
    }
    // Stored before scaling because UpdateWheel compares it with the unscaled full brake.
    wheelBrakes_[index] = brake;
    vehicle->SetBrake(i, brake * brakeScale);
    vehicle->ApplyEngineForce(i, force);
  }
  // Wheels 2 and 0 are the front pair; turn runs from -1 to 1 and is scaled to the type's largest
  // angle.
  for (const int steered : {2, 0}) vehicle->SetSteering(steered, turn * steeringAngleMax);
}

// Reads the wheels after the physics step and leaves what the next step starts from: driven wheel
// speed, ground contact and the steering's centring rate. The driver's prediction or the server's
// state for him is handled last, once those are settled.
void Car::EOnPostSimulate(zrn::Entity* other, float timeSlice) {
  TankOrCar::EOnPostSimulate(other, timeSlice);
  zrn::BulletVehicleController* const vehicle = Vehicle();
  if (vehicle == nullptr) return;
  const ProfilerScope scope("carPPh", "Car::EOnPostSimulate");
  const bool frontDriven = forceRatioFront > 0.0f && forceRatioBack <= forceRatioFront;
  const bool backDriven = forceRatioBack > 0.0f && forceRatioFront <= forceRatioBack;
  // A starting choice, kept when no driven wheel turns; the loop replaces it with the fastest one.
  drivenWheel = frontDriven ? 2 : 1;
  drivenWheelSpeed = 0.0f;
  groundSpeed = 0.0f;
  bool land = false;
  turnCenteringRate = 0.0f;
  const CarType& type = Type();
  for (int i = 0; i < std::min(kWheels, vehicle->GetWheelCount()); ++i) {
    const bool front = CarType::IsFrontWheel(i);
    zrn::WheelContact contact;
    vehicle->GetWheelContact(i, contact);
    // A spring shorter than its rest length also counts as contact, even when the wheel reports
    // none.
    const bool touches = contact.state != 0 || vehicle->GetWheelSuspensionLength(i) < type.suspensionRestLength;
    land = land || touches;
    const float omega = vehicle->GetWheelAngularVelocity(i);
    const float radius = type.WheelRadius(wheelDamage[static_cast<size_t>(i)]);
    // The fastest driven wheel stands for the axle. Speeds are compared without their sign but
    // stored with it, so reversing stays negative.
    if ((front ? frontDriven : backDriven) && std::fabs(omega) > std::fabs(drivenWheelSpeed)) {
      drivenWheelSpeed = omega;
      drivenWheel = i;
      groundSpeed = std::fabs(omega * radius);
    }
    if (front && touches) turnCenteringRate += type.turnCenteringSpeed.Evaluate(std::fabs(omega * radius * 3.6f));
  }
  // Averages the two front wheels. With one of them in the air the steering centres at half the
  // rate, and with both in the air not at all.
  turnCenteringRate *= 0.5f;
  SetLandContact(land);
  SetWaterContact(wheelGround.waterContact);
  const Vector3 spin = vehicle->GetAngularVelocity();
  // A spin that is not finite is dropped and the last angular velocity stays.
  if (spin.IsFinite()) SetAngularVelocity(spin, CarState().Orientation());
  const Person* const driver = GetDriverBrain();
  if (CurrentObjectNetwork().IsServer()) {
    // The server reports its result to the player at the wheel, while a client records its own
    // prediction in the branch below; no machine does both in one step.
    if (driver != nullptr && CurrentCrewBrains().IsAnyPlayer(*driver)) SendBacktrackingState(driver->RemotePlayer());
  } else if (DrivenByThisMachinesPlayer()) {
    // What this client's own step made of the body, for the correction
    // before the next one.
    PredictedBodyState body;
    body.orientation = CarState().Orientation();
    body.position = CarState().Position();
    body.velocity = vehicle->GetVelocity();
    body.angularVelocity = spin.IsFinite() ? spin : Vector3();
    // A body with a broken velocity or position is left out of the ring, so a later correction is
    // not measured against it.
    if (body.velocity.IsFinite() && body.position.IsFinite()) predictedRing_.Record(body);
  }
}

void Car::EOnContact(zrn::Entity* other, const void* contact) {
  using namespace car_simulate;
  TankOrCar::EOnContact(other, contact);
  SetObjectContact(true);
  if (other != nullptr) {
    const zrn::PhysicsController* const controller = other->GetPhysicsController();
    // Only a moving body restarts the five seconds; SimulateBullet counts them down, so repeated
    // contacts keep the timer full.
    if (controller != nullptr && controller->IsDynamic()) contactTimer = kContactTime;
  }
  const auto* const record = static_cast<const zrn::Contact*>(contact);
  if (record == nullptr) return;
  const float impulse = record->normalImpulse;
  // A contact without a usable impulse still leaves the contact flag and the timer set above.
  if (impulse == 0.0f || !std::isfinite(impulse)) return;
  Object* const touched = GameObjectOf(other);
  // Kept before the damage test, so weak hits and cars not local to this machine still have their
  // crash sound values.
  AddCrashValues(touched, impulse, record->normalVelocityAfter, record->normalVelocityBefore);
  const float after = record->normalVelocityAfter;
  const float before = record->normalVelocityBefore;
  // Closing at 6 m/s and leaving at 2 changes the speed by 4 and does damage; leaving at 4 changes
  // it by 2, below 2.71, and does none. Only the machine the car is local to deals the damage.
  if (!(std::fabs(before) > kCrashSpeed && std::fabs(after - before) > kCrashSpeedChange) || !IsLocal()) return;
  const Vector3 point(record->position[0], record->position[1], record->position[2]);
  if (!point.IsFinite()) return;
  // Another entity of the right kind is named as the source; for terrain or a plain object the car
  // is its own source.
  Object* const source = touched != nullptr && touched->IsKindOf(NetworkObjectKind::EntityAI) ? touched : this;
  // The contact point is given in world space and the damage is placed in the car's own space,
  // hence the inverse transform.
  DamageOnImpulse(source, impulse, CurrentState().GetInvTransform().TransformPoint(point));
}

void Car::AddCrashValues(const Object* other, float impulse, float speedAfter, float speedBefore) {
  // Each contact leaves half its impulse in slot 2, whatever was hit: an impulse of 100 against a
  // tree stores 100 in slot 0 and 50 in slot 2. The slots keep the largest value so far.
  crashMaterialCount[2] = std::max(crashMaterialCount[2], impulse * 0.5f);
  // The crash sound tells trees, buildings and vehicles apart by these.
  if (other != nullptr) {
    switch (other->GetDestructType()) {
      case DestructType::Tree: crashMaterialCount[0] = std::max(crashMaterialCount[0], impulse); break;
      case DestructType::Building: crashMaterialCount[1] = std::max(crashMaterialCount[1], impulse); break;
      case DestructType::Engine:
      case DestructType::Wreck: crashMaterialCount[2] = std::max(crashMaterialCount[2], impulse); break;
      default: break;
    }
  }
  const float change = std::fabs(speedAfter - speedBefore);
  // An infinite change would remain the maximum from then on, so it is left out.
  if (std::isfinite(change)) crashImpulse[1] = std::max(crashImpulse[1], change);
}

// Brings one input value into the range -1 to 1 and counts what it had to alter. A value that is
// not finite becomes 0, as if the control were released.
float Car::DriverAnalog(InputInterface& input, int32_t action) {
  const float value = input.Analog(action);
  if (!std::isfinite(value)) {
    ++inputCounts_.dropped;
    return 0.0f;
  }
  if (value < -1.0f || value > 1.0f) {
    ++inputCounts_.clamped;
    return std::clamp(value, -1.0f, 1.0f);
  }
  return value;
}

void Car::ApplyDriverInput(Person& unit, float /*deltaT*/) {
  // Input is applied on the server and on a client that runs the driver's physics itself; other
  // machines get the controls from the position update.
  if (!CurrentObjectNetwork().IsServer() && !driverPhysicsLocal) return;
  // Only the driver's own player steers: a passenger's input moves nothing.
  if (&unit != GetDriverBrain()) return;
  ApplyDriverControls(NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit.RemotePlayer()));
}

void Car::ApplyDriverControls(InputInterface& input) {
  const CarType& type = Type();
  const float forward = DriverAnalog(input, input_action::kCarForward);
  const float turbo = DriverAnalog(input, input_action::kVehicleTurbo);
  const float slow = DriverAnalog(input, input_action::kVehicleSlow);
  const float back = DriverAnalog(input, input_action::kCarBack);
  const float left = DriverAnalog(input, input_action::kCarLeft);
  const float right = DriverAnalog(input, input_action::kCarRight);
  // With a default thrust of 0.7 and a gentle one of 0.3, forward alone gives 0.7, with turbo 1.0
  // and with slow 0.3. Both modifiers scale with forward and do nothing without it.
  const float wanted = forward * (type.defaultThrust + (1.0f - type.defaultThrust) * turbo -
                                  (type.defaultThrust - type.gentleThrust) * slow);
  thrustWanted = std::isfinite(wanted) ? std::clamp(wanted, 0.0f, 1.0f) : 0.0f;
  zrn::BulletVehicleController* const vehicle = Vehicle();
  // A body at rest may be asleep in the physics world and would ignore the new force, so throttle
  // wakes it; steering does the same below.
  if (thrustWanted > 0.05f && !waterDrown && vehicle != nullptr) vehicle->SetActive(1);
  // The back control works as a switch here: past one half the full brake is on.
  pilotBrake = back > 0.5f;
  if (input.Keyed(input_action::kCarShiftGearUp, 0) != 0) {
    // Held until Simulate passes it to the transmission. Up wins when both keys are pressed, and a
    // call without a key leaves an earlier request waiting.
    gearShiftRequest = ManualTransmission::kShiftUp;
  } else if (input.Keyed(input_action::kCarShiftGearDown, 0) != 0) {
    gearShiftRequest = ManualTransmission::kShiftDown;
  }
  turnWanted = std::clamp(right - left, -1.0f, 1.0f);
  // The second term keeps the body awake while the wheels are still turned, even when they already
  // stand where wanted.
  if (std::fabs(turn - turnWanted) + std::fabs(turn) > 0.05f && vehicle != nullptr) vehicle->SetActive(1);
}

void Car::ResetDriverControls(Person& /*unit*/, float /*deltaT*/) {
  thrustWanted = 0.0f;
  turnWanted = 0.0f;
  // The force set below acts at once; pilotBrake is what keeps the brake on when SimulateDrive
  // works out brakeForce anew.
  pilotBrake = true;
  brakeForce = car_simulate::kResetBrakeForce;
}

void Car::SetRemoteDriverControls(float /*deltaT*/) {
  if (!driverPhysicsLocal) return;
  turnIncreaseRate = 1.0f;
  turnDecreaseRate = 1.0f;
}

// Turns a wheel's damage into radius, friction and tyre curves, then writes them to the physics
// wheel. The curves depend on wheel speed, so an undamaged wheel is refreshed only through force.
void Car::UpdateWheel(int wheel, bool force) {
  if (wheel < 0 || wheel >= kWheels) return;
  const auto index = static_cast<size_t>(wheel);
  const CarType& type = Type();
  const int32_t hit = type.wheelHitPoints[index];
  const float damage = hit >= 0 ? GetHitPointDamage(hit) : 0.0f;
  if (damage == wheelDamage[index] && !force) return;
  // Stored before the vehicle is looked up, so the damage is remembered even when there is no
  // physics vehicle; a later call then needs force to apply it.
  wheelDamage[index] = damage;
  const float radius = type.WheelRadius(damage);
  zrn::BulletVehicleController* const vehicle = Vehicle();
  if (vehicle == nullptr) return;
  const bool front = CarType::IsFrontWheel(wheel);
  // Above the rim radius the tyre still carries the wheel; at or below it the rim's friction and
  // curves take over.
  if (radius > type.wheelRimRadius) {
    wheelFriction[index] = (front ? type.wheelFrictionFront : type.wheelFrictionBack) - wheelDamageInfluence[index];
    // These are pointers into the type's own curves, so the type has to outlive the wheel's use of
    // them.
    wheelFrictionCurves[index] = {
        &type.tyreCurves[front ? CarType::kLongitudinalFront : CarType::kLongitudinalBack],
        &type.tyreCurves[front ? CarType::kLateralFront : CarType::kLateralBack]};
  } else {
    wheelFriction[index] = front ? type.wheelRimFrictionFront : type.wheelRimFrictionBack;
    wheelFrictionCurves[index] = {&type.tyreCurves[front ? CarType::kRimLongFront : CarType::kRimLongBack],
                                  &type.tyreCurves[front ? CarType::kRimLatFront : CarType::kRimLatBack]};
  }
  // A wheel the full brake holds is read at standstill, whatever it still
  // turns: its tyre curves then give the grip of a locked wheel.
  const float fullBrake = (front ? brakeRatioFront : brakeRatioBack) * brakeForceMax;
  // wheelBrakes_ holds what ApplyWheelForces last asked for, before scaling, so both sides of the
  // comparison are in the same unit.
  const bool held = kAntiLockRule && wheelBrakes_[index] >= fullBrake;
  const float omega = held ? 0.0f : vehicle->GetWheelAngularVelocity(wheel);
  // 20 rad/s on a 0.35 m wheel is 7 m/s, or 25.2 km/h, the unit the curves are read in.
  const float kmh = std::fabs(omega) * radius * 3.6f;
  zrn::BulletPhysicsMaterial& material = *wheelMaterials_[index];
  // A negative friction marks a wrecked wheel, which ApplyWheelForces makes drag. The contact
  // needs a positive value, so -0.4 becomes 0.8.
  material.Contact().friction = wheelFriction[index] < 0.0f ? 2.0f * std::fabs(wheelFriction[index]) : wheelFriction[index];
  material.Contact().SetStiffness(wheelFrictionCurves[index].first->Evaluate(kmh),
                                  wheelFrictionCurves[index].second->Evaluate(kmh));
  vehicle->SetWheelMaterial(wheel, &material);
  vehicle->SetWheelRadius(wheel, radius);
  // Wakes the body so that a resting car settles on the changed wheel.
  if (driverPhysicsLocal) vehicle->SetActive(1);
}
