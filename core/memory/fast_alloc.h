#pragma once
// Allocators of fixed-size elements carved from chunks of default-heap pages.
// A chunk is aligned to its own size, so an element's chunk is found by
// masking its address. Each instance serves one thread at a time.
//
// The chunks and their bookkeeping belong to a pool that lives while the
// allocator or any of its elements does: an allocator destroyed (say at
// exit) with elements still alive gives its chunks back when the last of
// them is freed.

#include <cstddef>
#include <cstdint>

class FastAllocPool;

class FastAlloc {
 public:
  // Elements of at least 16 bytes; chunks of `chunkSize` bytes (rounded up
  // to a power of two and a whole page), or of the heap page size, doubled
  // while a chunk wastes more than 1/20 of itself, when it is below 1.
  // `headerSpace` bytes follow each chunk's header before its first element.
  FastAlloc(size_t elementSize, const char* name, size_t headerSpace = 0, int chunkSize = 0);
  virtual ~FastAlloc();
  FastAlloc(const FastAlloc&) = delete;
  FastAlloc& operator=(const FastAlloc&) = delete;

  // Null when no chunk could be made.
  void* Alloc();
  // Null is ignored. An element whose chunk header is damaged is dropped.
  void Free(void* element);

  const char* Name() const;
  size_t ElementSize() const;
  size_t ElementAlignment() const;
  size_t ChunkSize() const;
  size_t ElementsPerChunk() const;
  // Chunks by kind: some elements free, no element in use, no element free.
  size_t PartlyUsedChunks() const;
  size_t EmptyChunks() const;
  size_t FullChunks() const;
  // Keeps empty chunks rather than giving them back to the heap.
  void SetKeepEmptyChunks(bool keep);

 private:
  FastAllocPool* const pool_;
};

// A FastAlloc listed in the program's table of at most kMaxFastCAllocs.
class FastCAlloc : public FastAlloc {
 public:
  static constexpr size_t kMaxFastCAllocs = 256;

  FastCAlloc(size_t elementSize, const char* name);
  ~FastCAlloc() override;
};

// The listed allocators now.
size_t FastCAllocCount();
