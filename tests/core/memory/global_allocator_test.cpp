/*
 * Drives the global allocator, its per-thread block cache, the aligned calls and the table
 * wrapper, and compares counters, addresses and byte patterns around each run of calls. The
 * counter tests take a snapshot first, then allocate, resize and free, and demand the same numbers
 * at the end. Tests that need exact sizes or chosen addresses put a FakeHeap behind the program's
 * table for one scope, or wrap its entries in a table object of their own. The exact block counts
 * rely on the tests' own vectors not allocating through MemAlloc.
 */
#include "core/memory/global_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "core/memory/mem_table.h"
#include "core/memory/thread_block_cache.h"
#include "tests/core/memory/fake_heap.h"
#include "tests/core/memory/test_allocator_library.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::FakeHeap;
using vorn::test::RecordingFrameFunctions;
using vorn::test::ScopedTestTable;
using vorn::test::Slot;

// The member initializers read the counters at construction, so declaring a const object is the
// snapshot. Where it stands in a test matters: whatever is live at that point belongs to the
// baseline.
struct Counters {
  int64_t bytes = MemAllocatedBytes();
  int64_t blocks = MemAllocatedBlocks();
  uint64_t tableBytes = ProgramTableBytes();
};

void ExpectUnchanged(const Counters& before) {
  EXPECT_EQ(MemAllocatedBytes(), before.bytes);
  EXPECT_EQ(MemAllocatedBlocks(), before.blocks);
  EXPECT_EQ(ProgramTableBytes(), before.tableBytes);
}

// Byte i becomes seed + i modulo 256: with seed 7, byte 0 is 7 and byte 249 wraps to 0. Bytes
// copied to a wrong distance therefore differ from the pattern, unless they moved by a multiple of
// 256.
void Fill(void* block, size_t size, unsigned char seed) {
  for (size_t i = 0; i < size; ++i)
    static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(seed + i);
}

bool Holds(const void* block, size_t size, unsigned char seed) {
  for (size_t i = 0; i < size; ++i) {
    // The sum is a size_t, so it has to be cut back to one byte: for seed 7 and i 249 it is 256,
    // while the stored byte is 0.
    if (static_cast<const unsigned char*>(block)[i] != static_cast<unsigned char>(seed + i))
      return false;
  }
  return true;
}

TEST(GlobalAllocatorCounters, ReturnToTheStartAfterAnyMixAndNullFreesChangeNothing) {
  const Counters before;
  // The fixed seed repeats the same sequence of steps on every run, so a failing step can be
  // reproduced.
  std::mt19937 random(1234);
  std::vector<void*> live;
  for (int step = 0; step < 3000; ++step) {
    const unsigned action = random() % 4;
    const size_t size = random() % 5000;
    // An empty list forces an allocation, since the index below is taken modulo live.size().
    // Otherwise one action in four allocates, one reallocates and two free, which keeps the list
    // short.
    if (action == 0 || live.empty()) {
      live.push_back(MemAlloc(size));
    } else {
      const size_t index = random() % live.size();
      if (action == 1) {
        // The size may be 0 here, and the result still has to be a live block, because the count
        // after the loop includes it.
        live[index] = MemRealloc(live[index], size);
      } else {
        MemFree(live[index]);
        // The last pointer fills the hole and the tail is dropped, so no freed pointer stays in
        // the list. If index is already the last one, this assigns it to itself.
        live[index] = live.back();
        live.pop_back();
      }
    }
    // An empty list has no back() to read, so the address of the test object stands in as a
    // non-null value.
    ASSERT_NE(live.empty() ? this : live.back(), nullptr);
  }
  EXPECT_EQ(MemAllocatedBlocks(), before.blocks + static_cast<int64_t>(live.size()));
  EXPECT_GT(ProgramTableBytes(), before.tableBytes);
  for (void* block : live) MemFree(block);
  ExpectUnchanged(before);

  // Null goes in both through the plain function and through the function table, and neither path
  // may move a counter.
  MemFree(nullptr);
  TheMemFunctions().Free(nullptr);
  EXPECT_EQ(MemBlockSize(nullptr), 0u);
  ExpectUnchanged(before);
}

// A growing block keeps its bytes whether it moves through the thread's
// cache, is extended where it lies or is copied by the heap, and stays one
// block counted with its new size.
TEST(GlobalAllocatorRealloc, GrowingKeepsTheBytesAndCountsOneBlock) {
  const Counters before;
  size_t size = 24;
  void* block = MemAlloc(size);
  Fill(block, size, 7);
  // A live block right after it, so that some growth cannot stay in place.
  void* const neighbour = MemAlloc(64);
  for (const size_t next :
       {size_t{200}, size_t{4000}, size_t{4200}, size_t{70000}, size_t{1} << 21}) {
    block = MemRealloc(block, next);
    ASSERT_NE(block, nullptr);
    // Checks the old size alone, because the bytes past it have no defined value until the Fill
    // below.
    EXPECT_TRUE(Holds(block, size, 7)) << next;
    EXPECT_GE(MemBlockSize(block), next);
    // The two blocks are the growing one and its neighbour, however often the first has moved.
    EXPECT_EQ(MemAllocatedBlocks(), before.blocks + 2);
    // The byte counter follows usable sizes, which may exceed the requests, so the expected sum is
    // built from MemBlockSize.
    EXPECT_EQ(MemAllocatedBytes(),
              before.bytes + static_cast<int64_t>(MemBlockSize(block) + MemBlockSize(neighbour)));
    // Extends the pattern over the grown part, so that the next step checks all of the bytes it
    // must carry over.
    Fill(block, next, 7);
    size = next;
  }
  MemFree(block);
  MemFree(neighbour);
  ExpectUnchanged(before);
}

// Each thread counts in a slot of its own, and a slot passes to a later
// thread when its thread ends: blocks made on threads that have ended and
// freed on others must still bring every counter back to its start.
TEST(GlobalAllocatorCounters, StayExactWhenBlocksAreFreedByOtherThreadsAfterTheirMakersEnd) {
  const Counters before;
  constexpr int kThreads = 8;
  constexpr int kBlocksPerThread = 400;
  std::mutex lock;
  std::vector<void*> made;
  std::vector<std::thread> makers;
  for (int t = 0; t < kThreads; ++t) {
    makers.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      std::vector<void*> mine;
      for (int i = 0; i < kBlocksPerThread; ++i) mine.push_back(MemAlloc(random() % 3000));
      // Taken after the allocations, so the makers allocate in parallel and take turns just for
      // the shared vector.
      const std::lock_guard guard(lock);
      made.insert(made.end(), mine.begin(), mine.end());
    });
  }
  // Reading while they count must be safe (ThreadSanitizer checks it).
  EXPECT_GE(MemAllocatedBlocks() - before.blocks, 0);
  // Joining ends every maker before made is read without the lock, and from here the count is
  // exact: 8 * 400 = 3200 blocks.
  for (std::thread& maker : makers) maker.join();
  EXPECT_EQ(MemAllocatedBlocks(), before.blocks + kThreads * kBlocksPerThread);

  std::vector<std::thread> freers;
  for (int t = 0; t < kThreads; ++t) {
    freers.emplace_back([&, t] {
      // Thread 3 takes blocks 3, 11, 19 and so on, so each block is freed once. The blocks lie in
      // runs of 400 per maker, which gives each freeing thread 50 blocks from every maker.
      for (size_t i = static_cast<size_t>(t); i < made.size(); i += kThreads) MemFree(made[i]);
    });
  }
  for (std::thread& freer : freers) freer.join();
  ExpectUnchanged(before);
}

TEST(GlobalAllocatorCounters, CountTheTableSizeOfEachBlock) {
  FakeHeap heap;
  // Declared after the heap and so destroyed before it, while the entries it was given still
  // exist. The snapshot comes after both, with the table already in place.
  ScopedTestTable table(heap.Entries());
  const Counters before;
  void* const block = MemAlloc(100);
  // The fake heap reports exactly the size asked for, so the counters can be compared with 100 and
  // 300 instead of a usable size.
  EXPECT_EQ(MemAllocatedBytes(), before.bytes + 100);
  EXPECT_EQ(table.Table().BytesInUse(), 100u);
  void* const grown = MemRealloc(block, 300);
  EXPECT_EQ(MemAllocatedBytes(), before.bytes + 300);
  EXPECT_EQ(MemAllocatedBlocks(), before.blocks + 1);
  EXPECT_EQ(MemBlockSize(grown), 300u);
  MemFree(grown);
  EXPECT_EQ(MemAllocatedBytes(), before.bytes);
  EXPECT_EQ(MemAllocatedBlocks(), before.blocks);
  EXPECT_EQ(table.Table().BytesInUse(), 0u);
}

// A freed small block may come back from the thread's cache: it must hold
// the size asked for, be counted with its own usable size, and never be
// handed out twice while live.
TEST(ThreadBlockCache, ReusedBlocksHoldTheRequestAndAreCountedAtTheirOwnSize) {
  const Counters before;
  // Sizes around the bin edges and past the largest cached request.
  for (const size_t size : {size_t{0}, size_t{1}, size_t{8}, size_t{16}, size_t{24}, size_t{25},
                            size_t{40}, size_t{41}, size_t{100}, size_t{1000}, size_t{1024},
                            size_t{1110}, size_t{1111}, size_t{1200}, size_t{4096},
                            size_t{4104}, size_t{4105}, size_t{5000}}) {
    SCOPED_TRACE(size);
    // Blocks of many sizes are freed first, so the cache offers blocks of
    // neighbouring bins.
    std::vector<void*> freed;
    // Frees 615 blocks of 1, 8, 15 and so on up to 4299 bytes.
    for (size_t other = 1; other < 4300; other += 7) freed.push_back(MemAlloc(other));
    for (void* block : freed) MemFree(block);

    std::vector<void*> live;
    int64_t usableSum = 0;
    for (int i = 0; i < 40; ++i) {
      void* const block = MemAlloc(size);
      ASSERT_NE(block, nullptr);
      ASSERT_GE(MemBlockSize(block), size);
      // Each block gets its own seed, so two blocks that overlap would spoil each other's pattern
      // and fail the check below.
      Fill(block, size, static_cast<unsigned char>(i));
      usableSum += static_cast<int64_t>(MemBlockSize(block));
      live.push_back(block);
    }
    EXPECT_EQ(MemAllocatedBytes(), before.bytes + usableSum);
    EXPECT_EQ(MemAllocatedBlocks(), before.blocks + 40);
    std::vector<void*> sorted = live;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, a pointer handed out twice would stand next to its copy.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (int i = 0; i < 40; ++i)
      EXPECT_TRUE(Holds(live[static_cast<size_t>(i)], size, static_cast<unsigned char>(i)));
    for (void* block : live) MemFree(block);
    ExpectUnchanged(before);
  }
}

TEST(ThreadBlockCache, StaysBoundedAndIsGivenBack) {
  if (!kThreadBlockCacheOn) {
    GTEST_SKIP() << "no block cache in this build";
  }
  // Empties what earlier tests left in this thread's cache, so the sizes read below come from this
  // test's blocks.
  ReleaseThreadBlockCache();
  const Counters before;
  std::vector<void*> blocks;
  // Sizes run from 0 to 1099 and start again, 2,058,000 bytes in all, far more than the 64 KiB the
  // cache may keep.
  for (int i = 0; i < 4000; ++i) blocks.push_back(MemAlloc(static_cast<size_t>(i % 1100)));
  for (void* block : blocks) MemFree(block);
  EXPECT_GT(ThreadBlockCacheBytes(), 0u);
  EXPECT_LE(ThreadBlockCacheBytes(), 64u * 1024);
  // Cached blocks count as freed.
  ExpectUnchanged(before);
  ReleaseThreadBlockCache();
  EXPECT_EQ(ThreadBlockCacheBytes(), 0u);
  ExpectUnchanged(before);
}

// A block made on one thread, freed on another and reused there; the
// freeing thread's cache goes back to the heap when it ends.
TEST(ThreadBlockCache, BlocksFreedOnAnotherThreadServeThatThread) {
  const Counters before;
  std::vector<void*> made;
  for (int i = 0; i < 64; ++i) made.push_back(MemAlloc(48));
  size_t cachedAtEnd = 0;
  std::thread other([&] {
    for (void* block : made) MemFree(block);
    std::vector<void*> again;
    for (int i = 0; i < 64; ++i) {
      again.push_back(MemAlloc(48));
      Fill(again.back(), 48, static_cast<unsigned char>(i));
    }
    for (int i = 0; i < 64; ++i)
      EXPECT_TRUE(Holds(again[static_cast<size_t>(i)], 48, static_cast<unsigned char>(i)));
    for (void* block : again) MemFree(block);
    // Read inside the thread because each thread has its own cache; the join makes the value
    // visible to the test.
    cachedAtEnd = ThreadBlockCacheBytes();
  });
  other.join();
  if (kThreadBlockCacheOn) {
    EXPECT_GT(cachedAtEnd, 0u);
  }
  ExpectUnchanged(before);
}

// The aligned address is the next multiple of the alignment after the block's start, never the
// start itself, so the byte before it belongs to the block. That byte holds the shift divided by
// 4. With alignment 64 and a block at 48, the address is 64, the shift 16 and the byte 4; a shift
// of 512 is stored as 128.
TEST(AlignedAllocation, StoresTheShiftInTheByteBeforeAndFreesTheUnderlyingBlock) {
  struct Case {
    size_t alignment;
    size_t offset;  // where the underlying block starts, modulo 512
    size_t shift;
  };
  const Case cases[] = {
      {16, 0, 16},    // an aligned block moves by a whole alignment
      {16, 16, 16},   //
      {8, 0, 16},     // raised to 16
      {0, 32, 16},    //
      {64, 0, 64},    //
      {64, 16, 48},   //
      {64, 48, 16},   //
      {512, 0, 512},  // the largest shift the byte can hold
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << test.alignment << " offset " << test.offset);
    FakeHeap heap;
    ScopedTestTable table(heap.Entries());
    heap.SetOffset(test.offset);
    char* const aligned = static_cast<char*>(MemAllocAligned(100, test.alignment));
    ASSERT_NE(aligned, nullptr);
    ASSERT_EQ(heap.Allocated().size(), 1u);
    char* const block = static_cast<char*>(heap.Allocated()[0]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % std::max<size_t>(test.alignment, 16), 0u);
    EXPECT_EQ(static_cast<size_t>(aligned - block), test.shift);
    EXPECT_EQ(static_cast<unsigned char>(aligned[-1]) * 4u, test.shift);
    // The underlying block must be larger than the request, so that 100 bytes remain after the
    // shift.
    EXPECT_GE(MemBlockSize(block) - test.shift, 100u);
    MemFreeAligned(aligned);
    // The heap has to get back the address it gave out, not the aligned one.
    EXPECT_EQ(heap.Freed(), heap.Allocated());
  }
}

TEST(AlignedAllocation, RefusesAlignmentsItCannotRecord) {
  // The first three are not powers of two; the last two are, but lie above 512.
  for (const size_t alignment : {24u, 48u, 1000u, 1024u, 4096u}) {
    SCOPED_TRACE(alignment);
    FakeHeap heap;
    ScopedTestTable table(heap.Entries());
    RecordingFrameFunctions recorder;
    EXPECT_EQ(MemAllocAligned(100, alignment), nullptr);
    EXPECT_TRUE(recorder.Contains(Slot::ErrF, "alignment"));
    // The refusal comes before the heap is asked, so nothing is left to free.
    EXPECT_TRUE(heap.Allocated().empty());
  }
}

TEST(AlignedAllocation, ReallocationKeepsTheContentsWhenTheShiftChanges) {
  // The first block lies 16 past a multiple of 64 (shift 48); the grown one
  // lies at the offset of the case.
  for (const size_t nextOffset : {16u, 0u, 32u, 48u}) {
    SCOPED_TRACE(nextOffset);
    FakeHeap heap;
    ScopedTestTable table(heap.Entries());
    heap.SetOffset(16);
    char* const aligned = static_cast<char*>(MemAllocAligned(100, 64));
    ASSERT_NE(aligned, nullptr);
    Fill(aligned, 100, 7);
    // For alignment 64, the offsets 16, 0, 32 and 48 give shifts of 48, 64, 32 and 16. In the last
    // case the data starts 32 bytes nearer to the block's start than before, so copying from block
    // start to block start would misplace it.
    heap.SetOffset(nextOffset);
    char* const grown = static_cast<char*>(MemReallocAligned(aligned, 300, 64));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 64, 0u);
    EXPECT_TRUE(Holds(grown, 100, 7));
    char* const block = static_cast<char*>(heap.Allocated().back());
    EXPECT_EQ(static_cast<unsigned char>(grown[-1]) * 4, grown - block);
    char* const shrunk = static_cast<char*>(MemReallocAligned(grown, 20, 64));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_TRUE(Holds(shrunk, 20, 7));
    MemFreeAligned(shrunk);
    // Equal counts show that each block left behind by a move was freed, as well as the last one.
    EXPECT_EQ(heap.Freed().size(), heap.Allocated().size());
  }
}

TEST(AlignedAllocation, NullReallocationAllocates) {
  FakeHeap heap;
  ScopedTestTable table(heap.Entries());
  void* const block = MemReallocAligned(nullptr, 10, 32);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
  MemFreeAligned(block);
  MemFreeAligned(nullptr);
  // One free for the one block: the null call does not reach the heap.
  EXPECT_EQ(heap.Freed().size(), 1u);
}

TEST(MemTable, ResizeInPlaceKeepsBlocksThatWasteAtMostHalf) {
  FakeHeap heap;
  MemTableFunctions table(&heap.Entries());
  void* const block = table.Alloc(64);
  struct Case {
    size_t size;
    bool kept;
  };
  // Of the 64 bytes, a request for 33 leaves 31 unused and keeps the block, while 32 leaves half
  // unused and is refused. A refusal leaves the block as it was, so one block serves all cases.
  const Case cases[] = {{64, true}, {40, true},  {33, true},   {32, false},
                        {1, false}, {65, false}, {1000, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size);
    EXPECT_EQ(table.ResizeInPlace(block, test.size), test.kept ? block : nullptr);
  }
  table.Free(block);
  EXPECT_EQ(table.BytesInUse(), 0u);
}

TEST(MemTable, ReallocMovesTheSmallerOfTheTwoSizes) {
  struct Case {
    size_t size;
    bool moves;
    size_t kept;  // bytes that must survive
  };
  // 48 fits the in-place rule for a block of 64. 16 is too small for it and carries over 16 bytes;
  // 200 is too large and carries over the old 64.
  const Case cases[] = {{48, false, 48}, {16, true, 16}, {200, true, 64}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size);
    FakeHeap heap;
    MemTableFunctions table(&heap.Entries());
    void* const block = table.Alloc(64);
    Fill(block, 64, 3);
    void* const moved = table.Realloc(block, test.size);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved != block, test.moves);
    EXPECT_TRUE(Holds(moved, test.kept, 3));
    // A move frees the old block and nothing else; staying in place frees nothing.
    EXPECT_EQ(heap.Freed(), test.moves ? std::vector<void*>{block} : std::vector<void*>{});
    EXPECT_EQ(table.BytesInUse(), table.Size(moved));
    table.Free(moved);
    EXPECT_EQ(table.BytesInUse(), 0u);
  }
}

TEST(MemTable, NullReallocIsAnAllocation) {
  FakeHeap heap;
  MemTableFunctions table(&heap.Entries());
  void* const block = table.Realloc(nullptr, 24);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(table.BytesInUse(), 24u);
  table.Free(block);
}

TEST(HeapValidation, SwitchValidatesWhileOn) {
  SetHeapValidation(true);
  EXPECT_TRUE(HeapValidation());
  MemFree(MemRealloc(MemAlloc(10), 20));
  // The checks do not stop the test on failure, so the switch is turned off again before later
  // tests run.
  SetHeapValidation(false);
  EXPECT_FALSE(HeapValidation());
}

}  // namespace
