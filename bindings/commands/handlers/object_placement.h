#pragma once
// Where a world object is and how it is turned: its position over the
// surface, above sea level and above the terrain, its heading, its
// direction and up vectors and its velocity, read and set by scripts.
//
// Setters refuse numbers that are not finite (GEN, nothing changes) and
// keep positions inside the world rectangle widened by 1,000 m, the same
// limit a client's own updates are held to, so a script cannot put an
// object where no client could hold it. Map objects with a named model,
// roads and terrain decals are never moved, only turned.

#include "core/math/matrix4.h"
#include "exprscript/game_state.h"

class Entity;
class Object;

// The entity's transform placed on the walkable surface under it (the sea
// counts where it is higher, unless terrainOnly) by the entity's own
// placement: upright or tilted to the terrain as its model and type ask,
// its base on the surface. An entity without a model keeps it.
void PlaceEntityOnSurface(const Entity& entity, Matrix4& transform, bool terrainOnly);
// The lowest height of the model's land-contact level (else its geometry
// level, else its first level, else the model's box); 0 without a model.
float GetObjectMinHeight(const Object& object);
// The world transform of the object's current visual state, through its
// hierarchy parent when it hangs on one.
Matrix4 ObjectWorldTransform(const Object& object);
// A script's engine point held inside the world rectangle widened by
// 1,000 m (a generous square without a landscape), its height within
// +-100 km: where every client can still hold an object.
Vector3 ScriptPointInsideWorld(Vector3 point);
// Whether a script on this machine may move the object: a person or an
// inventory item only on the server (its position is the server's to
// give), anything else anywhere.
bool MayReposition(const Object& object);

GameValue ObjectGetPos(GameState* state, const GameValue& object);
GameValue ObjectVisiblePosition(GameState* state, const GameValue& object);
GameValue ObjectGetPosASL(GameState* state, const GameValue& object);
GameValue ObjectVisiblePositionASL(GameState* state, const GameValue& object);
GameValue ObjectGetPosATL(GameState* state, const GameValue& object);
GameValue ObjectAimPos(GameState* state, const GameValue& object);
GameValue PositionASLToATL(GameState* state, const GameValue& position);
GameValue PositionATLToASL(GameState* state, const GameValue& position);
GameValue ObjectGetDir(GameState* state, const GameValue& object);
GameValue ObjectVectorDir(GameState* state, const GameValue& object);
GameValue ObjectVectorUp(GameState* state, const GameValue& object);
GameValue ObjectVelocity(GameState* state, const GameValue& object);
GameValue ObjectVelocityModelSpace(GameState* state, const GameValue& object);
GameValue ObjectSpeed(GameState* state, const GameValue& object);

GameValue ObjectSetPos(GameState* state, const GameValue& object, const GameValue& position);
GameValue ObjectSetPosASL(GameState* state, const GameValue& object, const GameValue& position);
GameValue ObjectSetPosATL(GameState* state, const GameValue& object, const GameValue& position);
GameValue ObjectSetDir(GameState* state, const GameValue& object, const GameValue& heading);
GameValue ObjectSetVectorDir(GameState* state, const GameValue& object, const GameValue& direction);
GameValue ObjectSetVectorUp(GameState* state, const GameValue& object, const GameValue& up);
GameValue ObjectSetVectorDirAndUp(GameState* state, const GameValue& object, const GameValue& pair);
GameValue ObjectSetVelocity(GameState* state, const GameValue& object, const GameValue& velocity);
GameValue ObjectSetVelocityTransformation(GameState* state, const GameValue& object, const GameValue& states);
