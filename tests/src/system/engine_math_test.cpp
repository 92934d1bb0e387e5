/*
 * Compares the engine's vector, matrix, quaternion, plane and box functions with Eigen on random
 * input, and with hand-computed values for edge cases. The fixture draws the input, builds the
 * same transform in both libraries' types and lets Eigen compute the expected result. Tolerances
 * are absolute unless a test scales them, so they depend on the ranges the input is drawn from.
 * The last tests read vectors and numbers from text.
 */
#include "src/system/engine_math.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace zrn {
namespace {

// Random inputs with a fixed seed; Eigen is the independent reference.
class MathAgainstEigen : public ::testing::Test {
 protected:
  float Uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random_);
  }
  Eigen::Quaternionf RandomRotation() {
    Eigen::Vector4f v;
    for (int i = 0; i < 4; ++i) v[i] = Uniform(-1.0f, 1.0f);
    // Eigen's constructor takes w first, so v[3] is w and the other three are x, y and z.
    return Eigen::Quaternionf(v[3], v[0], v[1], v[2]).normalized();
  }
  // Axes are the columns of the rotation times the scale.
  Matrix4 Transform(const Eigen::Matrix3f& rotation, float scale, const Eigen::Vector3f& position) {
    Matrix4 t;
    // Eigen is read by row and column, so a fixed second index walks down one axis. The scale goes
    // into the axes but not into the position.
    for (int axis = 0; axis < 3; ++axis)
      t.orientation.SetColumn(
          axis, {rotation(0, axis) * scale, rotation(1, axis) * scale, rotation(2, axis) * scale});
    t.position = {position.x(), position.y(), position.z()};
    return t;
  }
  Eigen::Vector3f RandomVector(float range) {
    // Values in a braced list are evaluated from left to right, so x is drawn first and the
    // sequence stays repeatable.
    return {Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)};
  }
  Matrix44 RandomMatrix44() {
    Matrix44 m;
    for (float& value : m.m) value = Uniform(-2.0f, 2.0f);
    return m;
  }
  static Eigen::Matrix<float, 4, 4, Eigen::RowMajor> ToEigen(const Matrix44& m) {
    // Matrix44 keeps its 16 values row by row, while Eigen defaults to columns, hence the explicit
    // RowMajor. The map is just a view; the return type makes a copy of it.
    return Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>(m.m);
  }

  // The fixture is built anew for each test, so every test starts from the same seed and its input
  // does not depend on which tests ran before.
  std::mt19937 random_{20261217};
};

void ExpectNear(const Vector3& actual, const Eigen::Vector3f& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x(), tolerance);
  EXPECT_NEAR(actual.y, expected.y(), tolerance);
  EXPECT_NEAR(actual.z, expected.z(), tolerance);
}

TEST_F(MathAgainstEigen, MatrixToQuaternionMatchesEigenUpToSign) {
  std::vector<Eigen::Quaternionf> rotations;
  for (int i = 0; i < 200; ++i) rotations.push_back(RandomRotation());
  // Each branch of the trace method: positive trace and each largest diagonal.
  rotations.emplace_back(Eigen::AngleAxisf(3.1f, Eigen::Vector3f::UnitX()));
  // Near half a turn the trace is negative: 1 + 2 cos(3.1) is about -1. The turning axis then has
  // the largest diagonal value, so X, Y and Z each take their own branch. The identity has trace
  // 3.
  rotations.emplace_back(Eigen::AngleAxisf(3.1f, Eigen::Vector3f::UnitY()));
  rotations.emplace_back(Eigen::AngleAxisf(3.1f, Eigen::Vector3f::UnitZ()));
  rotations.emplace_back(Eigen::Quaternionf::Identity());
  for (const Eigen::Quaternionf& reference : rotations) {
    const Quaternion q =
        MatrixToQuaternion(Transform(reference.toRotationMatrix(), 1.0f, Eigen::Vector3f::Zero()));
    // q and -q describe the same rotation. A negative dot product means the result has the
    // opposite sign, so it is flipped before the components are compared.
    const float sign =
        q.x * reference.x() + q.y * reference.y() + q.z * reference.z() + q.w * reference.w() < 0.0f
            ? -1.0f
            : 1.0f;
    EXPECT_NEAR(q.x * sign, reference.x(), 1e-5f);
    EXPECT_NEAR(q.y * sign, reference.y(), 1e-5f);
    EXPECT_NEAR(q.z * sign, reference.z(), 1e-5f);
    EXPECT_NEAR(q.w * sign, reference.w(), 1e-5f);
  }
}

TEST_F(MathAgainstEigen, QuaternionRotationIgnoresTheQuaternionsLength) {
  for (int i = 0; i < 100; ++i) {
    const Eigen::Quaternionf reference = RandomRotation();
    const Eigen::Vector3f v = RandomVector(10.0f);
    // Without dividing by the length, the rotated vector would grow with its square, up to 25
    // times at length 5.
    const float length = Uniform(0.2f, 5.0f);
    const Quaternion q(reference.x() * length, reference.y() * length, reference.z() * length,
                       reference.w() * length);
    ExpectNear(QuaternionRotateVector(q, {v.x(), v.y(), v.z()}), reference * v, 1e-4f);
  }
}

TEST_F(MathAgainstEigen, ProductsAndPointTransformsMatch) {
  for (int i = 0; i < 100; ++i) {
    const Matrix44 a = RandomMatrix44();
    const Matrix44 b = RandomMatrix44();
    const Matrix44 product = Matrix44Multiply(a, b);
    // eval is needed because auto would otherwise keep an Eigen expression that refers to the two
    // temporary matrices, which are gone after this statement.
    const auto reference = (ToEigen(a) * ToEigen(b)).eval();
    const Matrix44 transposed = Matrix44Transpose(a);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(product(r, c), reference(r, c), 1e-5f);
        // Transposing only moves values, so this comparison is exact, unlike the rounded product
        // above.
        EXPECT_EQ(transposed(r, c), a(c, r));
      }
    }
    const Vector4f v{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
    // The vector is a row on the left of the matrix. Multiplying from the other side would amount
    // to using the transposed matrix.
    const Eigen::RowVector4f ev = Eigen::RowVector4f(v.x, v.y, v.z, v.w) * ToEigen(a);
    const Vector4f tv = TransformVector4(a, v);
    EXPECT_NEAR(tv.x, ev[0], 1e-5f);
    EXPECT_NEAR(tv.y, ev[1], 1e-5f);
    EXPECT_NEAR(tv.z, ev[2], 1e-5f);
    EXPECT_NEAR(tv.w, ev[3], 1e-5f);
  }
}

TEST_F(MathAgainstEigen, TransformAs44MovesPointsLikeTheTransform) {
  // The bottom of a rigid transform leaves the fourth component at 1, so the projective division
  // changes nothing and the result is plain rotation plus position.
  for (int i = 0; i < 100; ++i) {
    const Eigen::Quaternionf rotation = RandomRotation();
    const Eigen::Vector3f position = RandomVector(50.0f);
    const Matrix4 transform = Transform(rotation.toRotationMatrix(), 1.0f, position);
    const Eigen::Vector3f p = RandomVector(10.0f);
    ExpectNear(TransformPointProjective(Matrix34To44(transform), {p.x(), p.y(), p.z()}),
               rotation * p + position, 1e-4f);
  }
}

TEST_F(MathAgainstEigen, InversesOfRigidAndScaledRigidMatrices) {
  for (int i = 0; i < 100; ++i) {
    const Eigen::Matrix3f rotation = RandomRotation().toRotationMatrix();
    // Even cases are rigid and odd ones scaled, so the case number in a failure message tells
    // which kind went wrong.
    const float scale = i % 2 == 0 ? 1.0f : Uniform(0.1f, 10.0f);
    const Matrix44 m = Matrix34To44(Transform(rotation, scale, RandomVector(100.0f)));
    const Matrix44 inverse = Matrix44Inverse(m);
    const auto reference = ToEigen(m).inverse().eval();
    // A scale of 0.1 makes the entries of the inverse large, so the tolerance follows the largest
    // one: an entry of 500 allows an error of 0.05.
    const float tolerance = 1e-4f * reference.cwiseAbs().maxCoeff();
    for (int k = 0; k < 16; ++k)
      EXPECT_NEAR(inverse.m[k], reference(k / 4, k % 4), tolerance) << "case " << i;
  }
  // Here the inverse is checked by a round trip: p is moved by Eigen and has to come back.
  // Coordinates beyond 100 cancel out on the way, which costs digits and explains the wider
  // tolerance.
  for (int i = 0; i < 100; ++i) {
    const Eigen::Quaternionf rotation = RandomRotation();
    const Eigen::Vector3f position = RandomVector(100.0f);
    const Matrix4 inverse =
        InvertRigidTransform(Transform(rotation.toRotationMatrix(), 1.0f, position));
    const Eigen::Vector3f p = RandomVector(10.0f);
    const Eigen::Vector3f moved = rotation * p + position;
    ExpectNear(inverse.TransformPoint({moved.x(), moved.y(), moved.z()}), p, 1e-3f);
  }
}

TEST_F(MathAgainstEigen, ProjectionsMapTheDepthRangeToZeroOne) {
  // The arguments are width, height, near and far. Half the width, 10, maps to x = 1, half the
  // height below the centre to y = -1, and depths 1 and 101 to 0 and 1.
  const Matrix44 ortho = BuildOrthographicProjection(20.0f, 10.0f, 1.0f, 101.0f);
  const Vector3 corner = TransformPointProjective(ortho, {10.0f, -5.0f, 101.0f});
  EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
  EXPECT_NEAR(corner.y, -1.0f, 1e-6f);
  EXPECT_NEAR(corner.z, 1.0f, 1e-6f);
  EXPECT_NEAR(TransformPointProjective(ortho, {0, 0, 1.0f}).z, 0.0f, 1e-6f);

  const float fov = 1.2f;
  // The angle is the full vertical one. At depth 10 the upper edge lies at 10 tan(0.6), about
  // 6.84, and the side edge 16/9 times farther out, about 12.16.
  const Matrix44 perspective = BuildPerspectiveProjection(fov, 16.0f / 9.0f, 0.5f, 800.0f);
  EXPECT_NEAR(TransformPointProjective(perspective, {0, 0, 0.5f}).z, 0.0f, 1e-5f);
  EXPECT_NEAR(TransformPointProjective(perspective, {0, 0, 800.0f}).z, 1.0f, 1e-5f);
  // A point on the upper edge of the view at depth 10 lands on y = 1.
  const float top = 10.0f * std::tan(fov / 2.0f);
  EXPECT_NEAR(TransformPointProjective(perspective, {0, top, 10.0f}).y, 1.0f, 1e-5f);
  EXPECT_NEAR(TransformPointProjective(perspective, {top * 16.0f / 9.0f, 0, 10.0f}).x, 1.0f, 1e-5f);
}

TEST_F(MathAgainstEigen, TransformedBoxesEncloseEveryTransformedCorner) {
  for (int i = 0; i < 100; ++i) {
    const Eigen::Matrix3f rotation = RandomRotation().toRotationMatrix();
    const float scale = Uniform(0.5f, 3.0f);
    const Eigen::Vector3f position = RandomVector(20.0f);
    const Matrix4 transform = Transform(rotation, scale, position);
    const Eigen::Vector3f low = RandomVector(5.0f);
    // Only non-negative amounts are added, so low never exceeds high on any axis.
    const Eigen::Vector3f high = low + Eigen::Vector3f(Uniform(0, 4), Uniform(0, 4), Uniform(0, 4));
    Eigen::AlignedBox3f expected;
    // Each bit of the number picks high or low for one axis: corner 5, binary 101, takes high x,
    // low y and high z. The expected box starts out empty and grows by each moved corner.
    for (int corner = 0; corner < 8; ++corner) {
      const Eigen::Vector3f p((corner & 1) ? high.x() : low.x(), (corner & 2) ? high.y() : low.y(),
                              (corner & 4) ? high.z() : low.z());
      expected.extend(scale * (rotation * p) + position);
    }
    const Aabb box{{low.x(), low.y(), low.z()}, {high.x(), high.y(), high.z()}};
    const Aabb moved = TransformAabb(transform, box);
    ExpectNear(moved.min, expected.min(), 1e-4f);
    ExpectNear(moved.max, expected.max(), 1e-4f);

    // The same transform in the row layout, with the position in the fourth column, so the
    // expected box applies unchanged.
    RowMatrix34 rows;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) rows.m[r][c] = scale * rotation(r, c);
      rows.m[r][3] = position[r];
    }
    const Aabb movedRows = TransformAabbRow(rows, box);
    ExpectNear(movedRows.min, expected.min(), 1e-4f);
    ExpectNear(movedRows.max, expected.max(), 1e-4f);

    // The starting box is the single point at the origin. It has to stay enclosed, hence the
    // minimum and maximum with zero below.
    const Aabb grown = ExtendAabbByTransformedBox({{0, 0, 0}, {0, 0, 0}}, transform, box);
    ExpectNear(grown.min, expected.min().cwiseMin(Eigen::Vector3f::Zero()), 1e-4f);
    ExpectNear(grown.max, expected.max().cwiseMax(Eigen::Vector3f::Zero()), 1e-4f);
  }
}

TEST(EngineMath, BoxGrowsOverStridedPoints) {
  struct Vertex {
    float position[3];
    float uv[2];
  };
  const Vertex vertices[] = {{{1, 5, -2}, {9, 9}}, {{-3, 2, 7}, {-9, -9}}};
  // The stride of a whole Vertex skips the uv values; a wrong one would bring in 9 or -9. The
  // starting box counts as well: the minimum y of 0 comes from it, as the points have 5 and 2.
  const Aabb box = ExtendAabbByPoints({{0, 0, 0}, {0, 0, 0}}, vertices, 2, sizeof(Vertex));
  EXPECT_EQ(box.min, Vector3(-3, 0, -2));
  EXPECT_EQ(box.max, Vector3(1, 5, 7));
}

TEST(EngineMath, PlanesFromPointsHoldThePointsAndProjectOntoThemselves) {
  const Vector3 a(1, 2, 3), b(4, -1, 0), c(-2, 5, 1);
  const EnginePlane plane = PlaneFromPoints(a, b, c);
  EXPECT_NEAR(plane.normal.Size(), 1.0f, 1e-6f);
  // A point p lies on the plane when the normal's dot product with p equals distance, so distance
  // is not negated.
  for (const Vector3& p : {a, b, c}) EXPECT_NEAR(plane.normal.Dot(p), plane.distance, 1e-4f);
  // The normal follows (c - a) x (b - a).
  EXPECT_GT(plane.normal.Dot((c - a).Cross(b - a)), 0.0f);
  const Vector3 projected = ProjectPointOnPlane(plane, {10, 10, 10});
  EXPECT_NEAR(plane.normal.Dot(projected), plane.distance, 1e-4f);
  // Points on one line give no plane instead of a NaN normal.
  const EnginePlane none = PlaneFromPoints(a, a * 2.0f, a * 3.0f);
  EXPECT_EQ(none.normal, Vector3());
  EXPECT_EQ(none.distance, 0.0f);
}

TEST(EngineMath, QuaternionEdgeCases) {
  const Quaternion q(0.5f, -0.5f, 0.5f, 0.5f);
  // Both ends are the same rotation with opposite signs. A plain blend would give 0.5q - 0.5q,
  // which is zero, so the sign has to be matched first, and the result is q itself.
  const Quaternion half = QuaternionSlerp(q, -q, 0.5f);
  EXPECT_NEAR(half.x, q.x, 1e-6f);
  EXPECT_NEAR(half.w, q.w, 1e-6f);
  EXPECT_FLOAT_EQ(QuaternionHeadingDegrees(Quaternion()), 90.0f);
  const float heading = QuaternionHeadingDegrees({0.0f, 0.0f, 0.7071068f, 0.7071068f});
  // An angle is brought into the range from 0 up to but not including 360, so a negative one never
  // comes out.
  EXPECT_GE(heading, 0.0f);
  EXPECT_LT(heading, 360.0f);

  const RotationPosition a{Quaternion(), {0, 0, 0}};
  // Half a turn about z. The two ends must come back exactly, without rounding, while the position
  // is blended linearly: a quarter of 10 is 2.5.
  const RotationPosition b{Quaternion(0, 0, 1, 0), {10, 0, 0}};
  EXPECT_EQ(InterpolateTransform(a, b, 0.0f), a);
  EXPECT_EQ(InterpolateTransform(a, b, 1.0f), b);
  EXPECT_NEAR(InterpolateTransform(a, b, 0.25f).position.x, 2.5f, 1e-6f);
}

TEST(EngineMath, PerpendicularsAndBases) {
  EXPECT_EQ(PerpendicularVector({1, 0, 0}), Vector3(0, -1, 0));
  for (const Vector3& direction : {Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(0.6f, 0.0f, 0.8f),
                                   Vector3(0.3f, -0.9f, 0.3f)}) {
    // The direction is stored untouched as the first axis. The last one tried has a length of
    // about 0.995, and the other two axes must still have length 1.
    Vector3 basis[3];
    BasisFromDirection(direction, basis);
    EXPECT_EQ(basis[0], direction);
    EXPECT_NEAR(basis[1].Size(), 1.0f, 1e-5f);
    EXPECT_NEAR(basis[2].Size(), 1.0f, 1e-5f);
    EXPECT_NEAR(basis[1].Dot(direction), 0.0f, 1e-5f);
    EXPECT_NEAR(basis[2].Dot(direction), 0.0f, 1e-5f);
    EXPECT_NEAR(basis[1].Dot(basis[2]), 0.0f, 1e-5f);
  }
  RowMatrix34 rows;
  rows.m[0][3] = 7.0f;
  // The function sets the rotation part in place and must leave the fourth column alone, so the 7
  // stored before it has to survive.
  RotationZDegrees(rows, 90.0f);
  EXPECT_NEAR(rows.m[0][1], -1.0f, 1e-6f);
  EXPECT_NEAR(rows.m[1][0], 1.0f, 1e-6f);
  EXPECT_EQ(rows.m[0][3], 7.0f);
}

// Components the text does not give are expected to be zero.
struct VectorTextCase {
  const char* text;
  Vector4f expected;
};

class VectorTextReading : public ::testing::TestWithParam<VectorTextCase> {};

TEST_P(VectorTextReading, ReadsUpToFourComponents) {
  const VectorTextCase& c = GetParam();
  const Vector4f four = TextToVector4(c.text);
  EXPECT_FLOAT_EQ(four.x, c.expected.x);
  EXPECT_FLOAT_EQ(four.y, c.expected.y);
  EXPECT_FLOAT_EQ(four.z, c.expected.z);
  EXPECT_FLOAT_EQ(four.w, c.expected.w);
  // The shorter readers must agree with the first components of the longest one, so one expected
  // vector serves all three.
  const Vector3 three = TextToVector3(c.text);
  EXPECT_EQ(three, Vector3(four.x, four.y, four.z));
  EXPECT_EQ(TextToVector2(c.text), (Vector2f{four.x, four.y}));
}

// The texts cover both letters for the exponent, a leading plus, blanks and tabs as separators,
// and null, which reads as zeros. In the fourth text the fifth number is ignored.
INSTANTIATE_TEST_SUITE_P(
    Texts, VectorTextReading,
    ::testing::Values(VectorTextCase{"1 2", {1, 2, 0, 0}},
                      VectorTextCase{"-1.5e2", {-150, 0, 0, 0}},
                      VectorTextCase{"0.25 -3 +4.5 1E1", {0.25f, -3, 4.5f, 10}},
                      VectorTextCase{"  7\t8 9 10 11", {7, 8, 9, 10}},
                      VectorTextCase{"", {0, 0, 0, 0}}, VectorTextCase{nullptr, {0, 0, 0, 0}},
                      VectorTextCase{"2.5e-1 4", {0.25f, 4, 0, 0}}));

TEST(EngineMath, HugeExponentsSettleWithoutCountingThemOut) {
  // -3e65 lies beyond the largest float, about 3.4e38, and becomes minus infinity. A zero with a
  // huge exponent stays zero instead of turning into NaN.
  const char* text = "1e999999999 2e-999999999 -3e65 0e99999 x";
  const char* cursor = text;
  EXPECT_EQ(ParseFloatText(cursor), std::numeric_limits<float>::infinity());
  EXPECT_EQ(ParseFloatText(cursor), 0.0f);
  EXPECT_EQ(ParseFloatText(cursor), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(ParseFloatText(cursor), 0.0f);
  // Each call moves the cursor just past the number it read. Blanks are skipped before a number
  // and not after it, so the last blank is still there.
  EXPECT_STREQ(cursor, " x");
}

}  // namespace
}  // namespace zrn
