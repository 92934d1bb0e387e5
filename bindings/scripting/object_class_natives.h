#pragma once
// The natives of the script class "Object": the object's position,
// orientation, direction, speeds, collision box, path-graph flag, damage
// level, level names, coordinates, memory points and selections, each the call of the object's own operation so
// that entity and vehicle overrides are what scripts reach; and the
// configuration of the object's type read by entry name (the type's
// configuration class, its base classes included).

#include "config/param_entry_ptr.h"
#include "src/script/vm/script_types.h"

class LODShape;
class Object;
class Shape;

namespace game {

// The entry of that name in the configuration class of the object's type,
// bases included, held while the caller reads it; null without a type, a
// class or the entry.
ParamEntryPtr ObjectConfigEntry(const Object& object, const char* name);

// The name of a level of the model; "Error" when the level is not one of
// the model's (or there is no model).
const char* ModelLevelName(const LODShape* model, const Shape* level);

// The handlers, in the internal form.
void ObjectGetPosition(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectSetPosition(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectSetOrientation(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectGetDirection(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectSetDirection(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectGetSpeed(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectGetModelSpeed(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectGetCollisionBox(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectCanAffectPathgraph(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectSetAffectPathgraph(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectGetDamageLevel(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectGetLODName(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The engine entity's angles in degrees.
void ObjectGetOrientation(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The box of the current state into the out argument, minimum then
// maximum; the radius as the result.
void ObjectClippingInfo(zrn::Instance* self, void** arguments, zrn::Variable* result);
// At most 1.
void ObjectGetDamage(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The model's loaded levels into a script array of plain class references
// (the object's model keeps them); false without an array of that kind.
void ObjectGetLODSNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
// Between the model's and the world's coordinates, the model's memory
// point and selection names, and setting the object onto the terrain.
void ObjectGetGlobalPosNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectGetLocalPosNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectGetMemoryPointIndexNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectGetSelectionListNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectPlaceOnSurfaceNative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectConfigIsExisting(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectConfigGetFloat(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectConfigGetInt(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectConfigGetString(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectConfigGetVector(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectConfigGetFloatArray(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectConfigGetIntArray(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ObjectConfigGetTextArray(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
