#pragma once
// The plane a model stands on.

#include "core/math/vector3.h"

class LODShape;

// normal . p + distance = 0, the normal upwards. Found from the model's
// geometry level's vertices: the lowest vertex, the one reached from it by
// the flattest rise and a third such that no vertex lies below the plane by
// more than 0.01, the most level of those; the horizontal plane through the
// lowest point of the land-contact level, or of the model's box, without a
// geometry level.
struct BasePlane {
  Vector3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
};
BasePlane LowestPlane(const LODShape& model);
