#pragma once
// Matrix4: a 3x4 transform, an orientation followed by a position; a point p
// is transformed to orientation * p + position.

#include "core/math/matrix3.h"
#include "core/math/plane.h"

struct Quaternion;

struct Matrix4 {
  Matrix3 orientation;
  Vector3 position;

  constexpr bool operator==(const Matrix4&) const = default;

  constexpr Vector3 TransformPoint(const Vector3& p) const { return orientation * p + position; }
  constexpr Vector3 TransformDirection(const Vector3& v) const { return orientation * v; }

  void SetIdentity();
  void SetZero();
  void SetScale(float sx, float sy, float sz);
  void SetTranslation(const Vector3& p);
  void SetRotationX(float angle);
  void SetRotationY(float angle);
  void SetRotationZ(float angle);
  void SetFromQuaternionAndPosition(const Quaternion& q, const Vector3& p);
  // Orientation by Matrix3::SetDirectionAndUp, at the origin.
  void SetDirectionAndUpAt(const Vector3& direction, const Vector3& up);

  Matrix4 operator+(const Matrix4& o) const;
  // this = a - b.
  void Subtract(const Matrix4& a, const Matrix4& b);
  Matrix4& operator+=(const Matrix4& o);
  // this += s * source, all twelve floats.
  void AddScaled(const Matrix4& source, float s);
  // this = s * source, all twelve floats.
  void Scale(const Matrix4& source, float s);
  // Subtracts from the orientation only.
  Matrix4& operator-=(const Matrix3& o);

  // Inverse through Matrix3::SetInvertGeneral of the orientation.
  void SetInvertRotation(const Matrix4& source);
  // Inverse through Matrix3::SetInvertScaled of the orientation.
  void SetInvertScaled(const Matrix4& source);
  // The fast inverse of a rigid transform: transposed orientation.
  void SetTransposedOrientation(const Matrix4& source);

  // Every float equal to the identity's; a NaN compares as equal.
  bool IsIdentity() const;
  // No infinity or NaN among the twelve floats; reports nothing.
  bool IsFinite() const;
  // The plane moved by this transform.
  Plane TransformPlane(const Plane& plane) const;
  // The rotation from this transform's orientation to the other's, as a
  // rotation vector (axis times angle in radians).
  Vector3 RelativeRotationVector(const Matrix4& other) const;
};

// a x b: a's orientation applied to b's axes and position, plus a's position.
constexpr Matrix4 Matrix34Multiply(const Matrix4& a, const Matrix4& b) {
  return {Matrix33Multiply(a.orientation, b.orientation), a.TransformPoint(b.position)};
}
constexpr Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  return Matrix34Multiply(a, b);
}
// The 3x4 composition under the name the physics code uses.
constexpr Matrix4 Matrix33Multiply(const Matrix4& a, const Matrix4& b) {
  return Matrix34Multiply(a, b);
}
constexpr Vector3 TransformPoint(const Matrix4& m, const Vector3& p) {
  return m.TransformPoint(p);
}

inline constexpr Matrix4 kIdentityMatrix4{kIdentityMatrix3, {}};
inline constexpr Matrix4 kZeroMatrix4{};
