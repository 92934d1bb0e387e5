/*
 * Makes a new item on the server and puts it into an entity's inventory. CreateInInventory builds
 * the object first, because the search for a place needs the item itself, then tries the first
 * place found and tells parent and item about it. CreateInCargo leaves both steps to the entity.
 * Each failure answers with the null object.
 */
#include "bindings/commands/handlers/inventory_creation_commands.h"

#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "entities/person.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"
#include "game/inventory/inventory_location_operations.h"
#include "objects/object.h"

namespace inventory_creation_commands {
namespace {

// Attachment, cargo, hands and proxy cargo: the places an item is held in.
constexpr int32_t kHeldPlaces = (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5);

GameValue NullItem() { return GameValueFromWorldObject(nullptr); }

// The places the entity's tree offers the item, breadth first; a person's
// hands come after every other place.
std::vector<InventoryLocation> CandidatePlaces(EntityAI& entity, EntityAI& item) {
  std::vector<InventoryLocation> places;
  entity.EnumerateInventory(item, EntityAI::Enumeration::kBreadthFirst, [&](const InventoryLocation& location) {
    // The location type is used as a bit number: type 3 becomes 8, which is in the mask of 4 + 8 +
    // 16 + 32, so it is kept.
    if (((1 << location.type) & kHeldPlaces) != 0) places.push_back(location);
  });
  // Added without asking whether the hands are free; the caller's LocationCanAddEntity test
  // decides that.
  if (entity.IsKindOf(NetworkObjectKind::Person)) {
    InventoryLocation hands;
    hands.SetHands(&entity, &item);
    places.push_back(hands);
  }
  return places;
}

}  // namespace
}  // namespace inventory_creation_commands

GameValue CreateInInventory(GameState* state, const GameValue& entityValue, const GameValue& className) {
  namespace here = inventory_creation_commands;
  if (!CheckServerRole(*state, "createInInventory")) return here::NullItem();
  EntityAI* const entity = GameValueToWorldEntityAI(entityValue);
  const RString name = className.GetString();
  if (entity == nullptr || name.IsEmpty()) return here::NullItem();
  Object* const made = CurrentEntityWorld().NewVehicle(name.CStr());
  if (made == nullptr) return here::NullItem();
  // Held here; dropped unless it finds its place.
  const Ref<Object> held(made);
  // Must precede the cast below, since a class name may make an object that is no EntityAI.
  if (!made->IsKindOf(NetworkObjectKind::EntityAI)) return here::NullItem();
  auto& item = static_cast<EntityAI&>(*made);
  const std::vector<InventoryLocation> places = here::CandidatePlaces(*entity, item);
  // Only the first place is tried. If it cannot take the item, later places are not considered and
  // the new item is dropped.
  if (places.empty() || !LocationCanAddEntity(places.front())) return here::NullItem();
  const InventoryLocation& place = places.front();
  EntityAI* const parent = place.parent.Get();
  if (parent == nullptr) return here::NullItem();
  item.Move(item.CurrentState().Transform());
  // The item hears of its parent before it is added. The parent's notice and the announcement wait
  // until the add has succeeded, so a refused item is not announced.
  item.OnCreatedInInventory(*parent);
  if (!LocationAddEntity(place)) return here::NullItem();
  parent->OnChildAdded(item);
  item.AnnounceCreatedInInventory();
  return GameValueFromWorldObject(&item);
}

GameValue CreateInCargo(GameState* state, const GameValue& entityValue, const GameValue& className) {
  namespace here = inventory_creation_commands;
  if (!CheckServerRole(*state, "createInCargo")) return here::NullItem();
  EntityAI* const entity = GameValueToWorldEntityAI(entityValue);
  if (entity == nullptr || entity->GetCargo() == nullptr) return here::NullItem();
  return GameValueFromWorldObject(entity->CreateEntityInCargo(className.GetString().CStr()));
}
