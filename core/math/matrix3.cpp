/*
 * Builds, combines and inverts 3x3 orientations held column by column in nine floats. The frame
 * builders normalize one axis, strip its part from the second and get the third from a cross
 * product, so the result is right-handed. Scale is measured in squared lengths throughout, and
 * callers take the root. Inversion has a quick path for orthogonal rows and falls back to
 * elimination for the rest. Functions that take a source matrix accept this matrix itself, by
 * copying it first or by working element by element.
 */
#include "core/math/matrix3.h"

#include <algorithm>
#include <utility>

#include "core/math/quaternion.h"

namespace {

// The rotation matrix of (x, y, z, w), not normalized.
void SetQuaternionElements(float* m, float x, float y, float z, float w) {
  // The storage runs down the columns, so m[1] and m[3] hold the mirrored pair. With z = w =
  // 0.7071 they become 1 and -1 while m[0] is 0: the x axis turns onto y.
  m[0] = 1 - 2 * y * y - 2 * z * z;
  m[1] = 2 * x * y + 2 * z * w;
  m[2] = 2 * x * z - 2 * y * w;
  m[3] = 2 * x * y - 2 * z * w;
  m[4] = 1 - 2 * x * x - 2 * z * z;
  m[5] = 2 * y * z + 2 * x * w;
  m[6] = 2 * x * z + 2 * y * w;
  m[7] = 2 * y * z - 2 * x * w;
  m[8] = 1 - 2 * x * x - 2 * y * y;
}

// The part of v orthogonal to the unit vector axis, normalized.
Vector3 OrthogonalPart(const Vector3& v, const Vector3& axis) {
  // v must not be parallel to axis, since nothing would then be left to normalize.
  return (v - axis * axis.Dot(v)).Normalized();
}

}  // namespace

void Matrix3::SetIdentity() {
  *this = kIdentityMatrix3;
}

void Matrix3::SetZero() {
  *this = kZeroMatrix3;
}

void Matrix3::SetScale(float sx, float sy, float sz) {
  SetZero();
  m[0] = sx, m[4] = sy, m[8] = sz;
}

void Matrix3::SetRotationX(float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  SetIdentity();
  m[4] = c, m[5] = s, m[7] = -s, m[8] = c;
}

void Matrix3::SetRotationY(float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  SetIdentity();
  // A positive angle turns x towards z, the opposite sense to SetRotationAxis about +y.
  // SetRotationX (y towards z) and SetRotationZ (x towards y) agree with SetRotationAxis.
  m[0] = c, m[2] = s, m[6] = -s, m[8] = c;
}

void Matrix3::SetRotationZ(float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  SetIdentity();
  m[0] = c, m[1] = s, m[3] = -s, m[4] = c;
}

void Matrix3::SetRotationAxis(const Vector3& axis, float angle) {
  // A quaternion carries half the angle: its sine scales the axis and its cosine is w.
  const Vector3 v = axis.Normalized() * std::sin(angle * 0.5f);
  SetQuaternionElements(m, v.x, v.y, v.z, std::cos(angle * 0.5f));
}

void Matrix3::SetFromQuaternion(const Quaternion& q) {
  if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f) {
    SetIdentity();
    return;
  }
  SetQuaternionElements(m, q.x, q.y, q.z, q.w);
}

// Angles are in radians: a1 turns about y, a2 about x and a3 about z. The direction column depends
// on a1 and a2 alone, and m[1] and m[4] share the factor c2, which is what lets GetYawPitchRoll
// recover the angles. With only a1 = 90 degrees the direction axis becomes +x.
void Matrix3::SetFromYawPitchRoll(float a1, float a2, float a3) {
  const float s1 = std::sin(a1), c1 = std::cos(a1);
  const float s2 = std::sin(a2), c2 = std::cos(a2);
  const float s3 = std::sin(a3), c3 = std::cos(a3);
  m[0] = s3 * s2 * s1 + c3 * c1;
  m[1] = -s3 * c2;
  m[2] = s3 * s2 * c1 - c3 * s1;
  m[3] = s3 * c1 - c3 * s2 * s1;
  m[4] = c3 * c2;
  m[5] = -s3 * s1 - c3 * s2 * c1;
  m[6] = c2 * s1;
  m[7] = s2;
  m[8] = c2 * c1;
}

// Here a1 turns about x, then a2 about y, then a3 about z, with the scale multiplied in. The angle
// order differs from SetFromYawPitchRoll, so GetYawPitchRoll does not read these angles back.
void Matrix3::SetFromAnglesDegrees(float a1, float a2, float a3, float scale) {
  if (a1 == 0.0f && a2 == 0.0f && a3 == 0.0f) {
    SetScale(scale, scale, scale);
    return;
  }
  constexpr float kRadiansPerDegree = kPi / 180.0f;
  a1 *= kRadiansPerDegree, a2 *= kRadiansPerDegree, a3 *= kRadiansPerDegree;
  const float s1 = std::sin(a1), c1 = std::cos(a1);
  const float s2 = std::sin(a2), c2 = std::cos(a2);
  const float s3 = std::sin(a3), c3 = std::cos(a3);
  const float k = scale;
  m[0] = c2 * c3 * k;
  m[1] = c2 * s3 * k;
  m[2] = -s2 * k;
  m[3] = -(c1 * s3 - s1 * s2 * c3) * k;
  m[4] = (c1 * c3 + s1 * s2 * s3) * k;
  m[5] = s1 * c2 * k;
  m[6] = (c1 * s2 * c3 + s1 * s3) * k;
  m[7] = (c1 * s2 * s3 - s1 * c3) * k;
  m[8] = c1 * c2 * k;
}

// Up only loses its part along the direction: direction (0, 0, 1) with up (0, 1, 1) gives y = (0,
// 1, 0) and x = (1, 0, 0). The factor order in the cross products of these four builders keeps the
// frame right-handed; swapping it would mirror the frame.
void Matrix3::SetDirectionAndUp(const Vector3& direction, const Vector3& up) {
  const Vector3 z = direction.Normalized();
  const Vector3 y = OrthogonalPart(up, z);
  SetColumn(2, z);
  SetColumn(1, y);
  SetColumn(0, y.Cross(z));
}

void Matrix3::SetDirectionAndAside(const Vector3& direction, const Vector3& aside) {
  const Vector3 z = direction.Normalized();
  const Vector3 x = OrthogonalPart(aside, z);
  SetColumn(2, z);
  SetColumn(0, x);
  SetColumn(1, z.Cross(x));
}

void Matrix3::SetUpAndDirection(const Vector3& up, const Vector3& direction) {
  const Vector3 y = up.Normalized();
  const Vector3 z = OrthogonalPart(direction, y);
  SetColumn(1, y);
  SetColumn(2, z);
  SetColumn(0, y.Cross(z));
}

void Matrix3::SetUpAndAside(const Vector3& up, const Vector3& aside) {
  const Vector3 y = up.Normalized();
  const Vector3 x = OrthogonalPart(aside, y);
  SetColumn(1, y);
  SetColumn(0, x);
  SetColumn(2, x.Cross(y));
}

void Matrix3::SetCrossProductMatrix(const Vector3& v) {
  SetZero();
  m[1] = v.z, m[2] = -v.y, m[3] = -v.z, m[5] = v.x, m[6] = v.y, m[7] = -v.x;
}

void Matrix3::SetTransposed(const Matrix3& source) {
  const Matrix3 copy = source;  // the source may be this matrix
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) (*this)(r, c) = copy(c, r);
}

Matrix3 Matrix3::operator+(const Matrix3& o) const {
  Matrix3 result = *this;
  return result += o;
}

Matrix3 Matrix3::operator-(const Matrix3& o) const {
  Matrix3 result;
  for (int k = 0; k < 9; ++k) result.m[k] = m[k] - o.m[k];
  return result;
}

Matrix3& Matrix3::operator+=(const Matrix3& o) {
  for (int k = 0; k < 9; ++k) m[k] += o.m[k];
  return *this;
}

void Matrix3::Scale(const Matrix3& source, float s) {
  // Each element is read and written at its own index, so source may be this matrix, as
  // ScaleInPlace relies on.
  for (int k = 0; k < 9; ++k) m[k] = source.m[k] * s;
}

void Matrix3::ScaleInPlace(float s) {
  Scale(*this, s);
}

float Matrix3::MeanSquaredScale() const {
  double sum = 0.0;
  for (const float element : m) sum += static_cast<double>(element) * element;
  return static_cast<float>(sum / 3.0);
}

void Matrix3::SetUniformScale(float s) {
  const float q = MeanSquaredScale();
  // A zero or NaN mean gives no length to divide by, so the elements are simply multiplied; a zero
  // matrix stays zero.
  if (!(q > 0.0f)) {
    ScaleInPlace(s);
    return;
  }
  // With axes of length 2, q is 4 and f about 0.5, so s = 3 multiplies by 1.5 and the axes become
  // 3 long. Unequal axes keep their ratios.
  const float f = FastInvSqrt(q);
  if (f > 0.0f) {
    ScaleInPlace(s * f);
  } else {
    // The scale overflowed: no direction can be kept.
    SetScale(s, s, s);
  }
}

void Matrix3::ScaleBounds(float& mean, float& bound) const {
  const Vector3 c0 = Column(0), c1 = Column(1), c2 = Column(2);
  const float l0 = c0.SquaredSize(), l1 = c1.SquaredSize(), l2 = c2.SquaredSize();
  mean = (l0 + l1 + l2) / 3.0f;
  const float skew =
      std::max({std::fabs(c0.Dot(c2)), std::fabs(c0.Dot(c1)), std::fabs(c1.Dot(c2))});
  // The squared stretch cannot exceed the largest row sum of the columns' dot products, which is
  // at most the longest squared column plus two skew terms. Columns (1, 0, 0), (1, 1, 0) and (0,
  // 0, 1) give 2 + 2 * 1 = 4, while the true maximum is about 2.618.
  bound = std::max({l0, l1, l2}) + 2.0f * skew;
}

float Matrix3::MaxScaleBound() const {
  float mean = 0.0f, bound = 0.0f;
  ScaleBounds(mean, bound);
  return bound;
}

bool Matrix3::IsOrthogonal(Vector3* squaredLengths) const {
  constexpr float kTolerance = 0.001f;
  const Vector3 c0 = Column(0), c1 = Column(1), c2 = Column(2);
  const float l0 = c0.SquaredSize(), l1 = c1.SquaredSize();
  // Only columns 0 and 1 are refused at zero length. A zero column 2 passes and reports a squared
  // length of 0.
  if (l0 == 0.0f || l1 == 0.0f) return false;
  const float inverse0 = FastInvSqrt(l0), inverse1 = FastInvSqrt(l1);
  // Only one of the two lengths is divided out, so the test measures how far the other column
  // reaches along this one and gets stricter as that other column grows.
  if (std::fabs(c0.Dot(c1)) * inverse0 >= kTolerance) return false;
  if (std::fabs(c0.Dot(c2)) * inverse0 >= kTolerance) return false;
  if (std::fabs(c1.Dot(c2)) * inverse1 >= kTolerance) return false;
  if (squaredLengths) *squaredLengths = {l0, l1, c2.SquaredSize()};
  return true;
}

Vector3 Matrix3::GetYawPitchRoll() const {
  // Rounding can push m[7] just past 1, where asin would return NaN. The axes must be unit length,
  // because m[7] is read as a plain sine. Near a middle angle of 90 degrees the inputs of both
  // atan2 calls vanish and the outer angles cannot be told apart.
  return {std::atan2(m[6], m[8]), std::asin(std::clamp(m[7], -1.0f, 1.0f)),
          std::atan2(-m[1], m[4])};
}

// Column j of the inverse is row j of the source over its squared length, so the product is 1 on
// the diagonal and 0 where rows are orthogonal. A scale of 2 gives 2 / 4 = 0.5. No row may have
// zero length.
void Matrix3::SetInvertScaled(const Matrix3& source) {
  const Matrix3 copy = source;
  for (int j = 0; j < 3; ++j) {
    const float inverseLength = 1.0f / copy.Row(j).SquaredSize();
    for (int i = 0; i < 3; ++i) (*this)(i, j) = copy(j, i) * inverseLength;
  }
}

void Matrix3::SetInverseTransposeScaled(const Matrix3& source) {
  const Matrix3 copy = source;
  for (int r = 0; r < 3; ++r) {
    const float inverseLength = 1.0f / copy.Row(r).SquaredSize();
    for (int c = 0; c < 3; ++c) (*this)(r, c) = copy(r, c) * inverseLength;
  }
}

namespace {

// Whether source * transpose(source) is diagonal to a relative 1e-6.
bool HasOrthogonalRows(const Matrix3& source) {
  float a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = source.Row(i).Dot(source.Row(j));
  for (int i = 0; i < 3; ++i) {
    const float limit = 1e-6f * std::fabs(a[i][i]);
    for (int j = 0; j < 3; ++j) {
      // The strict comparison fails for a zero row, whose limit is 0, and for a NaN, which keeps
      // such matrices away from the division in SetInvertScaled. Both orders of a pair are tested,
      // so the shorter row sets the limit.
      if (j != i && !(std::fabs(a[i][j]) < limit)) return false;
    }
  }
  return true;
}

}  // namespace

void Matrix3::SetInvertGeneral(const Matrix3& source) {
  if (HasOrthogonalRows(source)) {
    SetInvertScaled(source);
    return;
  }
  // Row operations that turn work into the identity turn the other matrix into the inverse, so
  // each step must be applied to both.
  Matrix3 work = source;
  Matrix3 inverse = kIdentityMatrix3;
  const auto swapRows = [](Matrix3& matrix, int a, int b) {
    for (int c = 0; c < 3; ++c) std::swap(matrix(a, c), matrix(b, c));
  };
  for (int column = 0; column < 3; ++column) {
    int pivotRow = column;
    float largest = std::fabs(work(column, column));
    for (int r = column + 1; r < 3; ++r) {
      if (std::fabs(work(r, column)) > largest) largest = std::fabs(work(r, column)), pivotRow = r;
    }
    // With no pivot left the column is skipped. A singular source therefore yields a matrix that
    // is not an inverse, and nothing reports it.
    if (largest == 0.0f) continue;
    swapRows(work, column, pivotRow);
    swapRows(inverse, column, pivotRow);
    // Held in a local because the loop below overwrites this very element with 1; factor is held
    // for the same reason.
    const float pivot = work(column, column);
    for (int c = 0; c < 3; ++c) work(column, c) /= pivot, inverse(column, c) /= pivot;
    for (int r = 0; r < 3; ++r) {
      if (r == column) continue;
      const float factor = work(r, column);
      for (int c = 0; c < 3; ++c) {
        work(r, c) -= factor * work(column, c);
        inverse(r, c) -= factor * inverse(column, c);
      }
    }
  }
  *this = inverse;
}
