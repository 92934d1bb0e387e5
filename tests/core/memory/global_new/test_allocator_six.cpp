// An allocator library that lacks MemFlushCacheAll: it must not be bound.

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {
// Both totals stay at 0 because the allocation functions below count nothing.
__attribute__((visibility("default"))) uint64_t MemTotalCommitted() {
  return 0;
}
__attribute__((visibility("default"))) uint64_t MemTotalReserved() {
  return 0;
}
__attribute__((visibility("default"))) size_t MemFlushCache(size_t) {
  return 0;
}
__attribute__((visibility("default"))) size_t MemSize(void* block) {
  return malloc_usable_size(block);
}
// Passes straight to the C runtime heap, whose usable size MemSize reports, so the entries that
// are present work together.
__attribute__((visibility("default"))) void* MemAlloc(size_t size) {
  return std::malloc(size);
}
__attribute__((visibility("default"))) void MemFree(void* block) {
  std::free(block);
}
}
