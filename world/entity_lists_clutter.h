#pragma once
// The clutter-influence walk: every entity of a set of lists is asked
// whether it presses down the ground clutter near the camera, and the
// clutter cache bends its instances around each one that does.

#include "core/math/vector3.h"

class EntitiesDistributed;
class EntityList;
class Landscape;

namespace clutter_link {
class GroundClutterCache;
}

struct ClutterInfluenceQuery {
  clutter_link::GroundClutterCache* cache = nullptr;
  Landscape* landscape = nullptr;
  // The camera and the radius of the clutter around it.
  Vector3 centre;
  float radius = 0.0f;
};

// The four lists in order (visible near, visible far, invisible near,
// invisible far), each from 0 to its count when its walk starts. False.
bool ApplyClutterInfluence(const EntitiesDistributed& set, const ClutterInfluenceQuery& query);
// Entities first to end of one list; the count is read again every step,
// so a list that shrinks meanwhile ends the walk early. False.
bool ApplyClutterInfluence(const EntityList& list, const ClutterInfluenceQuery& query, int first, int end);
