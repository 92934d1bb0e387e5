#include "input/actions/perform/action_perform_rules.h"

#include <cstdint>

#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "game/characters/man/man.h"
#include "unitai/ai_brain.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functors.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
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
Transport* GetInVehicle(const Action& action, Person& unit) {
  if (InVehicle(unit)) return nullptr;
  Object* const target = action.Target();
  if (target == nullptr || !target->IsKindOf(NetworkObjectKind::Transport)) return nullptr;
  auto& vehicle = static_cast<Transport&>(*target);
  if (vehicle.lock == kLockedForPlayer && CurrentCrewBrains().IsAnyPlayer(unit)) return nullptr;
  IsCrewEnemyInside enemy(unit);
  return vehicle.FindCrew(enemy) ? nullptr : &vehicle;
}

// The place a get-in asks for, with the move that enters it and its entry
// point nearest to the unit; `planned` false when the vehicle gives no
// approach (a turret it assigns nobody).
struct GetInPlace {
  Turret* turret = nullptr;
  int32_t cargoIndex = -1;
  RString move;
  GetInTransform entry;
  bool planned = true;
};

// False for a place the vehicle lacks: a cargo seat out of range, a turret
// path naming none of its turrets.
bool FindPlace(const Action& action, Transport& vehicle, const Person& unit, GetInPlace& place) {
  const Vector3 from = unit.CurrentState().Position();
  switch (action.Type()) {
    case vehicle_action::kGetInCargo: {
      // One cast per performed action.
      const auto* const seat = dynamic_cast<const ActionIndex*>(&action);
      if (seat == nullptr || seat->Index() < 0 || seat->Index() >= vehicle.CargoSeatCount())
        return false;
      place.cargoIndex = seat->Index();
      place.move = vehicle.Type().CargoGetInMove(place.cargoIndex);
      place.entry = vehicle.GetCargoEntryPoint(place.cargoIndex, from);
      return true;
    }
    case vehicle_action::kGetInTurret: {
      const auto* const onTurret = dynamic_cast<const ActionTurret*>(&action);
      if (onTurret == nullptr || onTurret->Path().Size() == 0) return false;
      place.turret = vehicle.FindTurretByPath(onTurret->Path().Data(), onTurret->Path().Size());
      if (place.turret == nullptr) return false;
      TurretEntry entry;
      place.planned = vehicle.FindTurretEntry(unit, *place.turret, entry);
      if (place.planned) {
        place.move = entry.getInMove;
        place.entry = vehicle.GetTurretEntryPoint(*entry.turret, from);
      }
      return true;
    }
    default:
      place.move = vehicle.GetDriverGetInMove();
      place.entry = vehicle.GetDriverEntryPoint(from);
      return true;
  }
}

// The unit walks to the entry while the get-in starts; falls do not hurt
// it for the get-in's length.
constexpr float kGetInGraceSeconds = 5.0f;

bool StartGetIn(const Action& action, Person& unit) {
  Transport* const vehicle = GetInVehicle(action, unit);
  GetInPlace place;
  if (vehicle == nullptr || !FindPlace(action, *vehicle, unit, place)) return false;
  if (place.planned) {
    const Vector3 offset = unit.GetMoveOffset(place.move);
    if (PersonBrain* const brain = unit.Brain(); brain != nullptr && brain->Unit() != nullptr)
      brain->Unit()->PlanGetIn(*vehicle, offset, place.entry);
  }
  if (unit.IsKindOf(NetworkObjectKind::Man))
    static_cast<Man&>(unit).SetTimeStamp(kGetInGraceSeconds);
  unit.StartGetIn(*vehicle, action.Type(), place.turret, place.cargoIndex);
  return true;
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
      return unit != nullptr && apr::StartGetIn(action, *unit);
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
