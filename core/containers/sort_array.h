#pragma once
// In-place ascending sort of short arrays of pointers, handles or plain
// values: a quicksort that takes the middle element as pivot, keeps the
// larger part of each split on a small explicit stack while it goes on with
// the smaller one, and sorts ranges of at most 16 elements by insertion. Not
// stable; runs of equal keys are split evenly, so they cost no more than
// distinct keys. compare (a, b) answers below, at or above 0 like strcmp.

#include <utility>

namespace sort_array_detail {

// Sorts [first, last] by insertion: each element moves left past the larger
// ones before it, so equal keys keep their order and a sorted range costs one
// comparison per element.
template <class T, class Compare>
void SortShortRange(T* first, T* last, Compare& compare) {
  for (T* next = first + 1; next <= last; ++next) {
    if (compare(next[-1], *next) <= 0) continue;
    T moving = std::move(*next);
    T* hole = next;
    do {
      *hole = std::move(hole[-1]);
      --hole;
    } while (hole > first && compare(hole[-1], moving) > 0);
    *hole = std::move(moving);
  }
}

}  // namespace sort_array_detail

template <class T, class Compare>
void SortArray(T* items, int count, Compare compare) {
  if (count < 2) return;
  constexpr int kShortRange = 16;
  // The smaller part is always handled first, so at most log2(count) ranges
  // wait at any time.
  struct Range {
    T* first;
    T* last;
  };
  Range pending[32];
  int depth = 0;
  pending[depth++] = {items, items + count - 1};
  while (depth > 0) {
    --depth;
    T* first = pending[depth].first;
    T* last = pending[depth].last;
    while (last - first + 1 > kShortRange) {
      std::swap(*first, first[(last - first + 1) / 2]);
      // Both scans stop at keys equal to the pivot, so equal keys are swapped
      // across and end up on both sides.
      T* low = first;
      T* high = last + 1;
      for (;;) {
        do ++low;
        while (low <= last && compare(*low, *first) < 0);
        do --high;
        while (compare(*high, *first) > 0);
        if (low >= high) break;
        std::swap(*low, *high);
      }
      std::swap(*first, *high);
      // [first, high - 1] holds no key above the pivot, [high + 1, last] none below.
      if (high - first > last - high) {
        pending[depth++] = {first, high - 1};
        first = high + 1;
      } else {
        pending[depth++] = {high + 1, last};
        last = high - 1;
      }
    }
    if (last > first) sort_array_detail::SortShortRange(first, last, compare);
  }
}

template <class T, class Compare>
void SortPointerArray(T** items, int count, Compare compare) {
  SortArray(items, count, compare);
}
