// The actions a player's input asks an entity to start.

#include "entities/entity.h"
#include "objects/object_actions.h"
#include "objects/surface_actions.h"

bool Entity::StartAction(int32_t player, const InputAction& action) {
  if (action.type != kObjectActionType && action.type != kSurfaceActionType) return false;
  return TheObjectActionRequests().Start(player, action, this);
}
