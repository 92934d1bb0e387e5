/*
 * Carries out checks and changes of an item's place by switching on the location's kind and
 * passing the work to whoever manages that place. Attachments, cargo and proxy cargo go to the
 * parent entity, hands to the parent as a Person, and crew positions to CurrentCrewPositions. The
 * ground has no manager, so its cases work on the item itself. The checks change nothing, and
 * adding or removing does not run them: a caller that wants them asks first, then removes, then
 * adds.
 */
#include "game/inventory/inventory_location_operations.h"

#include "core/math/matrix4.h"
#include "entities/entity_ai.h"
#include "entities/inventory_location.h"
#include "entities/person.h"
#include "game/inventory/crew_position_inventory.h"

namespace inventory_location_operations {
namespace {

// Gives null for a parent that is no person, which makes the hands cases below answer false. The
// kind is tested before the static_cast.
Person* PersonOf(EntityAI* parent) {
  return parent != nullptr && parent->IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(parent) : nullptr;
}

}  // namespace
}  // namespace inventory_location_operations

using inventory_location_operations::PersonOf;

bool LocationCanAddEntity(const InventoryLocation& location) {
  EntityAI* const parent = location.parent.Get();
  EntityAI* const item = location.item.Get();
  switch (location.type) {
    // The ground takes the item without a look at parent or item.
    case InventoryPlace::kGround:
      return true;
    case InventoryPlace::kAttachment:
      return parent != nullptr && parent->CanAddAttachmentEx(item, location.slot);
    case InventoryPlace::kCargo:
      return parent != nullptr && parent->CanAddEntityInCargoEx(item, location.row, location.col);
    case InventoryPlace::kHands: {
      Person* const person = PersonOf(parent);
      return person != nullptr && person->CanAddEntityInHands(item);
    }
    case InventoryPlace::kProxyCargo:
      return parent != nullptr && parent->CanAddEntityInProxyCargo(item, location.pxy, location.row, location.col);
    // Unknown places and crew positions end here, so a move that asks this check first cannot
    // target a crew seat, although LocationAddEntity can fill one.
    default:
      return false;
  }
}

bool LocationCanRemoveEntity(const InventoryLocation& location) {
  EntityAI* const parent = location.parent.Get();
  EntityAI* const item = location.item.Get();
  switch (location.type) {
    case InventoryPlace::kGround:
      // Lying on the ground means having no hierarchy parent and no valid network location; an
      // item with either is refused.
      return item != nullptr && item->HierParent() == nullptr && !item->NetworkLocation().IsValid();
    case InventoryPlace::kAttachment:
      return parent != nullptr && parent->CanRemoveAttachmentEx(item, location.slot);
    case InventoryPlace::kCargo:
      return parent != nullptr && parent->CanRemoveEntityInCargoEx(item, location.row, location.col);
    case InventoryPlace::kHands: {
      Person* const person = PersonOf(parent);
      // CanRemoveEntityInHands takes no item, so HasEntityInHands first makes sure that the answer
      // concerns this one.
      return person != nullptr && person->HasEntityInHands(item) && person->CanRemoveEntityInHands();
    }
    case InventoryPlace::kProxyCargo:
      return parent != nullptr &&
             parent->CanRemoveEntityInProxyCargo(item, location.pxy, location.row, location.col);
    case InventoryPlace::kVehicle:
      return CurrentCrewPositions().CanRemovePerson(location);
    default:
      return false;
  }
}

bool LocationAddEntity(const InventoryLocation& location) {
  EntityAI* const parent = location.parent.Get();
  EntityAI* const item = location.item.Get();
  // Tested once for all kinds, because the cases below dereference the item.
  if (item == nullptr) return false;
  switch (location.type) {
    case InventoryPlace::kGround: {
      // No parent records a ground item, so this case does both steps itself: it moves the item to
      // the transform made from dir and pos, then stores the location.
      Matrix4 transform = kIdentityMatrix4;
      transform.SetFromQuaternionAndPosition(location.dir, location.pos);
      item->Move(transform);
      item->SetCurrentInventoryLocation(location);
      return true;
    }
    case InventoryPlace::kAttachment:
      return parent != nullptr && parent->AddAttachment(*item, location.slot);
    case InventoryPlace::kCargo:
      return parent != nullptr && parent->AddEntityInCargoEx(*item, location.row, location.col);
    case InventoryPlace::kHands: {
      Person* const person = PersonOf(parent);
      return person != nullptr && person->AddEntityInHands(item);
    }
    case InventoryPlace::kProxyCargo:
      return parent != nullptr && parent->AddEntityInProxyCargo(*item, location.pxy, location.row, location.col);
    case InventoryPlace::kVehicle:
      return CurrentCrewPositions().GetIn(location);
    default:
      return false;
  }
}

bool LocationRemoveEntity(const InventoryLocation& location) {
  EntityAI* const parent = location.parent.Get();
  EntityAI* const item = location.item.Get();
  switch (location.type) {
    case InventoryPlace::kGround:
      // There is no parent to detach from; the item's stored location stays as it is until a
      // following add replaces it.
      return true;
    case InventoryPlace::kAttachment:
      return parent != nullptr && item != nullptr && parent->RemoveAttachmentEx(*item, location.slot);
    case InventoryPlace::kCargo:
      return parent != nullptr && item != nullptr && parent->RemoveEntityInCargoEx(*item, location.row, location.col);
    case InventoryPlace::kHands: {
      Person* const person = PersonOf(parent);
      // Fails when the person holds something else or nothing, so only the named item is taken
      // from the hands.
      if (person == nullptr || !person->HasEntityInHands(item)) return false;
      person->RemoveEntityInHands(item);
      return true;
    }
    case InventoryPlace::kProxyCargo:
      return parent != nullptr && item != nullptr &&
             parent->RemoveEntityInProxyCargo(*item, location.pxy, location.row, location.col);
    case InventoryPlace::kVehicle:
      return CurrentCrewPositions().GetOut(location);
    default:
      return false;
  }
}

bool LocationIsAtHierarchyParent(const InventoryLocation& location) {
  const EntityAI* const item = location.item.Get();
  if (item == nullptr) return false;
  const Entity* const parent = location.parent.Get();
  // For a ground location both sides are null and compare equal; IsValid then decides.
  return item->HierParent() == parent && location.IsValid();
}
