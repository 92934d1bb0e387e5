/*
 * Wraps the C heap, raising zero sizes to one byte.
 */
#include "core/global_heap.h"

#include <cstdlib>

void* GlobalHeapAlloc(size_t size) {
  return std::malloc(size != 0 ? size : 1);
}

void GlobalHeapFree(void* block) {
  std::free(block);
}

void* GlobalHeapRealloc(void* block, size_t size) {
  // A zero size could free the block instead.
  return std::realloc(block, size != 0 ? size : 1);
}
