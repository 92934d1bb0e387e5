// The airport side of the airplane's autopilot: which airport it lands
// on, the approach pattern onto the runway's approach line, the final
// descent, flare, touch-down and roll-out, the go-around, the straight-in
// landing a player's autopilot flies when he is lined up, and the taxi
// paths to and from the runway with their stops for objects in the way.
// The flaps and the gear follow the speed.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/math/vector3.h"
#include "entities/entity_events.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "models/lod_shape.h"
#include "vehicles/aircraft/airplane_auto.h"

namespace airplane_landing {
namespace {

constexpr int32_t kLandedTouchDownEvent = 16;
constexpr int32_t kLandedStoppedEvent = 17;
constexpr int32_t kAnySide = 4;
constexpr float kHalfPi = 1.5707964f;
// Taxiing: faster than this in the air the airplane flies instead.
constexpr float kTaxiFlyingSpeed = 60.0f;
// Taxi steers at a point this far along the path past the airplane's own place on it, so it cuts
// gently into a corner instead of turning on the corner point.
constexpr float kTaxiTargetAhead = 22.0f;
// On a long straight path the far point lies 220 away, more than the 210 Taxi divides by, so the
// full taxi speed stands until the end of the path comes closer than that.
constexpr float kTaxiFarAhead = 220.0f;
constexpr float kTaxiTopSpeed = 28.0f;
// Applied after the corner slow-down and before the check for objects, so a tight corner cannot
// stop the airplane while an object still can.
constexpr float kTaxiSlowest = 2.1f;
// How long an object in the way holds a taxiing airplane; a vehicle
// whose engine runs is expected to move on sooner.
constexpr float kParkedObjectHold = 3.0f;
constexpr float kMovingVehicleHold = 1.0f;

// The arguments are x first, so heading 0 points along +z and a quarter turn along +x: (1, 0)
// gives 1.5708.
float HeadingOf(float x, float z) {
  return std::atan2(x, z);
}

// An airport whose configuration gave no direction has no approach line
// to fly: the airplane would circle its pattern for ever.
bool HasApproach(const std::optional<AirfieldView>& airfield) {
  return airfield && airfield->landingDirection.SquaredSize() > 0.0f;
}

// The side axis of the approach direction, horizontal.
Vector3 SideOf(const Vector3& direction) {
  // The result is as long as the horizontal part of the direction, not of unit length, so whoever
  // needs a true distance must divide by its size, as LandingStep does.
  return Vector3(direction.z, 0.0f, -direction.x);
}

// The point at the distance along the path, and whether that lies at or
// beyond its end.
Vector3 PointAlong(std::span<const Vector3> path, float distance, bool& atEnd) {
  // Lengths are horizontal, while the returned point also blends the height. With corners at 0, 10
  // and 30 and a distance of 22, the first segment is passed (10 is not beyond 22) and the second
  // gives t = (22 - 10) / 20 = 0.6. A distance exactly at the end counts as the end. The path must
  // not be empty, which Taxi assures by leaving early on fewer than two points.
  float walked = 0.0f;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const float length = HorizontalDistance(path[i + 1], path[i]);
    if (walked + length > distance && length > 0.0f) {
      atEnd = false;
      const float t = (distance - walked) / length;
      return path[i] + (path[i + 1] - path[i]) * t;
    }
    walked += length;
  }
  atEnd = true;
  return path.back();
}

}  // namespace
}  // namespace airplane_landing

float AirplaneAuto::AirportIndexHere() const {
  return static_cast<float>(CurrentVehicleWorld().NearestRunway(PlaneState().Position()));
}

void AirplaneAuto::HeadFor(const FlightReadings& flight, const Vector3& aim) {
  // Only the horizontal direction counts; the height some callers give the aim serves their own
  // comparisons.
  pilotHeading = airplane_landing::HeadingOf(aim.x - flight.position.x, aim.z - flight.position.z);
}

// Each lookup that comes back empty falls through to the next. The last may be empty as well, so
// the result has to pass HasApproach before its direction is used.
std::optional<AirfieldView> AirplaneAuto::ApproachAirfield() const {
  const VehicleWorld& world = CurrentVehicleWorld();
  if (std::optional<AirfieldView> ordered = world.Airfield(landAtAirport)) return ordered;
  if (std::optional<AirfieldView> home = world.Airfield(homeAirport)) return home;
  const AirplaneVisualState& state = PlaneState();
  // The side's best, failing that the best of any side.
  return world.Airfield(world.BestAirport(state.Position(), state.Orientation().Direction(), Side(),
                                          Type().VtolLevel() > 0));
}

// The gaps between the bands keep the flaps from switching to and fro around one speed. With a
// landing speed of 60 and factor 1 they go full below 69, half between 72 and 84 and in above 90;
// at 70 or 87 the last setting stays. A factor of 1.75 moves full flaps up to 120.75.
void AirplaneAuto::FlapsBySpeed(float forwardSpeed, float factor) {
  const float L = Type().landingSpeed * factor;
  if (forwardSpeed < 1.15f * L) {
    pilotFlaps = 2;
  } else if (forwardSpeed > 1.2f * L && forwardSpeed < 1.4f * L) {
    pilotFlaps = 1;
  } else if (forwardSpeed > 1.5f * L) {
    pilotFlaps = 0;
  }
}

// Raising needs no landing flag, lowering does. With a landing speed of 60 the gear goes down
// below 78 and up above 90, and in between it stays as it is.
void AirplaneAuto::GearBySpeed(float forwardSpeed, bool landing) {
  const float L = Type().landingSpeed;
  if (landing && forwardSpeed < 1.3f * L) pilotGear = true;
  if (forwardSpeed > 1.5f * L) pilotGear = false;
}

void AirplaneAuto::StartLanding() {
  if (planeState != kFlying) return;
  const VehicleWorld& world = CurrentVehicleWorld();
  const AirplaneVisualState& state = PlaneState();
  // Entry uses the strict limits and SteerStraightIn goes on with the relaxed ones, so a landing
  // just begun is not dropped for a small deviation.
  planeState = ControllerIsLocalPlayer() && StraightInPossible(false) ? kStraightIn : kApproach;
  landAtAirport = world.BestAirport(state.Position(), state.Orientation().Direction(),
                                    airplane_landing::kAnySide, Type().VtolLevel() > 0);
}

void AirplaneAuto::CancelLanding() {
  // The range test leans on the order of the state values, so moving a state in the enumeration
  // changes which ones can be cancelled.
  if ((planeState >= kApproach && planeState <= kFinal) || planeState == kStraightIn)
    planeState = kFlying;
}

// The airport is looked up afresh from position and direction, not taken from landAtAirport. The
// relaxed form widens distance and angles by half and drops the limits on speed and height.
bool AirplaneAuto::StraightInPossible(bool relaxed) const {
  using namespace airplane_landing;
  const VehicleWorld& world = CurrentVehicleWorld();
  const AirplaneVisualState& state = PlaneState();
  const Vector3 position = state.Position();
  const std::optional<AirfieldView> airfield = world.Airfield(world.BestAirport(
      position, state.Orientation().Direction(), kAnySide, Type().VtolLevel() > 0));
  if (!HasApproach(airfield)) return false;
  const float f = relaxed ? 1.5f : 1.0f;
  const Vector3& A = airfield->landingPoint;
  const Vector3& D = airfield->landingDirection;
  const Vector3 fromA = position - A;
  const float g = fromA.Size();
  if (g > 3000.0f * f) return false;
  const float L = Type().landingSpeed;
  const float R = state.ModelSpeed().z;
  // Close to the landing point the bearing to it swings round quickly, so the relaxed check
  // accepts before the angles below are looked at. The strict one refuses under 200, and allows
  // more speed further out: at 1200 the limit is 1 + 1000 * 0.001 = 2 times the landing speed.
  if (relaxed) {
    if (g < 100.0f) return true;
  } else if (g < 200.0f || R > L * std::max(1.0f + (g - 200.0f) * 0.001f, 1.0f) ||
             fromA.y > 0.1f * g) {
    return false;
  }
  // Out along the approach line, and flying toward the landing point.
  if (g > 0.0f && std::acos(std::clamp(fromA.Dot(D) / g, -1.0f, 1.0f)) > 0.34906584f * f)
    return false;
  // The heading comes from the velocity, so a nose turned into a side slip does not count as
  // flying toward the runway.
  const Vector3 speed = state.Speed();
  const float flight = HeadingOf(speed.x, speed.z);
  const float toward = HeadingOf(-fromA.x, -fromA.z);
  // The tolerance grows with distance from 5 to 15 degrees: at 1200 it is 5 + 1000 * 0.005 = 10
  // degrees, and from 2200 on it stays 15.
  const float u = std::clamp(5.0f + (g - 200.0f) * 0.005f, 5.0f, 15.0f) * (kPi / 180.0f);
  return std::fabs(AngleDifference(flight, toward)) <= u * f;
}

// Finds the airplane's place on the path anew in every call, so no progress is stored and a pushed
// airplane simply picks up the path where it now stands. Only the hold for objects and the flag
// for the log line last from call to call.
AirplaneAuto::TaxiResult AirplaneAuto::Taxi(std::span<const Vector3> path, float deltaT) {
  using namespace airplane_landing;
  pilotGear = true;
  // The flag limits the message to one per airplane. After the cut, the last point kept is the end
  // of the path for everything below.
  if (path.size() > kMaxTaxiPoints) {
    if (!taxiPathCutReported_) {
      LstF("Airplane %s: a taxi path of %d points is cut to its first %d", GetDebugName(),
           static_cast<int>(path.size()), static_cast<int>(kMaxTaxiPoints));
      taxiPathCutReported_ = true;
    }
    path = path.first(kMaxTaxiPoints);
  }
  // An empty path, as the callers pass when no airfield is found, counts as already driven:
  // taxiing in goes on to the take-off, and taxiing off shuts the engine down.
  if (path.size() < 2) return TaxiResult::kEndReached;
  const AirplaneVisualState& state = PlaneState();
  const Vector3 position = state.Position();
  const Matrix3 orientation = state.Orientation();
  const Vector3 direction = orientation.Direction();
  const float L = Type().landingSpeed;
  // Where on the path the airplane is: the nearest point of the segment
  // it is nearest and best lined up with.
  float bestScore = 0.0f;
  float along = 0.0f;
  float walked = 0.0f;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const Vector3 segment(path[i + 1].x - path[i].x, 0.0f, path[i + 1].z - path[i].z);
    const float length = segment.Size();
    // A segment of no length keeps these values and is scored as a mere point, with no penalty for
    // its direction.
    float t = 0.0f;
    float c = 1.0f;
    if (length > 0.0f) {
      const Vector3 unit = segment * (1.0f / length);
      t = std::clamp((position.x - path[i].x) * unit.x + (position.z - path[i].z) * unit.z, 0.0f,
                     length);
      const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
      c = flat > 0.0f ? (direction.x * unit.x + direction.z * unit.z) / flat : 1.0f;
    }
    const Vector3 nearest =
        length > 0.0f ? path[i] + (path[i + 1] - path[i]) * (t / length) : path[i];
    // Direction costs up to 60: nothing when the nose points along the segment, 30 across it, 60
    // against it. A segment 10 away that runs the other way scores 70 and loses to one 50 away
    // that runs the airplane's way, so a neighbouring return leg does not capture it.
    const float score = HorizontalDistance(nearest, position) + 60.0f * (1.0f - (c + 1.0f) * 0.5f);
    if (i == 0 || score < bestScore) {
      bestScore = score;
      // Measured in the same horizontal lengths PointAlong walks, so the look-ahead distances can
      // be added to it directly.
      along = walked + t;
    }
    walked += length;
  }
  bool targetAtEnd = false;
  bool farAtEnd = false;
  const Vector3 target = PointAlong(path, along + kTaxiTargetAhead, targetAtEnd);
  const Vector3 far = PointAlong(path, along + kTaxiFarAhead, farAtEnd);
  const float farDistance = HorizontalDistance(far, position);
  TaxiResult result = TaxiResult::kMoving;
  // When the target is at the end, the far point is that same end, so arrival means standing
  // within 20 of the last point.
  if (!targetAtEnd || farDistance >= 20.0f) {
    pilotHeading = HeadingOf(target.x - position.x, target.z - position.z);
    // At 105 from the far point the wish is 0.5 * 28 = 14, and it never exceeds half the landing
    // speed.
    pilotSpeed = std::min(std::min(farDistance / 210.0f, 1.0f) * kTaxiTopSpeed, 0.5f * L);
    const Vector3 farInModel = orientation.Transform(far - position);
    // Sideways offset of the far point in the airplane's own axes, a tenth per unit: 4 to the side
    // gives 0.4. A far point beside or behind gives 0.9 outright.
    float corner = farInModel.z > 1.0f ? std::min(std::fabs(farInModel.x) * 0.1f, 0.9f) : 0.9f;
    // The turn still to make, the short way round: heading south the two
    // headings may lie either side of the half turn.
    const float current = HeadingOf(direction.x, direction.z);
    corner =
        std::min(std::max(corner, std::fabs(AngleDifference(pilotHeading, current)) * 4.0f), 1.0f);
    // Blends from 30 on a straight to 3 in the sharpest corner: 0.4 allows 0.6 * 30 + 3 * 0.4 =
    // 19.2. A turn of a quarter radian or more already counts as 1.
    pilotSpeed =
        std::max(std::min(pilotSpeed, (1.0f - corner) * 30.0f + 3.0f * corner), kTaxiSlowest);
  } else {
    pilotSpeed = 0.0f;
    thrustWanted = 0.0f;
    pilotBrake = 1.0f;
    result = TaxiResult::kEndReached;
  }
  elevatorWanted = 0.0f;
  pilotFlaps = 0;
  // Objects in the way ahead.
  const Landscape* const landscape = CurrentLandscape();
  if (landscape != nullptr) {
    const float R = std::fabs(state.ModelSpeed().z);
    const LODShape* const model = GetShape();
    const float r = model != nullptr ? model->geometrySphere : 0.0f;
    PredictedCollisionList met;
    // The last argument grows with the square of the speed, as a braking distance does: 50 at
    // speed 10 and 200 at 20, before the share for the model's size.
    landscape->PredictCollision(met, *this, 0.2f * R + 3.5f, 3.0f * r, 0.5f * R * R + 3.0f * r);
    for (size_t i = 0; i < met.Size(); ++i) {
      const PredictedCollision& record = met[i];
      // What lies beside or behind the airplane must not hold it, or it could not drive away from
      // it.
      if (record.other == nullptr || orientation.Transform(record.position - position).z <= 0.0f)
        continue;
      // The cast relies on the kind test before it, so the two conditions must stay in this order.
      const bool movingVehicle = record.other->IsKindOf(NetworkObjectKind::Transport) &&
                                 !static_cast<const Transport*>(record.other)->engineOff;
      // A running vehicle only holds the speed and leaves the result alone, because kBlocked would
      // make an airplane taxiing off shut down for mere traffic. The maximum keeps a longer hold
      // already running, and the search goes on in case a parked object follows in the list.
      if (movingVehicle) {
        taxiSpeedLimit_ = 0.0f;
        taxiLimitLeft_ = std::max(taxiLimitLeft_, kMovingVehicleHold);
        continue;
      }
      pilotSpeed = 0.0f;
      thrustWanted = 0.0f;
      pilotBrake = 1.0f;
      taxiSpeedLimit_ = 0.0f;
      taxiLimitLeft_ = kParkedObjectHold;
      result = TaxiResult::kBlocked;
      break;
    }
  }
  // The hold is renewed while an object is met and runs down afterwards, so the airplane waits a
  // little longer after the way is free.
  if (taxiLimitLeft_ > 0.0f) {
    pilotSpeed = std::min(pilotSpeed, taxiSpeedLimit_);
    taxiLimitLeft_ = std::max(taxiLimitLeft_ - deltaT, 0.0f);
  }
  return result;
}

// Returns the next state instead of setting it, since the callers differ: SteerAirportState stores
// it, while SteerStraightIn only acts on kRollOut.
int32_t AirplaneAuto::LandingStep(const FlightReadings& flight, const AirfieldView& airfield,
                                  StateSteering& steering) {
  using namespace airplane_landing;
  const AirplaneType& type = Type();
  const float L = type.landingSpeed;
  const float R = flight.forward;
  const Vector3& A = airfield.landingPoint;
  const Vector3& D = airfield.landingDirection;
  const bool shortRunway = airfield.shortRunway;
  const Vector3& P = flight.position;
  // 1. Down on the runway.
  autoSteer = true;
  autoThrust = true;
  // Both callers leave the landing states on this result, so the touch-down event is raised once
  // for a landing. The steering is still empty here and is filled in by the caller.
  if (flight.onLand) {
    pilotSpeed = 0.0f;
    OnEventWithScalar(kLandedTouchDownEvent, AirportIndexHere());
    landAtAirport = -1;
    return kRollOut;
  }
  // 2. The glide path.
  pilotSpeed = L;
  // The approach direction points from the landing point out toward the arriving airplane, so t is
  // positive before the landing point and negative past it. With D.y 0.05 and t 400 the path is 20
  // + 1.5 = 21.5 above the landing point.
  const float t = (P - A).Dot(D);
  const float u = A.y + 1.5f + D.y * t;
  // 3. The aim: halfway to the landing point while far out, then along the
  // runway beyond it.
  Vector3 aim;
  if (planeState != kFlare && t >= 100.0f) {
    const Vector3 glide = A + D * t;
    aim = Vector3((A.x + glide.x) * 0.5f, (A.y + u) * 0.5f, (A.z + glide.z) * 0.5f);
  } else {
    aim = A - D * 500.0f;
    aim.y = u;
  }
  if (shortRunway) pilotSpeed *= Interpolate(t, 0.0f, 800.0f, 0.3f, 1.0f);
  HeadFor(flight, aim);
  // 4. The heading error, the runway's way round.
  float headingError = AngleDifference(pilotHeading, flight.heading);
  if (std::fabs(headingError) > kHalfPi) headingError = AngleDifference(kPi, headingError);
  headingError = std::clamp(headingError, -0.2f, 0.2f);
  // The airplane's offset from the centre line.
  const Vector3 side = SideOf(D);
  const float sideLength = side.Size();
  // Signed distance from the centre line; the division is needed because SideOf is not of unit
  // length.
  const float w =
      sideLength > 0.0f ? ((P.x - A.x) * side.x + (P.z - A.z) * side.z) / sideLength : 0.0f;
  // 5. The path's sink rate and how far above it the airplane is.
  const float groundSpeed = std::sqrt(flight.worldSpeed.x * flight.worldSpeed.x +
                                      flight.worldSpeed.z * flight.worldSpeed.z);
  const float k = groundSpeed * D.y;
  // The path's height is capped at 100, so far out no greater height is asked for. At 30 above the
  // landing point with the path at 21.5, the excess is 30 - 21.5 - 2 = 6.5.
  const float excess = flight.position.y - (A.y + std::min(u - A.y, 100.0f)) - 2.0f;
  // 6. Flare or go around near the runway.
  int32_t next = planeState;
  if (t < 200.0f) {
    const Vector3 dir = flight.orientation.Direction();
    const float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    const float runwayFlat = std::sqrt(D.x * D.x + D.z * D.z);
    const float c = flat > 0.0f && runwayFlat > 0.0f
                        ? -(dir.x * D.x + dir.z * D.z) / (flat * runwayFlat)
                        : 1.0f;
    const float H = flight.position.y - A.y;
    // The cosine is that of 10 degrees. This coarse test also applies during the flare, which can
    // therefore still be broken off.
    if (H > 40.0f || std::fabs(w) > 25.0f || c < 0.9848077f) {
      next = kGoAround;
    } else if (planeState != kFlare && (t < 90.0f || H < std::max(4.0f * k, 6.0f))) {
      // The flare needs the airplane within 13 of the centre line and about 6 degrees of its
      // direction. If it is not, the approach goes on correcting until it is within 50 of the
      // landing point or lower than 5, and only then goes around.
      if (std::fabs(w) < 13.0f && c > 0.9945219f) {
        next = kFlare;
      } else if (t < 50.0f || H < 5.0f || std::fabs(w) > 25.0f) {
        next = kGoAround;
      }
    }
  }
  // 7. The sink rate wanted.
  float I = 0.5f * excess + k;
  if (next == kFlare) {
    I = std::clamp(I, 0.25f * L * D.y, 0.5f * L * D.y);
    headingError = std::clamp(headingError, -0.05f, 0.05f);
  } else if (!shortRunway) {
    // With k = 3 and an excess of 6.5 the wish 3.25 + 3 = 6.25 is cut to 4.5; the other end allows
    // a climb of 1.5. The minimum and maximum keep the bounds in order when k is negative.
    I = std::clamp(I, std::min(-0.5f * k, 1.5f * k), std::max(-0.5f * k, 1.5f * k));
  }
  steering.headingError = headingError;
  // 8. The pitch that gives it.
  pilotHeight = flight.height;
  // Positive downward, and looking half a second ahead through the acceleration, which damps the
  // correction.
  const float sink = -flight.worldSpeed.y - 0.5f * flight.acceleration.y;
  steering.pitchFromState = true;
  // Sinking too slowly lowers the nose: 4.5 wanted against 2.5 flown changes the pitch by -0.1.
  steering.pitchWish =
      std::clamp(flight.pitchSine - (I - sink) * 0.05f, -0.2f, next == kFlare ? 0.2f : 0.15f);
  // 9. A VTOL airplane sets down on a short runway hovering.
  if (shortRunway && type.VtolLevel() > 0 && R < 1.1f * L) {
    pilotSpeed = Interpolate(t, 400.0f, 900.0f, 0.3f, 1.0f) * L;
    const float q = ((pilotSpeed - R) * 0.5f - flight.forwardAcceleration) * 0.1f;
    // Pitch as a share of a quarter turn, nose up negative. Nine degrees up gives -0.1, so the
    // thrust vector wanted is 0.9 and the thrust still points straight up.
    const float tilt = -(2.0f / kPi) * std::asin(std::clamp(flight.pitchSine, -1.0f, 1.0f));
    thrustVectorWanted = tilt + 1.0f - q;
    pilotBrake = 1.0f;
    const float forwardThrust = thrust + q;
    const float liftThrust =
        thrust + ((-I - flight.worldSpeed.y) * 0.5f - flight.acceleration.y) * 0.1f;
    thrustWanted = forwardThrust + (liftThrust - forwardThrust) * PlaneState().thrustVector;
    if (!(R > L)) steering.pitchWish = 0.0f;
    rudderWanted = 0.0f;
    return next;
  }
  // 10. Thrust by the angle of attack, the brake once it is not wanted.
  thrustVectorWanted = 0.0f;
  // One degree above the landing angle of attack adds 0.2 to the present thrust. The second term
  // caps it by speed: at landing speed the cap is 0, and 1 faster makes it -0.4, which turns into
  // a brake of 0.4 below.
  thrustWanted = std::min((flight.angleOfAttack - type.landingAoa) * 57.295776f * 0.2f + thrust,
                          (L - R) * 0.4f);
  // Must come before the brake is derived: -1 becomes the full brake just above the runway.
  if (next == kFlare && flight.position.y - A.y < 2.5f) thrustWanted = -1.0f;
  pilotBrake = thrustWanted < 0.0f ? -thrustWanted : 0.0f;
  rudderWanted = 0.0f;
  return next;
}

AirplaneAuto::StateSteering AirplaneAuto::SteerStraightIn(const FlightReadings& flight) {
  using namespace airplane_landing;
  StateSteering steering;
  const VehicleWorld& world = CurrentVehicleWorld();
  const std::optional<AirfieldView> airfield = world.Airfield(world.BestAirport(
      flight.position, flight.orientation.Direction(), kAnySide, Type().VtolLevel() > 0));
  if (!HasApproach(airfield)) {
    planeState = flight.onLand ? kTakeOff : kFlying;
    return steering;
  }
  FlapsBySpeed(flight.forward, 1.75f);
  GearBySpeed(flight.forward, true);
  const int32_t next = LandingStep(flight, *airfield, steering);
  if (next == kRollOut) {
    HeadFor(flight, airfield->landingPoint - airfield->landingDirection * 700.0f);
    steering.headingError.reset();
    steering.turnLimit = 0.2f;
    thrustWanted = 0.0f;
    pilotSpeed = 0.0f;
    pilotBrake = 1.0f;
    planeState = kTakeOff;
  } else if (!StraightInPossible(true)) {
    // Too far off even for the relaxed limits, the landing is given up without a go-around.
    planeState = flight.onLand ? kTakeOff : kFlying;
  }
  return steering;
}

AirplaneAuto::StateSteering AirplaneAuto::SteerAirportState(const FlightReadings& flight,
                                                            float deltaT) {
  using namespace airplane_landing;
  StateSteering steering;
  const AirplaneType& type = Type();
  const float L = type.landingSpeed;
  const float R = flight.forward;
  const Vector3& P = flight.position;
  const VehicleWorld& world = CurrentVehicleWorld();
  const std::optional<AirfieldView> approach = ApproachAirfield();
  const bool taxiing = planeState == kTaxiIn || planeState == kTaxiOff;
  if (!taxiing && !HasApproach(approach)) {
    // Without an airport to land on there is nowhere to go: the airplane
    // flies on, or taxies off where it stands.
    planeState = flight.onLand ? kTaxiOff : kFlying;
    return steering;
  }
  const AirfieldView airfield = approach.value_or(AirfieldView{});
  const Vector3& A = airfield.landingPoint;
  const Vector3& D = airfield.landingDirection;
  const float landingHeading = HeadingOf(-D.x, -D.z);
  const Vector3 side = SideOf(D);
  const auto offsetTo = [&P](const Vector3& point) { return HorizontalDistance(point, P); };
  const auto headingTo = [&P](const Vector3& point) {
    return HeadingOf(point.x - P.x, point.z - P.z);
  };
  // The taxi paths of the airport nearest the airplane.
  const auto nearestAirfield = [&]() { return world.Airfield(world.NearestRunway(P)); };
  switch (planeState) {
    case kTaxiIn: {
      thrustVectorWanted = 0.0f;
      if (flight.onLand || R <= kTaxiFlyingSpeed) {
        const std::optional<AirfieldView> near = nearestAirfield();
        if (Taxi(near ? near->taxiIn : std::span<const Vector3>(), deltaT) ==
            TaxiResult::kEndReached) {
          planeState = kTakeOff;
        }
        steering.turnLimit = 0.4f;
        steering.elevatorDone = true;
      } else {
        planeState = kFlying;
      }
      break;
    }
    case kApproach: {
      autoThrust = true;
      thrustVectorWanted = 0.0f;
      // With a landing speed of 60 the pattern's first point lies 23 * 60 + 1400 = 2780 out on the
      // approach line.
      const float h = 23.0f * L + 1400.0f;
      const Vector3 T = A + D * h;
      const float o = std::clamp(AngleDifference(headingTo(T), landingHeading), -kHalfPi, kHalfPi);
      // Height beyond 500 above the path moves the aim further out: 1500 above it gives v = 1000
      // and 850 more to fly, which leaves room to descend.
      const float v = std::max(P.y - (A.y + D.y * h) - 500.0f, 0.0f);
      const Vector3 aim = T + side * (0.3f * h * o) + D * (0.85f * v);
      HeadFor(flight, aim);
      steering.turnLimit = 0.7f;
      pilotHeight = 100.0f;
      pilotSpeed = 2.0f * L;
      if (offsetTo(aim) < std::max(0.15f * h, 200.0f)) planeState = kApproachTurn;
      break;
    }
    case kApproachTurn: {
      autoThrust = true;
      thrustVectorWanted = 0.0f;
      const float h = 15.0f * L + 1000.0f;
      const Vector3 T = A + D * h;
      const float o = AngleDifference(headingTo(T), landingHeading);
      // Coming from the wrong side and already too close in, the airplane starts the pattern
      // again.
      if (std::fabs(o) > kHalfPi && (P - A).Dot(D) < 0.9f * h) {
        planeState = kApproach;
        break;
      }
      const float u = 0.1f * h;
      Vector3 aim = T + side * (u * o);
      aim.y = A.y + D.y * h + u * o * D.y;
      HeadFor(flight, aim);
      steering.turnLimit = 0.7f;
      pilotHeight = 120.0f;
      pilotSpeed = type.hasAirBrake && offsetTo(aim) > 0.25f * h ? 1.5f * L : 1.2f * L;
      if (offsetTo(aim) < std::max(u, 100.0f))
        planeState = P.y - aim.y < 300.0f ? kApproachDescent : kApproach;
      break;
    }
    case kApproachDescent: {
      autoThrust = true;
      thrustVectorWanted = 0.0f;
      const Vector3 aim = A + D * 1000.0f;
      HeadFor(flight, aim);
      steering.turnLimit = 0.5f;
      const float t = (P - A).Dot(D);
      const float glide = A.y + std::clamp(D.y * t + 1.5f, 0.0f, 92.0f) - flight.surface;
      // The wanted height moves at most 20 from the present one: a glide height of 71.5 at height
      // 120 asks for 100. The outer limits of 40 and 300 come last and win.
      pilotHeight = std::clamp(std::clamp(glide, flight.height - 20.0f, flight.height + 20.0f),
                               40.0f, 300.0f);
      pilotSpeed = L;
      if (offsetTo(aim) > 200.0f) {
        if (t < 800.0f) planeState = kApproach;
      } else {
        const Vector3 dir = flight.orientation.Direction();
        const float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
        const float towardRunway = flat > 0.0f ? (dir.x * D.x + dir.z * D.z) / flat : 0.0f;
        // The direction points away from the runway, so a value below -0.7 means flying toward it
        // within about 45 degrees.
        planeState = R < 2.0f * L && towardRunway < -0.7f ? kFinal : kApproach;
      }
      break;
    }
    case kFinal:
    case kFlare:
      // Returns past the common ending below, because LandingStep fills in the steering itself.
      pilotFlaps = 2;
      pilotGear = true;
      planeState = LandingStep(flight, airfield, steering);
      return steering;
    case kRollOut: {
      // The nozzles keep their position until the thrust has fallen to 0.2, so that strong thrust
      // is not swung forward along the runway.
      thrustVectorWanted = thrust <= 0.2f ? 0.0f : PlaneState().thrustVector;
      autoSteer = true;
      autoThrust = true;
      HeadFor(flight, A - D * 700.0f);
      steering.turnLimit = 0.2f;
      thrustWanted = 0.0f;
      pilotSpeed = 0.0f;
      pilotBrake = 1.0f;
      steering.pitchFromState = true;
      steering.pitchWish = 0.0f;
      if (std::fabs(R) < 20.0f && std::fabs(R) < 0.5f * L && PlaneState().thrustVector <= 0.2f) {
        pilotFlaps = 0;
        planeState = kTaxiOff;
      }
      break;
    }
    case kGoAround: {
      thrustVectorWanted = 0.0f;
      pilotHeight = std::max(std::fabs(R) * 1.5f - 30.0f, 10.0f);
      pilotSpeed = L;
      Vector3 aim = A - D * 700.0f;
      aim.y = A.y - 700.0f * D.y;
      HeadFor(flight, aim);
      steering.turnLimit = 0.5f;
      // The second test is true once the airplane has passed the aim, 700 beyond the landing
      // point.
      if (P.y - aim.y > 500.0f || (aim - P).Dot(D) > 0.0f) planeState = kApproach;
      break;
    }
    case kTaxiOff: {
      thrustVectorWanted = 0.0f;
      if (flight.onLand || R <= kTaxiFlyingSpeed) {
        const std::optional<AirfieldView> near = nearestAirfield();
        // A parked object in the way ends the taxi as well as the end of the path does; in kTaxiIn
        // the airplane waits instead.
        if (Taxi(near ? near->taxiOff : std::span<const Vector3>(), deltaT) !=
            TaxiResult::kMoving) {
          EngineOffByPilot();
          OnEventWithScalar(kLandedStoppedEvent, AirportIndexHere());
          planeState = kTaxiIn;
        } else if (type.VtolLevel() == 3) {
          planeState = kTaxiIn;
        }
        steering.turnLimit = 0.4f;
        elevatorWanted = 0.0f;
        steering.elevatorDone = true;
      } else {
        planeState = kFlying;
      }
      break;
    }
    default:
      return steering;
  }
  rudderWanted = 0.0f;
  steering.surfacesAlways = true;
  return steering;
}
