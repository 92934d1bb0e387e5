// The driver's input: one throttle for both engines, a heading change
// from the wheel keys, a turn from the steering keys that pulls the
// engines apart, and the brake and engine start that follow from them.

#include <algorithm>
#include <cmath>

#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "game/characters/input_actions.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "vehicles/water/ship.h"

namespace ship_input {
namespace {

constexpr float kMinThrustWanted = -0.5f;
constexpr float kMaxThrustWanted = 1.0f;
// Below this sum of the engines' targets, and this forward speed, the
// driver's boat holds its brake.
constexpr float kIdleTargets = 0.1f;
constexpr float kBrakeSpeed = 4.0f;

}  // namespace
}  // namespace ship_input

float Ship::DriverAnalog(InputInterface& input, int32_t action) {
  const float value = input.Analog(action);
  return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

void Ship::ApplyDriverInput(Person& unit, float deltaT) {
  // The server steers its boats from the drivers' replayed input; only the
  // driver's own player steers.
  if (!CurrentObjectNetwork().IsServer()) return;
  if (&unit != GetDriverBrain()) return;
  ApplyDriverControls(NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit.RemotePlayer()), deltaT);
}

void Ship::ApplyDriverControls(InputInterface& input, float deltaT) {
  using namespace ship_input;
  namespace ia = input_action;
  WakeUp();
  const float forward = DriverAnalog(input, ia::kCarForward);
  const float back = DriverAnalog(input, ia::kCarBack);
  const float slow = DriverAnalog(input, ia::kCarSlowForward);
  const float turbo = DriverAnalog(input, ia::kVehicleTurbo) > 0.5f ? std::clamp(forward, 0.0f, 1.0f) : 0.0f;
  const float throttle =
      static_cast<float>((forward - back) * 0.75f + turbo + static_cast<double>(slow) * 0.33);
  thrustLWanted = throttle;
  thrustRWanted = throttle;

  const float wheel = 3.0f * (DriverAnalog(input, ia::kCarWheelRight) - DriverAnalog(input, ia::kCarWheelLeft));
  if (std::fabs(wheel) > 0.01f) lastWheelInputTime = GlobalGameTime;
  turnSpeedWanted = std::clamp(turnSpeedWanted + 0.25f * wheel * deltaT, -1.0f, 1.0f);

  // The driver looks around by the aim keys, within the pilot's view.
  if (const EntityAIType* const type = GetAIType(); type != nullptr && Driver() != nullptr) {
    const float aimX = DriverAnalog(input, ia::kCarAimRight) - DriverAnalog(input, ia::kCarAimLeft);
    const float aimY = DriverAnalog(input, ia::kCarAimUp) - DriverAnalog(input, ia::kCarAimDown);
    ApplyLookInput(aimX, aimY, deltaT, type->ViewPilot(), Driver());
  }

  const float turn = 3.0f * (DriverAnalog(input, ia::kCarRight) - DriverAnalog(input, ia::kCarLeft));
  thrustLWanted = std::clamp(thrustLWanted - turn, kMinThrustWanted, kMaxThrustWanted);
  thrustRWanted = std::clamp(thrustRWanted + turn, kMinThrustWanted, kMaxThrustWanted);

  const float targets =
      std::fabs(thrustRWanted - turnSpeedWanted) + std::fabs(turnSpeedWanted + thrustLWanted);
  if (targets < kIdleTargets && std::fabs(ShipState().ModelSpeed().z) < kBrakeSpeed) {
    pilotBrake = true;
    return;
  }
  pilotBrake = false;
  WakeUp();
  if (engineOff) EngineOn();
}

void Ship::ResetDriverControls(Person& /*unit*/, float /*deltaT*/) {
  thrustLWanted = 0.0f;
  thrustRWanted = 0.0f;
  pilotBrake = true;
}
