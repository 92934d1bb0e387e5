/*
 * Packs a matrix into the compressed transform and moves that transform to and from its bytes.
 * FromMatrix takes the uniform scale out of the orientation, makes a quaternion of the rest and
 * folds the scale back into its length. Write and Read share one word order, so they must change
 * together.
 */
#include "modelanim/skeletal/bone_transform.h"

#include <bit>
#include <cmath>

#include "core/diagnostics.h"

namespace {

int16_t QuaternionWord(float value) {
  const float scaled = std::nearbyint(value * BoneTransform::kQuaternionUnit);
  // A scale far above one would leave the word's range.
  return static_cast<int16_t>(std::fmax(-32768.0f, std::fmin(32767.0f, scaled)));
}

uint16_t LoadWord(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void StoreWord(uint8_t* bytes, uint16_t word) {
  bytes[0] = static_cast<uint8_t>(word & 0xFF);
  bytes[1] = static_cast<uint8_t>(word >> 8);
}

}  // namespace

uint16_t FloatToHalf(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
  // Magnitudes below 2^-14 end here and lose their sign too, because HalfToFloat decodes only the
  // word 0 as zero.
  if (exponent <= 112) return 0;
  if (exponent >= 144) {
    ErrF("Overflow");
    return static_cast<uint16_t>(sign | 0x7FFFu);
  }
  // Rebiasing by 112 maps the exponents 113 to 143 onto 1 to 31: 1.0 has exponent 127, which gives
  // 15 << 10 = 0x3C00.
  return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent - 112) << 10) |
                               ((bits >> 13) & 0x3FFu));
}

BoneTransform BoneTransform::FromMatrix(const Matrix4& matrix) {
  const Matrix3& m = matrix.orientation;
  float sumOfSquares = 0.0f;
  for (const float element : m.m) sumOfSquares += element * element;
  // The squared elements of a pure rotation sum to 3, so for a uniform scale s this holds s
  // squared, and k below is 1 / s.
  const float scale = sumOfSquares / 3.0f;
  BoneTransform result;
  if (scale > 0.0f) {
    const float k = 1.0f / std::sqrt(scale);
    Matrix3 unit;
    for (int i = 0; i < 9; ++i) unit.m[i] = m.m[i] * k;
    const Quaternion q = QuaternionFromMatrix(unit);
    // k * scale equals s, so multiplying by this root gives the quaternion a squared length of s.
    // For s = 4, scale is 16, k is 0.25 and root is 2; a component of 1 then reaches 32768 and is
    // clamped to 32767.
    const float root = std::sqrt(k * scale);
    const int16_t words[4] = {QuaternionWord(q.x), QuaternionWord(q.y), QuaternionWord(q.z),
                              QuaternionWord(q.w)};
    result.qx = QuaternionWord(words[0] / kQuaternionUnit * root);
    result.qy = QuaternionWord(words[1] / kQuaternionUnit * root);
    result.qz = QuaternionWord(words[2] / kQuaternionUnit * root);
    result.qw = QuaternionWord(words[3] / kQuaternionUnit * root);
  } else {
    // A zero orientation would divide by zero above; the zero quaternion decodes to a zero
    // orientation again.
    result.qx = result.qy = result.qz = result.qw = 0;
  }
  result.SetTranslation(matrix.position);
  return result;
}

void BoneTransform::SetTranslation(const Vector3& translation) {
  tx = FloatToHalf(translation.x);
  ty = FloatToHalf(translation.y);
  tz = FloatToHalf(translation.z);
}

void BoneTransform::Write(uint8_t* bytes) const {
  const uint16_t words[7] = {static_cast<uint16_t>(qx),
                             static_cast<uint16_t>(qy),
                             static_cast<uint16_t>(qz),
                             static_cast<uint16_t>(qw),
                             tx,
                             ty,
                             tz};
  for (int i = 0; i < 7; ++i) StoreWord(bytes + 2 * i, words[i]);
}

BoneTransform BoneTransform::Read(const uint8_t* bytes) {
  BoneTransform result;
  result.qx = static_cast<int16_t>(LoadWord(bytes));
  result.qy = static_cast<int16_t>(LoadWord(bytes + 2));
  result.qz = static_cast<int16_t>(LoadWord(bytes + 4));
  result.qw = static_cast<int16_t>(LoadWord(bytes + 6));
  result.tx = LoadWord(bytes + 8);
  result.ty = LoadWord(bytes + 10);
  result.tz = LoadWord(bytes + 12);
  return result;
}

bool BoneTransform::operator==(const BoneTransform& other) const {
  return GetQuaternion() == other.GetQuaternion() && GetTranslation() == other.GetTranslation();
}
