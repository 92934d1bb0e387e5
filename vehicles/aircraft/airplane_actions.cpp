// The pilot's actions of the airplane: landing at an airport and calling
// it off, the gear, the flaps (or, hovering, the thrust vector) a notch at
// a time and the hovering mode. On a server all but the landing are
// offered to the pilot while his own player controls the airplane, and
// every one is performed only as offered. Also the cabin that opens
// before anyone takes the pilot's seat, the gear a full repair mends and
// the landing light on the gear.

#include <algorithm>
#include <cmath>

#include "entities/person.h"
#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/transport/vehicle_actions.h"

namespace airplane_actions {
namespace {

constexpr float kNotch = 6.0f;

void Offer(const ActionCollector& collect, AirplaneAuto& plane, int32_t type) {
  UIAction entry;
  entry.action = Ref<Action>(new ActionBasic(type, &plane));
  entry.radius = plane.Type().getInRadius;
  collect(entry);
}

}  // namespace
}  // namespace airplane_actions

void AirplaneAuto::GetActions(const ActionCollector& collect, EntityAI* person) {
  using namespace airplane_actions;
  using namespace vehicle_action;
  PlaneOrHeli::GetActions(collect, person);
  if (person == nullptr || person != Driver()) return;
  if (planeState == kFlying) {
    Offer(collect, *this, kLand);
  } else if ((planeState >= kApproach && planeState <= kFinal) || planeState == kStraightIn) {
    Offer(collect, *this, kCancelLand);
  }
  if (ControllerUnit() != Driver() || !ControllerIsLocalPlayer()) return;
  const AirplaneType& type = Type();
  const AirplaneVisualState& state = PlaneState();
  if (type.gearRetracting && !gearDamage && !IsOnLand()) Offer(collect, *this, GetGear() > 0.5f ? kLandGear : kLandGearUp);
  if (vtolMode && type.VtolLevel() > 0) {
    if (thrustVectorWanted > 0.01f) Offer(collect, *this, kFlapsUp);
    if (thrustVectorWanted < 0.99f) Offer(collect, *this, kFlapsDown);
  } else if (type.hasFlaps && (!vtolMode || autoThrust)) {
    if (state.flaps > 0.25f) Offer(collect, *this, kFlapsUp);
    if (state.flaps < 0.75f) Offer(collect, *this, kFlapsDown);
  }
  if (type.VtolLevel() > 0) Offer(collect, *this, vtolMode ? kAutoHoverCancel : kAutoHover);
}

void AirplaneAuto::PerformAction(const Action& action, EntityAI* person) {
  using namespace airplane_actions;
  using namespace vehicle_action;
  // A notch of the thrust vector is a sixth.
  const auto notch = [this](float offset) {
    const float notches = std::nearbyint(PlaneState().thrustVector * kNotch + offset);
    thrustVectorWanted = std::clamp(notches / kNotch, 0.0f, 1.0f);
  };
  switch (action.Type()) {
    case kAutoHover:
      vtolMode = true;
      thrustVectorWanted = std::max(thrustVectorWanted, 1.0f / kNotch);
      return;
    case kAutoHoverCancel: vtolMode = false; return;
    case kLand: StartLanding(); return;
    case kCancelLand: CancelLanding(); return;
    case kLandGear: pilotGear = true; return;
    case kLandGearUp: pilotGear = false; return;
    case kFlapsDown:
      if (vtolMode && !autoThrust) {
        notch(0.51f + 0.5f);
      } else {
        pilotFlaps = std::min(pilotFlaps + 1, 2);
      }
      return;
    case kFlapsUp:
      if (vtolMode && !autoThrust) {
        notch(-0.51f - 0.5f);
      } else {
        pilotFlaps = std::max(pilotFlaps - 1, 0);
      }
      return;
    default: PlaneOrHeli::PerformAction(action, person); return;
  }
}

bool AirplaneAuto::GetInDriver(Person& person, bool notify, bool instant) {
  if (Type().cabinOpening && !instant && !(PlaneState().cabinPos > 0.99f)) {
    cabinOpenWanted = true;
    return false;
  }
  if (!PlaneOrHeli::GetInDriver(person, notify, instant)) return false;
  cabinOpenWanted = false;
  return true;
}

void AirplaneAuto::SetDamage(float value, bool local) {
  PlaneOrHeli::SetDamage(value, local);
  if (value <= 0.0f) gearDamage = false;
}

bool AirplaneAuto::IsLightOn() const {
  if (Type().lightOnGear && PlaneState().gearsUp > 0.01f) return false;
  return PlaneOrHeli::IsLightOn();
}
