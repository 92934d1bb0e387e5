#include "game/inventory/person_inventory.h"

#include <vector>

#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/inventory_conditions.h"
#include "entities/inventory_location.h"
#include "entities/inventory_tree.h"
#include "entities/person.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"

namespace person_inventory {
namespace {

// Out of where it lies and into the destination; put back when the
// destination refuses after all, so that it is never lost.
// An item made a moment ago (a weapon or magazine a script names) is in no
// place and under no parent yet: there is nothing to take it out of.
bool IsNowhereYet(const EntityAI& item, const InventoryLocation& source) {
  return source.type == InventoryPlace::kUnknown && item.HierParent() == nullptr;
}

bool MoveTo(EntityAI& item, const InventoryLocation& destination) {
  const InventoryLocation source = item.CurrentLocation();
  const bool placed = !IsNowhereYet(item, source);
  if ((placed && !LocationCanRemoveEntity(source)) || !LocationCanAddEntity(destination)) return false;
  const Ref<EntityAI> kept(&item);
  if (placed && !LocationRemoveEntity(source)) return false;
  if (LocationAddEntity(destination)) return true;
  if (placed) LocationAddEntity(source);
  return false;
}

// The held kinds of place: attachment, cargo, hands, proxy cargo.
constexpr int32_t kHeldKinds = (1 << InventoryPlace::kAttachment) | (1 << InventoryPlace::kCargo) |
                               (1 << InventoryPlace::kHands) | (1 << InventoryPlace::kProxyCargo);

std::vector<InventoryLocation> FreeLocations(EntityAI& owner, EntityAI& item, size_t limit) {
  std::vector<InventoryLocation> found;
  owner.EnumerateInventory(item, EntityAI::Enumeration::kPreOrder, [&](const InventoryLocation& location) {
    if (found.size() < limit && ((1 << location.type) & kHeldKinds) != 0) found.push_back(location);
  });
  return found;
}

}  // namespace
}  // namespace person_inventory

bool PersonInventory::IsInventoryItem(const EntityAI& entity) const {
  return entity.IsKindOf(NetworkObjectKind::InventoryItem);
}

bool PersonInventory::ConditionsAllowIntoHands(Person& person, EntityAI& entity) const {
  return ConditionIntoHands(&person, &entity);
}

bool PersonInventory::ConditionsAllowOutOfHands(Person& person, EntityAI& entity) const {
  return ConditionOutOfHands(&person, &entity);
}

bool PersonInventory::HasValidNetLocation(const EntityAI& entity) const { return entity.NetworkLocation().IsValid(); }

bool PersonInventory::LiesIn(const EntityAI& entity, const Person& person) const {
  int32_t depth = 0;
  for (const EntityAI* holder = entity.InventoryParent(); holder != nullptr && depth <= Entity::kMaxHierarchyDepth;
       holder = holder->InventoryParent(), ++depth) {
    if (holder == &person) return true;
  }
  return false;
}

void PersonInventory::EnterHands(EntityAI& entity, Person& person) {
  InventoryLocation hands;
  const InventoryLocation& pending = entity.NetworkLocation();
  if (pending.type == InventoryPlace::kHands && pending.IsValid()) {
    hands = pending;
  } else {
    hands.SetHands(&person, &entity);
  }
  entity.SetCurrentInventoryLocation(hands);
  if (pending.type != InventoryPlace::kUnknown) entity.ClearInventoryLocation();
  entity.OnTakenIntoHands(person);
}

void PersonInventory::LeaveHands(EntityAI& entity, Person& person) { entity.OnReleasedFromHands(person); }

bool PersonInventory::AddToInventory(Person& person, EntityAI& item) {
  for (const InventoryLocation& location : person_inventory::FreeLocations(person, item, SIZE_MAX)) {
    if (person_inventory::MoveTo(item, location)) return true;
  }
  return false;
}

bool PersonInventory::RemoveFromInventory(Person& person, EntityAI& item) {
  return person.HasOwnedEntity(&item) && LocationRemoveEntity(item.CurrentLocation());
}

bool PersonInventory::CanAddToInventory(const Person& person, const EntityAI& item) const {
  // The tests ask the scripts, which the interface does not see as const.
  return const_cast<Person&>(person).CanAddOwnedEntity(const_cast<EntityAI*>(&item));
}

bool PersonInventory::DropToGround(Person& person, EntityAI& item) {
  InventoryLocation ground;
  Matrix4 transform = kIdentityMatrix4;
  transform.position = person.GetWorldPosition(person.CurrentState());
  ground.SetGround(&item, transform);
  return person_inventory::MoveTo(item, ground);
}

namespace person_inventory {

// Each item below the entity, in tree order. What a weapon or a magazine
// holds is its own, not the carrier's; a tree deeper than the hierarchy
// allows (a loop a faulty script made) is not followed further.
void VisitCarriedBelow(const EntityAI& entity, const std::function<void(EntityAI& item)>& visit, int32_t depth) {
  if (depth > Entity::kMaxHierarchyDepth) return;
  VisitDirectChildren(entity, [&visit, depth](EntityAI& child) {
    visit(child);
    if (!child.IsKindOf(NetworkObjectKind::Weapon) && !child.IsKindOf(NetworkObjectKind::Magazine)) {
      VisitCarriedBelow(child, visit, depth + 1);
    }
    return false;
  });
}

}  // namespace person_inventory

void PersonInventory::ForEachCargoItem(const Person& person, const std::function<void(EntityAI& item)>& visit) const {
  person_inventory::VisitCarriedBelow(person, visit, 0);
}

bool PersonInventory::CargoStamp(const Person& person, uint64_t& stamp) const {
  stamp = person.InventoryGeneration();
  return true;
}

bool PersonInventory::OwnsEntity(const EntityAI& owner, const NetworkObject& entity) const {
  if (!entity.IsKindOf(NetworkObjectKind::EntityAI)) return false;
  return owner.HasOwnedEntity(static_cast<const EntityAI*>(&entity));
}

bool PersonInventory::ReturnToPreviousLocation(Person& person, EntityAI& item) {
  const InventoryLocation previous = item.PreviousLocation();
  if (!previous.IsValid() || previous.type == InventoryPlace::kGround) return false;
  const EntityAI* const parent = previous.parent.Get();
  if (parent != &person && (parent == nullptr || !LiesIn(*parent, person))) return false;
  return person_inventory::MoveTo(item, previous);
}

bool PersonInventory::MoveToFreeLocation(Person& person, EntityAI& item, int32_t limit) {
  if (limit <= 0) return false;
  for (const InventoryLocation& location :
       person_inventory::FreeLocations(person, item, static_cast<size_t>(limit))) {
    if (person_inventory::MoveTo(item, location)) return true;
  }
  return false;
}

std::optional<bool> PersonInventory::MoveIntoEmptyHands(Person& person, EntityAI& item) {
  InventoryLocation hands;
  hands.SetHands(&person, &item);
  // An item in no place yet has nothing to leave; any other leaves its
  // place (a backpack's cargo, say) so that it never lies in two.
  if (person_inventory::IsNowhereYet(item, item.CurrentLocation())) return person_inventory::MoveTo(item, hands);
  return InventoryLocationMove(item.CurrentLocation(), hands, true);
}
