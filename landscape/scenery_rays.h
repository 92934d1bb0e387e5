#pragma once
// Segment tests against the terrain's height map, horizontally in terrain
// grid units and vertically in metres: one cell's two triangles (split
// along the diagonal from (x + 1, z) to (x, z + 1), as the surface height
// is), and a walk over the cells under a segment.

#include "core/math/vector3.h"

class Scenery;

struct SceneryRayHit {
  Vector3 point;
  float t = 0;  // along from -> to
  Vector3 triangle[3];
  int x = 0, z = 0;
};

// Both triangles of cell (x, z); 1 on a hit (the nearer, the upper on a
// tie), else 0.
int IntersectSceneryCell(const Scenery& scenery, const Vector3& from, const Vector3& to, SceneryRayHit& out, int x,
                         int z);
// As IntersectSceneryCell, but only the lower triangle where the segment
// lies in the cell's lower corner half.
int IntersectSceneryCellFast(const Scenery& scenery, const Vector3& from, const Vector3& to, SceneryRayHit& out, int x,
                             int z);
// The first hit along the cells under the segment, each looked at once in
// the segment's order; cellsTested (when given) counts them.
bool IntersectSceneryRay(const Scenery& scenery, const Vector3& from, const Vector3& to, SceneryRayHit& out,
                         int* cellsTested = nullptr);
