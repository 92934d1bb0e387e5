/*
 * Answers questions about a player's person, vehicle, hands and position for replayed input. Most
 * answers start from the player number, which is resolved to a person through the World's camera
 * objects and then, where control matters, to a vehicle. Ids are taken from the entity found, and
 * action lists are passed on to the World's own listing functions.
 */
#include "world/world_input_steppable.h"

#include "entities/entity.h"
#include "entities/person.h"
#include "world/camera_objects.h"
#include "world/person_seats.h"
#include "world/world.h"
#include "world/world_network.h"
#include "world/world_object_actions.h"

namespace world_input_steppable {
namespace {

// Turns a missing entity into the null id, so the id queries need no null checks of their own.
NetworkId IdOf(const Entity* entity) {
  return entity ? entity->GetNetworkId() : NetworkId();
}

}  // namespace
}  // namespace world_input_steppable

Entity* WorldInputSteppable::PersonEntity(int32_t player) {
  World* const world = GetWorld();
  return world ? world->CameraObjects().EntityOf(player) : nullptr;
}

Entity* WorldInputSteppable::ControlledEntity(int32_t player) {
  Entity* const person = PersonEntity(player);
  if (person == nullptr) return nullptr;
  Entity* const vehicle = ThePersonSeats().VehicleOf(*person);
  // On foot the person controls itself, so a null result means there is no person, not that there
  // is no vehicle.
  return vehicle ? vehicle : person;
}

SteppedEntity* WorldInputSteppable::PersonOf(int32_t player) {
  return PersonEntity(player);
}

SteppedEntity* WorldInputSteppable::ControlledBy(int32_t player) {
  return ControlledEntity(player);
}

NetworkId WorldInputSteppable::PersonId(int32_t player) {
  return world_input_steppable::IdOf(PersonEntity(player));
}

NetworkId WorldInputSteppable::ControlledId(int32_t player) {
  return world_input_steppable::IdOf(ControlledEntity(player));
}

NetworkId WorldInputSteppable::HandsItem(int32_t player) {
  // The cast gives null both for a missing person and for an entity that is not a Person.
  const Person* const person = dynamic_cast<const Person*>(PersonEntity(player));
  return person ? world_input_steppable::IdOf(person->GetEntityInHands()) : NetworkId();
}

bool WorldInputSteppable::InVehicle(int32_t player) {
  const Entity* const person = PersonEntity(player);
  // Asks for the vehicle directly, because ControlledEntity is also non-null on foot.
  return person != nullptr && ThePersonSeats().VehicleOf(*person) != nullptr;
}

bool WorldInputSteppable::Exists(const NetworkId& object) {
  // Tested first, so the network lookup runs only with a World and a non-null id.
  if (GetWorld() == nullptr || object.IsNull()) return false;
  return TheWorldNetwork().FindObject(object) != nullptr;
}

void WorldInputSteppable::ListActions(int32_t player, const NetworkId& of,
                                      std::vector<OfferedAction>& out) {
  ListWorldObjectActions(player, of, out);
}

std::optional<Vector3> WorldInputSteppable::PersonPosition(int32_t player) {
  return positions_.PersonPosition(player);
}

void WorldInputSteppable::SurfaceActions(int32_t player, const std::string& surface,
                                         const Vector3& at, std::vector<OfferedAction>& out) {
  ListWorldSurfaceActions(player, surface, at, out);
}
