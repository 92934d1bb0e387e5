/*
 * Answers which vehicle a person sits in, through SeatedVehicleOf for the installed seats and by
 * walking the World's lists for a second holder.
 */
#include "vehicles/world_link/vehicle_person_seats.h"

#include "entities/person.h"
#include "vehicles/transport/transport.h"
#include "world/world.h"

Entity* VehiclePersonSeats::VehicleOf(const Entity& person) const {
  if (!person.IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return SeatedVehicleOf(static_cast<const Person&>(person));
}

const PersonSeats* InstallVehiclePersonSeats() {
  static const VehiclePersonSeats seats;
  return InstallPersonSeats(&seats);
}

Transport* FindOtherVehicleHolding(const World& world, const Person& person, const Transport& except) {
  Transport* found = nullptr;
  world.ForEachEntity(World::kListedEntities | World::kSleepingVehicles, [&](Entity& entity) {
    // The callback cannot end the walk, so once a vehicle is found the remaining entities are
    // skipped and the first match stands.
    if (found != nullptr || &entity == &except || !entity.IsKindOf(NetworkObjectKind::Transport)) return;
    auto& vehicle = static_cast<Transport&>(entity);
    if (vehicle.IsCrewMember(person)) found = &vehicle;
  });
  return found;
}
