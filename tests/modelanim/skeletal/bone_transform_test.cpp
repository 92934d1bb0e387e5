// The 16-bit floats and the compressed bone transform.

#include "modelanim/skeletal/bone_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/recording_frame_functions.h"

namespace bone_transform_test {

using vorn::test::Slot;

// The expected values show a sign bit, five exponent bits and ten mantissa bits. 70000 is 65536 +
// 4464, and 4464 / 64 = 69.75 is cut to 69, giving 65536 + 69 * 64 = 69952. The highest exponent
// holds ordinary numbers, so the range ends at 131008 and not at an infinity. Values below 2^-15,
// about 3.05e-5, become 0.
TEST(HalfFloat, EncodingTruncatesDropsTinyValuesAndSaturates) {
  struct Case {
    float value;
    uint16_t half;
    float decoded;
    bool overflow;
  } cases[] = {
      {1.0f, 0x3C00, 1.0f, false},
      {-2.5f, 0xC100, -2.5f, false},
      {1e-5f, 0, 0.0f, false},
      {-1e-5f, 0, 0.0f, false},
      {70000.0f, 0x7C45, 69952.0f, false},
      {131072.0f, 0x7FFF, 131008.0f, true},
      {-1e9f, 0xFFFF, -131008.0f, true},
      {0.0f, 0, 0.0f, false},
  };
  for (const Case& c : cases) {
    // A new recorder for each case keeps an overflow report from counting towards the next one.
    vorn::test::RecordingFrameFunctions log;
    EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
    EXPECT_EQ(HalfToFloat(c.half), c.decoded) << c.value;
    EXPECT_EQ(log.Texts(Slot::ErrF),
              c.overflow ? std::vector<std::string>{"Overflow"} : std::vector<std::string>{})
        << c.value;
  }
  // The sign bit alone decodes to a small negative number, so tiny negative values have to be
  // encoded as 0 and not as 0x8000.
  EXPECT_EQ(HalfToFloat(0x8000), -std::ldexp(1.0f, -15)) << "no negative zero";
  EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -15) * (1.0f + 1.0f / 1024.0f))
      << "no subnormals";
}

Matrix4 Rotation(const Vector3& axis, float angle, float scale, const Vector3& position) {
  Matrix4 matrix;
  matrix.orientation.SetRotationAxis(axis, angle);
  // Scales all nine elements alike and leaves the position as given.
  for (float& element : matrix.orientation.m) element *= scale;
  matrix.position = position;
  return matrix;
}

void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance, const std::string& what) {
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(a.orientation.m[i], b.orientation.m[i], tolerance) << what << " element " << i;
  // Positions are stored as 16-bit floats, whose step between 2 and 4 is 1/512, about 0.002. The
  // tolerance for the rotation, 0.0005, would be too narrow, and eight times that gives 0.004.
  EXPECT_NEAR(a.position.x, b.position.x, tolerance * 8) << what;
  EXPECT_NEAR(a.position.y, b.position.y, tolerance * 8) << what;
  EXPECT_NEAR(a.position.z, b.position.z, tolerance * 8) << what;
}

// The half turn has a trace of 1 - 1 - 1 = -1 and a w close to zero, where a quaternion can't be
// found by dividing by w.
TEST(BoneTransform, MatricesSurviveCompressionWithinTheWordRounding) {
  const struct {
    const char* what;
    Matrix4 matrix;
    float tolerance;
  } cases[] = {
      {"a quarter turn about y", Rotation({0, 1, 0}, 1.5707963f, 1.0f, {1, 2, 3}), 0.0005f},
      {"a half turn (trace below zero)", Rotation({1, 0, 0}, 3.1415926f, 1.0f, {-0.5f, 0, 0.25f}),
       0.0005f},
      {"a tilted turn", Rotation(Vector3(1, 2, 3).Normalized(), 0.7f, 1.0f, {0, 0, 0}), 0.0005f},
      {"a scale of two", Rotation({0, 0, 1}, 0.3f, 2.0f, {0, 1, 0}), 0.002f},
  };
  for (const auto& c : cases) {
    const BoneTransform compressed = BoneTransform::FromMatrix(c.matrix);
    ExpectNear(compressed.ToMatrix(), c.matrix, c.tolerance, c.what);
  }
  const BoneTransform doubled =
      BoneTransform::FromMatrix(Rotation({0, 0, 1}, 0.3f, 2.0f, {0, 0, 0}));
  const Quaternion q = doubled.GetQuaternion();
  // A scale of 2 gives a quaternion of length sqrt(2), about 1.414, so it must not be normalized
  // before the scale has been read from it.
  EXPECT_NEAR(q.Dot(q), 2.0f, 0.001f) << "the squared length carries the scale";
  Matrix4 identity;
  identity.SetIdentity();
  const BoneTransform fromIdentity = BoneTransform::FromMatrix(identity);
  // A component of 1.0 is stored as 16384, so a signed word reaches almost 2 and has room for the
  // longer quaternions of scaled bones.
  EXPECT_EQ(fromIdentity.qw, 16384);
  EXPECT_TRUE(fromIdentity == BoneTransform::Identity());
}

// The order is qx, qy, qz, qw, then the translation as three 16-bit floats. For example, -2 is
// written FE FF, and -2.5, encoded as 0xC100, is written 00 C1.
TEST(BoneTransform, FourteenLittleEndianBytes) {
  BoneTransform transform;
  transform.qx = -2;
  transform.qy = 0x1234;
  transform.qz = 0;
  transform.qw = 16384;
  transform.SetTranslation({1.0f, -2.5f, 0.0f});
  uint8_t bytes[BoneTransform::kBytes];
  transform.Write(bytes);
  const uint8_t expected[BoneTransform::kBytes] = {0xFE, 0xFF, 0x34, 0x12, 0,    0, 0x00,
                                                   0x40, 0x00, 0x3C, 0x00, 0xC1, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 14), std::vector<uint8_t>(expected, expected + 14));
  EXPECT_TRUE(BoneTransform::Read(bytes) == transform);
}

}  // namespace bone_transform_test
