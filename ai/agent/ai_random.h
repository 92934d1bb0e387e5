#pragma once
// The AI's random draws from the program-wide generator: an index among n
// (the nearest integer to r * n - 0.5, clamped), a value between two
// bounds (a + r * (b - a)) and a choice by weights.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/random/random_generator.h"

namespace zrn {

// 0 when count is 0.
inline size_t AIRandomIndex(size_t count) {
  if (count == 0) return 0;
  const long drawn = std::lround(RandomFloat() * static_cast<float>(count) - 0.5f);
  return static_cast<size_t>(std::clamp<long>(drawn, 0, static_cast<long>(count) - 1));
}

inline float AIRandomBetween(float low, float high) { return low + RandomFloat() * (high - low); }

// The index of a weight drawn in proportion to the weights: an index among
// their sum falls into the weight whose share of 0 .. sum - 1 holds it.
// None when no weight is positive; weights below 0 count as 0.
inline std::optional<size_t> AIDrawWeighted(std::span<const int32_t> weights) {
  int64_t total = 0;
  for (const int32_t weight : weights) total += std::max<int32_t>(weight, 0);
  if (total <= 0) return std::nullopt;
  int64_t c = static_cast<int64_t>(AIRandomIndex(static_cast<size_t>(total)));
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] <= 0) continue;
    c -= weights[i];
    if (c < 0) return i;
  }
  return std::nullopt;
}

}  // namespace zrn
