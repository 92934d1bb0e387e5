#pragma once
// The record a world object found near a spawn point leaves: the objects
// that cannot stand in the way or threaten a character are skipped (no
// shape; inventory items and sea gulls; of untyped objects roads, effects,
// decals, shapes without a geometry level, those smaller than half a metre
// and wind-animated plants), the rest recorded with their world box and
// sorted into infected, players, structures and other objects. The world's
// object queries call it for each object they find.

#include <functional>

#include "persistence/player_spawn_world.h"

class Object;

// Whether a player controls the entity; none answers no.
using PlayerControlTest = std::function<bool(const Object&)>;

// Records the object; false when it is skipped.
bool AddNearObject(NearObj& found, const Object& object,
                   const PlayerControlTest& playerControlled = {});
