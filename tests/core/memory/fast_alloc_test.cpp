/*
 * Tests an allocator that cuts chunks from the default heap into slots of one size. The tests
 * follow chunks as they become full, partly used and empty, and check when they go back to the
 * heap. A chunk is aligned to its own size, so clearing the low bits of an element's address gives
 * the chunk header, which several tests rely on. Heap use is compared with a figure taken
 * beforehand, because the heap is shared with the rest of the program.
 */
#include "core/memory/fast_alloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "core/memory/mem_heap.h"
#include "platform/virtual_memory.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

uintptr_t Address(const void* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}

TEST(FastCAlloc, SlotSizesFollowTheElementSize) {
  struct Case {
    size_t requested;
    size_t slot;
    size_t alignment;
  };
  // Sizes round up to a multiple of 4 with a minimum of 16: 33 becomes 36, while 1 and 10 become
  // 16. An alignment of 8 is expected for 40 and 48 but not for 32.
  const Case cases[] = {
      {20, 20, 4}, {40, 40, 8}, {10, 16, 4}, {1, 16, 4},
      {32, 32, 4}, {33, 36, 4}, {44, 44, 4}, {48, 48, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    FastCAlloc allocator(c.requested, "Slots");
    EXPECT_EQ(allocator.ElementSize(), c.slot);
    EXPECT_EQ(allocator.ElementAlignment(), c.alignment);
    // Consecutive elements of a fresh chunk lie one slot apart, after the header.
    void* const first = allocator.Alloc();
    void* const second = allocator.Alloc();
    EXPECT_EQ(Address(second) - Address(first), c.slot);
    // The first element follows a 48-byte header rounded up to the element alignment. For 8 that
    // is (48 + 7) / 8 * 8 = 48, so the header needs no padding in these cases.
    EXPECT_EQ(Address(first) % allocator.ChunkSize(),
              (48 + c.alignment - 1) / c.alignment * c.alignment);
    allocator.Free(first);
    allocator.Free(second);
  }
}

TEST(FastCAlloc, ChunksWasteNoMoreThanATwentiethAndAreAlignedToTheirSize) {
  for (const size_t size : {16u, 100u, 1000u, 2100u, 5000u}) {
    SCOPED_TRACE(size);
    FastCAlloc allocator(size, "Waste");
    const size_t chunk = allocator.ChunkSize();
    // Clearing the lowest set bit leaves zero only for a power of two, which address masking
    // depends on.
    EXPECT_EQ(chunk & (chunk - 1), 0u);
    EXPECT_GE(chunk, platform::VirtualPageSize());
    ASSERT_GE(allocator.ElementsPerChunk(), 1u);
    // What remains after the header and the elements may be at most a twentieth of the chunk. For
    // 5000-byte elements a chunk of 8192 would leave 8192 - 48 - 5000 = 3144 bytes against 409
    // allowed, so it has to be larger.
    EXPECT_LE(chunk - 48 - allocator.ElementsPerChunk() * allocator.ElementSize(), chunk / 20);
    void* const element = allocator.Alloc();
    ASSERT_NE(element, nullptr);
    std::memset(element, 0xA5, allocator.ElementSize());
    allocator.Free(element);
  }
}

TEST(FastCAlloc, ElementsAreDistinctAcrossChunksAndChunksGoBackToTheHeap) {
  MemHeap* const heap = DefaultMemHeap();
  ASSERT_NE(heap, nullptr);
  const uint64_t usedBefore = heap->BytesInUse();
  FastCAlloc allocator(24, "Many");
  // Fills three chunks and puts five elements in a fourth, which gives the counts expected below.
  const size_t count = allocator.ElementsPerChunk() * 3 + 5;
  std::vector<void*> elements;
  std::set<void*> distinct;
  for (size_t i = 0; i < count; ++i) {
    void* const element = allocator.Alloc();
    ASSERT_NE(element, nullptr);
    std::memset(element, static_cast<int>(i), 24);
    elements.push_back(element);
    distinct.insert(element);
  }
  EXPECT_EQ(distinct.size(), count);
  EXPECT_EQ(allocator.FullChunks(), 3u);
  EXPECT_EQ(allocator.PartlyUsedChunks(), 1u);
  EXPECT_EQ(heap->BytesInUse(), usedBefore + 4 * allocator.ChunkSize());
  // Frees in allocation order, so the chunks empty one after another while later ones are still in
  // use; the first three go back to the heap.
  for (void* element : elements) allocator.Free(element);
  // The last chunk to empty stays for the next element.
  EXPECT_EQ(allocator.EmptyChunks(), 1u);
  EXPECT_EQ(heap->BytesInUse(), usedBefore + allocator.ChunkSize());
}

// An empty chunk is a reserve against returning and fetching memory over and over. It is needed
// only when no partly used chunk can supply the next element.
TEST(FastCAlloc, AnEmptyChunkIsKeptOnlyWhileNoOtherChunkIsInUse) {
  FastCAlloc allocator(64, "Return");
  const size_t perChunk = allocator.ElementsPerChunk();
  // Chunk A full, chunk B holding one element.
  std::vector<void*> chunkA;
  for (size_t i = 0; i < perChunk; ++i) chunkA.push_back(allocator.Alloc());
  void* const inB = allocator.Alloc();
  ASSERT_EQ(allocator.FullChunks(), 1u);
  ASSERT_EQ(allocator.PartlyUsedChunks(), 1u);

  // Emptying A while B is partly used gives A back.
  for (void* element : chunkA) allocator.Free(element);
  EXPECT_EQ(allocator.EmptyChunks(), 0u);
  EXPECT_EQ(allocator.PartlyUsedChunks(), 1u);
  EXPECT_EQ(allocator.FullChunks(), 0u);

  // Emptying B, now the only chunk, keeps it.
  allocator.Free(inB);
  EXPECT_EQ(allocator.EmptyChunks(), 1u);
  EXPECT_EQ(allocator.PartlyUsedChunks(), 0u);
  void* const reused = allocator.Alloc();
  // Masking off the offset within the chunk compares chunk addresses: the new element comes from
  // the kept chunk, whichever slot it gets.
  EXPECT_EQ(Address(reused) & ~(allocator.ChunkSize() - 1),
            Address(inB) & ~(allocator.ChunkSize() - 1));
  allocator.Free(reused);
}

TEST(FastCAlloc, KeepingEmptyChunksKeepsThemAll) {
  FastCAlloc allocator(64, "Keep");
  allocator.SetKeepEmptyChunks(true);
  std::vector<void*> elements;
  // Two full chunks and one element more make three chunks, and all of them must remain after the
  // frees.
  for (size_t i = 0; i < allocator.ElementsPerChunk() * 2 + 1; ++i)
    elements.push_back(allocator.Alloc());
  for (void* element : elements) allocator.Free(element);
  EXPECT_EQ(allocator.EmptyChunks(), 3u);
}

TEST(FastCAlloc, ADamagedChunkHeaderLosesOnlyTheElement) {
  RecordingFrameFunctions recorder;
  // Logging is switched on only around the damaged free, so the recorder can receive the messages.
  SetLogsSilenced(false);
  FastCAlloc allocator(32, "Damaged");
  void* const element = allocator.Alloc();
  // Rounds the element's address down to the start of its chunk, where the first four bytes of the
  // header serve as a marker.
  auto* const marker = reinterpret_cast<uint32_t*>(Address(element) & ~(allocator.ChunkSize() - 1));
  *marker = 0xDEAD;
  // Freeing finds the chunk through the element's address and checks the marker before changing
  // any list, so a wrong value costs this element and nothing else.
  allocator.Free(element);
  SetLogsSilenced(true);
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "FastAlloc chunk header corrupted."));
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "null dead"));
  EXPECT_EQ(allocator.PartlyUsedChunks(), 1u);  // nothing was put back
  *marker = 0;
  // With the marker restored, the same element can be freed properly and the allocator is
  // destroyed without live elements.
  allocator.Free(element);
}

TEST(FastCAlloc, AnAllocatorWithoutElementsGivesItsChunksBackWhenDestroyed) {
  MemHeap* const heap = DefaultMemHeap();
  ASSERT_NE(heap, nullptr);
  const uint64_t usedBefore = heap->BytesInUse();
  {
    FastCAlloc allocator(48, "Destroyed");
    // Leaves one empty chunk in reserve, which the destructor then has to return.
    allocator.Free(allocator.Alloc());
    EXPECT_EQ(heap->BytesInUse(), usedBefore + allocator.ChunkSize());
  }
  EXPECT_EQ(heap->BytesInUse(), usedBefore);
}

TEST(FastCAlloc, TheTableHoldsAtMost256Allocators) {
  RecordingFrameFunctions recorder;
  std::vector<std::unique_ptr<FastCAlloc>> allocators;
  while (FastCAllocCount() < FastCAlloc::kMaxFastCAllocs) {
    allocators.push_back(std::make_unique<FastCAlloc>(16, "Listed"));
  }
  EXPECT_FALSE(recorder.Contains(Slot::ErrF, "Out of FastCAlloc slots"));
  {
    // The inner scope matters: the message about an unlisted allocator comes from the destructor
    // and can be checked only after the scope ends.
    FastCAlloc unlisted(16, "Unlisted");
    EXPECT_TRUE(recorder.Contains(Slot::ErrF, "Out of FastCAlloc slots"));
    EXPECT_EQ(FastCAllocCount(), FastCAlloc::kMaxFastCAllocs);
    void* const element = unlisted.Alloc();  // unlisted allocators still work
    EXPECT_NE(element, nullptr);
    unlisted.Free(element);
  }
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "FastCAlloc not listed?"));
  // Removing one from the middle closes the gap for a new one.
  allocators.erase(allocators.begin() + static_cast<std::ptrdiff_t>(allocators.size() / 2));
  // Drops the earlier message, so the last check sees only what the new allocator logs.
  recorder.Clear();
  FastCAlloc listed(16, "Listed again");
  EXPECT_FALSE(recorder.Contains(Slot::ErrF, "Out of FastCAlloc slots"));
}

}  // namespace

// An element still in use at exit, in an allocator never destroyed, holds
// the only pointer to a heap block: the block is reachable and the leak
// check at the end of this run must not report it.
TEST(FastCAlloc, WhatALiveElementHoldsAtExitIsNotALeak) {
  // Raw static storage with placement new gives an allocator whose destructor is not run at exit,
  // so its chunk stays in place.
  alignas(FastCAlloc) static unsigned char storage[sizeof(FastCAlloc)];
  static FastCAlloc* const kept = ::new (storage) FastCAlloc(32, "KeptToExit");
  void* const element = kept->Alloc();
  ASSERT_NE(element, nullptr);
  char* const held = new char[40];
  // Copies the 29 characters and the terminator.
  std::memcpy(held, "held only by a pooled element", 30);
  // Stores the pointer itself in the element. Once the function returns, this is the only copy
  // left of the block's address.
  std::memcpy(element, &held, sizeof held);
  static void* const keptElement = element;
  (void)keptElement;
}
