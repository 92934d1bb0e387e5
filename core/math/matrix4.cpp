/*
 * Extends the 3x3 operations to a transform with a position. Orientation work is handed to
 * Matrix3, while the position is set, summed or carried along here. The three inverses differ only
 * in how they invert the orientation and share the same position step. The arithmetic operators
 * treat the transform as twelve plain numbers, so their results need not be rigid transforms.
 */
#include "core/math/matrix4.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/math/quaternion.h"

namespace {

constexpr int kFloatCount = 12;

// Element k of the twelve floats: the orientation's nine, then the position.
float Element(const Matrix4& m, int k) {
  return k < 9 ? m.orientation.m[k] : m.position[k - 9];
}

}  // namespace

void Matrix4::SetIdentity() {
  *this = kIdentityMatrix4;
}

void Matrix4::SetZero() {
  *this = kZeroMatrix4;
}

void Matrix4::SetScale(float sx, float sy, float sz) {
  orientation.SetScale(sx, sy, sz);
  position = kZeroVector3;
}

void Matrix4::SetTranslation(const Vector3& p) {
  orientation.SetIdentity();
  position = p;
}

void Matrix4::SetRotationX(float angle) {
  // The rotation call fills the whole orientation itself; this reset matters for the position,
  // which it zeroes.
  SetIdentity();
  orientation.SetRotationX(angle);
}

void Matrix4::SetRotationY(float angle) {
  SetIdentity();
  orientation.SetRotationY(angle);
}

void Matrix4::SetRotationZ(float angle) {
  SetIdentity();
  orientation.SetRotationZ(angle);
}

void Matrix4::SetFromQuaternionAndPosition(const Quaternion& q, const Vector3& p) {
  orientation.SetFromQuaternion(q);
  position = p;
}

void Matrix4::SetDirectionAndUpAt(const Vector3& direction, const Vector3& up) {
  orientation.SetDirectionAndUp(direction, up);
  position = kZeroVector3;
}

Matrix4 Matrix4::operator+(const Matrix4& o) const {
  Matrix4 result = *this;
  return result += o;
}

void Matrix4::Subtract(const Matrix4& a, const Matrix4& b) {
  orientation = a.orientation - b.orientation;
  position = a.position - b.position;
}

Matrix4& Matrix4::operator+=(const Matrix4& o) {
  orientation += o.orientation;
  position += o.position;
  return *this;
}

void Matrix4::AddScaled(const Matrix4& source, float s) {
  Matrix3 scaled;
  scaled.Scale(source.orientation, s);
  orientation += scaled;
  position += source.position * s;
}

void Matrix4::Scale(const Matrix4& source, float s) {
  orientation.Scale(source.orientation, s);
  position = source.position * s;
}

Matrix4& Matrix4::operator-=(const Matrix3& o) {
  for (int k = 0; k < 9; ++k) orientation.m[k] -= o.m[k];
  return *this;
}

void Matrix4::SetInvertRotation(const Matrix4& source) {
  // Copied first because source may be this matrix. The new position needs the inverted
  // orientation, so that comes next: scale 2 at (4, 0, 0) inverts to scale 0.5 at (-2, 0, 0),
  // which takes (6, 0, 0) back to (1, 0, 0).
  const Vector3 p = source.position;
  orientation.SetInvertGeneral(source.orientation);
  position = -(orientation * p);
}

void Matrix4::SetInvertScaled(const Matrix4& source) {
  const Vector3 p = source.position;
  orientation.SetInvertScaled(source.orientation);
  position = -(orientation * p);
}

// Correct only for an orthonormal orientation, whose transpose is its inverse; any scale would be
// applied again instead of undone.
void Matrix4::SetTransposedOrientation(const Matrix4& source) {
  const Vector3 p = source.position;
  orientation.SetTransposed(source.orientation);
  position = -(orientation * p);
}

bool Matrix4::IsIdentity() const {
  for (int k = 0; k < kFloatCount; ++k) {
    const float value = Element(*this, k), identity = Element(kIdentityMatrix4, k);
    // No tolerance is allowed, though -0 passes as 0.
    if (value < identity || value > identity) return false;
  }
  return true;
}

bool Matrix4::IsFinite() const {
  // An infinity or a NaN has every exponent bit set: the twelve tests are
  // or-ed together, without a branch or a chain of dependent float sums.
  constexpr uint32_t kExponent = 0x7f800000u;
  const auto special = [](float value) {
    return static_cast<uint32_t>((std::bit_cast<uint32_t>(value) & kExponent) == kExponent);
  };
  uint32_t found = special(position.x) | special(position.y) | special(position.z);
  for (const float value : orientation.m) found |= special(value);
  return found == 0;
}

// Holds for planes whose points satisfy normal.Dot(p) = d, under an orientation without scale: a
// plane with d = 3 moved 2 along its normal gets d = 5.
Plane Matrix4::TransformPlane(const Plane& plane) const {
  const Vector3 normal = orientation * plane.normal;
  return {normal, normal.Dot(position) + plane.d};
}

Vector3 Matrix4::RelativeRotationVector(const Matrix4& other) const {
  Matrix3 inverse;
  // With the inverse on the left, the rotation is expressed in this transform's own axes. Both
  // orientations should be free of scale.
  inverse.SetInvertGeneral(orientation);
  // QuaternionFromMatrix answers the conjugate; the rotation itself is wanted.
  const Quaternion conjugate = QuaternionFromMatrix(inverse * other.orientation);
  // Rounding may leave w slightly outside the range, and both acos and the root below would then
  // give NaN.
  const float w = std::clamp(conjugate.w, -1.0f, 1.0f);
  const float angle = 2.0f * std::acos(w);
  float root = std::sqrt(1.0f - w * w);
  // The root is the sine of half the angle, and it is 0 when w is 1 or -1. Dividing by 1 avoids 0
  // / 0. For 90 degrees about z, 0.7071 * 1.5708 / 0.7071 gives a z component of 1.5708.
  if (root == 0.0f) root = 1.0f;
  return Vector3(-conjugate.x, -conjugate.y, -conjugate.z) * (angle / root);
}
