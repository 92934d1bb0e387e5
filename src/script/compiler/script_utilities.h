#pragma once
// Small searches and bit tricks shared by the compiler and the machine.

#include <cstdint>

namespace zrn {

// The bit position of a power of two, -1 for any other value.
int BitIndexOfPowerOfTwo(uint32_t value);

// Searches keys (sorted ascending, count entries) by halving. True with the
// key's position when present; false with the position it would be
// inserted at.
bool SortedArrayFindIndex(const uint32_t* keys, uint32_t count, uint32_t key, uint32_t& position);

// The last of count ranges (sorted by start) whose start is not above key;
// -1 when key lies before the first range or there is none.
int32_t FindRangeIndex(const uintptr_t* starts, uint32_t count, uintptr_t key);

}  // namespace zrn
