#pragma once
// Storage of the member lists of classes and the item lists of arrays. A
// list block comes from the heap, or, once a parser has finished the list,
// from its file's arena (param_arena.h), where it takes no heap block of its
// own and going away costs no heap call. One word before every block tells
// which: the arena that holds it, or null for the heap.

#include <cstddef>

#include "core/containers/array_allocators.h"

class ParamArena;

struct ParamListStorage : DefaultArrayGrowth {
  static constexpr bool kStealableStorage = true;
  static constexpr bool kRelocatableState = true;

  void* Alloc(int& count, size_t elementSize);
  void Free(void* block, int capacity, size_t elementSize);
  // Heap blocks only: an arena block never changes size.
  bool ResizeInPlace(void* block, int capacity, int count, size_t elementSize);

  // A block for capacity elements in the arena, or null when a list that
  // long is better left on the heap. Freed like any other block.
  static void* AllocInArena(ParamArena& arena, int capacity, size_t elementSize);
  // Whether the block lives in an arena rather than on the heap.
  static bool InArena(const void* block);
  // The arena that holds the block, or null for the heap.
  static ParamArena* OwnerOf(const void* block) {
    return *reinterpret_cast<ParamArena* const*>(static_cast<const char*>(block) - sizeof(void*));
  }
  // The memory a list's block takes, as the heap or the arena counts it.
  static size_t BlockBytes(const void* block, int capacity, size_t elementSize);
};
