#pragma once
// Scalar helpers shared by the vector, matrix and quaternion types.

#include <cmath>

inline constexpr float kPi = 3.14159265358979323846f;
// A squared length at or below this (the smallest normal float) counts as zero.
inline constexpr float kTinySquaredLength = 1.17549435e-38f;

// 1 / sqrt(x) from the processor's reciprocal square-root estimate refined by
// one Newton step (about 23 bits). Lengths and normalizations use it.
inline float FastInvSqrt(float x) {
#if defined(__SSE__)
  typedef float Float4 __attribute__((vector_size(16)));
  const Float4 estimate = __builtin_ia32_rsqrtss(Float4{x, 0.0f, 0.0f, 0.0f});
  const float a = estimate[0];
#else
  const float a = 1.0f / std::sqrt(x);
#endif
  return 0.5f * a * (3.0f - x * a * a);
}

// a - b wrapped into [-pi, pi].
float AngleDifference(float a, float b);

// 1 for a positive x, -1 for a negative one, 0 for a zero of either sign
// and for a NaN.
inline float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// y0 at or below x0, y1 at or above x1, linear in between.
inline float Interpolate(float x, float x0, float x1, float y0, float y1) {
  if (x <= x0) return y0;
  if (x >= x1) return y1;
  return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

// a * 2^p.
float ScaleByPowerOfTwo(float a, int p);

// False for an infinity ("Non-finite number") or a NaN ("Invalid number"),
// after writing that to the report log.
bool IsFiniteNumber(float x);
