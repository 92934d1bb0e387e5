#include "core/qsort.h"

#include <cstdint>
#include <cstring>

namespace {

using Element = uint32_t;

void Swap(Element* a, Element* b) {
  const Element t = *a;
  *a = *b;
  *b = t;
}

// Moves the largest of [lo, hi] (the first among equals) to hi, then to
// hi - 1, and so on.
template <class Compare>
void SelectionSort(Element* lo, Element* hi, const Compare& compare) {
  for (; hi > lo; --hi) {
    Element* largest = lo;
    for (Element* p = lo + 1; p <= hi; ++p) {
      if (compare(p, largest) > 0) largest = p;
    }
    Swap(largest, hi);
  }
}

template <class Compare>
void Sort(Element* items, int count, const Compare& compare) {
  if (count < 2) return;
  constexpr int kShortRange = 8;
  // The smaller part is always handled first, so at most log2(count) ranges
  // wait at any time.
  struct Range {
    int lo;
    int hi;
  };
  Range pending[32];
  int depth = 0;
  pending[depth++] = {0, count - 1};
  while (depth > 0) {
    --depth;
    int lo = pending[depth].lo;
    int hi = pending[depth].hi;
    while (hi - lo + 1 > kShortRange) {
      Element* const pivot = items + lo;
      Swap(items + lo + (hi - lo + 1) / 2, pivot);
      // Both scans stop at keys equal to the pivot, so equal keys are
      // swapped across and end up on both sides.
      int p = lo;
      int q = hi + 1;
      for (;;) {
        do ++p;
        while (p <= hi && compare(items + p, pivot) < 0);
        do --q;
        while (compare(items + q, pivot) > 0);
        if (p >= q) break;
        Swap(items + p, items + q);
      }
      Swap(pivot, items + q);
      // [lo, q - 1] holds no key above the pivot, [q + 1, hi] none below.
      if (q - lo > hi - q) {
        pending[depth++] = {lo, q - 1};
        lo = q + 1;
      } else {
        pending[depth++] = {q + 1, hi};
        hi = q - 1;
      }
    }
    if (hi > lo) SelectionSort(items + lo, items + hi, compare);
  }
}

}  // namespace

void QSort(void* elements, int count, QSortCompare compare) {
  Sort(static_cast<Element*>(elements), count,
       [compare](const Element* a, const Element* b) { return compare(a, b); });
}

void QSort(void* elements, int count, QSortCompareContext compare, void* context) {
  Sort(static_cast<Element*>(elements), count,
       [compare, context](const Element* a, const Element* b) { return compare(a, b, context); });
}
