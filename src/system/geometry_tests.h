#pragma once
// Geometry of the newer engine's math layer: the tangent frame of a textured
// triangle, plane sets built from a camera and their extrusion, and the
// intersection and containment tests between rays or segments, triangles,
// boxes, spheres and cones. Degenerate input (a zero-length ray, a triangle
// without area, a cone without opening) never divides by zero: it answers
// "no hit".

#include <algorithm>
#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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
// Inline: callers test many rays in tight loops, and a call returning
// through references costs as much as the test itself.
inline bool RayBoxInterval(const Vector3& boxMin, const Vector3& boxMax, const Vector3& origin,
                           const Vector3& direction, float& tNear, float& tFar) {
  // The slab distances of all three axes come from one pass (one division
  // for the three inverses); the axes are then folded in order, so that
  // NaNs and parallel slabs give the same answers as a plain loop would.
#if defined(__SSE2__)
  const __m128 start = _mm_setr_ps(origin.x, origin.y, origin.z, 0.0f);
  const __m128 low = _mm_sub_ps(_mm_setr_ps(boxMin.x, boxMin.y, boxMin.z, 0.0f), start);
  const __m128 high = _mm_sub_ps(_mm_setr_ps(boxMax.x, boxMax.y, boxMax.z, 0.0f), start);
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const unsigned withinAxes = static_cast<unsigned>(
      _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(low, zero), _mm_cmpge_ps(high, zero))));
  if ((withinAxes & 7u) == 7u) {
    tNear = tFar = 0.0f;
    return true;
  }
  const __m128 step = _mm_setr_ps(direction.x, direction.y, direction.z, 1.0f);
  const __m128 parallel = _mm_cmpeq_ps(step, zero);
  const unsigned parallelAxes = static_cast<unsigned>(_mm_movemask_ps(parallel));
  if ((parallelAxes & 7u) == 0) {
    // No slab is parallel: the steps divide as they are.
    const __m128 inverse = _mm_div_ps(one, step);
    const __m128 t0 = _mm_mul_ps(low, inverse);
    const __m128 t1 = _mm_mul_ps(high, inverse);
    // Operand order as std::min(t0, t1) and std::max(t0, t1); then
    // std::max(e, n) is max_ss(n, e) and std::min(l, f) is min_ss(f, l),
    // NaNs and signed zeros included.
    const __m128 nearOf = _mm_min_ps(t1, t0);
    const __m128 farOf = _mm_max_ps(t1, t0);
    __m128 enter = _mm_max_ss(nearOf, zero);
    enter = _mm_max_ss(_mm_shuffle_ps(nearOf, nearOf, _MM_SHUFFLE(1, 1, 1, 1)), enter);
    enter = _mm_max_ss(_mm_shuffle_ps(nearOf, nearOf, _MM_SHUFFLE(2, 2, 2, 2)), enter);
    __m128 leave = _mm_min_ss(farOf, one);
    leave = _mm_min_ss(_mm_shuffle_ps(farOf, farOf, _MM_SHUFFLE(1, 1, 1, 1)), leave);
    leave = _mm_min_ss(_mm_shuffle_ps(farOf, farOf, _MM_SHUFFLE(2, 2, 2, 2)), leave);
    tNear = _mm_cvtss_f32(enter);
    tFar = _mm_cvtss_f32(leave);
    return tNear <= tFar;
  }
  // A parallel slab divides by one instead; the fold below skips it.
  const __m128 divisor = _mm_or_ps(_mm_and_ps(parallel, one), _mm_andnot_ps(parallel, step));
  const __m128 inverse = _mm_div_ps(one, divisor);
  const __m128 t0 = _mm_mul_ps(low, inverse);
  const __m128 t1 = _mm_mul_ps(high, inverse);
  const __m128 nearOf = _mm_min_ps(t1, t0);
  const __m128 farOf = _mm_max_ps(t1, t0);
  float nearAxes[4];
  float farAxes[4];
  _mm_storeu_ps(nearAxes, nearOf);
  _mm_storeu_ps(farAxes, farOf);
  const unsigned outsideAxes = static_cast<unsigned>(
      _mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(low, zero), _mm_cmplt_ps(high, zero))));
#else
  float nearAxes[4];
  float farAxes[4];
  unsigned parallelAxes = 0;
  unsigned outsideAxes = 0;
  unsigned withinAxes = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const float low = boxMin[axis] - origin[axis];
    const float high = boxMax[axis] - origin[axis];
    const bool parallel = direction[axis] == 0.0f;
    const float inverse = 1.0f / (parallel ? 1.0f : direction[axis]);
    const float t0 = low * inverse;
    const float t1 = high * inverse;
    nearAxes[axis] = std::min(t0, t1);
    farAxes[axis] = std::max(t0, t1);
    parallelAxes |= static_cast<unsigned>(parallel) << axis;
    outsideAxes |= static_cast<unsigned>((low > 0.0f) | (high < 0.0f)) << axis;
    withinAxes |= static_cast<unsigned>((low <= 0.0f) & (high >= 0.0f)) << axis;
  }
  if ((withinAxes & 7u) == 7u) {
    tNear = tFar = 0.0f;
    return true;
  }
#endif
  float enter = 0.0f;
  float leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    if (((parallelAxes >> axis) & 1u) != 0) {
      // Parallel to the slab: within it for every parameter, or never.
      if (((outsideAxes >> axis) & 1u) != 0) leave = -1.0f;
      continue;
    }
    enter = std::max(enter, nearAxes[axis]);
    leave = std::min(leave, farAxes[axis]);
  }
  tNear = enter;
  tFar = leave;
  return enter <= leave;
}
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
