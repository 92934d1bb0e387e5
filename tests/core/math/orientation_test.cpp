// Orientation builders, transforms and quaternion interpolation.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/quaternion.h"
#include "tests/core/math/math_expectations.h"

namespace {

// A proper rotation: unit, mutually orthogonal columns with determinant +1.
void ExpectRotation(const Matrix3& m) {
  // Squared lengths do for a unit check, since a length of 1 squares to 1, and no square root is
  // needed.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.Column(c).SquaredSize(), 1.0f, 1e-5f) << "column " << c;
  EXPECT_NEAR(m.Column(0).Dot(m.Column(1)), 0.0f, 1e-5f);
  EXPECT_NEAR(m.Column(0).Dot(m.Column(2)), 0.0f, 1e-5f);
  EXPECT_NEAR(m.Column(1).Dot(m.Column(2)), 0.0f, 1e-5f);
  // Orthonormal columns also describe a mirror image, whose determinant is -1, so this check is
  // what tells a rotation from a reflection.
  EXPECT_NEAR(m.Determinant(), 1.0f, 1e-5f);
}

// Builds the unit quaternion for a turn of angle radians about axis: the vector part is the unit
// axis times the sine of half the angle, the scalar part the cosine. The axis may have any nonzero
// length because it is normalized here. For {0, 1, 0} and 0.8 the result is about (0, 0.389, 0,
// 0.921).
Quaternion AxisAngle(const Vector3& axis, float angle) {
  const Vector3 v = axis.Normalized() * std::sin(angle / 2);
  return {v.x, v.y, v.z, std::cos(angle / 2)};
}

// Each builder takes two vectors that fix a frame: the first is kept as a column, the second only
// says which way another column leans, and the third column follows from those two. One table
// drives the four builders through the same checks.
TEST(OrientationBuilders, TwoAxisFramesAreRotationsKeepingTheirFirstAxis) {
  // Neither vector is a unit vector and their dot product is 0.3 - 2.0 + 0.3 = -1.4, so a builder
  // passes only if it both normalizes and orthogonalizes its input.
  const Vector3 first(0.3f, -2.0f, 1.5f);
  const Vector3 second(1.0f, 1.0f, 0.2f);
  struct Builder {
    const char* name;
    std::function<void(Matrix3&)> build;
    int keptColumn;   // along `first`
    int planeColumn;  // in the plane of `first` and `second`, on the side of `second`
  };
  // The lambdas capture both vectors by reference, which holds because they outlive the loop. The
  // indices show the column layout: aside is 0, up is 1 and direction is 2.
  const Builder builders[] = {
      {"direction and up", [&](Matrix3& m) { m.SetDirectionAndUp(first, second); }, 2, 1},
      {"direction and aside", [&](Matrix3& m) { m.SetDirectionAndAside(first, second); }, 2, 0},
      {"up and direction", [&](Matrix3& m) { m.SetUpAndDirection(first, second); }, 1, 2},
      {"up and aside", [&](Matrix3& m) { m.SetUpAndAside(first, second); }, 1, 0},
  };
  for (const Builder& builder : builders) {
    SCOPED_TRACE(builder.name);
    Matrix3 m;
    builder.build(m);
    ExpectRotation(m);
    ExpectNear(m.Column(builder.keptColumn), first.Normalized(), 1e-6f);
    // The cross product is normal to the plane of the two inputs, so a zero dot product with it
    // places the column in that plane.
    EXPECT_NEAR(m.Column(builder.planeColumn).Dot(first.Cross(second)), 0.0f, 1e-5f);
    // In that plane two opposite directions are perpendicular to the kept column; the positive
    // sign picks the one leaning towards the second vector.
    EXPECT_GT(m.Column(builder.planeColumn).Dot(second), 0.0f);
  }
}

TEST(OrientationBuilders, ReorthonormalizingFromSelfRepairsDrift) {
  Matrix3 m;
  m.SetRotationAxis({1, 1, 0}, 0.4f);
  const Vector3 direction = m.Direction();
  // Only the up column is disturbed. It is then neither unit nor perpendicular to the direction,
  // while the direction itself is still exact and can serve as the reference.
  m.SetColumn(1, m.Up() + Vector3(0.01f, -0.02f, 0.03f));
  m.SetDirectionAndUpFromSelf();
  ExpectRotation(m);
  // The direction is the first axis of the rebuild, so the correction has to fall on the other
  // columns.
  ExpectNear(m.Direction(), direction, 1e-6f);
}

TEST(OrientationBuilders, AngleConstructorsAreRotationsThatReadBack) {
  // The middle angles stay within a quarter turn and the outer ones within a half turn. Outside
  // these ranges another triple can describe the same rotation, and reading back need not return
  // the input.
  const float angles[][3] = {{0.3f, -0.2f, 1.1f}, {-2.5f, 1.2f, -0.4f}, {1.0f, 0.0f, 3.0f}};
  for (const auto& a : angles) {
    SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2]);
    Matrix3 yawPitchRoll;
    yawPitchRoll.SetFromYawPitchRoll(a[0], a[1], a[2]);
    ExpectRotation(yawPitchRoll);
    ExpectNear(yawPitchRoll.GetYawPitchRoll(), {a[0], a[1], a[2]}, 1e-5f);

    Matrix3 degrees;
    // The factor 57.29578 turns radians into degrees, so 0.3 becomes about 17.19. A scale of 1
    // must leave a plain rotation.
    degrees.SetFromAnglesDegrees(a[0] * 57.29578f, a[1] * 57.29578f, a[2] * 57.29578f, 1.0f);
    ExpectRotation(degrees);
    Matrix3 scaled;
    scaled.SetFromAnglesDegrees(a[0] * 57.29578f, a[1] * 57.29578f, a[2] * 57.29578f, 3.0f);
    // A uniform scale multiplies all three columns, so the determinant grows with its cube: 3 * 3
    // * 3 = 27.
    EXPECT_NEAR(scaled.Determinant(), 27.0f, 1e-3f);
  }
  Matrix3 zero;
  zero.SetFromAnglesDegrees(0, 0, 0, 2.5f);
  Matrix3 diagonal;
  diagonal.SetScale(2.5f, 2.5f, 2.5f);
  // Compared exactly: at zero angles the sines are 0 and the cosines 1, so no rounding is accepted
  // in the scaled diagonal.
  EXPECT_EQ(zero, diagonal);
}

TEST(OrientationBuilders, AxisRotationsFollowTheirConventions) {
  // The rotations about x and z are right-handed like the axis-angle rotation;
  // the one about the up axis turns the other way.
  const float angle = 0.9f;
  struct Case {
    const char* name;
    // A member function pointer lets one loop run the three setters.
    void (Matrix3::*rotate)(float);
    Vector3 axis;
    // Multiplies the angle given to the axis-angle forms: the y case compares SetRotationY(0.9)
    // with a turn of -0.9 about the up axis.
    float sense;
  };
  const Case cases[] = {{"x", &Matrix3::SetRotationX, {1, 0, 0}, 1.0f},
                        {"y", &Matrix3::SetRotationY, {0, 1, 0}, -1.0f},
                        {"z", &Matrix3::SetRotationZ, {0, 0, 1}, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix3 single;
    (single.*c.rotate)(angle);
    Matrix3 axisAngle;
    // The axis is stretched to length 4 to show that SetRotationAxis does not depend on its
    // length.
    axisAngle.SetRotationAxis(c.axis * 4.0f, c.sense * angle);
    ExpectNear(single, axisAngle, 1e-6f);
    // The quaternion route must agree in sense as well, which ties AxisAngle and ToMatrix to the
    // same convention as the matrix setters.
    ExpectNear(Quaternion(AxisAngle(c.axis, c.sense * angle)).ToMatrix(), single, 1e-6f);
  }
}

TEST(OrientationBuilders, CrossProductMatrixAndScaleBounds) {
  const Vector3 v(1.5f, -2.0f, 0.5f), u(-0.3f, 0.7f, 2.0f);
  Matrix3 cross;
  cross.SetCrossProductMatrix(v);
  // Multiplying by the matrix must equal the cross product with v on the left, here (-4.35, -3.15,
  // 0.45). Swapping the operands would flip the sign.
  ExpectNear(cross * u, v.Cross(u), 1e-6f);

  Matrix3 stretched;
  stretched.SetScale(1, 2, 3);
  float mean = 0, bound = 0;
  stretched.ScaleBounds(mean, bound);
  // Both figures are squared scales: the mean is (1 + 4 + 9) / 3 and the bound is the largest
  // square, 9.
  EXPECT_NEAR(mean, 14.0f / 3.0f, 1e-6f);
  EXPECT_EQ(bound, 9.0f);
  Matrix3 sheared = stretched;
  sheared(0, 1) = 1.0f;  // columns 0 and 1 now share a component
  // The columns are now (1, 0, 0), (1, 2, 0) and (0, 0, 3). The largest squared length is still 9,
  // and the dot product of columns 0 and 1 is 1, yet the bound rises by 2.
  EXPECT_EQ(sheared.MaxScaleBound(), 9.0f + 2.0f);
}

// Pairs each inversion with the kind of transform it is meant for: a transpose undoes only a pure
// rotation, a uniform scale needs its own variant, and a shear needs the general inverse because
// its columns are no longer perpendicular.
TEST(Transforms, InversesUndoTheTransform) {
  Matrix4 rigid;
  rigid.orientation.SetRotationAxis({1, -1, 2}, 1.3f);
  rigid.position = {4, -5, 6};
  Matrix4 scaled = rigid;
  scaled.orientation.ScaleInPlace(2.0f);
  Matrix4 sheared = rigid;
  sheared.orientation(0, 1) += 0.7f;

  struct Case {
    const char* name;
    // A reference, so the transforms declared above must outlive the table.
    const Matrix4& transform;
    void (Matrix4::*invert)(const Matrix4&);
  };
  const Case cases[] = {
      {"transposed orientation", rigid, &Matrix4::SetTransposedOrientation},
      {"scaled", scaled, &Matrix4::SetInvertScaled},
      {"general", sheared, &Matrix4::SetInvertRotation},
  };
  const Vector3 point(0.5f, 7.0f, -3.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 inverse;
    (inverse.*c.invert)(c.transform);
    ExpectNear(inverse.TransformPoint(c.transform.TransformPoint(point)), point, 1e-4f);
    // The round trip above applies the inverse last, while this product applies it first, so the
    // two checks cover both orders.
    const Matrix4 product = Matrix34Multiply(c.transform, inverse);
    ExpectNear(product.orientation, kIdentityMatrix3, 1e-5f);
    ExpectNear(product.position, kZeroVector3, 1e-4f);
    // In place too.
    Matrix4 self = c.transform;
    (self.*c.invert)(self);
    // Source and destination were the same object in this call. Exact equality shows that no input
    // element was overwritten before it had been used.
    EXPECT_EQ(self, inverse);
  }
}

TEST(Transforms, ProductsComposeLikeApplyingInTurn) {
  Matrix4 a, b;
  a.SetRotationY(0.6f);
  a.position = {1, 2, 3};
  b.SetFromQuaternionAndPosition(AxisAngle({0, 1, 1}, 0.8f), {-4, 0.5f, 2});
  const Vector3 p(0.25f, -1.0f, 3.0f);
  // In a product the right factor acts first, so a * b moves the point by b and then by a.
  ExpectNear(TransformPoint(a * b, p), a.TransformPoint(b.TransformPoint(p)), 1e-5f);
  // A tolerance of zero asks for the same position bit for bit from both multiplication functions.
  ExpectNear(Matrix33Multiply(a, b).position, (a * b).position, 0.0f);
}

TEST(Transforms, APlaneMovesWithItsPoints) {
  const Plane plane{Vector3(1, 2, -2).Normalized(), 1.5f};
  Matrix4 t;
  t.orientation.SetRotationAxis({0.3f, 1, 0}, 2.1f);
  t.position = {3, -1, 8};
  const Plane moved = t.TransformPlane(plane);
  // Points on the plane: the foot of the normal plus two in-plane offsets.
  const Vector3 foot = plane.normal * plane.d;
  // Perpendicular to the normal, hence in the plane. With the normal (1/3, 2/3, -2/3) it is (2/3,
  // -1/3, 0), which is not zero because the normal does not point along z.
  const Vector3 along = plane.normal.Cross({0, 0, 1});
  for (const Vector3& p : {foot, foot + along, foot - along * 3.0f + plane.normal.Cross(along)}) {
    // Confirms the test's own points first; if one were off the plane, the check after the
    // transform would mean nothing.
    ASSERT_NEAR(plane.Distance(p), 0.0f, 1e-5f);
    EXPECT_NEAR(moved.Distance(t.TransformPoint(p)), 0.0f, 1e-4f);
  }
  // Zero distances would also hold for a plane with its normal reversed. A point one unit out
  // along the normal must come out at +1, which fixes the side.
  EXPECT_NEAR(moved.Distance(t.TransformPoint(foot + plane.normal)), 1.0f, 1e-4f);
}

TEST(Transforms, RelativeRotationVectorIsAxisTimesAngle) {
  Matrix4 from;
  from.orientation.SetRotationAxis({1, 0, 1}, 0.5f);
  from.position = {9, 9, 9};
  const Vector3 axis = Vector3(2, -1, 0.5f).Normalized();
  Matrix3 step;
  step.SetRotationAxis(axis, 0.7f);
  Matrix4 to = from;
  // The step is multiplied on the right, so it acts before the starting orientation, and the
  // expected vector is expressed in the axes of that starting frame.
  to.orientation = from.orientation * step;
  ExpectNear(from.RelativeRotationVector(to), axis * 0.7f, 1e-4f);
  // Equal orientations have no defined axis; the result must still be the zero vector.
  ExpectNear(from.RelativeRotationVector(from), kZeroVector3, 1e-3f);
}

TEST(Quaternions, SlerpEndsAndMidpoint) {
  const Quaternion a = AxisAngle({0, 1, 0}, 0.2f);
  const Quaternion b = AxisAngle({0, 1, 0}, 1.4f);
  // Both ends turn about the same axis, so the angle moves evenly: 0.2 + 0.5 * (1.4 - 0.2) = 0.8.
  const Quaternion mid = AxisAngle({0, 1, 0}, 0.8f);
  ExpectNear(a.Slerp(b, 0.0f), a, 1e-6f);
  ExpectNear(a.Slerp(b, 1.0f), b, 1e-6f);
  ExpectNear(a.Slerp(b, 0.5f), mid, 1e-6f);
  ExpectNear(QuaternionSlerp(a, b, 0.5f), mid, 1e-6f);
  // The shorter arc: the negated end quaternion is the same rotation.
  ExpectNear(a.Slerp(-b, 0.5f), -mid, 1e-6f);
  // The free function keeps the sign of its first argument, whereas the member above ends on the
  // sign of its second. Both results are the same rotation.
  ExpectNear(QuaternionSlerp(a, -b, 0.5f), mid, 1e-6f);
}

TEST(Quaternions, NearlyParallelQuaternionsBlendLinearly) {
  // A dot product of 0.995: Slerp's linear branch renormalizes.
  const Quaternion a = AxisAngle({1, 0, 0}, 0.0f);
  // The half angle is acos(0.995), about 0.1, so w is 0.995 and so is the dot product with the
  // identity quaternion a.
  const Quaternion b = AxisAngle({1, 0, 0}, 2 * std::acos(0.995f));
  const Quaternion blended = a.Slerp(b, 0.3f);
  EXPECT_NEAR(blended.Dot(blended), 1.0f, 1e-5f);
  // For a turn about x the component is the sine of the half angle, so this recovers the blended
  // angle, about 0.3 * 0.2 = 0.06. The tolerance leaves room for the small error of a linear
  // blend.
  EXPECT_NEAR(2 * std::asin(blended.x), 0.3f * 2 * std::acos(0.995f), 1e-4f);
  // Within 0.001 of parallel the free function returns the plain weighted sum.
  const Quaternion c(0.0f, 0.0f, 0.0316188f, 0.9995f);  // dot with the identity 0.9995
  const Quaternion sum = QuaternionSlerp(Quaternion{}, c, 0.5f);
  // Compared without tolerance, so a renormalized result would fail: the sum (0, 0, 0.0158,
  // 0.99975) is slightly shorter than 1.
  ExpectNear(sum, Quaternion{} * 0.5f + c * 0.5f, 0.0f);
}

TEST(Quaternions, FreeSlerpClampsTAndKeepsTheFirstAgainstItsNegation) {
  const Quaternion q = AxisAngle({1, 2, 3}, 1.0f);
  const Quaternion r = AxisAngle({3, 2, 1}, 0.4f);
  EXPECT_EQ(QuaternionSlerp(q, r, -0.5f), q);
  EXPECT_EQ(QuaternionSlerp(q, r, 1.5f), r);
  // An unadjusted blend would cancel to 0.5 * q - 0.5 * q = 0. Flipping the second quaternion
  // first leaves q.
  ExpectNear(QuaternionSlerp(q, -q, 0.5f), q, 1e-6f);
}

TEST(Quaternions, ScaledMatricesCarryTheirScaleInTheMagnitude) {
  Matrix3 m;
  m.SetRotationAxis({1, 1, -1}, 2.2f);
  Matrix3 scaled;
  scaled.Scale(m, 4.0f);
  const Quaternion q = QuaternionFromScaledMatrix(scaled);
  // The squared length carries the scale, so a scale of 4 gives a quaternion of length 2, and
  // halving it below makes it a unit quaternion.
  EXPECT_NEAR(q.Dot(q), 4.0f, 1e-4f);
  // Its direction is the rotation's quaternion (read back through the pairing,
  // the matrix of the unit quaternion is the transposed rotation).
  Matrix3 transposed;
  transposed.SetTransposed(m);
  ExpectNear((q * 0.5f).ToMatrix(), transposed, 1e-4f);
}

}  // namespace
