// The actions a player's input asks an entity to start.

#include "entities/entity.h"
#include "entities/entity_action_requests.h"
#include "entities/entity_ai.h"
#include "entities/entity_user_actions.h"
#include "objects/object_actions.h"
#include "objects/surface_actions.h"

bool Entity::StartAction(int32_t player, const InputAction& action) {
  if (action.type == kObjectActionType || action.type == kSurfaceActionType)
    return TheObjectActionRequests().Start(player, action, this);
  if (!TheActionTypes().Knows(action.type)) return false;
  // An entity's action is performed for the player's own person, never for
  // the entity the input steps (a vehicle it rides in cannot act).
  const ObjectActionRequestWorld& world = TheObjectActionRequestWorld();
  auto* const person = static_cast<EntityAI*>(CastToEntityAI(world.PersonOf(player)));
  return TheEntityActionRequests().Start(player, person, action, world.Target(action.target));
}
