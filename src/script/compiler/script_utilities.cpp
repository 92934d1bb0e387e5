/*
 * Answers bit and sorted-table queries without keeping any state; both searches halve the
 * half-open range from low to high until it is empty, differing in how they treat an entry equal
 * to the key.
 */
#include "src/script/compiler/script_utilities.h"

#include <bit>

namespace zrn {

int BitIndexOfPowerOfTwo(uint32_t value) {
  return std::has_single_bit(value) ? std::countr_zero(value) : -1;
}

bool SortedArrayFindIndex(const uint32_t* keys, uint32_t count, uint32_t key, uint32_t& position) {
  uint32_t low = 0;
  uint32_t high = count;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (keys[middle] < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  position = low;
  return low < count && keys[low] == key;
}

int32_t FindRangeIndex(const uintptr_t* starts, uint32_t count, uintptr_t key) {
  uint32_t low = 0;
  uint32_t high = count;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (starts[middle] <= key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // low now counts the starts not above key: starts 10 and 20 with key 15 give 1 - 1 = 0.
  return static_cast<int32_t>(low) - 1;
}

}  // namespace zrn
