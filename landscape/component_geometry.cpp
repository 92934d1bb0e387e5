#include "landscape/component_geometry.h"

#include <algorithm>
#include <cmath>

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

const AutoArray<FacePlane>& PlanesOf(const AnimationContext* animation, const Shape& level) {
  if (animation != nullptr && animation->planesCopied) return animation->facePlanes;
  return level.facePlanes;
}

const AutoArray<Vector3>* PositionsOf(const AnimationContext* animation, const Shape& level) {
  if (animation != nullptr) return &animation->Positions(level);
  return level.HasData() ? &level.Data()->positions : nullptr;
}

bool ZeroNormal(const FacePlane& plane) { return plane.normal.SquaredSize() == 0.0f; }

// Where the segment p0 + t (p1 - p0), t in [0, 1], runs inside every face
// plane moved outwards by the radius.
struct SegmentSpan {
  float enter = 0.0f;
  float exit = 1.0f;
  Vector3 normal;  // the outward normal of the plane entered through
};

bool ClipSegment(const AutoArray<FacePlane>& planes, const ConvexComponent& component, const Vector3& p0,
                 const Vector3& p1, float radius, SegmentSpan& span) {
  const Vector3 delta = p1 - p0;
  bool any = false;
  for (const int32_t face : component.faces) {
    if (face < 0 || face >= planes.Size()) continue;
    const FacePlane& plane = planes[face];
    const float length = plane.normal.Size();
    if (!(length > 0.0f)) continue;
    any = true;
    const float inside = (plane.normal.Dot(p0) + plane.d) / length + radius;
    const float rate = plane.normal.Dot(delta) / length;
    if (rate == 0.0f) {
      if (inside < 0.0f) return false;
      continue;
    }
    const float t = -inside / rate;
    if (rate > 0.0f) {
      if (t > span.enter) {
        span.enter = t;
        span.normal = plane.normal * (-1.0f / length);
      }
    } else {
      span.exit = std::min(span.exit, t);
    }
    if (span.enter > span.exit) return false;
  }
  return any;
}

}  // namespace

int32_t LevelOfIntersection(const LODShape& shape, IntersectionLevel level) {
  switch (level) {
    case IntersectionLevel::Fire:
    case IntersectionLevel::IFire:
      return shape.fireGeometryLevel;
    case IntersectionLevel::View:
      return shape.viewGeometryLevel;
    case IntersectionLevel::Geom:
      return shape.geometryLevel;
    case IntersectionLevel::None:
      break;
  }
  return -1;
}

bool IsLevelLoaded(const LODShape& shape, int32_t level) {
  if (level < 0) return false;
  const Shape* const data = shape.LevelShape(level);
  return data != nullptr && data->HasData();
}

void IntersectComponents(const Object& object, const ObjectVisualState& state, CollisionBuffer& result,
                         const Vector3& start, const Vector3& end, float radius, IntersectionLevel level,
                         IntersectionCallback* callback) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr || !start.IsFinite() || !end.IsFinite()) return;
  const int32_t index = LevelOfIntersection(*shape, level);
  if (!IsLevelLoaded(*shape, index)) return;
  const ConvexComponents* const components = shape->GetConvexComponents(index);
  if (components == nullptr) return;
  const Shape& geometry = *shape->LevelShape(index);
  const Matrix4& toWorld = state.Transform();
  const Matrix4 toModel = state.GetInvTransform();
  const Vector3 p0 = toModel.TransformPoint(start);
  const Vector3 p1 = toModel.TransformPoint(end);
  // The radius in model units; a scaled object has its planes in model space.
  const float scale = state.Scale() > 0.0f ? state.Scale() : 1.0f;
  const float modelRadius = std::max(radius, 0.0f) / scale;
  for (int32_t i = 0; i < components->Size(); ++i) {
    const ConvexComponent* const component = (*components)[i];
    if (component == nullptr) continue;
    SegmentSpan span;
    if (!ClipSegment(geometry.facePlanes, *component, p0, p1, modelRadius, span)) continue;
    CollisionResult& record = result.Append();
    record.object = const_cast<Object*>(&object);
    record.surface = component->texture.Get();
    record.position = toWorld.TransformPoint(p0 + (p1 - p0) * span.enter);
    record.exit = toWorld.TransformPoint(p0 + (p1 - p0) * span.exit);
    record.normal = toWorld.TransformDirection(span.normal);
    record.under = (span.exit - span.enter) * (end - start).Size();
    record.component = i;
    record.proxy = -1;
    if (callback != nullptr && !callback->OnComponent(object, i, record)) return;
  }
}

bool ComponentsIntersectBox(const Object& object, const ObjectVisualState& state, const Matrix4& frame,
                            const Vector3& halfExtents) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return false;
  int32_t index = shape->geometryLevel;
  if (!IsLevelLoaded(*shape, index)) index = shape->fireGeometryLevel;
  if (!IsLevelLoaded(*shape, index)) return false;
  const ConvexComponents* const components = shape->GetConvexComponents(index);
  if (components == nullptr) return false;
  Matrix4 toFrame;
  toFrame.SetInvertScaled(frame);
  const Matrix4 toBox = toFrame * state.Transform();
  const Shape& level = *shape->LevelShape(index);
  const Vector3 boxMin = -halfExtents;
  for (int32_t i = 0; i < components->Size(); ++i) {
    const ConvexComponent* const component = (*components)[i];
    if (component == nullptr) continue;
    Vector3 low;
    Vector3 high;
    if (ClipComponentToBox(low, high, toBox, nullptr, level, *component, boxMin, halfExtents)) return true;
  }
  return false;
}

bool ClipComponentToBox(Vector3& outMin, Vector3& outMax, const Matrix4& toBox, const AnimationContext* animation,
                        const Shape& level, const ConvexComponent& component, const Vector3& boxMin,
                        const Vector3& boxMax) {
  const AutoArray<FacePlane>& planes = PlanesOf(animation, level);
  const AutoArray<Vector3>* const positions = PositionsOf(animation, level);
  const FaceData* const faces = level.Faces();
  if (component.faces.Size() == 0 || positions == nullptr || faces == nullptr) return false;
  const FacePlane* const first = component.GetPlane(planes, 0);
  if (first == nullptr || ZeroNormal(*first)) return false;
  const AutoArray<int32_t>& offsets = level.FaceOffsets();
  // The six planes of the box, their normals pointing inwards.
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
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
      if (vertex >= positions->Size()) continue;
      bufferA[count++] = toBox.TransformPoint((*positions)[vertex]);
    }
    Vector3* in = bufferA;
    Vector3* out = bufferB;
    for (int plane = 0; plane < 6 && count >= 3; ++plane) {
      count = ClipPolygonByPlane(in, count, normals[plane], ds[plane], out);
      std::swap(in, out);
    }
    if (count < 3) continue;
    for (int32_t v = 0; v < count; ++v) {
      const Vector3& p = in[v];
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
  outMin = low;
  outMax = high;
  return low.x < high.x && low.y < high.y && low.z < high.z;
}

bool PointNearConvex(const Vector3& point, const AnimationContext* animation, const Shape& level,
                     const ConvexComponent& component, float distance) {
  const AutoArray<FacePlane>& planes = PlanesOf(animation, level);
  const FacePlane* const first = component.GetPlane(planes, 0);
  if (first == nullptr || ZeroNormal(*first)) return false;
  bool outside = false;
  for (int32_t i = 0; i < component.faces.Size(); ++i) {
    const FacePlane* const plane = component.GetPlane(planes, i);
    if (plane == nullptr) continue;
    // The planes face inwards: how far the point lies on their outer side.
    const float e = -(plane->normal.Dot(point) + plane->d);
    if (e > 0.0f && e < distance) return true;
    if (e >= distance) outside = true;
  }
  return !outside;
}
