// The pilot's hovering autopilot: offered to the pilot, or to the copilot
// who took the controls, while his own player controls the helicopter.

#include "entities/person.h"
#include "vehicles/aircraft/helicopter_auto.h"
#include "vehicles/transport/vehicle_actions.h"

void HelicopterAuto::GetActions(const ActionCollector& collect, EntityAI* person) {
  using namespace vehicle_action;
  PlaneOrHeli::GetActions(collect, person);
  if (person == nullptr || (person != Driver() && person != Copilot())) return;
  if (ControllerUnit() != person || !ControlledByPlayer()) return;
  UIAction entry;
  entry.action = Ref<Action>(new ActionBasic(hoveringAutopilot ? kAutoHoverCancel : kAutoHover, this));
  entry.radius = Type().getInRadius;
  collect(entry);
}

void HelicopterAuto::PerformAction(const Action& action, EntityAI* person) {
  switch (action.Type()) {
    case vehicle_action::kAutoHover: hoveringAutopilot = true; return;
    case vehicle_action::kAutoHoverCancel: hoveringAutopilot = false; return;
    default: PlaneOrHeli::PerformAction(action, person); return;
  }
}
