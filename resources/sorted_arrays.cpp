/*
 * Both searches halve the range from low up to but not including high until the key is met or the
 * range is empty. Among equal entries they may answer any one.
 */
#include "resources/sorted_arrays.h"

#include <cstring>

namespace zrn {

bool SortedArrayFindIndex64(std::span<const uint64_t> values, uint64_t key, uint32_t& index) {
  size_t low = 0;
  size_t high = values.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (values[middle] == key) {
      index = static_cast<uint32_t>(middle);
      return true;
    }
    if (values[middle] < key)
      low = middle + 1;
    else
      high = middle;
  }
  // For 10, 20, 30 and key 25, low moves to 2, then high drops to 2: index 2, before the 30.
  index = static_cast<uint32_t>(low);
  return false;
}

int32_t SortedFindByName(std::span<const NamedValue> pairs, const char* key) {
  const auto compare = [](const char* a, const char* b) {
    // Also covers two nulls, so strcmp never receives one.
    if (a == b) return 0;
    if (a == nullptr) return -1;
    if (b == nullptr) return 1;
    return std::strcmp(a, b);
  };
  size_t low = 0;
  size_t high = pairs.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const int order = compare(pairs[middle].text, key);
    if (order == 0) return static_cast<int32_t>(middle);
    if (order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return -1;
}

}  // namespace zrn
