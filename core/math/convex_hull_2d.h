#pragma once
// The convex hull of points in the ground plane (x east, y north), found by
// QuickHull over a list of point indices that it reorders in place. The
// outline starts at the point of greatest x and runs counter-clockwise;
// callers such as the water polygon rely on that order.

#include <cstdint>

struct GroundPoint {
  float x = 0.0f;  // east
  float y = 0.0f;  // north
};

// Reorders indices[0..count) so that its first entries are the hull's
// vertices in outline order and returns how many there are; the other
// indices follow in no particular order. With a count of 2 or less nothing
// moves and the count is returned. Every index must name a point.
int ConvexHull2D(int count, const GroundPoint* points, int32_t* indices);
