// The airplane's pilot layer: the pilotless controls, the touch-down, the
// attitude prediction, the thrust, heading, bank and pitch controllers of
// steady flight and the take-off run. The airport states (approach,
// landing, roll-out, taxiing) hold the current heading and height until
// airports guide them.

#include "vehicles/aircraft/airplane_auto.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/math/scalar.h"
#include "core/profiler/profiler.h"
#include "entities/entity_events.h"
#include "entities/person.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object_keys.h"
#include "objects/object_network.h"

namespace airplane_auto {
namespace {

// Marks a step as one of a player's input steps. Simulate tests it before turning it into 0, so
// the flight model and the wreck step don't see this value.
constexpr int32_t kInputStepImportance = 5;
// Simulation periods while a player flies it (his input steps' period)
// and otherwise.
constexpr float kPlayerPeriod = 0.025f;
constexpr float kPeriod = 1.0f / 15.0f;
constexpr int32_t kLandedTouchDownEvent = 16;
constexpr int32_t kAnySide = 4;
constexpr float kHalfPi = 1.5707964f;
// Turns radians into quarter turns, the unit of the thrust vector: 0 is thrust straight ahead, 1
// is a nozzle turned by 90 degrees.
constexpr float kTwoOverPi = 0.63661975f;

// In radians, 0 along +z and growing toward +x, so a direction of (1, 0, 0) gives half pi.
float Heading(const Vector3& direction) { return std::atan2(direction.x, direction.z); }

// The orientation the angular velocity gives after the time, made
// orthonormal again.
Matrix3 PredictOrientation(const Matrix3& orientation, const Vector3& angularVelocity, float seconds) {
  // One first-order step: the cross-product matrix gives the rate of change of each axis, and
  // adding rate times seconds stretches and skews the axes. That is why the result is rebuilt from
  // direction and up instead of being used as it is.
  Matrix3 spin;
  spin.SetCrossProductMatrix(angularVelocity);
  const Matrix3 change = spin * orientation;
  Matrix3 predicted;
  const Vector3 direction = orientation.Direction() + change.Direction() * seconds;
  const Vector3 up = orientation.Up() + change.Up() * seconds;
  predicted.SetDirectionAndUp(direction, up);
  return predicted;
}

}  // namespace
}  // namespace airplane_auto

AirplaneAuto::AirplaneAuto(AirplaneType* type, bool flag) : Airplane(type, flag) { AttachToNativeClass("Plane"); }

// Sets the motion, the controls and the autopilot together, so that the first step in flight finds
// wishes matching the real speed. Position and orientation stay as they are: the caller has to
// place the airplane at the returned height.
float AirplaneAuto::StartFlying(const Vector3& direction) {
  const AirplaneType& type = Type();
  AirplaneVisualState& state = PlaneState();
  // About two thirds of the top speed but not under the landing speed: with a top speed of 200 m/s
  // and a landing speed of 70 the wish is 132.
  pilotSpeed = std::max(type.landingSpeed, type.MaxSpeedMs() * 0.66f);
  pilotHeight = defPilotHeight;
  state.rpm = 1.0f;
  thrust = 0.5f;
  thrustWanted = 0.5f;
  // A zero vector has no direction to normalize, so the nose's direction stands in for it.
  const Vector3 along = direction.SquaredSize() > 0.0f ? direction.Normalized() : state.Orientation().Direction();
  state.SetSpeed(along * pilotSpeed);
  state.SetModelSpeed(Vector3(0.0f, 0.0f, pilotSpeed));
  state.flaps = 0.0f;
  state.gearsUp = 1.0f;
  planeState = kFlying;
  pilotGear = false;
  pilotFlaps = 0;
  state.cabinPos = 0.0f;
  SetLandContact(false);
  engineOff = false;
  pilotHeading = airplane_auto::Heading(along);
  WakeUp();
  return pilotHeight;
}

float AirplaneAuto::StartFlying() { return StartFlying(PlaneState().Orientation().Direction()); }

float StartAirplaneFlight(Object& entity) {
  // Once per made vehicle, not per step.
  auto* const plane = dynamic_cast<AirplaneAuto*>(&entity);
  return plane != nullptr ? plane->StartFlying() : 0.0f;
}

void AirplaneAuto::SetFlyInHeight(float height) {
  // A NaN or infinite height would spread into the pitch and bank wishes, so the old value stays.
  // Only the default changes here; pilotHeight keeps the height being flown.
  if (std::isfinite(height)) defPilotHeight = height;
}

void AirplaneAuto::LandAt(int32_t airport) {
  // The range test relies on the numeric order of FlightState: flying, the three approach states
  // and the final lie next to each other.
  if (ControllerIsLocalPlayer() || planeState < kFlying || planeState > kFinal) return;
  landAtAirport = airport;
  planeState = kApproach;
}

void AirplaneAuto::CancelLandAt() {
  if (ControllerIsLocalPlayer()) return;
  // From the flare on the landing is no longer broken off; only the ordered airport is forgotten.
  if (planeState >= kApproach && planeState <= kFinal) planeState = kFlying;
  landAtAirport = -1;
}

bool AirplaneAuto::IsAwayFromRunway() const {
  // By state number this is true while taxiing, taking off and from the final on, and false from
  // flying to the approach descent (2 to 5). Under a player it is false in every state.
  return !ControllerIsLocalPlayer() && (planeState < kFlying || planeState > kApproachDescent);
}

void AirplaneAuto::EngineOffByPilot() {
  thrustWanted = 0.0f;
  EngineOff();
}

bool AirplaneAuto::CanGetOutStopped() const {
  if (!IsOnLand() && !HasObjectContact()) return false;
  const float speed2 = PlaneState().Speed().SquaredSize();
  if (speed2 > 4.0f) return false;
  if (ControllerIsLocalPlayer() && !engineOff && speed2 > 0.25f) return false;
  return Airplane::CanGetOutStopped();
}

bool AirplaneAuto::HasEjectionSeat() const { return Type().ejectSpeed.SquaredSize() >= 4.0f; }

void AirplaneAuto::LeaveVehicle(Person& unit, const Vector3& offset) {
  // Without a seat, leaving at a low height is treated like stepping out, since the other branch
  // would open a parachute there.
  if (CanGetOutStopped() || (!HasEjectionSeat() && HeightAboveSurface() <= kParachuteHeight)) {
    Transport::LeaveVehicle(unit, offset);
    return;
  }
  // The seat's speed is given in model space, so the orientation turns it into world space. It
  // must be set before the parachute takes over the unit.
  unit.SetSpeed(PlaneState().Orientation() * Type().ejectSpeed);
  LeaveWithParachute(unit, offset);
}

void AirplaneAuto::FlyPilotless() {
  elevatorWanted = 0.0f;
  if (CanGetOutStopped()) {
    rudderWanted = 0.0f;
    aileronWanted = 0.0f;
    thrustWanted = 0.0f;
  } else {
    // A slow turning descent.
    thrustWanted = 0.3f;
    rudderWanted = 0.1f;
    aileronWanted = 0.1f;
  }
}

// The steps build on each other: the errors feed the thrust, the airport states may replace the
// heading and pitch wishes, and the control surfaces come last from whatever wishes are left.
// Moving a step changes which values the later ones see.
void AirplaneAuto::Steer(float deltaT) {
  using namespace airplane_auto;
  const AirplaneType& type = Type();
  AirplaneVisualState& state = PlaneState();
  // Set by Simulate just before this call. It is also true on a server that replays a player's
  // input steps.
  const bool local = stepByPlayer_;
  const float L = type.landingSpeed;
  const float Lc = type.landingSpeedCapped;
  const float Ls = type.slowFlightSpeed;
  const float vmax = type.MaxSpeedMs();
  const Matrix3 orientation = state.Orientation();
  const Vector3 position = state.Position();
  const Vector3 modelSpeed = state.ModelSpeed();
  const Vector3 modelAcceleration = orientation.Transform(state.Acceleration());
  const float R = modelSpeed.z;
  const Landscape* const landscape = CurrentLandscape();
  const auto groundAt = [landscape](float x, float z) {
    return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
  };
  surfaceUnder_ = groundAt(position.x, position.z);
  const float height = position.y - surfaceUnder_;
  const float pitchSine = orientation.Direction().y;
  const bool onLand = IsOnLand();

  // 3. Touch-down from flight.
  if (planeState == kFlying && onLand && orientation.Up().y > 0.5f) {
    planeState = local ? kTakeOff : kTaxiOff;
    OnEventWithScalar(kLandedTouchDownEvent, AirportIndexHere());
    landAtAirport = -1;
  }
  // 4. Attitude prediction.
  const Matrix3 predicted = PredictOrientation(orientation, AngularVelocity(), reactionTime);
  const float pitchPred = predicted.Direction().y;
  float bankPred = predicted.Aside().y;
  // Past 90 degrees of bank the side axis comes back toward level, which would read as a small
  // bank. Inverted, the value is pinned to full bank so that the ailerons keep rolling the
  // airplane upright.
  if (predicted.Up().y < 0.0f) bankPred = Sign(bankPred);
  // 5. Errors.
  float S = (pilotSpeed - R) * 0.5f - modelAcceleration.z;
  float U = (pilotSide - modelSpeed.x) * 0.5f - modelAcceleration.x;
  const float aoa = AngleOfAttack(modelSpeed);
  // 6. VTOL climb bias.
  float e = 0.0f;
  if (type.vtol > 0 && !vtolMode) {
    if (local) {
      // The two ramps multiply to a peak at the landing speed and fade to nothing at half and at
      // one and a half times it. With L = 50 the bias at 50 m/s is -11 m/s.
      e = -0.22f * R * Interpolate(R, L, 1.5f * L, 1.0f, 0.0f) * Interpolate(R, 0.5f * L, L, 0.0f, 1.0f);
      if (onLand) e = std::max(e, -0.05f * R);
    } else if (planeState == kFinal || planeState == kFlare) {
      e = -0.22f * R * Interpolate(R, 0.5f * Ls, Ls, 0.0f, 1.0f);
    }
  }
  // 7. VTOL lift-off.
  if (!local && (planeState == kTaxiIn || planeState == kTakeOff) && type.vtol >= 3) {
    pilotClimb = std::clamp((height - 2.0f) * -0.3f, -2.0f, 2.0f);
    pilotSide = 0.0f;
    // A dead band of 1 without a jump at its edge: 0.8 becomes 0, 3 becomes 2 and -3 becomes -2.
    // Small drifts then don't make the hovering airplane lean back and forth.
    const auto towardZero = [](float x) { return std::fabs(x) < 1.0f ? 0.0f : x - (x > 0.0f ? 1.0f : -1.0f); };
    U = towardZero(U);
    S = towardZero(S);
    if (height > 40.0f) {
      pilotSpeed = 1.2f * L;
      if (R > L) planeState = kFlying;
    }
  }
  // 8. Vertical error and the hover attitude.
  const float V = (e + pilotClimb - modelSpeed.y) * 0.5f - modelAcceleration.y;
  float bankWish = 0.0f;
  float pitchWish = 0.0f;
  bool hoverPitch = false;
  if (!local && vtolMode && type.vtol > 0) {
    bankWish = std::clamp(bankPred - 0.1f * U, -0.5f, 0.5f);
    // The largest nose-up wish fades out over the 10 m above the wanted height: 4 m too high
    // leaves 0.3, and beyond 10 m it is 0.
    float limit = 0.5f;
    if (height > pilotHeight + 10.0f) {
      limit = 0.0f;
    } else if (height >= pilotHeight) {
      limit = 0.5f - 0.05f * (height - pilotHeight);
    }
    pitchWish = std::min(pitchPred - 0.1f * S, limit);
    hoverPitch = true;
  }
  // 9. Thrust.
  const LODShape* const model = GetShape();
  const float radius = model != nullptr ? model->boundingSphere * state.Scale() : 0.0f;
  const float up = orientation.Up().y;
  // The pitch in quarter turns, negated. Added to a thrust vector it keeps the nozzles at the same
  // angle to the ground: with the nose 9 degrees up it is -0.1, so a vertical 1.0 becomes 0.9.
  const float tilt = vtolMode ? 0.0f : (up > 0.0f ? -(2.0f / kPi) * std::asin(std::clamp(pitchSine, -1.0f, 1.0f)) : -1.0f);
  const bool vertical = (type.vtol > 0 && vtolMode) || (type.vtol >= 3 && (onLand || height < radius));
  const auto conventionalBrake = [&]() {
    // A wanted speed under 2 m/s counts as a stop: no thrust and full brake. Otherwise thrust
    // moves from its present value by a tenth of S, and the brake comes on only when more than 5
    // m/s too fast.
    if (std::fabs(pilotSpeed) >= 2.0f) {
      if (R > pilotSpeed + 5.0f) {
        thrustWanted = 0.0f;
        pilotBrake = std::clamp((R - pilotSpeed) * 0.2f, 0.0f, 1.0f);
      } else {
        thrustWanted = thrust + 0.1f * S;
        pilotBrake = 0.0f;
      }
    } else {
      thrustWanted = 0.0f;
      pilotBrake = 1.0f;
    }
  };
  if (vertical) {
    if (autoThrust && !engineOff) {
      thrustVectorWanted = 1.0f + tilt;
      pilotBrake = 1.0f;
      thrustWanted = onLand ? 0.0f : 1.0f;
    } else {
      thrustWanted = thrust + 0.1f * V;
    }
  } else if (!autoThrust) {
    thrustVectorWanted = 0.0f;
  } else if (type.vtol == 0 || onLand || planeState == kRollOut ||
             (R >= 2.0f * Ls && (R >= 2.2f * Ls || state.thrustVector <= 0.0f))) {
    const bool keepsVector = !local && (planeState == kTakeOff || planeState == kFlare || planeState == kRollOut);
    if (!keepsVector) thrustVectorWanted = 0.0f;
    conventionalBrake();
  } else {
    const float minimum = Interpolate(R, Ls, L, 0.8f, 0.0f);
    // The present thrust is split into a forward part X and a lifting part Y, each is corrected by
    // its own error, and both are joined again. X = Y = 0.6 gives a thrust of about 0.85 at a
    // vector of 0.5, or 45 degrees, before the tilt.
    const float c = std::max(state.thrustVector, 0.0f) * kHalfPi;
    const float X = std::clamp(std::cos(c) * thrust + 0.1f * S, 0.0f, 1.0f);
    const float Y = std::clamp(std::sin(c) * thrust + 0.1f * V, 0.0f, 0.99f);
    if (X == 0.0f && Y == 0.0f) {
      thrustWanted = 0.0f;
    } else if (X * X + Y * Y > 1.0f) {
      // More is asked than the engine has, so lift goes first: the angle is taken from Y alone and
      // X gets what remains. Y stays below 1, which keeps the arcsine valid.
      thrustWanted = 1.0f;
      thrustVectorWanted = std::asin(Y) * kTwoOverPi + tilt;
    } else if (X != 0.0f) {
      thrustVectorWanted = std::atan(Y / X) * kTwoOverPi + tilt;
      thrustWanted = std::sqrt(X * X + Y * Y);
    } else {
      thrustWanted = Y;
      thrustVectorWanted = tilt + 1.0f;
    }
    // The shared helper is wanted here only for the brake, but it also writes the thrust. The
    // vectored thrust is therefore saved and put back.
    const float keptThrust = thrustWanted;
    conventionalBrake();
    thrustWanted = keptThrust;
    thrustVectorWanted = std::max(thrustVectorWanted, minimum + tilt);
  }
  // 10. Heading and clearance.
  const float current = Heading(predicted.Direction());
  const Vector3 worldSpeed = state.Speed();
  // Leans 60 percent toward the direction of motion, so that a sideslip counts in the turn: nose
  // at 0 and motion at 0.1 rad give 0.06. Almost at rest the motion has no usable heading and the
  // nose counts alone.
  const float corrected =
      worldSpeed.SquaredSize() > 1e-6f ? current + 0.6f * AngleDifference(Heading(worldSpeed), current) : current;
  float headingError = AngleDifference(pilotHeading, current);
  float turnError = AngleDifference(pilotHeading, corrected);
  const Vector3 ahead = position + worldSpeed * 2.0f + state.Acceleration() * (4.0f * 0.25f);
  const float clearance = ahead.y - groundAt(ahead.x, ahead.z);
  // Keeps the autopilot from aiming at the ground: the least wanted height is 10 m at rest and 20
  // m from 20 m/s up.
  pilotHeight = std::max(pilotHeight, std::min(R * 0.5f + 10.0f, 20.0f));
  // 11. State steering.
  StateSteering steering;
  if (planeState == kTaxiIn && type.vtol >= 3) {
    pilotBank = 0.0f;
    steering.pitchFromState = true;
    steering.pitchWish = 0.0f;
    if (height > 40.0f) planeState = kFlying;
  } else if (planeState == kStraightIn || (planeState != kFlying && planeState != kTakeOff)) {
    FlightReadings flight;
    flight.position = position;
    flight.orientation = orientation;
    flight.worldSpeed = worldSpeed;
    flight.acceleration = state.Acceleration();
    flight.forward = R;
    flight.forwardAcceleration = modelAcceleration.z;
    flight.height = height;
    flight.surface = surfaceUnder_;
    flight.heading = current;
    flight.pitchSine = pitchSine;
    flight.angleOfAttack = aoa;
    flight.onLand = onLand;
    steering = planeState == kStraightIn ? SteerStraightIn(flight) : SteerAirportState(flight, deltaT);
  }
  if (steering.pitchFromState) pitchWish = steering.pitchWish;
  const bool pitchFromState = steering.pitchFromState;
  bool elevatorDone = steering.elevatorDone;
  // A heading error set by the state replaces both errors. Otherwise a turn limit of 0 or more
  // cuts the plain error, and a negative one leaves both as computed above.
  if (steering.headingError) {
    headingError = *steering.headingError;
    turnError = *steering.headingError;
  } else if (steering.turnLimit >= 0.0f) {
    headingError = std::clamp(AngleDifference(pilotHeading, current), -steering.turnLimit, steering.turnLimit);
    turnError = headingError;
  }
  pilotSpeed = std::min(pilotSpeed, vmax * 1.5f);
  // 12. The bank wish.
  float rudderShare = 0.0f;
  float bank = 0.0f;
  if (autoHeading) {
    if (vtolMode && type.vtol > 0) {
      rudderWanted = std::clamp(20.0f * turnError, -1.0f, 1.0f);
      bank = bankWish;
    } else {
      // Turns in flight are flown by bank, gently when slow: 0.1 rad off asks for a bank of 0.4 at
      // twice the landing speed but only about 0.13 at the landing speed.
      bank = -4.0f * turnError * Interpolate(R, L, 2.0f * L, 0.33f, 1.0f);
    }
  } else {
    bank = pilotBank;
  }
  if (autoHeight && R < 2.0f * Ls && Ls > 0.0f) {
    // From 0.4 at the slow-flight speed to 0.95 at twice it, since a steep bank at low speed costs
    // lift. The check that Ls is positive above guards this division.
    const float limit = 0.4f + 0.55f * std::clamp((R - Ls) / Ls, 0.0f, 1.0f);
    bank = std::clamp(bank, -limit, limit);
  }
  bank = std::clamp(bank, -0.95f, 0.95f);
  // 13. The take-off.
  float aileronLimit = 1.0f;
  if (planeState == kTakeOff) {
    if (!autoHeading && !onLand && (!local || height >= 2.0f)) planeState = kFlying;
    // How much runway is left before its far end (without airports, never
    // little).
    float runwayLeft = 1e10f;
    if (!local) {
      const VehicleWorld& world = CurrentVehicleWorld();
      if (const std::optional<AirfieldView> airfield =
              world.Airfield(world.BestAirport(position, orientation.Direction(), kAnySide, type.vtol > 0))) {
        const Vector3& D = airfield->landingDirection;
        const float flat = std::sqrt(D.x * D.x + D.z * D.z);
        if (flat > 0.0f) {
          const Vector3 toEnd = airfield->runwayEnd - position;
          // The distance to the runway's end measured along its flat axis, positive while the end
          // lies against the landing direction. Past the end it turns negative, which also counts
          // as under 200 m and forces the rotation below.
          runwayLeft = -(toEnd.x * D.x + toEnd.z * D.z) / flat;
        }
      }
    }
    if (planeState == kTakeOff) {
      if (R >= Lc || (thrustVectorWanted > 0.5f && R >= 0.3f * Lc) || runwayLeft < 200.0f) {
        // The nose is raised to a pitch of about 10 degrees on the wheels and 13 once airborne. A
        // pitch below the target gives a negative elevator, which is nose up.
        const float q = onLand ? 0.17453294f : 0.22689281f;
        elevatorWanted = (pitchSine - q) * 10.0f;
        if (type.hasFlaps) pilotFlaps = 1;
        if (!onLand && height >= 10.0f) {
          aileronLimit = 0.3f;
        } else {
          aileronLimit = 0.0f;
          if (runwayLeft < 200.0f && type.hasFlaps) pilotFlaps = 2;
        }
      } else if (R >= 0.4f * Lc) {
        // Before rotation the nose is held level from 0.4 of the capped landing speed and lifted
        // to about 7 degrees from 0.7 of it. The ailerons stay locked so that a wing does not dip
        // on the run.
        float p = 0.0f;
        if (R >= 0.7f * Lc) {
          p = 0.12217305f;
          if (type.hasFlaps) pilotFlaps = 1;
        }
        elevatorWanted = (pitchSine - p) * 10.0f;
        aileronLimit = 0.0f;
      } else {
        elevatorWanted = 0.0f;
      }
      elevatorDone = true;
      if (!onLand && ((height >= 10.0f && R > L) || height >= 50.0f)) pilotGear = false;
      if (height >= 30.0f) {
        planeState = kFlying;
        if (!local) {
          pilotFlaps = 0;
          // Only a little above the present height, so that the climb goes on without a large
          // error, which would cut the allowed bank in step 14.
          pilotHeight = height + 5.0f;
        }
      }
    }
  }
  // 14. The control surfaces.
  if (!autoSteer && !steering.surfacesAlways) return;
  if (autoHeading) {
    const float k = R * 0.025f;
    float divisor = k;
    // Below 12 m/s the divisor runs from 10 at rest down to 0.3, where it meets k without a jump.
    // It avoids dividing by almost nothing and keeps the rudder mild at a crawl.
    if (k < 0.3f) divisor = k < 0.0f ? 10.0f : 10.0f - k * 3.3333333f * 9.7f;
    // In ordinary flight the share is 0 and the rudder stays centered; heading errors reach it
    // only on land or while hovering.
    const float share = (onLand || (vtolMode && type.vtol > 0)) ? 1.0f : rudderShare;
    rudderWanted = std::clamp(-200.0f * headingError * share / divisor, -1.0f, 1.0f);
  }
  if (!onLand && std::fabs(turnError) > kPi / 4.0f && R < pilotSpeed + 20.0f && std::fabs(bankPred) > 0.5f) {
    pilotBrake = 0.0f;
  }
  if (!elevatorDone) {
    float pitch = pitchWish;
    if (!pitchFromState) {
      // The pitch comes from the first source that applies: the airport state, a dive wish, the
      // height hold, else level. A pilotDive of 1, its default, means no dive.
      if (std::fabs(pilotDive) < 0.99f) {
        pitch = pilotDive;
      } else if (autoHeight && !engineOff) {
        FlapsBySpeed(R, 1.0f);
        GearBySpeed(R, false);
        if (hoverPitch) {
          pitch = pitchWish;
        } else {
          // The height error becomes a climb slope by dividing by the speed: at 100 m/s and 20 m
          // too low the pitch wish rises by 0.1. At 1 m/s and less the gain stays at 0.5.
          const float gain = R > 1.0f ? 0.5f / R : 0.5f;
          pitch = gain * (pilotHeight - clearance) + pitchPred;
          if (type.vtol > 0) pitch = std::min(pitch, 0.9f * std::clamp((R - 0.5f * Ls) / (0.5f * Ls), 0.0f, 1.0f));
          // A banked airplane may not push its nose down far: the floor is -0.3 at a bank of 0.5
          // and -0.05 from about 0.68 on. Wings level, it is -1 and has no effect.
          pitch = std::max(pitch, std::min(std::fabs(bankPred) * 1.4f - 1.0f, -0.05f));
        }
        if (!onLand && !IsInWater() && !HasObjectContact() && Ls > 0.0f) {
          // How close the airplane is to a stall, 0 to 1: the larger of the angle of attack
          // between 8 and 30 degrees and the speed between twice and once the slow-flight speed.
          // It cuts the bank and the climb, and without VTOL it adds thrust.
          float f = 0.0f;
          if (aoa > 0.13962634f) f = std::max(f, (aoa - 0.13962634f) * 2.604353508068452f);
          if (R < 2.0f * Ls) f = std::max(f, (2.0f * Ls - R) / Ls);
          f = std::clamp(f, 0.0f, 1.0f);
          float bankLimit = (1.0f - f) * 0.65f + 0.3f;
          if (type.Values().maxSpeed < 450.0f) bankLimit = std::min(bankLimit, 0.7f);
          bank = std::clamp(bank, -bankLimit, bankLimit);
          if (type.vtol == 0) {
            if (planeState != kApproachDescent) thrustWanted = std::max(thrustWanted, f);
            if (f > 0.3f) pilotBrake = 0.0f;
          }
          // The dive allowed depends on height and speed: at 100 m/s it goes from -0.1 at 90 m to
          // -0.7 at 360 m. The stall limit comes after it and so has the last word.
          pitch = std::max(pitch, Interpolate(height, 0.25f * R * 3.6f, R * 3.6f, -0.1f, -0.7f));
          pitch = std::min(pitch, (1.0f - f) * 0.7f);
        }
      } else {
        pitch = 0.0f;
      }
      pitch = std::clamp(pitch, -0.7f, 0.7f);
    }
    // Slow air makes the elevator weak, so the correction grows: 1 from 40 m/s up, 2 at 20 and at
    // most 10. The term after it pulls the nose up in banks over 0.4 to hold the turn.
    const float gain = 1.0f / std::min(std::max(R * 0.025f, 0.1f), 1.0f);
    const float de = (pitch - pitchPred) * gain * 4.0f;
    elevatorWanted = -de - std::max(std::fabs(bankPred) - 0.4f, 0.0f);
  }
  if (autoHeight) {
    float band = 40.0f;
    if (height < defPilotHeight) {
      band = 10.0f;
    } else if (height <= defPilotHeight + 100.0f) {
      const float q = (height - 10.0f) * 0.033333335f;
      band = q * 40.0f + 10.0f - q * 10.0f;
    }
    // Being too low takes bank away in favour of climbing: with a band of 10 m, 5 m too low leaves
    // three quarters of it and 18 m or more a tenth. At or above the wanted height nothing is
    // lost.
    float r = std::clamp(1.0f - (pilotHeight - height) / band * 0.5f, 0.1f, 1.0f);
    if (planeState == kTakeOff) {
      if (height < 10.0f) {
        r = std::min(r, 0.1f);
      } else if (height <= 30.0f) {
        // Opens the bank with height during take-off: a tenth up to 10 m, 0.55 at 20 m and all of
        // it at 30 m.
        r = std::min(r, (height - 10.0f) * 0.05f * 0.9f + 0.1f);
      }
    }
    bank = std::clamp(bank, -0.95f * r, 0.95f * r);
  }
  aileronWanted = (bank - bankPred) * ((vtolMode && type.vtol > 0) ? 4.0f : 2.0f);
  // At 10 rad/s or more the predicted attitude is useless and corrections could feed the spin, so
  // the surfaces are centered until it slows.
  if (AngularVelocity().SquaredSize() >= 100.0f) {
    rudderWanted = 0.0f;
    aileronWanted = 0.0f;
    elevatorWanted = 0.0f;
    thrustWanted = 0.5f;
  }
  aileronWanted = std::clamp(aileronWanted, -aileronLimit, aileronLimit);
}

void AirplaneAuto::Simulate(float deltaT, int32_t importance) {
  using namespace airplane_auto;
  const ProfilerScope scope("airA", "AirplaneAuto::Simulate");
  // A player's airplane is stepped on the server by his input steps only,
  // each as long as one of them.
  stepByPlayer_ = ControlledByPlayer();
  SetSimulationPrecision(stepByPlayer_ ? kPlayerPeriod : kPeriod);
  // The periodic step is dropped here; running it as well as the input steps would move the
  // airplane twice for the same time.
  if (stepByPlayer_ && CurrentObjectNetwork().IsServer() && importance != kInputStepImportance) return;
  if (importance == kInputStepImportance) importance = 0;
  AirplaneVisualState& state = PlaneState();
  // 1. A wreck stays one.
  if (!destroyedLatched && GetDestructType() == DestructType::Wreck && IsDead() && IsOnLand()) destroyedLatched = true;
  if (destroyedLatched) {
    engineOff = true;
    pilotBrake = 1.0f;
    thrust = std::max(thrust - 2.0f * deltaT, 0.0f);
    state.rpm = std::max(state.rpm - 2.0f * deltaT, 0.0f);
    SimulateWreck(deltaT, importance);
    return;
  }
  // 2.
  if (!IsDead() && IsLocal()) {
    if (!HasAbleController()) {
      FlyPilotless();
    } else {
      Steer(deltaT);
    }
  }
  // 15.
  thrustWanted = std::isfinite(thrustWanted) ? std::clamp(thrustWanted, 0.0f, 1.0f) : 0.0f;
  FollowGun(deltaT);
  FlightModelStep(deltaT, importance);
}

std::string AirplaneAuto::GetDebugText() const {
  char values[64];
  std::snprintf(values, sizeof(values), " h=%.1f, d=%.2f", pilotHeight, pilotDive);
  return std::string(DebugName().CStr()) + values;
}
