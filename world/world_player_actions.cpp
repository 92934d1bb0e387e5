/*
 * Turns the network ids of a player's person and target into objects, a null target id into no
 * target, and returns the action start's answer.
 */
#include "world/world_player_actions.h"

#include "entities/entity_action_requests.h"
#include "entities/entity_ai.h"
#include "objects/object_link.h"

bool WorldPlayerActions::Perform(int32_t player, const NetworkId& person, const InputAction& action) {
  auto* const own = static_cast<EntityAI*>(CastToEntityAI(NetworkObjectToObject(find_(person))));
  Object* const target = action.target.IsNull() ? nullptr : NetworkObjectToObject(find_(action.target));
  return TheEntityActionRequests().Start(player, own, action, target);
}
