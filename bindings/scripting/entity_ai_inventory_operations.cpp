/*
 * Answers inventory queries and carries out inventory changes by passing them to the entity, its
 * cargo or the free location functions. Tests mostly hand a possibly null item straight on, while
 * changes that need a reference check for null first and report failure. Adding an owned entity
 * and creating one are composed here from smaller steps: enumerate the tree's locations, test one,
 * then remove or add. Their order matters, because an item is briefly in no location between
 * removal and adding.
 */
#include "bindings/scripting/entity_ai_inventory_operations.h"

#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/inventory_conditions.h"
#include "game/inventory/drop_position.h"
#include "game/inventory/inventory_commands.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"

namespace game {

namespace entity_ai_inventory_operations {

// The first free location of the tree for the item, of the held kinds.
bool FirstFreeLocation(EntityAI& entity, EntityAI& item, InventoryLocation& found) {
  // The visitor has no way to stop the enumeration, so this flag makes it ignore everything after
  // the first match. Each location type is one bit of the mask: type 3 is tested as 1 << 3, which
  // is 8. When nothing matches, found is left untouched.
  bool any = false;
  entity.EnumerateInventory(item, EntityAI::Enumeration::kPreOrder, [&](const InventoryLocation& location) {
    if (any || ((1 << location.type) & kLocationMaskHeld) == 0) return;
    found = location;
    any = true;
  });
  return any;
}

}  // namespace entity_ai_inventory_operations

bool EntityAIInventoryOperations::HasOwnedEntity(EntityAI& entity, EntityAI* item) {
  return entity.HasOwnedEntity(item);
}

bool EntityAIInventoryOperations::CanAddOwnedEntity(EntityAI& entity, EntityAI* item) {
  return entity.CanAddOwnedEntity(item);
}

// Places that fail the test are passed over, but once the item has been taken from its source the
// first attempt decides. A null item, or a tree with no usable place, gives false with nothing
// moved.
bool EntityAIInventoryOperations::AddOwnedEntity(EntityAI& entity, EntityAI* item) {
  if (item == nullptr) return false;
  // Holds a reference across the gap between removal and adding, when the inventory may no longer
  // hold one.
  const Ref<EntityAI> kept(item);
  // Locations are gathered before anything moves, so the tree is not changed while it is being
  // enumerated.
  std::vector<InventoryLocation> candidates;
  entity.EnumerateInventory(*item, EntityAI::Enumeration::kPreOrder, [&](const InventoryLocation& location) {
    if (((1 << location.type) & kLocationMaskHeld) != 0) candidates.push_back(location);
  });
  // Taken as a copy before the removal, because it is needed afterwards to put the item back.
  const InventoryLocation source = item->CurrentLocation();
  for (const InventoryLocation& destination : candidates) {
    // The source is tested along with each destination, so an item that may not leave its place
    // skips every candidate and ends in the false below.
    if (!LocationCanRemoveEntity(source) || !LocationCanAddEntity(destination)) continue;
    if (!LocationRemoveEntity(source)) return false;
    if (LocationAddEntity(destination)) return true;
    // Back where it was rather than nowhere.
    LocationAddEntity(source);
    // The remaining candidates are not tried after a failed add.
    return false;
  }
  return false;
}

// The item is removed from wherever it currently sits, which need not be directly in the entity.
// Ownership is checked first so that an item of some other tree is not taken out through this
// entity.
bool EntityAIInventoryOperations::RemoveOwnedEntity(EntityAI& entity, EntityAI* item) {
  return item != nullptr && entity.HasOwnedEntity(item) && LocationRemoveEntity(item->CurrentLocation());
}

// Makes the object, finds it a place, and only then runs the creation steps. Null is returned for
// an unknown type, a type that is not an EntityAI, no free place, or a refused add.
EntityAI* EntityAIInventoryOperations::CreateOwnedEntity(EntityAI& entity, const RString& typeName) {
  Object* const made = CurrentEntityWorld().NewVehicle(typeName.CStr());
  if (made == nullptr) return nullptr;
  // The reference covers the early returns below: a new object that nothing else has taken hold of
  // is released with it.
  const Ref<Object> held(made);
  // This kind check is what makes the static_cast below valid.
  if (!made->IsKindOf(NetworkObjectKind::EntityAI)) return nullptr;
  auto& item = static_cast<EntityAI&>(*made);
  InventoryLocation first;
  // The location is filled in only when the search succeeds, so the search must stay on the left
  // of the ||. If the first free place refuses the item, creation fails even when a later one
  // would accept it.
  if (!entity_ai_inventory_operations::FirstFreeLocation(entity, item, first) || !LocationCanAddEntity(first)) {
    return nullptr;
  }
  // The parent may be a nested container instead of the entity itself; without one, the entity
  // stands in as the parent.
  EntityAI* const parent = first.parent.Get();
  // The item hears of its creation before it is placed, the parent hears of its child only after
  // the add has succeeded, and the announcement comes last, when the item is in its final place. A
  // failed add therefore never reaches the parent.
  item.OnCreatedInInventory(parent != nullptr ? *parent : entity);
  if (!LocationAddEntity(first)) return nullptr;
  if (parent != nullptr) parent->OnChildAdded(item);
  item.AnnounceCreatedInInventory();
  return &item;
}

// Unlike CreateOwnedEntity, the cargo and attachment creations leave the whole sequence to the
// entity.
EntityAI* EntityAIInventoryOperations::CreateEntityInCargo(EntityAI& entity, const RString& typeName) {
  return entity.CreateEntityInCargo(typeName.CStr());
}

EntityAI* EntityAIInventoryOperations::CreateEntityInCargoEx(EntityAI& entity, const RString& typeName, int32_t row,
                                                            int32_t col) {
  return entity.CreateEntityInCargoEx(typeName.CStr(), row, col);
}

bool EntityAIInventoryOperations::CanAddEntityInCargo(EntityAI& entity, EntityAI* item) {
  return entity.CanAddEntityInCargo(item);
}

bool EntityAIInventoryOperations::CanAddEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row,
                                                        int32_t col) {
  return entity.CanAddEntityInCargoEx(item, row, col);
}

// Null is refused here because the entity's method takes a reference; the matching Can test takes
// the pointer as it is.
bool EntityAIInventoryOperations::AddEntityInCargo(EntityAI& entity, EntityAI* item) {
  return item != nullptr && entity.AddEntityInCargo(*item);
}

bool EntityAIInventoryOperations::AddEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col) {
  return item != nullptr && entity.AddEntityInCargoEx(*item, row, col);
}

bool EntityAIInventoryOperations::CanRemoveEntityInCargo(EntityAI& entity, EntityAI* item) {
  return entity.CanRemoveEntityInCargo(item);
}

bool EntityAIInventoryOperations::RemoveEntityInCargo(EntityAI& entity, EntityAI* item) {
  return item != nullptr && entity.RemoveEntityInCargo(*item);
}

bool EntityAIInventoryOperations::CanAddEntityInProxyCargoEx(EntityAI& entity, EntityAI* item, int32_t proxy,
                                                             int32_t row, int32_t col) {
  return entity.CanAddEntityInProxyCargo(item, proxy, row, col);
}

bool EntityAIInventoryOperations::CanAddAttachment(EntityAI& entity, EntityAI* item) {
  return entity.CanAddAttachment(item);
}

bool EntityAIInventoryOperations::CanAddAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot) {
  return entity.CanAddAttachmentEx(item, slot);
}

bool EntityAIInventoryOperations::CanRemoveAttachment(EntityAI& entity, EntityAI* item) {
  return entity.CanRemoveAttachment(item);
}

bool EntityAIInventoryOperations::CanRemoveAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot) {
  return entity.CanRemoveAttachmentEx(item, slot);
}

bool EntityAIInventoryOperations::RemoveAttachment(EntityAI& entity, EntityAI* item) {
  return item != nullptr && entity.RemoveAttachment(*item);
}

bool EntityAIInventoryOperations::RemoveAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot) {
  return item != nullptr && entity.RemoveAttachmentEx(*item, slot);
}

EntityAI* EntityAIInventoryOperations::CreateAttachment(EntityAI& entity, const RString& typeName) {
  return entity.CreateAttachment(typeName.CStr());
}

bool EntityAIInventoryOperations::CanSwapEntities(EntityAI& parent, EntityAI& outgoing, EntityAI& incoming) {
  return parent.CanSwapItem(outgoing, incoming);
}

// The leading :: is needed in this class wherever a member shares its name with a free function,
// since the member hides it. Here an unqualified call would not compile, as the member expects a
// reference first.
bool EntityAIInventoryOperations::ConditionIntoInventory(EntityAI& item, EntityAI* parent) {
  return ::ConditionIntoInventory(&item, parent);
}

bool EntityAIInventoryOperations::SetSlotLock(EntityAI& entity, int32_t slot, bool locked) {
  return entity.SetSlotLock(slot, locked);
}

bool EntityAIInventoryOperations::UnlockInventoryWithKey(EntityAI& entity, EntityAI& key) {
  return entity.UnlockInventoryWithKey(key);
}

bool EntityAIInventoryOperations::CanAddEntity(const InventoryLocation& location) {
  return LocationCanAddEntity(location);
}

bool EntityAIInventoryOperations::CanRemoveEntity(const InventoryLocation& location) {
  return LocationCanRemoveEntity(location);
}

// The outcome is dropped in this and the next method, so a caller that needs to know whether the
// change is possible has to ask CanRemoveEntity or CanAddEntity beforehand.
void EntityAIInventoryOperations::RemoveEntity(const InventoryLocation& location) { LocationRemoveEntity(location); }

void EntityAIInventoryOperations::AddEntity(const InventoryLocation& location) { LocationAddEntity(location); }

void EntityAIInventoryOperations::SetInventoryLocationCopy(EntityAI& item, const InventoryLocation& location) {
  item.SetInventoryLocationCopy(location);
}

// The caller chooses the location types through the mask: 6, which is bits 1 and 2, keeps types 1
// and 2. Matches are appended, so anything already in the array stays. The breadth-first order
// lists shallower locations before deeper ones, whereas AddOwnedEntity tries its places in
// pre-order.
void EntityAIInventoryOperations::GatherInventoryLocations(EntityAI& entity, EntityAI& item, int32_t mask,
                                                           InventoryLocationArray& out) {
  entity.EnumerateInventory(item, EntityAI::Enumeration::kBreadthFirst, [&](const InventoryLocation& location) {
    if (((1 << location.type) & mask) != 0) out.Add(location);
  });
}

bool EntityAIInventoryOperations::HasEntityInCargo(EntityAI& entity, EntityAI* item) {
  return entity.HasEntityInCargo(item);
}

// An entity without cargo holds nothing at any cell, so the answer is false.
bool EntityAIInventoryOperations::HasEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col) {
  const Cargo* const cargo = entity.GetCargo();
  return cargo != nullptr && cargo->HasEntityAt(item, row, col);
}

// A proxy index for which the entity returns no cargo also gives false.
bool EntityAIInventoryOperations::HasEntityInProxyCargoEx(EntityAI& entity, EntityAI* item, int32_t proxy,
                                                          int32_t row, int32_t col) {
  const Cargo* const cargo = entity.GetProxyCargo(proxy);
  return cargo != nullptr && cargo->HasEntityAt(item, row, col);
}

// Null when the entity has no cargo, so callers must check before using it.
zrn::Instance* EntityAIInventoryOperations::GetCargo(EntityAI& entity) { return entity.GetCargo(); }

int32_t EntityAIInventoryOperations::GetProxyCargoCount(EntityAI& entity) { return entity.ProxyCargoCount(); }

zrn::Instance* EntityAIInventoryOperations::GetProxyCargo(EntityAI& entity, int32_t index) {
  return entity.GetProxyCargo(index);
}

// Takes any script instance and finds out at run time whether it is a cargo; anything else yields
// an empty list. The places are a snapshot with plain pointers, so they do not follow later
// changes and do not keep the items alive.
std::vector<CargoItemPlace> EntityAIInventoryOperations::CargoItems(zrn::Instance& instance) {
  std::vector<CargoItemPlace> items;
  const auto* const cargo = dynamic_cast<const Cargo*>(&instance);
  if (cargo == nullptr) return items;
  items.reserve(static_cast<size_t>(cargo->Count()));
  for (const CargoEntry& entry : cargo->Entries()) {
    items.push_back(CargoItemPlace{entry.item.Get(), entry.row, entry.column, entry.width, entry.height});
  }
  return items;
}

bool EntityAIInventoryOperations::HasAttachment(EntityAI& entity, EntityAI* item) {
  return entity.HasAttachment(item);
}

bool EntityAIInventoryOperations::HasAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot) {
  return entity.HasAttachmentEx(item, slot);
}

EntityAI* EntityAIInventoryOperations::FindAttachment(EntityAI& entity, int32_t slot) {
  return entity.FindAttachment(slot);
}

int32_t EntityAIInventoryOperations::AttachmentsCount(EntityAI& entity) { return entity.AttachmentsCount(); }

// Searches the entities that stand in for empty slots. The first entry with the slot wins, and
// null means that the slot has none.
EntityAI* EntityAIInventoryOperations::FindPlaceholderForSlot(EntityAI& entity, int32_t slot) {
  for (const EntityAttachment& placeholder : entity.EmptySlotEntities()) {
    if (placeholder.slot == slot) return placeholder.item.Get();
  }
  return nullptr;
}

uint32_t EntityAIInventoryOperations::InventoryLockWord(EntityAI& entity) { return entity.InventoryLockWord(); }

InventoryLocation EntityAIInventoryOperations::CurrentLocation(EntityAI& item) { return item.CurrentLocation(); }

InventoryLocation EntityAIInventoryOperations::PreviousLocation(EntityAI& item) { return item.PreviousLocation(); }

// The member and the free function take the same arguments, so without the :: this would call
// itself without end. The same goes for the move command, the drop search and both swap methods
// below.
bool EntityAIInventoryOperations::InventoryLocationMove(const InventoryLocation& source,
                                                        const InventoryLocation& destination, bool sourceMustMatch) {
  return ::InventoryLocationMove(source, destination, sourceMustMatch);
}

// Reports a change to the move network without making the move itself. The last two arguments are
// blank locations, because there is only one source and destination to report.
void EntityAIInventoryOperations::ServerLocationChange(const InventoryLocation& source,
                                                       const InventoryLocation& destination) {
  const InventoryLocation none;
  CurrentInventoryMoveNetwork().OnLocationChange(source, destination, none, none);
}

void EntityAIInventoryOperations::SendInventoryCommandMove(const InventoryLocation& source,
                                                           const InventoryLocation& destination) {
  ::SendInventoryCommandMove(source, destination);
}

Vector3 EntityAIInventoryOperations::FindDropPosition(EntityAI* dropper, EntityAI& item, const Vector3& from,
                                                     const Vector3& direction, float distance) {
  return ::FindDropPosition(dropper, item, from, direction, distance);
}

// Both sources come first here, then both destinations, while SendInventoryCommandSwap pairs each
// source with its destination. A swap given as (a, b, toA, toB) is sent as (a, toA, b, toB). All
// four share one type, so the compiler will not notice a mix-up.
bool EntityAIInventoryOperations::InventoryLocationSwap(const InventoryLocation& a, const InventoryLocation& b,
                                                        const InventoryLocation& toA, const InventoryLocation& toB) {
  return ::InventoryLocationSwap(a, b, toA, toB);
}

void EntityAIInventoryOperations::SendInventoryCommandSwap(const InventoryLocation& fromA, const InventoryLocation& toA,
                                                           const InventoryLocation& fromB,
                                                           const InventoryLocation& toB) {
  ::SendInventoryCommandSwap(fromA, toA, fromB, toB);
}

}  // namespace game
