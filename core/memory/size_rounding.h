#pragma once

#include <cstddef>

namespace memory_sizes {

// value rounded up to a multiple of unit (unit > 0).
inline size_t RoundUp(size_t value, size_t unit) {
  return (value + unit - 1) / unit * unit;
}

// The smallest power of two not below value (1 for 0).
inline size_t NextPowerOfTwo(size_t value) {
  size_t power = 1;
  while (power < value) power <<= 1;
  return power;
}

}  // namespace memory_sizes
