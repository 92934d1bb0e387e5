/*
 * Both sorts treat the array as 32-bit words and pass the callback element addresses, which may
 * point at a temporary copy, so it must not derive positions from them.
 */
#include "core/containers/qsort.h"

#include <cstdint>

#include "core/containers/sort_array.h"

void QSort(void* elements, int count, QSortCompare compare) {
  SortArray(static_cast<uint32_t*>(elements), count,
            [compare](const uint32_t& a, const uint32_t& b) { return compare(&a, &b); });
}

void QSort(void* elements, int count, QSortCompareContext compare, void* context) {
  SortArray(static_cast<uint32_t*>(elements), count,
            [compare, context](const uint32_t& a, const uint32_t& b) {
              return compare(&a, &b, context);
            });
}
