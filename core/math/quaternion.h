#pragma once
// Quaternion: x, y, z, w as floats, w the scalar part; (0, 0, 0, 1) is the identity.

#include "core/math/matrix3.h"

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

  constexpr Quaternion operator+(const Quaternion& o) const {
    return {x + o.x, y + o.y, z + o.z, w + o.w};
  }
  constexpr Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr Quaternion operator-() const { return {-x, -y, -z, -w}; }
  constexpr bool operator==(const Quaternion&) const = default;
  constexpr float Dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

  // A copy scaled to unit length (with FastInvSqrt).
  [[nodiscard]] Quaternion Normalize() const { return *this * FastInvSqrt(Dot(*this)); }
  // Interpolation along the shorter arc; linear and renormalized when the two
  // are within 0.01 of parallel. Not normalized otherwise.
  Quaternion Slerp(const Quaternion& other, float t) const;
  // The rotation matrix of a unit quaternion.
  Matrix3 ToMatrix() const {
    Matrix3 result;
    result.SetFromQuaternion(*this);
    return result;
  }
};

// q0 at t <= 0, q1 at t >= 1; otherwise spherical interpolation along the
// shorter arc, a plain weighted sum when the two are within 0.001 of parallel.
Quaternion QuaternionSlerp(const Quaternion& q0, const Quaternion& q1, float t);

// The quaternion of a rotation matrix, as the conjugate of the one that
// Matrix3::SetFromQuaternion turns into that matrix; callers rely on this pairing.
Quaternion QuaternionFromMatrix(const Matrix3& m);
// The same for a uniformly scaled rotation: the quaternion's magnitude
// carries the square root of the scale, so that its matrix carries the scale.
Quaternion QuaternionFromScaledMatrix(const Matrix3& m);
