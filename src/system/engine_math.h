#pragma once
// The newer engine's math helpers: quaternion and matrix conversions,
// products and inverses, projections, axis-aligned boxes, planes, and the
// reader of space-separated numbers. Three matrix layouts are in use and
// each function names the one it takes:
// - transform (Matrix4 of the older layer, the same bytes): first, second
//   and third axis, then the position; p maps to p.x * first + p.y * second
//   + p.z * third + position;
// - Matrix44: sixteen floats in row order, points are row vectors
//   multiplied from the left (v * M), so the translation is the fourth row;
// - RowMatrix34: three rows of four floats, the translation in the fourth
//   column.
// Quaternions are x, y, z, w.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"

namespace zrn {

struct Vector2f {
  float x = 0.0f;
  float y = 0.0f;
  constexpr bool operator==(const Vector2f&) const = default;
};

struct Vector4f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  constexpr bool operator==(const Vector4f&) const = default;
};

// Row-vector 4x4: element (row, column) is m[row * 4 + column].
struct Matrix44 {
  float m[16] = {};
  constexpr float operator()(int row, int column) const { return m[row * 4 + column]; }
  constexpr float& operator()(int row, int column) { return m[row * 4 + column]; }
};

struct RowMatrix34 {
  float m[3][4] = {};
};

// Minimum corner, then maximum corner.
struct Aabb {
  Vector3 min;
  Vector3 max;
};

// The normal, the distance along it, and a field the plane's users keep.
struct EnginePlane {
  Vector3 normal;
  float distance = 0.0f;
  uint32_t extra = 0;
};

// A rotation with a position, as animation keys keep them.
struct RotationPosition {
  Quaternion rotation;
  Vector3 position;
  constexpr bool operator==(const RotationPosition&) const = default;
};

// The quaternion of the transform's rotation (the trace method).
Quaternion MatrixToQuaternion(const Matrix4& transform);
// Rotates the vector; a quaternion of any length rotates without scaling.
Vector3 QuaternionRotateVector(const Quaternion& q, const Vector3& v);
// a at t = 0 or when both are equal, b at t = 1; otherwise the rotation by
// QuaternionSlerp and the position linearly.
RotationPosition InterpolateTransform(const RotationPosition& a, const RotationPosition& b,
                                      float t);
// The heading in [0, 360); the identity gives 90.
float QuaternionHeadingDegrees(const Quaternion& q);

Matrix44 Matrix34To44(const Matrix4& transform);
Matrix44 Matrix44Multiply(const Matrix44& a, const Matrix44& b);
// Through cofactors and the determinant; a singular matrix gives no
// meaningful result.
Matrix44 Matrix44Inverse(const Matrix44& matrix);
Matrix44 Matrix44Transpose(const Matrix44& matrix);
// For a rotation plus translation only.
Matrix4 InvertRigidTransform(const Matrix4& transform);
// (x, y, z, 1) * M divided by its w.
Vector3 TransformPointProjective(const Matrix44& matrix, const Vector3& point);
Vector4f TransformVector4(const Matrix44& matrix, const Vector4f& v);
// Sets the rotation part about Z; the fourth column is left as it was.
void RotationZDegrees(RowMatrix34& matrix, float degrees);
// Depth mapped to [0, 1].
Matrix44 BuildOrthographicProjection(float width, float height, float nearPlane, float farPlane);
Matrix44 BuildPerspectiveProjection(float verticalFov, float aspect, float nearPlane,
                                    float farPlane);

// The box enclosing the transformed box.
Aabb TransformAabb(const Matrix4& transform, const Aabb& box);
Aabb TransformAabbRow(const RowMatrix34& matrix, const Aabb& box);
Aabb ExtendAabbByTransformedBox(const Aabb& box, const Matrix4& transform, const Aabb& other);
// Points are read from the first three floats of every stride bytes.
Aabb ExtendAabbByPoints(const Aabb& box, const void* points, uint32_t count, uint32_t stride);

// normal = normalise((c - a) x (b - a)), distance = normal . a. Points on
// one line give the zero normal and distance 0.
EnginePlane PlaneFromPoints(const Vector3& a, const Vector3& b, const Vector3& c);
Vector3 ProjectPointOnPlane(const EnginePlane& plane, const Vector3& point);
// Not normalised.
Vector3 PerpendicularVector(const Vector3& v);
// The direction, then two unit vectors perpendicular to it and each other.
void BasisFromDirection(const Vector3& direction, Vector3 basis[3]);

// Reads one number at the cursor (white space, sign, digits, fraction,
// exponent) and moves the cursor behind it. Exponents beyond +-64 give
// infinity or 0 without counting them out.
float ParseFloatText(const char*& cursor);
// Up to 2, 3 or 4 numbers; missing components are 0, a null text the zero
// vector.
Vector2f TextToVector2(const char* text);
Vector3 TextToVector3(const char* text);
Vector4f TextToVector4(const char* text);

}  // namespace zrn
