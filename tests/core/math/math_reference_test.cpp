// Products, determinants, inverses and quaternion conversions against an
// independent implementation on random inputs.

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <random>

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/quaternion.h"

namespace {

constexpr int kTrials = 500;

class AgainstReference : public ::testing::Test {
 protected:
  // Every random input is drawn from the one engine, so adding or reordering draws changes all the
  // inputs that follow in the same test.
  float Uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(engine_);
  }

  Matrix3 RandomMatrix() {
    Matrix3 m;
    for (float& element : m.m) element = Uniform(-2.0f, 2.0f);
    return m;
  }
  // Away from singular, so that float inverses are meaningful.
  Matrix3 RandomInvertible() {
    // Draws again until the matrix is well conditioned. Singular values 2, 1, 0.5 pass, since 0.5
    // > 0.2 and the ratio is 4; values 3, 1, 0.1 are thrown away.
    for (;;) {
      const Matrix3 m = RandomMatrix();
      const Eigen::JacobiSVD<Eigen::Matrix3f> svd(Reference(m));
      const auto& s = svd.singularValues();
      if (s(2) > 0.2f && s(0) / s(2) < 20.0f) return m;
    }
  }
  // Braces fix the order of evaluation from left to right, so x, y and z take the draws in that
  // order on each compiler.
  Vector3 RandomVector() { return {Uniform(-10, 10), Uniform(-10, 10), Uniform(-10, 10)}; }
  Eigen::Quaternionf RandomUnitQuaternion() {
    Eigen::Vector4f v;
    // Very short vectors are drawn again, because normalizing one would divide by a length near
    // zero.
    do {
      v = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
    } while (v.norm() < 0.1f);
    v.normalize();
    // Eigen's constructor takes w first, while the vector holds it last.
    return Eigen::Quaternionf(v(3), v(0), v(1), v(2));
  }

  // Storage element r + 3c is row r of column c: Eigen's column-major layout.
  static Eigen::Matrix3f Reference(const Matrix3& m) {
    // Returning a Matrix3f by value copies the mapped elements, so the result stays valid after m
    // is gone.
    return Eigen::Map<const Eigen::Matrix3f>(m.m);
  }
  static Eigen::Vector3f Reference(const Vector3& v) { return {v.x, v.y, v.z}; }
  static Eigen::Affine3f Reference(const Matrix4& m) {
    Eigen::Affine3f a = Eigen::Affine3f::Identity();
    a.linear() = Reference(m.orientation);
    a.translation() = Reference(m.position);
    return a;
  }

  // Compares by row and column through both call operators, so the check does not depend on how
  // either side stores its elements.
  static void ExpectNear(const Matrix3& actual, const Eigen::Matrix3f& expected, float tolerance) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << r << "," << c;
  }
  static void ExpectNear(const Vector3& actual, const Eigen::Vector3f& expected, float tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected(i), tolerance) << "component " << i;
  }

  // The test framework builds a new fixture for each test, so each one starts from this seed
  // whatever ran before it.
  std::mt19937 engine_{20240611u};
};

TEST_F(AgainstReference, ProductsAndTransforms) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    const Matrix3 a = RandomMatrix(), b = RandomMatrix();
    const Vector3 v = RandomVector();
    ExpectNear(Matrix33Multiply(a, b), Reference(a) * Reference(b), 1e-5f);
    // Looser than the matrix product: components reach 3 * 2 * 10 = 60 here, against 3 * 2 * 2 =
    // 12 there, and float rounding grows with size.
    ExpectNear(a * v, Reference(a) * Reference(v), 1e-4f);
    // Transform multiplies by the transpose, unlike the operator above it.
    ExpectNear(a.Transform(v), Reference(a).transpose() * Reference(v), 1e-4f);

    const Matrix4 s{a, RandomVector()}, t{b, RandomVector()};
    const Matrix4 st = Matrix34Multiply(s, t);
    // The affine product applies t first and then s: the orientation is a * b and the position is
    // a * t.position + s.position.
    const Eigen::Affine3f reference = Reference(s) * Reference(t);
    ExpectNear(st.orientation, reference.linear(), 1e-5f);
    ExpectNear(st.position, reference.translation(), 1e-4f);
    ExpectNear(TransformPoint(s, v), Reference(s) * Reference(v), 1e-4f);
  }
}

TEST_F(AgainstReference, DeterminantsAndGeneralInverses) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    const Matrix3 m = RandomInvertible();
    EXPECT_NEAR(m.Determinant(), Reference(m).determinant(), 1e-4f);
    Matrix3 inverse;
    inverse.SetInvertGeneral(m);
    ExpectNear(inverse, Reference(m).inverse(), 2e-4f);

    const Matrix4 t{m, RandomVector()};
    Matrix4 tInverse;
    // The orientation here is a general invertible matrix, so despite its name the method has to
    // handle more than rotations.
    tInverse.SetInvertRotation(t);
    const Eigen::Affine3f reference = Reference(t).inverse();
    ExpectNear(tInverse.orientation, reference.linear(), 2e-4f);
    // The inverted position is the inverse matrix times a translation of up to 10 per axis, which
    // magnifies the matrix error; hence ten times the tolerance.
    ExpectNear(tInverse.position, reference.translation(), 2e-3f);
  }
}

TEST_F(AgainstReference, OrthogonalRowInverses) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    // Orthogonal rows of different lengths: a rotation with scaled rows.
    const Eigen::Matrix3f rows =
        Eigen::Vector3f(Uniform(0.5f, 3), Uniform(0.5f, 3), Uniform(0.5f, 3)).asDiagonal() *
        RandomUnitQuaternion().toRotationMatrix();
    Matrix3 m;
    // The map writes straight into the storage of m, whose column-major layout matches.
    Eigen::Map<Eigen::Matrix3f>(m.m) = rows;
    Matrix3 scaled, transposeScaled;
    scaled.SetInvertScaled(m);
    // Both results come from the same input, so the second must be the transpose of the first.
    transposeScaled.SetInverseTransposeScaled(m);
    ExpectNear(scaled, rows.inverse(), 1e-4f);
    ExpectNear(transposeScaled, rows.inverse().transpose(), 1e-4f);
  }
}

TEST_F(AgainstReference, QuaternionConversions) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    const Eigen::Quaternionf reference = RandomUnitQuaternion();
    // Here w goes last, the other way round from Eigen's constructor.
    const Quaternion q(reference.x(), reference.y(), reference.z(), reference.w());
    const Eigen::Matrix3f rotation = reference.toRotationMatrix();
    // The matrix itself is the plain rotation; the conjugate appears only when a quaternion is
    // read back from a matrix.
    ExpectNear(q.ToMatrix(), rotation, 1e-5f);

    Matrix3 m;
    m.SetFromQuaternion(q);
    // Read back as the conjugate, up to the quaternion's overall sign.
    const Quaternion back = QuaternionFromMatrix(m);
    const Eigen::Quaternionf conjugate = reference.conjugate();
    // The sign of the four-component dot product tells which of the two equivalent quaternions
    // came back, and the expected one is flipped to match.
    const float sign = back.w * conjugate.w() + back.x * conjugate.x() + back.y * conjugate.y() +
                                   back.z * conjugate.z() >=
                               0.0f
                           ? 1.0f
                           : -1.0f;
    EXPECT_NEAR(back.x, sign * conjugate.x(), 1e-4f);
    EXPECT_NEAR(back.y, sign * conjugate.y(), 1e-4f);
    EXPECT_NEAR(back.z, sign * conjugate.z(), 1e-4f);
    EXPECT_NEAR(back.w, sign * conjugate.w(), 1e-4f);

    // Passed without normalizing, while the reference normalizes its copy, so agreement shows that
    // SetRotationAxis accounts for the length itself.
    const Vector3 axis = RandomVector();
    const float angle = Uniform(-3.0f, 3.0f);
    Matrix3 axisRotation;
    axisRotation.SetRotationAxis(axis, angle);
    ExpectNear(axisRotation,
               Eigen::AngleAxisf(angle, Reference(axis).normalized()).toRotationMatrix(), 1e-5f);
  }
}

TEST_F(AgainstReference, Slerp) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    const Eigen::Quaternionf a = RandomUnitQuaternion(), b = RandomUnitQuaternion();
    if (std::abs(a.dot(b)) > 0.99f) continue;  // both take their linear branches there
    const float t = Uniform(0.0f, 1.0f);
    const Eigen::Quaternionf expected = a.slerp(t, b);  // along the shorter arc
    const Quaternion qa(a.x(), a.y(), a.z(), a.w()), qb(b.x(), b.y(), b.z(), b.w());
    // The free function and the method must both follow the shorter arc, so they are held to the
    // same expected value.
    for (const Quaternion& actual : {QuaternionSlerp(qa, qb, t), qa.Slerp(qb, t)}) {
      // Going the short way may negate either end, which flips the whole result without changing
      // the rotation, so signs are aligned before comparing.
      const float sign = actual.w * expected.w() + actual.x * expected.x() +
                                     actual.y * expected.y() + actual.z * expected.z() >=
                                 0.0f
                             ? 1.0f
                             : -1.0f;
      EXPECT_NEAR(actual.x, sign * expected.x(), 1e-4f);
      EXPECT_NEAR(actual.y, sign * expected.y(), 1e-4f);
      EXPECT_NEAR(actual.z, sign * expected.z(), 1e-4f);
      EXPECT_NEAR(actual.w, sign * expected.w(), 1e-4f);
    }
  }
}

}  // namespace
