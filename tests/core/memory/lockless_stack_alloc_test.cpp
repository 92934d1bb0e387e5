/*
 * Checks a stack allocator that hands out ranges from blocks of one fixed size and can be shared
 * by threads. Its offset runs on across the blocks, so block index times block size plus the
 * position inside gives the expected values, skipped gaps included. Single-threaded tests cover
 * rounding, block changes, refusals, Reset and Flush, and the last one lets eight threads allocate
 * at once and looks for overlaps.
 */
#include "core/memory/lockless_stack_alloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/memory/global_allocator.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using zrn::LocklessStackAlloc;

TEST(LocklessStackAlloc, RoundsRequestsUpToEightBytes) {
  LocklessStackAlloc stack(1024, 4);
  char* const first = static_cast<char*>(stack.Alloc(1));
  char* const second = static_cast<char*>(stack.Alloc(9));
  char* const third = static_cast<char*>(stack.Alloc(8));
  EXPECT_EQ(second - first, 8);
  EXPECT_EQ(third - second, 16);
  // 1, 9 and 8 bytes take 8, 16 and 8, so the ranges start at 0, 8 and 24 and end at 32.
  EXPECT_EQ(stack.Offset(), 32u);
  for (char* address : {first, second, third})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(address) % 8, 0u);
}

TEST(LocklessStackAlloc, AStraddlingRequestMovesToTheNextBlockAndTheGapStaysUnused) {
  LocklessStackAlloc stack(256, 4);
  char* const a = static_cast<char*>(stack.Alloc(200));
  // 200..304 would straddle: the request starts the second block and the
  // first block's last 56 bytes stay unused.
  char* const b = static_cast<char*>(stack.Alloc(100));
  EXPECT_EQ(stack.BlockCount(), 2u);
  // The blocks are separate allocations, so the second may lie below or above the first in memory.
  EXPECT_TRUE(b < a || b >= a + 256);
  // The second block starts at 256, and 100 rounds up to 104: 256 + 104 = 360.
  EXPECT_EQ(stack.Offset(), 360u);
  // Nothing later lands in the skipped end of the first block.
  for (int i = 0; i < 2; ++i) {
    char* const later = static_cast<char*>(stack.Alloc(8));
    EXPECT_TRUE(later < a || later >= a + 256);
    EXPECT_EQ(later - b, 104 + 8 * i);
  }
}

TEST(LocklessStackAlloc, RequestsOverHalfABlockTakeOneBlockEach) {
  RecordingFrameFunctions recorder;
  LocklessStackAlloc stack(256, 3);
  // Each straddles the block it would start in: each starts the next block,
  // so three blocks hold three, none skipped whole.
  std::vector<char*> ranges;
  for (int i = 0; i < 3; ++i) ranges.push_back(static_cast<char*>(stack.Alloc(200)));
  for (char* range : ranges) EXPECT_NE(range, nullptr);
  EXPECT_EQ(stack.BlockCount(), 3u);
  // The third range starts the third block: 2 * 256 + 200 = 712.
  EXPECT_EQ(stack.Offset(), 712u);
  EXPECT_FALSE(recorder.Contains(Slot::ErrF, "out of blocks"));
}

TEST(LocklessStackAlloc, ARequestEndingAtTheBlockEndStaysInTheBlock) {
  LocklessStackAlloc stack(256, 4);
  char* const first = static_cast<char*>(stack.Alloc(128));
  char* const second = static_cast<char*>(stack.Alloc(128));
  // The second range ends exactly at 256, which does not count as straddling.
  EXPECT_EQ(second - first, 128);
  EXPECT_EQ(stack.BlockCount(), 1u);
}

TEST(LocklessStackAlloc, RefusesWhatNoBlockCanHold) {
  RecordingFrameFunctions recorder;
  LocklessStackAlloc stack(128, 2);
  EXPECT_EQ(stack.Alloc(129), nullptr);
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "129 bytes refused"));
  // The refused request used up no space: both blocks can still be filled completely.
  EXPECT_NE(stack.Alloc(128), nullptr);
  EXPECT_NE(stack.Alloc(128), nullptr);
  // Both blocks are used: the maximum count stops the stack.
  EXPECT_EQ(stack.Alloc(8), nullptr);
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "out of blocks"));
  EXPECT_FALSE(stack.AddBlock());
  EXPECT_EQ(stack.BlockCount(), 2u);
}

TEST(LocklessStackAlloc, ResetReusesTheBlocksAndFlushKeepsTwoPastTheCurrentOne) {
  const int64_t blocksBefore = MemAllocatedBlocks();
  {
    LocklessStackAlloc stack(64, 8);
    void* const first = stack.Alloc(64);
    for (int i = 0; i < 5; ++i) stack.Alloc(64);
    EXPECT_EQ(stack.BlockCount(), 6u);
    // Each block is one allocation from the global allocator, so the global count shows how many
    // the stack holds.
    EXPECT_EQ(MemAllocatedBlocks(), blocksBefore + 6);
    stack.Reset();
    EXPECT_EQ(stack.Offset(), 0u);
    // Reset keeps the blocks and starts again at the first, hence the same address.
    EXPECT_EQ(stack.Alloc(64), first);
    // The one allocation since Reset puts the offset at 64, the start of block 1.
    stack.Flush(0);  // current block 1: keeps blocks 0 to 2
    EXPECT_EQ(stack.BlockCount(), 3u);
    EXPECT_EQ(MemAllocatedBlocks(), blocksBefore + 3);
    stack.Flush(0);
    EXPECT_EQ(stack.BlockCount(), 3u);
  }
  // Leaving the scope destroyed the stack, which gave back the blocks it still held.
  EXPECT_EQ(MemAllocatedBlocks(), blocksBefore);
}

TEST(LocklessStackAlloc, EightThreadsNeverReceiveOverlappingRanges) {
  // 16,000 requests of at most 304 rounded bytes need under 4.9 million bytes before gaps, well
  // within the 8 MiB of 1024 blocks.
  LocklessStackAlloc stack(8192, 1024);
  constexpr int kThreads = 8;
  constexpr int kPerThread = 2000;
  // Sized before the threads start, and each thread appends to its own inner vector, so no lock is
  // needed.
  std::vector<std::vector<std::pair<uintptr_t, size_t>>> ranges(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&stack, &ranges, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const size_t size = 1 + static_cast<size_t>((i * 37 + t * 11) % 300);
        char* const block = static_cast<char*>(stack.Alloc(size));
        // A failed assertion here returns from the lambda and ends this thread's loop, not the
        // whole test.
        ASSERT_NE(block, nullptr);
        // Fills the range with the thread's number, so a write by another thread into it would
        // show in the check after the join.
        std::fill(block, block + size, static_cast<char>(t));
        ranges[static_cast<size_t>(t)].emplace_back(reinterpret_cast<uintptr_t>(block), size);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::pair<uintptr_t, size_t>> all;
  for (int t = 0; t < kThreads; ++t) {
    for (const auto& [address, size] : ranges[static_cast<size_t>(t)]) {
      // Nobody wrote over this thread's bytes.
      const char* const bytes = reinterpret_cast<const char*>(address);
      ASSERT_TRUE(
          std::all_of(bytes, bytes + size, [t](char c) { return c == static_cast<char>(t); }));
      all.emplace_back(address, size);
    }
  }
  std::sort(all.begin(), all.end());
  // In address order, each range must end at or before the next start; touching is allowed.
  // Comparing neighbours is enough to rule out any overlap.
  for (size_t i = 1; i < all.size(); ++i)
    ASSERT_LE(all[i - 1].first + all[i - 1].second, all[i].first);
}

}  // namespace
