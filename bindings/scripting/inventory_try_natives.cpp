/*
 * Lets scripts ask for inventory actions. A native unpacks its arguments and calls a Try routine,
 * which either performs the matching Do action and returns its answer, or sends a request through
 * the client and returns true. The checks placed before that branch hold for both sides; those
 * after it spare the client a pointless request. A client's true therefore says nothing about
 * whether the server will carry the action out, and a script has to look at the item's later state
 * to know.
 */
#include "bindings/scripting/inventory_try_natives.h"

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "bindings/scripting/entity_inventory_natives.h"
#include "bindings/scripting/inventory_actions.h"
#include "bindings/scripting/inventory_location.h"
#include "bindings/scripting/inventory_operations.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "src/script/classes/native_args.h"

namespace game {

using zrn::native_args::Int;

namespace inventory_try_natives {

// The role is asked of the network manager on each call and not kept, so the Try routines follow
// the manager's current role.
bool Authoritative() {
  return GetNetworkManager().IsServer();
}

// Sends a request through this process's client; whether it went out.
template <typename Send>
bool Ask(Send send) {
  // The callers' lambdas capture their arguments by reference, so send has to run before Request
  // returns and must not be stored for later. A negative answer counts as not sent.
  return NetworkManagerForwarding::Of(GetNetworkManager()).Request(send) >= 0;
}

// The location as the move request carries it.
InventoryRequestPlace RequestLocation(const InventoryLocation& location) {
  InventoryRequestPlace request;
  // Only the InventoryPlace part is assigned here; the parent and the item lie outside it and are
  // filled in by the next two lines.
  static_cast<InventoryPlace&>(request) = location;
  request.parent = location.parent.Get();
  request.item = location.item.Get();
  return request;
}

// An entity that is not a Person comes out null, so the routine called sees no person instead of
// an object of the wrong class.
Person* PersonArgument(void** arguments, int n) {
  return dynamic_cast<Person*>(EntityArgument(arguments, n));
}

}  // namespace inventory_try_natives

// A client sends this without any check of its own. The server's DropItem refuses it when the
// dropper does not hold the item at some depth, so a true here can still end with no drop.
bool TryDropEntity(EntityAI* dropper, EntityAI* item) {
  if (inventory_try_natives::Authoritative()) return DoDropEntity(dropper, item, true);
  inventory_try_natives::Ask(
      [&](ClientRequests& requests) { return requests.AskForDropItem(dropper, item); });
  return true;
}

// On a client the place is chosen before asking: first the item's previous place, then the first
// place found for it, and the ground when neither will do. The server receives a finished
// destination or a drop, not a request to search.
bool TryMoveItemFromHandsToInventory(EntityAI* person, EntityAI* item) {
  if (inventory_try_natives::Authoritative())
    return DoMoveItemFromHandsToInventory(person, item, true);
  auto* const character = dynamic_cast<Person*>(person);
  if (character == nullptr || item == nullptr) return false;
  if (!Persons().CanRemoveEntityInHands(*character, item, true)) return false;
  InventoryOperations& inventory = Inventory();
  const InventoryLocation current = inventory.CurrentLocation(*item);
  // An item whose current place does not hold together is left alone, before any target is looked
  // for.
  if (!current.IsConsistent(inventory.IsMagazine(*item))) return false;
  InventoryLocation previous = inventory.PreviousLocation(*item);
  // RequestLocation copies the location's item into the request, so the remembered place must name
  // this item before it can serve as the target.
  previous.item = item;
  const InventoryLocation* target = nullptr;
  // The old place counts only while it is valid, is not the ground, still belongs to this person
  // and can take the item. If the bag it came from has since passed to another player,
  // OwnerPlayerOf no longer gives this character and the search below takes over. The null test
  // must stay ahead of the dereference of the parent.
  if (previous.IsValid(inventory.IsMagazine(*item)) && previous.type != InventoryPlace::kGround &&
      !previous.parent.IsNull() && OwnerPlayerOf(*previous.parent) == character &&
      inventory.CanAddEntity(previous)) {
    target = &previous;
  }
  // Declared outside the block because target may point into it until the request has been built.
  InventoryLocationArray candidates;
  if (target == nullptr) {
    inventory.GatherInventoryLocations(*person, *item, kLocationMaskHeld, candidates);
    // Only the first candidate is tried; when it cannot take the item, target stays null and the
    // item is dropped.
    if (candidates.Size() > 0 && inventory.CanAddEntity(candidates[0])) target = &candidates[0];
  }
  if (target != nullptr) {
    // The place is copied into a request of its own, which outlives the call to Ask that refers to
    // it.
    const InventoryRequestPlace request = inventory_try_natives::RequestLocation(*target);
    inventory_try_natives::Ask(
        [&](ClientRequests& requests) { return requests.AskForMoveItemTo(request); });
  } else {
    // The person is named as the parent, the holder that the server looks for when it climbs the
    // item's owners.
    inventory_try_natives::Ask(
        [&](ClientRequests& requests) { return requests.AskForDropItem(person, item); });
  }
  return true;
}

bool RequestReloadWeapon(Person* person, EntityAI* weapon, int32_t muzzle, EntityAI* magazine) {
  // The weapon is tested for null first because it is dereferenced. The muzzle is not checked
  // here: TryReloadWeapon finds one that fits, while a direct caller brings its own.
  if (weapon == nullptr || !Inventory().CanAddAttachment(*weapon, magazine)) return false;
  if (inventory_try_natives::Authoritative())
    return DoReloadWeapon(person, weapon, muzzle, magazine);
  inventory_try_natives::Ask([&](ClientRequests& requests) {
    return requests.AskForReloadWeapon(person, weapon, muzzle, magazine, false);
  });
  return true;
}

bool TryReloadWeapon(Person* person, EntityAI* weapon, EntityAI* magazine) {
  // The magazine needs its own null test here, since MuzzleTaking is given the object and not the
  // pointer.
  if (weapon == nullptr || magazine == nullptr || !Inventory().CanAddAttachment(*weapon, magazine))
    return false;
  const int32_t muzzle = Weapons().MuzzleTaking(*weapon, *magazine);
  // Muzzle 0 is accepted; only a negative answer means that no muzzle takes the magazine.
  if (muzzle < 0) return false;
  return RequestReloadWeapon(person, weapon, muzzle, magazine);
}

bool TryRemoveItemFromHands(EntityAI* person, EntityAI* item) {
  auto* const character = dynamic_cast<Person*>(person);
  // The item must be the very one in the hands, as this process sees them, before either side goes
  // on.
  if (character == nullptr || item == nullptr || character->GetEntityInHands() != item)
    return false;
  if (inventory_try_natives::Authoritative()) return DoRemoveItemFromHands(person, item);
  inventory_try_natives::Ask(
      [&](ClientRequests& requests) { return requests.AskForRemoveItemFromHands(person, item); });
  return true;
}

// Person, item and index go on without a check. For a request, the server then judges success by
// looking at what the quick bar holds at that index.
bool TrySetEntityToQuickBar(Person* person, EntityAI* item, int32_t index) {
  if (inventory_try_natives::Authoritative()) return DoSetEntityToQuickBar(person, item, index);
  inventory_try_natives::Ask([&](ClientRequests& requests) {
    return requests.AskForSetEntityToQuickBar(person, item, index);
  });
  return true;
}

bool TrySwapEntities(EntityAI* actor, EntityAI* item1, EntityAI* item2) {
  // All three are needed on both paths, so a missing one is refused before the role is asked.
  if (actor == nullptr || item1 == nullptr || item2 == nullptr) return false;
  if (inventory_try_natives::Authoritative()) return DoSwapEntities(actor, item1, item2);
  inventory_try_natives::Ask([&](ClientRequests& requests) {
    return requests.AskForSwapItems(actor, item1, item2, false);
  });
  return true;
}

bool TryTakeEntityAsOwned(EntityAI* owner, EntityAI* item) {
  // The owner is dereferenced and must be tested first; the item goes on as a pointer, so a null
  // item is for CanAddOwnedEntity to judge.
  if (owner == nullptr || !Inventory().CanAddOwnedEntity(*owner, item)) return false;
  if (inventory_try_natives::Authoritative()) return DoTakeEntityAsOwned(owner, item);
  inventory_try_natives::Ask(
      [&](ClientRequests& requests) { return requests.AskForTakeItemAsOwned(owner, item); });
  return true;
}

bool TryTakeEntityAsAttachment(EntityAI* parent, EntityAI* item, int32_t slot) {
  // The slot takes no part in this check, so passing it does not mean that the requested slot is
  // free; that is left to the action.
  if (parent == nullptr || !Inventory().CanAddAttachment(*parent, item)) return false;
  if (inventory_try_natives::Authoritative()) return DoTakeEntityAsAttachment(parent, item, slot);
  inventory_try_natives::Ask([&](ClientRequests& requests) {
    return requests.AskForTakeItemAsAttachment(parent, item, slot);
  });
  return true;
}

bool TryTakeEntityToCargo(EntityAI* parent, EntityAI* item) {
  if (parent == nullptr || !Inventory().CanAddOwnedEntity(*parent, item)) return false;
  if (inventory_try_natives::Authoritative()) return DoTakeEntityToCargo(parent, item);
  // Asked on a client only, after the authoritative path has returned: an item already in this
  // cargo needs no request, and the answer is false.
  if (Inventory().HasEntityInCargo(*parent, item)) return false;
  inventory_try_natives::Ask(
      [&](ClientRequests& requests) { return requests.AskForTakeItemToCargo(parent, item); });
  return true;
}

bool TryTakeEntityToCargoEx(EntityAI* parent, EntityAI* item, int32_t row, int32_t col) {
  if (parent == nullptr || !Inventory().CanAddEntityInCargoEx(*parent, item, row, col))
    return false;
  if (inventory_try_natives::Authoritative()) return DoTakeEntityToCargoEx(parent, item, row, col);
  // Here the exact cell matters. An item at row 0, column 0 asked for that cell again is refused,
  // while a request for row 0, column 2 is still sent, so an item can be shifted within one cargo.
  if (Inventory().HasEntityInCargoEx(*parent, item, row, col)) return false;
  inventory_try_natives::Ask([&](ClientRequests& requests) {
    return requests.AskForTakeItemToCargoEx(parent, item, row, col);
  });
  return true;
}

bool TryTakeEntityToHands(EntityAI* person, EntityAI* item) {
  auto* const character = dynamic_cast<Person*>(person);
  // The cast serves this check alone; the action and the request are given the original entity
  // pointer.
  if (character == nullptr || !Persons().CanAddEntityInHands(*character, item)) return false;
  if (inventory_try_natives::Authoritative()) return DoTakeEntityToHands(person, item);
  inventory_try_natives::Ask(
      [&](ClientRequests& requests) { return requests.AskForTakeItemToHands(person, item); });
  return true;
}

bool TryTakeEntityToProxyCargoEx(EntityAI* parent, EntityAI* item, int32_t proxy, int32_t row,
                                 int32_t col) {
  if (parent == nullptr || !Inventory().CanAddEntityInProxyCargoEx(*parent, item, proxy, row, col))
    return false;
  if (inventory_try_natives::Authoritative())
    return DoTakeEntityToProxyCargoEx(parent, item, proxy, row, col);
  // The proxy is part of the place, so the same row and column in another proxy cargo does not
  // stop the request.
  if (Inventory().HasEntityInProxyCargoEx(*parent, item, proxy, row, col)) return false;
  inventory_try_natives::Ask([&](ClientRequests& requests) {
    return requests.AskForTakeItemToProxyCargoEx(parent, item, proxy, row, col);
  });
  return true;
}

void NativeTryDropEntity(void** arguments, zrn::Variable* result) {
  ResultBool(result, TryDropEntity(EntityArgument(arguments, 0), EntityArgument(arguments, 1)));
}

void NativeTryMoveItemFromHandsToInventory(void** arguments, zrn::Variable* result) {
  ResultBool(result, TryMoveItemFromHandsToInventory(EntityArgument(arguments, 0),
                                                     EntityArgument(arguments, 1)));
}

void NativeTryReloadWeapon(void** arguments, zrn::Variable* result) {
  // The routine takes a Person, so argument 0 goes through PersonArgument; natives whose routine
  // takes an EntityAI leave the cast to that routine.
  ResultBool(result, TryReloadWeapon(inventory_try_natives::PersonArgument(arguments, 0),
                                     EntityArgument(arguments, 1), EntityArgument(arguments, 2)));
}

void NativeTryRemoveItemFromHands(void** arguments, zrn::Variable* result) {
  ResultBool(result,
             TryRemoveItemFromHands(EntityArgument(arguments, 0), EntityArgument(arguments, 1)));
}

void NativeTrySetEntityToQuickBar(void** arguments, zrn::Variable* result) {
  ResultBool(result, TrySetEntityToQuickBar(inventory_try_natives::PersonArgument(arguments, 0),
                                            EntityArgument(arguments, 1), Int(arguments, 2)));
}

void NativeTrySwapEntities(void** arguments, zrn::Variable* result) {
  ResultBool(result, TrySwapEntities(EntityArgument(arguments, 0), EntityArgument(arguments, 1),
                                     EntityArgument(arguments, 2)));
}

void NativeTryTakeEntityAsOwned(void** arguments, zrn::Variable* result) {
  ResultBool(result,
             TryTakeEntityAsOwned(EntityArgument(arguments, 0), EntityArgument(arguments, 1)));
}

void NativeTryTakeEntityToCargoEx(void** arguments, zrn::Variable* result) {
  ResultBool(result,
             TryTakeEntityToCargoEx(EntityArgument(arguments, 0), EntityArgument(arguments, 1),
                                    Int(arguments, 2), Int(arguments, 3)));
}

void NativeTryTakeEntityToHands(void** arguments, zrn::Variable* result) {
  ResultBool(result,
             TryTakeEntityToHands(EntityArgument(arguments, 0), EntityArgument(arguments, 1)));
}

void NativeTryTakeEntityAsAttachment(void** arguments, zrn::Variable* result) {
  ResultBool(result, TryTakeEntityAsAttachment(EntityArgument(arguments, 0),
                                               EntityArgument(arguments, 1), Int(arguments, 2)));
}

void NativeTryTakeEntityToCargo(void** arguments, zrn::Variable* result) {
  ResultBool(result,
             TryTakeEntityToCargo(EntityArgument(arguments, 0), EntityArgument(arguments, 1)));
}

void NativeTryTakeEntityToProxyCargoEx(void** arguments, zrn::Variable* result) {
  // The proxy is argument 2, which moves row and column to 3 and 4; the plain cargo native reads
  // them from 2 and 3.
  ResultBool(result,
             TryTakeEntityToProxyCargoEx(EntityArgument(arguments, 0), EntityArgument(arguments, 1),
                                         Int(arguments, 2), Int(arguments, 3), Int(arguments, 4)));
}

}  // namespace game
