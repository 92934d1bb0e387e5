#include "engine/interpolators.h"

namespace {

// a * wa + b * wb over all twelve floats.
Matrix4 Weighted(const Matrix4& a, float wa, const Matrix4& b, float wb) {
  Matrix4 result;
  result.Scale(a, wa);
  result.AddScaled(b, wb);
  return result;
}

Matrix4 Difference(const Matrix4& a, const Matrix4& b) {
  Matrix4 result;
  result.Subtract(a, b);
  return result;
}

Matrix4 Zero() {
  Matrix4 zero;
  zero.SetZero();
  return zero;
}

}  // namespace

size_t InterpolationSegment(std::span<const float> times, float t) {
  size_t i = 0;
  // "t > times[i]" is false for a time that is no number: the first key.
  while (i < times.size() && t > times[i]) ++i;
  // At a time several keys share, the last of them.
  if (i < times.size() && t == times[i]) {
    while (i + 1 < times.size() && times[i + 1] == t) ++i;
  }
  return i;
}

InterpolatorLinear::InterpolatorLinear(std::span<const Matrix4> keys, std::span<const float> times)
    : keys_(keys), times_(times) {}

void InterpolatorLinear::Evaluate(Matrix4& result, float time) const {
  const size_t i = InterpolationSegment(times_, time);
  if (i == 0 || i == times_.size() || time == times_[i]) {
    result = keys_[i == times_.size() ? i - 1 : i];
    return;
  }
  const float x = (times_[i] - time) / (times_[i] - times_[i - 1]);
  result = Weighted(keys_[i - 1], x, keys_[i], 1.0f - x);
}

InterpolatorSpline::InterpolatorSpline(std::span<const Matrix4> keys, std::span<const float> times)
    : keys_(keys), times_(times), second_(times.size(), Zero()) {
  const size_t n = times.size();
  if (n < 3) return;
  // Rows a M[j-1] + b M[j] + c M[j+1] = r for the inner keys, the first
  // and the last M = 0; forward elimination keeps each row's c and r
  // divided by its pivot.
  std::vector<float> c(n, 0.0f);
  std::vector<Matrix4> r(n, Zero());
  for (size_t j = 1; j + 1 < n; ++j) {
    const float left = times[j] - times[j - 1];
    const float right = times[j + 1] - times[j];
    // A key on a segment of no length (or with times out of order) keeps
    // its second derivative at zero.
    if (!(left > 0.0f) || !(right > 0.0f)) continue;
    const float a = left / 6.0f;
    const float b = (times[j + 1] - times[j - 1]) / 3.0f;
    const Matrix4 rhs = Weighted(Difference(keys[j + 1], keys[j]), 1.0f / right,
                                 Difference(keys[j], keys[j - 1]), -1.0f / left);
    const float pivot = b - a * c[j - 1];
    c[j] = (right / 6.0f) / pivot;
    r[j] = Weighted(rhs, 1.0f / pivot, r[j - 1], -a / pivot);
  }
  for (size_t j = n - 2; j >= 1; --j) second_[j] = Weighted(r[j], 1.0f, second_[j + 1], -c[j]);
}

void InterpolatorSpline::Evaluate(Matrix4& result, float time) const {
  const size_t i = InterpolationSegment(times_, time);
  if (i == 0 || i == times_.size() || time == times_[i]) {
    result = keys_[i == times_.size() ? i - 1 : i];
    return;
  }
  const float h = times_[i] - times_[i - 1];
  const float b = (time - times_[i - 1]) / h;
  const float a = (times_[i] - time) / h;
  result = Weighted(keys_[i - 1], a, keys_[i], b);
  const float scale = h * h / 6.0f;
  result.AddScaled(second_[i - 1], (a * a * a - a) * scale);
  result.AddScaled(second_[i], (b * b * b - b) * scale);
}

Matrix3 UnnormalisedQuaternionMatrix(const Quaternion& q) {
  const float x = q.x;
  const float y = q.y;
  const float z = q.z;
  const float w = q.w;
  return Matrix3{{x * x + w * w - y * y - z * z, 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y,
                  2 * w * z + 2 * x * y, w * w - x * x + y * y - z * z, 2 * y * z - 2 * w * x,
                  2 * x * z - 2 * w * y, 2 * w * x + 2 * y * z, w * w - x * x - y * y + z * z}};
}
