// The vector and matrix math natives: the C++ functions against their
// defining cases and against Eigen, and the whole groups run from script.

#include "src/script/engine/math_natives.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>

#include "tests/src/script/engine/engine_natives_fixture.h"

namespace zrn {
namespace {

using namespace math_natives;

// Compares component by component with an absolute tolerance of 1e-4, so the text in what is
// needed to tell which call of a test failed.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(MathNatives, DirectionsToAnglesAndYaw) {
  struct Case {
    Vector3 direction;
    Vector3 angles;
  };
  // The first angle comes from x against z: (1, 0, 1) gives 45, and (-1, 0, 1) gives -45, which is
  // raised to 315. The last angle reads 360 when y is 0 and z is not, and 315 when y equals z. A
  // NaN z gives zeros throughout, not NaN.
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 0}},                                  // z exactly 0: no angles
      {{0, 0, 1}, {0, 0, 360}},  {{0, 1, 0}, {0, 0, 0}},       // z exactly 0 again, whatever y says
      {{1, 0, 1}, {45, 0, 360}}, {{-1, 0, 1}, {315, 0, 360}},  // a negative angle comes up by 360
      {{0, 1, 1}, {0, 0, 315}},  {{0, 0, NAN}, {0, 0, 0}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::Message()
                 << each.direction.x << " " << each.direction.y << " " << each.direction.z);
    ExpectNear(VectorToAngles(each.direction), each.angles, "VectorToAngles");
  }
  struct YawCase {
    Vector3 direction;
    float yaw;
  };
  // Yaw is the angle in the x-y plane counted from +x towards +y. (0, -1, 0) lies at -90 and is
  // reported as 270.
  const YawCase yaws[] = {{{0, -1, 0}, 270}, {{1, 0, 0}, 0}, {{-1, 0, 0}, 180}, {{0, 1, 0}, 90}};
  for (const YawCase& each : yaws) EXPECT_NEAR(VectorToYaw(each.direction), each.yaw, 1e-4f);
  ExpectNear(YawToVector(180), {-1, 0, 0}, "YawToVector");
  ExpectNear(AnglesToVector({0, 90, 0}), {0, 0, 1}, "AnglesToVector");
}

TEST(MathNatives, NormalizeLeavesTinyVectorsAlone) {
  // 1e-20 squared is 1e-40, below the smallest normal float of about 1.18e-38. The length then
  // counts as exactly 0 and the vector is not divided by it.
  Vector3 tiny{1e-20f, 0, 0};
  EXPECT_EQ(Normalize(tiny), 0.0f);
  EXPECT_EQ(tiny.x, 1e-20f) << "unchanged below the smallest normal squared length";
  Vector3 plain{0, 3, 4};
  EXPECT_FLOAT_EQ(Normalize(plain), 5.0f);
  ExpectNear(plain, {0, 0.6f, 0.8f}, "normalized in place");
  EXPECT_EQ(Length({1e-20f, 0, 0}), 0.0f);
}

TEST(MathNatives, RaySphereAndRayBox) {
  // The result is the distance to the nearer crossing. From x = -5 the surface at x = -2 is 3
  // away; from x = 0.5 inside the sphere it lies 2.5 behind.
  EXPECT_FLOAT_EQ(IntersectRaySphere({-5, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2), 3.0f);
  EXPECT_FLOAT_EQ(IntersectRaySphere({0.5f, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2), -2.5f)
      << "from inside the meeting lies behind the start";
  // The ray runs 3 beside the centre of a sphere of radius 2, and a miss is reported as -1.
  EXPECT_EQ(IntersectRaySphere({-5, 3, 0}, {1, 0, 0}, {0, 0, 0}, 2), -1.0f);

  const Vector3 low{-1, -1, -1};
  const Vector3 high{1, 1, 1};
  struct Case {
    Vector3 start;
    Vector3 end;
    float fraction;
  };
  // The fraction is the part of the way from start to end. From x = -3 to 1 the face at -1 is met
  // after 2 of 4 units, so 0.5; from z = 5 to -5 the face at 1 comes after 4 of 10, so 0.4. A miss
  // gives -1.
  const Case cases[] = {
      {{0, 0, 0}, {9, 9, 9}, 0.0f},  // starts inside
      {{-3, 0, 0}, {1, 0, 0}, 0.5f},        {{0, 0, 5}, {0, 0, -5}, 0.4f},
      {{-3, -3, 0}, {3, 3, 0}, 1.0f / 3},    // through an edge region
      {{-3, 5, 0}, {3, 5, 0}, -1.0f},        // passes above
      {{-3, 0, 0}, {-2, 0, 0}, -1.0f},       // stops short
      {{-3, 0.5f, 0}, {0.5f, 4, 0}, -1.0f},  // cuts past a corner outside
  };
  for (const Case& each : cases) {
    EXPECT_NEAR(IntersectRayBox(each.start, each.end, low, high), each.fraction, 1e-5f)
        << each.start.x << " " << each.start.y << " " << each.start.z;
  }
}

TEST(MathNatives, QuaternionProductIsComponentWise) {
  // A Hamilton product would mix the components; here each one is just doubled.
  const Quaternion q = QuatMultiply({1, 2, 3, 4}, {2, 2, 2, 2});
  EXPECT_EQ(q, Quaternion(2, 4, 6, 8));
}

// Eigen views: the rows of a script matrix are its axes, so a Matrix3 is an
// Eigen matrix whose columns are the axes.
Eigen::Matrix3f ToEigen(const Matrix3& m) {
  // Eigen matrices are column-major by default, so the first three floats, one axis, become the
  // first column. The returned matrix is a copy and does not refer to m.
  return Eigen::Map<const Eigen::Matrix3f>(m.m);
}
Eigen::Vector3f ToEigen(const Vector3& v) {
  return {v.x, v.y, v.z};
}
Matrix3 SomeOrientation(float a, float b, float c) {
  return YawPitchRollMatrix({a, b, c});
}

TEST(MathNatives, ProductsAgreeWithEigen) {
  const Matrix4 a{SomeOrientation(30, -20, 10), {1, 2, 3}};
  const Matrix4 b{SomeOrientation(-75, 40, 5), {-4, 0.5f, 7}};

  const Eigen::Matrix3f ea = ToEigen(a.orientation);
  const Eigen::Matrix3f eb = ToEigen(b.orientation);
  const Matrix4 product = Matrix34Multiply(a, b);
  // The product applies b first and then a, so b's position is turned by a before a's position is
  // added.
  EXPECT_TRUE(ToEigen(product.orientation).isApprox(ea * eb, 1e-5f));
  EXPECT_TRUE(
      ToEigen(product.position).isApprox(ea * ToEigen(b.position) + ToEigen(a.position), 1e-5f));

  // The transpose stands in for the inverse because a is a pure rotation. a's position is
  // subtracted before turning back; the other order would give a different position.
  const Matrix4 inverse = MatrixInvMultiply4(a, b);
  EXPECT_TRUE(ToEigen(inverse.orientation).isApprox(ea.transpose() * eb, 1e-5f));
  EXPECT_TRUE(ToEigen(inverse.position)
                  .isApprox(ea.transpose() * (ToEigen(b.position) - ToEigen(a.position)), 1e-5f));
  EXPECT_TRUE(ToEigen(MatrixInvMultiply3(a.orientation, b.orientation))
                  .isApprox(ea.transpose() * eb, 1e-5f));

  const Vector3 point{0.25f, -3, 9};
  // A point is taken into a's frame in the same way, while InvMultiply3 below has no position and
  // only turns.
  EXPECT_TRUE(ToEigen(InvMultiply4(point, a))
                  .isApprox(ea.transpose() * (ToEigen(point) - ToEigen(a.position)), 1e-5f));
  EXPECT_TRUE(
      ToEigen(InvMultiply3(point, a.orientation)).isApprox(ea.transpose() * ToEigen(point), 1e-5f));
}

TEST(MathNatives, AnglesSurviveTheMatrixAndQuaternionRoundTrips) {
  const Vector3 angles{40, -25, 15};
  const Matrix3 m = YawPitchRollMatrix(angles);
  ExpectNear(MatrixToAngles(m), angles, "matrix");
  const Vector3 viaQuaternion = QuatToAngles(QuaternionFromMatrix(m));
  // The quaternion of a matrix is the conjugate of the one that builds it,
  // so the way back gives the transposed orientation's angles.
  Matrix3 transposed;
  transposed.SetTransposed(m);
  ExpectNear(viaQuaternion, MatrixToAngles(transposed), "conjugate pairing");
}

// A fixture class of its own gives the script runs their own suite, since GoogleTest does not let
// TEST and TEST_F share a suite name.
class MathNativesFromScript : public test::EngineNativesFixture {};

TEST_F(MathNativesFromScript, EveryGroupRunsFromTheSampleDeclarations) {
  ASSERT_TRUE(CompileCorpus("engine_math.c")) << ScriptErrors();
  for (const char* check : {"CheckVectors", "CheckMath3D", "CheckDebugUI"}) {
    // Starts at -1 so that a check which never delivers a result cannot pass as 0. Run answers
    // with an error text, empty when the script ran through.
    int32_t failed = -1;
    EXPECT_EQ(Run(check, failed), "") << check << ScriptErrors();
    EXPECT_EQ(failed, 0) << check << ": the number of the failing check in engine_math.c";
  }
}

}  // namespace
}  // namespace zrn
