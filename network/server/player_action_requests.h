#pragma once
// Where the server performs the entity actions its players ask for: the
// game's check of the entity's current offer. The stand-in knows no
// entity, so every request is refused until the World answers.

#include <cstdint>

#include "network/manager/input_steppable.h"
#include "network/messages/network_id.h"

class IPlayerActionRequests {
 public:
  virtual ~IPlayerActionRequests() = default;
  // `person` is the sender's own person from its player record. True when
  // the action was performed; false when it was refused.
  virtual bool Perform(int32_t player, const NetworkId& person, const InputAction& action) = 0;
};

IPlayerActionRequests& NoPlayerActionRequests();
