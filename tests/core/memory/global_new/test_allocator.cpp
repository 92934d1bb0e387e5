// An allocator library for the tests: the C runtime heap behind the seven
// allocator exports, with a switch that makes the next allocations fail.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// A positive value is the number of allocations still to fail, and 0 lets them succeed.
std::atomic<int> gFailuresLeft{0};  // -1: fail every allocation
// Sum of the usable sizes of live blocks, not of the sizes requested.
std::atomic<uint64_t> gBytes{0};
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gFlushes{0};
}  // namespace

extern "C" {

__attribute__((visibility("default"))) uint64_t MemTotalCommitted() {
  return gBytes.load();
}
__attribute__((visibility("default"))) uint64_t MemTotalReserved() {
  return gBytes.load();
}
__attribute__((visibility("default"))) size_t MemFlushCache(size_t) {
  return 0;
}
__attribute__((visibility("default"))) void MemFlushCacheAll() {
  ++gFlushes;
}
__attribute__((visibility("default"))) size_t MemSize(void* block) {
  return malloc_usable_size(block);
}

__attribute__((visibility("default"))) void* MemAlloc(size_t size) {
  int left = gFailuresLeft.load();
  while (left != 0) {
    if (left < 0) return nullptr;
    // A failed exchange reloads left, so each failure is used up by one call even with several
    // threads: a count of 2 gives exactly two null results.
    if (gFailuresLeft.compare_exchange_weak(left, left - 1)) return nullptr;
  }
  void* block = nullptr;
  // A request for 0 bytes becomes 1, because posix_memalign may return null for size 0.
  if (posix_memalign(&block, 16, size == 0 ? 1 : size) == 0) {
    gBytes += malloc_usable_size(block);
    ++gAllocations;
  }
  return block;
}

__attribute__((visibility("default"))) void MemFree(void* block) {
  if (block == nullptr) return;
  // The size must be read before the block is freed, and it matches what MemAlloc added.
  gBytes -= malloc_usable_size(block);
  std::free(block);
}

// Controls for the tests.
__attribute__((visibility("default"))) void TestAllocatorFailNext(int count) {
  gFailuresLeft = count;
}
__attribute__((visibility("default"))) uint64_t TestAllocatorAllocations() {
  return gAllocations.load();
}
__attribute__((visibility("default"))) uint64_t TestAllocatorFlushes() {
  return gFlushes.load();
}
}
