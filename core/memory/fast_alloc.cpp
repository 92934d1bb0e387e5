/*
 * Serves fixed-size elements from page-backed chunks. Each chunk is a power of two in size and
 * aligned to that size, so freeing an element finds its header by masking the address. A chunk
 * sits in the partly used, empty or full list and moves between them as elements come and go. The
 * pool is counted separately from its FastAlloc, so it lives until the allocator and all its
 * elements are gone. Alloc and Free take no lock here, so calls on one pool must be serialised by
 * the caller; only the FastCAlloc table has a mutex.
 */
#include "core/memory/fast_alloc.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/diagnostics.h"
#include "core/memory/mem_table.h"
#include "core/memory/size_rounding.h"
#include "platform/virtual_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORN_FAST_ALLOC_LEAK_ROOTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VORN_FAST_ALLOC_LEAK_ROOTS 1
#endif
#endif
#ifdef VORN_FAST_ALLOC_LEAK_ROOTS
#include <sanitizer/lsan_interface.h>
#endif

// Named rather than anonymous: the pool, a class the header declares, holds
// chunk lists as members.
namespace fast_alloc_chunks {

// Written at the start of every chunk, in the chunk's own memory.
struct ChunkHeader {
  uint32_t marker;  // 0 while the header is intact
  uint32_t markerHigh;
  FastAllocPool* owner;
  // Live elements in this chunk; 0 puts it in the empty list.
  int32_t inUse;
  int32_t reserved;
  // First free element; null means that the chunk is full.
  void* freeHead;
  ChunkHeader* next;
  ChunkHeader* previous;
};
static_assert(sizeof(ChunkHeader) == 48);

// Intrusive list: the links live in the chunk header, so a chunk can be in only one list at a time
// and moving it allocates nothing.
class ChunkList {
 public:
  void PushFront(ChunkHeader* chunk) {
    chunk->previous = nullptr;
    chunk->next = first_;
    if (first_ != nullptr) first_->previous = chunk;
    first_ = chunk;
    ++count_;
  }
  // The chunk must be in this very list. A null previous is taken to mean the first chunk, so a
  // wrong list would lose its head and miscount.
  void Remove(ChunkHeader* chunk) {
    if (chunk->previous != nullptr) {
      chunk->previous->next = chunk->next;
    } else {
      first_ = chunk->next;
    }
    if (chunk->next != nullptr) chunk->next->previous = chunk->previous;
    chunk->next = chunk->previous = nullptr;
    --count_;
  }
  ChunkHeader* First() const { return first_; }
  size_t Count() const { return count_; }

 private:
  ChunkHeader* first_ = nullptr;
  size_t count_ = 0;
};

// Chunks come from the page heap, which the leak checker does not scan: what
// a live pooled element holds (a value's text, an array's storage) would be
// reported as leaked when nothing outside the pools points to it, as with
// the values a never-destroyed namespace keeps to exit. Each chunk is a root
// the checker scans while it exists.
void ChunkMadeForLeakCheck(void* chunk, size_t size) {
#ifdef VORN_FAST_ALLOC_LEAK_ROOTS
  __lsan_register_root_region(chunk, size);
#else
  (void)chunk;
  (void)size;
#endif
}
void ChunkGoneForLeakCheck(void* chunk, size_t size) {
#ifdef VORN_FAST_ALLOC_LEAK_ROOTS
  __lsan_unregister_root_region(chunk, size);
#else
  (void)chunk;
  (void)size;
#endif
}

}  // namespace fast_alloc_chunks

namespace {

using fast_alloc_chunks::ChunkHeader;
using fast_alloc_chunks::ChunkList;

// A free element holds the next free element and its chunk. Elements may be
// only 4-byte aligned, so the links are copied rather than dereferenced.
void* LoadNext(const void* element) {
  void* next = nullptr;
  std::memcpy(&next, element, sizeof next);
  return next;
}
void StoreFreeLinks(void* element, void* next, ChunkHeader* chunk) {
  std::memcpy(element, &next, sizeof next);
  std::memcpy(static_cast<char*>(element) + sizeof next, &chunk, sizeof chunk);
}

using memory_sizes::NextPowerOfTwo;
using memory_sizes::RoundUp;

// Guards gTable and gTableCount.
std::mutex gTableMutex;
FastCAlloc* gTable[FastCAlloc::kMaxFastCAllocs];
size_t gTableCount = 0;

}  // namespace

class FastAllocPool {
 public:
  FastAllocPool(size_t elementSize, const char* name, size_t headerSpace, int chunkSize);
  FastAllocPool(const FastAllocPool&) = delete;
  FastAllocPool& operator=(const FastAllocPool&) = delete;

  void* Alloc();
  void Free(void* element);
  void ReleaseReference();

  const char* name;
  size_t elementSize = 0;
  size_t alignment = 4;
  size_t chunkSize = 0;
  size_t firstOffset = 0;
  size_t perChunk = 0;
  bool keepEmptyChunks = false;
  ChunkList partlyUsed;
  ChunkList empty;
  ChunkList full;

 private:
  ~FastAllocPool() = default;
  ChunkHeader* AllocChunk();
  void FreeChunk(ChunkList& list, ChunkHeader* chunk);
  void FreeAllChunks();

  // One for the allocator plus one per live element.
  size_t references_ = 1;
};

FastAllocPool::FastAllocPool(size_t requestedSize, const char* allocatorName, size_t headerSpace,
                             int requestedChunk)
    : name(allocatorName) {
  // A free element must hold two pointers, 16 bytes with 64-bit addresses.
  elementSize = std::max<size_t>(requestedSize, 16);
  // A size of 40 gets alignment 8, while 36 and 32 get 4; a size of 18 is then rounded up to 20.
  alignment = elementSize > 32 && elementSize % 8 == 0 ? 8 : 4;
  elementSize = RoundUp(elementSize, alignment);
  size_t pageSize = TheMemFunctions().PageSize();
  if (pageSize == 0) pageSize = platform::VirtualPageSize();
  // Masking finds the chunk only when the chunk size is a power of two.
  chunkSize = requestedChunk < 1
                  ? pageSize
                  : std::max(pageSize, NextPowerOfTwo(static_cast<size_t>(requestedChunk)));
  firstOffset = RoundUp(sizeof(ChunkHeader), alignment) + headerSpace;
  const auto layout = [this] {
    perChunk = chunkSize > firstOffset ? (chunkSize - firstOffset) / elementSize : 0;
  };
  layout();
  // Without a requested chunk size, doubles until at most a twentieth is left over. For 1200-byte
  // elements, 4096-byte pages and no header space, 4096 leaves 448 bytes, 8192 leaves 944, and
  // 16384 leaves 736, within the limit of 819. With a requested size it grows only until one
  // element fits.
  while (perChunk == 0 || (requestedChunk < 1 &&
                           chunkSize - firstOffset - perChunk * elementSize > chunkSize / 20)) {
    chunkSize *= 2;
    layout();
  }
}

ChunkHeader* FastAllocPool::AllocChunk() {
  // The size is passed as the alignment too, because Free relies on it to find the header.
  void* const memory = TheMemFunctions().AllocPages(chunkSize, chunkSize);
  if (memory == nullptr) return nullptr;
  fast_alloc_chunks::ChunkMadeForLeakCheck(memory, chunkSize);
  auto* const chunk = static_cast<ChunkHeader*>(memory);
  *chunk = ChunkHeader{0, 0, this, 0, 0, nullptr, nullptr, nullptr};
  char* const first = static_cast<char*>(memory) + firstOffset;
  // Chained in address order: the list is built from the last element back.
  void* next = nullptr;
  for (size_t i = perChunk; i-- > 0;) {
    void* const element = first + i * elementSize;
    StoreFreeLinks(element, next, chunk);
    next = element;
  }
  chunk->freeHead = next;
  empty.PushFront(chunk);
  return chunk;
}

// The chunk is unlinked and unregistered before its pages go back, since the links are stored in
// those pages.
void FastAllocPool::FreeChunk(ChunkList& list, ChunkHeader* chunk) {
  list.Remove(chunk);
  fast_alloc_chunks::ChunkGoneForLeakCheck(chunk, chunkSize);
  TheMemFunctions().FreePages(chunk, chunkSize);
}

void FastAllocPool::FreeAllChunks() {
  for (ChunkList* list : {&partlyUsed, &empty, &full}) {
    while (list->First() != nullptr) FreeChunk(*list, list->First());
  }
}

// Prefers partly used chunks, which leaves empty ones free to be returned. When no pages are left
// it returns null with lists and counts unchanged.
void* FastAllocPool::Alloc() {
  if (partlyUsed.First() == nullptr && empty.First() == nullptr && AllocChunk() == nullptr) {
    return nullptr;
  }
  const bool fromEmpty = partlyUsed.First() == nullptr;
  ChunkHeader* const chunk = fromEmpty ? empty.First() : partlyUsed.First();
  // Never null: chunks in these two lists have a free element, and the layout guarantees at least
  // one per chunk.
  void* const element = chunk->freeHead;
  chunk->freeHead = LoadNext(element);
  ++chunk->inUse;
  ++references_;
  if (fromEmpty) {
    empty.Remove(chunk);
    // With one element per chunk, the chunk goes straight from empty to full.
    if (chunk->freeHead == nullptr) {
      full.PushFront(chunk);
    } else {
      partlyUsed.PushFront(chunk);
    }
  } else if (chunk->freeHead == nullptr) {
    partlyUsed.Remove(chunk);
    full.PushFront(chunk);
  }
  return element;
}

void FastAllocPool::Free(void* element) {
  // With 4096-byte chunks, an element at 0x21a30 belongs to the chunk at 0x21000. The address must
  // come from this pool, as another pool's chunk size may differ.
  auto* const chunk =
      reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(element) & ~(chunkSize - 1));
  if (chunk->marker != 0) {
    ErrF("FastAlloc chunk header corrupted.");
    LstF("Chunk %p, null %x", static_cast<void*>(chunk), chunk->marker);
    return;
  }
  // Must be read before the element is pushed, which makes freeHead non-null.
  const bool wasFull = chunk->freeHead == nullptr;
  StoreFreeLinks(element, chunk->freeHead, chunk);
  chunk->freeHead = element;
  --chunk->inUse;
  if (wasFull) {
    full.Remove(chunk);
    if (chunk->inUse == 0) {
      empty.PushFront(chunk);
    } else {
      partlyUsed.PushFront(chunk);
    }
  } else if (chunk->inUse == 0) {
    partlyUsed.Remove(chunk);
    empty.PushFront(chunk);
  }
  // A lone empty chunk is kept, so that alternating Alloc and Free do not request and return pages
  // each time. Once a second chunk with free elements exists, all empty ones are released; full
  // chunks do not count.
  if (!keepEmptyChunks && empty.Count() >= 1 && empty.Count() + partlyUsed.Count() >= 2) {
    while (empty.First() != nullptr) FreeChunk(empty, empty.First());
  }
  // Must stay last, because it may delete the pool.
  ReleaseReference();
}

// Nothing may touch the pool after this reaches zero. The private destructor keeps the pool from
// being destroyed elsewhere, so it has to come from new.
void FastAllocPool::ReleaseReference() {
  if (--references_ != 0) return;
  FreeAllChunks();
  delete this;
}

FastAlloc::FastAlloc(size_t elementSize, const char* name, size_t headerSpace, int chunkSize)
    : pool_(new FastAllocPool(elementSize, name, headerSpace, chunkSize)) {}

// Live elements hold references of their own, so their chunks survive this call.
FastAlloc::~FastAlloc() {
  pool_->ReleaseReference();
}

void* FastAlloc::Alloc() {
  return pool_->Alloc();
}

void FastAlloc::Free(void* element) {
  if (element != nullptr) pool_->Free(element);
}

const char* FastAlloc::Name() const {
  return pool_->name;
}
size_t FastAlloc::ElementSize() const {
  return pool_->elementSize;
}
size_t FastAlloc::ElementAlignment() const {
  return pool_->alignment;
}
size_t FastAlloc::ChunkSize() const {
  return pool_->chunkSize;
}
size_t FastAlloc::ElementsPerChunk() const {
  return pool_->perChunk;
}
size_t FastAlloc::PartlyUsedChunks() const {
  return pool_->partlyUsed.Count();
}
size_t FastAlloc::EmptyChunks() const {
  return pool_->empty.Count();
}
size_t FastAlloc::FullChunks() const {
  return pool_->full.Count();
}
// Only sets the flag; empty chunks already held are released by a later Free, not here.
void FastAlloc::SetKeepEmptyChunks(bool keep) {
  pool_->keepEmptyChunks = keep;
}

FastCAlloc::FastCAlloc(size_t elementSize, const char* name) : FastAlloc(elementSize, name) {
  const std::lock_guard<std::mutex> lock(gTableMutex);
  if (gTableCount == kMaxFastCAllocs) {
    ErrF("Out of FastCAlloc slots");
    return;
  }
  gTable[gTableCount++] = this;
}

FastCAlloc::~FastCAlloc() {
  const std::lock_guard<std::mutex> lock(gTableMutex);
  FastCAlloc** const end = gTable + gTableCount;
  FastCAlloc** const found = std::find(gTable, end, this);
  if (found == end) {
    ErrF("FastCAlloc not listed?");
    return;
  }
  // Closes the gap and keeps the order: removing B from A, B, C leaves A, C.
  std::copy(found + 1, end, found);
  --gTableCount;
}

size_t FastCAllocCount() {
  const std::lock_guard<std::mutex> lock(gTableMutex);
  return gTableCount;
}
