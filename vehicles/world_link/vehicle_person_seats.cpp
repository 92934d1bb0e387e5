#include "vehicles/world_link/vehicle_person_seats.h"

#include "entities/person.h"
#include "vehicles/transport/transport.h"

Entity* VehiclePersonSeats::VehicleOf(const Entity& person) const {
  if (person.IsKindOf(NetworkObjectKind::Person)) {
    if (Transport* const vehicle = SeatedVehicleOf(static_cast<const Person&>(person))) return vehicle;
  }
  return PersonSeats::VehicleOf(person);
}

const PersonSeats* InstallVehiclePersonSeats() {
  static const VehiclePersonSeats seats;
  return InstallPersonSeats(&seats);
}
