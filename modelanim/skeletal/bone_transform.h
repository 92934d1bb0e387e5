#pragma once
// The compressed bone transform of the animation files and the runtime:
// a quaternion in signed 16-bit words (value / 16384; its squared length is
// the uniform scale) and a translation in 16-bit floats, 14 bytes.

#include <bit>
#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/quaternion.h"

// The 16-bit float of the animations: no infinities, NaNs or subnormals;
// values too small give 0, the mantissa is truncated, values too large
// saturate to 0x7FFF (about 131,008) with "Overflow".
uint16_t FloatToHalf(float value);
// Inline: the evaluation decodes every bone of every item each frame.
inline float HalfToFloat(uint16_t half) {
  if (half == 0) return 0.0f;
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  const uint32_t exponent = ((half >> 10) & 0x1Fu) + 112;
  const uint32_t mantissa = static_cast<uint32_t>(half & 0x3FFu) << 13;
  return std::bit_cast<float>(sign | (exponent << 23) | mantissa);
}

// The orientation of a quaternion of any length: its squared length is
// the orientation's uniform scale.
inline Matrix3 QuaternionOrientation(const Quaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix3 result;
  result.SetColumn(0, {x * x + w * w - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)});
  result.SetColumn(1, {2 * (w * z + x * y), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)});
  result.SetColumn(2, {2 * (x * z - w * y), 2 * (w * x + y * z), w * w - x * x - y * y + z * z});
  return result;
}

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
  Matrix4 ToMatrix() const {
    Matrix4 result;
    result.orientation = QuaternionOrientation(GetQuaternion());
    result.position = GetTranslation();
    return result;
  }
  Quaternion GetQuaternion() const {
    return {qx / kQuaternionUnit, qy / kQuaternionUnit, qz / kQuaternionUnit, qw / kQuaternionUnit};
  }
  Vector3 GetTranslation() const { return {HalfToFloat(tx), HalfToFloat(ty), HalfToFloat(tz)}; }
  void SetTranslation(const Vector3& translation);

  // The 14 bytes, little-endian, both ways.
  void Write(uint8_t* bytes) const;
  static BoneTransform Read(const uint8_t* bytes);

  // Equal decoded values.
  bool operator==(const BoneTransform& other) const;
};
