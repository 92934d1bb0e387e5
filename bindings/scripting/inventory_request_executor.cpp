/*
 * Carries out inventory requests that arrive as network messages. Execute picks the body class by
 * message type, reads the message into it, resolves the references it carries to live objects and
 * hands them to the action for that request; a type with no case here goes on to others_. Dropping
 * and moving an item have helpers of their own, because what the message names must first be held
 * against what this process knows about the item. No request leaves any state behind in the
 * executor.
 */
#include "bindings/scripting/inventory_request_executor.h"

#include <cmath>

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "bindings/scripting/entity_inventory_natives.h"
#include "bindings/scripting/inventory_actions.h"
#include "bindings/scripting/inventory_location.h"
#include "bindings/scripting/inventory_operations.h"
#include "bindings/scripting/owner_side_swap.h"
#include "network/messages/network_bodies.h"

namespace game {

namespace inventory_request_executor {

// A reference that resolves to nothing and one that resolves to an object of another class both
// come out null, so one null test covers both. Many cases in Execute pass that null straight on,
// so the actions they call have to cope with it.
EntityAI* EntityOf(const NetworkTrackerRef& ref) { return dynamic_cast<EntityAI*>(ref.Get()); }
Person* PersonOf(const NetworkTrackerRef& ref) { return dynamic_cast<Person*>(ref.Get()); }

// A drop lands ahead of the entity the item is dropped from. The network
// server checks only the item, so the named parent must hold it (at any
// depth): otherwise a client could set any item down next to anyone.
bool DropItem(EntityAI* parent, EntityAI* item) {
  if (parent == nullptr || item == nullptr) return false;
  // The climb starts at the direct owner, so an item that has no owner is refused without entering
  // the loop.
  const EntityAI* owner = OwnerOf(*item);
  // The bound lets at most 2 * kMaxHierarchyDepth + 1 owners be looked at, so the loop ends even
  // if the owner links ever formed a ring.
  for (int depth = 0; owner != nullptr && depth <= 2 * Entity::kMaxHierarchyDepth; ++depth) {
    // Owners are compared by identity. If the item's owner is a bag and the bag's owner is the
    // named person, the bag fails at depth 0 and the person matches at depth 1.
    if (owner == parent) return DoDropEntity(parent, item, true);
    owner = OwnerOf(*owner);
  }
  return false;
}


// The place the message names, the item's current one as the source; the
// move checks the source still holds.
bool MoveItemTo(const AskForMoveItemToMessage& body) {
  EntityAI* const item = EntityOf(body.item);
  // The position comes from a client: one that is not finite is refused.
  if (item == nullptr || !std::isfinite(body.pos.x) || !std::isfinite(body.pos.y) ||
      !std::isfinite(body.pos.z))
    return false;
  // The location only links the two; they stay alive for the move.
  const Ref<EntityAI> keepItem(item);
  // A parent that does not resolve is stored as null and is not refused at this point; the place
  // is judged as a whole by IsValid below.
  const Ref<EntityAI> keepParent(EntityOf(body.parent));
  InventoryLocation destination;
  // Type, slot, row and column are copied from the message as they are, so the destination must
  // not be used before IsValid has accepted it.
  destination.type = body.type;
  destination.parent = keepParent.Get();
  destination.item = item;
  destination.slot = body.slot;
  destination.row = body.row;
  destination.col = body.col;
  destination.pos = body.pos;
  InventoryOperations& inventory = Inventory();
  const bool magazine = inventory.IsMagazine(*item);
  // The source is looked up here and not taken from the message, so a sender cannot claim that the
  // item lies somewhere else.
  const InventoryLocation source = inventory.CurrentLocation(*item);
  // Both ends are tested with the same magazine flag, since it describes the item and not the
  // place.
  if (!destination.IsValid(magazine) || !source.IsValid(magazine)) return false;
  return inventory.InventoryLocationMove(source, destination, true);
}

}  // namespace inventory_request_executor

// The cases below do not look at from; it is there for the executor that takes the remaining
// types.
bool InventoryRequestExecutor::Execute(NetworkComponent* component, int32_t from, int32_t type,
                                       NetworkMessage& message) {
  using inventory_request_executor::EntityOf;
  // Each case reads into its own body and joins the action with &&, so a failed read stops the
  // request before the body's fields reach the action.
  const auto Read = [&](NetworkSimpleObject& body) {
    return ReadNetworkBody(message, component, body);
  };
  switch (type) {
    case AskForTakeItemAsOwnedMessage::kType: {
      AskForTakeItemAsOwnedMessage body;
      return Read(body) && DoTakeEntityAsOwned(EntityOf(body.target), EntityOf(body.item));
    }
    case AskForTakeItemToCargoExMessage::kType: {
      AskForTakeItemToCargoExMessage body;
      return Read(body) &&
             DoTakeEntityToCargoEx(EntityOf(body.target), EntityOf(body.item), body.row, body.col);
    }
    case AskForTakeItemToHandsMessage::kType: {
      AskForTakeItemToHandsMessage body;
      return Read(body) && DoTakeEntityToHands(EntityOf(body.person), EntityOf(body.item));
    }
    case AskForMoveItemToMessage::kType: {
      AskForMoveItemToMessage body;
      return Read(body) && inventory_request_executor::MoveItemTo(body);
    }
    case AskForReloadWeaponMessage::kType: {
      AskForReloadWeaponMessage body;
      return Read(body) && DoReloadWeapon(EntityOf(body.person), EntityOf(body.weapon),
                                          body.muzzle, EntityOf(body.magazine));
    }
    case AskForTakeItemAsAttachmentMessage::kType: {
      AskForTakeItemAsAttachmentMessage body;
      return Read(body) &&
             DoTakeEntityAsAttachment(EntityOf(body.target), EntityOf(body.item), body.slot);
    }
    case AskForTakeItemToCargoMessage::kType: {
      AskForTakeItemToCargoMessage body;
      return Read(body) && DoTakeEntityToCargo(EntityOf(body.target), EntityOf(body.item));
    }
    case AskForTakeItemToProxyCargoExMessage::kType: {
      AskForTakeItemToProxyCargoExMessage body;
      return Read(body) && DoTakeEntityToProxyCargoEx(EntityOf(body.target), EntityOf(body.item),
                                                      body.pxy, body.row, body.col);
    }
    case AskForLockItemToHandsMessage::kType: {
      AskForLockItemToHandsMessage body;
      // A failed read and a reference to something other than a Person both end as a null person,
      // so the test below covers the two.
      Person* const person = Read(body) ? inventory_request_executor::PersonOf(body.person) : nullptr;
      // The item is passed as the reference gives it, without a cast to EntityAI, so the null test
      // is made on the reference itself.
      return person != nullptr && body.item.Get() != nullptr && person->LockInHands(body.item.Get());
    }
    case AskForUnlockItemFromHandsMessage::kType: {
      AskForUnlockItemFromHandsMessage body;
      Person* const person = Read(body) ? inventory_request_executor::PersonOf(body.person) : nullptr;
      return person != nullptr && body.item.Get() != nullptr &&
             person->UnlockInHands(body.item.Get());
    }
    case AskForRemoveItemFromHandsMessage::kType: {
      AskForRemoveItemFromHandsMessage body;
      return Read(body) && DoRemoveItemFromHands(EntityOf(body.person), EntityOf(body.item));
    }
    case AskForDropItemMessage::kType: {
      AskForDropItemMessage body;
      return Read(body) &&
             inventory_request_executor::DropItem(EntityOf(body.parent), EntityOf(body.item));
    }
    case AskForSetEntityToQuickBarMessage::kType: {
      AskForSetEntityToQuickBarMessage body;
      if (!Read(body)) return false;
      Person* const person = inventory_request_executor::PersonOf(body.person);
      // This runs before the null tests below, so the action has to accept a null person or item.
      DoSetEntityToQuickBar(person, EntityOf(body.item), body.index);
      // The action itself always answers false; the request was carried
      // out when the quick bar now holds the item where it was asked.
      return person != nullptr && body.item.Get() != nullptr &&
             person->GetEntityInQuickBar(body.index) == body.item.Get();
    }
    case AskForSetSlotLockMessage::kType: {
      AskForSetSlotLockMessage body;
      EntityAI* const entity = Read(body) ? EntityOf(body.entity) : nullptr;
      return entity != nullptr && Inventory().SetSlotLock(*entity, body.slot, body.locked);
    }
    case AskForForceUnarmedMessage::kType: {
      AskForForceUnarmedMessage body;
      return Read(body) && DoForceUnarmed(inventory_request_executor::PersonOf(body.person));
    }
    case UseItemMessage::kType: {
      UseItemMessage body;
      Person* const person = Read(body) ? inventory_request_executor::PersonOf(body.person) : nullptr;
      // After a failed read person is already null, so the request ends false whatever this
      // resolves to.
      EntityAI* const item = EntityOf(body.item);
      return person != nullptr && item != nullptr && Inventory().UseItem(*item, *person);
    }
    case AskForUnlockEntityWithKeyMessage::kType: {
      AskForUnlockEntityWithKeyMessage body;
      return Read(body) && DoUnlockInventoryWithKey(inventory_request_executor::PersonOf(body.person),
                                                    EntityOf(body.item), EntityOf(body.key));
    }
    case AskForSwapItemsMessage::kType: {
      AskForSwapItemsMessage body;
      if (!Read(body)) return false;
      // A forced swap is the owner's: the second item falls back to a free
      // place or the ground when the first item's place refuses it.
      if (body.forcedSwap != 0)
        return DoForcedSwap(component, EntityOf(body.item1), EntityOf(body.item2));
      // The plain swap works with the owner the message names, where the forced one takes the
      // component instead.
      return DoSwapEntities(EntityOf(body.owner), EntityOf(body.item1), EntityOf(body.item2));
    }
    default:
      // Nothing has been read from the message on this path, so the next executor receives it as
      // it arrived.
      return others_.Execute(component, from, type, message);
  }
}

}  // namespace game
