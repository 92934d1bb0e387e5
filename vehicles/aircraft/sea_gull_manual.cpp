// A player steering a sea gull that serves as his camera body: his flying
// keys turn it, speed it up and make it climb or descend, it lands when he
// brings it down and takes off when he lifts it, "Fire" makes it call, and
// his aim and look keys turn its look. Only his own input reaches it.

#include <algorithm>
#include <cmath>

#include "core/math/matrix3.h"
#include "core/math/scalar.h"
#include "entities/entity_world.h"
#include "game/characters/input_actions.h"
#include "network/manager/network_input.h"
#include "vehicles/aircraft/sea_gull.h"

namespace sea_gull_manual {
namespace {

constexpr float kMaxLookPitch = 1.4707963f;
constexpr float kMaxLookYaw = 2.0734513f;
constexpr float kLookRate = 2.0f;
constexpr float kHighest = 250.0f;

float MoveToward(float value, float target, float step) {
  return value + std::clamp(target - value, -step, step);
}

// A key let go leaves the height where the bird's climb takes it.
void ReleaseHeight(float key, bool& holding, float& pilotHeight, float height, float climb) {
  if (key > 0.0f || !holding) return;
  holding = false;
  pilotHeight = height + climb;
}

// The height a held key makes: from where the bird is once pressed, then
// rising (or falling) faster the harder it is held.
void HoldHeight(float key, float sign, bool& holding, float& pilotHeight, float height,
                float deltaT) {
  if (!(key > 0.0f)) return;
  if (!holding) pilotHeight = height;
  holding = true;
  pilotHeight += sign * deltaT * 10.0f * std::min(std::max(1.0f, 30.0f * key) - 1.0f, 1.5f);
}

}  // namespace
}  // namespace sea_gull_manual

void SeaGullAuto::ManualPilot(InputInterface& input, int32_t inputFrame, bool hasControl,
                              float deltaT) {
  using namespace sea_gull_manual;
  namespace ia = input_action;
  if (inputFrame == lastInputFrame_) return;
  lastInputFrame_ = inputFrame;
  const auto pair = [&input](int32_t positive, int32_t negative) {
    return input.Analog(positive) - input.Analog(negative);
  };
  const EntityVisualState& visual = CurrentState();
  const Matrix3 orientation = visual.Orientation();
  pilotSpeed.x = 0.0f;
  pilotSpeed.y = 0.0f;
  const float lookRight = hasControl ? pair(ia::kAimRight, ia::kAimLeft) : 0.0f;
  const float lookUp = hasControl ? pair(ia::kAimUp, ia::kAimDown) : 0.0f;
  const float cyclic = pair(ia::kHeliCyclicRight, ia::kHeliCyclicLeft);
  const float turn = std::clamp(pair(ia::kHeliRudderRight, ia::kHeliRudderLeft) * 2.0f +
                                    (pair(ia::kHeliRight, ia::kHeliLeft) * 3.0f + cyclic) * 0.8f,
                                -3.0f, 3.0f);
  float boost = input.Analog(ia::kSeagullFastForward);
  if (input.Analog(ia::kVehicleTurbo) > 0.5f)
    boost = std::clamp(boost + input.Analog(ia::kSeagullForward), 0.0f, 1.0f);
  const float forward =
      boost + input.Analog(ia::kSeagullForward) * 1.5f - input.Analog(ia::kSeagullBack) * 0.75f;
  // The directional look keys' offset belongs to a drawing client's view;
  // a bird steered here looks by the aim and the held look keys alone.
  UpdateLook(input, deltaT, lookRight, lookUp, 0.0f);
  const Vector3 direction = orientation.Direction();
  const float heading = std::atan2(direction.x, direction.z);
  if (std::fabs(turn) > 0.001f) {
    pilotHeading = heading + turn;
    turning_ = true;
  } else if (turning_) {
    // Let go, it holds the heading its turn carries it to.
    pilotHeading = heading + AngularVelocity().y * 0.2f;
    turning_ = false;
  }
  pilotSpeed.z = std::clamp(forward * 15.0f, -0.5f, 20.0f);
  pilotSpeed.x = cyclic * 15.0f + pair(ia::kHeliLeft, ia::kHeliRight) * 15.0f;
  const Vector3 at = visual.Position();
  const float height = at.y - SurfaceAt(at.x, at.z);
  const float climb = visual.Speed().y;
  // Let go first: a bird switched from sinking to climbing in one frame
  // climbs from where it is.
  const float up = input.Analog(ia::kSeagullUp);
  const float down = input.Analog(ia::kSeagullDown);
  ReleaseHeight(up, climbing_, pilotHeight, height, climb);
  ReleaseHeight(down, descending_, pilotHeight, height, climb);
  HoldHeight(up, 1.0f, climbing_, pilotHeight, height, deltaT);
  HoldHeight(down, -1.0f, descending_, pilotHeight, height, deltaT);
  if (input.Digital(ia::kFire) != 0) {
    const Time now = CurrentEntityWorld().GetGameTime();
    if (nextSingTime > now.AddSeconds(1.0f)) nextSingTime = now.AddSeconds(0.1f);
  }
  const float fastest = std::max(pilotSpeed.Size(), visual.ModelSpeed().Size());
  pilotHeight = std::clamp(pilotHeight, std::min(0.33f * fastest - 1.0f, 2.0f) - 0.05f, kHighest);
  if (pilotHeight < 0.2f && height < 0.5f) {
    rpmWanted = 0.0f;
    pilotSpeed = Vector3(0.0f, 0.0f, 0.0f);
  } else if (pilotHeight > 0.4f && rpmWanted < 0.5f) {
    rpmWanted = 1.0f;
    pilotSpeed = Vector3(0.0f, 0.0f, 1.0f);
  }
}

void SeaGullAuto::UpdateLook(InputInterface& input, float deltaT, float right, float up,
                             float directionOffset) {
  using namespace sea_gull_manual;
  namespace ia = input_action;
  lookPitchWanted_ = std::clamp(lookPitchWanted_ + std::clamp(up, -2.0f, 2.0f) * deltaT,
                                -kMaxLookPitch, kMaxLookPitch);
  lookYawWanted_ = std::clamp(lookYawWanted_ - std::clamp(right, -2.0f, 2.0f) * deltaT,
                              -kMaxLookYaw, kMaxLookYaw);
  float pitch =
      lookPitchWanted_ + (input.Analog(ia::kLookUpCont) - input.Analog(ia::kLookDownCont)) * kPi;
  float yaw = lookYawWanted_ +
              (input.Analog(ia::kLookLeftCont) - input.Analog(ia::kLookRightCont)) * kPi +
              directionOffset;
  pitch = std::clamp(pitch, -kMaxLookPitch, kMaxLookPitch);
  yaw = std::clamp(yaw, -kMaxLookYaw, kMaxLookYaw);
  if (GetDamage() >= 1.0f) {
    pitch = 0.0f;
    yaw = 0.0f;
  }
  lookPitch_ = MoveToward(lookPitch_, pitch, kLookRate * deltaT);
  lookYaw_ = MoveToward(lookYaw_, yaw, kLookRate * deltaT);
}

Vector3 SeaGullAuto::LookDirection() const {
  Matrix3 pitch;
  pitch.SetRotationX(-lookPitch_);
  Matrix3 yaw;
  yaw.SetRotationY(lookYaw_);
  return CurrentState().Orientation() * (yaw * (pitch * Vector3(0.0f, 0.0f, 1.0f)));
}

Matrix3 SeaGullAuto::LookOrientation() const {
  Matrix3 look;
  look.SetDirectionAndUp(LookDirection(), Vector3(0.0f, 1.0f, 0.0f));
  return look;
}
