/*
 * Clips, splits and tests a face held as a short ring of vertex indices, while the vertices
 * themselves stay in a shared table that cuts add to. The edge walks start with the last vertex as
 * the previous one, so that the closing edge is handled like the others. ClipPass reads one
 * polygon and writes another; the two frustum methods chain such passes between two local buffers,
 * keep the result in place and clear its vertices' clip bits.
 */
#include "models/face_polygon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "models/face_data.h"
#include "models/scene_view.h"
#include "models/surface_heights.h"

namespace {

// Side normals such as (1, 0, 1) keep x + z >= 0, so positions must be in a camera space scaled to
// put the view's edges at |x| = z and |y| = z. The normals need no unit length, because clipping
// uses the sign of a distance and the ratio of two.
struct FrustumPlane {
  uint32_t flag;
  Vector3 normal;
  bool farPlane;
  bool nearPlane;
};

// In the order they are applied.
constexpr FrustumPlane kFrustumPlanes[] = {
    {clip_bits::kNear, {0, 0, 1}, false, true},    {clip_bits::kFar, {0, 0, -1}, true, false},
    {clip_bits::kLeft, {1, 0, 1}, false, false},   {clip_bits::kRight, {-1, 0, 1}, false, false},
    {clip_bits::kBottom, {0, 1, 1}, false, false}, {clip_bits::kTop, {0, -1, 1}, false, false},
};

float PlaneDistance(const FrustumPlane& plane, const FrustumDepths& depths) {
  if (plane.nearPlane) return -depths.nearZ;
  if (plane.farPlane) return depths.farZ;
  return 0.0f;
}

// NaN counts as outside.
bool IsInside(float distance) {
  return distance >= 0.0f;
}

// Larger z first, then larger y, then larger x.
bool ComesFirst(const Vector3& a, const Vector3& b) {
  if (a.z != b.z) return a.z > b.z;
  if (a.y != b.y) return a.y > b.y;
  return a.x > b.x;
}

// The vertex where the plane crosses the edge, made from its canonical end.
int32_t CanonicalCut(ClipVertexTable& table, uint16_t a, uint16_t b, const Vector3& normal,
                     float distance, const FrustumDepths* depths) {
  if (!ComesFirst(table.Position(a), table.Position(b))) std::swap(a, b);
  const Vector3& first = table.Position(a);
  // Must follow the swap: the numerator is the distance of a from the plane, the denominator its
  // change from b to a, so t is 0 at a and 1 at b. For z - 1 >= 0, z = 3 at a and 0 at b give 2/3.
  const float t = (normal.Dot(first) + distance) / normal.Dot(first - table.Position(b));
  return depths != nullptr ? table.AddInterpolatedWithFlags(a, b, t, *depths)
                           : table.AddInterpolated(a, b, t);
}

// A cut vertex the table refused overflows the polygon like a full buffer.
void AddCut(FacePolygon& out, int32_t index) {
  if (index < 0) {
    out.MarkOverflowed();
    return;
  }
  out.Add(static_cast<uint16_t>(index));
}

void DropIfDegenerate(FacePolygon& polygon) {
  if (polygon.IsEmpty() && !polygon.Overflowed()) polygon.Clear();
}

void ClearClipBits(const FacePolygon& polygon, ClipVertexTable& table) {
  for (int32_t i = 0; i < polygon.Count(); ++i) {
    const uint16_t v = polygon.Vertex(i);
    table.SetClipFlags(v, table.ClipFlags(v) & ~clip_bits::kAll);
  }
}

}  // namespace

bool FacePolygon::Load(const FaceData& faces, int32_t offset, int32_t vertexCount) {
  Clear();
  if (!faces.HasFaceAt(offset)) return false;
  const int16_t n = faces.VertexCountAt(offset);
  if (n < 0) return false;
  if (n > kMaxVertices) {
    overflowed_ = true;
    return false;
  }
  // count_ is set after the loop, so a bad index leaves the polygon empty. A face of 0 to 2
  // vertices still returns true, though IsEmpty holds for it.
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t v = faces.VertexAt(offset, i);
    if (v >= vertexCount) {
      Clear();
      return false;
    }
    vertices_[i] = v;
  }
  count_ = n;
  return true;
}

int32_t FacePolygon::AppendTo(FaceData& faces) const {
  return faces.AddFace(vertices_, count_);
}

bool FacePolygon::ClipByPlane(ClipVertexTable& table, FacePolygon& out, const Vector3& normal,
                              float distance) const {
  return ClipPass(table, out, normal, distance, nullptr, [&](uint16_t vertex) {
    return IsInside(normal.Dot(table.Position(vertex)) + distance);
  });
}

// Normal and distance just place the cut. Passing depths makes new vertices through
// AddInterpolatedWithFlags, because the passes for later planes read their sides from flags too.
bool FacePolygon::ClipByFlag(ClipVertexTable& table, FacePolygon& out, const Vector3& normal,
                             float distance, uint32_t flag, const FrustumDepths& depths) const {
  return ClipPass(table, out, normal, distance, &depths,
                  [&](uint16_t vertex) { return (table.ClipFlags(vertex) & flag) == 0; });
}

// Adds a cut wherever a vertex and its predecessor differ in side. With A and B inside and C
// outside, a triangle becomes cut(C-A), A, B, cut(B-C): a convex face gains at most one vertex per
// plane and keeps its winding. out is cleared first, so it must not be this polygon.
template <typename Inside>
bool FacePolygon::ClipPass(ClipVertexTable& table, FacePolygon& out, const Vector3& normal,
                           float distance, const FrustumDepths* depths, Inside inside) const {
  out.Clear();
  if (IsEmpty()) return true;
  bool cut = false;
  uint16_t previous = vertices_[count_ - 1];
  bool previousInside = inside(previous);
  for (int32_t i = 0; i < count_; ++i) {
    const uint16_t current = vertices_[i];
    const bool currentInside = inside(current);
    if (currentInside != previousInside)
      AddCut(out, CanonicalCut(table, current, previous, normal, distance, depths));
    if (currentInside) {
      out.Add(current);
    } else {
      // A crossing needs some vertex outside, so for a polygon that is not empty, false means out
      // is a plain copy and the caller can keep the source.
      cut = true;
    }
    previous = current;
    previousInside = currentInside;
  }
  DropIfDegenerate(out);
  return cut;
}

void FacePolygon::ClipFrustum(ClipVertexTable& table, const FrustumDepths& depths, uint32_t mask) {
  // The first plane reads the polygon itself; only a plane that cuts moves
  // the result to the other buffer, and only the vertices held are copied.
  FacePolygon buffers[2];
  const FacePolygon* kept = this;
  int next = 0;
  for (const FrustumPlane& plane : kFrustumPlanes) {
    if ((mask & plane.flag) == 0) continue;
    // buffers[next] is never the polygon being read. If near cuts, kept is buffers[0] and next is
    // 1; a far plane that cuts nothing leaves buffers[1] to be overwritten.
    if (kept->ClipByPlane(table, buffers[next], plane.normal, PlaneDistance(plane, depths))) {
      kept = &buffers[next];
      next = 1 - next;
    }
  }
  if (kept != this) CopyHeld(*kept);
  if (!IsEmpty()) ClearClipBits(*this, table);
}

void FacePolygon::CopyHeld(const FacePolygon& other) {
  count_ = other.count_;
  overflowed_ = other.overflowed_;
  // The whole buffer: a fixed-size copy the compiler keeps inline.
  std::memcpy(vertices_, other.vertices_, sizeof vertices_);
}

void FacePolygon::ClipFrustumByFlags(ClipVertexTable& table, const FrustumDepths& depths,
                                     uint32_t mask) {
  // A bit left in allOutside means that one plane has every vertex outside, so nothing is visible.
  // Flags left, left|near, left leave left; flags left, right, 0 leave none, and the face must be
  // clipped.
  uint32_t anyOutside = 0;
  uint32_t allOutside = mask;
  for (int32_t i = 0; i < count_; ++i) {
    const uint32_t flags = table.ClipFlags(vertices_[i]);
    anyOutside |= flags;
    allOutside &= flags;
  }
  if ((anyOutside & clip_bits::kAll) == 0) return;
  if (allOutside != 0) {
    Clear();
    return;
  }
  FacePolygon buffers[2];
  buffers[0] = *this;
  int current = 0;
  for (const FrustumPlane& plane : kFrustumPlanes) {
    // A plane with no original vertex outside can be skipped: cuts lie between existing vertices,
    // so they do not cross it either.
    if ((mask & anyOutside & plane.flag) == 0) continue;
    if (buffers[current].ClipByFlag(table, buffers[1 - current], plane.normal,
                                    PlaneDistance(plane, depths), plane.flag, depths)) {
      current = 1 - current;
    }
  }
  *this = buffers[current];
  if (!IsEmpty()) ClearClipBits(*this, table);
}

void FacePolygon::SplitByPlane(ClipVertexTable& table, FacePolygon& front, FacePolygon& back,
                               const Vector3& normal, float distance) const {
  front.Clear();
  back.Clear();
  if (IsEmpty()) return;
  uint16_t previous = vertices_[count_ - 1];
  float previousDistance = normal.Dot(table.Position(previous)) + distance;
  for (int32_t i = 0; i < count_; ++i) {
    const uint16_t current = vertices_[i];
    const Vector3& position = table.Position(current);
    const float currentDistance = normal.Dot(position) + distance;
    const bool inside = IsInside(currentDistance);
    if (inside != IsInside(previousDistance)) {
      // Measured from current towards previous, whichever is inside: distances 1 and -3 give 0.25,
      // -3 and 1 give 0.75. The same new vertex goes to both parts, so they meet without a gap.
      const float t = currentDistance / normal.Dot(position - table.Position(previous));
      const int32_t made = table.AddInterpolated(current, previous, t);
      AddCut(front, made);
      AddCut(back, made);
    }
    (inside ? front : back).Add(current);
    previous = current;
    previousDistance = currentDistance;
  }
  DropIfDegenerate(front);
  DropIfDegenerate(back);
}

// Compares the cross product of the first three vertices with the view vector p0. (0, 0, 5), (1,
// 0, 5), (0, 1, 5) give 5, facing away; swapping the last two gives -5. An empty polygon, or three
// vertices in a line, yields false.
bool FacePolygon::IsBackFacing(const ClipVertexTable& table) const {
  if (IsEmpty()) return false;
  const Vector3& p0 = table.Position(vertices_[0]);
  const Vector3 e1 = table.Position(vertices_[1]) - p0;
  const Vector3 e2 = table.Position(vertices_[2]) - p0;
  return p0.Dot(e1.Cross(e2)) > 0.0f;
}

float FacePolygon::DistanceXZ2(const Vector3* positions, const Vector3& point) const {
  if (IsEmpty()) return 1e10f;
  bool anyNonNegative = false;
  bool anyNegative = false;
  const Vector3* previous = &positions[vertices_[count_ - 1]];
  for (int32_t i = 0; i < count_; ++i) {
    const Vector3& current = positions[vertices_[i]];
    // The sign tells the point's side of the edge. One sign throughout means inside, whichever the
    // winding, but this holds only for a convex face.
    const float s = (current.z - previous->z) * (point.x - current.x) +
                    (previous->x - current.x) * (point.z - current.z);
    (s >= 0.0f ? anyNonNegative : anyNegative) = true;
    previous = &current;
  }
  if (anyNonNegative != anyNegative) return 0.0f;
  float least = 1e30f;
  for (int32_t i = 0; i < count_; ++i) {
    const Vector3& v = positions[vertices_[i]];
    const float dx = v.x - point.x;
    const float dz = v.z - point.z;
    // Corners are measured, not edges: for a square from (0, 0) to (2, 2), the point (3, 1) gives
    // 2 although the edge is 1 away.
    least = std::min(least, dx * dx + dz * dz);
  }
  return least;
}

void FacePolygon::ProjectOnSurface(ClipVertexTable& table, const SurfaceHeights& heights,
                                   const SceneViewValues& view, float offset) const {
  for (int32_t i = 0; i < count_; ++i) {
    const uint16_t v = vertices_[i];
    Vector3 world = view.scaledTransform.TransformPoint(table.Position(v));
    const float h = heights.SurfaceY(world.x, world.z);
    // With h = 10 and offset 0.5, a vertex at y = 12 goes to 10.5 on the surface, to 10 under it
    // and stays at 12 above it. The default's continue skips the write, so other vertices keep
    // their exact position.
    switch (table.ClipFlags(v) & clip_bits::kSurfaceMask) {
      case clip_bits::kOnSurface:
        world.y = h + offset;
        break;
      case clip_bits::kUnderSurface:
        world.y = std::min(h, world.y);
        break;
      case clip_bits::kAboveSurface:
        world.y = std::max(h + offset, world.y);
        break;
      default:
        continue;
    }
    table.Position(v) = view.scaledInvTransform.TransformPoint(world);
  }
}

// Unlike DistanceXZ2, this accepts one winding only: (x, z) corners (0, 0), (0, 2), (2, 2), (2, 0)
// contain (1, 1), the reverse order does not. Points on an edge are inside.
bool FacePolygon::IsInsideXZ(const Vector3* positions, const Vector3& planeNormal,
                             const Vector3& point, float* height, float* slopeX,
                             float* slopeZ) const {
  if (IsEmpty()) return false;
  const Vector3* previous = &positions[vertices_[count_ - 1]];
  for (int32_t i = 0; i < count_; ++i) {
    const Vector3& current = positions[vertices_[i]];
    if ((previous->z - current.z) * (point.x - current.x) +
            (current.x - previous->x) * (point.z - current.z) >
        0.0f) {
      return false;
    }
    previous = &current;
  }
  if (height == nullptr) return true;
  const float a = planeNormal.x;
  const float b = planeNormal.y;
  const float c = planeNormal.z;
  if (std::fabs(b) < 0.01f) return false;
  // Solves the plane through the first vertex for y: normal (0.6, 0.8, 0) and f = (0, 10, 0) give
  // 10 - 2.4 / 0.8 = 7 at x = 4, with slopeX -0.75.
  const Vector3& f = positions[vertices_[0]];
  *height = f.y + (a * (f.x - point.x) + c * (f.z - point.z)) / b;
  if (slopeX != nullptr) *slopeX = -a / b;
  if (slopeZ != nullptr) *slopeZ = -c / b;
  return true;
}

bool FacePolygon::IsInsideAlongRay(const Vector3* positions, const Vector3& direction,
                                   const Vector3& planeNormal, float planeDistance,
                                   const Vector3& origin, float* t) const {
  if (IsEmpty()) return false;
  const Vector3* previous = &positions[vertices_[count_ - 1]];
  for (int32_t i = 0; i < count_; ++i) {
    const Vector3& current = positions[vertices_[i]];
    // The cross product is the normal of a plane through the edge along the direction; an origin
    // on its positive side misses the face.
    if ((current - *previous).Cross(direction).Dot(origin - current) > 0.0f) return false;
    previous = &current;
  }
  if (t == nullptr) return true;
  const float along = planeNormal.Dot(direction);
  // A ray nearly parallel to the face fails and leaves t unwritten. Otherwise t counts in lengths
  // of direction and is negative for a face behind the origin.
  if (std::fabs(along) < 0.01f) return false;
  *t = (-planeDistance - planeNormal.Dot(origin)) / along;
  return true;
}
