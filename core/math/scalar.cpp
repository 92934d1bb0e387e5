/*
 * Wraps angle differences, scales by powers of two and logs non-finite numbers.
 */
#include "core/math/scalar.h"

#include "core/diagnostics.h"

float AngleDifference(float a, float b) {
  float d = a - b;
  if (std::fabs(d) <= kPi) return d;
  constexpr float kTwoPi = 2.0f * kPi;
  const float turns = d / kTwoPi;
  // For d = 1.5 pi, turns is 0.75 and rint(0.25) is 0; the next line then gives -0.5 pi.
  d = (turns - std::rint(turns - 0.5f)) * kTwoPi;
  if (d > kPi) d -= kTwoPi;
  if (d < -kPi) d += kTwoPi;
  return d;
}

float ScaleByPowerOfTwo(float a, int p) {
  return a * std::exp2(static_cast<float>(p));
}

bool IsFiniteNumber(float x) {
  if (std::isinf(x)) {
    LstF("Non-finite number %g", static_cast<double>(x));
    return false;
  }
  if (std::isnan(x)) {
    LstF("Invalid number %g", static_cast<double>(x));
    return false;
  }
  return true;
}
