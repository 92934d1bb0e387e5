#pragma once
// The running World's part in players' object actions: what an object
// offers a player's person, and the answers to a player's request for one
// (the target is the network object of that id as an Object, and the
// player's person reaches it when their boxes, each widened by the reach
// margin, meet, as for the inventory's and chat's reach checks).

#include <string>
#include <vector>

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
  // The entity of the player's camera object; null without a World or one.
  Object* PersonOf(int32_t player) const override;

 private:
  // Stateless: its answers read the running World each time.
  mutable WorldPersonPositions positions_;
};

// The actions the object of the id offers the player's person, appended to
// out: its model's object actions whose conditions hold for the person now,
// in the model's order, then what its script class offers. Each names the
// id asked for as its target, the one the player's request will carry.
// Nothing without a World, the object or the player's person.
void ListWorldObjectActions(int32_t player, const NetworkId& of, std::vector<OfferedAction>& out);

// The surface actions the surface offers the player's person at the place,
// appended to out (the caller has found the place within reach and the
// person on foot); nothing without a World or the player's person.
void ListWorldSurfaceActions(int32_t player, const std::string& surface, const Vector3& at,
                             std::vector<OfferedAction>& out);
