/*
 * Replays a remote car's received history as controls and corrections, and pulls a locally
 * predicted body towards its ring of states. InterpolateRemoteState picks the playback time,
 * steers by the state ahead of it, replays engine and brake through ApplyHistoryControls, and
 * files a pending correction only when the car has strayed. Its order matters: each lookup starts
 * from the playback time, and the replayed forces decide both the playback rate and whether a
 * correction is due. EOnSimulate is a separate path that passes the body through PredictedBodyRing
 * and writes it back.
 */
#include "vehicles/ground/car_driving_correction.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/math/quaternion.h"
#include "core/math/scalar.h"
#include "network/manager/remote_states_history.h"
#include "objects/object_network.h"
#include "vehicles/ground/car.h"
#include "vehicles/ground/car_visual_state.h"

namespace car_driving_correction {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kLeastAxleMove = 0.1f;
constexpr float kLeastRatio = 1.2f;
constexpr float kMostRatio = 2.0f;

Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }

float FlatSize(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The ratio of the leading axle's move to the other's, held to 1.2 ... 2.0;
// 1.2 when the other does not move.
float LeadRatio(float leading, float other) {
  if (other == 0.0f) return kLeastRatio;
  return std::clamp(leading / other, kLeastRatio, kMostRatio);
}

}  // namespace
}  // namespace car_driving_correction

float HeadingAngleBetween(const Vector3& a, const Vector3& b) {
  using car_driving_correction::kPi;
  // Headings lie in -pi ... pi, so two on either side of the seam can differ by nearly a full
  // turn; the loops below bring such a result back to the short way round.
  float angle = AngleDifference(std::atan2(a.x, a.z), std::atan2(b.x, b.z));
  while (angle > kPi) angle -= 2.0f * kPi;
  while (angle < -kPi) angle += 2.0f * kPi;
  return angle;
}

float SteeringTowards(const Vector3& front, const Vector3& back, const Vector3& forward, bool reversing,
                      float steeringAngleMax) {
  using namespace car_driving_correction;
  const float f = FlatSize(front);
  const float b = FlatSize(back);
  // Written as a negated "greater than" so that a NaN size also gives 0. Past this line both sizes
  // are above 0.1, so the ratios below never divide by zero.
  if (!(f > kLeastAxleMove && b > kLeastAxleMove) || steeringAngleMax == 0.0f) return 0.0f;
  Vector3 direction = Flat(forward);
  const float size = FlatSize(direction);
  if (size > 0.0f) direction = direction * (1.0f / size);
  // When reversing, the axles move against the forward axis; without the flip both angles would
  // come out near pi.
  if (reversing) direction = direction * -1.0f;
  const float backWeight = reversing ? LeadRatio(b, f) : 1.0f;
  const float frontWeight = reversing ? 1.0f : LeadRatio(f, b);
  // The front axle's angle steers towards its move and the back axle's against it, so equal angles
  // cancel but for the lead weight. Driving forwards with both moves 0.2 rad off, equal sizes and
  // a largest angle of 0.5: (0.2 * 1.2 - 0.2) / 0.5 = 0.08. The result is not clamped here.
  return (HeadingAngleBetween(Flat(front), direction) * frontWeight +
          HeadingAngleBetween(direction, Flat(back)) * backWeight) /
         steeringAngleMax;
}

bool OwnerControlsAt(const CarDataHistory& history, int32_t time, OwnerControls& controls) {
  float engine = 0.0f;
  float brake = 0.0f;
  int32_t steering = 0;
  // On failure `controls` keeps what the caller had in it.
  if (!history.GetCarData(time, engine, brake, steering)) return false;
  controls.engineForce = engine;
  controls.brakeForce = brake;
  const float turn = std::bit_cast<float>(steering);
  // A held integer can be the bit pattern of an infinity or NaN, which must not reach the wheels.
  controls.steering = std::isfinite(turn) ? turn : 0.0f;
  return true;
}

OwnerControls OwnerControlsOfUpdate(float thrustWanted, float turnWanted, int32_t gearDirection,
                                    float driveForceCeiling, float brakeForceMax) {
  OwnerControls controls;
  // Negative thrust is held to 0 and so counts as braking below; the gear alone gives the force
  // its sign. Thrust 0.5 under a ceiling of 8000 in reverse gives -4000 and no brake; thrust 1 in
  // neutral gives neither force nor brake.
  const float thrust = std::isfinite(thrustWanted) ? std::clamp(thrustWanted, 0.0f, 1.0f) : 0.0f;
  const float ceiling = std::isfinite(driveForceCeiling) ? std::max(driveForceCeiling, 0.0f) : 0.0f;
  const float direction = gearDirection > 0 ? 1.0f : gearDirection < 0 ? -1.0f : 0.0f;
  controls.engineForce = thrust * ceiling * direction;
  controls.brakeForce = thrust > 0.0f ? 0.0f : brakeForceMax;
  controls.steering = std::isfinite(turnWanted) ? std::clamp(turnWanted, -1.0f, 1.0f) : 0.0f;
  return controls;
}

void RecordOwnerControls(CarDataHistory& history, int32_t time, const OwnerControls& controls) {
  history.AddCarData(time, controls.engineForce, controls.brakeForce, std::bit_cast<int32_t>(controls.steering));
}

void PredictedBodyRing::Record(const PredictedBodyState& state) {
  // The oldest state is dropped from the front, so index 0 stays the oldest and each index moves
  // down by one once the ring is full.
  if (states_.size() >= kCapacity) states_.erase(states_.begin());
  states_.push_back(state);
}

void PredictedBodyRing::CorrectBody(PredictedBodyState& body) {
  if (states_.empty()) return;
  // A copy, since the loop at the end rewrites the ring's own newest state.
  const PredictedBodyState newest = states_.back();
  const Vector3 offset = newest.position - body.position;
  body.velocity = newest.velocity;
  body.angularVelocity = newest.angularVelocity;
  // After a snap the body equals the newest state, so the ring needs no move.
  if (offset.SquaredSize() >= kSnapDistance * kSnapDistance) {
    body.orientation = newest.orientation;
    body.position = newest.position;
    return;
  }
  // Equal orientations are taken as they are, without the round trip through quaternions and its
  // rounding.
  const Matrix3 turned =
      body.orientation == newest.orientation
          ? newest.orientation
          : QuaternionSlerp(QuaternionFromMatrix(body.orientation), QuaternionFromMatrix(newest.orientation), kBlend)
                .ToMatrix();
  body.orientation = turned;
  // With an offset of 1 m the body moves 0.1 m and the ring is shifted back by 0.9 m, so both meet
  // at 0.1 m.
  body.position = body.position + offset * kBlend;
  // What remains between the corrected body and the newest state: the ring
  // is moved and turned back by it, so that the newest state is the body.
  const Vector3 shift = offset * -(1.0f - kBlend);
  // The transpose is the inverse only for a pure rotation, so the states' orientations must carry
  // no scale. `remaining` times the newest orientation gives `turned`, which is why it is applied
  // from the left.
  Matrix3 newestInverse;
  newestInverse.SetTransposed(newest.orientation);
  const Matrix3 remaining = turned * newestInverse;
  for (PredictedBodyState& state : states_) {
    state.position = state.position + shift;
    state.orientation = remaining * state.orientation;
  }
}

namespace car_driving_correction {
namespace {

// The share of the replayed engine force the throttle's integral starts at.
constexpr float kEngineIntegralShare = 0.85f;
// No state is older than this time stamp.
constexpr int32_t kInvalidTime = -2147483647;
// Below this history time the playback is not looked for again.
constexpr int32_t kResyncFromMs = 10;
// How far ahead on the owner's path the steering aims.
constexpr int32_t kSteeringLookAheadMs = 420;
constexpr float kUnsyncedEngineBoost = 1.2f;
constexpr float kUnsyncedPushingRate = 0.25f;
constexpr float kDriftWithServer = 5.0f;
constexpr float kDriftWithoutServer = 10.0f;
// Both limits are compared with the height of the up axis, the cosine of the tilt: below 0.6 is
// tipped by more than about 53 degrees, above 0.8 by less than about 37.
constexpr float kOverturned = 0.6f;
constexpr float kUpright = 0.8f;
constexpr float kMostCorrectionSpeed = 2.0f;
// A car only shown loses this share of its speed when nothing was found.
constexpr float kShownSpeedKept = 0.6f;

// Limits each axis on its own, so the result can be longer than `limit` and point another way.
Vector3 ClampEach(const Vector3& v, float limit) {
  return Vector3(std::clamp(v.x, -limit, limit), std::clamp(v.y, -limit, limit), std::clamp(v.z, -limit, limit));
}

// An element by element difference, not a rotation: all zeros when the two are equal.
Matrix3 Difference(const Matrix3& a, const Matrix3& b) {
  Matrix3 result;
  for (int i = 0; i < 9; ++i) result.m[i] = a.m[i] - b.m[i];
  return result;
}

}  // namespace
}  // namespace car_driving_correction

// Replays the owner's forces at the playback time plus `timeOffset` seconds. Without usable car
// data it returns early and the control fields stay as they were.
void Car::ApplyHistoryControls(float timeOffset, bool takeSteering) {
  using namespace car_driving_correction;
  const RemoteStatesHistory* const history = GetRemoteStatesHistory();
  if (history == nullptr || !history->IsKindOf(RemoteStatesHistory::Kind::CarData)) return;
  const int32_t newest = history->NewestTime();
  // Once playback has passed the newest entry, old controls are not replayed any further.
  if (newest < history->PlaybackTime() || newest <= kInvalidTime) return;
  const int32_t at = history->PlaybackTime() + static_cast<int32_t>(std::lrint(timeOffset * 1000.0f));
  OwnerControls owner;
  if (!OwnerControlsAt(static_cast<const CarDataHistory&>(*history), at, owner)) return;
  engineForce = owner.engineForce;
  brakeForce = owner.brakeForce;
  pilotBrake = owner.brakeForce > 0.0f;
  engineForceIntegral = kEngineIntegralShare * owner.engineForce;
  if (takeSteering) turnWanted = owner.steering;
}

void Car::EOnSimulate(zrn::Entity* other, float timeSlice) {
  TankOrCar::EOnSimulate(other, timeSlice);
  // Only a client whose own player drives the car with local physics is corrected; the base step
  // has already run for every car.
  if (CurrentObjectNetwork().IsServer() || !driverPhysicsLocal || !DrivenByThisMachinesPlayer()) return;
  if (predictedRing_.Empty()) return;
  CarVisualState& state = CarState();
  PredictedBodyState body;
  body.orientation = state.Orientation();
  body.position = state.Position();
  body.velocity = state.Speed();
  body.angularVelocity = AngularVelocity();
  predictedRing_.CorrectBody(body);
  Matrix4 placed;
  placed.orientation = body.orientation;
  placed.position = body.position;
  SetTransform(placed);
  state.SetSpeed(body.velocity);
  // The angular velocity goes in with the corrected orientation, so it is set after the body has
  // been turned.
  SetAngularVelocity(body.angularVelocity, body.orientation);
}

// Cars that are local or only shown take the base interpolation and its result. A remote car with
// local physics always gets false: its transform is not set here, and corrections go through the
// pending state instead.
bool Car::InterpolateRemoteState(float deltaT, EntityVisualState& target) {
  using namespace car_driving_correction;
  const bool local = IsLocal();
  if (local || !driverPhysicsLocal) {
    const bool set = TankOrCar::InterpolateRemoteState(deltaT, target);
    ApplyHistoryControls(0.0f, !local);
    // Applied on each call that finds nothing, so the speed dies away: 10, 6, 3.6.
    if (!driverPhysicsLocal && !set) target.SetSpeed(target.Speed() * kShownSpeedKept);
    return set;
  }
  RemoteStatesHistory* const history = GetRemoteStatesHistory();
  if (history == nullptr) return false;
  bool synced = true;
  // Playback follows the place where the car is rather than the clock. Before the first 10 ms have
  // been played the car counts as synced without a search.
  if (history->PlaybackTime() > kResyncFromMs) {
    int32_t nearest = 0;
    synced = history->TimeNearPosition(target.Position(), history->PlaybackTime(), nearest);
    if (synced) history->SetPlaybackTime(nearest);
  }
  const Matrix4 now = target.Transform();
  Matrix4 ahead = kIdentityMatrix4;
  // Stays 0, wheels straight, when the history has no state that far ahead.
  turnWanted = 0.0f;
  if (history->GetStateAt(history->PlaybackTime() + kSteeringLookAheadMs, ahead.orientation, ahead.position)) {
    const Vector3 front = ahead.TransformPoint(frontAxleCentre) - now.TransformPoint(frontAxleCentre);
    const Vector3 back = ahead.TransformPoint(backAxleCentre) - now.TransformPoint(backAxleCentre);
    turnWanted = SteeringTowards(front, back, now.orientation.Direction(), target.ModelSpeed().z < 0.0f,
                                 steeringAngleMax);
  }
  // Steering is not taken from the history, as that would overwrite the value just worked out from
  // the path.
  ApplyHistoryControls(deltaT, false);
  if (!synced) engineForce *= kUnsyncedEngineBoost;
  // True when the engine gives no force or the brake is on, despite the name.
  const bool pushing = engineForce == 0.0f || brakeForce > 0.0f;
  Matrix4 owner = kIdentityMatrix4;
  // An unsynced car under engine force plays the history at a quarter of the pace: a step of 0.04
  // s passes on 0.01 s.
  const float rate = synced || pushing ? 1.0f : kUnsyncedPushingRate;
  const bool hasOwner = history->Interpolate(deltaT * rate, owner.orientation, owner.position, true);
  bool due = false;
  if (hasOwner) {
    const float drift = CurrentObjectNetwork().IsServer() ? kDriftWithServer : kDriftWithoutServer;
    const float up = now.orientation.Up().y;
    const float ownerUp = owner.orientation.Up().y;
    // Due when braking without engine force, when too far from the owner's place, when one of the
    // two is tipped over and the other upright, or when off land.
    due = (engineForce == 0.0f && brakeForce != 0.0f) ||
          (owner.position - now.position).SquaredSize() > drift * drift ||
          (up < kOverturned && ownerUp > kUpright) || (ownerUp < kOverturned && up > kUpright) || !IsOnLand();
  }
  if (due && contactTimer == 0.0f) {
    PendingRemoteState& pending = MakePendingRemote();
    pending.transform = owner;
    const Vector3 offset = owner.position - now.position;
    // The speed that would close the gap in one step, then capped: 6 m in 0.05 s asks for 120 and
    // is cut to 2. A zero step gives no speed instead of a division by zero.
    Vector3 velocity = deltaT > 0.0f ? offset * (1.0f / deltaT) : Vector3();
    if (velocity.SquaredSize() > kMostCorrectionSpeed * kMostCorrectionSpeed) {
      velocity = velocity * (kMostCorrectionSpeed / velocity.Size());
    }
    pending.speed = velocity;
    pending.angVelocity = Vector3();
    pending.time = history->PlaybackTime();
    pending.posError = offset;
    // For a standing car 6 m off along x this is 2 + 1 = 3: the capped speed plus the offset held
    // to 1 m on each axis.
    pending.speedError = velocity - target.Speed() + ClampEach(offset, 1.0f);
    pending.orientationError = Difference(owner.orientation, now.orientation);
    return false;
  }
  // An earlier pending state is left in place while the car drives unsynced or the history is
  // empty. Otherwise it is dropped, also when a correction is due but the contact timer is
  // running.
  if (!due && contactTimer == 0.0f && ((!synced && !pushing) || history->IsEmpty())) return false;
  ClearPendingRemoteTransform();
  return false;
}
