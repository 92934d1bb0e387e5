// The engine's geometry routines: tangent frames, surface diagonals and
// pixel-centre snapping.

#include "engine/geometry.h"

#include <gtest/gtest.h>

#include "models/vertex_encodings.h"

namespace {

// One step of the 10-bit packing, with room for rounding.
constexpr float kPacked = 1.5f / 511.0f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct Frame {
  bool result = false;
  Vector3 tangent;
  Vector3 bitangent;
};

Frame FrameOf(const Vector3& normal, const UVPair (&uv)[3], int32_t bits) {
  const Vector3 positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  uint32_t tangent = 0;
  uint32_t bitangent = 0;
  Frame frame;
  frame.result =
      ComputeTangentFrame(PackNormal101010(normal), positions[0], positions[1], positions[2], uv[0],
                          uv[1], uv[2], tangent, bitangent, bits, bits);
  frame.tangent = UnpackNormal101010(tangent);
  frame.bitangent = UnpackNormal101010(bitangent);
  return frame;
}

TEST(TangentFrameTest, AMappingWithoutAreaTakesTheAxisPerpendicularToTheNormal) {
  const struct {
    Vector3 normal;
    Vector3 tangent;
    Vector3 bitangent;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      // The x axis has no part perpendicular to this normal.
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  const UVPair same[3] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
  for (const auto& c : cases) {
    const Frame frame = FrameOf(c.normal, same, 8);
    EXPECT_FALSE(frame.result);
    ExpectNear(frame.tangent, c.tangent, kPacked);
    ExpectNear(frame.bitangent, c.bitangent, kPacked);
  }
}

TEST(TangentFrameTest, ThePairTiltsWithTheNormalMapsPrecision) {
  // u grows along x and v along y: the pair is the two axes themselves.
  const UVPair mapped[3] = {{0, 0}, {1, 0}, {0, 1}};
  const Frame fine = FrameOf({0, 0, 1}, mapped, 30);
  EXPECT_TRUE(fine.result);
  ExpectNear(fine.tangent, {1, 0, 0}, kPacked);
  ExpectNear(fine.bitangent, {0, 1, 0}, kPacked);
  // Eight bits a channel: the normal leans 1/255 towards each of the pair
  // before the second pass, and the pair stays perpendicular to it.
  const Frame coarse = FrameOf({0, 0, 1}, mapped, 8);
  EXPECT_TRUE(coarse.result);
  EXPECT_NEAR(coarse.tangent.z, -1.0f / 255.0f, 0.001f);
  EXPECT_NEAR(coarse.bitangent.z, -1.0f / 255.0f, 0.001f);
  EXPECT_NEAR(coarse.tangent.x, 1.0f, kPacked);
  EXPECT_NEAR(coarse.bitangent.y, 1.0f, kPacked);
}

TEST(TangentFrameTest, DirectionsThatCancelOutLeaveTheOutputsUnchanged) {
  // u grows along +x and v along -x: the mean of the two has no direction.
  const Vector3 positions[3] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
  const UVPair uv[3] = {{0, 0}, {1, 0}, {0, 1}};
  uint32_t tangent = 0x12345u;
  uint32_t bitangent = 0x6789Au;
  EXPECT_FALSE(ComputeTangentFrame(PackNormal101010({0, 0, 1}), positions[0], positions[1],
                                   positions[2], uv[0], uv[1], uv[2], tangent, bitangent, 8, 8));
  EXPECT_EQ(tangent, 0x12345u);
  EXPECT_EQ(bitangent, 0x6789Au);
}

TEST(DiagonalDirectionsTest, GivesTheProjectionAndItsTwoDiagonals) {
  Vector3 first;
  Vector3 second;
  const Vector3 p = DiagonalDirections({2, 5, 0}, {0, 1, 0}, first, second);
  ExpectNear(p, {1, 0, 0}, 1e-6f);
  // p x n = x x y = z.
  ExpectNear(first, {0.70710677f, 0, 0.70710677f}, 1e-6f);
  ExpectNear(second, {0.70710677f, 0, -0.70710677f}, 1e-6f);
}

TEST(SnapToPixelCenterTest, TakesTheNearestPixelsCentreTiesToEven) {
  const PixelPoint snapped = SnapToPixelCenter(PixelPoint{2.4f, 3.6f});
  EXPECT_EQ(snapped.x, 2.5f);
  EXPECT_EQ(snapped.y, 4.5f);
  EXPECT_EQ(SnapToPixelCenter(2.5f), 2.5f);
  EXPECT_EQ(SnapToPixelCenter(3.5f), 4.5f);
  EXPECT_EQ(SnapToPixelCenter(-0.4f), 0.5f);
}

}  // namespace
