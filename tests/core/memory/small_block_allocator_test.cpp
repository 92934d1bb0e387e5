#include "core/memory/small_block_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <latch>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using zrn::ISmallBlockAllocator;
using zrn::SmallBlockStats;

constexpr size_t kPage = ISmallBlockAllocator::kPageSize;

SmallBlockStats Stats(ISmallBlockAllocator& allocator) {
  SmallBlockStats stats;
  allocator.GetStats(stats);
  return stats;
}

std::vector<void*> AllocateMany(ISmallBlockAllocator& allocator, size_t size, size_t count) {
  std::vector<void*> blocks;
  for (size_t i = 0; i < count; ++i) blocks.push_back(allocator.Alloc(size));
  return blocks;
}

void FreeAll(ISmallBlockAllocator& allocator, const std::vector<void*>& blocks) {
  for (void* block : blocks) allocator.Free(block);
}

TEST(SmallBlockAllocator, ServesEachSizeFromItsEightByteClass) {
  struct Case {
    size_t size;
    size_t blockSize;
    size_t blocksPerPage;
  };
  const Case cases[] = {{1, 8, 2042}, {8, 8, 2042}, {9, 16, 1021}, {100, 104, 157}, {512, 512, 31}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size);
    ISmallBlockAllocator allocator;
    const std::vector<void*> blocks = AllocateMany(allocator, test.size, test.blocksPerPage);
    SmallBlockStats stats = Stats(allocator);
    EXPECT_EQ(stats.bytesInUse, test.blockSize * test.blocksPerPage);
    EXPECT_EQ(stats.blocksInUse, test.blocksPerPage);
    EXPECT_EQ(stats.pages, 1u);  // exactly one page full
    EXPECT_EQ(stats.overhead, kPage - stats.bytesInUse);
    // Every block lies inside its page after the header, 8-aligned, and
    // neighbours are a block size apart.
    for (void* block : blocks) {
      const uintptr_t address = reinterpret_cast<uintptr_t>(block);
      EXPECT_EQ(address % 8, 0u);
      EXPECT_GE(address % kPage, 48u);
      EXPECT_LE(address % kPage + test.blockSize, kPage);
    }
    EXPECT_EQ(reinterpret_cast<char*>(blocks[1]) - reinterpret_cast<char*>(blocks[0]),
              static_cast<ptrdiff_t>(test.blockSize));
    void* const next = allocator.Alloc(test.size);
    EXPECT_EQ(Stats(allocator).pages, 2u);
    allocator.Free(next);
    FreeAll(allocator, blocks);
  }
}

TEST(SmallBlockAllocator, RefusesSizesOutsideItsRange) {
  ISmallBlockAllocator allocator;
  EXPECT_EQ(allocator.Alloc(0), nullptr);
  EXPECT_EQ(allocator.Alloc(513), nullptr);
  allocator.Free(nullptr);
  EXPECT_EQ(Stats(allocator).pages, 0u);
}

TEST(SmallBlockAllocator, FreedBlocksAreReusedFirst) {
  ISmallBlockAllocator allocator;
  std::vector<void*> blocks = AllocateMany(allocator, 24, 10);
  allocator.Free(blocks[3]);
  allocator.Free(blocks[7]);
  EXPECT_EQ(allocator.Alloc(24), blocks[7]);
  EXPECT_EQ(allocator.Alloc(24), blocks[3]);
  FreeAll(allocator, blocks);
  EXPECT_EQ(Stats(allocator).blocksInUse, 0u);
}

TEST(SmallBlockAllocator, AClassKeepsItsLastPageFreshAndGivesBackTheOthers) {
  ISmallBlockAllocator allocator;
  const std::vector<void*> blocks = AllocateMany(allocator, 512, 31 * 2 + 1);  // three pages
  EXPECT_EQ(Stats(allocator).pages, 3u);
  FreeAll(allocator, blocks);
  const SmallBlockStats stats = Stats(allocator);
  EXPECT_EQ(stats.pages, 1u);
  EXPECT_EQ(stats.blocksInUse, 0u);
  EXPECT_EQ(stats.bytesInUse, 0u);
  // The kept page is fresh: it hands out its first block again.
  void* const again = allocator.Alloc(512);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(again) % kPage, 48u);
  allocator.Free(again);
  allocator.ReleaseEmptyPages();
  EXPECT_EQ(Stats(allocator).pages, 0u);
  EXPECT_EQ(allocator.Areas(), 0u);
}

TEST(SmallBlockAllocator, AnEmptiedAreaIsFreedWhileAnotherHasFreePages) {
  ISmallBlockAllocator allocator;
  // Area A: 64 full pages of 512-byte blocks. Area B: one more page.
  const std::vector<void*> areaA = AllocateMany(allocator, 512, 31 * 64);
  void* const inB = allocator.Alloc(512);
  EXPECT_EQ(allocator.Areas(), 2u);
  FreeAll(allocator, areaA);
  // B still had 63 free pages, so A went back to memory.
  EXPECT_EQ(allocator.Areas(), 1u);
  EXPECT_EQ(Stats(allocator).pages, 1u);
  allocator.Free(inB);
  allocator.ReleaseEmptyPages();
  EXPECT_EQ(allocator.Areas(), 0u);
}

TEST(SmallBlockAllocator, TheOnlyAreaWithFreePagesStaysUntilEmptyPagesAreReleased) {
  ISmallBlockAllocator allocator;
  // Area A: 64 full pages of 512-byte blocks. Area B: one 512-byte page with
  // a block in use and 63 full pages of 256-byte blocks (63 per page).
  const std::vector<void*> areaA = AllocateMany(allocator, 512, 31 * 64);
  void* const inB = allocator.Alloc(512);
  const std::vector<void*> restOfB = AllocateMany(allocator, 256, 63 * 63);
  EXPECT_EQ(allocator.Areas(), 2u);
  FreeAll(allocator, areaA);
  // A is whole again but is the only area with free pages: it stays.
  EXPECT_EQ(allocator.Areas(), 2u);
  allocator.ReleaseEmptyPages();
  EXPECT_EQ(allocator.Areas(), 1u);
  allocator.Free(inB);
  FreeAll(allocator, restOfB);
}

TEST(SmallBlockAllocator, FreeAllDropsEverything) {
  ISmallBlockAllocator allocator;
  AllocateMany(allocator, 40, 5000);
  allocator.FreeAll();
  const SmallBlockStats stats = Stats(allocator);
  EXPECT_EQ(stats.pages, 0u);
  EXPECT_EQ(stats.blocksInUse, 0u);
  EXPECT_EQ(allocator.Areas(), 0u);
  void* const block = allocator.Alloc(40);
  EXPECT_NE(block, nullptr);
  allocator.Free(block);
}

// With and without thread caches; the blocks still live when a thread ends
// are freed by the main thread, as objects handed between threads are.
TEST(SmallBlockAllocator, EightThreadsAllocateAndFreeWithoutSharingBlocks) {
  for (const auto caching :
       {ISmallBlockAllocator::ThreadCaching::Off, ISmallBlockAllocator::ThreadCaching::On}) {
    SCOPED_TRACE(caching == ISmallBlockAllocator::ThreadCaching::On ? "cached" : "uncached");
    ISmallBlockAllocator allocator(caching);
    std::vector<std::vector<void*>> leftovers(8);
    std::vector<std::thread> threads;
    for (unsigned seed = 0; seed < 8; ++seed) {
      threads.emplace_back([&allocator, &leftovers, seed] {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, size_t>> live;
        for (int step = 0; step < 20000; ++step) {
          if (live.size() < 200 && (live.empty() || random() % 3 != 0)) {
            const size_t size = 1 + random() % 512;
            auto* const block = static_cast<unsigned char*>(allocator.Alloc(size));
            ASSERT_NE(block, nullptr);
            std::memset(block, static_cast<int>(seed), size);
            live.emplace_back(block, size);
          } else {
            const size_t index = random() % live.size();
            const auto [block, size] = live[index];
            for (size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], seed);
            allocator.Free(block);
            live[index] = live.back();
            live.pop_back();
          }
        }
        for (const auto& [block, size] : live) leftovers[seed].push_back(block);
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::vector<void*>& blocks : leftovers) FreeAll(allocator, blocks);
    EXPECT_EQ(Stats(allocator).blocksInUse, 0u);
    EXPECT_EQ(Stats(allocator).bytesInUse, 0u);
    allocator.FlushThreadCache();
    allocator.ReleaseEmptyPages();
    EXPECT_EQ(allocator.Areas(), 0u) << "a block went missing in a cache";
  }
}

TEST(SmallBlockAllocator, ACachedBlockIsFreeToTheStatsAndServedAgainFirst) {
  ISmallBlockAllocator allocator(ISmallBlockAllocator::ThreadCaching::On);
  const std::vector<void*> blocks = AllocateMany(allocator, 40, 10);
  EXPECT_EQ(Stats(allocator).blocksInUse, 10u);
  EXPECT_EQ(Stats(allocator).bytesInUse, 400u);
  allocator.Free(blocks[2]);
  allocator.Free(blocks[6]);
  EXPECT_EQ(Stats(allocator).blocksInUse, 8u);
  EXPECT_EQ(Stats(allocator).bytesInUse, 320u);
  EXPECT_EQ(allocator.Alloc(33), blocks[6]);
  EXPECT_EQ(allocator.Alloc(40), blocks[2]);
  FreeAll(allocator, blocks);
  EXPECT_EQ(Stats(allocator).blocksInUse, 0u);
}

// A thread frees three pages of blocks; what its cache still holds goes back
// when it ends, so the class is left with its one fresh page.
TEST(SmallBlockAllocator, AThreadsCachedBlocksGoBackToTheirPagesWhenItEnds) {
  ISmallBlockAllocator allocator(ISmallBlockAllocator::ThreadCaching::On);
  std::thread worker([&allocator] {
    FreeAll(allocator, AllocateMany(allocator, 512, 31 * 3));
    EXPECT_EQ(Stats(allocator).blocksInUse, 0u);
  });
  worker.join();
  EXPECT_EQ(Stats(allocator).pages, 1u);
  allocator.ReleaseEmptyPages();
  EXPECT_EQ(Stats(allocator).pages, 0u);
  EXPECT_EQ(allocator.Areas(), 0u);
}

// The freed areas must not come back out of the cache (AddressSanitizer
// reports the stale block otherwise).
TEST(SmallBlockAllocator, FreeAllForgetsTheCachedBlocks) {
  ISmallBlockAllocator allocator(ISmallBlockAllocator::ThreadCaching::On);
  FreeAll(allocator, AllocateMany(allocator, 64, 20));
  allocator.FreeAll();
  EXPECT_EQ(allocator.Areas(), 0u);
  void* const block = allocator.Alloc(64);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 64);
  EXPECT_EQ(Stats(allocator).blocksInUse, 1u);
  EXPECT_EQ(allocator.Areas(), 1u);
  allocator.Free(block);
}

// The thread's cache outlives the allocator; the thread's end must not
// touch the allocator (AddressSanitizer reports it otherwise).
TEST(SmallBlockAllocator, AThreadMayOutliveTheAllocatorItCachedFor) {
  auto allocator = std::make_unique<ISmallBlockAllocator>(ISmallBlockAllocator::ThreadCaching::On);
  std::latch used(1);
  std::latch allocatorGone(1);
  std::thread worker([&] {
    FreeAll(*allocator, AllocateMany(*allocator, 16, 5));
    used.count_down();
    allocatorGone.wait();
  });
  used.wait();
  allocator.reset();
  // A new allocator on the main thread shares nothing with the old cache.
  ISmallBlockAllocator next(ISmallBlockAllocator::ThreadCaching::On);
  void* const block = next.Alloc(16);
  EXPECT_NE(block, nullptr);
  next.Free(block);
  allocatorGone.count_down();
  worker.join();
}

// 256 blocks of 512 bytes are eight batches: the thread's list grows to hold
// them all, so the second round is served from the cache, last freed first,
// instead of from the pages in their own order.
TEST(SmallBlockAllocator, AThreadsWorkingSetLargerThanTwoBatchesStaysInItsCache) {
  ISmallBlockAllocator allocator(ISmallBlockAllocator::ThreadCaching::On);
  std::vector<void*> firstRound;
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> blocks = AllocateMany(allocator, 512, 256);
    if (round == 2) {
      std::reverse(firstRound.begin(), firstRound.end());
      EXPECT_EQ(blocks, firstRound);
    }
    FreeAll(allocator, blocks);
    firstRound = std::move(blocks);
  }
  EXPECT_EQ(Stats(allocator).blocksInUse, 0u);
  allocator.FlushThreadCache();
  allocator.ReleaseEmptyPages();
  EXPECT_EQ(allocator.Areas(), 0u);
}

// Growth is bounded per thread: freeing 4 MB of blocks leaves the cache with
// about its 512 KB and gives the rest of the pages back.
TEST(SmallBlockAllocator, AThreadsCacheGrowsOnlyWithinItsBound) {
  ISmallBlockAllocator allocator(ISmallBlockAllocator::ThreadCaching::On);
  std::thread worker([&allocator] {
    FreeAll(allocator, AllocateMany(allocator, 512, 8192));
    const SmallBlockStats stats = Stats(allocator);
    EXPECT_EQ(stats.blocksInUse, 0u);
    EXPECT_LE(stats.pages * kPage, 600u * 1024) << stats.pages << " pages kept";
  });
  worker.join();
  EXPECT_EQ(Stats(allocator).pages, 1u);
}

TEST(SmallBlockAllocator, GlobalInstanceExistsOnceCreated) {
  zrn::SmallBlockAllocator& global = zrn::TheSmallBlockAllocator();
  EXPECT_EQ(zrn::ExistingSmallBlockAllocator(), &global);
  void* const block = global.Alloc(16);
  EXPECT_NE(block, nullptr);
  global.Free(block);
}

}  // namespace
