#pragma once
// The compressed bone transform of the animation files and the runtime:
// a quaternion in signed 16-bit words (value / 16384; its squared length is
// the uniform scale) and a translation in 16-bit floats, 14 bytes.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/quaternion.h"

// The 16-bit float of the animations: no infinities, NaNs or subnormals;
// values too small give 0, the mantissa is truncated, values too large
// saturate to 0x7FFF (about 131,008) with "Overflow".
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);

// The orientation of a quaternion of any length: its squared length is
// the orientation's uniform scale.
Matrix3 QuaternionOrientation(const Quaternion& q);

struct BoneTransform {
  static constexpr int32_t kBytes = 14;
  static constexpr float kQuaternionUnit = 16384.0f;

  int16_t qx = 0;
  int16_t qy = 0;
  int16_t qz = 0;
  int16_t qw = 16384;
  uint16_t tx = 0;
  uint16_t ty = 0;
  uint16_t tz = 0;

  static BoneTransform Identity() { return BoneTransform{}; }
  // A matrix of a rotation, a uniform scale and a translation.
  static BoneTransform FromMatrix(const Matrix4& matrix);
  Matrix4 ToMatrix() const;
  Quaternion GetQuaternion() const;
  Vector3 GetTranslation() const;
  void SetTranslation(const Vector3& translation);

  // The 14 bytes, little-endian, both ways.
  void Write(uint8_t* bytes) const;
  static BoneTransform Read(const uint8_t* bytes);

  // Equal decoded values.
  bool operator==(const BoneTransform& other) const;
};
