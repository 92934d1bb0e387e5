/*
 * Makes a level's convex components and occluders from its named selections and works out the
 * components' bounds. BuildLevelComponents sees to the face planes, sorts the selections by name
 * prefix and has Init fill each component. Init copies points and faces before RecalculateBounds
 * derives box, centre and radius, which in turn ends with CalculateRectangle, as that starts from
 * the new centre. The point and plane queries use the stored face indices to look into planes the
 * caller passes, so those must come from the same level.
 */
#include "models/convex_components.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "core/diagnostics.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"

namespace {

constexpr float kHalfTurn = std::numbers::pi_v<float>;

// Does no checking: callers run PointsReadable over the list first.
const Vector3& PointOf(const Shape& level, int16_t index) { return level.Data()->positions[index]; }

// An empty list passes as long as the level has vertex data, so callers that need a first point
// test the size themselves.
bool PointsReadable(const Shape& level, const IndexSelection& points) {
  if (level.Data() == nullptr) return false;
  const int32_t count = level.Data()->positions.Size();
  for (int32_t i = 0; i < points.Size(); ++i) {
    if (points[i] < 0 || points[i] >= count) return false;
  }
  return true;
}

}  // namespace

void ConvexComponent::Init(Shape& level, const NamedSelection& selection, int32_t identifier) {
  vertices = selection.Points().Indices();
  name = selection.GetName().GetRString();
  id = identifier;
  RecalculateBounds(level);
  faces.Clear();
  const IndexSelection& faceIndices = selection.Faces().Indices();
  for (int32_t i = 0; i < faceIndices.Size(); ++i) faces.Add(faceIndices[i]);
  // The axis test below reads the planes' normals, so they must be there first.
  level.EnsureFacePlanes();
  isBox = false;
  if (faces.Size() == 6) {
    static const Vector3 kAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    isBox = true;
    // Each axis needs a face whose normal has a dot product within 0.001 of 1 with it. A unit
    // normal tilted by 2 degrees (0.9994) still matches, one tilted by 3 degrees (0.9986) does
    // not.
    for (const Vector3& axis : kAxes) {
      bool matched = false;
      for (int32_t i = 0; i < faces.Size() && !matched; ++i) {
        const int32_t face = faces[i];
        // A face without a plane can't match, so a component that has one among its six is not a
        // box.
        if (face < 0 || face >= level.facePlanes.Size()) continue;
        matched = std::fabs(1.0f - level.facePlanes[face].normal.Dot(axis)) < 0.001f;
      }
      if (!matched) {
        isBox = false;
        break;
      }
    }
  }
}

void ConvexComponent::RecalculateBounds(const Shape& level) {
  if (vertices.Size() == 0 || !PointsReadable(level, vertices)) {
    min = max = center = Vector3();
    radius = 0.0f;
    // Called on this path too, so that a rectangle from earlier points is reset along with the
    // bounds.
    CalculateRectangle(level);
    return;
  }
  // Starting from a real point makes the else-if below sufficient: a coordinate can't be under the
  // minimum and over the maximum at once.
  min = max = PointOf(level, vertices[0]);
  Vector3 sum = min;
  for (int32_t i = 1; i < vertices.Size(); ++i) {
    const Vector3& p = PointOf(level, vertices[i]);
    for (int axis = 0; axis < 3; ++axis) {
      if (p[axis] < min[axis]) {
        min[axis] = p[axis];
      } else if (p[axis] > max[axis]) {
        max[axis] = p[axis];
      }
    }
    sum = sum + p;
  }
  // The centre is the mean of the listed points, not the middle of the box: x values 0, 0 and 3
  // give 1, where the box's middle is 1.5. A point listed twice counts twice.
  center = sum * (1.0f / static_cast<float>(vertices.Size()));
  float largest = 0.0f;
  for (int32_t i = 0; i < vertices.Size(); ++i) {
    // Compares squared distances, so one square root at the end is enough.
    largest = std::max(largest, (PointOf(level, vertices[i]) - center).SquaredSize());
  }
  radius = std::sqrt(largest);
  CalculateRectangle(level);
}

// Tries the direction of each pair of neighbouring points in the list, projects all points onto it
// and its perpendicular, and keeps the rectangle of the smallest area.
void ConvexComponent::CalculateRectangle(const Shape& level) {
  rectangle = ComponentRectangle();
  const int32_t n = vertices.Size();
  if (n == 0 || !PointsReadable(level, vertices)) return;
  // Stays the result, with zero extents, when no pair of points is far enough apart in x and z.
  rectangle.center = center;
  // The projections' extremes need each point seen from above only once:
  // a component's points repeat across its faces, and the upper and lower
  // corners of an upright piece share x and z.
  AutoArray<float, MemAllocLocal<float, 64>> distinct;
  for (int32_t i = 0; i < n; ++i) {
    const Vector3& p = PointOf(level, vertices[i]);
    bool seen = false;
    // The array holds x and z in turn, hence the step of 2. Only exactly equal pairs count as
    // repeats.
    for (int32_t j = 0; j < distinct.Size() && !seen; j += 2) seen = distinct[j] == p.x && distinct[j + 1] == p.z;
    if (!seen) {
      distinct.Add(p.x);
      distinct.Add(p.z);
    }
  }
  float best = FLT_MAX;
  for (int32_t i = 0; i < n; ++i) {
    // The first point is paired with the last, which closes the loop.
    const Vector3& r = PointOf(level, vertices[i == 0 ? n - 1 : i - 1]);
    const Vector3& p = PointOf(level, vertices[i]);
    const float ex = p.x - r.x;
    const float ez = p.z - r.z;
    const float squared = ex * ex + ez * ez;
    // Leaves out pairs that coincide seen from above, which would divide by zero below; the
    // negated form also rejects NaN.
    if (!(squared > FLT_MIN)) continue;
    const float length = std::sqrt(squared);
    if (length < 0.0001f) continue;
    const float ux = ex / length;
    const float uz = ez / length;
    // The first direction turned by a quarter: (1, 0) gives (0, 1).
    const float wx = -uz;
    const float wz = ux;
    // Zero is a valid start because the projections are measured from r, itself one of the points.
    float minA = 0.0f, maxA = 0.0f, minB = 0.0f, maxB = 0.0f;
    for (int32_t j = 0; j < distinct.Size(); j += 2) {
      const float dx = distinct[j] - r.x;
      const float dz = distinct[j + 1] - r.z;
      const float a = dx * ux + dz * uz;
      const float b = dx * wx + dz * wz;
      minA = std::min(minA, a);
      maxA = std::max(maxA, a);
      minB = std::min(minB, b);
      maxB = std::max(maxB, b);
    }
    const float area = (maxA - minA) * (maxB - minB);
    // On equal areas the earlier edge stays, and a NaN area is never taken.
    if (!(area < best)) continue;
    best = area;
    rectangle.halfExtent[0] = (maxA - minA) * 0.5f;
    rectangle.halfExtent[1] = (maxB - minB) * 0.5f;
    // Middle of the range, measured from r: projections from -1 to 3 give 1 here and a half extent
    // of 2.
    const float alongA = (maxA + minA) * 0.5f;
    const float alongB = (maxB + minB) * 0.5f;
    rectangle.center = Vector3(r.x + ux * alongA + wx * alongB, r.y, r.z + uz * alongA + wz * alongB);
    // The clamp keeps a rounding excess over 1 from making acos return NaN. A rectangle looks the
    // same after a half turn, so a direction with negative z is replaced by its opposite: (0.6,
    // -0.8) gives about 2.21, the angle of (-0.6, 0.8).
    const float angle = std::acos(std::clamp(ux, -1.0f, 1.0f));
    rectangle.angle = uz < 0.0f ? kHalfTurn - angle : angle;
  }
}

bool ConvexComponent::IsInside(const AutoArray<FacePlane>& planes, const Vector3& point) const {
  return ComponentHoldsPoint(*this, planes, point);
}

// The inner side is the positive one: the plane with normal (1, 0, 0) and d 0 holds x = 2 but not
// x = -2. A face without a plane gives false, while a component without faces holds every point.
bool ComponentHoldsPoint(const ConvexComponent& component, ArrayView<FacePlane> planes, const Vector3& point) {
  for (const int32_t face : component.faces) {
    if (face < 0 || face >= planes.Size()) return false;
    const FacePlane& plane = planes[face];
    const float value = plane.normal.Dot(point) + plane.d;
    if (!(value >= 0.0f)) return false;
  }
  return true;
}

const FacePlane* ConvexComponent::GetPlane(const AutoArray<FacePlane>& planes, int32_t i) const {
  return ComponentPlane(*this, planes, i);
}

// Checks both steps, i into the face list and the face into the planes. The pointer leads into the
// caller's planes and lasts no longer than they do.
const FacePlane* ComponentPlane(const ConvexComponent& component, ArrayView<FacePlane> planes, int32_t i) {
  const AutoArray<int32_t>& faces = component.faces;
  if (i < 0 || i >= faces.Size() || faces[i] < 0 || faces[i] >= planes.Size()) return nullptr;
  return &planes[faces[i]];
}

// Negating x and z swaps the ends of their ranges: x from 1 to 4 becomes -4 to -1. The old corners
// are copied first because min is overwritten before max is worked out.
void ConvexComponent::Reverse() {
  const Vector3 oldMin = min;
  const Vector3 oldMax = max;
  min = Vector3(-oldMax.x, oldMin.y, -oldMax.z);
  max = Vector3(-oldMin.x, oldMax.y, -oldMin.z);
  center = Vector3(-center.x, center.y, -center.z);
  rectangle.center = Vector3(-rectangle.center.x, rectangle.center.y, -rectangle.center.z);
  rectangle.angle += kHalfTurn;
  // Keeps the angle under a full turn, so two calls restore it: 0.5 becomes about 3.64, then 0.5
  // again.
  if (rectangle.angle >= 2.0f * kHalfTurn) rectangle.angle -= 2.0f * kHalfTurn;
}

namespace {

// The occluder a selection of the level describes, or null.
Ref<ShapeOccluder> MakeOccluder(const Shape& level, const NamedSelection& selection) {
  const IndexSelection& faceIndices = selection.Faces().Indices();
  const int32_t faceCount = faceIndices.Size();
  if (faceCount > 6) return nullptr;
  const VertexTableData* const data = level.Data();
  const int32_t vertexCount = data != nullptr ? data->positions.Size() : 0;
  Vector3 minimum(FLT_MAX, FLT_MAX, FLT_MAX);
  Vector3 maximum(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  const auto widen = [&](int32_t vertex) {
    // Vertices the level lacks do not widen the box.
    if (vertex < 0 || vertex >= vertexCount) return;
    const Vector3& p = data->positions[vertex];
    for (int axis = 0; axis < 3; ++axis) {
      minimum[axis] = std::min(minimum[axis], p[axis]);
      maximum[axis] = std::max(maximum[axis], p[axis]);
    }
  };
  Ref<ShapeOccluder> occluder;
  // Six faces make a box occluder, bounded by the selection's points. Fewer make a polygon
  // occluder, which keeps the faces' byte offsets and is bounded by their corners.
  if (faceCount == 6) {
    occluder = new ShapeBoxOccluder;
    const IndexSelection& points = selection.Points().Indices();
    for (int32_t i = 0; i < points.Size(); ++i) widen(points[i]);
  } else {
    Ref<ShapePolyOccluder> polygons = new ShapePolyOccluder;
    const FaceData* const faces = level.Faces();
    const AutoArray<int32_t>& offsets = level.FaceOffsets();
    for (int32_t i = 0; i < faceCount; ++i) {
      const int32_t face = faceIndices[i];
      if (faces == nullptr || face < 0 || face >= offsets.Size()) continue;
      const int32_t offset = offsets[face];
      polygons->faceOffsets.Add(offset);
      for (int32_t k = 0; k < faces->VertexCountAt(offset); ++k) widen(faces->VertexAt(offset, k));
    }
    occluder = polygons.Get();
  }
  occluder->min = minimum;
  occluder->max = maximum;
  return occluder;
}

}  // namespace

void LODShape::BuildLevelComponents(ConvexComponents& set, Shape& level) {
  if (!level.facePlanesValid) level.RecalculateFacePlanes(true);
  constexpr size_t kComponent = 9;  // "component"
  // The loop has no step of its own: deleting a selection moves the next one into slot i, which
  // must then be looked at without advancing.
  for (int32_t i = 0; i < level.namedSelections.Size();) {
    const NamedSelection& selection = level.namedSelections[i];
    const char* const selectionName = selection.GetName().CStr();
    if (selectionName == nullptr) {
      ++i;
      continue;
    }
    if (strncasecmp(selectionName, "component", kComponent) == 0) {
      const int32_t faceCount = selection.Faces().Size();
      // A closed solid needs at least four faces. One to three are logged, and a selection without
      // faces is passed over silently.
      if (faceCount > 3) {
        int32_t identifier = 0;
        // "Component07" gives 7; a name without a number after the prefix gives 0.
        if (std::sscanf(selectionName + kComponent, "%d", &identifier) != 1) identifier = 0;
        Ref<ConvexComponent> component = new ConvexComponent;
        component->Init(level, selection, identifier);
        set.Add(std::move(component));
        if (levelsOnDemand) {
          // Init has already taken the name, points and faces. The reference to the selection must
          // not be used after this, hence the direct jump to the next round.
          level.namedSelections.Delete(i);
          continue;
        }
      } else if (faceCount > 0) {
        LstF("Strange convex %s in %s:%s", selectionName, name.CStr(), GetLevelName(&level));
      }
    } else if (strncasecmp(selectionName, "occluder", 8) == 0) {
      if (Ref<ShapeOccluder> occluder = MakeOccluder(level, selection)) occluders.Add(std::move(occluder));
    } else if (strncasecmp(selectionName, "proxyoccluder", 13) == 0) {
      if (Ref<ShapeOccluder> occluder = MakeOccluder(level, selection)) proxyOccluders.Add(std::move(occluder));
    }
    ++i;
  }
  // Gives back the room left by the deleted selections.
  level.namedSelections.Realloc(level.namedSelections.Size());
  set.valid = true;
  if (set.Size() >= 500) {
    LstF("PerfWarning: Way too much components (%d) in %s:%s", set.Size(), name.CStr(), GetLevelName(&level));
  }
}
