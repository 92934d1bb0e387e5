#include "vehicles/crew_brains.h"

#include "entities/entity_type_links.h"
#include "entities/person.h"
#include "vehicles/transport/transport.h"

namespace crew_brains {
namespace {

CrewBrains* gInstalled = nullptr;

// Leaving seats the person out at once beside the vehicle.
void SeatOut(Person& person, Transport& vehicle, const Vector3& offset) {
  if (!vehicle.RemoveFromPosition(person)) return;
  Matrix4 placement = vehicle.CurrentState().Transform();
  placement.position = placement.TransformPoint(offset);
  person.Move(placement);
  vehicle.MarkNetworkDirty(0);
}

}  // namespace
}  // namespace crew_brains

void CrewBrains::ReportStandIn() { ReportAbsentOnce("Crew units of vehicles", "the persons themselves"); }

bool CrewBrains::HasUnit(const Person& person) {
  ReportStandIn();
  return person.Brain() != nullptr;
}

bool CrewBrains::IsAnyPlayer(const Person& person) {
  ReportStandIn();
  return person.HasPlayerId();
}

UnitLifeState CrewBrains::LifeState(const Person& person) {
  ReportStandIn();
  const PersonBrain* const brain = person.Brain();
  return brain != nullptr ? static_cast<UnitLifeState>(brain->lifeState) : UnitLifeState::Dead;
}

int32_t CrewBrains::UnitState(const Person&) {
  ReportStandIn();
  return 0;
}

void CrewBrains::LeaveVehicle(Person& person, Transport& vehicle, const Vector3& offset) {
  ReportStandIn();
  crew_brains::SeatOut(person, vehicle, offset);
}

void CrewBrains::GetOutOfVehicle(Person& person, Transport& vehicle, bool eject, const Vector3& offset) {
  ReportStandIn();
  static_cast<void>(eject);
  crew_brains::SeatOut(person, vehicle, offset);
}

CrewBrains& CurrentCrewBrains() {
  static CrewBrains standIn;
  return crew_brains::gInstalled != nullptr ? *crew_brains::gInstalled : standIn;
}

CrewBrains* InstallCrewBrains(CrewBrains* brains) {
  CrewBrains* const previous = crew_brains::gInstalled;
  crew_brains::gInstalled = brains;
  return previous;
}
