// The special cases that make the shared math reproducible, as one table.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/quaternion.h"
#include "core/math/scalar.h"
#include "core/math/vector3.h"
#include "tests/core/math/math_expectations.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void ExpectNearIdentity(const Matrix3& m, float tolerance) {
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(m.m[k], kIdentityMatrix3.m[k], tolerance) << "element " << k;
}

// The axis need not have unit length; callers pass vectors such as (1, 2, 3).
Matrix3 Rotation(const Vector3& axis, float angle) {
  Matrix3 m;
  m.SetRotationAxis(axis, angle);
  return m;
}

Matrix3 Inverse(const Matrix3& m) {
  Matrix3 inverse;
  inverse.SetInvertGeneral(m);
  return inverse;
}

// A shear: its rows are not orthogonal, so only elimination inverts it.
constexpr Matrix3 kShear{{1, 0, 0, 0.5f, 1, 0, 0.25f, -2, 1}};

// The quaternion read back from a matrix is the conjugate, up to an overall sign.
void ExpectConjugateUpToSign(const Quaternion& actual, const Quaternion& q) {
  const Quaternion conjugate(-q.x, -q.y, -q.z, q.w);
  // q and -q describe the same rotation, so the sign nearer to the actual value is chosen before
  // comparing components.
  const Quaternion expected = actual.Dot(conjugate) >= 0.0f ? conjugate : -conjugate;
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
  EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

// One row of the table: the name is shown with any failure inside the check, which would otherwise
// give just a line.
struct EdgeCase {
  const char* name;
  std::function<void()> check;
};

TEST(MathEdgeCases, Table) {
  const EdgeCase cases[] = {
      {"normalizing zero returns 0 and leaves the vector",
       [] {
         Vector3 v;
         EXPECT_EQ(v.Normalize(), 0.0f);
         // Exact comparison: a division by the zero length would have left NaN here, and NaN
         // equals nothing.
         EXPECT_EQ(v, kZeroVector3);
         Vector3 w;
         EXPECT_EQ(w.NormalizeFast(), 0.0f);
         EXPECT_EQ(w, kZeroVector3);
       }},
      {"a vector below the smallest normal squared length is left unchanged",
       [] {
         // The square of 1e-20 is 1e-40, below the smallest normal float of about 1.18e-38. Such a
         // length counts as zero, so the vector is returned as it is and the distance is 0.
         const Vector3 tiny(1e-20f, 0.0f, 0.0f);
         EXPECT_EQ(tiny.Normalized(), tiny);
         EXPECT_EQ(tiny.Distance(kZeroVector3), 0.0f);
       }},
      {"normalizing (3, 0, 4)",
       [] {
         Vector3 v(3, 0, 4);
         EXPECT_NEAR(v.Normalize(), 5.0f, 1e-5f);
         ExpectNear(v, {0.6f, 0.0f, 0.8f}, 1e-6f);
         Vector3 w(3, 0, 4);
         // 9 + 16 = 25 has an exact root, and the fast version must return it exactly, while the
         // other one is given a small tolerance.
         EXPECT_EQ(w.NormalizeFast(), 5.0f);
         ExpectNear(w, {0.6f, 0.0f, 0.8f}, 1e-7f);
       }},
      {"distance",
       [] {
         EXPECT_NEAR(Vector3(1, 2, 3).Distance({4, 6, 3}), 5.0f, 1e-5f);
       }},
      {"distance beyond the float range is the infinite squared distance",
       [] {
         // The difference is 6e30 and its square 3.6e61, far above the float limit of about
         // 3.4e38.
         EXPECT_EQ(Vector3(3e30f, 0, 0).Distance({-3e30f, 0, 0}), kInf);
       }},
      {"angles of zero and (anti)parallel vectors",
       [] {
         // A zero vector has no direction; its cosine is defined as 0 so that no division by zero
         // takes place.
         EXPECT_EQ(Vector3(1, 0, 0).CosAngle(kZeroVector3), 0.0f);
         // Exactly 0 is required for parallel vectors. A cosine rounded to just above 1 would turn
         // an unguarded arc cosine into NaN.
         EXPECT_EQ(Vector3(0.3f, 0.4f, 0.5f).AngleBetween({0.6f, 0.8f, 1.0f}), 0.0f);
         EXPECT_NEAR(Vector3(1, 2, 3).AngleBetween({-1, -2, -3}), kPi, 1e-6f);
         EXPECT_NEAR(Vector3(1, 0, 0).AngleBetween({0, 0, 2}), kPi / 2, 1e-6f);
       }},
      {"elevation and heading",
       [] {
         // Elevation is measured from the x-z plane towards y, so a vector with y = 0 has none.
         EXPECT_EQ(Vector3(5, 0, 1).ElevationAngle(), 0.0f);
         EXPECT_NEAR(Vector3(0, 7, 0).ElevationAngle(), kPi / 2, 1e-6f);
         EXPECT_NEAR(Vector3(1, 1, 0).ElevationAngle(), kPi / 4, 1e-6f);
         // A vertical vector has no part in the ground plane to take a heading from, and gives 0.
         EXPECT_EQ(Vector3(0, 3, 0).HeadingAngle(), 0.0f);
         EXPECT_NEAR(Vector3(0, 0, 2).HeadingAngle(), 0.0f, 1e-6f);
         // Heading is 0 along +z and falls towards +x, so +x is -pi/2 and -x is pi/2.
         EXPECT_NEAR(Vector3(1, 0, 0).HeadingAngle(), -kPi / 2, 1e-6f);
         EXPECT_NEAR(Vector3(-1, 0, 0).HeadingAngle(), kPi / 2, 1e-6f);
         EXPECT_NEAR(Vector3(0, 0, -1).HeadingAngle(), -kPi, 1e-6f);  // x = 0 counts as x >= 0
       }},
      {"AngleDifference wraps into [-pi, pi]",
       [] {
         // 3 - (-3) = 6, and taking off one turn of 6.2832 leaves -0.2832.
         EXPECT_NEAR(AngleDifference(3, -3), -0.2832f, 1e-4f);
         EXPECT_NEAR(AngleDifference(-3, 3), 0.2832f, 1e-4f);
         EXPECT_EQ(AngleDifference(1, 0.5f), 0.5f);
         EXPECT_NEAR(AngleDifference(20 * kPi + 0.25f, 0), 0.25f, 1e-4f);
         // -3.5 pi needs two turns added: -3.5 pi + 4 pi = pi/2. A single correction step would
         // not be enough.
         EXPECT_NEAR(AngleDifference(-7 * kPi / 2, 0), kPi / 2, 1e-4f);
       }},
      {"Interpolate clamps at both ends",
       [] {
         // 5 lies halfway from 0 to 10, so the result lies halfway from 100 to 200. Inputs outside
         // the range give the nearer end and are not extrapolated.
         EXPECT_EQ(Interpolate(5, 0, 10, 100, 200), 150.0f);
         EXPECT_EQ(Interpolate(-1, 0, 10, 100, 200), 100.0f);
         EXPECT_EQ(Interpolate(10, 0, 10, 100, 200), 200.0f);
         EXPECT_EQ(Interpolate(12, 0, 10, 100, 200), 200.0f);
       }},
      {"Sign is 0 for both zeros and for a NaN",
       [] {
         EXPECT_EQ(Sign(2.5f), 1.0f);
         // There is no dead zone around zero: even a tiny negative number has a sign.
         EXPECT_EQ(Sign(-1e-30f), -1.0f);
         EXPECT_EQ(Sign(kInf), 1.0f);
         EXPECT_EQ(Sign(-kInf), -1.0f);
         EXPECT_EQ(Sign(0.0f), 0.0f);
         EXPECT_EQ(Sign(-0.0f), 0.0f);
         EXPECT_EQ(Sign(kNaN), 0.0f);
       }},
      {"ScaleByPowerOfTwo",
       [] {
         // 3 * 2^4 = 48, and a negative exponent divides: 3 / 2^2 = 0.75.
         EXPECT_EQ(ScaleByPowerOfTwo(3, 4), 48.0f);
         EXPECT_EQ(ScaleByPowerOfTwo(3, -2), 0.75f);
       }},
      {"the exact identity quaternion gives the exact identity",
       [] {
         Matrix3 m;
         m.SetFromQuaternion(Quaternion{});
         // Compared without tolerance, so even the last bit has to match the constant.
         EXPECT_EQ(m, kIdentityMatrix3);
         EXPECT_EQ(Quaternion{}.ToMatrix(), kIdentityMatrix3);
       }},
      {"quaternion to matrix and back gives the conjugate, on every branch",
       [] {
         // Rotations by 60 degrees (positive trace) and by 170 degrees about
         // each axis (largest diagonal element x, y, then z).
         const Quaternion quaternions[] = {
             {0.5f * 0.48f, 0.5f * 0.6f, 0.5f * 0.64f, 0.8660254f},
             {0.9961947f, 0.0f, 0.0f, 0.0871557f},
             {0.0f, 0.9961947f, 0.0f, -0.0871557f},
             {0.1f, 0.0f, 0.9911334f, 0.0871557f},
         };
         for (const Quaternion& q : quaternions) {
           // The literals are rounded to about seven digits, so they are brought back to unit
           // length before the conversion.
           const Quaternion unit = q * (1.0f / std::sqrt(q.Dot(q)));
           ExpectConjugateUpToSign(QuaternionFromMatrix(unit.ToMatrix()), unit);
         }
       }},
      {"the orthogonal-rows inverse of a scaled rotation",
       [] {
         Matrix3 scaledRotation = Rotation({1, 2, 3}, 0.7f);
         scaledRotation.ScaleInPlace(2.5f);
         Matrix3 scaledInverse;
         scaledInverse.SetInvertScaled(scaledRotation);
         const Matrix3 inverse = Inverse(scaledRotation);
         // Bitwise agreement with the scaled inverse shows that the general routine takes that
         // shorter path when the rows are orthogonal.
         EXPECT_EQ(inverse, scaledInverse);
         ExpectNearIdentity(scaledRotation * inverse, 1e-5f);
       }},
      {"the elimination inverse of a shear",
       [] {
         Matrix3 scaledInverse;
         scaledInverse.SetInvertScaled(kShear);
         const Matrix3 inverse = Inverse(kShear);
         // The scaled inverse is wrong for a shear, so a different result shows that the general
         // routine did not use it.
         EXPECT_NE(inverse, scaledInverse);
         ExpectNearIdentity(kShear * inverse, 1e-5f);
         ExpectNearIdentity(inverse * kShear, 1e-5f);
       }},
      {"elimination swaps rows when a diagonal element is zero",
       [] {
         // The determinant is 5, so an inverse exists although the first and the middle diagonal
         // elements are zero.
         const Matrix3 m{{0, 2, 1, 3, 0, 1, 1, 1, 0}};
         ExpectNearIdentity(m * Inverse(m), 1e-5f);
       }},
      {"elimination pivots on the largest element of each column",
       [] {
         // Pivoting on the tiny leading element would lose the 1 below it.
         const Matrix3 m{{1e-8f, 1, 0, 1, 1, 0, 0, 0, 1}};
         // Dividing by 1e-8 gives a factor of 1e8, and 1 - 1e8 rounds to -1e8 in a float, which
         // wipes out the 1.
         ExpectNearIdentity(m * Inverse(m), 1e-5f);
       }},
      {"elimination skips a zero column instead of dividing by zero",
       [] {
         // The first three stored elements form column 0, so there is no pivot for it. No true
         // inverse exists, and the test asks for finite elements alone.
         const Matrix3 singular{{0, 0, 0, 1, 2, 0, 0, 1, 3}};
         const Matrix3 inverse = Inverse(singular);
         for (const float element : inverse.m) EXPECT_TRUE(std::isfinite(element));
       }},
      {"IsOrthogonal",
       [] {
         // A zero column has a dot product of 0 with the others and would pass a plain
         // perpendicularity test, yet it must be refused.
         Matrix3 zeroFirstColumn = kIdentityMatrix3;
         zeroFirstColumn.SetColumn(0, kZeroVector3);
         EXPECT_FALSE(zeroFirstColumn.IsOrthogonal());
         EXPECT_FALSE(kShear.IsOrthogonal());
         Matrix3 stretched;
         stretched.SetScale(2, 3, 4);
         Vector3 squaredLengths;
         EXPECT_TRUE(stretched.IsOrthogonal(&squaredLengths));
         // The optional output receives squared column lengths, so the scales 2, 3, 4 come back as
         // 4, 9, 16.
         EXPECT_EQ(squaredLengths, Vector3(4, 9, 16));
         EXPECT_TRUE(Rotation({0.2f, -1, 0.4f}, 2.0f).IsOrthogonal());
       }},
      {"SetUniformScale",
       [] {
         Matrix3 m = Rotation({0, 1, 1}, 1.1f);
         m.ScaleInPlace(3.0f);
         m.SetUniformScale(2.0f);
         // The length becomes 2 whatever it was before; the earlier factor of 3 is replaced, not
         // multiplied to 6.
         for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.Column(c).Size(), 2.0f, 1e-5f);
         Matrix3 zero;
         // Zero columns have no direction to stretch, so the matrix stays zero instead of filling
         // with NaN.
         zero.SetUniformScale(2.0f);
         EXPECT_EQ(zero, kZeroMatrix3);
         Matrix3 overflowing;
         // The determinant would be about 2.7e115, which overflows a float. The result expected
         // then is a plain diagonal of the requested scale.
         overflowing.SetScale(3e38f, 3e38f, 3e38f);
         overflowing.SetScaleFromDeterminant(2.0f);
         Matrix3 diagonal;
         diagonal.SetScale(2, 2, 2);
         EXPECT_EQ(overflowing, diagonal);
       }},
      {"Matrix4::IsIdentity counts a NaN as equal; IsFinite does not",
       [] {
         Matrix4 m = kIdentityMatrix4;
         EXPECT_TRUE(m.IsIdentity());
         m.position.y = kNaN;
         // A NaN passes as identity here, so code that must notice one has to ask IsFinite as
         // well.
         EXPECT_TRUE(m.IsIdentity());
         EXPECT_FALSE(m.IsFinite());
         // IsIdentity has no tolerance: a difference of 1e-30 is enough to fail it.
         m.position.y = 1e-30f;
         EXPECT_FALSE(m.IsIdentity());
         EXPECT_TRUE(m.IsFinite());
       }},
      {"Matrix4::IsFinite finds an infinity or NaN in any of its twelve floats, and the largest floats are finite",
       [] {
         // Values of k from 0 to 8 select an orientation element and 9 to 11 a position component;
         // k = 10 spoils position[1].
         for (int k = 0; k < 12; ++k) {
           for (const float bad : {kNaN, std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity()}) {
             Matrix4 m = kIdentityMatrix4;
             (k < 9 ? m.orientation.m[k] : m.position[k - 9]) = bad;
             EXPECT_FALSE(m.IsFinite()) << k << " " << bad;
           }
         }
         Matrix4 large = kIdentityMatrix4;
         // A check that added up or multiplied the elements would overflow to infinity on these
         // values and reject a finite matrix.
         for (float& value : large.orientation.m) value = std::numeric_limits<float>::max();
         large.position = Vector3(-std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 0.0f);
         EXPECT_TRUE(large.IsFinite());
       }},
  };
  for (const EdgeCase& edgeCase : cases) {
    SCOPED_TRACE(edgeCase.name);
    edgeCase.check();
  }
}

// Lifts log silencing around each test so that the reports reach the recorder, then restores the
// earlier setting, even after a fatal assertion in the test body.
class FiniteChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSilenced_ = LogsSilenced();
    SetLogsSilenced(false);
  }
  void TearDown() override { SetLogsSilenced(savedSilenced_); }

  RecordingFrameFunctions recorder_;

 private:
  bool savedSilenced_ = true;
};

TEST_F(FiniteChecks, EachFailureWritesItsMessageOnce) {
  struct Case {
    float value;
    bool finite;
    const char* message;
  };
  const Case cases[] = {
      {1.5f, true, nullptr},
      {-kInf, false, "Non-finite number -inf"},
      {kInf, false, "Non-finite number inf"},
      {kNaN, false, "Invalid number nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    recorder_.Clear();
    EXPECT_EQ(IsFiniteNumber(c.value), c.finite);
    const auto lines = recorder_.Texts(Slot::LstF);
    if (c.message) {
      // Fatal, because the next line reads the first entry and must not do so on an empty list.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.message);
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

TEST_F(FiniteChecks, AVectorStopsAtItsFirstBadComponent) {
  EXPECT_TRUE(Vector3(1, 2, 3).IsFinite());
  // Both y and z are bad, but the single NaN line shows that z was not examined after y failed.
  EXPECT_FALSE(Vector3(1, kNaN, kInf).IsFinite());
  const auto lines = recorder_.Texts(Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Invalid number nan");
}

}  // namespace
