// The rider: the vehicle input actions become the wanted throttle, the
// steering and its analogue rate, the steering rates by speed and the
// pilot brake. On a server the rider's player's replayed input steps it.

#include <algorithm>
#include <cmath>

#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "game/characters/input_actions.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/motorcycle/motorcycle.h"

float Motorcycle::DriverAnalog(InputInterface& input, int32_t action) {
  const float value = input.Analog(action);
  if (!std::isfinite(value)) return 0.0f;
  return std::clamp(value, -1.0f, 1.0f);
}

void Motorcycle::ApplyDriverInput(Person& unit, float deltaT) {
  if (!CurrentObjectNetwork().IsServer()) return;
  // Only the rider's own player steers: a passenger's input moves nothing.
  if (&unit != GetDriverBrain()) return;
  ApplyDriverControls(NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit.RemotePlayer()), deltaT);
}

void Motorcycle::ApplyDriverControls(InputInterface& input, float deltaT) {
  using namespace input_action;
  Person* const rider = GetDriverBrain();
  if (rider == nullptr) return;
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  MotorcycleVisualState& state = BikeState();

  // The rider looks around by the aim keys while he controls the bike.
  if (CurrentCrewBrains().HasVehicleControl(*rider)) {
    const float aimX = DriverAnalog(input, kCarAimRight) - DriverAnalog(input, kCarAimLeft);
    const float aimY = DriverAnalog(input, kCarAimUp) - DriverAnalog(input, kCarAimDown);
    if (const EntityAIType* const type = GetAIType(); type != nullptr) {
      ApplyLookInput(aimX, aimY, deltaT, type->ViewPilot(), Driver());
    }
  }

  const float forward = DriverAnalog(input, kCarForward);
  const float turbo = DriverAnalog(input, kVehicleTurbo) > 0.5f ? std::clamp(forward, 0.0f, 1.0f) : 0.0f;
  const float throttle =
      (forward - DriverAnalog(input, kCarBack)) * 0.75f + turbo + DriverAnalog(input, kCarSlowForward) * 0.33f;
  // Less throttle while leaning into a turn.
  const float leaning = std::fabs(std::clamp(state.turn + state.turnBySpeed, -1.0f, 1.0f));
  const float most = 1.0f - 0.7f * leaning;
  thrustWanted = std::clamp(throttle, -most, most);

  turnWanted = DriverAnalog(input, kCarRight) - DriverAnalog(input, kCarLeft);
  const float wheel = DriverAnalog(input, kCarWheelRight) - DriverAnalog(input, kCarWheelLeft);
  if (std::fabs(wheel) > 0.01f) lastWheelInputTime = CurrentEntityWorld().GetGameTime();
  turnSpeedWanted = 0.004f * wheel;

  const float speedZ = state.ModelSpeed().z;
  const float slow = std::max(1.0f - std::fabs(speedZ) / 15.0f, 0.0f);
  turnRateOut = slow * 1.5f + 0.4f;
  turnRateBack = (1.0f - slow) * 2.0f + 1.0f;

  if (std::fabs(thrustWanted) > 0.05f && !waterDrown) {
    WakeUp();
    if (engineOff) EngineOn();
  }
  if (std::fabs(state.turn - turnWanted) + std::fabs(state.turn) + std::fabs(turnSpeedWanted) +
          std::fabs(state.turnBySpeed) >
      0.05f) {
    WakeUp();
  }

  if ((std::fabs(thrustWanted) < 0.2f && std::fabs(speedZ) < 4.0f) || thrustWanted * speedZ < 0.0f) {
    pilotBrake = true;
    if (std::fabs(speedZ) > 1.0f) thrustWanted = 0.0f;
  } else {
    pilotBrake = false;
  }
}

void Motorcycle::ResetDriverControls(Person& /*unit*/, float /*deltaT*/) {
  pilotBrake = true;
  lastWheelInputTime = Time(Time::kMin);
  thrustWanted = 0.0f;
  turnWanted = 0.0f;
  turnSpeedWanted = 0.0f;
}

void Motorcycle::SetRemoteDriverControls(float /*deltaT*/) {
  turnRateOut = 1.0f;
  turnRateBack = 1.0f;
}
