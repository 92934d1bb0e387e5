// The allocator entry points over mimalloc: thread-local free lists with no
// lock per call, and a block size read from the block's page header. Loaded
// with dlopen and its own symbols kept local, so it never takes over the C
// runtime's malloc of the rest of the process.
#include <mimalloc.h>

#include <cstddef>
#include <cstdint>

namespace {

size_t CommittedBytes() {
  size_t elapsedMs = 0;
  size_t userMs = 0;
  size_t systemMs = 0;
  size_t residentBytes = 0;
  size_t peakResidentBytes = 0;
  size_t committedBytes = 0;
  size_t peakCommittedBytes = 0;
  size_t pageFaults = 0;
  mi_process_info(&elapsedMs, &userMs, &systemMs, &residentBytes, &peakResidentBytes,
                  &committedBytes, &peakCommittedBytes, &pageFaults);
  return committedBytes;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) uint64_t MemTotalCommitted() {
  return CommittedBytes();
}

// mimalloc reserves address space as it commits it and reports no separate
// reservation, so the reserved figure is the committed one.
__attribute__((visibility("default"))) uint64_t MemTotalReserved() {
  return CommittedBytes();
}

// Returns the freed pages of every thread's heap to the system; the result is
// what the committed figure fell by.
__attribute__((visibility("default"))) size_t MemFlushCache(size_t) {
  const size_t before = CommittedBytes();
  mi_collect(true);
  const size_t after = CommittedBytes();
  return before > after ? before - after : 0;
}

__attribute__((visibility("default"))) void MemFlushCacheAll() {
  mi_collect(true);
}

__attribute__((visibility("default"))) size_t MemSize(void* block) {
  return mi_usable_size(block);
}

// A zero size still gets a block of its own, as from the C runtime.
__attribute__((visibility("default"))) void* MemAlloc(size_t size) {
  return mi_malloc(size == 0 ? 1 : size);
}

__attribute__((visibility("default"))) void MemFree(void* block) {
  mi_free(block);
}

}  // extern "C"
