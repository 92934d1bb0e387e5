#pragma once
// How an entity type cuts itself out of the navigation mesh: whether it
// carves at all, how long it must stand before it does, how far it must
// move before it carves again, and its shape as upright cylinders in the
// entity's own space. Read once per type from its configuration class.

#include <cstddef>
#include <vector>

#include "core/math/vector3.h"

class ParamEntry;

namespace zrn {

struct CarveCylinder {
  // The base centre in the entity's space; the cylinder stands up from it.
  Vector3 center;
  float radius = 0.3f;
  float height = 1.6f;
};

struct PathGraphCarveParams {
  // A type's shape is a handful of cylinders; more is a broken class.
  static constexpr size_t kMaxCylinders = 64;

  bool carve = false;
  // Kept with the parameters; nothing here reads it.
  bool carveStationary = true;
  float timeToStationary = 1.0f;
  float moveThreshold = 1.0f;
  std::vector<CarveCylinder> cylinders;
};

// "carve", "carveStationary", "timeToStationary", "moveThreshold" and the
// cylinders of "Shapes" >> "Cylindric" (one subclass each, in order, with
// "radius", "height" and "center"; a short "center" is filled with 0). A
// key that is missing keeps its default; one that is no number, negative,
// or beyond what any entity needs (100 m of radius or height, 1,000 m of
// offset or threshold, an hour of standing) keeps it with a line naming the
// entry.
PathGraphCarveParams ReadCarveParams(const ParamEntry& typeClass);

}  // namespace zrn
