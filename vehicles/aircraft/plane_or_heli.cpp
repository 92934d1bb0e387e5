#include "vehicles/aircraft/plane_or_heli.h"

#include "core/strings/enum_name_table.h"
#include "entities/entity_user_actions.h"
#include "landscape/landscape.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

namespace plane_or_heli {
namespace {

const EnumName kStopModeNames[] = {
    {PlaneOrHeli::kStopNone, RString("None")},   {PlaneOrHeli::kStopLand, RString("Land")},
    {PlaneOrHeli::kStopGetIn, RString("GetIn")}, {PlaneOrHeli::kStopGetOut, RString("GetOut")},
    {-1, RString()},
};

}  // namespace
}  // namespace plane_or_heli

const EnumName* GetStopModeNames() { return plane_or_heli::kStopModeNames; }

PlaneOrHeli::PlaneOrHeli(TransportType* type, bool flag) : Transport(type, flag) {}

Person* PlaneOrHeli::ControllerUnit() const {
  Person* const copilot = GetCopilotBrain();
  return copilot != nullptr ? copilot : GetDriverBrain();
}

bool PlaneOrHeli::ControlledByPlayer() const {
  const Person* const unit = ControllerUnit();
  return unit != nullptr && CurrentCrewBrains().IsAnyPlayer(*unit);
}

bool PlaneOrHeli::HasAbleController() const {
  const Person* const unit = ControllerUnit();
  if (unit == nullptr || !CurrentCrewBrains().HasUnit(*unit)) return false;
  const UnitLifeState state = CurrentCrewBrains().LifeState(*unit);
  return state == UnitLifeState::Alive || state == UnitLifeState::Asleep || state == UnitLifeState::Unconscious;
}

void PlaneOrHeli::GetActions(const ActionCollector& collect, EntityAI* person) {
  Transport::GetActions(collect, person);
  if (person == nullptr || !person->IsKindOf(NetworkObjectKind::Person)) return;
  const Person& unit = static_cast<const Person&>(*person);
  CrewBrains& brains = CurrentCrewBrains();
  // The asking player is the local player of the request being handled.
  if (!brains.IsAnyPlayer(unit) || !IsCrewMember(unit) || brains.IsInCargoState(unit, *this)) return;
  const bool isPilot = &unit == Driver();
  if (!isPilot && &unit != Copilot()) return;
  if (isPilot && Copilot() != nullptr) return;
  if (!LightGroups().HasGroups()) return;
  UIAction entry;
  entry.action = Ref<Action>(
      new ActionBasic(IsPilotLight() ? action_type::kLightOff : action_type::kLightOn, this));
  entry.radius = Type().getInRadius;
  collect(entry);
}

float PlaneOrHeli::HeightAboveSurface() const {
  const Vector3 at = TransportState().Position();
  const Landscape* const landscape = CurrentLandscape();
  return at.y - (landscape != nullptr ? landscape->SurfaceYAboveWater(at.x, at.z, nullptr, nullptr, nullptr) : 0.0f);
}

void PlaneOrHeli::LeaveWithParachute(Person& unit, const Vector3& offset) {
  CrewBrains& brains = CurrentCrewBrains();
  const bool able = brains.HasUnit(unit) && brains.LifeState(unit) != UnitLifeState::Dead;
  if (!able || !IsCrewMember(unit)) {
    Transport::LeaveVehicle(unit, offset);
    return;
  }
  brains.GetOutOfVehicle(unit, *this, true, offset);
  MarkNetworkDirty(0);
}
