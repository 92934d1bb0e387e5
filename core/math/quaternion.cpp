/*
 * Converts between rotation matrices and quaternions and interpolates along the shorter arc. Both
 * interpolators weight by sines of the angle and turn linear for nearly parallel inputs, where
 * dividing by its sine loses precision. The scaled conversion strips the scale, then reuses the
 * plain one.
 */
#include "core/math/quaternion.h"

Quaternion Quaternion::Slerp(const Quaternion& other, float t) const {
  const float c = Dot(other);
  const float m = std::fabs(c);
  if (1.0f - m > 0.01f) {
    const float theta = std::acos(m);
    const float inverseSin = 1.0f / std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) * inverseSin;
    // Negates this quaternion rather than the other, so with a negative dot product t = 0 gives
    // -*this, the same rotation; QuaternionSlerp flips the target instead.
    if (c < 0.0f) wa = -wa;
    const float wb = std::sin(t * theta) * inverseSin;
    return *this * wa + other * wb;
  }
  float wa = 1.0f - t;
  if (c < 0.0f) wa = -wa;
  return (*this * wa + other * t).Normalize();
}

Quaternion QuaternionSlerp(const Quaternion& q0, const Quaternion& q1, float t) {
  if (t <= 0.0f) return q0;
  if (t >= 1.0f) return q1;
  Quaternion target = q1;
  float c = q0.Dot(q1);
  if (c < 0.0f) target = -target, c = -c;
  if (c >= 0.999f) return q0 * (1.0f - t) + target * t;
  const float theta = std::acos(c);
  const float inverseSin = 1.0f / std::sin(theta);
  return q0 * (std::sin((1.0f - t) * theta) * inverseSin) +
         target * (std::sin(t * theta) * inverseSin);
}

Quaternion QuaternionFromMatrix(const Matrix3& m) {
  const float* e = m.m;
  const float trace = e[0] + e[4] + e[8];
  if (trace > 0.0f) {
    const float r = std::sqrt(trace + 1.0f);
    const float s = 0.5f / r;
    return {(e[7] - e[5]) * s, (e[2] - e[6]) * s, (e[3] - e[1]) * s, r * 0.5f};
  }
  // Starting from the largest diagonal element keeps the root, and so the divisor, away from zero.
  int i = 0;
  if (e[4] > e[0]) i = 1;
  if (e[8] > e[i * 4]) i = 2;
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  const float r = std::sqrt(m(i, i) - (m(k, k) + m(j, j)) + 1.0f);
  const float s = r != 0.0f ? 0.5f / r : r;
  float v[3];
  v[i] = r * 0.5f;
  v[j] = (m(j, i) + m(i, j)) * s;
  v[k] = (m(k, i) + m(i, k)) * s;
  return {v[0], v[1], v[2], (m(j, k) - m(k, j)) * s};
}

Quaternion QuaternionFromScaledMatrix(const Matrix3& m) {
  const float q = m.MeanSquaredScale();
  const float inverseScale = FastInvSqrt(q);
  Matrix3 unit;
  unit.Scale(m, inverseScale);
  // With q = 16, inverseScale is about 0.25, their product 4, and the factor 2.
  return QuaternionFromMatrix(unit) * std::sqrt(inverseScale * q);
}
