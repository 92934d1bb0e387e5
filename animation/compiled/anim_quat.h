#pragma once
// The quaternion and vector steps the compiled nodes share: quaternions
// are stored x, y, z, w and multiplied as Hamilton products.

#include <cmath>

#include "core/math/quaternion.h"

namespace zrn::anim_quat {

inline Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Quaternion Conjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

// v rotated by q: q ⊗ v ⊗ q*.
inline void Rotate(const Quaternion& q, const float (&v)[3], float (&out)[3]) {
  const Quaternion rotated = Multiply(Multiply(q, {v[0], v[1], v[2], 0.0f}), Conjugate(q));
  out[0] = rotated.x;
  out[1] = rotated.y;
  out[2] = rotated.z;
}

inline Quaternion FromArray(const float* values) { return {values[0], values[1], values[2], values[3]}; }

inline void ToArray(const Quaternion& q, float* values) {
  values[0] = q.x;
  values[1] = q.y;
  values[2] = q.z;
  values[3] = q.w;
}

// The angle of a rotation about the vertical, signed by the y component:
// made to have w >= 0, w clamped, 2 acos(w), negative when y <= 0.
inline float SignedYawAngle(Quaternion q) {
  if (q.w < 0.0f) q = -q;
  const float w = std::fmax(-1.0f, std::fmin(1.0f, q.w));
  const float angle = 2.0f * std::acos(w);
  return q.y <= 0.0f ? -angle : angle;
}

}  // namespace zrn::anim_quat
