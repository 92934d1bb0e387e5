#include "world/world_object_actions.h"

#include "objects/object_link.h"
#include "world/world.h"
#include "world/world_network.h"

Object* WorldObjectActionRequests::Target(const NetworkId& target) const {
  if (GetWorld() == nullptr || target.IsNull()) return nullptr;
  return NetworkObjectToObject(TheWorldNetwork().FindObject(target));
}

std::optional<bool> WorldObjectActionRequests::CanReach(int32_t player,
                                                        const NetworkId& target) const {
  return positions_.CanReach(player, target, kReachMargin);
}
