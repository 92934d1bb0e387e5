// Interpolators: the keys answered exactly before, at and after them, the
// linear blend, the natural spline (two keys are the linear blend, a
// straight line of keys stays straight, a bend overshoots as a spline
// does), equal key times dividing by nothing, the quaternion blend's
// unaligned, unnormalised orientation, and remote states played back
// through it once its factory is installed.

#include "engine/interpolators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine_state_interpolator.h"
#include "network/manager/remote_states_history.h"

namespace {

// A key turned about y by an angle in radians. Most tests leave the angle at 0 and look at the
// position alone.
Matrix4 At(const Vector3& position, float angle = 0.0f) {
  Matrix4 m;
  m.SetRotationY(angle);
  m.position = position;
  return m;
}

// Checks the nine orientation elements and the position, the twelve floats that a blend works on.
void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f) {
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(actual.orientation.m[k], expected.orientation.m[k], tolerance) << k;
  EXPECT_NEAR(actual.position.x, expected.position.x, tolerance);
  EXPECT_NEAR(actual.position.y, expected.position.y, tolerance);
  EXPECT_NEAR(actual.position.z, expected.position.z, tolerance);
}

// The segments last 1, 2 and 1, so a blend that forgot to divide by the segment's own length would
// go wrong in the middle one.
struct Keys {
  std::vector<Matrix4> keys{At({0, 0, 0}), At({10, 0, 0}, 0.5f), At({10, 0, 10}, 1.0f),
                            At({0, 5, 10}, 1.5f)};
  std::vector<float> times{0.0f, 1.0f, 3.0f, 4.0f};
};

TEST(Interpolators, EveryKindAnswersItsKeysExactlyOutsideAndAtTheirTimes) {
  const Keys k;
  const InterpolatorLinear linear(k.keys, k.times);
  const InterpolatorSpline spline(k.keys, k.times);
  // The casts give both pointers the type of the common base, which the braced list needs.
  for (const M4Function* f :
       {static_cast<const M4Function*>(&linear), static_cast<const M4Function*>(&spline)}) {
    EXPECT_FLOAT_EQ(f->StartTime(), 0.0f);
    EXPECT_FLOAT_EQ(f->EndTime(), 4.0f);
    struct Case {
      float time;
      size_t key;
    };
    // Times outside the range answer the first or last key. A time that is not a number compares
    // false with everything and has to end up at key 0.
    const Case cases[] = {{-5.0f, 0}, {0.0f, 0}, {1.0f, 1}, {3.0f, 2},
                          {4.0f, 3},  {9.0f, 3}, {NAN, 0}};
    for (const Case& c : cases) {
      Matrix4 result;
      f->Evaluate(result, c.time);
      // Compared exactly and not within a tolerance: at a key's time its own value must come back,
      // without rounding from a blend.
      EXPECT_EQ(result, k.keys[c.key]) << c.time;
    }
  }

  // One key: every time gives it.
  const std::vector<Matrix4> one{At({1, 2, 3}, 0.3f)};
  const std::vector<float> oneTime{2.0f};
  // A single key has no segment, so neither kind may look for a neighbour.
  const InterpolatorSpline single(one, oneTime);
  for (float t : {-1.0f, 2.0f, 100.0f}) {
    Matrix4 result;
    single.Evaluate(result, t);
    EXPECT_EQ(result, one[0]) << t;
    InterpolatorLinear(one, oneTime).Evaluate(result, t);
    EXPECT_EQ(result, one[0]) << t;
  }
}

TEST(Interpolators, TheLinearBlendWeighsAllTwelveFloatsWithoutOrthonormalising) {
  const Keys k;
  const InterpolatorLinear linear(k.keys, k.times);
  Matrix4 result;
  linear.Evaluate(result, 2.5f);
  // A quarter of the segment from key 2: 0.25 key 1 + 0.75 key 2.
  Matrix4 expected;
  expected.Scale(k.keys[1], 0.25f);
  expected.AddScaled(k.keys[2], 0.75f);
  ExpectMatrixNear(result, expected);
  // The directions of keys 1 and 2 are half a radian apart. Weighted 0.25 and 0.75 their sum is
  // about 0.977 long, and it would be 1 if the blend were made orthonormal again.
  EXPECT_LT(result.orientation.Direction().Size(), 1.0f) << "a blend of two turns is shorter";
}

TEST(Interpolators, TwoSplineKeysAreTheLinearBlendAndAStraightRunStaysStraight) {
  const std::vector<Matrix4> two{At({0, 0, 0}), At({4, 2, 0}, 1.0f)};
  const std::vector<float> twoTimes{1.0f, 3.0f};
  const InterpolatorLinear linear(two, twoTimes);
  // With two keys both are ends, where a natural spline has no curvature. The cubic terms vanish
  // and the linear blend is left.
  const InterpolatorSpline spline(two, twoTimes);
  for (float t : {1.5f, 2.0f, 2.9f}) {
    Matrix4 a;
    Matrix4 b;
    linear.Evaluate(a, t);
    spline.Evaluate(b, t);
    ExpectMatrixNear(b, a);
  }

  // Keys evenly along a line: the curvature is zero everywhere.
  const std::vector<Matrix4> line{At({0, 0, 0}), At({1, 0, 0}), At({2, 0, 0}), At({3, 0, 0}),
                                  At({4, 0, 0})};
  const std::vector<float> lineTimes{0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  const InterpolatorSpline straight(line, lineTimes);
  for (const Matrix4& m : straight.SecondDerivatives()) ExpectMatrixNear(m, Matrix4{});
  Matrix4 mid;
  straight.Evaluate(mid, 2.5f);
  EXPECT_NEAR(mid.position.x, 2.5f, 1e-5f);
}

TEST(Interpolators, ANaturalSplineThroughAPeakOvershootsTheLinearBlendWithZeroEndCurvature) {
  // y = 0, 1, 0 at 0, 1, 2: M[1] solves (2/3) M = -2, so M = -3, and half
  // way up y = 0.5 + (0.125 - 0.5) * -3 / 6 = 0.6875.
  const std::vector<Matrix4> peak{At({0, 0, 0}), At({0, 1, 0}), At({0, 0, 0})};
  const std::vector<float> times{0.0f, 1.0f, 2.0f};
  const InterpolatorSpline spline(peak, times);
  EXPECT_NEAR(spline.SecondDerivatives()[1].position.y, -3.0f, 1e-5f);
  // The end values are compared exactly, as a natural spline sets them to zero instead of solving
  // for them.
  EXPECT_EQ(spline.SecondDerivatives()[0].position.y, 0.0f);
  EXPECT_EQ(spline.SecondDerivatives()[2].position.y, 0.0f);
  Matrix4 result;
  spline.Evaluate(result, 0.5f);
  // The linear blend would give 0.5 here; the bend adds 0.1875.
  EXPECT_NEAR(result.position.y, 0.6875f, 1e-5f);
}

TEST(Interpolators, EqualKeyTimesAnswerTheLaterKeyAndDivideByNothing) {
  const std::vector<Matrix4> keys{At({0, 0, 0}), At({2, 0, 0}), At({8, 0, 0}), At({9, 0, 0})};
  // Keys 1 and 2 share the time 1, so the segment between them has length zero, both in the
  // blend's weight and in the spline's equations.
  const std::vector<float> times{0.0f, 1.0f, 1.0f, 2.0f};
  const InterpolatorLinear linear(keys, times);
  const InterpolatorSpline spline(keys, times);
  for (const Matrix4& m : spline.SecondDerivatives()) EXPECT_TRUE(m.IsFinite());
  for (const M4Function* f :
       {static_cast<const M4Function*>(&linear), static_cast<const M4Function*>(&spline)}) {
    // Before the pair, at it, just behind it and well inside the last segment.
    for (float t : {0.5f, 1.0f, 1.0001f, 1.5f}) {
      Matrix4 result;
      f->Evaluate(result, t);
      EXPECT_TRUE(result.IsFinite()) << t;
    }
    Matrix4 result;
    f->Evaluate(result, 1.0f);
    // Key 2 at x = 8, not key 1 at x = 2: from the shared time on the later key counts.
    EXPECT_EQ(result, keys[2]);
  }

  const std::vector<Quaternion> q{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}};
  const std::vector<Vector3> p{{0, 0, 0}, {1, 0, 0}, {5, 0, 0}};
  // The same case with integer times: 200 answers the later key at x = 5, while 150 lies half way
  // between x = 0 and x = 1 of the first segment.
  const std::vector<int32_t> stamps{100, 200, 200};
  const InterpolatorLinearQuat<int32_t> quat(q, p, stamps);
  Matrix4 result;
  quat.EvaluateAt(result, 200);
  EXPECT_EQ(result.position, Vector3(5, 0, 0));
  quat.EvaluateAt(result, 150);
  EXPECT_EQ(result.position, Vector3(0.5f, 0, 0));
}

TEST(Interpolators, TheQuaternionBlendNeitherAlignsSignsNorNormalises) {
  const float s = std::sqrt(0.5f);
  // The same quarter turn about y, once negated.
  const std::vector<Quaternion> q{{0, s, 0, s}, {0, -s, 0, -s}};
  const std::vector<Vector3> p{{0, 0, 0}, {10, 0, 0}};
  const std::vector<int32_t> stamps{1000, 3000};
  const InterpolatorLinearQuat<int32_t> quat(q, p, stamps);
  // The stamps are milliseconds while StartTime, EndTime and Evaluate use seconds. EvaluateAt
  // takes the stamps' own unit.
  EXPECT_FLOAT_EQ(quat.StartTime(), 1.0f);
  EXPECT_FLOAT_EQ(quat.EndTime(), 3.0f);
  Matrix4 result;
  quat.EvaluateAt(result, 2000);
  // Half way the quaternion is zero: the orientation collapses.
  for (float element : result.orientation.m) EXPECT_NEAR(element, 0.0f, 1e-6f);
  EXPECT_EQ(result.position, Vector3(5, 0, 0));
  // A quarter way: q = 0.5 q0, a quarter-turn shrunk to a quarter.
  quat.Evaluate(result, 1.5f);
  Matrix3 turn;
  // The arc cosine of 0 is a quarter turn in radians. The matrix is quadratic in the quaternion,
  // so a quaternion half as long gives elements a quarter as large.
  turn.SetRotationY(std::acos(0.0f));
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(result.orientation.m[k], 0.25f * turn.m[k], 1e-5f) << k;
  // Outside the keys, the keys' own.
  quat.EvaluateAt(result, 0);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(result.orientation.m[k], turn.m[k], 1e-5f) << k;
  quat.EvaluateAt(result, 5000);
  EXPECT_EQ(result.position, Vector3(10, 0, 0));
}

}  // namespace

namespace {

TEST(EngineStateInterpolator,
     TheInstalledFactoryPlaysRemoteStatesBackThroughTheEngineInterpolator) {
  // Both stand for no turn at all, with opposite signs.
  const std::vector<Quaternion> q{{0, 0, 0, 1}, {0, 0, 0, -1}};
  const std::vector<Vector3> p{{0, 0, 0}, {4, 0, 0}};
  const std::vector<int32_t> times{100, 300};
  // Empty input and lists of unequal length, here two states with one time, give null instead of
  // an interpolator.
  EXPECT_EQ(MakeEngineStateInterpolator({}, {}, {}), nullptr);
  EXPECT_EQ(MakeEngineStateInterpolator(q, p, std::vector<int32_t>{100}), nullptr);
  const std::unique_ptr<StateInterpolator> made = MakeEngineStateInterpolator(q, p, times);
  ASSERT_NE(made, nullptr);
  // This interface counts in whole milliseconds, unlike the matrix functions above.
  EXPECT_EQ(made->StartTime(), 100);
  EXPECT_EQ(made->EndTime(), 300);
  Matrix3 orientation;
  Vector3 position;
  made->Evaluate(200, orientation, position);
  EXPECT_EQ(position, Vector3(2, 0, 0));
  // Opposite signs unaligned: the half-way blend is the zero quaternion.
  for (float element : orientation.m) EXPECT_EQ(element, 0.0f);

  int asked = 0;
  // The factory is global and its lambda refers to the local counter, so it has to be taken out
  // again before the counter goes out of scope.
  InstallStateInterpolators(
      [&](std::span<const Quaternion> o, std::span<const Vector3> v, std::span<const int32_t> t) {
        ++asked;
        return MakeEngineStateInterpolator(o, v, t);
      });
  RemoteStatesHistory history([] { return 0; });
  // States 2 m a 100 ms: more than the history keeps before it plays.
  for (int i = 0; i < 12; ++i) {
    // 2 m in 100 ms is 0.02 m per millisecond, the factor used for the expected position below.
    history.AddPosition({2.0f * static_cast<float>(i), 0, 0}, kIdentityMatrix3, {}, 100 * i);
  }
  history.Interpolate(0.0f, orientation, position, false);
  ASSERT_NE(history.Interpolator(), nullptr);
  // The test does not fix which state playback starts from. It measures from whatever start time
  // the history chose, and 50 ms later the position must be 50 * 0.02 = 1 m further.
  history.Interpolator()->Evaluate(history.Interpolator()->StartTime() + 50, orientation, position);
  const float start = static_cast<float>(history.Interpolator()->StartTime()) * 0.02f;
  // An empty factory removes the installed one, after the last use of the interpolator and before
  // the results are checked.
  InstallStateInterpolators(StateInterpolatorFactory());
  EXPECT_GE(asked, 1) << "the history asked the installed factory";
  EXPECT_NEAR(position.x, start + 1.0f, 1e-4f);
}

}  // namespace
