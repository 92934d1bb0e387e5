#pragma once
// Matrix3: a 3x3 orientation stored as three columns of three floats:
// column 0 is the aside (x) axis, column 1 the up (y) axis, column 2 the
// direction (z) axis. Element k of storage is row k % 3 of column k / 3, and
// a matrix times a vector is v.x * column 0 + v.y * column 1 + v.z * column 2.

#include "core/math/vector3.h"

struct Quaternion;

struct Matrix3 {
  float m[9] = {};

  constexpr float operator()(int row, int column) const { return m[row + 3 * column]; }
  constexpr float& operator()(int row, int column) { return m[row + 3 * column]; }
  constexpr Vector3 Column(int c) const { return {m[3 * c], m[3 * c + 1], m[3 * c + 2]}; }
  constexpr void SetColumn(int c, const Vector3& v) {
    m[3 * c] = v.x, m[3 * c + 1] = v.y, m[3 * c + 2] = v.z;
  }
  constexpr Vector3 Row(int r) const { return {m[r], m[r + 3], m[r + 6]}; }
  constexpr Vector3 Aside() const { return Column(0); }
  constexpr Vector3 Up() const { return Column(1); }
  constexpr Vector3 Direction() const { return Column(2); }
  constexpr bool operator==(const Matrix3&) const = default;

  // Matrix times vector.
  constexpr Vector3 operator*(const Vector3& v) const {
    return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
            m[2] * v.x + m[5] * v.y + m[8] * v.z};
  }
  // Transposed matrix times vector: the inverse rotation of an orthonormal matrix.
  constexpr Vector3 Transform(const Vector3& v) const {
    return {Column(0).Dot(v), Column(1).Dot(v), Column(2).Dot(v)};
  }

  void SetIdentity();
  void SetZero();
  void SetScale(float sx, float sy, float sz);
  void SetRotationX(float angle);
  void SetRotationY(float angle);
  void SetRotationZ(float angle);
  // Right-handed rotation about the (normalized) axis.
  void SetRotationAxis(const Vector3& axis, float angle);
  // The rotation of q, which is not normalized; exactly the identity for (0, 0, 0, 1).
  void SetFromQuaternion(const Quaternion& q);
  void SetFromYawPitchRoll(float a1, float a2, float a3);
  void SetFromAnglesDegrees(float a1, float a2, float a3, float scale);

  // Orthonormal frames from two axes; the first one given keeps its direction.
  void SetDirectionAndUp(const Vector3& direction, const Vector3& up);
  void SetDirectionAndAside(const Vector3& direction, const Vector3& aside);
  void SetUpAndDirection(const Vector3& up, const Vector3& direction);
  void SetUpAndAside(const Vector3& up, const Vector3& aside);
  void SetDirectionAndUpFromSelf() { SetDirectionAndUp(Direction(), Up()); }

  // The matrix that turns u into v x u.
  void SetCrossProductMatrix(const Vector3& v);
  void SetTransposed(const Matrix3& source);

  Matrix3 operator+(const Matrix3& o) const;
  Matrix3 operator-(const Matrix3& o) const;
  Matrix3& operator+=(const Matrix3& o);
  void Scale(const Matrix3& source, float s);
  void ScaleInPlace(float s);

  constexpr float Determinant() const {
    return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[0] * m[5] * m[7] -
           m[2] * m[4] * m[6] - m[3] * m[8] * m[1];
  }
  constexpr float Det() const { return Determinant(); }

  // Sum of the squares of all nine elements over 3: the squared scale of a
  // uniformly scaled rotation.
  float MeanSquaredScale() const;
  // Rescales the axes so that their mean squared length becomes s^2.
  void SetUniformScale(float s);
  void SetScaleFromDeterminant(float s) { SetUniformScale(s); }
  // Mean squared axis length, and a bound on the largest squared scale.
  void ScaleBounds(float& mean, float& bound) const;
  float MaxScaleBound() const;
  // Whether the columns are mutually orthogonal (to 0.001); writes the
  // squared column lengths when asked and orthogonal.
  bool IsOrthogonal(Vector3* squaredLengths = nullptr) const;
  // Angles (x, y, z) as read back by SetFromYawPitchRoll's convention.
  Vector3 GetYawPitchRoll() const;

  // Inverse of a matrix whose rows are mutually orthogonal.
  void SetInvertScaled(const Matrix3& source);
  // The transpose of SetInvertScaled.
  void SetInverseTransposeScaled(const Matrix3& source);
  // General inverse: the orthogonal-rows shortcut when it applies, otherwise
  // Gauss-Jordan elimination with partial pivoting.
  void SetInvertGeneral(const Matrix3& source);
};

// a x b.
constexpr Matrix3 Matrix33Multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 result;
  for (int c = 0; c < 3; ++c) result.SetColumn(c, a * b.Column(c));
  return result;
}
constexpr Matrix3 operator*(const Matrix3& a, const Matrix3& b) {
  return Matrix33Multiply(a, b);
}

inline constexpr Matrix3 kIdentityMatrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
inline constexpr Matrix3 kZeroMatrix3{};
