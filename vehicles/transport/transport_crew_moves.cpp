// A person's move between a vehicle's crew positions without getting out,
// the checks that offer those moves, the scripted get-in conditions and
// the free-space check before getting out.

#include <algorithm>

#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "entities/weapons_state.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "objects/collision_buffer.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_player_lines.h"
#include "vehicles/vehicle_world.h"

namespace transport_crew_moves {
namespace {

bool IsPlayerOfCrew(const Person* person) {
  return person != nullptr && CurrentCrewBrains().HasUnit(*person) && CurrentCrewBrains().IsAnyPlayer(*person);
}

// A local variable space below the current one while a condition runs.
class ConditionScope {
 public:
  explicit ConditionScope(GameState& state)
      : state_(state), variables_(state.GetLocalVariables()), handle_(state.BeginContext(&variables_)) {}
  ~ConditionScope() { state_.EndContext(handle_); }
  ConditionScope(const ConditionScope&) = delete;
  ConditionScope& operator=(const ConditionScope&) = delete;

 private:
  GameState& state_;
  GameVarSpace variables_;
  uint32_t handle_;
};

// The vehicle's own configured condition with "_this", "_unit" and, for a
// cargo seat, "_cargoindex"; the engine's step limit bounds it.
bool EvaluateGetInCondition(const TypeCondition& condition, Transport& vehicle, Person& person, const int32_t* seat,
                            const char* label) {
  if (condition.IsEmpty()) return true;
  if (condition.code.Size() == 0) return false;
  GameState& state = GlobalGameState();
  const ConditionScope scope(state);
  state.VarSetLocal("_this", EntityObjectValue(&vehicle), true, true);
  state.VarSetLocal("_unit", EntityObjectValue(&person), true, true);
  if (seat != nullptr) state.VarSetLocal("_cargoindex", GameValue(static_cast<float>(*seat)), true, true);
  return state.EvaluateBool(condition.text.CStr(), condition.code, false, false,
                            CurrentEntityWorld().GetMissionNamespace(), label, vehicle.Type().GetClassName().CStr());
}

}  // namespace
}  // namespace transport_crew_moves

// A crew position: the driver seat, a turret's gunner seat or a cargo seat,
// with the move a person takes there.
struct Transport::CrewPosition {
  enum class Kind { kDriver, kTurret, kCargo } kind = Kind::kDriver;
  Turret* turret = nullptr;
  int32_t seat = -1;
  RString action;
};

Person* Transport::Occupant(const CrewPosition& position) const {
  switch (position.kind) {
    case CrewPosition::Kind::kDriver:
      return driver_.Get();
    case CrewPosition::Kind::kTurret:
      return position.turret->Gunner();
    case CrewPosition::Kind::kCargo:
      return manCargo_[position.seat].man.Get();
  }
  return nullptr;
}

void Transport::SetOccupant(const CrewPosition& position, Person* person) {
  switch (position.kind) {
    case CrewPosition::Kind::kDriver:
      SetDriver(person);
      break;
    case CrewPosition::Kind::kTurret:
      position.turret->SetGunner(person);
      break;
    case CrewPosition::Kind::kCargo:
      SetCargoOccupant(position.seat, person);
      break;
  }
}

void Transport::SwapPositionOccupants(const CrewPosition& target, const CrewPosition& current) {
  const Ref<Person> toCurrent(Occupant(target));
  const Ref<Person> toTarget(Occupant(current));
  SetOccupant(target, toTarget.Get());
  SetOccupant(current, toCurrent.Get());
  for (const CrewPosition* position : {&target, &current}) {
    Person* const person = Occupant(*position);
    if (person == nullptr) continue;
    CurrentCrewPerson().SwitchAction(*person, position->action);
    // The person's crew place follows its seat; a gunner has none.
    if (position->kind == CrewPosition::Kind::kDriver) {
      PutInCrewLocation(*person, 0);
    } else if (position->kind == CrewPosition::Kind::kCargo) {
      PutInCrewLocation(*person, position->seat + 1);
    } else if (person->CurrentLocation().type == InventoryPlace::kVehicle) {
      person->SetCurrentInventoryLocation(InventoryLocation{});
    }
    // Leaving the crew place unlinks the person; every seat, a gunner's
    // too, finds its vehicle through the parent.
    if (person->HierParent() != this) person->SetHierarchyParent(this);
    if (!CurrentCrewBrains().HasUnit(*person)) continue;
    if (position->kind == CrewPosition::Kind::kCargo) {
      CurrentCrewBrains().SetCargoState(*person);
    } else if (CurrentCrewBrains().IsInCargoState(*person, *this)) {
      CurrentCrewBrains().ClearCargoState(*person);
    }
  }
}

bool Transport::CommandAllowsMove(const Person& person) {
  using namespace transport_crew_moves;
  Person* const commander = GetCommanderBrain();
  const Person* const brain = CurrentCrewBrains().HasUnit(person) ? &person : nullptr;
  if (commander == nullptr || commander == brain) return true;
  return !CurrentVehicleWorld().IsSinglePlayer() && IsPlayerOfCrew(brain) && !IsPlayerOfCrew(EffectiveCommander());
}

bool Transport::ChangePosition(int32_t actionType, Person& person, int32_t cargoIndex, Turret* turret) {
  using namespace transport_crew_moves;
  if (!CommandAllowsMove(person)) return false;
  const bool isObserving = CurrentCrewBrains().HasUnit(person) && GetObservingBrain() == &person;
  CrewPosition current;
  TurretContextV context;
  if (driver_.Get() == &person) {
    current.kind = CrewPosition::Kind::kDriver;
    current.action = DriverSeatAction();
    if (isObserving) manualFire = false;
    moveMode = MoveMode::Formation;
  } else if (FindTurret(TransportState(), person, context) && context.turret != nullptr) {
    current.kind = CrewPosition::Kind::kTurret;
    current.turret = context.turret;
    current.action = GunnerSeatAction(*context.turret);
    if (isObserving) manualFire = false;
  } else if (const int32_t seat = CargoSeatOf(person); seat >= 0) {
    current.kind = CrewPosition::Kind::kCargo;
    current.seat = seat;
    current.action = GetCargoAction(seat);
  } else {
    return false;
  }
  const auto swapWithTurret = [&](Turret& target) {
    if (IsPlayerOfCrew(target.Gunner())) return;
    CrewPosition position;
    position.kind = CrewPosition::Kind::kTurret;
    position.turret = &target;
    position.action = GunnerSeatAction(target);
    SwapPositionOccupants(position, current);
  };
  switch (actionType) {
    case kActionMoveToDriver:
    case kActionMoveToPilot: {
      if (!IsPlayerOfCrew(driver_.Get())) {
        CrewPosition seat;
        seat.kind = CrewPosition::Kind::kDriver;
        seat.action = DriverSeatAction();
        SwapPositionOccupants(seat, current);
        moveMode = MoveMode::Formation;
        if (CurrentObjectNetwork().IsServer() || CurrentVehicleWorld().PlayerEntity() == &person) {
          SetDriverPhysicsLocal(true);
        }
      }
      pathIndex = -1;
      break;
    }
    case kActionMoveToGunner: {
      TurretContextV primary;
      FindPrimaryGunnerTurret(TransportState(), primary);
      if (primary.turret == nullptr) return false;
      swapWithTurret(*primary.turret);
      break;
    }
    case kActionMoveToCommander: {
      TurretContextV observer;
      if (!FindPrimaryObserverTurret(TransportState(), observer) || observer.turret == nullptr) return false;
      swapWithTurret(*observer.turret);
      break;
    }
    case kActionMoveToCargo: {
      if (cargoIndex < 0 || cargoIndex >= manCargo_.Size() || IsPlayerOfCrew(manCargo_[cargoIndex].man.Get())) {
        break;
      }
      if (current.kind == CrewPosition::Kind::kDriver) SetDriverPhysicsLocal(false);
      CrewPosition seat;
      seat.kind = CrewPosition::Kind::kCargo;
      seat.seat = cargoIndex;
      seat.action = GetCargoAction(cargoIndex);
      SwapPositionOccupants(seat, current);
      if (CurrentVehicleWorld().PlayerEntity() == &person) pathIndex = -1;
      break;
    }
    case kActionMoveToTurret: {
      TurretContext found;
      if (turret == nullptr || !FindTurretContext(*turret, found) || found.turret == nullptr) return false;
      swapWithTurret(*turret);
      break;
    }
    default:
      break;
  }
  if (CurrentCrewBrains().HasUnit(person) && CurrentVehicleWorld().CameraUnit() == &person) {
    CurrentVehicleWorld().SwitchCamera(*this, CurrentVehicleWorld().CurrentCameraType());
    // The player's own new position is ready to fire: a weapon mode it
    // can use, the one it had while that still holds.
    const VehicleWorld& world = CurrentVehicleWorld();
    const bool player = world.PlayerEntity() == &person || world.RealPlayer() == &person;
    if (TurretContext position; player && FindTurret(person, position) && position.weapons != nullptr) {
      WeaponsState& weapons = *position.weapons;
      weapons.SelectWeapon(weapons.ValidOrFirstMode(weapons.CurrentWeapon()), false);
    }
  }
  MarkNetworkDirty(0);
  return true;
}

bool Transport::CanChangePosition(const Person& person) {
  if (!CommandAllowsMove(person)) return false;
  if (CurrentCrewPerson().IsPlayingGetInOut(person)) return false;
  if (!Type().hideProxyInCombat) return true;
  bool hidden = false;
  bool canHide = true;
  if (driver_.Get() == &person) {
    hidden = TransportState().driverHidden > 0.1f;
  } else if (TurretContextV context; FindTurret(TransportState(), person, context) && context.turret != nullptr) {
    hidden = context.turretState != nullptr && context.turretState->crewHidden > 0.1f;
    canHide = context.turretType->canHideGunner;
  } else {
    hidden = !CurrentCrewBrains().HasUnit(person);
  }
  const bool inCargo = CurrentCrewBrains().HasUnit(person) && CurrentCrewBrains().IsInCargoState(person, *this);
  return !(!hidden && canHide && !inCargo);
}

bool Transport::CanMoveToDriver(const Person* person, int32_t compartments) {
  if (!Type().hasDriver || driverLocked) return false;
  if (person != nullptr && person == GetDriverBrain()) return false;
  if (transport_crew_moves::IsPlayerOfCrew(GetDriverBrain())) return false;
  if ((compartments & Type().driverCompartments) == 0) return false;
  // The person's move check comes with the human character: every seat
  // move is possible until then.
  return true;
}

bool Transport::CheckDriverGetInCondition(Person& person) {
  return transport_crew_moves::EvaluateGetInCondition(Type().driverGetInCondition, *this, person, nullptr,
                                                      "driverGetInCondition");
}

bool Transport::CheckCargoGetInCondition(Person& person, int32_t seat) {
  const AutoArray<TypeCondition>& conditions = Type().cargoGetInCondition;
  if (conditions.Size() == 0) return true;
  const int32_t entry = seat < 0 ? 0 : std::min(seat, conditions.Size() - 1);
  return transport_crew_moves::EvaluateGetInCondition(conditions[entry], *this, person, &seat, "cargoGetInCondition");
}

bool Transport::CanGetOutHere(Person& unit) {
  const GetInTransform out = GetGetOutPointForUnit(unit);
  const Vector3 along = out.direction.Normalized();
  const Vector3 up = CurrentState().Orientation().Up();
  const Landscape* const landscape = ServerLandscape();
  if (landscape == nullptr) return true;
  const Landscape::FilterIgnoreOne ignoreVehicle(this);
  for (const float k : {2.0f, 3.0f}) {
    const Vector3 lift = up * (0.4f * k);
    CollisionBuffer hits;
    // The vehicle's visual state is the current one: no time offset.
    landscape->ObjectCollisionLine(0.0f, hits, ignoreVehicle, out.position - along * 0.2f + lift,
                                   out.position + out.direction + lift, 0.4f, IntersectionLevel::Geom,
                                   IntersectionLevel::None, 5);
    if (hits.Size() > 0) {
      CurrentVehiclePlayerLines().TellPlayer(unit, "Unable to get out here");
      return false;
    }
  }
  return true;
}

int32_t TransportType::GetCargoPreciseGetInOut(int32_t seat) const {
  if (cargoPreciseGetInOut.Size() == 0 || seat < 0) return 0;
  return cargoPreciseGetInOut[std::min(seat, cargoPreciseGetInOut.Size() - 1)];
}
