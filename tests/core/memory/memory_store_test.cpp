#include "core/memory/memory_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/virtual_memory.h"
#include "tests/support/huge_pages_off.h"

namespace memory_store_test {

TEST(MemoryStore, HandsOutCommittedPagesUntilFull) {
  MemoryStore store;
  ASSERT_TRUE(store.Init(4 * MemoryStore::kPageSize + 100));  // the rest of a page is not used
  EXPECT_EQ(store.PageCount(), 4);
  for (int expected = 0; expected < 4; ++expected) {
    const int index = store.Alloc();
    EXPECT_EQ(index, expected);
    std::memset(store.Address(index), expected + 1, MemoryStore::kPageSize);
  }
  EXPECT_EQ(static_cast<char*>(store.Address(3)) - static_cast<char*>(store.Address(0)),
            static_cast<std::ptrdiff_t>(3 * MemoryStore::kPageSize));

  // A full store changes nothing.
  EXPECT_EQ(store.Alloc(), -1);
  EXPECT_EQ(store.PagesInUse(), 4);
  EXPECT_EQ(store.HighWaterIndex(), 4);
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(2))[0], 3);
}

// The memory watch reads the count on its own thread while the file
// server's thread hands pages out and takes them back: the thread sanitizer
// judges the reads, and no read sees more pages than the store has.
TEST(MemoryStore, ThePagesInUseAreReadWhileAnotherThreadHandsPagesOut) {
  MemoryStore store;
  ASSERT_TRUE(store.Init(8 * MemoryStore::kPageSize));
  std::atomic<bool> done{false};
  std::thread cache([&] {
    for (int round = 0; round < 2000; ++round) {
      int pages[4];
      const int got = store.AllocMany(pages, 4);
      store.FreeMany(pages, got);
    }
    done.store(true);
  });
  int highest = 0;
  while (!done.load()) highest = std::max(highest, store.PagesInUse());
  cache.join();
  EXPECT_LE(highest, 4);
  EXPECT_EQ(store.PagesInUse(), 0);
}

TEST(MemoryStore, FreedIndicesComeBackAndTheLastOneLowersTheHighWaterMark) {
  MemoryStore store;
  ASSERT_TRUE(store.Init(8 * MemoryStore::kPageSize));
  for (int i = 0; i < 4; ++i) store.Alloc();

  store.Free(3);  // the last one handed out
  EXPECT_EQ(store.HighWaterIndex(), 3);
  EXPECT_EQ(store.PagesInUse(), 3);

  store.Free(1);  // one below: kept for reuse, the mark stays
  EXPECT_EQ(store.HighWaterIndex(), 3);
  EXPECT_EQ(store.Alloc(), 1);
  EXPECT_EQ(store.Alloc(), 3);
  EXPECT_EQ(store.HighWaterIndex(), 4);
}

TEST(MemoryStore, AFreedPageIsKeptForReuseUntilTheKeptPagesAreReleased) {
  MemoryStore store;
  ASSERT_TRUE(store.Init(2 * MemoryStore::kPageSize));
  const int index = store.Alloc();
  std::memset(store.Address(index), 7, MemoryStore::kPageSize);
  store.AddRef(index);
  store.Free(index);
  EXPECT_EQ(store.PagesInUse(), 1);
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(index))[100], 7);
  store.Free(index);
  EXPECT_EQ(store.PagesInUse(), 0);
  EXPECT_EQ(store.KeptFreePages(), 1);
  // Handed out again without a new commit: it holds what it held.
  EXPECT_EQ(store.Alloc(), index);
  EXPECT_EQ(store.KeptFreePages(), 0);
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(index))[100], 7);

  store.Free(index);
  store.ReleaseFreePages();
  EXPECT_EQ(store.KeptFreePages(), 0);
  EXPECT_EQ(platform::ResidentPages(store.Address(index), MemoryStore::kPageSize), 0u);
  // Committed again, it reads as fresh memory.
  EXPECT_EQ(store.Alloc(), index);
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(index))[100], 0);
}

TEST(MemoryStore, FreePagesBeyondTheKeptOnesGiveTheirMemoryBackOldestFirstInOneBatch) {
  const vorn::test::HugePagesOff hugePagesOff;  // resident pages counted
  constexpr int kPages = MemoryStore::kKeptFreePages + MemoryStore::kReleaseBatch + 1;
  MemoryStore store;
  ASSERT_TRUE(store.Init(kPages * MemoryStore::kPageSize));
  for (int i = 0; i < kPages; ++i) {
    ASSERT_EQ(store.Alloc(), i);
    static_cast<unsigned char*>(store.Address(i))[0] = 1;
  }
  // Page 0 is freed first and waits longest; the last one freed lowers
  // the high-water mark and is handed out only after all others.
  for (int i = 0; i < kPages - 1; ++i) store.Free(i);
  EXPECT_EQ(store.KeptFreePages(), kPages - 1);
  store.Free(kPages - 1);
  EXPECT_EQ(store.KeptFreePages(), MemoryStore::kKeptFreePages);
  const size_t oldest = MemoryStore::kReleaseBatch;
  EXPECT_EQ(platform::ResidentPages(store.Address(0), oldest * MemoryStore::kPageSize), 0u);
  EXPECT_EQ(platform::ResidentPages(store.Address(kPages - 1), MemoryStore::kPageSize), 0u);
  EXPECT_EQ(platform::ResidentPages(store.Address(static_cast<int>(oldest)),
                                    (kPages - 1 - oldest) * MemoryStore::kPageSize),
            static_cast<size_t>(MemoryStore::kKeptFreePages));
  store.ReleaseFreePages();
  EXPECT_EQ(store.KeptFreePages(), 0);
  EXPECT_EQ(platform::ResidentPages(store.Address(0), kPages * MemoryStore::kPageSize), 0u);
}

TEST(MemoryStore, PagesFreedInABatchGiveTheirMemoryBackWhenItEnds) {
  const vorn::test::HugePagesOff hugePagesOff;  // resident pages counted
  constexpr int kPages = 3 * MemoryStore::kKeptFreePages;
  MemoryStore store;
  ASSERT_TRUE(store.Init(kPages * MemoryStore::kPageSize));
  for (int i = 0; i < kPages; ++i) {
    ASSERT_EQ(store.Alloc(), i);
    static_cast<unsigned char*>(store.Address(i))[0] = 1;
  }
  {
    const MemoryStore::ReleaseBatch batch(store);
    // Scattered, as a cache's pages come back.
    for (int i = 0; i < kPages; ++i) store.Free((i * 7919) % kPages);
    EXPECT_EQ(store.KeptFreePages(), kPages);
  }
  EXPECT_EQ(store.KeptFreePages(), MemoryStore::kKeptFreePages);
  EXPECT_EQ(platform::ResidentPages(store.Address(0), kPages * MemoryStore::kPageSize),
            static_cast<size_t>(MemoryStore::kKeptFreePages));
  // The pages handed out next are among those kept.
  const int index = store.Alloc();
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(index))[0], 1);
}

// A store of three times the kept pages, every page handed out and marked.
class FullStore {
 public:
  static constexpr int kPages = 3 * MemoryStore::kKeptFreePages;
  FullStore() {
    if (!store.Init(kPages * MemoryStore::kPageSize)) return;
    for (int i = 0; i < kPages; ++i) {
      if (store.Alloc() != i) return;
      static_cast<unsigned char*>(store.Address(i))[0] = 1;
    }
    filled = true;
  }
  void FreeAllInDeferringBatch(uint64_t nowMs) {
    const MemoryStore::ReleaseBatch batch(store, nowMs);
    for (int i = 0; i < kPages; ++i) store.Free(i);
  }
  size_t Resident() const {
    return platform::ResidentPages(store.Address(0), kPages * MemoryStore::kPageSize);
  }

  MemoryStore store;
  bool filled = false;
};

TEST(MemoryStore, ADeferringBatchKeepsEveryFreedPageUntilItHasStayedFreeForAWhile) {
  const vorn::test::HugePagesOff hugePagesOff;  // resident pages counted
  FullStore full;
  ASSERT_TRUE(full.filled);
  full.FreeAllInDeferringBatch(5000);
  EXPECT_TRUE(full.store.HasIdlePages());
  EXPECT_EQ(full.store.KeptFreePages(), FullStore::kPages);
  // Too early: nothing goes back.
  full.store.TrimIdle(5000 + MemoryStore::kIdleReleaseMs - 1);
  EXPECT_EQ(full.store.KeptFreePages(), FullStore::kPages);
  EXPECT_EQ(full.Resident(), static_cast<size_t>(FullStore::kPages));
  // Later, all but the kept pages give their memory back.
  full.store.TrimIdle(5000 + MemoryStore::kIdleReleaseMs);
  EXPECT_FALSE(full.store.HasIdlePages());
  EXPECT_EQ(full.store.KeptFreePages(), MemoryStore::kKeptFreePages);
  EXPECT_EQ(full.Resident(), static_cast<size_t>(MemoryStore::kKeptFreePages));
}

TEST(MemoryStore, PagesADeferringBatchFreedComeBackWithTheirMemoryWhenFilledAgainAtOnce) {
  FullStore full;
  ASSERT_TRUE(full.filled);
  full.FreeAllInDeferringBatch(0);
  for (int i = 0; i < FullStore::kPages; ++i) {
    const int index = full.store.Alloc();
    ASSERT_GE(index, 0);
    // What it held: not a fresh zeroed page.
    ASSERT_EQ(static_cast<unsigned char*>(full.store.Address(index))[0], 1);
  }
  EXPECT_FALSE(full.store.HasIdlePages());
  // Nothing waits any more: a late trim gives nothing back.
  full.store.TrimIdle(10 * MemoryStore::kIdleReleaseMs);
  EXPECT_EQ(full.Resident(), static_cast<size_t>(FullStore::kPages));
}

TEST(MemoryStore, AReleaseThatDoesNotDeferGivesBackWhatADeferringBatchKept) {
  const vorn::test::HugePagesOff hugePagesOff;  // resident pages counted
  // A page freed alone (as the free-on-demand system frees one), a batch
  // that does not defer, and a release of every free page each give back
  // at once what waits.
  const std::vector<std::function<void(MemoryStore&)>> releases = {
      [](MemoryStore& store) {
        const int index = store.Alloc();
        store.Free(index);
      },
      [](MemoryStore& store) {
        const int index = store.Alloc();
        const MemoryStore::ReleaseBatch batch(store);
        store.Free(index);
      },
      [](MemoryStore& store) { store.ReleaseFreePages(); },
  };
  for (size_t i = 0; i < releases.size(); ++i) {
    SCOPED_TRACE(i);
    FullStore full;
    ASSERT_TRUE(full.filled);
    full.FreeAllInDeferringBatch(0);
    releases[i](full.store);
    EXPECT_FALSE(full.store.HasIdlePages());
    EXPECT_LE(full.store.KeptFreePages(), MemoryStore::kKeptFreePages);
    EXPECT_LE(full.Resident(), static_cast<size_t>(MemoryStore::kKeptFreePages));
  }
}

// Whether the system fills committed pages on request; where it does not,
// the first write fills them and nothing is filled ahead.
bool SystemPopulatesPages() {
  const size_t size = platform::VirtualPageSize();
  void* const range = platform::ReserveAddressSpace(size);
  if (range == nullptr) return false;
  const bool populated =
      platform::CommitPages(range, size) && platform::PopulatePages(range, size);
  platform::ReleaseAddressSpace(range, size);
  return populated;
}

bool Resident(const MemoryStore& store, int index) {
  return platform::ResidentPages(store.Address(index), MemoryStore::kPageSize) == 1;
}

TEST(MemoryStore, APageOfARunWithoutMemoryHoldsMemoryWhenHandedOut) {
  if (!SystemPopulatesPages()) GTEST_SKIP() << "pages are filled on first write here";
  // Without huge pages, so that the memory is there because the store
  // filled the run, not because a fault happened to get a huge page.
  const vorn::test::HugePagesOff hugePagesOff;
  constexpr int kPages = 3 * MemoryStore::kKeptFreePages;
  MemoryStore store;
  ASSERT_TRUE(store.Init(kPages * MemoryStore::kPageSize));
  // A run that opens, alone and in a batch, holds its memory whole, and
  // the memory is fresh.
  const int first = store.Alloc();
  EXPECT_TRUE(Resident(store, first));
  EXPECT_TRUE(Resident(store, MemoryStore::kPagesPerRun - 1));
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(first))[0], 0);
  std::vector<int> pages(kPages - 1);
  ASSERT_EQ(store.AllocMany(pages.data(), kPages - 1), kPages - 1);
  EXPECT_TRUE(Resident(store, MemoryStore::kPagesPerRun));
  EXPECT_TRUE(Resident(store, kPages - 1));
  for (int i = 0; i < kPages; ++i) static_cast<unsigned char*>(store.Address(i))[0] = 1;
  {
    // Whole runs give their memory back and stay open.
    const MemoryStore::ReleaseBatch batch(store);
    for (int i = 0; i < kPages; ++i) store.Free(i);
  }
  ASSERT_EQ(store.KeptFreePages(), MemoryStore::kKeptFreePages);
  // The kept pages come first, but for the one at the high-water mark,
  // which is handed out last: the next page opens a run that gave its
  // memory back, and the one after it, of the same run, finds the memory
  // there before it is written.
  for (int i = 0; i < MemoryStore::kKeptFreePages - 1; ++i) ASSERT_GE(store.Alloc(), 0);
  const int opener = store.Alloc();
  const int again = store.Alloc();
  ASSERT_GE(opener, 0);
  ASSERT_GE(again, 0);
  EXPECT_EQ(again / MemoryStore::kPagesPerRun, opener / MemoryStore::kPagesPerRun);
  EXPECT_TRUE(Resident(store, opener));
  EXPECT_TRUE(Resident(store, again));
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(again))[0], 0);
}

// The parts of the process's mapping that overlap the range.
size_t MappingPartsIn(const void* address, size_t size) {
  const auto begin = reinterpret_cast<uintptr_t>(address);
  const uintptr_t end = begin + size;
  std::ifstream maps("/proc/self/maps");
  size_t parts = 0;
  for (std::string line; std::getline(maps, line);) {
    uintptr_t from = 0;
    uintptr_t to = 0;
    char dash = 0;
    std::istringstream fields(line);
    fields >> std::hex >> from >> dash >> to;
    if (from < end && to > begin) ++parts;
  }
  return parts;
}

TEST(MemoryStore, PagesHandedOutUnfilledNameTheRunsTheyOpenForTheCallerToFill) {
  if (!SystemPopulatesPages()) GTEST_SKIP() << "pages are filled on first write here";
  constexpr int kPages = 2 * MemoryStore::kPagesPerRun + 8;
  MemoryStore store;
  ASSERT_TRUE(store.Init(kPages * MemoryStore::kPageSize));
  // Three runs open: each is named once, by its first page handed out,
  // and holds no memory until filled.
  std::vector<int> pages(kPages);
  std::vector<int> opened(kPages);
  int openedCount = -1;
  ASSERT_EQ(store.AllocManyUnfilled(pages.data(), kPages, opened.data(), &openedCount), kPages);
  ASSERT_EQ(openedCount, 3);
  EXPECT_EQ(opened[0], 0);
  EXPECT_EQ(opened[1], MemoryStore::kPagesPerRun);
  EXPECT_EQ(opened[2], 2 * MemoryStore::kPagesPerRun);
  EXPECT_FALSE(Resident(store, MemoryStore::kPagesPerRun));
  store.Fill(opened[1]);
  EXPECT_TRUE(Resident(store, MemoryStore::kPagesPerRun));
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(MemoryStore::kPagesPerRun))[0], 0);
  // Pages of a run that already holds memory name nothing.
  store.Free(pages[5]);
  ASSERT_EQ(store.AllocManyUnfilled(pages.data(), 1, opened.data(), &openedCount), 1);
  EXPECT_EQ(openedCount, 0);
}

TEST(MemoryStore, RunsFilledAheadHoldMemoryBeforeTheirPagesAreHandedOutAndNameNothing) {
  if (!SystemPopulatesPages()) GTEST_SKIP() << "pages are filled on first write here";
  constexpr int kRun = MemoryStore::kPagesPerRun;
  MemoryStore store;
  ASSERT_TRUE(store.Init(6 * kRun * MemoryStore::kPageSize));
  // No limit set: nothing is filled ahead.
  EXPECT_FALSE(store.FillAhead());
  store.SetFillAheadLimit(4 * kRun);
  // From an empty store: the first runs, as many as are filled ahead.
  for (int run = 0; run < MemoryStore::kRunsFilledAhead; ++run) {
    EXPECT_TRUE(store.FillAhead());
    EXPECT_TRUE(Resident(store, run * kRun + kRun - 1));
    EXPECT_EQ(static_cast<unsigned char*>(store.Address(run * kRun))[0], 0);
  }
  EXPECT_FALSE(store.FillAhead());
  EXPECT_FALSE(Resident(store, MemoryStore::kRunsFilledAhead * kRun));
  // Pages handed out of runs filled ahead name no run for the caller.
  std::vector<int> pages(kRun + 1);
  std::vector<int> opened(pages.size());
  int openedCount = -1;
  ASSERT_EQ(store.AllocManyUnfilled(pages.data(), kRun + 1, opened.data(), &openedCount), kRun + 1);
  EXPECT_EQ(openedCount, 0);
  // The high-water page is in the second run: the third is filled next,
  // then the fourth; the fifth starts at the limit.
  EXPECT_TRUE(store.FillAhead());
  EXPECT_TRUE(Resident(store, 2 * kRun));
  EXPECT_TRUE(store.FillAhead());
  EXPECT_TRUE(Resident(store, 3 * kRun));
  ASSERT_EQ(store.AllocManyUnfilled(pages.data(), kRun, opened.data(), &openedCount), kRun);
  EXPECT_EQ(openedCount, 0);
  EXPECT_FALSE(store.FillAhead());
  EXPECT_FALSE(Resident(store, 4 * kRun));
  // A free page would be handed out before any fresh one: nothing is filled.
  store.SetFillAheadLimit(6 * kRun);
  store.Free(pages[0]);
  EXPECT_FALSE(store.FillAhead());
  ASSERT_EQ(store.Alloc(), pages[0]);
  EXPECT_TRUE(store.FillAhead());
}

TEST(MemoryStore, ReleasingFreePagesGivesBackTheMemoryOfRunsFilledAhead) {
  if (!SystemPopulatesPages()) GTEST_SKIP() << "pages are filled on first write here";
  constexpr int kRun = MemoryStore::kPagesPerRun;
  MemoryStore store;
  ASSERT_TRUE(store.Init(4 * kRun * MemoryStore::kPageSize));
  store.SetFillAheadLimit(4 * kRun);
  const int first = store.Alloc();
  ASSERT_TRUE(store.FillAhead());
  ASSERT_TRUE(Resident(store, kRun));
  store.ReleaseFreePages();
  EXPECT_EQ(platform::ResidentPages(store.Address(kRun), kRun * MemoryStore::kPageSize), 0u);
  EXPECT_TRUE(Resident(store, first));
  // Closed, the run opens again as any fresh run does, and is named for
  // the caller to fill.
  std::vector<int> pages(kRun);
  std::vector<int> opened(pages.size());
  int openedCount = -1;
  ASSERT_EQ(store.AllocManyUnfilled(pages.data(), kRun, opened.data(), &openedCount), kRun);
  ASSERT_EQ(openedCount, 1);
  EXPECT_EQ(opened[0], kRun);
}

TEST(MemoryStore, EveryOtherPageInUseKeepsTheMappingInFewParts) {
  // Protecting pages one by one would split the mapping once per page and
  // run into the kernel's limit on parts for a large cache.
  constexpr int kPages = 6 * MemoryStore::kPagesPerRun;
  MemoryStore store;
  ASSERT_TRUE(store.Init(kPages * MemoryStore::kPageSize));
  for (int i = 0; i < kPages; ++i) {
    ASSERT_EQ(store.Alloc(), i);
    static_cast<unsigned char*>(store.Address(i))[0] = 1;
  }
  for (int i = 1; i < kPages; i += 2) store.Free(i);
  // Free whole runs at the front so that some runs close.
  for (int i = 0; i < 2 * MemoryStore::kPagesPerRun; i += 2) store.Free(i);
  store.ReleaseFreePages();
  EXPECT_LE(MappingPartsIn(store.Address(0), kPages * MemoryStore::kPageSize), 3u);
  EXPECT_EQ(platform::ResidentPages(store.Address(1), MemoryStore::kPageSize), 0u);
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(2 * MemoryStore::kPagesPerRun))[0], 1);
  // A page of a closed run is accessible again when handed out.
  int index = -1;
  while ((index = store.Alloc()) >= 2 * MemoryStore::kPagesPerRun) {
  }
  ASSERT_GE(index, 0);
  static_cast<unsigned char*>(store.Address(index))[0] = 2;
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(index))[0], 2);
}

// Freeing pages together must leave the store as freeing them one by one
// does: uses counted, refusals, the high-water mark, what is kept and what
// is given back beyond the kept pages, and the order pages come back in.
TEST(MemoryStore, FreeingPagesTogetherIsFreeingEachInTurn) {
  const vorn::test::HugePagesOff hugePagesOff;  // resident pages counted
  constexpr int kPages = MemoryStore::kKeptFreePages + MemoryStore::kReleaseBatch + 8;
  struct Case {
    const char* name;
    bool inBatch;
  };
  for (const Case& c : {Case{"alone", false}, Case{"in a release batch", true}}) {
    SCOPED_TRACE(c.name);
    MemoryStore oneByOne;
    MemoryStore together;
    for (MemoryStore* store : {&oneByOne, &together}) {
      ASSERT_TRUE(store->Init(kPages * MemoryStore::kPageSize));
      for (int i = 0; i < kPages - 2; ++i) ASSERT_EQ(store->Alloc(), i);
      store->AddRef(3);  // still in use after one free
    }
    // Every page but one in use, page 3 twice, the last one handed out
    // (which lowers the mark), and one never handed out (refused).
    std::vector<int> freed;
    for (int i = 0; i < kPages - 3; ++i) freed.push_back(i);
    freed.push_back(kPages - 3);
    freed.push_back(kPages - 1);
    {
      const std::unique_ptr<MemoryStore::ReleaseBatch> first =
          c.inBatch ? std::make_unique<MemoryStore::ReleaseBatch>(oneByOne) : nullptr;
      const std::unique_ptr<MemoryStore::ReleaseBatch> second =
          c.inBatch ? std::make_unique<MemoryStore::ReleaseBatch>(together) : nullptr;
      for (const int page : freed) oneByOne.Free(page);
      together.FreeMany(freed.data(), static_cast<int>(freed.size()));
      EXPECT_EQ(together.KeptFreePages(), oneByOne.KeptFreePages());
    }
    EXPECT_EQ(together.PagesInUse(), 1);
    EXPECT_EQ(together.PagesInUse(), oneByOne.PagesInUse());
    EXPECT_EQ(together.HighWaterIndex(), oneByOne.HighWaterIndex());
    EXPECT_EQ(together.KeptFreePages(), oneByOne.KeptFreePages());
    EXPECT_LT(together.KeptFreePages(), kPages - 3);  // beyond the kept ones given back
    EXPECT_EQ(platform::ResidentPages(together.Address(0), kPages * MemoryStore::kPageSize),
              platform::ResidentPages(oneByOne.Address(0), kPages * MemoryStore::kPageSize));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(together.Alloc(), oneByOne.Alloc());
  }
}

TEST(MemoryStore, RefusesIndicesItDidNotHandOut) {
  MemoryStore store;
  ASSERT_TRUE(store.Init(2 * MemoryStore::kPageSize));
  store.Free(0);
  store.Free(-1);
  store.AddRef(5);
  EXPECT_EQ(store.PagesInUse(), 0);
  EXPECT_EQ(store.Alloc(), 0);
}

TEST(MemoryStore, AStoreSmallerThanAPageHasNoPages) {
  MemoryStore store;
  EXPECT_FALSE(store.Init(100));
  EXPECT_EQ(store.Alloc(), -1);
}

}  // namespace memory_store_test
