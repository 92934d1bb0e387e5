/*
 * Answers questions about a person's unit from the person's own brain, player id and seat, and
 * holds the process-wide pointer to whoever answers instead. Callers go through CurrentCrewBrains,
 * which falls back to a local static while nothing is installed. Both ways of leaving end in
 * SeatOut.
 */
#include "vehicles/crew_brains.h"

#include "entities/entity_type_links.h"
#include "entities/person.h"
#include "vehicles/transport/transport.h"

namespace crew_brains {
namespace {

CrewBrains* gInstalled = nullptr;

// Leaving seats the person out at once at its get-out point, stepped off
// by the offset in the vehicle's frame.
void SeatOut(Person& person, Transport& vehicle, const Vector3& offset) {
  if (!vehicle.IsCrewMember(person)) return;
  Matrix4 placement = vehicle.GetGetOutPointForUnit(person).StandingTransform();
  placement.position += vehicle.CurrentState().Transform().TransformDirection(offset);
  vehicle.GetOutOfPosition(person, placement, true);
}

}  // namespace
}  // namespace crew_brains

bool CrewBrains::HasUnit(const Person& person) {
  return person.Brain() != nullptr;
}

bool CrewBrains::IsAnyPlayer(const Person& person) {
  return person.HasPlayerId();
}

UnitLifeState CrewBrains::LifeState(const Person& person) {
  const PersonBrain* const brain = person.Brain();
  // A person without a brain counts as Dead. The cast relies on the brain's numbers matching the
  // enumerators.
  return brain != nullptr ? static_cast<UnitLifeState>(brain->lifeState) : UnitLifeState::Dead;
}

int32_t CrewBrains::UnitState(const Person&) {
  return 0;
}

bool CrewBrains::IsInCargoState(const Person& person, const Transport& vehicle) {
  for (int32_t seat = 0; seat < vehicle.CargoSeatCount(); ++seat) {
    if (vehicle.CargoItem(seat).man.Get() == &person) return true;
  }
  return false;
}

void CrewBrains::LeaveVehicle(Person& person, Transport& vehicle, const Vector3& offset) {
  crew_brains::SeatOut(person, vehicle, offset);
}

void CrewBrains::GetOutOfVehicle(Person& person, Transport& vehicle, bool eject, const Vector3& offset) {
  static_cast<void>(eject);
  crew_brains::SeatOut(person, vehicle, offset);
}

CrewBrains& CurrentCrewBrains() {
  static CrewBrains standIn;
  return crew_brains::gInstalled != nullptr ? *crew_brains::gInstalled : standIn;
}

// The pointer is stored, not owned, so the object must outlive its installation. A null result
// means the plain answer was in force; passing it back restores that.
CrewBrains* InstallCrewBrains(CrewBrains* brains) {
  CrewBrains* const previous = crew_brains::gInstalled;
  crew_brains::gInstalled = brains;
  return previous;
}
