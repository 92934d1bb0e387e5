/*
 * Answers who owns an entity by following its hierarchy parents. The two handlers cast the script
 * instance, ask OwnerOf or OwnerPlayerOf and write the result, which is null when the cast fails.
 */
#include "game/scripting/entity_inventory_natives.h"

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "game/scripting/object_casts.h"
#include "src/script/classes/native_args.h"

namespace game {

namespace entity_inventory_natives {

// A chain of parents longer than the hierarchy allows is taken as a loop.
constexpr int kMaxOwnerChain = 2 * Entity::kMaxHierarchyDepth;

}  // namespace entity_inventory_natives

EntityAI* OwnerOf(const EntityAI& entity) {
  // Looks one step up only; a parent that is not an EntityAI gives null, even if one stands
  // higher.
  return dynamic_cast<EntityAI*>(entity.HierParent());
}

Person* OwnerPlayerOf(EntityAI& entity) {
  Entity* link = &entity;
  // The count starts at the entity itself, so a person is its own owner player. The limit ends the
  // walk if the parents form a loop.
  for (int n = 0; link != nullptr && n <= entity_inventory_natives::kMaxOwnerChain; ++n) {
    if (auto* const person = dynamic_cast<Person*>(link)) return person;
    link = link->HierParent();
  }
  return nullptr;
}

void EntityGetOwner(zrn::Instance* self, void**, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  zrn::native_args::ResultObject(result, entity != nullptr ? OwnerOf(*entity) : nullptr);
}

void EntityGetOwnerPlayer(zrn::Instance* self, void**, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  zrn::native_args::ResultObject(result, entity != nullptr ? OwnerPlayerOf(*entity) : nullptr);
}

}  // namespace game
