/*
 * Hands the graph system's allocation calls straight to the global heap's aligned functions, so a
 * block obtained here must come back through Free here and not through a plain delete.
 */
#include "animation/anim_allocator.h"

#include "core/memory/global_allocator.h"

namespace zrn {

IAnimAllocatorGlobal& IAnimAllocatorGlobal::Instance() {
  static IAnimAllocatorGlobal allocator;
  return allocator;
}

void* IAnimAllocatorGlobal::Allocate(size_t size, size_t alignment) {
  return MemAllocAligned(size, alignment);
}

void* IAnimAllocatorGlobal::Reallocate(void* block, size_t size, size_t alignment) {
  return MemReallocAligned(block, size, alignment);
}

void IAnimAllocatorGlobal::Free(void* block) {
  if (block != nullptr) MemFreeAligned(block);
}

}  // namespace zrn
