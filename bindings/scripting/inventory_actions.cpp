/*
 * Carries out inventory requests by describing where an item is and where it should go as two
 * location records, then handing both to the inventory operations. Most actions read the current
 * location, build a destination or gather candidates, and move the item. Leaving the hands can
 * take a separate animated path that also starts the hands' release and sends a command; swaps
 * work out both destinations before anything changes place. Places on the ground come from the
 * actor's drop transform, and working that out already repositions the item.
 */
#include "bindings/scripting/inventory_actions.h"

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "bindings/scripting/entity_inventory_natives.h"
#include "bindings/scripting/inventory_location.h"
#include "bindings/scripting/inventory_operations.h"
#include "network/manager/network_manager.h"
#include "objects/object_visual_state.h"

namespace game {

namespace inventory_actions {

// A chain of owners longer than the hierarchy allows is taken as a loop.
constexpr int kMaxOwnerChain = 2 * Entity::kMaxHierarchyDepth;

// Whether `ancestor` is met walking up the owners from `item`.
bool HasOwnerOnTheWayUp(EntityAI& item, const EntityAI& ancestor) {
  // Starts at the owner, so an item is not counted as its own ancestor. The bound ends the walk
  // when owners form a ring; the answer is then false, unless the ancestor was met within the
  // ring.
  EntityAI* link = OwnerOf(item);
  for (int n = 0; link != nullptr && n <= kMaxOwnerChain; ++n) {
    if (link == &ancestor) return true;
    link = OwnerOf(*link);
  }
  return false;
}

// The animated path goes through the hands' release and the inventory command. The other is a
// plain location move, whose false means that the source record need not match, as with
// sourceMustMatch in DoDropEntity.
bool MoveFromHands(EntityAI& person, const InventoryLocation& source,
                   const InventoryLocation& destination, bool animated) {
  if (animated) return MoveOutOfHands(person, source, destination);
  return Inventory().InventoryLocationMove(source, destination, false);
}

// The destination record with the item in it and, on the ground, the
// actor's drop transform for that item.
InventoryLocation SwapDestination(EntityAI& actor, const InventoryLocation& place, EntityAI* item) {
  // Works on a copy, because SwapEntityLocations still passes the original record to the swap as a
  // source.
  InventoryLocation destination = place;
  destination.item = item;
  if (destination.type == InventoryPlace::kGround && item != nullptr) {
    Matrix4 transform;
    // Besides filling the transform, this call moves the item itself, so a swap towards the ground
    // repositions the item before the swap is made.
    GetDropTransform(actor, *item, transform);
    destination.pos = transform.position;
    destination.dir = QuaternionFromMatrix(transform.orientation);
  }
  return destination;
}

}  // namespace inventory_actions

void GetDropTransform(EntityAI& dropper, EntityAI& item, Matrix4& transform) {
  const ObjectVisualState& state = dropper.GetVisualState();
  const Vector3 direction = state.Orientation().Direction();
  transform.position =
      Inventory().FindDropPosition(&dropper, item, state.Position(), direction, kDropDistance);
  transform.orientation.SetUpAndDirection(Vector3{0.0f, 1.0f, 0.0f}, direction);
  // Position and orientation must both be set by now, since the transform is handed over for
  // adjustment to the surface. The item is then moved to the final transform, so calling this
  // function is more than a query.
  Inventory().PlaceOnSurface(item, dropper, transform);
  item.SetTransform(transform);
}

bool DoDropEntity(EntityAI* dropper, EntityAI* item, bool sourceMustMatch) {
  if (dropper == nullptr || item == nullptr) return false;
  // Taken before GetDropTransform, which already moves the item; the source thus describes the
  // place it is leaving.
  const InventoryLocation source = Inventory().CurrentLocation(*item);
  Matrix4 transform;
  GetDropTransform(*dropper, *item, transform);
  InventoryLocation ground;
  ground.SetGround(item, transform);
  return Inventory().InventoryLocationMove(source, ground, sourceMustMatch);
}

// Tries three places in turn: where the item was before, the first free place on the person, and
// finally the ground. The hands must agree to let go of the item before any of them is considered.
bool DoMoveItemFromHandsToInventory(EntityAI* person, EntityAI* item, bool animated) {
  auto* const character = dynamic_cast<Person*>(person);
  if (character == nullptr || item == nullptr) return false;
  if (!Persons().CanRemoveEntityInHands(*character, item, animated)) return false;
  InventoryOperations& inventory = Inventory();
  const InventoryLocation current = inventory.CurrentLocation(*item);
  if (!current.IsConsistent(inventory.IsMagazine(*item))) return false;

  InventoryLocation previous = inventory.PreviousLocation(*item);
  previous.item = item;
  // The old place is used only if it is a valid spot off the ground, still belongs to this same
  // person and can take the item now. The null test must precede the dereference of the parent. A
  // bag since handed to another player therefore fails here and the search below takes over.
  if (previous.IsValid(inventory.IsMagazine(*item)) && previous.type != InventoryPlace::kGround &&
      !previous.parent.IsNull() && OwnerPlayerOf(*previous.parent) == character &&
      inventory.CanAddEntity(previous)) {
    return inventory_actions::MoveFromHands(*person, current, previous, animated);
  }

  InventoryLocationArray candidates;
  inventory.GatherInventoryLocations(*person, *item, kLocationMaskHeld, candidates);
  for (size_t n = 0; n < candidates.Size(); ++n) {
    // The first place that accepts the item settles the outcome: if the move itself then fails,
    // neither later candidates nor the ground are tried.
    if (inventory.CanAddEntity(candidates[n]))
      return inventory_actions::MoveFromHands(*person, current, candidates[n], animated);
  }
  // The animated flag is passed on as sourceMustMatch, so only an animated request insists that
  // the source record still fits.
  return DoDropEntity(person, item, animated);
}

bool DoReloadWeapon(EntityAI* person, EntityAI* weapon, int32_t muzzle, EntityAI* magazine) {
  if (person == nullptr || weapon == nullptr) return false;
  if (!Inventory().CanAddAttachment(*weapon, magazine)) return false;
  WeaponOperations& weapons = Weapons();
  // A weapon on the ground has its magazine set and its muzzle refreshed at once, and with a
  // magazine its chamber is loaded too. This branch answers false even so; a caller can't take
  // false to mean that nothing changed.
  if (Inventory().CurrentLocation(*weapon).type == InventoryPlace::kGround) {
    weapons.SetMagazine(*weapon, muzzle, magazine);
    weapons.RefreshMuzzle(*weapon, muzzle);
    if (weapons.HasType(*weapon) && magazine != nullptr) {
      weapons.LoadChamber(*weapon, muzzle, *magazine);
      // The weapon layer sends nothing while the World is a local one.
      weapons.SendChamberAmmo(*weapon, muzzle);
    }
    return false;
  }
  if (muzzle < 0 || muzzle >= weapons.MuzzlesCount(*weapon)) return false;
  weapons.SetMagazine(*weapon, muzzle, magazine);
  return true;
}

bool DoRemoveItemFromHands(EntityAI* person, EntityAI* item) {
  auto* const character = dynamic_cast<Person*>(person);
  if (character == nullptr || item == nullptr) return false;
  // Only the item actually held may be removed, so a late request for another item doesn't empty
  // the hands.
  if (character->GetEntityInHands() != item) return false;
  if (!Persons().CanRemoveEntityInHands(*character, item, false)) return false;
  Persons().RemoveEntityInHands(*character, item);
  return true;
}

bool DoSetEntityToQuickBar(Person* person, EntityAI* item, int32_t index) {
  if (person == nullptr) return false;
  if (item == nullptr) {
    person->SetEntityInQuickBar(index, nullptr);
    return false;
  }
  const int32_t held = person->FindInQuickBar(item);
  // Clearing the old slot first keeps an item from appearing twice. Moving one from slot 2 to slot
  // 5 empties 2, then 5, and then fills 5.
  if (held >= 0) person->SetEntityInQuickBar(held, nullptr);
  if (person->GetEntityInQuickBar(index) != nullptr) person->SetEntityInQuickBar(index, nullptr);
  // Ownership is tested after the slots have been cleared, so an item that is not owned loses its
  // old slot and gains no new one. The function answers false on this path and all others, so the
  // result doesn't tell whether the bar changed.
  const bool owned = person->HasOwnedEntity(item) || Inventory().HasOwnedEntity(*person, item);
  if (index >= 0 && index < person->GetQuickBarSize() && owned &&
      person->GetEntityInQuickBar(index) == nullptr)
    person->SetEntityInQuickBar(index, item);
  return false;
}

bool DoSwapEntities(EntityAI* actor, EntityAI* item1, EntityAI* item2) {
  if (actor == nullptr || item1 == nullptr || item2 == nullptr || item1 == item2) return false;
  EntityAI* const owner1 = OwnerOf(*item1);
  EntityAI* const owner2 = OwnerOf(*item2);
  // Two items without owners have no places to trade; one of them may lack an owner, and its check
  // below is then skipped.
  if (owner1 == nullptr && owner2 == nullptr) return false;
  if (item2 == owner1 || item1 == owner2) return false;
  // Neither may hold the other at any depth.
  if (inventory_actions::HasOwnerOnTheWayUp(*item1, *item2) ||
      inventory_actions::HasOwnerOnTheWayUp(*item2, *item1))
    return false;
  InventoryOperations& inventory = Inventory();
  // Each owner is asked about its own item leaving and the other one arriving, hence the reversed
  // arguments in the second call.
  if (owner1 != nullptr && !inventory.CanSwapEntities(*owner1, *item1, *item2)) return false;
  if (owner2 != nullptr && !inventory.CanSwapEntities(*owner2, *item2, *item1)) return false;
  const InventoryLocation first = inventory.CurrentLocation(*item1);
  const InventoryLocation second = inventory.CurrentLocation(*item2);
  if (!inventory.CanRemoveEntity(first) || !inventory.CanRemoveEntity(second)) return false;
  return SwapEntityLocations(*actor, first, second);
}

bool DoTakeEntityAsOwned(EntityAI* owner, EntityAI* item) {
  if (owner == nullptr || item == nullptr) return false;
  InventoryOperations& inventory = Inventory();
  InventoryLocationArray candidates;
  inventory.GatherInventoryLocations(*owner, *item, kLocationMaskHeld, candidates);
  for (size_t n = 0; n < candidates.Size(); ++n) {
    // Here the move itself is the test: a refused candidate leads on to the next, and the first
    // success ends the search. The current location is read anew for each attempt.
    if (inventory.InventoryLocationMove(inventory.CurrentLocation(*item), candidates[n], true))
      return true;
  }
  return false;
}

// Goes to the named slot or fails; no other place is searched for.
bool DoTakeEntityAsAttachment(EntityAI* parent, EntityAI* item, int32_t slot) {
  if (parent == nullptr || item == nullptr) return false;
  const InventoryLocation source = Inventory().CurrentLocation(*item);
  InventoryLocation destination;
  destination.SetAttachment(parent, item, slot);
  return Inventory().InventoryLocationMove(source, destination, true);
}

bool DoTakeEntityToCargo(EntityAI* parent, EntityAI* item) {
  if (parent == nullptr || item == nullptr) return false;
  InventoryOperations& inventory = Inventory();
  InventoryLocationArray candidates;
  inventory.GatherInventoryLocations(*parent, *item, kLocationMaskCargo, candidates);
  // Same search as DoTakeEntityAsOwned, but the mask limits the candidates to cargo.
  for (size_t n = 0; n < candidates.Size(); ++n) {
    if (inventory.InventoryLocationMove(inventory.CurrentLocation(*item), candidates[n], true))
      return true;
  }
  return false;
}

bool DoTakeEntityToCargoEx(EntityAI* parent, EntityAI* item, int32_t row, int32_t col) {
  if (parent == nullptr || item == nullptr) return false;
  const InventoryLocation source = Inventory().CurrentLocation(*item);
  InventoryLocation destination;
  destination.SetCargo(parent, item, row, col);
  return Inventory().InventoryLocationMove(source, destination, true);
}

bool DoTakeEntityToHands(EntityAI* person, EntityAI* item) {
  if (dynamic_cast<Person*>(person) == nullptr || item == nullptr) return false;
  const InventoryLocation source = Inventory().CurrentLocation(*item);
  InventoryLocation destination;
  destination.SetHands(person, item);
  return Inventory().InventoryLocationMove(source, destination, true);
}

bool DoTakeEntityToProxyCargoEx(EntityAI* parent, EntityAI* item, int32_t proxy, int32_t row,
                                int32_t col) {
  if (parent == nullptr || item == nullptr) return false;
  const InventoryLocation source = Inventory().CurrentLocation(*item);
  InventoryLocation destination;
  destination.SetProxyCargo(parent, item, proxy, row, col);
  return Inventory().InventoryLocationMove(source, destination, true);
}

// Held items go through the animated move, whose result is returned, so false means that the hands
// may still be full. Hands that are already empty count as success.
bool DoForceUnarmed(Person* person) {
  if (person == nullptr) return false;
  if (EntityAI* const held = person->GetEntityInHands())
    return DoMoveItemFromHandsToInventory(person, held, true);
  // An item still on its way stays where it lies and comes no further.
  if (person->GetEntityTakenToHands() != nullptr) person->SetItemInHands(nullptr);
  return true;
}

bool DoUnlockInventoryWithKey(Person* person, EntityAI* entity, EntityAI* key) {
  if (person == nullptr || entity == nullptr || key == nullptr) return false;
  // The key must be carried by this person at some depth, for example in a pouch inside a
  // backpack; one lying on the ground has no owner chain leading to the person.
  if (!inventory_actions::HasOwnerOnTheWayUp(*key, *person)) return false;
  return Inventory().UnlockInventoryWithKey(*entity, *key);
}

bool MoveOutOfHands(EntityAI& receiver, const InventoryLocation& source,
                    const InventoryLocation& destination) {
  // The locations only link their entities; these stay alive for the move.
  const Ref<EntityAI> keepItem(source.item.Get());
  const Ref<EntityAI> keepParent(destination.parent.Get());
  auto* const person = dynamic_cast<Person*>(&receiver);
  // A receiver without hands gets an ordinary move, with the source required to match.
  if (person == nullptr) return Inventory().InventoryLocationMove(source, destination, true);
  if (source.type != InventoryPlace::kHands) return false;
  // The record says hands but they are already empty: only the hands' state is reset, and the call
  // succeeds without moving anything.
  if (person->GetEntityInHands() == nullptr) {
    Persons().ResetHandsState(*person);
    return true;
  }
  InventoryOperations& inventory = Inventory();
  // The server announces the change before the release starts and before the item's own location
  // record is overwritten with the destination.
  if (GetNetworkManager().IsServer()) inventory.ServerLocationChange(source, destination);
  Persons().StartHandsRelease(*person);
  if (!source.item.IsNull()) inventory.SetInventoryLocationCopy(*source.item, destination);
  inventory.SendInventoryCommandMove(source, destination);
  return true;
}

bool SwapEntityLocations(EntityAI& actor, const InventoryLocation& first,
                         const InventoryLocation& second) {
  // The locations only link their entities; these stay alive for the swap.
  const Ref<EntityAI> keep[] = {Ref<EntityAI>(first.item.Get()), Ref<EntityAI>(second.item.Get()),
                                Ref<EntityAI>(first.parent.Get()), Ref<EntityAI>(second.parent.Get())};
  // Both destinations are worked out before the swap. If the first item lies in cargo and the
  // second on the ground, the first goes to the actor's drop spot, not to where the second lay,
  // and the second takes the cargo place.
  const InventoryLocation toSecond =
      inventory_actions::SwapDestination(actor, second, first.item.Get());
  const InventoryLocation toFirst =
      inventory_actions::SwapDestination(actor, first, second.item.Get());
  Inventory().InventoryLocationSwap(first, second, toSecond, toFirst);
  return true;
}

}  // namespace game
