#pragma once
// The running World's answers to a player's request for an object action:
// the target is the network object of that id as an Object, and the
// player's person reaches it when their boxes, each widened by the reach
// margin, meet (as for the inventory's and chat's reach checks).

#include "objects/object_actions.h"
#include "world/world_players.h"

class WorldObjectActionRequests final : public ObjectActionRequestWorld {
 public:
  static constexpr float kReachMargin = 2.0f;

  // Null without a World, for an unknown id, and for a network object that
  // is not an Object.
  Object* Target(const NetworkId& target) const override;
  // None without a World, the player's person or the target.
  std::optional<bool> CanReach(int32_t player, const NetworkId& target) const override;

 private:
  // Stateless: its answers read the running World each time.
  mutable WorldPersonPositions positions_;
};
