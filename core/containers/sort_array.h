#pragma once
// In-place ascending sort of short arrays of pointers or handles: a quicksort
// that takes the middle element as pivot, keeps the larger part of each split
// on a small explicit stack while it goes on with the smaller one, and sorts
// ranges of at most 8 elements by moving the largest to the end. Not stable.
// compare (a, b) answers below, at or above 0 like strcmp.

#include <utility>

namespace sort_array_detail {

template <class T, class Compare>
void SortShortRange(T* first, T* last, Compare& compare) {
  while (last > first) {
    T* largest = first;
    for (T* item = first + 1; item <= last; ++item) {
      if (compare(*item, *largest) > 0) largest = item;
    }
    std::swap(*largest, *last);
    --last;
  }
}

}  // namespace sort_array_detail

template <class T, class Compare>
void SortArray(T* items, int count, Compare compare) {
  if (count < 2) return;
  constexpr int kShortRange = 8;
  // The smaller part is always sorted first, so the stack never holds more
  // than log2(count) ranges.
  struct Range {
    T* first;
    T* last;
  };
  Range pending[32];
  int depth = 0;
  T* first = items;
  T* last = items + count - 1;
  for (;;) {
    if (last - first + 1 <= kShortRange) {
      sort_array_detail::SortShortRange(first, last, compare);
      if (depth == 0) return;
      --depth;
      first = pending[depth].first;
      last = pending[depth].last;
      continue;
    }
    std::swap(*first, first[(last - first) / 2]);
    T* low = first;
    T* high = last + 1;
    for (;;) {
      do ++low;
      while (low <= last && compare(*low, *first) <= 0);
      do --high;
      while (high > first && compare(*high, *first) >= 0);
      if (high < low) break;
      std::swap(*low, *high);
    }
    std::swap(*first, *high);
    // [first, high - 1] holds no element above the pivot, [low, last] none below.
    if (high - 1 - first >= last - low) {
      if (first < high - 1) pending[depth++] = {first, high - 1};
      first = low;
    } else {
      if (low < last) pending[depth++] = {low, last};
      last = high - 1;
    }
    if (first >= last) {
      if (depth == 0) return;
      --depth;
      first = pending[depth].first;
      last = pending[depth].last;
    }
  }
}

template <class T, class Compare>
void SortPointerArray(T** items, int count, Compare compare) {
  SortArray(items, count, compare);
}
