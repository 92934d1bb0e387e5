#pragma once
// The order of a ray's hits as "Raycast" answers them: by the fraction of
// the tested segment at which each object was hit, largest first, so that
// the farthest hit comes first; equal fractions keep no particular order.
// An in-place quicksort with an explicit stack of at most 30 ranges (the
// larger part is pushed, the smaller one sorted next, so the stack never
// holds more than log2 of the count); ranges of at most 8 records are
// finished by repeatedly moving the largest to the front.

#include <cstddef>
#include <span>
#include <utility>

namespace game {

inline constexpr size_t kRaycastSortStackRanges = 30;
inline constexpr size_t kRaycastSortSelectionRange = 8;

// fraction(record) gives a record's fraction of the segment.
template <typename Record, typename Fraction>
void SortRaycastHits(std::span<Record> hits, Fraction fraction) {
  struct Range {
    size_t first;
    size_t last;  // inclusive
  };
  if (hits.size() < 2) return;
  // Moves the largest left of the range to its front, one place at a time.
  const auto bySelection = [&](const Range& part) {
    for (size_t at = part.first; at < part.last; ++at) {
      size_t largest = at;
      for (size_t n = at + 1; n <= part.last; ++n) {
        if (fraction(hits[n]) > fraction(hits[largest])) largest = n;
      }
      if (largest != at) std::swap(hits[at], hits[largest]);
    }
  };
  Range stack[kRaycastSortStackRanges];
  size_t depth = 0;
  Range range{0, hits.size() - 1};
  while (true) {
    if (range.last - range.first + 1 <= kRaycastSortSelectionRange) {
      bySelection(range);
      if (depth == 0) return;
      range = stack[--depth];
      continue;
    }
    // The middle record's fraction divides the range: larger ones before,
    // smaller ones after.
    const auto pivot = fraction(hits[range.first + (range.last - range.first) / 2]);
    size_t low = range.first;
    size_t high = range.last;
    while (low <= high) {
      while (fraction(hits[low]) > pivot) ++low;
      while (fraction(hits[high]) < pivot) --high;
      if (low <= high) {
        std::swap(hits[low], hits[high]);
        ++low;
        if (high == 0) break;
        --high;
      }
    }
    Range left{range.first, high};
    Range right{low, range.last};
    const bool leftEmpty = high < range.first || high == static_cast<size_t>(-1);
    const bool rightEmpty = low > range.last;
    if (leftEmpty && rightEmpty) {
      if (depth == 0) return;
      range = stack[--depth];
      continue;
    }
    if (leftEmpty) {
      range = right;
      continue;
    }
    if (rightEmpty) {
      range = left;
      continue;
    }
    // The larger part waits; the smaller one is sorted next.
    const size_t leftSize = left.last - left.first + 1;
    const size_t rightSize = right.last - right.first + 1;
    if (leftSize > rightSize) std::swap(left, right);
    if (depth < kRaycastSortStackRanges) {
      stack[depth++] = right;
    } else {
      // Only past 2^30 records: the larger part is finished by selection.
      bySelection(right);
    }
    range = left;
  }
}

}  // namespace game
