/*
 * Turns a client's inventory request into an action on the server's entities. Execute picks the
 * message body by type, reads it, resolves its references to entities and calls the matching
 * action, while types it does not know go unchanged to the wrapped executor. A move takes the
 * longer way through a destination record and the shared inventory operations.
 */
#include "game/scripting/inventory_request_executor.h"

#include <cmath>

#include "entities/entity_ai.h"
#include "game/scripting/inventory_actions.h"
#include "game/scripting/inventory_location.h"
#include "game/scripting/inventory_operations.h"
#include "network/messages/network_bodies.h"

namespace game {

namespace inventory_request_executor {

// Null both for a reference that resolves to nothing and for an object of another class.
EntityAI* EntityOf(const NetworkTrackerRef& ref) { return dynamic_cast<EntityAI*>(ref.Get()); }


// The place the message names, the item's current one as the source; the
// move checks the source still holds.
bool MoveItemTo(const AskForMoveItemToMessage& body) {
  EntityAI* const item = EntityOf(body.item);
  // The position comes from a client: one that is not finite is refused.
  if (item == nullptr || !std::isfinite(body.pos.x) || !std::isfinite(body.pos.y) ||
      !std::isfinite(body.pos.z))
    return false;
  InventoryLocation destination;
  destination.type = body.type;
  destination.parent = EntityOf(body.parent);
  destination.item = item;
  destination.slot = body.slot;
  destination.row = body.row;
  destination.col = body.col;
  destination.pos = body.pos;
  InventoryOperations& inventory = Inventory();
  const bool magazine = inventory.IsMagazine(*item);
  // The source is worked out from the item's present state here, so the message has no say in
  // where the item comes from.
  const InventoryLocation source = inventory.CurrentLocation(*item);
  // Both ends must be complete for their type before the move is tried; the magazine flag lets an
  // attachment without a slot pass.
  if (!destination.IsValid(magazine) || !source.IsValid(magazine)) return false;
  return inventory.InventoryLocationMove(source, destination, true);
}

}  // namespace inventory_request_executor

bool InventoryRequestExecutor::Execute(NetworkComponent* component, int32_t from, int32_t type,
                                       NetworkMessage& message) {
  using inventory_request_executor::EntityOf;
  // Each case reads first and acts after the &&, so a failed read never reaches an action with
  // half-filled fields.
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
    default:
      return others_.Execute(component, from, type, message);
  }
}

}  // namespace game
