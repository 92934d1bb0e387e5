#pragma once
// The inventory requests of players' clients, carried out by the server's
// own client once the network server has checked the sender's access and
// forwarded them: taking an item as owned, into a cargo cell or into the
// hands through the authoritative actions, and moving an item to a place
// the message names. Any other request goes on to the executor given.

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
