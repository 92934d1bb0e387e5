#pragma once
// What the newer script language's "Object" natives do beyond forwarding
// to an object operation: coordinates between the model and the world,
// the model's levels, memory points and selection names, and placing the
// object on the terrain. Each takes the object first; the game's native
// registration binds them to the script class.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"

class Object;
class Shape;

// Model to world by the current transform.
Vector3 ObjectGetGlobalPos(const Object& object, const Vector3& point);
// World to model: through the inverted transform for a scaled one (the
// engine entity's flag 0x4000000), else the transposed orientation applied
// to the point less the position.
Vector3 ObjectGetLocalPos(const Object& object, const Vector3& point);
// The model's loaded levels of its 32 entries, in order; false when there
// is nowhere to put them.
bool ObjectGetLODS(const Object& object, std::vector<const Shape*>* levels);
// The named point of the memory level; -1 for a null or empty name (the
// model not looked at), without a model or memory level, or for a name
// the level does not have.
int32_t ObjectGetMemoryPointIndex(const Object& object, const char* name);
// The named selections of the special levels in the order memory points,
// geometry, fire geometry, land contact and 5e15, each level's in its
// order (a name in two levels is listed twice); emptied first.
void ObjectGetSelectionList(const Object& object, std::vector<RString>& names);
// The object's position fitted to the terrain; its orientation stays.
void ObjectPlaceOnSurface(Object& object);
