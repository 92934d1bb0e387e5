// A player's controls of an airplane: the rudder, roll and pitch axes
// straight onto the wishes, and a throttle that sets the autopilot's
// speed (or an analog thrust and brake that set them directly, whichever
// moved last).

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "entities/person.h"
#include "game/characters/input_actions.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "vehicles/aircraft/airplane_auto.h"

namespace airplane_input {
namespace {

constexpr float kChange = 0.1f;

float Read(InputInterface& input, int32_t action) {
  const float value = input.Analog(action);
  return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

float Axis(InputInterface& input, int32_t positive, int32_t negative) {
  return std::clamp(Read(input, positive) - Read(input, negative), -1.0f, 1.0f);
}

}  // namespace
}  // namespace airplane_input

void AirplaneAuto::ApplyDriverInput(Person& unit, float deltaT) {
  // The server flies a player's airplane from his replayed input; only the
  // unit in control's own player flies it.
  if (!CurrentObjectNetwork().IsServer()) return;
  if (&unit != ControllerUnit()) return;
  ManualControl(NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit.RemotePlayer()), deltaT);
}

void AirplaneAuto::ResetDriverControls(Person& /*unit*/, float /*deltaT*/) {
  // The autopilot holds what the player left it.
  autoSteer = true;
  autoHeight = true;
  autoHeading = true;
  autoThrust = true;
  pilotDive = 1.0f;
}

void AirplaneAuto::ManualControl(InputInterface& input, float deltaT) {
  using namespace airplane_input;
  namespace ia = input_action;
  const AirplaneType& type = Type();
  // On an approach the autopilot keeps flying.
  if (planeState >= kApproach && planeState <= kStraightIn) {
    reactionTime = 0.9f;
    autoSteer = true;
    autoHeight = true;
    autoHeading = true;
    rudderWanted = 0.0f;
    pilotDive = 1.0f;
    return;
  }
  reactionTime = 0.5f;
  pilotDive = 1.0f;
  autoSteer = false;
  autoHeight = false;
  autoHeading = false;
  pilotBank = 0.0f;
  const float rudder = Axis(input, ia::kHeliRudderRight, ia::kHeliRudderLeft);
  const float roll = Axis(input, ia::kHeliRight, ia::kHeliLeft);
  const float pitch = Axis(input, ia::kHeliForward, ia::kHeliBack);
  rudderWanted = rudder;
  aileronWanted = std::clamp(0.25f * rudder + roll, -1.0f, 1.0f);
  elevatorWanted = 4.5f * pitch;
  pilotSide = 0.0f;

  const float throttle = Axis(input, ia::kHeliUp, ia::kHeliDown);
  const float analogThrust = std::clamp(Read(input, ia::kHeliThrottlePos), 0.0f, 1.0f);
  const float analogBrake = std::clamp(Read(input, ia::kHeliThrottleNeg), 0.0f, 1.0f);
  const Time now = GlobalGameTime;
  if (std::fabs(throttle - throttleValue_) > kChange) {
    throttleValue_ = throttle;
    throttleTime_ = now;
  }
  const float pair = analogThrust - analogBrake;
  if (std::fabs(pair - thrustPairValue_) > kChange) {
    thrustPairValue_ = pair;
    thrustPairTime_ = now;
  }
  if (throttleTime_ >= thrustPairTime_) {
    autoThrust = true;
  } else {
    autoThrust = false;
    thrustWanted = analogThrust;
    pilotBrake = analogBrake;
  }
  if (throttle > 0.0f && engineOff) EngineOn();

  const float R = PlaneState().ModelSpeed().z;
  const float L = type.landingSpeed;
  if (vtolMode && type.vtol > 0) {
    pilotSpeed = R;
    pilotClimb = 5.0f * throttle;
  } else {
    pilotClimb = 5.0f * throttle * Interpolate(R, 0.75f * L, 1.25f * L, 1.0f, 0.0f);
    if (throttle < 0.1f && pilotSpeed < 5.0f) pilotSpeed = 0.0f;
    // While the throttle is held the wanted speed changes from the speed
    // flown when it was first pushed or pulled.
    const bool pushed = throttle > kChange;
    const bool pulled = throttle < -kChange;
    if ((pushed && !throttlePushed_) || (pulled && !throttlePulled_)) pilotSpeed = R;
    throttlePushed_ = pushed;
    throttlePulled_ = pulled;
    if (pushed || pulled) pilotSpeed += 20.0f * deltaT * throttle;
  }
  pilotSpeed = std::clamp(std::isfinite(pilotSpeed) ? pilotSpeed : 0.0f, -10.0f, type.MaxSpeedMs() * 1.5f);
  pilotHeight = std::clamp(std::isfinite(pilotHeight) ? pilotHeight : 0.0f, 0.0f, kMaxManualHeight);
  if (planeState == kTaxiIn || planeState == kTaxiOff) planeState = kTakeOff;
}
