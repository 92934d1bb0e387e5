#pragma once
// The operations both graph expression forms share: the constants 0-3 and
// the arithmetic, comparisons, random draws, ranges and clamps 7-94. What
// an operation reads of its graph (values, commands, times) differs between
// the forms and stays with each interpreter.

#include <array>
#include <cmath>
#include <cstdint>

namespace zrn::anim_expr_arithmetic {

// A bool travels as the int32 0 or 1, so that reading it is defined
// whatever an unchecked operand held.
union Word {
  int32_t i;
  float f;
};

inline Word Int(int32_t value) {
  Word word{};
  word.i = value;
  return word;
}
inline Word Float(float value) {
  Word word{};
  word.f = value;
  return word;
}
inline Word Bool(bool value) { return Int(value ? 1 : 0); }

// Wrapping int32 arithmetic: overflow is no fault of the interpreter's.
inline int32_t Wrap(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
inline int32_t Divide(int32_t a, int32_t b) {
  if (b == 0) return 2147483647;
  if (a == INT32_MIN && b == -1) return INT32_MIN;
  return a / b;
}
// An unordered compare's zero flag: NaN counts as equal.
inline bool FloatEqual(float a, float b) { return a == b || std::isnan(a) || std::isnan(b); }

// round-to-nearest(x) clamped to lo..hi, computed without an out-of-range
// conversion.
inline int32_t RoundClamped(double x, int64_t lo, int64_t hi) {
  double rounded = std::nearbyint(x);
  if (!(rounded == rounded)) rounded = 0.0;
  int64_t value = rounded < -9.0e18   ? INT64_MIN / 2
                  : rounded > 9.0e18 ? INT64_MAX / 2
                                     : static_cast<int64_t>(rounded);
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return static_cast<int32_t>(value);
}

template <typename Number>
Number Clamp(Number x, Number lo, Number hi) {
  if (!(x > lo)) return lo;
  if (x >= hi) return hi;
  return x;
}

// Whether the operation is one of the shared ones.
constexpr bool IsShared(uint8_t op) { return op <= 3 || (op >= 7 && op <= 94); }

// The shared operation op on its operands; random() draws one float in
// [0, 1). An operation that is not shared answers zero. Always inlined: an
// interpreter that dispatches on a constant operation gets only that case.
template <typename Random>
[[gnu::always_inline]] inline Word Apply(uint8_t op, const std::array<Word, 3>& w, Random&& random) {
  switch (op) {
    case 0: return Float(static_cast<float>(w[0].i));
    case 1: return Bool(w[0].i != 0);
    case 2: return Int(w[0].i);
    case 3: return Float(w[0].f);
    case 7: return Int(Wrap(-static_cast<int64_t>(w[0].i)));
    case 8: return Float(-w[0].f);
    case 9: return Bool(w[0].i == 0);
    case 10: case 11: return Int(Wrap(int64_t{w[0].i} + w[1].i));
    case 12: case 13: return Float(w[0].f + w[1].f);
    case 14: case 15: return Int(Wrap(int64_t{w[0].i} * w[1].i));
    case 16: case 17: return Float(w[0].f * w[1].f);
    case 18: case 19: case 20: return Int(Wrap(int64_t{w[0].i} - w[1].i));
    case 21: case 22: case 23: return Float(w[0].f - w[1].f);
    case 24: case 25: case 26: return Int(Divide(w[0].i, w[1].i));
    case 27: case 28: case 29: return Float(w[0].f / w[1].f);
    case 30: case 31: case 32: return Bool(w[0].i < w[1].i);
    case 33: case 34: case 35: return Bool(w[0].f < w[1].f);
    case 36: case 37: case 38: return Bool(w[0].i <= w[1].i);
    case 39: case 40: case 41: return Bool(w[0].f <= w[1].f);
    case 42: return Bool(w[0].i != 0 && w[1].i != 0);
    case 43: return Bool(w[0].i != 0 || w[1].i != 0);
    case 44: return Bool((w[0].i != 0) == (w[1].i != 0));
    case 45: case 46: return Bool(w[0].i == w[1].i);
    case 47: case 48: return Bool(FloatEqual(w[0].f, w[1].f));
    case 49: return Bool((w[0].i != 0) != (w[1].i != 0));
    case 50: case 51: return Bool(w[0].i != w[1].i);
    case 52: case 53: return Bool(!FloatEqual(w[0].f, w[1].f));
    case 54: return Int(w[0].i < 0 ? Wrap(-static_cast<int64_t>(w[0].i)) : w[0].i);
    case 55: return Float(std::fabs(w[0].f));
    case 56: return Float(std::sin(w[0].f));
    case 57: return Float(std::cos(w[0].f));
    case 58: return Float(random());
    case 59: case 60: {
      const double r = random();
      const int64_t top = int64_t{w[0].i} - 1 < 0 ? 0 : int64_t{w[0].i} - 1;
      return Int(RoundClamped(r * w[0].i - 0.5, 0, top));
    }
    case 61: case 62: return Float(random() * w[0].f);
    case 63: case 64: case 65: case 66: {
      const int32_t lo = w[0].i;
      const int32_t hi = w[1].i;
      const double r = random();
      const int64_t top = int64_t{hi} - 1 < lo ? lo : int64_t{hi} - 1;
      return Int(RoundClamped(lo + std::nearbyint(r * (static_cast<double>(hi) - lo) - 0.5), lo, top));
    }
    case 67: case 68: case 69: case 70: {
      const float r = random();
      return Float(w[0].f + r * (w[1].f - w[0].f));
    }
    case 71: case 72: case 73: case 74: return Bool(w[1].i <= w[0].i && w[0].i <= w[2].i);
    case 75: case 76: case 77: case 78: return Bool(w[1].f <= w[0].f && w[0].f <= w[2].f);
    case 79: case 80: return Int(w[0].i < w[1].i ? w[0].i : w[1].i);
    case 81: case 82: return Float(w[0].f >= w[1].f ? w[1].f : w[0].f);
    case 83: case 84: return Int(w[0].i > w[1].i ? w[0].i : w[1].i);
    case 85: case 86: return Float(w[0].f > w[1].f ? w[0].f : w[1].f);
    case 87: case 88: case 89: case 90: return Int(Clamp(w[0].i, w[1].i, w[2].i));
    case 91: case 92: case 93: case 94: return Float(Clamp(w[0].f, w[1].f, w[2].f));
    default: return Word{};
  }
}

}  // namespace zrn::anim_expr_arithmetic
