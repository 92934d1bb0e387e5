#pragma once
// The game object's natives that act on a world object given to them:
// delete or release it, its type and display name, its animation sources,
// its named points, its model space, whether a person can reach it, a
// sound on it, the economy's entities by persistent id and the inventory
// queries of a slot name or an item.

#include <cstdint>

#include "core/math/vector3.h"
#include "src/script/vm/script_types.h"

class Object;

namespace game {

// The special levels a named point is looked for in, in this order:
// memory, geometry, fire geometry, land contact, hit points. The animated
// model-space position of the first point of the first level with a
// selection of that name; the zero vector for none.
Vector3 SelectionPosition(const Object& object, const char* name);
// Within reach: 0.5 m ahead of the person, the topmost parent of the
// object less than 1 m away horizontally and 2.5 m in all; a car by the
// overlap of both world boxes.
bool IsObjectAccessible(const Object& object, const Object& person);
// Locked when an entity up the item's hierarchy has its inventory lock
// set, the item is in a vehicle that is not destroyed, or it is carried by
// another person who guards it.
bool IsInventoryTreeLocked(const Object& item, const Object* person);

void NativeObjectDelete(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeObjectRelease(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeObjectGetType(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeObjectGetDisplayName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeObjectGetAnimationPhase(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeObjectSetAnimationPhase(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeObjectGetSelectionPosition(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeObjectModelToWorld(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeObjectWorldToModel(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeIsObjectAccesible(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The dedicated server needs no model ready: true at once.
void NativePreloadObject(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The server side of sounds makes no sound object: nothing.
void NativeSay3D(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (low, high): the key low | high << 32.
void NativeGetEntityByPersitentID(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetInventorySlot(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetInventoryItemSize(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeIsInventoryTreeLocked(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
