#pragma once

#include "core/math/vector3.h"

// The squared distance of two points over the ground, height left out: the
// reach checks of chat sounds and of inventory moves are measured so.
inline float HorizontalDistanceSquared(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}
