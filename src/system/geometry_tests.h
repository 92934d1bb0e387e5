#pragma once
// Geometry of the newer engine's math layer: the tangent frame of a textured
// triangle, plane sets built from a camera and their extrusion, and the
// intersection and containment tests between rays or segments, triangles,
// boxes, spheres and cones. Degenerate input (a zero-length ray, a triangle
// without area, a cone without opening) never divides by zero: it answers
// "no hit".

#include <array>
#include <cstdint>

#include "core/math/vector3.h"

namespace zrn {

struct TangentFrame {
  Vector3 normal;
  Vector3 tangent;
  Vector3 bitangent;
};

// Right, up and direction axes, then the position.
struct CameraFrame {
  Vector3 right;
  Vector3 up;
  Vector3 direction;
  Vector3 position;
};

// A point p lies inside when dot(normal, p) >= d.
struct SetPlane {
  Vector3 normal;
  float d = 0.0f;
};

enum PlaneSetSide : uint32_t {
  kPlaneSetNear = 1,
  kPlaneSetFar = 2,
  kPlaneSetLeft = 4,
  kPlaneSetRight = 8,
  kPlaneSetBottom = 16,
  kPlaneSetTop = 32,
};

class PlaneSet {
 public:
  // One bit per plane in the extrusion's answer.
  static constexpr uint32_t kMaxPlanes = 32;

  // False when the set is full.
  bool Add(const SetPlane& plane);
  void FromOrthoCamera(uint32_t sides, const CameraFrame& camera, float width, float height,
                       float depth);
  void FromPerspectiveCamera(uint32_t sides, const CameraFrame& camera, float aspect,
                             float verticalFov, float depth);
  // Moves every plane facing along the direction back by the distance; the
  // amount moved goes to amounts[i] (0 for the others). Answers the mask of
  // moved planes.
  uint32_t Extrude(const Vector3& direction, float distance, float amounts[kMaxPlanes]);
  // Inside every plane.
  bool Contains(const Vector3& point) const;

  uint32_t Count() const { return count_; }
  const SetPlane& Plane(uint32_t index) const { return planes_[index]; }

 private:
  uint32_t count_ = 0;
  std::array<SetPlane, kMaxPlanes> planes_{};
};

// Without a normal the normalised cross product of the normalised edges is
// used. Always true.
bool ComputeTriangleTangentFrame(TangentFrame& out, const Vector3* normal, const Vector3& p0,
                                 float s0, float t0, const Vector3& p1, float s1, float t1,
                                 const Vector3& p2, float s2, float t2);

// Box B rotated by the three rows relative to box A, both given by corners.
bool IntersectObbAabb(const Vector3& minA, const Vector3& maxA, const Vector3 rotation[3],
                      const Vector3& minB, const Vector3& maxB);
// Parameters in [0, 1] along origin + t * direction; an origin inside the
// box answers both 0.
bool RayBoxInterval(const Vector3& boxMin, const Vector3& boxMax, const Vector3& origin,
                    const Vector3& direction, float& tNear, float& tFar);
bool SegmentBoxHit(const Vector3& start, const Vector3& end, const Vector3& boxMin,
                   const Vector3& boxMax, float& t);
// The outside codes of a point: 1 above the maximum x, 2 below the minimum
// x, 4 above y, 8 below y, 32 above z, 16 below z.
uint32_t BoxOutsideCodes(const Vector3& point, const Vector3& boxMin, const Vector3& boxMax);
// Whether the segment crosses one of the faces the codes name.
bool IntersectSegmentBox(const Vector3& start, const Vector3& end, const Vector3& boxMin,
                         const Vector3& boxMax, uint32_t codes);
bool RayTriangleHit(const Vector3& origin, const Vector3& direction, const Vector3& c0,
                    const Vector3& c1, const Vector3& c2, float& u, float& v);
bool RayTriangleHitEdges(const Vector3& origin, const Vector3& direction, const Vector3& corner,
                         const Vector3& edge1, const Vector3& edge2, float& u, float& v);
bool SphereBoxOverlap(const Vector3& centre, float squaredRadius, const Vector3& boxMin,
                      const Vector3& boxMax);
bool SphereConeOverlap(const Vector3& centre, float radius, const Vector3& apex,
                       const Vector3& axis, float halfAngle);
bool PointInConeInset(const Vector3& point, float inset, const Vector3& apex, const Vector3& axis,
                      float halfAngle);
// The line through the origin meets the sphere; t (may be null) is the
// nearer parameter, negative when the origin lies inside.
bool RaySphereHit(const Vector3& origin, const Vector3& direction, const Vector3& centre,
                  float radius, float* t);
bool RayUnitSphereHit(const Vector3& origin, const Vector3& direction, float* t);

}  // namespace zrn
