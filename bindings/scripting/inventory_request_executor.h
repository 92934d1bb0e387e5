#pragma once
// The inventory requests of players' clients, carried out by the server's
// own client once the network server has checked the sender's access and
// forwarded them, each through its authoritative action: taking an item as
// owned, as an attachment, into a cargo (any free place or a cell), a proxy
// cargo or the hands; locking, unlocking and removing what the hands hold;
// reloading, the quick bar, swapping two items, dropping an item from the
// entity that holds it; and moving an item to a place the message names;
// a slot's lock, forcing a person unarmed, the use of an item and the
// unlock of an inventory with a key the person holds. Any other request
// goes on to the executor given.

#include <cstdint>

#include "network/manager/request_executor.h"

namespace game {

class InventoryRequestExecutor final : public IRequestExecutor {
 public:
  explicit InventoryRequestExecutor(IRequestExecutor& others = NoRequestExecutor())
      : others_(others) {}
  // False for an unreadable message, a missing entity or a refused move.
  bool Execute(NetworkComponent* component, int32_t from, int32_t type,
               NetworkMessage& message) override;

 private:
  IRequestExecutor& others_;
};

}  // namespace game
