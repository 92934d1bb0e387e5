/*
 * Adapts the game's inventory to a swap algorithm that knows entities only by network id. Places
 * are translated at this boundary: ToSwap turns entity pointers into ids, and ToGame turns ids
 * back into pointers through the component. Every override resolves its ids afresh, so no entity
 * pointer is kept between calls. When an id resolves to nothing, queries answer false, empty or a
 * neutral value, and commands do nothing. DoForcedSwap builds the adapter for a single call and
 * leaves the order of the steps to InventorySwap.
 */
#include "bindings/scripting/owner_side_swap.h"

#include <algorithm>

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "bindings/scripting/entity_inventory_natives.h"
#include "bindings/scripting/inventory_location.h"
#include "bindings/scripting/inventory_operations.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_transfer.h"
#include "objects/object_visual_state.h"

namespace game {

namespace owner_side_swap {

NetworkId IdOf(const EntityAI* entity) {
  return entity != nullptr ? entity->GetNetworkId() : NetworkId{};
}

SwapLocation ToSwap(const InventoryLocation& location) {
  SwapLocation place;
  // Copies the part both location types share through their common base. Parent, item and
  // orientation are set separately because the two types hold them differently.
  static_cast<InventoryPlace&>(place) = location;
  place.parent = IdOf(location.parent.Get());
  place.item = IdOf(location.item.Get());
  place.orientation = location.dir;
  return place;
}

}  // namespace owner_side_swap

// Null comes back in three cases: a null id, an id the component cannot resolve, and an object
// that is not an EntityAI. Callers need a single null test for all of them.
EntityAI* OwnerSideSwapInventory::Find(const NetworkId& id) const {
  if (id.IsNull()) return nullptr;
  return dynamic_cast<EntityAI*>(ResolveNetworkObject(component_, id));
}

bool OwnerSideSwapInventory::ToGame(const SwapLocation& place, InventoryLocation& out) const {
  // Starting from an empty location matters because the id branches below write only when an id is
  // set; otherwise a reused output would keep its old parent or item.
  out = InventoryLocation{};
  static_cast<InventoryPlace&>(out) = place;
  out.dir = place.orientation;
  // A null id is a valid "nothing here" and does not fail the conversion. Only an id that is set
  // but cannot be resolved does, and then the output is half filled and must not be used.
  if (!place.parent.IsNull()) {
    EntityAI* const parent = Find(place.parent);
    if (parent == nullptr) return false;
    out.parent = parent;
  }
  if (!place.item.IsNull()) {
    EntityAI* const item = Find(place.item);
    if (item == nullptr) return false;
    out.item = item;
  }
  return true;
}

std::optional<NetworkId> OwnerSideSwapInventory::Parent(const NetworkId& item) {
  EntityAI* const entity = Find(item);
  // An unknown item and an item without an owner give the same empty answer.
  const EntityAI* const owner = entity != nullptr ? OwnerOf(*entity) : nullptr;
  if (owner == nullptr) return std::nullopt;
  return owner->GetNetworkId();
}

bool OwnerSideSwapInventory::AcceptsSwap(const NetworkId& parent, const NetworkId& incoming,
                                         const NetworkId& outgoing) {
  EntityAI* const owner = Find(parent);
  EntityAI* const arriving = Find(incoming);
  EntityAI* const leaving = Find(outgoing);
  if (owner == nullptr || arriving == nullptr || leaving == nullptr) return false;
  // The inventory takes the leaving item before the arriving one, the reverse of this method's own
  // parameter order.
  return Inventory().CanSwapEntities(*owner, *leaving, *arriving);
}

std::optional<SwapLocation> OwnerSideSwapInventory::LocationOf(const NetworkId& item) {
  EntityAI* const entity = Find(item);
  if (entity == nullptr) return std::nullopt;
  return owner_side_swap::ToSwap(Inventory().CurrentLocation(*entity));
}

bool OwnerSideSwapInventory::CanRemoveEntity(const SwapLocation& location) {
  InventoryLocation place;
  // The short circuit keeps a half-converted place from reaching the inventory.
  return ToGame(location, place) && Inventory().CanRemoveEntity(place);
}

bool OwnerSideSwapInventory::CanAddEntity(const SwapLocation& location) {
  InventoryLocation place;
  return ToGame(location, place) && Inventory().CanAddEntity(place);
}

void OwnerSideSwapInventory::RemoveEntity(const SwapLocation& location) {
  InventoryLocation place;
  // A place that does not convert is skipped without a report; CanRemoveEntity answers false for
  // the same place, so the caller can find out beforehand.
  if (ToGame(location, place)) Inventory().RemoveEntity(place);
}

void OwnerSideSwapInventory::AddEntity(const SwapLocation& location) {
  InventoryLocation place;
  if (ToGame(location, place)) Inventory().AddEntity(place);
}

bool OwnerSideSwapInventory::ReleasableHands(const SwapLocation& location) {
  if (location.type != InventoryPlace::kHands) return false;
  const auto* const person = dynamic_cast<const Person*>(Find(location.parent));
  if (person == nullptr) return false;
  const PersonBrain* const brain = person->Brain();
  // The null test comes first so that lifeState is read only from a brain that exists. The state
  // is stored as an integer, hence the casts of the enumerators.
  return brain == nullptr || (brain->lifeState != static_cast<int32_t>(LifeState::Dead) &&
                              brain->lifeState != static_cast<int32_t>(LifeState::Unconscious));
}

// Checks only that the id names a person. The place type and the life state are tested in
// ReleasableHands alone, so that question belongs before this call.
void OwnerSideSwapInventory::ReleaseHands(const NetworkId& person) {
  if (auto* const holder = dynamic_cast<Person*>(Find(person)))
    Persons().StartHandsRelease(*holder);
}

void OwnerSideSwapInventory::SetInventoryLocationCopy(const NetworkId& item,
                                                      const SwapLocation& location) {
  EntityAI* const entity = Find(item);
  InventoryLocation place;
  if (entity != nullptr && ToGame(location, place))
    Inventory().SetInventoryLocationCopy(*entity, place);
}

Vector3 OwnerSideSwapInventory::Position(const NetworkId& item) {
  EntityAI* const entity = Find(item);
  // An unknown item reads as the origin, so the result alone does not tell whether the item was
  // found.
  return entity != nullptr ? entity->GetVisualState().Position() : Vector3{0.0f, 0.0f, 0.0f};
}

Quaternion OwnerSideSwapInventory::Orientation(const NetworkId& item) {
  EntityAI* const entity = Find(item);
  return entity != nullptr ? QuaternionFromMatrix(entity->GetVisualState().Orientation())
                           : Quaternion{};
}

bool OwnerSideSwapInventory::GatherInventoryLocations(const NetworkId& entity,
                                                      const NetworkId& item, int32_t mask,
                                                      std::vector<SwapLocation>& out) {
  EntityAI* const level = Find(entity);
  EntityAI* const moving = Find(item);
  if (level == nullptr || moving == nullptr) return false;
  InventoryLocationArray found;
  Inventory().GatherInventoryLocations(*level, *moving, mask, found);
  // Caps what one level may contribute, however many places the inventory found.
  const size_t count = std::min(found.Size(), kGatherCapacity);
  for (size_t n = 0; n < count; ++n) out.push_back(owner_side_swap::ToSwap(found[n]));
  // Places are appended and the output is never cleared, so success is judged by this level's
  // count and not by the size of the output. If it already holds 2 places and this level finds
  // none, the answer is false and the 2 remain.
  return count > 0;
}

bool OwnerSideSwapInventory::IsServer() { return GetNetworkManager().IsServer(); }

void OwnerSideSwapInventory::SendSwapCommand(const SwapLocation& fromA, const SwapLocation& toA,
                                             const SwapLocation& fromB, const SwapLocation& toB) {
  InventoryLocation places[4];
  // All four places must convert before anything is sent, so a swap is never announced with only
  // some of its places.
  if (ToGame(fromA, places[0]) && ToGame(toA, places[1]) && ToGame(fromB, places[2]) &&
      ToGame(toB, places[3]))
    Inventory().SendInventoryCommandSwap(places[0], places[1], places[2], places[3]);
}

bool DoForcedSwap(NetworkComponent* component, EntityAI* item1, EntityAI* item2) {
  // The pointers are tested here because their ids are read below.
  if (item1 == nullptr || item2 == nullptr) return false;
  OwnerSideSwapInventory inventory(component);
  return InventorySwap(inventory).SwapItems(item1->GetNetworkId(), item2->GetNetworkId());
}

}  // namespace game
