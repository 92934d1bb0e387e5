#pragma once
// In-place sort of arrays of 4-byte elements (ints, floats, handles) with a
// comparison function that answers below, at or above 0 like strcmp. A
// quicksort on the middle element with the smaller part sorted first, and
// insertion for ranges of at most 16 elements. Not stable; runs of equal
// keys are split evenly, so they cost no more than distinct keys.

using QSortCompare = int (*)(const void* a, const void* b);
using QSortCompareContext = int (*)(const void* a, const void* b, void* context);

void QSort(void* elements, int count, QSortCompare compare);
void QSort(void* elements, int count, QSortCompareContext compare, void* context);
