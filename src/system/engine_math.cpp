/*
 * Implements the conversions, matrix products, projections, box and plane helpers and the number
 * reader, with no state shared between calls. The rotation elements of a transform are read
 * through one accessor, so the quaternion conversion, the widening to 4x4 and the box transform
 * agree on its layout. The plane and basis builders share a normaliser that turns degenerate input
 * into the zero vector. The three text readers run one loop over the float parser, which moves a
 * cursor through the text.
 */
#include "src/system/engine_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zrn {
namespace {

// Element j of axis i of the transform.
float AxisElement(const Matrix4& transform, int axis, int component) {
  return transform.orientation.m[axis * 3 + component];
}

Vector3 UnitOrZero(const Vector3& v) {
  const float squared = v.SquaredSize();
  // Written as a negated comparison so that a NaN length also gives the zero vector instead of
  // spreading.
  if (!(squared > kTinySquaredLength)) return {};
  return v * (1.0f / std::sqrt(squared));
}

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Plain comparisons accept any char value, including negative ones, which std::isdigit must not be
// given.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Beyond this many powers of ten a float is infinite or zero anyway.
constexpr int32_t kLargestDecimalExponent = 64;

}  // namespace

Quaternion MatrixToQuaternion(const Matrix4& transform) {
  const auto m = [&](int i, int j) { return AxisElement(transform, i, j); };
  const float trace = m(0, 0) + m(1, 1) + m(2, 2);
  // A positive trace keeps the root well above zero, so dividing by it is accurate. The identity
  // has trace 3, root 2 and s 0.25, which gives w = 1 and x = y = z = 0.
  if (trace > 0.0f) {
    const float root = std::sqrt(trace + 1.0f);
    const float s = 0.5f / root;
    return {(m(1, 2) - m(2, 1)) * s, (m(2, 0) - m(0, 2)) * s, (m(0, 1) - m(1, 0)) * s, 0.5f * root};
  }
  static constexpr int kNext[3] = {1, 2, 0};
  int i = 0;
  // Otherwise the component with the largest diagonal element is computed first, which keeps the
  // divisor away from zero. A half turn about the first axis has the diagonal 1, -1, -1: i is 0,
  // root is 2 and x becomes 1. The indices j and k follow i in cyclic order, which keeps the signs
  // right.
  if (m(1, 1) > m(0, 0)) i = 1;
  if (m(2, 2) > m(i, i)) i = 2;
  const int j = kNext[i];
  const int k = kNext[j];
  const float root = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
  const float s = root != 0.0f ? 0.5f / root : 0.0f;
  float q[3];
  q[i] = 0.5f * root;
  q[j] = (m(i, j) + m(j, i)) * s;
  q[k] = (m(i, k) + m(k, i)) * s;
  return {q[0], q[1], q[2], (m(j, k) - m(k, j)) * s};
}

Vector3 QuaternionRotateVector(const Quaternion& q, const Vector3& v) {
  const Vector3 u(q.x, q.y, q.z);
  const float lengthSquared = q.Dot(q);
  // The formula below scales the result by the squared length, which the last step divides out:
  // (0, 0, 0, 2) gives v * 4 / 4. A zero quaternion has no direction, so the vector comes back
  // unchanged.
  if (!(lengthSquared > 0.0f)) return v;
  const Vector3 rotated =
      v * (q.w * q.w - u.Dot(u)) + u * (2.0f * u.Dot(v)) + u.Cross(v) * (2.0f * q.w);
  return rotated * (1.0f / lengthSquared);
}

RotationPosition InterpolateTransform(const RotationPosition& a, const RotationPosition& b,
                                      float t) {
  // The ends are returned as they are, so a key is reproduced exactly, without rounding from the
  // blend.
  if (t == 0.0f || a == b) return a;
  if (t == 1.0f) return b;
  return {QuaternionSlerp(a.rotation, b.rotation, t), a.position + (b.position - a.position) * t};
}

float QuaternionHeadingDegrees(const Quaternion& q) {
  const float radians =
      std::atan2(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.y * q.w + q.z * q.x));
  float degrees = radians * (180.0f / std::numbers::pi_v<float>);
  // atan2 gives -180 to 180, so negative angles move up a turn: -90 becomes 270. A tiny negative
  // angle rounds to exactly 360 after the addition, and the second test brings it to 0.
  if (degrees < 0.0f) degrees += 360.0f;
  if (degrees >= 360.0f) degrees -= 360.0f;
  return degrees;
}

Matrix44 Matrix34To44(const Matrix4& transform) {
  Matrix44 out;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      out(row, column) = AxisElement(transform, row, column);
  }
  out(3, 0) = transform.position.x;
  out(3, 1) = transform.position.y;
  out(3, 2) = transform.position.z;
  // The rest of the fourth column stays 0 from the initialiser, so a point with w = 1 keeps w = 1.
  out(3, 3) = 1.0f;
  return out;
}

// Row r of a * b is the sum of b's rows weighted by a's row r; four lanes
// at a time where the processor has them.
Matrix44 Matrix44Multiply(const Matrix44& a, const Matrix44& b) {
  Matrix44 out;
#if defined(__SSE2__)
  // Unaligned loads and stores are used because the matrix type asks for no more than float
  // alignment. The result is built in a separate object, so a and b may be the same matrix. The
  // terms are added in another order than in the plain loop, so the last bits of the two variants
  // can differ.
  const __m128 b0 = _mm_loadu_ps(b.m), b1 = _mm_loadu_ps(b.m + 4), b2 = _mm_loadu_ps(b.m + 8),
               b3 = _mm_loadu_ps(b.m + 12);
  for (int row = 0; row < 4; ++row) {
    const float* const r = a.m + row * 4;
    const __m128 sum = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(r[0]), b0), _mm_mul_ps(_mm_set1_ps(r[1]), b1)),
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(r[2]), b2), _mm_mul_ps(_mm_set1_ps(r[3]), b3)));
    _mm_storeu_ps(out.m + row * 4, sum);
  }
#else
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column)
      out(row, column) = a(row, 0) * b(0, column) + a(row, 1) * b(1, column) +
                         a(row, 2) * b(2, column) + a(row, 3) * b(3, column);
  }
#endif
  return out;
}

Vector4f TransformVector4(const Matrix44& matrix, const Vector4f& v) {
#if defined(__SSE2__)
  const __m128 sum =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(v.x), _mm_loadu_ps(matrix.m)),
                            _mm_mul_ps(_mm_set1_ps(v.y), _mm_loadu_ps(matrix.m + 4))),
                 _mm_add_ps(_mm_mul_ps(_mm_set1_ps(v.z), _mm_loadu_ps(matrix.m + 8)),
                            _mm_mul_ps(_mm_set1_ps(v.w), _mm_loadu_ps(matrix.m + 12))));
  float lanes[4];
  _mm_storeu_ps(lanes, sum);
  return {lanes[0], lanes[1], lanes[2], lanes[3]};
#else
  const auto column = [&](int c) {
    return v.x * matrix(0, c) + v.y * matrix(1, c) + v.z * matrix(2, c) + v.w * matrix(3, c);
  };
  return {column(0), column(1), column(2), column(3)};
#endif
}

Matrix44 Matrix44Inverse(const Matrix44& matrix) {
  const float* m = matrix.m;
  // Holds the transposed cofactors, which are the inverse times the determinant.
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The first row of the matrix times the first column of the cofactors gives the determinant, so
  // it reuses values already computed. It is not tested for zero: callers pass an invertible
  // matrix.
  const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  const float scale = 1.0f / determinant;
  Matrix44 out;
  for (int i = 0; i < 16; ++i) out.m[i] = inv[i] * scale;
  return out;
}

Matrix44 Matrix44Transpose(const Matrix44& matrix) {
  Matrix44 out;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) out(row, column) = matrix(column, row);
  }
  return out;
}

// Swapping rows and columns inverts a rotation only while its axes are perpendicular and of unit
// length. A scale of 2 would stay 2 instead of becoming 0.5.
Matrix4 InvertRigidTransform(const Matrix4& transform) {
  Matrix4 out;
  out.SetTransposedOrientation(transform);
  return out;
}

Vector3 TransformPointProjective(const Matrix44& matrix, const Vector3& point) {
  const Vector4f v = TransformVector4(matrix, {point.x, point.y, point.z, 1.0f});
  // The w must not be zero. With a matrix from BuildPerspectiveProjection w equals the point's z,
  // so points at z = 0 have no finite projection.
  const float inverse = 1.0f / v.w;
  return {v.x * inverse, v.y * inverse, v.z * inverse};
}

// Points are column vectors here, so a positive angle turns X towards Y: at 90 degrees the first
// column becomes (0, 1, 0), up to rounding.
void RotationZDegrees(RowMatrix34& matrix, float degrees) {
  const float radians = degrees * (std::numbers::pi_v<float> / 180.0f);
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  matrix.m[0][0] = c, matrix.m[0][1] = -s, matrix.m[0][2] = 0.0f;
  matrix.m[1][0] = s, matrix.m[1][1] = c, matrix.m[1][2] = 0.0f;
  matrix.m[2][0] = 0.0f, matrix.m[2][1] = 0.0f, matrix.m[2][2] = 1.0f;
}

Matrix44 BuildOrthographicProjection(float width, float height, float nearPlane, float farPlane) {
  Matrix44 out;
  out(0, 0) = 2.0f / width;
  out(1, 1) = 2.0f / height;
  // For planes at 1 and 5 the scale is 0.25 and the offset -0.25, so z = 1 maps to 0 and z = 5 to
  // 1. The planes must differ.
  out(2, 2) = 1.0f / (farPlane - nearPlane);
  out(3, 2) = -nearPlane / (farPlane - nearPlane);
  out(3, 3) = 1.0f;
  return out;
}

Matrix44 BuildPerspectiveProjection(float verticalFov, float aspect, float nearPlane,
                                    float farPlane) {
  const float s = 1.0f / std::tan(verticalFov * 0.5f);
  Matrix44 out;
  out(0, 0) = s / aspect;
  out(1, 1) = s;
  // Depth reaches [0, 1] only after the division by w, which the 1 in row 2, column 3 sets to z.
  // For planes at 1 and 5 the scale is 1.25 and the offset -1.25: z = 5 gives 5, and 5 / 5 = 1.
  // The field of view is in radians.
  out(2, 2) = farPlane / (farPlane - nearPlane);
  out(3, 2) = -nearPlane * farPlane / (farPlane - nearPlane);
  out(2, 3) = 1.0f;
  return out;
}

Aabb TransformAabb(const Matrix4& transform, const Aabb& box) {
  // Starts from the position and adds, per output axis, the smaller and larger product of each
  // input axis, which gives the exact bounds without visiting eight corners. An element of -2 with
  // the range 1 to 3 gives -2 and -6, so -6 goes to the minimum and -2 to the maximum.
  Aabb out{transform.position, transform.position};
  for (int axis = 0; axis < 3; ++axis) {
    for (int input = 0; input < 3; ++input) {
      const float element = AxisElement(transform, input, axis);
      const float low = element * box.min[input];
      const float high = element * box.max[input];
      out.min[axis] += std::min(low, high);
      out.max[axis] += std::max(low, high);
    }
  }
  return out;
}

Aabb TransformAabbRow(const RowMatrix34& matrix, const Aabb& box) {
  Aabb out;
  for (int axis = 0; axis < 3; ++axis) {
    // The same sums as in TransformAabb, but output axes are rows here, and the translation is the
    // row's fourth element.
    out.min[axis] = out.max[axis] = matrix.m[axis][3];
    for (int input = 0; input < 3; ++input) {
      const float element = matrix.m[axis][input];
      const float low = element * box.min[input];
      const float high = element * box.max[input];
      out.min[axis] += std::min(low, high);
      out.max[axis] += std::max(low, high);
    }
  }
  return out;
}

Aabb ExtendAabbByTransformedBox(const Aabb& box, const Matrix4& transform, const Aabb& other) {
  // The other box is enclosed in an axis-aligned box first, so the result can be larger than the
  // tight bounds of its rotated corners.
  const Aabb moved = TransformAabb(transform, other);
  Aabb out = box;
  for (int axis = 0; axis < 3; ++axis) {
    out.min[axis] = std::min(out.min[axis], moved.min[axis]);
    out.max[axis] = std::max(out.max[axis], moved.max[axis]);
  }
  return out;
}

Aabb ExtendAabbByPoints(const Aabb& box, const void* points, uint32_t count, uint32_t stride) {
  Aabb out = box;
  const auto* bytes = static_cast<const unsigned char*>(points);
  for (uint32_t i = 0; i < count; ++i, bytes += stride) {
    float point[3];
    // Copied out because a stride of any size may leave the floats unaligned. The bytes are read
    // only while i is below count, so a count of 0 returns the box unchanged. A NaN coordinate
    // loses both comparisons and is ignored.
    std::memcpy(point, bytes, sizeof point);
    for (int axis = 0; axis < 3; ++axis) {
      out.min[axis] = std::min(out.min[axis], point[axis]);
      out.max[axis] = std::max(out.max[axis], point[axis]);
    }
  }
  return out;
}

EnginePlane PlaneFromPoints(const Vector3& a, const Vector3& b, const Vector3& c) {
  EnginePlane plane;
  // The order of the points sets the side the normal faces: (0,0,0), (1,0,0), (0,1,0) give
  // (0,0,-1), and swapping b and c turns it round.
  plane.normal = UnitOrZero((c - a).Cross(b - a));
  plane.distance = plane.normal.Dot(a);
  plane.extra = 0;
  return plane;
}

Vector3 ProjectPointOnPlane(const EnginePlane& plane, const Vector3& point) {
  // Removes the signed distance from the plane, which needs a unit normal. With normal (0,0,1) and
  // distance 2, a point at z = 5 moves by 3 to z = 2. A zero normal leaves the point where it is.
  return point - plane.normal * (plane.normal.Dot(point) - plane.distance);
}

Vector3 PerpendicularVector(const Vector3& v) {
  // Crosses with an axis that v is not close to, given a v of about unit length. If x and z are
  // both at least 0.5 in size, y is at most about 0.71, so the Y axis is not parallel to v either.
  if (std::fabs(v.x) < 0.5f) return v.Cross({1.0f, 0.0f, 0.0f});
  if (std::fabs(v.z) < 0.5f) return v.Cross({0.0f, 0.0f, 1.0f});
  return v.Cross({0.0f, 1.0f, 0.0f});
}

void BasisFromDirection(const Vector3& direction, Vector3 basis[3]) {
  // The helper axis is the one of Y and Z that the direction leans to less, so the cross product
  // vanishes only for a zero direction. (1,0,0) takes Z and gives (0,-1,0), then (0,0,-1). The
  // direction is stored without normalising and must not refer to basis[1], which is written
  // before its last use.
  const Vector3 world =
      std::fabs(direction.y) >= std::fabs(direction.z) ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  basis[0] = direction;
  basis[1] = UnitOrZero(direction.Cross(world));
  basis[2] = UnitOrZero(direction.Cross(basis[1]));
}

float ParseFloatText(const char*& cursor) {
  // Works on a local cursor and stores it at the end. Text without a number gives 0, with the
  // cursor moved past white space and a sign only. "12.5e1" is read as 12, then 12.5, then 125.
  const char* at = cursor;
  while (IsWhiteSpace(*at)) ++at;
  float sign = 1.0f;
  if (*at == '-' || *at == '+') {
    if (*at == '-') sign = -1.0f;
    ++at;
  }
  float value = 0.0f;
  for (; IsDigit(*at); ++at) value = value * 10.0f + static_cast<float>(*at - '0');
  if (*at == '.') {
    ++at;
    float weight = 0.1f;
    for (; IsDigit(*at); ++at) {
      value += static_cast<float>(*at - '0') * weight;
      weight *= 0.1f;
    }
  }
  if (*at == 'e' || *at == 'E') {
    ++at;
    bool negative = false;
    if (*at == '-' || *at == '+') {
      negative = *at == '-';
      ++at;
    }
    int32_t exponent = 0;
    // Digits past the point where the answer is settled are read, not counted.
    for (; IsDigit(*at); ++at) {
      // Counting stops once the exponent is above 64, so it never exceeds 649 and cannot overflow,
      // however many digits follow.
      if (exponent <= kLargestDecimalExponent) exponent = exponent * 10 + (*at - '0');
    }
    // Zero stays zero whatever the exponent; otherwise "0e99" would become infinity, and "0e50"
    // NaN from 0 times an infinite power.
    if (value != 0.0f) {
      if (exponent > kLargestDecimalExponent) {
        value = negative ? 0.0f : INFINITY;
      } else {
        float power = 1.0f;
        // From 39 on the power itself overflows to infinity, which makes the product infinite and
        // the quotient 0.
        for (int32_t i = 0; i < exponent; ++i) power *= 10.0f;
        value = negative ? value / power : value * power;
      }
    }
  }
  cursor = at;
  return sign * value;
}

namespace {

// Reads up to count numbers, stepping over one white-space character after
// each; the cursor never passes the terminator.
void ReadNumbers(const char* text, float* out, int count) {
  if (text == nullptr) return;
  const char* cursor = text;
  for (int i = 0; i < count; ++i) {
    out[i] = ParseFloatText(cursor);
    // The end of the text leaves the remaining numbers at the caller's zeros: "1 2" read as three
    // numbers gives 1, 2, 0. Numbers must be separated by white space; the parser does not move
    // past a comma, so "1,2,3" gives 1, 0, 0.
    if (*cursor == '\0') break;
    if (IsWhiteSpace(*cursor)) ++cursor;
  }
}

}  // namespace

Vector2f TextToVector2(const char* text) {
  // Zeroed first, because ReadNumbers writes nothing for a null text and may stop early. The two
  // readers below rely on the same.
  float v[2] = {};
  ReadNumbers(text, v, 2);
  return {v[0], v[1]};
}

Vector3 TextToVector3(const char* text) {
  float v[3] = {};
  ReadNumbers(text, v, 3);
  return {v[0], v[1], v[2]};
}

Vector4f TextToVector4(const char* text) {
  float v[4] = {};
  ReadNumbers(text, v, 4);
  return {v[0], v[1], v[2], v[3]};
}

}  // namespace zrn
