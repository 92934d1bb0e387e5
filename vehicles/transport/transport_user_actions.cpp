/*
 * Collects the actions a vehicle offers to a person and carries out the one that is chosen.
 * GetActions sends people outside to GetGetInActions and offers those seated inside ways to leave,
 * change places, run the engine and turn in or out. Offers reach the collector through a small
 * helper that adds the vehicle's radius and memory points. PerformAction takes the action back,
 * finds its seat or turret again from the index or path stored in it, and calls the matching
 * method. StartAction handles a player's replayed input and names a person only if that person
 * sits in this vehicle.
 */
#include <vector>

#include "entities/action_classes.h"
#include "entities/entity_action_requests.h"
#include "entities/inventory_conditions.h"
#include "objects/object_actions.h"
#include "objects/surface_actions.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functors.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

namespace transport_user_actions {
namespace {

constexpr int32_t kEventEngine = 2;
// A crew member counts as turned in above this value, so one who is only partly hidden is already
// offered the way out.
constexpr float kHiddenLimit = 0.1f;
// Compared with the squared speed, which saves a square root: 2.25 is the square of 1.5.
constexpr float kMaxGetInSpeedSquared = 2.25f;

std::vector<int32_t> PointsOf(const AutoArray<GetInPoint>& points) {
  std::vector<int32_t> indexes;
  for (const GetInPoint& point : points) {
    // Negative indexes stand for no point and are dropped, so the result can be empty even when
    // the list is not.
    if (point.point >= 0) indexes.push_back(point.point);
  }
  return indexes;
}

bool SamePoints(const AutoArray<GetInPoint>& first, const AutoArray<GetInPoint>& second) {
  // The order matters as well as the content: the same points in another order count as a
  // different list. Two empty lists are equal.
  if (first.Size() != second.Size()) return false;
  for (int32_t i = 0; i < first.Size(); ++i) {
    if (first[i].point != second[i].point || first[i].dirPoint != second[i].dirPoint) return false;
  }
  return true;
}

// The offers a vehicle makes: each within its get-in radius.
class VehicleOffers {
 public:
  // Keeps references to the collector and the vehicle, so a helper must not outlive the call that
  // made it.
  VehicleOffers(const ActionCollector& collect, Transport& vehicle) : collect_(collect), vehicle_(vehicle) {}
  // With the display values of the action's type, within the vehicle's
  // own get-in radius.
  void Offer(Ref<Action> action, std::vector<int32_t> points = {}) const {
    UIAction entry(std::move(action));
    entry.radius = vehicle_.Type().getInRadius;
    entry.memoryPoints = std::move(points);
    collect_(std::move(entry));
  }
  void Plain(int32_t type) const { Offer(Ref<Action>(new ActionBasic(type, &vehicle_))); }
  void Indexed(int32_t type, int32_t index, std::vector<int32_t> points = {}) const {
    Offer(Ref<Action>(new ActionIndex(type, &vehicle_, index)), std::move(points));
  }
  void OnTurret(int32_t type, const Turret& turret) const {
    AutoArray<int32_t> path;
    // A turret without a path gets no offer, because the path is what PerformAction uses to find
    // the turret again.
    if (!GetTurretPath(vehicle_, turret, path)) return;
    Offer(Ref<Action>(new ActionTurret(type, &vehicle_, std::move(path))));
  }

 private:
  const ActionCollector& collect_;
  Transport& vehicle_;
};

// A player's unit is the one whose request or input is handled: the
// server has no local player of its own.
bool IsAskingPlayer(const Person& unit) { return CurrentCrewBrains().IsAnyPlayer(unit); }

bool IsAir(const Transport& vehicle) { return IsKindOfClass(vehicle, "Air"); }

}  // namespace
}  // namespace transport_user_actions

// Gives the compartments of the person's place as bits, looking at the driver, then the turrets,
// then the cargo seats. Two places are connected when their bits overlap. The result 0 overlaps
// with nothing, so a person without a known place is offered no cargo seat to move to.
int32_t Transport::GetPositionCompartments(const Person& person) const {
  if (driver_.Get() == &person) return Type().driverCompartments;
  TurretContextV context;
  if (const_cast<Transport*>(this)->FindTurret(TransportState(), person, context) && context.turretType != nullptr) {
    return context.turretType->gunnerCompartments;
  }
  const int32_t seat = CargoSeatOf(person);
  const AutoArray<int32_t>& compartments = Type().cargoCompartments;
  if (seat < 0 || compartments.Size() == 0) return 0;
  // Seats beyond the list take its last entry: with {1, 2}, seat 4 gets 2.
  return compartments[seat < compartments.Size() ? seat : compartments.Size() - 1];
}

bool Transport::CheckAction(const Action& action) const {
  using namespace vehicle_action;
  const int32_t type = action.Type();
  if ((type >= kMoveToDriver && type <= kMoveToCargo) || type == kManualFire || type == kManualFireCancel ||
      type == kArtilleryComputer) {
    return true;
  }
  // The entity's own check lets every other action through.
  return true;
}

// Returns true only when this call has started the engine. An engine already running gives false,
// as do a vehicle without fuel capacity, missing vital parts, a wrecked engine or an empty tank.
bool Transport::EngineOn() {
  if (!(Type().Values().fuelCapacity > 0.0f) || !EngineVitalPartsPresent()) return false;
  const int32_t engine = EngineHitPoint();
  // A model without an engine hit point has a negative index here, and damage then does not stop
  // the start. Written as a negated comparison, the test also refuses a damage value that is not a
  // number.
  if (engine >= 0 && !(GetHitPointDamage(engine) < 1.0f)) return false;
  if (!engineOff || !(TransportState().fuel > 0.0f)) return false;
  engineOff = false;
  OnEventWithBool(transport_user_actions::kEventEngine, true);
  WakeUp();
  MarkNetworkDirty(0);
  return true;
}

void Transport::EngineOff() {
  // Leaving early keeps a second call from sending the event and marking the vehicle for the
  // network again.
  if (engineOff) return;
  engineOff = true;
  OnEventWithBool(transport_user_actions::kEventEngine, false);
  MarkNetworkDirty(0);
}

void Transport::GetActions(const ActionCollector& collect, EntityAI* person) {
  using namespace transport_user_actions;
  using namespace vehicle_action;
  EntityAIFull::GetActions(collect, person);
  if (person == nullptr || !person->IsKindOf(NetworkObjectKind::Person)) return;
  Person& unit = static_cast<Person&>(*person);
  const VehicleOffers offers(collect, *this);
  // The copilot is checked separately, so that one who is not counted as crew still gets the
  // offers made to those inside.
  if (!IsCrewMember(unit) && copilot_.Get() != &unit) {
    const bool asking = IsAskingPlayer(unit);
    // Either lock keeps a player from the get-in offers, while units that no player controls still
    // get them.
    if (!(asking && (lock == kLockedForPlayer || lock == kLockedForPlayers))) GetGetInActions(collect, unit);
    return;
  }
  const bool asking = IsAskingPlayer(unit);
  TurretContextV turret;
  const bool inTurret = FindTurret(TransportState(), unit, turret) && turret.turret != nullptr;
  // This lock takes from a seated player the offers to leave and to change places. The engine and
  // turning in or out are decided further down and stay open to them.
  if (!asking || lock != kLockedForPlayer) {
    const EntityAITypeValues& values = Type().Values();
    const bool isDriver = driver_.Get() == &unit;
    const int32_t seat = CargoSeatOf(unit);
    bool mayEject = true;
    if (CurrentCrewBrains().HasUnit(unit)) {
      // The turret is asked before the driver's and cargo's settings. A person without a unit
      // skips this choice and depends on CanEject alone.
      mayEject = inTurret ? turret.turretType->canEject : isDriver ? values.driverCanEject : values.cargoCanEject;
    }
    mayEject = mayEject && CanEject();
    bool mayGetOut = false;
    if (isDriver) {
      mayGetOut = CheckDriverGetInCondition(unit);
    } else if (!inTurret && seat >= 0) {
      mayGetOut = CheckCargoGetInCondition(unit, seat);
    }
    if (mayGetOut) {
      const bool halted = IsHalted();
      // A normal exit needs both a halt and a stopped engine. A vehicle standing with its engine
      // running therefore offers ejecting instead, if that is allowed.
      if (halted && engineOff) {
        offers.Plain(kGetOut);
      } else if (mayEject) {
        offers.Plain(kEject);
      }
    }
    if (CanChangePosition(unit)) {
      const int32_t compartments = GetPositionCompartments(unit);
      if (CanMoveToDriver(&unit, compartments)) offers.Plain(IsAir(*this) ? kMoveToPilot : kMoveToDriver);
      const VehicleActionList turretMoves = [&](const VehicleActionEntry& entry) {
        if (entry.turret != nullptr) offers.OnTurret(kMoveToTurret, *entry.turret);
      };
      GetMoveToTurretActions moves(turretMoves, unit, compartments);
      ForEachTurret(moves);
      if (!CurrentCrewBrains().IsInCargoState(unit, *this)) {
        const AutoArray<int32_t>& cargoCompartments = Type().cargoCompartments;
        const auto shares = [&](int32_t index) {
          if (cargoCompartments.Size() == 0) return false;
          // As in GetPositionCompartments, a seat beyond the list uses the last entry. With {1,
          // 2}, seat 3 has 2; a person with 3 shares it, since 2 & 3 is not zero, but a person
          // with 1 does not.
          const int32_t bits = cargoCompartments[index < cargoCompartments.Size() ? index : cargoCompartments.Size() - 1];
          return (bits & compartments) != 0;
        };
        int32_t target = -1;
        // The first pass looks for a free seat and the second, if none was found, for one held by
        // somebody who is not a player. At most one cargo offer is made, so the order of the
        // passes prefers an empty seat over displacing someone.
        for (int32_t i = 0; i < manCargo_.Size() && target < 0; ++i) {
          if (!manCargo_[i].locked && manCargo_[i].man.Get() == nullptr && shares(i)) target = i;
        }
        for (int32_t i = 0; i < manCargo_.Size() && target < 0; ++i) {
          const Person* const man = manCargo_[i].man.Get();
          if (manCargo_[i].locked || man == nullptr || !shares(i)) continue;
          if (!CurrentCrewBrains().HasUnit(*man) || !CurrentCrewBrains().IsAnyPlayer(*man)) target = i;
        }
        if (target >= 0) offers.Indexed(kMoveToCargo, target);
      }
    }
  }
  if (!asking) return;
  // The driver can be offered the engine switch with an empty tank, where EngineOn then refuses.
  // The copilot needs fuel for either direction of it.
  if (&unit == GetDriverBrain() || (&unit == GetCopilotBrain() && TransportState().fuel > 0.0f)) {
    offers.Plain(engineOff ? kEngineOn : kEngineOff);
  }
  if (!Type().hideProxyInCombat) return;
  if (driver_.Get() == &unit) {
    Person* const commander = GetCommanderBrain();
    if (&unit != commander) {
      if (Type().hasPrimaryObserver && GetPrimaryObserver() == nullptr) {
        // The first turret without a gunner stands for the observer.
        for (const Ref<Turret>& candidate : turrets_) {
          // Only the first turret without a gunner is judged: the loop ends after it, whether or
          // not its state was found. If its place is hidden, the driver gets no offer to turn in
          // or out.
          if (candidate->Gunner() != nullptr) continue;
          TurretContextV context;
          if (FindTurretContext(TransportState(), *candidate, context) && context.turretState != nullptr &&
              context.turretState->crewHidden > kHiddenLimit) {
            return;
          }
          break;
        }
      }
      if (commander != nullptr && IsPersonHidden(TransportState(), *commander)) return;
    }
    if (!Type().forceHideDriver) offers.Plain(TransportState().driverHidden > kHiddenLimit ? kTurnOut : kTurnIn);
  } else if (inTurret && turret.turretType->canHideGunner && !turret.turretType->forceHideGunner) {
    // A turret without a visual state counts as not hidden, so its gunner is offered turning in.
    const bool hidden = turret.turretState != nullptr && turret.turretState->crewHidden > kHiddenLimit;
    offers.Plain(hidden ? kTurnOut : kTurnIn);
  }
}

void Transport::GetGetInActions(const ActionCollector& collect, Person& unit) {
  using namespace transport_user_actions;
  using namespace vehicle_action;
  // Too fast a vehicle offers no way in at all: a speed of 2 gives 4, which is over the limit,
  // while 1.5 is still allowed.
  if (CurrentState().Speed().SquaredSize() > kMaxGetInSpeedSquared) return;
  if (lock == kLockedForPlayers && IsAskingPlayer(unit)) return;
  // Nobody gets in with an enemy in the crew.
  IsCrewEnemyInside enemy(unit);
  if (FindCrew(enemy)) return;
  const VehicleOffers offers(collect, *this);
  const TransportType& type = Type();
  // The unit must be able to take the place and also meet the type's own condition for it. The
  // cargo seats below need both in the same way.
  if (CanGetInDriver(unit) && CheckDriverGetInCondition(unit)) {
    offers.Offer(Ref<Action>(new ActionBasic(IsAir(*this) ? kGetInPilot : kGetInDriver, this)),
                 PointsOf(type.driverGetInPoints));
  }
  const VehicleActionList turretGetIns = [&](const VehicleActionEntry& entry) {
    if (entry.turret != nullptr) offers.OnTurret(kGetInTurret, *entry.turret);
  };
  GetGetInTurretActionsLeader turrets(turretGetIns, unit);
  ForEachTurret(turrets);
  const AutoArray<AutoArray<GetInPoint>>& lists = type.cargoGetInPoints;
  for (int32_t i = 0; i < lists.Size(); ++i) {
    // Seats sharing one list of points share one offer: the first of
    // them that can take the unit.
    bool sharedEarlier = false;
    for (int32_t k = 0; k < i && !sharedEarlier; ++k) sharedEarlier = SamePoints(lists[k], lists[i]);
    if (sharedEarlier) continue;
    // Seats before i need no look, as an equal list there would already have made the offer. With
    // lists A, B, A and five seats, A tries seats 0, 2, 3 and 4, B tries seat 1, and the third
    // list is passed over.
    for (int32_t j = i; j < manCargo_.Size(); ++j) {
      // Seats past the lists use the last one.
      const AutoArray<GetInPoint>& seatPoints = lists[j < lists.Size() ? j : lists.Size() - 1];
      if (!SamePoints(seatPoints, lists[i])) continue;
      // CanGetInCargo answers with a seat, which can differ from the one asked about. The offer is
      // made only when the answer is this very seat, so the index sent along is the one that was
      // checked.
      if (CanGetInCargo(unit, j) == j && CheckCargoGetInCondition(unit, j)) {
        offers.Indexed(kGetInCargo, j, PointsOf(seatPoints));
        break;
      }
    }
  }
}

// Carries out a chosen action for a person; a null or any other kind of entity is ignored. The
// seat or turret is read from the action itself, and a failed cast leaves it null, so the cases
// below test for that before they use it.
void Transport::PerformAction(const Action& action, EntityAI* person) {
  using namespace vehicle_action;
  if (person == nullptr || !person->IsKindOf(NetworkObjectKind::Person)) return;
  Person& unit = static_cast<Person&>(*person);
  // One cast per performed action: the cargo place, or the turret.
  const auto* const place = dynamic_cast<const ActionIndex*>(&action);
  const auto* const onTurret = dynamic_cast<const ActionTurret*>(&action);
  Turret* const turret =
      onTurret != nullptr ? FindTurretByPath(onTurret->Path().Data(), onTurret->Path().Size()) : nullptr;
  switch (action.Type()) {
    case kGetInDriver:
    case kGetInPilot:
    case kGetInCargo:
    case kGetInTurret:
      // An action that carries no seat passes -1 and one without a turret passes null, so a single
      // call serves all four ways in.
      StartGetIn(unit, action.Type(), turret, place != nullptr ? place->Index() : -1);
      return;
    case kGetOut:
      if (LetsOut(unit) && CanGetOutHere(unit)) CurrentCrewPerson().StartGetOut(unit, *this, false);
      return;
    case kEngineOn:
      EngineOn();
      return;
    case kEngineOff:
      EngineOff();
      return;
    case kTurnIn:
    case kTurnOut:
      SetCrewHiddenWanted(unit, action.Type() == kTurnIn ? 1.0f : 0.0f);
      return;
    case kEject:
      if (!CanGetOutHere(unit)) return;
      // The way out depends on the movement at this moment, not on what it was when the offer was
      // made.
      if (IsHalted()) {
        CurrentCrewPerson().StartGetOut(unit, *this, true);
      } else {
        LeaveVehicle(unit);
      }
      return;
    case kMoveToDriver:
    case kMoveToPilot:
    case kMoveToGunner:
    case kMoveToCommander:
      ChangePosition(action.Type(), unit);
      return;
    case kMoveToCargo:
      // A move without a seat index is dropped; it does not fall back on some other seat.
      if (place != nullptr) ChangePosition(action.Type(), unit, place->Index());
      return;
    case kMoveToTurret:
      if (turret != nullptr) ChangePosition(action.Type(), unit, -1, turret);
      return;
    case kManualFire:
    case kManualFireCancel:
      manualFire = action.Type() == kManualFire;
      return;
    case kArtilleryComputer:
      return;
    case action_type::kLightOn:
    case action_type::kLightOff:
      SetPilotLight(action.Type() == action_type::kLightOn);
      SetCollisionLight(action.Type() == action_type::kLightOn);
      return;
    case kTakeVehicleControl:
      // The driver taking control clears the copilot, which gives the control back to the driver.
      // Anybody else becomes the copilot.
      SetCopilot(driver_.Get() == &unit ? nullptr : &unit);
      return;
    case kSuspendVehicleControl:
    case kLockVehicleControl:
    case kUnlockVehicleControl:
      // Suspending leaves the lock setting as it is, while locking and unlocking change it. All
      // three then take the control from the copilot.
      if (action.Type() != kSuspendVehicleControl) unLockedControls = action.Type() == kUnlockVehicleControl;
      SetCopilot(nullptr);
      return;
    default:
      EntityAIFull::PerformAction(action, person);
  }
}

// --- the replay of a player's input ----------------------------------------------------------------

bool Transport::IsSteppedByPlayer(int32_t player) const {
  const Person* const driver = Driver();
  // The driver is tested first because a player may have no person. Without that test, an empty
  // seat and a missing person would both be null and count as a match.
  return driver != nullptr && TheObjectActionRequestWorld().PersonOf(player) == driver;
}

ActionStart Transport::StartAction(int32_t player, const InputAction& action, bool vehicleActionTaken) {
  // These two kinds are not the vehicle's own actions, so they go to the entity before any seat is
  // looked up.
  if (action.type == kObjectActionType || action.type == kSurfaceActionType)
    return Entity::StartAction(player, action, vehicleActionTaken);
  const ObjectActionRequestWorld& world = TheObjectActionRequestWorld();
  Object* const sender = world.PersonOf(player);
  // Only a person seated here acts through the vehicle; the check itself
  // then asks the vehicle what it offers that person now.
  const bool seatedHere = sender != nullptr && sender->IsKindOf(NetworkObjectKind::Person) &&
                          SeatedVehicleOf(static_cast<const Person&>(*sender)) == this;
  // A sender who is not seated here is passed on as null and not rejected on the spot, so the
  // request still goes through the common start and gets its answer there.
  auto* const person = seatedHere ? static_cast<EntityAI*>(CastToEntityAI(sender)) : nullptr;
  return TheEntityActionRequests().StartVehicleAction(player, person, action, world.Target(action.target),
                                                      vehicleActionTaken);
}
