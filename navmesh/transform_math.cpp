#include "navmesh/transform_math.h"

namespace zrn {
namespace {

Vector3 Combine(const Vector3& weights, const Transform3x4& a) {
  return Vector3(weights.x * a.rows[0].x + weights.y * a.rows[1].x + weights.z * a.rows[2].x,
                 weights.x * a.rows[0].y + weights.y * a.rows[1].y + weights.z * a.rows[2].y,
                 weights.x * a.rows[0].z + weights.y * a.rows[1].z + weights.z * a.rows[2].z);
}

}  // namespace

void TransformMultiply(Transform3x4& out, const Transform3x4& a, const Transform3x4& b) {
  // Each row of b is read whole before the same row of out is written.
  for (int i = 0; i < 3; ++i) out.rows[i] = Combine(b.rows[i], a);
  out.position = Combine(b.position, a) + a.position;
}

float LengthSq(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace zrn
