/*
 * Narrows an entity pointer by a run-time kind test, giving back the same pointer or null; a null
 * object is answered before the World is asked.
 */
#include "economy/economy_casts.h"

#include "economy/economy_world.h"

namespace {

Entity* CastTo(Entity* object, EconomyEntityClass kind) {
  return object != nullptr && TheEconomyWorld().IsKindOf(*object, kind) ? object : nullptr;
}

}  // namespace

Entity* CastToAnimal(Entity* object) {
  return CastTo(object, EconomyEntityClass::kAnimal);
}

Entity* CastToSoldier(Entity* object) {
  return CastTo(object, EconomyEntityClass::kSoldier);
}

Entity* CastToZombie(Entity* object) {
  return CastTo(object, EconomyEntityClass::kZombie);
}
