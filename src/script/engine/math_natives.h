#pragma once
// The 3D math of the `vector` and `Math3D` natives on the engine's math
// types. Vectors are three floats; a 3x3 matrix is three axis vectors and a
// 3x4 matrix four (the fourth the position), so both are laid out as
// Matrix3 and Matrix4 are; a quaternion is x, y, z, w. Angles are degrees.

#include "core/math/matrix4.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"

namespace zrn::math_natives {

inline constexpr float kPiForDegrees = 3.1415927f;
inline constexpr float kRadiansPerDegree = kPiForDegrees / 180.0f;
inline constexpr float kDegreesPerRadian = 180.0f / kPiForDegrees;

// The former length; a vector whose squared length is not above the
// smallest normal float stays as it is and answers 0.
float Normalize(Vector3& v);
Vector3 Normalized(const Vector3& v);
float Length(const Vector3& v);
Vector3 VectorToAngles(const Vector3& v);
Vector3 AnglesToVector(const Vector3& angles);
float VectorToYaw(const Vector3& v);
Vector3 YawToVector(float yawDegrees);
Vector3 InvMultiply4(const Vector3& v, const Matrix4& m);
Vector3 InvMultiply3(const Vector3& v, const Matrix3& m);

// The distance along a ray of unit direction to its first meeting with the
// sphere (negative from inside); -1 when it misses.
float IntersectRaySphere(const Vector3& start, const Vector3& direction, const Vector3& centre,
                         float radius);
// 0 when start lies in the box; else the fraction along start to end where
// the segment enters it; -1 when it misses.
float IntersectRayBox(const Vector3& start, const Vector3& end, const Vector3& minimum,
                      const Vector3& maximum);
Matrix3 YawPitchRollMatrix(const Vector3& anglesDegrees);
Matrix4 MatrixInvMultiply4(const Matrix4& a, const Matrix4& b);
Matrix3 MatrixInvMultiply3(const Matrix3& a, const Matrix3& b);
Vector3 MatrixToAngles(const Matrix3& m);
Quaternion QuatMultiply(const Quaternion& a, const Quaternion& b);
Vector3 QuatToAngles(const Quaternion& q);

}  // namespace zrn::math_natives
