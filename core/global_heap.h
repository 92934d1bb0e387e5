#pragma once
// Allocation callbacks straight on the system heap, bypassing the program's
// memory functions, for libraries that take an allocator of this shape.

#include <cstddef>

void* GlobalHeapAlloc(size_t size);
// Null is ignored.
void GlobalHeapFree(void* block);
// May move the block; null on failure, leaving the old block untouched.
void* GlobalHeapRealloc(void* block, size_t size);
