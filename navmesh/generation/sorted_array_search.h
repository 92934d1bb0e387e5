#pragma once
// The search of a sorted array of 32-bit keys that the door sets keep their
// member lists with.

#include <cstdint>

namespace zrn {

// Whether the key is in the sorted array. The index is where the key keeps
// the order on a miss (0 for an empty array or a key below the first, the
// count for one above the last); on a hit it holds the search's low bound
// at that moment, not necessarily the position found.
inline bool SortedArrayFindIndex32(const int32_t* keys, int32_t count, int32_t key, int32_t& index) {
  index = 0;
  if (count <= 0 || key < keys[0]) return false;
  if (key > keys[count - 1]) {
    index = count;
    return false;
  }
  int32_t low = 0;
  int32_t high = count - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    if (key < keys[middle]) {
      high = middle - 1;
    } else if (key > keys[middle]) {
      low = middle + 1;
      index = low;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace zrn
