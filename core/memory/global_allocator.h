#pragma once
// The global allocator behind every heap block of the program (operator new
// and operator delete included): the memory-function table, byte and block
// counters, and retries through the out-of-memory handler. Every entry point
// may be called on any thread; none takes a common lock.

#include <cstddef>
#include <cstdint>

// Null only when memory stays exhausted after the out-of-memory handler gave up.
void* MemAlloc(size_t size);
// Null is ignored.
void MemFree(void* block);
// A null block is MemAlloc. On failure the old block stays valid and null is
// returned.
void* MemRealloc(void* block, size_t size);
// The usable size of a block; 0 for null.
size_t MemBlockSize(void* block);

// Alignments below 16 are raised to 16; alignments that are not a power of
// two or exceed kMaxMemAlignment are refused (null and an error line).
inline constexpr size_t kMaxMemAlignment = 512;
void* MemAllocAligned(size_t size, size_t alignment);
void MemFreeAligned(void* block);
// Keeps the contents (up to the smaller size) at the new aligned address. A
// null block is MemAllocAligned; on failure the old block stays valid.
void* MemReallocAligned(void* block, size_t size, size_t alignment);

// The table sizes of the live blocks, and their number.
int64_t MemAllocatedBytes();
int64_t MemAllocatedBlocks();

// While on, every allocation, free and reallocation first validates the C
// runtime heap; turning it on validates once at once.
void SetHeapValidation(bool on);
bool HeapValidation();
