/*
 * Tests whether a convex face covers a point when seen along an axis, then solves the face's plane
 * equation for the height or distance there. Both public queries share CoversAlong, the vertical
 * one passing the Y axis. Results are written only on success.
 */
#include "landscape/face_height.h"

#include <cmath>

#include "models/face_data.h"

namespace {

// Whether every edge has the point on one side seen along the axis.
bool CoversAlong(const FaceData& faces, int32_t offset, const AutoArray<Vector3>& positions, const Vector3& point,
                 const Vector3& axis) {
  const int16_t n = faces.VertexCountAt(offset);
  // Fewer than three corners enclose no area.
  if (n < 3) return false;
  bool anyPositive = false;
  bool anyNegative = false;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t ia = faces.VertexAt(offset, i);
    const uint16_t ib = faces.VertexAt(offset, (i + 1) % n);
    if (ia >= positions.Size() || ib >= positions.Size()) return false;
    const Vector3& a = positions[ia];
    const Vector3& b = positions[ib];
    const Vector3 edge = b - a;
    const Vector3 toPoint = point - a;
    // For a square with x and z from 0 to 2, point (1, 1) gets -2 at the edge along z = 0, and the
    // same sign at the others. Point (3, 1) gets -2 there but +2 at the edge x = 2, so it is
    // outside. A side of 0 sets neither flag, so a point on the border is covered.
    const float side = edge.Cross(toPoint).Dot(axis);
    anyPositive |= side > 0.0f;
    anyNegative |= side < 0.0f;
    if (anyPositive && anyNegative) return false;
  }
  return true;
}

}  // namespace

void RoadwaySlopes(const Vector3& normal, float* slopeX, float* slopeZ) {
  float sx = 0.0f;
  float sz = 0.0f;
  if (std::fabs(normal.y) > 0.01f) {
    sx = -normal.x / normal.y;
    sz = -normal.z / normal.y;
  }
  if (slopeX != nullptr) *slopeX = sx;
  if (slopeZ != nullptr) *slopeZ = sz;
}

bool FaceHeightAtPoint(const FaceData& faces, int32_t offset, const AutoArray<Vector3>& positions,
                       const Vector3& normal, const Vector3& point, FaceHeight* out) {
  if (!CoversAlong(faces, offset, positions, point, Vector3(0.0f, 1.0f, 0.0f))) return false;
  if (out == nullptr) return true;
  // Written as a negated >= so that a NaN normal is refused too.
  if (!(std::fabs(normal.y) >= 0.01f)) return false;
  const Vector3& v0 = positions[faces.VertexAt(offset, 0)];
  out->slopeX = -normal.x / normal.y;
  out->slopeZ = -normal.z / normal.y;
  // With normal (-0.6, 0.8, 0) slopeX is 0.75; from v0 (0, 2, 0) a point at x = 4 gets height 5.
  out->height = v0.y + out->slopeX * (point.x - v0.x) + out->slopeZ * (point.z - v0.z);
  return true;
}

bool FaceDistanceAlongAxis(const FaceData& faces, int32_t offset, const AutoArray<Vector3>& positions,
                           const Vector3& normal, const Vector3& point, const Vector3& axis, float* t) {
  const float along = normal.Dot(axis);
  if (!(std::fabs(along) >= 1e-6f)) return false;
  if (!CoversAlong(faces, offset, positions, point, axis)) return false;
  const Vector3& v0 = positions[faces.VertexAt(offset, 0)];
  // The normal's sign cancels out. A plane at y = 5 over a point at y = 3 gives t = 2 along the up
  // axis.
  if (t != nullptr) *t = normal.Dot(v0 - point) / along;
  return true;
}
