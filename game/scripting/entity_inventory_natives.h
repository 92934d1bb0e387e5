#pragma once
// The natives of the script class "EntityAI" that inspect and change
// inventories, the on switch of inventory items and the global test
// "CanSwapEntities". Who owns an entity is read from the hierarchy of
// parents; the inventory itself answers through the entity's inventory
// operations (game/inventory/inventory_operations.h).

#include "src/script/vm/script_types.h"

class EntityAI;
class Person;

namespace game {

// The hierarchy parent when it is an EntityAI; else null.
EntityAI* OwnerOf(const EntityAI& entity);
// The first person on the way up from the entity itself; null when the
// chain of parents ends without one.
Person* OwnerPlayerOf(EntityAI& entity);

// The handlers, in the internal form.
void EntityGetOwner(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityGetOwnerPlayer(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
