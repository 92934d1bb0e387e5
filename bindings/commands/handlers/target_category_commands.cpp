/*
 * Sets the target category of an AI entity and the distance limits between categories. The
 * categories and limits belong to the current entity world, looked up on each call, so nothing is
 * cached here. All three commands return nothing, whether or not they changed something.
 */
#include "bindings/commands/handlers/target_category_commands.h"

#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"

GameValue SetObjectTargetCategory(GameState*, const GameValue& object, const GameValue& name) {
  if (EntityAI* const entity = GameValueToWorldEntityAI(object)) entity->SetTargetCategory(name.GetString().CStr());
  return GameValue();
}

GameValue SetTargetPairDistanceLimit(GameState* state, const GameValue& pair, const GameValue& limit) {
  const GameArrayType& names = pair.GetArray();
  // The size is tested before the elements are read, and both types before any limit is set.
  if (!CheckArraySize(*state, names, 2) || !CheckType(*state, names[0], GameString) ||
      !CheckType(*state, names[1], GameString)) {
    return GameValue();
  }
  CurrentEntityWorld().GetTargetCategories().SetLimit(names[0].GetString().CStr(), names[1].GetString().CStr(),
                                                      limit.GetScalar());
  return GameValue();
}

GameValue SetTargetDistanceLimitForAll(GameState*, const GameValue& observer, const GameValue& limit) {
  CurrentEntityWorld().GetTargetCategories().SetLimitForAll(observer.GetString().CStr(), limit.GetScalar());
  return GameValue();
}
