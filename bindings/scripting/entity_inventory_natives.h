#pragma once
// The natives of the script class "EntityAI" that inspect and change
// inventories, the two natives of "Cargo" with a body, the on switch of
// inventory items and the global test "CanSwapEntities". The bound natives
// are nothing but the call of the inventory operation (inventory_operations.h)
// with the script's arguments, so whatever the inventory layer does for the
// entity's class is what the script reaches. Who owns an entity is read
// from the hierarchy of parents.

#include <cstdint>
#include <span>

#include "bindings/scripting/inventory_operations.h"
#include "bindings/scripting/object_casts.h"
#include "bindings/scripting/shared_natives.h"
#include "src/script/classes/native_args.h"
#include "src/script/vm/script_types.h"

class EntityAI;
class Person;

namespace game {

// The hierarchy parent when it is an EntityAI; else null.
EntityAI* OwnerOf(const EntityAI& entity);
// The first person on the way up from the entity itself; null when the
// chain of parents ends without one.
Person* OwnerPlayerOf(EntityAI& entity);
// Whether two items may trade places, the tests in order and stopping at
// the first refusal.
bool CanSwapEntities(EntityAI* item1, EntityAI* item2);
// The first item whose rectangle covers the cell; null when none does.
EntityAI* FindEntityInCargoOn(std::span<const CargoItemPlace> items, int32_t row, int32_t col);

// The EntityAI argument n of a native (null for anything else).
inline EntityAI* EntityArgument(void** arguments, int n) {
  return CastToEntityAI(zrn::native_args::Object(arguments, n));
}

// The natives bound straight to an inventory operation of the receiver.
template <bool (InventoryOperations::*Operation)(EntityAI&, EntityAI*)>
void EntityItemNative(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultBool(result,
             entity != nullptr && (Inventory().*Operation)(*entity, EntityArgument(arguments, 0)));
}
template <bool (InventoryOperations::*Operation)(EntityAI&, EntityAI*, int32_t)>
void EntityItemSlotNative(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultBool(result,
             entity != nullptr && (Inventory().*Operation)(*entity, EntityArgument(arguments, 0),
                                                           zrn::native_args::Int(arguments, 1)));
}
template <bool (InventoryOperations::*Operation)(EntityAI&, EntityAI*, int32_t, int32_t)>
void EntityItemCellNative(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultBool(result,
             entity != nullptr && (Inventory().*Operation)(*entity, EntityArgument(arguments, 0),
                                                           zrn::native_args::Int(arguments, 1),
                                                           zrn::native_args::Int(arguments, 2)));
}

// The handlers with a body, in the internal form.
void EntityGetOwner(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityGetOwnerPlayer(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityIsWaterContact(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityIsPilotLight(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntitySetPilotLight(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityCreateEntityInCargo(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityCreateEntityInCargoEx(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityCreateAttachment(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityCreateOwnedEntity(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityFindAttachment(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityAttachmentsCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The number of entities the inventory walk of the mode (0 pre-order, 1
// post-order, 2 bottom-up, 3 breadth-first) lists, the entity itself
// included; 0 for another mode.
void EntityEnumerateInventory(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityFindPlaceholderForSlot(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityGetCargo(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityGetProxyCargoCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityGetProxyCargo(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityIsInventoryUnlocked(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityIsInventoryLocked(zrn::Instance* self, void** arguments, zrn::Variable* result);
// At least one proxy cargo.
void EntityHasProxyCargo(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The grid's own values; a cargo a script made itself answers its zeros.
void CargoGetWidth(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CargoGetHeight(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CargoGetItemCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CargoGetParent(zrn::Instance* self, void** arguments, zrn::Variable* result);
// row, column: the cell's index; -1 outside the grid.
void CargoGrid2Index(zrn::Instance* self, void** arguments, zrn::Variable* result);
// item, row, column.
void CargoCanMoveEntityInCargoEx(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CargoCanSwapEntityInCargo(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CargoFindEntityInCargoOn(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The entity's index among the cargo's items; -1 when it is not there.
void CargoFindEntityInCargo(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The item record at an index of the cargo's items: the item, its cell
// (out column, out row) and its size (out width, out height). An index
// outside the items answers null or leaves the out values alone, with a
// script machine error naming the native.
void CargoGetItem(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CargoGetItemPos(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CargoGetItemSize(zrn::Instance* self, void** arguments, zrn::Variable* result);
// Whether the entity's brain is a living captive's (counter above 0);
// false for an entity without a brain and for a dead one.
// Whether the entity's own current location lets it go and its condition
// into an inventory (with no parent) holds.
void EntityCanRemoveEntity(zrn::Instance* self, void** arguments, zrn::Variable* result);
void EntityIsCaptive(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The vehicle the person's AI unit sits in, else the unit's person; null
// for an entity without an AI unit.
void EntityGetVehicle(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The phase of the entity's animation sources of that name (any case).
void EntityGetAnimationPhase(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ItemSwitchOn(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeCanSwapEntities(void** arguments, zrn::Variable* result);

}  // namespace game
