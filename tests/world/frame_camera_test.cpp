/*
 * Checks the frame camera's free functions with plain numbers: easing, ground clearance,
 * underwater fog, jump detection, orientation repair and the outside camera's offset. The tests
 * share no state, so their order does not matter. Where a function switches behaviour, cases sit
 * on both sides of the limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/frame_camera.h"

namespace frame_camera_test {
namespace {

TEST(FrameCameraEase, IsContinuousAtBothJoinsAndSpansZeroToOne) {
  EXPECT_FLOAT_EQ(CameraEase(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(CameraEase(1.0f), 1.0f);
  // The joins mirror each other about the midpoint: 2/9 and 7/9 add up to 1, which fits 0.5
  // mapping to itself.
  EXPECT_NEAR(CameraEase(1.0f / 3.0f), 2.0f / 9.0f, 1e-6f);
  EXPECT_NEAR(CameraEase(2.0f / 3.0f), 7.0f / 9.0f, 1e-6f);
  // Both sides of each join meet.
  for (const float join : {1.0f / 3.0f, 2.0f / 3.0f}) {
    EXPECT_NEAR(CameraEase(join - 1e-4f), CameraEase(join + 1e-4f), 1e-3f);
  }
  EXPECT_FLOAT_EQ(CameraEase(0.5f), 0.5f);
}

TEST(FrameCameraGround, CameraIsKeptATenthAboveTheSurface) {
  EXPECT_FLOAT_EQ(CameraHeightAboveGround(10.05f, 10.0f), 10.1f);
  EXPECT_FLOAT_EQ(CameraHeightAboveGround(8.0f, 10.0f), 10.1f);
  EXPECT_FLOAT_EQ(CameraHeightAboveGround(12.0f, 10.0f), 12.0f);
}

TEST(FrameCameraWater, FogAndFactorFollowTheDepthBelowTheSurface) {
  constexpr float kFog = 900.0f;
  struct Case {
    float depth;
    float fog;
    float factor;
  };
  // With fog at 900, a depth of -0.2 gives 0.25 x -880 + 900 = 680, and a depth of 0 gives 240.
  // The factor is already full at 0, where the fog still has a quarter of its way to go.
  const Case cases[] = {
      {-1.0f, kFog, 0.0f},
      {-0.4f, kFog, 0.0f},
      {-0.2f, 0.25f * (20.0f - kFog) + kFog, 0.5f},
      {0.0f, kFog + 0.75f * (20.0f - kFog), 1.0f},
      {0.2f, 20.0f, 1.0f},
  };
  for (const Case& c : cases) {
    const UnderwaterView view = UnderwaterViewAt(c.depth, kFog);
    EXPECT_NEAR(view.fogDistance, c.fog, 1e-3f) << c.depth;
    EXPECT_NEAR(view.factor, c.factor, 1e-6f) << c.depth;
  }
  EXPECT_FLOAT_EQ(CameraFarClip(800.0f), 1250.0f);
  EXPECT_FLOAT_EQ(CameraFarClip(3000.0f), 3000.0f);
}

Matrix4 At(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.position = position;
  return transform;
}

TEST(FrameCameraJump, MovesBeyondTenMetresOrATurnStartTheDrawListsAgain) {
  const Matrix4 start = At({100.0f, 5.0f, 100.0f});
  EXPECT_TRUE(CameraJumped(start, At({111.0f, 5.0f, 100.0f})));
  EXPECT_FALSE(CameraJumped(start, At({109.0f, 5.0f, 100.0f})));
  Matrix4 turned = start;
  turned.orientation.SetRotationY(0.5f);
  EXPECT_TRUE(CameraJumped(start, turned));
  turned.orientation.SetRotationY(0.05f);
  EXPECT_FALSE(CameraJumped(start, turned));
  EXPECT_TRUE(FieldOfViewJumped(0.7f, 0.6f));
  EXPECT_FALSE(FieldOfViewJumped(0.7f, 0.68f));
}

TEST(FrameCameraOrientation, ShrunkOrBrokenOrientationsAreRepaired) {
  Matrix3 unit;
  unit.SetIdentity();
  EXPECT_EQ(SaneCameraOrientation(unit), unit);

  Matrix3 stretched = unit;
  stretched.SetColumn(2, {0.0f, 0.0f, 2.0f});
  const Matrix3 rebuilt = SaneCameraOrientation(stretched);
  for (int column = 0; column < 3; ++column) EXPECT_NEAR(rebuilt.Column(column).SquaredSize(), 1.0f, 1e-5f);
  EXPECT_NEAR(rebuilt.Direction().z, 1.0f, 1e-5f);

  Matrix3 collapsed = unit;
  collapsed.SetColumn(0, {0.0f, 0.0f, 0.0f});
  // A zero axis cannot be normalised, and neither can a NaN, so both cases fall back to the
  // identity.
  EXPECT_EQ(SaneCameraOrientation(collapsed), unit);
  Matrix3 broken = unit;
  broken.m[4] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(SaneCameraOrientation(broken), unit);
}

TEST(FrameCameraOutside, OffsetApproachesItsTargetFasterWhenFarther) {
  const Vector3 target{0.0f, 2.0f, -5.0f};
  // At 0.01 m the rule worked out below would step (0.04 + 0.4) x 0.1 = 0.044 m, past the target,
  // so the result has to be the target itself.
  EXPECT_EQ(OutsideCameraOffsetStep(target + Vector3{0.0f, 0.0f, 0.01f}, target, 0.1f), target);
  const Vector3 far{0.0f, 2.0f, -15.0f};
  const Vector3 moved = OutsideCameraOffsetStep(far, target, 0.1f);
  // (4 x 10 + 0.4) x 0.1 = 4.04 m of the 10 m.
  EXPECT_NEAR((moved - far).Size(), 4.04f, 1e-4f);
  // 4.04 m moved and 5.96 m left make up the full 10 m, so the step runs straight at the target.
  EXPECT_NEAR((target - moved).Size(), 10.0f - 4.04f, 1e-4f);
}

}  // namespace
}  // namespace frame_camera_test
