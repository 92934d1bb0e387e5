#pragma once
// The server's performing of the entity actions players ask for: the
// sender's person and the entity the request names are looked up by their
// network ids, and the entity's current offer decides.

#include <functional>

#include "network/server/player_action_requests.h"

class NetworkObject;

class WorldPlayerActions final : public IPlayerActionRequests {
 public:
  using Finder = std::function<NetworkObject*(const NetworkId&)>;
  explicit WorldPlayerActions(Finder find) : find_(std::move(find)) {}
  bool Perform(int32_t player, const NetworkId& person, const InputAction& action) override;

 private:
  Finder find_;
};
