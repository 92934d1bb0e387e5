// A player's controls of a helicopter: the collective by either of its two
// pairs (the one moved last rules: the stepped pair sets a climb rate, the
// continuous one the collective itself), the gear by the height, the
// rudder and the cyclic stick straight onto the wishes, or with the
// hovering autopilot a wanted speed that the autopilot flies.

#include <algorithm>
#include <cmath>

#include "entities/person.h"
#include "game/characters/input_actions.h"
#include "landscape/landscape.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "vehicles/aircraft/helicopter_auto.h"

namespace helicopter_input {
namespace {

constexpr float kChange = 0.1f;

float Read(InputInterface& input, int32_t action) {
  const float value = input.Analog(action);
  return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

float Pair(InputInterface& input, int32_t positive, int32_t negative) {
  return Read(input, positive) - Read(input, negative);
}

}  // namespace
}  // namespace helicopter_input

void HelicopterAuto::ApplyDriverInput(Person& unit, float deltaT) {
  // The server flies a player's helicopter from his replayed input; only
  // the unit in control's own player flies it.
  if (!CurrentObjectNetwork().IsServer()) return;
  if (&unit != ControllerUnit()) return;
  ManualPilot(NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit.RemotePlayer()), deltaT);
}

void HelicopterAuto::ResetDriverControls(Person& /*unit*/, float /*deltaT*/) { ResetPilotHeight(); }

void HelicopterAuto::SetRemoteDriverControls(float /*deltaT*/) { diveOverride = 1.0f; }

void HelicopterAuto::ManualPilot(InputInterface& input, float /*deltaT*/) {
  using namespace helicopter_input;
  namespace ia = input_action;
  // 1. Once per input frame.
  if (appliedInputFrame_ == inputFrame_) return;
  appliedInputFrame_ = inputFrame_;
  HelicopterVisualState& visual = HeliState();
  const Vector3 at = visual.Position();
  const Vector3 Vm = visual.ModelSpeed();
  const Vector3 V = visual.Speed();
  const float horizontal = std::sqrt(V.x * V.x + V.z * V.z);
  // 2. The clearance under the gear.
  const Landscape* const landscape = CurrentLandscape();
  const float surface =
      landscape != nullptr ? landscape->SurfaceYAboveWater(at.x, at.z, nullptr, nullptr, nullptr) : 0.0f;
  const float clearance = at.y - surface + GetLowestPoint().y;
  diveOverride = 10.0f;
  bankOverride = 10.0f;
  // 3. The gear.
  if (clearance > 30.0f || (clearance > 20.0f && horizontal > 25.0f)) pilotGear = false;
  if ((horizontal < 23.0f || visual.rotorSpeed < 0.9f) &&
      (clearance < 5.0f || (clearance < 25.0f && (horizontal < 8.0f || visual.rotorSpeed < 0.9f)))) {
    pilotGear = true;
  }
  // 4.
  pilotHeightHelper = false;
  SetPilotHeightAboveSurface(false);
  // 5. Whichever collective pair moved last rules.
  const float c = Pair(input, ia::kHeliCollectiveRaise, ia::kHeliCollectiveLower);
  const float cc = Pair(input, ia::kHeliCollectiveRaiseCont, ia::kHeliCollectiveLowerCont);
  const Time now = GlobalGameTime;
  if (std::fabs(c - collectiveValue_) > kChange) {
    if (collectiveValue_ != FLT_MAX) collectiveTime_ = now;
    collectiveValue_ = c;
  }
  if (std::fabs(cc - collectiveContValue_) > kChange) {
    if (collectiveContValue_ != FLT_MAX) collectiveContTime_ = now;
    collectiveContValue_ = cc;
  }
  pilotClimbHelper = collectiveTime_ >= collectiveContTime_;
  // 6.
  if ((c > 0.0f || cc > 0.0f) && engineOff) EngineOn();
  // 7.
  if (pilotClimbHelper) {
    pilotSpeed.y = 10.0f * c;
  } else {
    mainRotorWanted = cc;
  }
  pilotSpeed.x = 0.0f;
  // 8. The aim axes steer no weapon until the helicopter's weapons exist.
  // 9-11. The rudder and the cyclic.
  const float rudder = Pair(input, ia::kHeliRudderLeft, ia::kHeliRudderRight);
  float aside = 2.1f * Pair(input, ia::kHeliCyclicLeft, ia::kHeliCyclicRight);
  const float z = 3.0f * Pair(input, ia::kHeliLeft, ia::kHeliRight);
  const float x1 = std::clamp(0.04f * std::max(std::fabs(Vm.z) - 4.0f, 0.0f), 0.0f, 1.0f);
  float y1 = std::min(6.0f * visual.Orientation().Aside().y, 1.0f);
  if (y1 * z > 0.0f) y1 = 0.0f;
  const float a = std::max(std::fabs(y1), x1);
  aside += a * z;
  // 10.
  const float fastForward = Read(input, ia::kHeliFastForward);
  const float t = Read(input, ia::kVehicleTurbo) > 0.5f
                      ? std::clamp(fastForward + Read(input, ia::kHeliForward), 0.0f, 1.0f)
                      : fastForward;
  const float fwd = 3.0f * Read(input, ia::kHeliCyclicForward) + 2.0f * t - 3.0f * Read(input, ia::kHeliCyclicBack);
  backRotorWanted = std::clamp((1.0f - a) * z + rudder, -1.0f, 1.0f);
  // 12.
  if (hoveringAutopilot) {
    pilotSpeedHelper = true;
    pilotDirHelper = false;
    pilotSpeed.x = 3.0f * Pair(input, ia::kHeliLeft, ia::kHeliRight) +
                   18.0f * Pair(input, ia::kHeliCyclicRight, ia::kHeliCyclicLeft);
    pilotSpeed.z = 3.5f * fwd;
    pilotDive = 0.0f;
    bankWanted = 0.0f;
  } else {
    pilotSpeedHelper = false;
    pilotDirHelper = false;
    cyclicAsideWanted = aside;
    cyclicForwardWanted = fwd;
  }
  // 13.
  pilotSpeed.z = std::clamp(pilotSpeed.z, -10.0f, std::max(Type().MaxSpeedMs(), -10.0f));
}
