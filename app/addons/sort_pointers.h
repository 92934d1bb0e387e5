#pragma once
// The in-place sort of the start-up lists and the comparisons of addon file
// names.

#include <utility>

// Sorts items[0, count) ascending by compare (negative, zero or positive).
// A quicksort with the middle element as pivot; ranges of at most 8 items are
// sorted by selection, and the larger part of every split waits on a stack
// of 30 ranges while the smaller part goes on, which the halving guarantees
// is enough. Equal items keep no defined order.
template <class T, class Compare>
void SortPointers(T* items, int count, Compare compare) {
  if (count < 2) return;
  struct Range {
    int low;
    int high;
  };
  Range stack[30];
  int pending = 0;
  int low = 0;
  int high = count - 1;
  for (;;) {
    while (high - low + 1 > 8) {
      std::swap(items[low], items[low + (high - low + 1) / 2]);
      int left = low;
      int right = high + 1;
      for (;;) {
        do ++left; while (left <= high && compare(items[left], items[low]) <= 0);
        do --right; while (right > low && compare(items[right], items[low]) >= 0);
        if (right < left) break;
        std::swap(items[left], items[right]);
      }
      std::swap(items[low], items[right]);
      // The pivot is in place; the larger side waits.
      if (right - 1 - low >= high - right - 1) {
        if (low < right - 1) stack[pending++] = Range{low, right - 1};
        low = right + 1;
      } else {
        if (right + 1 < high) stack[pending++] = Range{right + 1, high};
        high = right - 1;
      }
    }
    for (int end = high; end > low; --end) {
      int greatest = low;
      for (int i = low + 1; i <= end; ++i) {
        if (compare(items[i], items[greatest]) > 0) greatest = i;
      }
      std::swap(items[greatest], items[end]);
    }
    if (pending == 0) return;
    --pending;
    low = stack[pending].low;
    high = stack[pending].high;
  }
}

// Compares [a, aEnd) with [b, bEnd) byte by byte with A to Z lowered; a range
// that has ended counts as a 0 byte. The difference of the first unequal
// bytes (unsigned), 0 when both end together.
int CompareRangeNoCase(const char* a, const char* aEnd, const char* b, const char* bEnd);

// Orders two file paths by their folder part: the text up to and including
// the last '\' (or '/'), else the drive prefix "X:", else nothing.
int CompareAddonFolders(const char* a, const char* b);
