#pragma once
// Element storage of script arrays. Scripts make and drop short arrays all
// the time (pairs, positions, argument lists), so element blocks of up to
// kMaxBlockBytes come from block allocators by size class and longer ones
// from the program's heap. Like the datums' allocators, one thread at a
// time (values live on the main thread).

#include <cstddef>

#include "core/containers/array_allocators.h"

struct GameArrayStorage : DefaultArrayGrowth {
  static constexpr bool kStealableStorage = true;
  static constexpr bool kRelocatableState = true;
  static constexpr size_t kMaxBlockBytes = 256;

  // A block of a size class grants every element that fits in it.
  void* Alloc(int& count, size_t elementSize);
  void Free(void* block, int capacity, size_t elementSize);
  // Only heap storage that stays above the block sizes is resized in place:
  // a block's size class is read back from the capacity.
  bool ResizeInPlace(void* block, int capacity, int count, size_t elementSize);
};
