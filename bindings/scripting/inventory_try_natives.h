#pragma once
// The global natives by which scripts ask for inventory actions ("Try...").
// Where this process is authoritative (always on the dedicated server) the
// action is performed at once and nothing is sent; on a game client the
// native checks what it can and sends the request to the server,
// answering true once it is sent.

#include <cstdint>

#include "src/script/vm/script_types.h"

class EntityAI;
class Person;

namespace game {

// The routines behind the natives, with the objects resolved.
bool TryDropEntity(EntityAI* dropper, EntityAI* item);
bool TryMoveItemFromHandsToInventory(EntityAI* person, EntityAI* item);
bool TryReloadWeapon(Person* person, EntityAI* weapon, EntityAI* magazine);
bool TryRemoveItemFromHands(EntityAI* person, EntityAI* item);
bool TrySetEntityToQuickBar(Person* person, EntityAI* item, int32_t index);
bool TrySwapEntities(EntityAI* actor, EntityAI* item1, EntityAI* item2);
bool TryTakeEntityAsOwned(EntityAI* owner, EntityAI* item);
bool TryTakeEntityAsAttachment(EntityAI* parent, EntityAI* item, int32_t slot);
bool TryTakeEntityToCargo(EntityAI* parent, EntityAI* item);
bool TryTakeEntityToCargoEx(EntityAI* parent, EntityAI* item, int32_t row, int32_t col);
bool TryTakeEntityToHands(EntityAI* person, EntityAI* item);
bool TryTakeEntityToProxyCargoEx(EntityAI* parent, EntityAI* item, int32_t proxy, int32_t row,
                                 int32_t col);
// The reload request of a person with a given muzzle (the Man natives'
// "ReloadWeaponEx"): the weapon must accept the magazine.
bool RequestReloadWeapon(Person* person, EntityAI* weapon, int32_t muzzle, EntityAI* magazine);

// The handlers, in the internal form of global natives.
void NativeTryDropEntity(void** arguments, zrn::Variable* result);
void NativeTryMoveItemFromHandsToInventory(void** arguments, zrn::Variable* result);
void NativeTryReloadWeapon(void** arguments, zrn::Variable* result);
void NativeTryRemoveItemFromHands(void** arguments, zrn::Variable* result);
void NativeTrySetEntityToQuickBar(void** arguments, zrn::Variable* result);
void NativeTrySwapEntities(void** arguments, zrn::Variable* result);
void NativeTryTakeEntityAsOwned(void** arguments, zrn::Variable* result);
void NativeTryTakeEntityAsAttachment(void** arguments, zrn::Variable* result);
void NativeTryTakeEntityToCargo(void** arguments, zrn::Variable* result);
void NativeTryTakeEntityToCargoEx(void** arguments, zrn::Variable* result);
void NativeTryTakeEntityToHands(void** arguments, zrn::Variable* result);
void NativeTryTakeEntityToProxyCargoEx(void** arguments, zrn::Variable* result);

}  // namespace game
