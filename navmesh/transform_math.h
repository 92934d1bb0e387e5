#pragma once
// 3x4 transforms of the path graph: three orientation rows and a position;
// a point p maps to p.x r0 + p.y r1 + p.z r2 + t.

#include "core/math/vector3.h"

namespace zrn {

struct Transform3x4 {
  Vector3 rows[3];
  Vector3 position;
};

// No turn, at the position.
inline Transform3x4 TranslationTransform(const Vector3& position) {
  return Transform3x4{{Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}, position};
}

// out maps a point through b, then through a. out may be b, never a.
void TransformMultiply(Transform3x4& out, const Transform3x4& a, const Transform3x4& b);

// x x + y y + z z, in single precision and in that order.
float LengthSq(const Vector3& v);

}  // namespace zrn
