#pragma once
// One step of Sutherland-Hodgman clipping: the part of a convex polygon on
// the inner side of a plane (normal . p + d >= 0, the side the face planes
// of models point to).

#include <cstdint>

#include "core/math/vector3.h"

// Writes the clipped polygon to out (room for count + 1 vertices) and
// returns its vertex count; a vertex on the plane counts as inside. Edge
// crossings are placed with their parameter held to [0, 1]; a result of
// fewer than 3 vertices (nothing with an area) gives 0.
int32_t ClipPolygonByPlane(const Vector3* in, int32_t count, const Vector3& normal, float d, Vector3* out);
// The same with each vertex's signed distance from the plane given
// (sides[i] = normal . in[i] + d), for a caller that has them already.
int32_t ClipPolygonBySides(const Vector3* in, const float* sides, int32_t count, Vector3* out);
