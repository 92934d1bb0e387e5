#pragma once
// Plane: the points p with normal . p = d.

#include "core/math/vector3.h"

struct Plane {
  Vector3 normal;
  float d = 0.0f;

  // Signed distance of a point along the normal (in units of its length).
  constexpr float Distance(const Vector3& point) const { return normal.Dot(point) - d; }
};
