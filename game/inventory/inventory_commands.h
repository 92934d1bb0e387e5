#pragma once
// The inventory commands the server sends after a move or a swap, replayed
// by each client on its own copies of the entities; the swap of two items
// and its command. A command that names an item or a parent unknown here
// reads as an invalid place and changes nothing.

#include <cstdint>

#include "entities/inventory_location.h"

class NetworkComponent;
class NetworkMessage;

struct InventoryCommand {
  enum Type : int32_t {
    kMove = 0,
    kForcedMove = 1,
    kClientMove = 2,
    kSwap = 3,
    kHandsSwap = 4,
    kHandsMove = 5,
  };
  int32_t type = kMove;
  InventoryLocation item0Source;
  InventoryLocation item0Destination;
  InventoryLocation item1Source;
  InventoryLocation item1Destination;

  // Replays the command: false, nothing changed, when a place it needs is
  // invalid or (a move) the item is no longer at its source; a client move
  // always answers false; an unknown type too.
  bool Apply() const;
};

// A received command (message 208): the four nested places read through
// the component, a missing one read as none. False for a record of another
// type; then `command` is left alone.
bool ReadInventoryCommand(NetworkMessage& record, NetworkComponent* component, InventoryCommand& command);

// Item 0 to its destination and item 1 to its, in one step: the network
// server told first, both out, both in, then the swap command. The callers
// have tested both ends of both items.
bool InventoryLocationSwap(const InventoryLocation& item0Source, const InventoryLocation& item1Source,
                           const InventoryLocation& item0Destination, const InventoryLocation& item1Destination);
// Only on the server and for four valid places.
void SendInventoryCommandSwap(const InventoryLocation& item0Source, const InventoryLocation& item0Destination,
                              const InventoryLocation& item1Source, const InventoryLocation& item1Destination);
