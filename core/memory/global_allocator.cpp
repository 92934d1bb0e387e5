// Interim implementation on the C runtime heap; the full allocator stack
// replaces it.
#include "core/memory/global_allocator.h"

#include <malloc.h>

#include <cstdlib>

void* MemAlloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }
void MemFree(void* block) { std::free(block); }
void* MemRealloc(void* block, size_t size) { return std::realloc(block, size == 0 ? 1 : size); }
size_t MemBlockSize(void* block) { return block == nullptr ? 0 : malloc_usable_size(block); }
void* MemAllocAligned(size_t size, size_t alignment) {
  void* block = nullptr;
  return posix_memalign(&block, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0 ? block : nullptr;
}
void MemFreeAligned(void* block) { std::free(block); }
