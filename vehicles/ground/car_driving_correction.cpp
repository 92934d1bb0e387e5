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
  if (!(f > kLeastAxleMove && b > kLeastAxleMove) || steeringAngleMax == 0.0f) return 0.0f;
  Vector3 direction = Flat(forward);
  const float size = FlatSize(direction);
  if (size > 0.0f) direction = direction * (1.0f / size);
  if (reversing) direction = direction * -1.0f;
  const float backWeight = reversing ? LeadRatio(b, f) : 1.0f;
  const float frontWeight = reversing ? 1.0f : LeadRatio(f, b);
  return (HeadingAngleBetween(Flat(front), direction) * frontWeight +
          HeadingAngleBetween(direction, Flat(back)) * backWeight) /
         steeringAngleMax;
}

bool OwnerControlsAt(const CarDataHistory& history, int32_t time, OwnerControls& controls) {
  float engine = 0.0f;
  float brake = 0.0f;
  int32_t steering = 0;
  if (!history.GetCarData(time, engine, brake, steering)) return false;
  controls.engineForce = engine;
  controls.brakeForce = brake;
  const float turn = std::bit_cast<float>(steering);
  controls.steering = std::isfinite(turn) ? turn : 0.0f;
  return true;
}

void PredictedBodyRing::Record(const PredictedBodyState& state) {
  if (states_.size() >= kCapacity) states_.erase(states_.begin());
  states_.push_back(state);
}

void PredictedBodyRing::CorrectBody(PredictedBodyState& body) {
  if (states_.empty()) return;
  const PredictedBodyState newest = states_.back();
  const Vector3 offset = newest.position - body.position;
  body.velocity = newest.velocity;
  body.angularVelocity = newest.angularVelocity;
  if (offset.SquaredSize() >= kSnapDistance * kSnapDistance) {
    body.orientation = newest.orientation;
    body.position = newest.position;
    return;
  }
  const Matrix3 turned =
      body.orientation == newest.orientation
          ? newest.orientation
          : QuaternionSlerp(QuaternionFromMatrix(body.orientation), QuaternionFromMatrix(newest.orientation), kBlend)
                .ToMatrix();
  body.orientation = turned;
  body.position = body.position + offset * kBlend;
  // What remains between the corrected body and the newest state: the ring
  // is moved and turned back by it, so that the newest state is the body.
  const Vector3 shift = offset * -(1.0f - kBlend);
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

}  // namespace
}  // namespace car_driving_correction

void Car::ApplyHistoryControls(float timeOffset, bool takeSteering) {
  using namespace car_driving_correction;
  const RemoteStatesHistory* const history = GetRemoteStatesHistory();
  if (history == nullptr || !history->IsKindOf(RemoteStatesHistory::Kind::CarData)) return;
  const int32_t newest = history->NewestTime();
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
  SetAngularVelocity(body.angularVelocity, body.orientation);
}
