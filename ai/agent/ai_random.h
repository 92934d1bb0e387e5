#pragma once
// The AI's random draws from the program-wide generator: an index among n
// (the nearest integer to r * n - 0.5, clamped) and a value between two
// bounds (a + r * (b - a)).

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/random/random_generator.h"

namespace zrn {

// 0 when count is 0.
inline size_t AIRandomIndex(size_t count) {
  if (count == 0) return 0;
  const long drawn = std::lround(RandomFloat() * static_cast<float>(count) - 0.5f);
  return static_cast<size_t>(std::clamp<long>(drawn, 0, static_cast<long>(count) - 1));
}

inline float AIRandomBetween(float low, float high) { return low + RandomFloat() * (high - low); }

}  // namespace zrn
