/*
 * Implements the storage policies that take blocks from the program's memory functions, the C heap
 * or a buffer lent by the owner. A block must go back to the policy that gave it, because each
 * Free releases in its own way.
 */
#include "core/containers/array_allocators.h"

#include <malloc.h>

#include <cstdlib>

#include "core/memory/global_allocator.h"

namespace {

// With 100 usable bytes, wants of 51 to 100 fit; 50 does not, so a large shrink moves to a smaller
// block.
bool FitsBetweenHalfAndAll(size_t usable, size_t wanted) { return usable >= wanted && usable / 2 < wanted; }

}  // namespace

void* MemAllocD::Alloc(int& count, size_t elementSize) { return MemAlloc(static_cast<size_t>(count) * elementSize); }

void MemAllocD::Free(void* block, int, size_t) { MemFree(block); }

bool MemAllocD::ResizeInPlace(void* block, int, int count, size_t elementSize) {
  return FitsBetweenHalfAndAll(MemBlockSize(block), static_cast<size_t>(count) * elementSize);
}

void* MemAllocD::Grow(void* block, int, int& count, size_t elementSize) {
  return MemRealloc(block, static_cast<size_t>(count) * elementSize);
}

void* MemAllocSA::Alloc(int& count, size_t elementSize) {
  const size_t fits = elementSize != 0 ? bytes_ / elementSize : 0;
  if (buffer_ != nullptr && !inUse_ && static_cast<size_t>(count) <= fits) {
    inUse_ = true;
    // Grants the whole buffer: with 256 bytes and 12-byte elements, a request for 5 is raised to
    // 21.
    count = static_cast<int>(fits);
    return buffer_;
  }
  return MemAlloc(static_cast<size_t>(count) * elementSize);
}

void MemAllocSA::Free(void* block, int, size_t) {
  if (block == buffer_) {
    inUse_ = false;
  } else {
    MemFree(block);
  }
}

void* MemAllocGlobalHeap::Alloc(int& count, size_t elementSize) {
  const size_t bytes = static_cast<size_t>(count) * elementSize;
  // malloc(0) may return null, which would look like a failed allocation.
  return std::malloc(bytes != 0 ? bytes : 1);
}

void MemAllocGlobalHeap::Free(void* block, int, size_t) { std::free(block); }

bool MemAllocGlobalHeap::ResizeInPlace(void* block, int, int count, size_t elementSize) {
  // There is no lower limit here, so shrinking keeps the block.
  return malloc_usable_size(block) >= static_cast<size_t>(count) * elementSize;
}

namespace array_allocators_detail {

void* AllocAligned(size_t bytes, size_t alignment) { return MemAllocAligned(bytes != 0 ? bytes : 1, alignment); }

void FreeAligned(void* block) { MemFreeAligned(block); }

}  // namespace array_allocators_detail
