// The actions a player's input asks an entity to start.

#include "entities/entity.h"
#include "entities/entity_action_requests.h"
#include "entities/entity_ai.h"
#include "entities/entity_user_actions.h"
#include "objects/object_actions.h"
#include "objects/surface_actions.h"

ActionStart Entity::StartAction(int32_t player, const InputAction& action, bool vehicleActionTaken) {
  if (action.type == kObjectActionType || action.type == kSurfaceActionType)
    return TheObjectActionRequests().Start(player, action, this) ? ActionStart::kPerformed
                                                                 : ActionStart::kRefused;
  // An entity's action is performed for the player's own person, never for
  // the entity the input steps (a vehicle it rides in cannot act).
  const ObjectActionRequestWorld& world = TheObjectActionRequestWorld();
  auto* const person = static_cast<EntityAI*>(CastToEntityAI(world.PersonOf(player)));
  Object* const target = world.Target(action.target);
  // Getting into a crewed vehicle is that vehicle's action.
  if (target != nullptr && target->IsKindOf(NetworkObjectKind::Transport))
    return TheEntityActionRequests().StartVehicleAction(player, person, action, target, vehicleActionTaken);
  return TheEntityActionRequests().Start(player, person, action, target) ? ActionStart::kPerformed
                                                                         : ActionStart::kRefused;
}
