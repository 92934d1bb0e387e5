/*
 * Projects a square onto mesh polygons and turns what it hits into decal records. InitProjector
 * sets up axes, texture mapping and corners, BuildProjectorPlanes adds the six clip planes, and
 * polygons are then clipped one by one into a build buffer. A static decal keeps the clipped
 * points as triangles, while a dynamic one keeps whole mesh triangles that touch the projector.
 * The Make functions copy the buffer into a record from the decal manager, which the caller owns
 * and still has to file.
 */
#include "src/base_world/decals/decal_projector.h"

#include <algorithm>
#include <cmath>

#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_manager.h"
#include "src/system/geometry_tests.h"

namespace zrn {
namespace decal_projector {

// Compared with the cosine between unit vectors, so an accepted axis is more than 60 degrees away
// from the direction.
constexpr float kNotParallel = 0.5f;

// An axis perpendicular to the unit direction: its cross product with the
// first world axis that is not nearly parallel to it.
Vector3 Perpendicular(const Vector3& direction) {
  static constexpr Vector3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Used when no axis passes the test, as for (0.577, 0.577, 0.577). All three components are then
  // at least 0.5, so the z axis cannot be parallel and the cross product is not zero.
  Vector3 chosen = kAxes[2];
  for (const Vector3& axis : kAxes) {
    if (std::fabs(axis.Dot(direction)) < kNotParallel) {
      chosen = axis;
      break;
    }
  }
  Vector3 perpendicular = direction.Cross(chosen);
  // Made orthogonal once more against rounding.
  perpendicular -= direction * perpendicular.Dot(direction);
  perpendicular.NormalizeFast();
  return perpendicular;
}

// The box must already hold a point or be inverted, since its old limits take part in the
// comparison.
void Grow(Bounds& box, const Vector3& p) {
  for (int axis = 0; axis < 3; ++axis) {
    box.mins[axis] = std::min(box.mins[axis], p[axis]);
    box.maxs[axis] = std::max(box.maxs[axis], p[axis]);
  }
}

// Clips through every plane of the projector, alternating the two work
// buffers; the points left and their count.
uint32_t ClipToProjector(const DecalProjector& projector, const Vector3* points, uint32_t count,
                         Vector3 (&first)[kClipPoints], Vector3 (&second)[kClipPoints],
                         const Vector3*& result) {
  const Vector3* input = points;
  uint32_t left = count;
  Vector3* buffers[2] = {first, second};
  for (uint32_t plane = 0; plane < projector.planeCount && left != 0; ++plane) {
    // Clipping cannot work in place, so even planes write to the first buffer and odd ones to the
    // second, each reading what the last one wrote. The result points into one of them, or at the
    // caller's own points when there are no planes, and is valid only as long as they are.
    Vector3* const output = buffers[plane % 2];
    left = ClipPolygon(input, left, output, projector.planes[plane]);
    input = output;
  }
  result = input;
  return left;
}

template <typename Record>
void CopyProjectorParameters(Record& decal, const DecalProjector& projector) {
  decal.size = projector.size;
  decal.lifetime = projector.lifetime;
  decal.centre = projector.position;
  // Flags are added to those from Init, so kKeep from the request arrives here, and together with
  // the lifetime it decides whether the decal is permanent.
  decal.flags |= projector.flags;
  decal.flags |= DecalFlags::kBuilt;
}

Vector3 NormalisedOrZero(Vector3 v) {
  v.NormalizeFast();
  return v;
}

}  // namespace decal_projector

// The size must not be 0, as the texture scale divides by it. Lifetime, material and entity are
// not set here; the caller fills them in before a decal is made.
void InitProjector(DecalProjector& projector, const Vector3& position, const Vector3& direction,
                   float angle, float size, float depth, uint32_t flags) {
  projector.position = position;
  projector.direction = direction;
  projector.size = size;
  projector.depth = depth;
  // Masks off the kDeleted bit, so a request cannot create a decal that is already marked deleted.
  projector.flags = flags & 0x7FFFFFFFu;
  projector.directionLength = direction.Size();

  // Row 0 is the direction the square is projected along; rows 1 and 2
  // span the square, turned about the direction by angle.
  Vector3 unit = direction;
  unit.NormalizeFast();
  const Vector3 aside = decal_projector::Perpendicular(unit);
  const Vector3 across = unit.Cross(aside);
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  projector.axes[0] = unit;
  projector.axes[1] = aside * c + across * s;
  projector.axes[2] = across * c - aside * s;

  // Points backwards, against the projection, so the volume reaches from depth behind the square
  // to the direction's full length in front of it.
  projector.depthVector = projector.axes[0] * -depth;
  const float t = 1.0f / size;
  projector.uAxis = projector.axes[1] * t;
  projector.vAxis = projector.axes[2] * t;
  // A point's dot product with the axis, less this offset, is 0.5 at the centre and runs from 0 to
  // 1 across the square. With a size of 4, a point 2 units along row 1 gives 2 * 0.25 + 0.5 = 1.
  projector.uOffset = position.Dot(projector.uAxis) - 0.5f;
  projector.vOffset = position.Dot(projector.vAxis) - 0.5f;

  const Vector3 h1 = projector.axes[1] * (size / 2);
  const Vector3 h2 = projector.axes[2] * (size / 2);
  // The corners go round the square in order, so each and the next share an edge; the side planes
  // are built from these pairs.
  projector.corners[0] = position - h1 - h2;
  projector.corners[1] = position + h1 - h2;
  projector.corners[2] = position + h1 + h2;
  projector.corners[3] = position - h1 + h2;
  // Planes of an earlier setup no longer match and are dropped.
  projector.planeCount = 0;
}

// Needs only the corners and the two reaches, not the planes. Each corner is taken at the square,
// at the back end and at the front end, which together span the whole volume.
Bounds GetProjectorBounds(const DecalProjector& projector) {
  Bounds box;
  for (int axis = 0; axis < 3; ++axis) {
    box.mins[axis] = projector.corners[0][axis];
    box.maxs[axis] = projector.corners[0][axis];
  }
  for (const Vector3& corner : projector.corners) {
    decal_projector::Grow(box, corner);
    decal_projector::Grow(box, corner + projector.depthVector);
    decal_projector::Grow(box, corner + projector.direction);
  }
  return box;
}

void BuildProjectorPlanes(DecalProjector& projector) {
  const Vector3& row0 = projector.axes[0];
  for (uint32_t i = 0; i < 4; ++i) {
    const Vector3& from = projector.corners[i];
    // The last edge wraps round from corner 3 to corner 0.
    const Vector3& to = projector.corners[(i + 1) % 4];
    DecalPlane& plane = projector.planes[i];
    plane.normal = decal_projector::NormalisedOrZero((to - from).Cross(row0));
    plane.distance = plane.normal.Dot(from);
    // The side planes keep the square: with right-handed axes the edge
    // crossed with row 0 points out of it.
    if (plane.Side(projector.position) < 0) {
      plane.normal = -plane.normal;
      plane.distance = -plane.distance;
    }
  }
  const float base = row0.Dot(projector.corners[0]);
  // The two end planes keep points between depth behind the square and the direction's length
  // ahead of it. With the square at 10 along row 0, a depth of 2 and a length of 6, points from 8
  // to 16 stay.
  projector.planes[4] = {-row0, -base - projector.directionLength};
  projector.planes[5] = {row0, base - projector.depth};
  projector.planeCount = DecalProjector::kPlanes;
}

// Keeps the part of a polygon on the plane's positive side; points on the plane count as inside.
// The output must have room for kClipPoints and must not be the input, because points are still
// read after others are written. A convex polygon gains at most one point per plane, so a triangle
// leaves six planes with nine at most.
uint32_t ClipPolygon(const Vector3* points, uint32_t count, Vector3* output,
                     const DecalPlane& plane) {
  if (count == 0) return 0;
  uint32_t inside = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (plane.Side(points[i]) >= 0) ++inside;
  if (inside == 0) return 0;
  if (inside == count) {
    // The output holds kClipPoints points, whatever the input held.
    const uint32_t kept = std::min(count, kClipPoints);
    std::copy(points, points + kept, output);
    return kept;
  }
  uint32_t written = 0;
  for (uint32_t i = 0; i < count && written < kClipPoints; ++i) {
    const Vector3& from = points[i];
    const Vector3& to = points[(i + 1) % count];
    const float dFrom = plane.Side(from);
    const float dTo = plane.Side(to);
    if (dFrom >= 0) output[written++] = from;
    if ((dFrom >= 0) != (dTo >= 0) && written < kClipPoints) {
      // The two distances lie on different sides, so the divisor is never 0. With 3 at the start
      // and -1 at the end, t is 0.75. A start exactly on the plane gives t = 0 and is written a
      // second time.
      const float t = dFrom / (dFrom - dTo);
      output[written++] = from + (to - from) * t;
    }
  }
  return written;
}

// Returns true whether or not anything was added, so the result does not tell if the polygon was
// hit.
bool AddClippedPolygon(DecalBuildBuffer& buffer, const DecalProjector& projector,
                       const Vector3* points, uint32_t count) {
  Vector3 first[kClipPoints];
  Vector3 second[kClipPoints];
  const Vector3* clipped = nullptr;
  const uint32_t n = decal_projector::ClipToProjector(projector, points, count, first, second, clipped);
  if (n == 0) return true;
  // A polygon that does not fit is left out whole, and the buffer stays as it was.
  if (buffer.vertexCount + n >= DecalBuildBuffer::kCapacity) return true;
  const auto base = static_cast<uint16_t>(buffer.vertexCount);
  std::copy(clipped, clipped + n, buffer.positions + buffer.vertexCount);
  buffer.vertexCount += n;
  if (n >= 3 && buffer.indexCount + 3 * n - 6 < DecalBuildBuffer::kCapacity) {
    // Makes a fan around the first point: n points give n - 2 triangles and 3n - 6 indices. Five
    // points starting at vertex 10 become 10 11 12, 10 12 13 and 10 13 14.
    for (uint32_t j = 0; j + 2 < n; ++j) {
      buffer.indices[buffer.indexCount++] = base;
      buffer.indices[buffer.indexCount++] = static_cast<uint16_t>(base + j + 1);
      buffer.indices[buffer.indexCount++] = static_cast<uint16_t>(base + (j + 2) % n);
    }
  }
  return true;
}

// Clipping serves only as a test here. False means the triangle misses the projector; true means
// it touches, even when the buffer had no room to store it.
bool AddTouchingTriangle(DecalBuildBuffer& buffer, const DecalProjector& projector,
                         const Vector3* points, const uint16_t* meshIndices, uint32_t count) {
  Vector3 first[kClipPoints];
  Vector3 second[kClipPoints];
  const Vector3* clipped = nullptr;
  const uint32_t n = decal_projector::ClipToProjector(projector, points, count, first, second, clipped);
  if (n == 0) return false;
  // The points kept are the unclipped ones; room is judged by the clipped
  // count as well, so neither array can overflow.
  const uint32_t room = std::max(n, count);
  if (buffer.indexCount + room >= DecalBuildBuffer::kCapacity ||
      buffer.vertexCount + room >= DecalBuildBuffer::kCapacity)
    return true;
  // Point and mesh index go to the same place in their arrays, which MakeDynamicDecal relies on. A
  // buffer must therefore not be shared with AddClippedPolygon, whose vertex and index counts grow
  // differently.
  std::copy(points, points + count, buffer.positions + buffer.vertexCount);
  std::copy(meshIndices, meshIndices + count, buffer.indices + buffer.indexCount);
  buffer.vertexCount += count;
  buffer.indexCount += count;
  return true;
}

DynamicDecal* MakeDynamicDecal(const DecalBuildBuffer& buffer, const DecalProjector& projector) {
  DecalManager* const manager = CurrentDecalManager();
  if (buffer.indexCount == 0 || manager == nullptr) return nullptr;
  auto* const decal = static_cast<DynamicDecal*>(manager->Acquire(
      static_cast<int32_t>(DecalKind::kDynamic), projector.material, projector.entity, 0,
      buffer.vertexCount, 0));
  float radiusSquared = 0;
  // The vertices of the buffer stand beside the mesh indices they came with.
  const uint32_t n = std::min(buffer.vertexCount, buffer.indexCount);
  for (uint32_t i = 0; i < n; ++i) {
    const Vector3& p = buffer.positions[i];
    // The position itself is not stored; the mesh index leads to the moving vertex, while the
    // texture coordinates stay as projected now.
    decal->vertices.push_back({buffer.indices[i], projector.U(p), projector.V(p)});
    radiusSquared = std::max(radiusSquared, (p - decal->centre).SquaredSize());
  }
  decal->radius = std::sqrt(radiusSquared);
  decal_projector::CopyProjectorParameters(*decal, projector);
  return decal;
}

// An empty buffer or a missing manager gives null before any record is taken. The record is
// acquired with room for the whole buffer, so filling it does not reallocate.
StaticDecal* MakeStaticDecal(const DecalBuildBuffer& buffer, const DecalProjector& projector) {
  DecalManager* const manager = CurrentDecalManager();
  if (buffer.indexCount == 0 || manager == nullptr) return nullptr;
  auto* const decal = static_cast<StaticDecal*>(manager->Acquire(
      static_cast<int32_t>(DecalKind::kStatic), projector.material, projector.entity, 0,
      buffer.vertexCount, buffer.indexCount));
  float radiusSquared = 0;
  for (uint32_t i = 0; i < buffer.vertexCount; ++i) {
    const Vector3& p = buffer.positions[i];
    decal->vertices.push_back({p, projector.U(p), projector.V(p)});
    // Measured from the projector's position, which becomes the decal's centre further down.
    radiusSquared = std::max(radiusSquared, (p - projector.position).SquaredSize());
  }
  decal->radius = std::sqrt(radiusSquared);
  decal->indices.assign(buffer.indices, buffer.indices + buffer.indexCount);
  Vector3 sums[3];
  // The whole decal shares one tangent frame, gathered from its triangles; triangles with an index
  // outside the vertices add nothing to it.
  for (uint32_t i = 0; i + 2 < buffer.indexCount; i += 3) {
    const DecalVertex* corner[3];
    bool inRange = true;
    for (int k = 0; k < 3; ++k) {
      const uint16_t index = buffer.indices[i + static_cast<uint32_t>(k)];
      inRange = inRange && index < decal->vertices.size();
      corner[k] = inRange ? &decal->vertices[index] : nullptr;
    }
    if (!inRange) continue;
    TangentFrame frame;
    ComputeTriangleTangentFrame(frame, nullptr, corner[0]->position, corner[0]->u, corner[0]->v,
                                corner[1]->position, corner[1]->u, corner[1]->v,
                                corner[2]->position, corner[2]->u, corner[2]->v);
    sums[0] += frame.tangent;
    sums[1] += frame.bitangent;
    sums[2] += frame.normal;
  }
  // Normalising the sums turns them into average directions, so the number of triangles does not
  // matter.
  for (int k = 0; k < 3; ++k) decal->tangentFrame[k] = decal_projector::NormalisedOrZero(sums[k]);
  decal_projector::CopyProjectorParameters(*decal, projector);
  return decal;
}

}  // namespace zrn
