#include "input/actions/perform/action_perform_rules.h"

#include <cstdint>

#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "game/characters/man/man.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functors.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/vehicle_actions.h"

namespace action_perform_rules {
namespace {

constexpr int32_t kTakeFlag = 19;
constexpr int32_t kReturnFlag = 20;
constexpr int32_t kNVGoggles = 37;
constexpr int32_t kNVGogglesOff = 38;

Person* AsPerson(EntityAI& entity) {
  return entity.IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(&entity) : nullptr;
}

bool InVehicle(const Person& unit) {
  return SeatedVehicleOf(unit) != nullptr;
}

// What refuses every get-in: a unit already seated, a target that is no
// vehicle, a vehicle locked against the acting player, an enemy aboard.
// The turret get-in needs its turret named too.
bool GetInAllowed(const Action& action, Person& unit) {
  if (InVehicle(unit)) return false;
  Object* const target = action.Target();
  if (target == nullptr || !target->IsKindOf(NetworkObjectKind::Transport)) return false;
  const auto& vehicle = static_cast<const Transport&>(*target);
  if (action.Type() == vehicle_action::kGetInTurret) {
    // One cast per performed action.
    const auto* const turret = dynamic_cast<const ActionTurret*>(&action);
    if (turret == nullptr || turret->Path().Size() == 0) return false;
  }
  if (vehicle.lock == kLockedForPlayer && CurrentCrewBrains().IsAnyPlayer(unit)) return false;
  IsCrewEnemyInside enemy(unit);
  return !vehicle.FindCrew(enemy);
}

}  // namespace
}  // namespace action_perform_rules

namespace apr = action_perform_rules;

std::optional<bool> PerformActionRule(const Action& action, EntityAI& person) {
  switch (action.Type()) {
    case vehicle_action::kGetInDriver:
    case vehicle_action::kGetInPilot:
    case vehicle_action::kGetInCargo:
    case vehicle_action::kGetInTurret: {
      Person* const unit = apr::AsPerson(person);
      if (unit == nullptr || !apr::GetInAllowed(action, *unit)) return false;
      // The vehicle seats the unit as its own get-in does.
      return std::nullopt;
    }
    case apr::kTakeFlag:
    case apr::kReturnFlag: {
      const Person* const unit = apr::AsPerson(person);
      if (action.Target() == nullptr || (unit != nullptr && apr::InVehicle(*unit))) return false;
      return std::nullopt;
    }
    case apr::kNVGoggles:
    case apr::kNVGogglesOff: {
      // The person's own goggles, whatever the action's target.
      if (!person.IsKindOf(NetworkObjectKind::Man)) return true;
      auto& man = static_cast<Man&>(person);
      man.nvg = action.Type() == apr::kNVGoggles && man.CanUseNightVision();
      return true;
    }
    default:
      return std::nullopt;
  }
}
