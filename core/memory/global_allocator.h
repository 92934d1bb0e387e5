#pragma once
// The global allocator behind every heap block of the program.

#include <cstddef>

void* MemAlloc(size_t size);
void MemFree(void* block);
void* MemRealloc(void* block, size_t size);
// The usable size of a block; 0 for null.
size_t MemBlockSize(void* block);
void* MemAllocAligned(size_t size, size_t alignment);
void MemFreeAligned(void* block);
