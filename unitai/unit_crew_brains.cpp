/*
 * Answers a vehicle's questions about a crew person by finding the person's AI unit through its
 * brain and passing the call on. Both steps can yield null, so each method has an answer for a
 * person without a unit: false, zero, dead, no value or no action. TaskDestination differs in
 * going through the person's mission identity instead of the unit.
 */
#include "unitai/unit_crew_brains.h"

#include <cmath>

#include "entities/person.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "missions/tasks/task.h"
#include "unitai/ai_brain.h"
#include "vehicles/transport/transport.h"

AIBrain* UnitOfPerson(const Person& person) {
  PersonBrain* const brain = person.Brain();
  return brain != nullptr ? brain->Unit() : nullptr;
}

bool UnitCrewBrains::HasUnit(const Person& person) { return UnitOfPerson(person) != nullptr; }

// The asker's unit judges the side of the crew member's unit, so swapping the arguments asks a
// different question. If either has no unit, the answer is false.
bool UnitCrewBrains::IsEnemyOf(const Person& asker, const Person& crew) {
  const AIBrain* const unit = UnitOfPerson(asker);
  const AIBrain* const member = UnitOfPerson(crew);
  return unit != nullptr && member != nullptr && unit->IsEnemy(member->GetSide());
}

bool UnitCrewBrains::IsAnyPlayer(const Person& person) {
  const AIBrain* const unit = UnitOfPerson(person);
  return unit != nullptr && unit->IsAnyPlayer();
}

// The cast carries the number over unchanged, so UnitLifeState must number its states as AIBrain
// does.
UnitLifeState UnitCrewBrains::LifeState(const Person& person) {
  const AIBrain* const unit = UnitOfPerson(person);
  return unit != nullptr ? static_cast<UnitLifeState>(unit->GetLifeState()) : UnitLifeState::Dead;
}

bool UnitCrewBrains::HasVehicleControl(const Person& person) {
  const AIBrain* const unit = UnitOfPerson(person);
  return unit != nullptr && unit->HasVehicleControl();
}

// Without a unit the result is 0, which the unit state table also names WAIT; HasUnit tells the
// two cases apart.
int32_t UnitCrewBrains::UnitState(const Person& person) {
  const AIBrain* const unit = UnitOfPerson(person);
  return unit != nullptr ? static_cast<int32_t>(unit->GetState()) : 0;
}

void UnitCrewBrains::SetCargoState(Person& person) {
  if (AIBrain* const unit = UnitOfPerson(person)) unit->SetInCargo(true);
}

void UnitCrewBrains::ClearCargoState(Person& person) {
  if (AIBrain* const unit = UnitOfPerson(person)) unit->SetInCargo(false);
}

// The vehicle is ignored: the answer is the unit's cargo flag, whichever transport is asked about.
bool UnitCrewBrains::IsInCargoState(const Person& person, const Transport&) {
  const AIBrain* const unit = UnitOfPerson(person);
  return unit != nullptr && unit->IsInCargo();
}

// Entering a vehicle leaves the cargo flag as it was, since a seat in cargo is reported separately
// through SetCargoState. Only a null vehicle clears it.
void UnitCrewBrains::SetInVehicle(Person& person, Transport* vehicle) {
  AIBrain* const unit = UnitOfPerson(person);
  if (unit == nullptr) return;
  unit->SetVehicleIn(vehicle);
  // A unit on foot rides as nobody's cargo, however it got out: a cargo
  // state kept would hold it in place when it next drives.
  if (vehicle == nullptr && unit->IsInCargo()) unit->SetInCargo(false);
}

// Leaving is the unit's own act, so it needs a unit that can act, and it never ejects.
// GetOutOfVehicle below drops the first condition and can therefore also take out a unit that
// cannot act.
void UnitCrewBrains::LeaveVehicle(Person& person, Transport& vehicle, const Vector3& offset) {
  AIBrain* const unit = UnitOfPerson(person);
  // The crew check keeps a late or repeated call from acting on someone who is no longer in this
  // vehicle.
  if (unit == nullptr || !unit->CanAct() || !vehicle.IsCrewMember(person)) return;
  unit->GetOutOfVehicle(vehicle, false, false, offset);
}

void UnitCrewBrains::GetOutOfVehicle(Person& person, Transport& vehicle, bool eject, const Vector3& offset) {
  AIBrain* const unit = UnitOfPerson(person);
  if (unit == nullptr || !vehicle.IsCrewMember(person)) return;
  unit->GetOutOfVehicle(vehicle, false, eject, offset);
}

std::optional<Vector3> UnitCrewBrains::TaskDestination(const Person& person) {
  const Identity* const identity = CurrentMissionPersons().IdentityOf(&person);
  const Task* const task = identity != nullptr ? identity->GetCurrentTask() : nullptr;
  // Filled in by GetDestination and read only after that call returns true.
  Vector3 destination;
  if (task == nullptr || !task->GetDestination(destination)) return std::nullopt;
  return destination;
}

std::optional<Vector3> UnitCrewBrains::WatchDirection(const Person& person) {
  const AIBrain* const unit = UnitOfPerson(person);
  if (unit == nullptr) return std::nullopt;
  // Finiteness has to be tested as well as non-zero, because a NaN component compares unequal to
  // zero and would pass as a direction. (0, 0, 0) is refused, (0, 0, 1) accepted.
  const auto watches = [](const Vector3& direction) {
    return std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z) &&
           (direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f);
  };
  if (watches(unit->GetWatchDirectionHead())) return unit->GetWatchDirectionHead();
  if (watches(unit->GetWatchDirection())) return unit->GetWatchDirection();
  return std::nullopt;
}
