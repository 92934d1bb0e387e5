/*
 * Tests convex components of a model level by the vertices and planes of their faces, keeping
 * nothing between calls. The box test carries each face into box space, cuts it by the six box
 * planes in turn and merges what is left into bounds. The point test needs no vertices and
 * measures only against the face planes. Both take animated planes when the context has its own
 * copy and the level's otherwise, and both refuse a component whose first plane is missing or has
 * a zero normal.
 */
#include "landscape/component_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "models/animation_context.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/clip_polygon.h"
#include "objects/object.h"
#include "objects/object_visual_state.h"

namespace {

// The most vertices of a face the box clip carries; the rest are left out.
constexpr int32_t kMaxClippedFaceVertices = 32;
// Each of the six planes may add one vertex.
constexpr int32_t kClipRoom = kMaxClippedFaceVertices + 8;

// An animation context alone is not enough: until it has copied the planes, the level's own are
// the ones to read.
ArrayView<FacePlane> PlanesOf(const AnimationContext* animation, const Shape& level) {
  if (animation != nullptr && animation->planesCopied) return animation->facePlanes;
  return level.facePlanes;
}

// Null without vertices to read.
std::optional<ArrayView<Vector3>> PositionsOf(const AnimationContext* animation, const Shape& level) {
  // With a context, the context decides whether there are positions. Without one, the level's data
  // is tested first because Data() is dereferenced below.
  if (animation != nullptr) return animation->Positions(level);
  if (!level.HasData()) return std::nullopt;
  return ArrayView<Vector3>(level.Data()->positions);
}

bool ZeroNormal(const FacePlane& plane) { return plane.normal.SquaredSize() == 0.0f; }

}  // namespace

bool IsLevelLoaded(const LODShape& shape, int32_t level) {
  if (level < 0) return false;
  const Shape* const data = shape.LevelShape(level);
  return data != nullptr && data->HasData();
}

bool ClipComponentToBox(Vector3& outMin, Vector3& outMax, const Matrix4& toBox, const AnimationContext* animation,
                        const Shape& level, const ConvexComponent& component, const Vector3& boxMin,
                        const Vector3& boxMax) {
  const ArrayView<FacePlane> planes = PlanesOf(animation, level);
  const std::optional<ArrayView<Vector3>> positions = PositionsOf(animation, level);
  const FaceData* const faces = level.Faces();
  if (component.faces.Size() == 0 || !positions || faces == nullptr) return false;
  const FacePlane* const first = ComponentPlane(component, planes, 0);
  if (first == nullptr || ZeroNormal(*first)) return false;
  const AutoArray<int32_t>& offsets = level.FaceOffsets();
  // The six planes of the box, their normals pointing inwards.
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // A point is inside a plane when normal.Dot(p) + d is at least 0. For a box from -1 to 3 along
  // x, the first two values are 1 and 3, which give exactly 0 at x = -1 and at x = 3.
  const float ds[6] = {-boxMin.x, boxMax.x, -boxMin.y, boxMax.y, -boxMin.z, boxMax.z};
  bool anyFace = false;
  Vector3 low;
  Vector3 high;
  Vector3 bufferA[kClipRoom];
  Vector3 bufferB[kClipRoom];
  for (const int32_t face : component.faces) {
    if (face < 0 || face >= offsets.Size()) continue;
    const int32_t offset = offsets[face];
    const int32_t vertexCount = std::min<int32_t>(faces->VertexCountAt(offset), kMaxClippedFaceVertices);
    int32_t count = 0;
    for (int32_t v = 0; v < vertexCount; ++v) {
      const uint16_t vertex = faces->VertexAt(offset, v);
      // An index beyond the positions is skipped and the polygon closes over the gap, so count may
      // end below vertexCount.
      if (vertex >= positions->Size()) continue;
      bufferA[count++] = toBox.TransformPoint((*positions)[vertex]);
    }
    Vector3* in = bufferA;
    Vector3* out = bufferB;
    // Each pass reads one buffer and writes the other, and the swap leaves the newest polygon in
    // `in`, even when the loop stops early. A convex face gains at most one vertex per plane, so
    // 32 can grow to 38, within the room for 40.
    for (int plane = 0; plane < 6 && count >= 3; ++plane) {
      count = ClipPolygonByPlane(in, count, normals[plane], ds[plane], out);
      std::swap(in, out);
    }
    if (count < 3) continue;
    for (int32_t v = 0; v < count; ++v) {
      const Vector3& p = in[v];
      // The first vertex of the first surviving face starts the bounds, so no extreme starting
      // values are needed.
      if (!anyFace && v == 0) {
        low = high = p;
        continue;
      }
      low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    anyFace = true;
  }
  if (!anyFace) return false;
  // The bounds are written even if the next line answers false for being flat, as with a lone face
  // parallel to a box side. The earlier false returns leave both outputs untouched.
  outMin = low;
  outMax = high;
  return low.x < high.x && low.y < high.y && low.z < high.z;
}

bool PointNearConvex(const Vector3& point, const AnimationContext* animation, const Shape& level,
                     const ConvexComponent& component, float distance) {
  const ArrayView<FacePlane> planes = PlanesOf(animation, level);
  const FacePlane* const first = ComponentPlane(component, planes, 0);
  if (first == nullptr || ZeroNormal(*first)) return false;
  bool outside = false;
  for (int32_t i = 0; i < component.faces.Size(); ++i) {
    const FacePlane* const plane = ComponentPlane(component, planes, i);
    if (plane == nullptr) continue;
    // The planes face inwards: how far the point lies on their outer side.
    const float e = -(plane->normal.Dot(point) + plane->d);
    if (e > 0.0f && e < distance) return true;
    if (e >= distance) outside = true;
  }
  // A point on the inner side of every plane has no positive e and ends up here as inside. With a
  // distance of 0, a point lying exactly on a plane counts as outside.
  return !outside;
}
