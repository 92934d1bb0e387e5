#pragma once
// The clutter-influence walk: every entity of a set of lists is asked
// whether it presses down the ground clutter near the camera, and the
// clutter cache bends its instances around each one that does.

#include "core/math/vector3.h"

class EntitiesDistributed;
class EntityList;
class Landscape;

class GroundClutterCache;

struct ClutterInfluenceQuery {
  GroundClutterCache* cache = nullptr;
  Landscape* landscape = nullptr;
  // The camera and the radius of the clutter around it.
  Vector3 centre;
  float radius = 0.0f;
  // The cache's terrain cell size and the time of the bend, in seconds.
  float cellSize = 0.0f;
  float now = 0.0f;
};

// The four lists in order (visible near, visible far, invisible near,
// invisible far), each from 0 to its count when its walk starts. False.
bool ApplyClutterInfluence(const EntitiesDistributed& set, const ClutterInfluenceQuery& query);
// Entities first to end of one list; the count is read again every step,
// so a list that shrinks meanwhile ends the walk early. False.
bool ApplyClutterInfluence(const EntityList& list, const ClutterInfluenceQuery& query, int first, int end);
