#include "core/math/frame_base.h"

#include <gtest/gtest.h>

#include <cmath>

#include "objects/object_visual_state.h"
#include "tests/support/recording_frame_functions.h"

namespace {

Matrix3 Axes(const Vector3& aside, const Vector3& up, const Vector3& direction) {
  Matrix3 m;
  m.SetColumn(0, aside);
  m.SetColumn(1, up);
  m.SetColumn(2, direction);
  return m;
}

Matrix4 Placed(const Matrix3& orientation, const Vector3& position = {}) { return Matrix4{orientation, position}; }

// Rotation about the up axis by degrees.
Matrix3 Heading(float degrees) {
  Matrix3 m;
  m.SetRotationY(degrees * 3.14159265f / 180.0f);
  return m;
}

void ExpectNear(const Matrix3& actual, const Matrix3& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

TEST(FrameBaseScale, UniformFrameTakesTheDirectionLength) {
  const FrameBase frame(Placed(Axes({2, 0, 0}, {0, 2, 0}, {0, 0, 2})), true);
  EXPECT_FLOAT_EQ(frame.Scale(), 2.0f);
  EXPECT_FLOAT_EQ(frame.MaxScale(), -1.0f);
}

TEST(FrameBaseScale, GeneralFrameBoundsTheStretch) {
  // Rows of squared lengths 1, 4 and 9 with one skew of 0.5 between aside and up.
  const FrameBase frame(Placed(Axes({1, 0, 0}, {0.5f, std::sqrt(3.75f), 0}, {0, 0, 3})), false);
  EXPECT_NEAR(frame.Scale(), std::sqrt(14.0f / 3.0f), 1e-5f);
  EXPECT_NEAR(frame.MaxScale(), std::sqrt(9.0f + 2.0f * 0.5f), 1e-5f);
}

TEST(FrameBaseScale, TinyDirectionGivesZeroScale) {
  const FrameBase frame(Placed(Axes({1, 0, 0}, {0, 1, 0}, {0, 0, 1e-20f})), true);
  EXPECT_EQ(frame.Scale(), 0.0f);
}

struct DetectCase {
  const char* name;
  Vector3 aside, up, direction;
  bool staysUniform;
};

class FrameBaseDetect : public testing::TestWithParam<DetectCase> {};

TEST_P(FrameBaseDetect, UniformOnlyForOrthogonalEqualAxes) {
  const DetectCase& c = GetParam();
  FrameBase frame;
  const float scale = frame.SetTransformDetect(Placed(Axes(c.aside, c.up, c.direction)));
  EXPECT_EQ(frame.IsUniform(), c.staysUniform);
  EXPECT_FLOAT_EQ(scale, frame.Scale());
  if (c.staysUniform) {
    EXPECT_NEAR(frame.Scale(), c.direction.Size(), 1e-6f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameBaseDetect,
    testing::Values(DetectCase{"rotated", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, true},
                    DetectCase{"scaled", {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, true},
                    DetectCase{"lengths_1_1_1002", {1, 0, 0}, {0, 1, 0}, {0, 0, 1.002f}, false},
                    DetectCase{"lengths_1_1_10004", {1, 0, 0}, {0, 1, 0}, {0, 0, 1.0004f}, true},
                    DetectCase{"skewed", {1, 0, 0}, {0.1f, 1, 0}, {0, 0, 1}, false}),
    [](const testing::TestParamInfo<DetectCase>& info) { return std::string(info.param.name); });

TEST(FrameBaseDetect, GeneralFrameStaysGeneral) {
  FrameBase frame(Placed(Axes({1, 0, 0}, {0, 1, 0}, {0, 0, 1})), false);
  frame.SetTransformDetect(Placed(Axes({1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
  EXPECT_FALSE(frame.IsUniform());
  EXPECT_FLOAT_EQ(frame.MaxScale(), 1.0f);
}

TEST(FrameBaseOperations, SetScaleKeepsTheMode) {
  FrameBase uniform;
  uniform.SetScale(3.0f);
  EXPECT_FLOAT_EQ(uniform.Scale(), 3.0f);
  EXPECT_FLOAT_EQ(uniform.MaxScale(), -1.0f);
  EXPECT_FLOAT_EQ(uniform.Orientation().Direction().z, 3.0f);

  FrameBase general(Placed(Axes({1, 0, 0}, {0, 2, 0}, {0, 0, 1})), false);
  general.SetScale(3.0f);
  EXPECT_FLOAT_EQ(general.MaxScale(), 3.0f);
}

TEST(FrameBaseOperations, DirectionAndUpGiveUnitScale) {
  FrameBase general(Placed(Axes({1, 0, 0}, {0, 2, 0}, {0, 0, 1})), false);
  general.SetDirectionAndUp({0, 0, 5}, {0, 1, 0});
  EXPECT_FLOAT_EQ(general.Scale(), 1.0f);
  EXPECT_FLOAT_EQ(general.MaxScale(), 1.0f);
  EXPECT_NEAR(general.Orientation().Direction().Size(), 1.0f, 1e-6f);
}

TEST(FrameBaseOperations, PositionLeavesTheScale) {
  FrameBase frame(Placed(Axes({2, 0, 0}, {0, 2, 0}, {0, 0, 2})), true);
  frame.SetPosition({1, 2, 3});
  EXPECT_FLOAT_EQ(frame.Scale(), 2.0f);
  EXPECT_EQ(frame.Position().y, 2.0f);
}

TEST(FrameBaseOperations, SetTransformFollowsTheCurrentMode) {
  FrameBase uniform;
  uniform.SetTransform(Placed(Axes({1, 0, 0}, {0, 4, 0}, {0, 0, 2})));
  EXPECT_TRUE(uniform.IsUniform());
  EXPECT_FLOAT_EQ(uniform.Scale(), 2.0f);
  EXPECT_FLOAT_EQ(uniform.SetTransformGeneral(Placed(Axes({1, 0, 0}, {0, 1, 0}, {0, 0, 1}))), 1.0f);
  EXPECT_FALSE(uniform.IsUniform());
}

TEST(FrameBaseOperations, InverseUndoesTheTransformInBothModes) {
  for (const bool uniform : {true, false}) {
    Matrix3 orientation = Heading(30.0f);
    orientation.ScaleInPlace(2.0f);
    if (!uniform) orientation.SetColumn(1, orientation.Up() + Vector3{0.3f, 0, 0});
    const FrameBase frame(Placed(orientation, {4, 5, 6}), uniform);
    const Vector3 point{1, -2, 3};
    const Vector3 back = frame.GetInvTransform().TransformPoint(frame.Transform().TransformPoint(point));
    EXPECT_NEAR(back.x, point.x, 1e-4f);
    EXPECT_NEAR(back.y, point.y, 1e-4f);
    EXPECT_NEAR(back.z, point.z, 1e-4f);
  }
}

// --- visual states -------------------------------------------------------------------------

ObjectVisualState StateOf(const Matrix3& orientation, const Vector3& position, bool uniform) {
  ObjectVisualState state;
  if (uniform) {
    state.SetTransform(Placed(orientation, position));
  } else {
    state.SetTransformGeneral(Placed(orientation, position));
  }
  return state;
}

TEST(VisualStateInterpolate, UnitStatesTurnHalfway) {
  const ObjectVisualState earlier = StateOf(Heading(0.0f), {0, 0, 0}, true);
  const ObjectVisualState later = StateOf(Heading(90.0f), {10, 2, -4}, true);
  ObjectVisualState result;
  earlier.Interpolate(later, 0.5f, result);
  ExpectNear(result.Orientation(), Heading(45.0f));
  EXPECT_FLOAT_EQ(result.Position().x, 5.0f);
  EXPECT_FLOAT_EQ(result.Position().z, -2.0f);
  EXPECT_FLOAT_EQ(result.Scale(), 1.0f);
  EXPECT_FLOAT_EQ(result.MaxScale(), -1.0f);
}

TEST(VisualStateInterpolate, EqualOrientationsKeepTheEarlierScales) {
  Matrix3 orientation = Heading(20.0f);
  orientation.ScaleInPlace(2.0f);
  const ObjectVisualState earlier = StateOf(orientation, {0, 0, 0}, false);
  const ObjectVisualState later = StateOf(orientation, {2, 0, 0}, false);
  ObjectVisualState result;
  earlier.Interpolate(later, 0.25f, result);
  EXPECT_EQ(result.Orientation(), orientation);
  EXPECT_FLOAT_EQ(result.Scale(), earlier.Scale());
  EXPECT_FLOAT_EQ(result.MaxScale(), earlier.MaxScale());
  EXPECT_FLOAT_EQ(result.Position().x, 0.5f);
}

TEST(VisualStateInterpolate, ScaledStatesBlendRotationAndAxisLengths) {
  Matrix3 a = Heading(0.0f);
  a.SetColumn(2, a.Direction() * 2.0f);
  Matrix3 b = Heading(90.0f);
  b.SetColumn(2, b.Direction() * 4.0f);
  const ObjectVisualState earlier = StateOf(a, {}, false);
  const ObjectVisualState later = StateOf(b, {}, false);
  ObjectVisualState result;
  earlier.Interpolate(later, 0.5f, result);
  Matrix3 expected = Heading(45.0f);
  expected.SetColumn(2, expected.Direction() * 3.0f);
  ExpectNear(result.Orientation(), expected);
  EXPECT_FLOAT_EQ(result.Scale(), 3.0f);
  EXPECT_FLOAT_EQ(result.MaxScale(), 3.0f);
}

TEST(VisualStateInterpolate, SkewedStatesTakeTheNearerWhole) {
  const Matrix3 a = Axes({1, 0, 0}, {0, 1, 0.6f}, {0, 0, 1.5f});
  const Matrix3 b = Axes({1, 0, 0}, {0, 1, -0.6f}, {0, 0, 2.5f});
  const ObjectVisualState earlier = StateOf(a, {}, false);
  const ObjectVisualState later = StateOf(b, {}, false);
  ObjectVisualState result;
  earlier.Interpolate(later, 0.5f, result);
  EXPECT_EQ(result.Orientation(), a);
  EXPECT_FLOAT_EQ(result.Scale(), earlier.Scale());
  earlier.Interpolate(later, 0.51f, result);
  EXPECT_EQ(result.Orientation(), b);
  EXPECT_FLOAT_EQ(result.MaxScale(), later.MaxScale());
}

TEST(VisualStateCopies, CopyCloneAndCallWithCopyLeaveTheOriginal) {
  ObjectVisualState source = StateOf(Heading(10.0f), {1, 2, 3}, true);
  source.SetScale(2.0f);
  ObjectVisualState copy;
  copy.CopyFrom(source);
  EXPECT_EQ(copy.Transform(), source.Transform());
  EXPECT_FLOAT_EQ(copy.Scale(), 2.0f);

  const Ref<ObjectVisualState> clone = source.Clone();
  EXPECT_EQ(clone->RefCounter(), 1);
  EXPECT_EQ(clone->Transform(), source.Transform());
  EXPECT_FLOAT_EQ(clone->Scale(), 2.0f);

  float seen = 0.0f;
  source.CallWithCopy([&](ObjectVisualState& state, float value) {
    seen = value;
    state.SetPosition({9, 9, 9});
  }, 0.75f);
  EXPECT_EQ(seen, 0.75f);
  EXPECT_EQ(source.Position().x, 1.0f);

  vorn::test::RecordingFrameFunctions recorder;
  source.CallWithCopy({}, 1.0f);
  EXPECT_EQ(recorder.Texts(vorn::test::Slot::ErrF).size(), 1u);
}

TEST(InterpolateTransformTest, BlendsDifferentOrientationsAndCopiesEqualOnes) {
  Matrix4 result;
  InterpolateTransform(result, Placed(Heading(0.0f), {0, 0, 0}), Placed(Heading(90.0f), {4, 0, 0}), 0.5f);
  ExpectNear(result.orientation, Heading(45.0f));
  EXPECT_FLOAT_EQ(result.position.x, 2.0f);

  Matrix3 scaled = Heading(30.0f);
  scaled.ScaleInPlace(2.0f);
  InterpolateTransform(result, Placed(scaled), Placed(scaled, {0, 1, 0}), 0.3f);
  EXPECT_EQ(result.orientation, scaled);
  EXPECT_FLOAT_EQ(result.position.y, 0.3f);

  Matrix3 twice = Heading(90.0f);
  twice.ScaleInPlace(2.0f);
  InterpolateTransform(result, Placed(scaled), Placed(twice), 0.5f);
  EXPECT_NEAR(result.orientation.Direction().Size(), 2.0f, 1e-4f);
}

}  // namespace
