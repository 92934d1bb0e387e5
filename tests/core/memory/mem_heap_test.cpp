/*
 * Checks the page state table alone, on blocks held in a vector, and then the heaps that hand out
 * page runs. The heap tests take pages, often write to them, give them back with the size they
 * asked for, and compare the heap's counters with the expected figures or with what the platform
 * reports as resident. Small freed runs stay committed for reuse and large ones do not, so the
 * length of a run decides which behaviour a test sees. A heap made for one test allows exact
 * figures; the default heap is shared by the process.
 */
#include "core/memory/mem_heap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "core/memory/mem_table.h"
#include "core/memory/page_state_table.h"
#include "platform/memory_status.h"
#include "platform/virtual_memory.h"
#include "tests/core/memory/memory_sizes.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

size_t Page() {
  return platform::VirtualPageSize();
}

// Both ranges are half open, so blocks that merely touch do not overlap: with a at 0 and b at 4,
// each 4 bytes long, 4 < 4 is false.
bool Overlap(const char* a, size_t aSize, const char* b, size_t bSize) {
  return a < b + bSize && b < a + aSize;
}

// A block covers 1,024 pages and needs an array only while their states differ. The number of
// arrays goes from 0 to 2 and back as blocks become mixed and uniform.
TEST(PageStateTable, ABlockThatReturnsToOneStateGivesItsArrayBack) {
  std::vector<PageStateTable::Block> memory(3);
  PageStateTable table(memory.data(), memory.size(), page_state::kHeapPage);
  EXPECT_EQ(table.BlocksWithArrays(), 0u);

  // A range across the boundary of blocks 0 and 1 mixes both of them.
  table.Set(1000, 1100, page_state::kHeapPage | page_state::kInUse);
  // Pages 1000 to 1023 lie in block 0 and 1024 to 1099 in block 1: 24 + 76 gives the 100 counted
  // below. The end of a range is exclusive.
  EXPECT_EQ(table.BlocksWithArrays(), 2u);
  EXPECT_EQ(table.Get(999), page_state::kHeapPage);
  EXPECT_EQ(table.Get(1000), page_state::kHeapPage | page_state::kInUse);
  EXPECT_EQ(table.Get(1099), page_state::kHeapPage | page_state::kInUse);
  EXPECT_EQ(table.Count(0, table.Pages(), {page_state::kInUse, 0}), 100u);

  // Filling the rest of block 1 makes it uniform again.
  table.Set(1100, 2048, page_state::kHeapPage | page_state::kInUse);
  // Block 0 still mixes 1,000 free pages with 24 in use, so its array has to stay.
  EXPECT_EQ(table.BlocksWithArrays(), 1u);
  EXPECT_EQ(table.Get(2047), page_state::kHeapPage | page_state::kInUse);

  // Clearing the bit only where it is set brings block 0 back as well.
  table.Update(0, table.Pages(), {page_state::kInUse, 0}, page_state::kInUse, 0);
  EXPECT_EQ(table.BlocksWithArrays(), 0u);
  // The last two arguments of Update are the bits to clear and the bits to set, so kHeapPage
  // survives and 3 x 1,024 pages match again.
  EXPECT_EQ(table.Count(0, table.Pages(), {page_state::kHeapPage, page_state::kInUse}), 3072u);
}

TEST(PageStateTable, RunsCrossBlocksAndSkipUniformOnes) {
  std::vector<PageStateTable::Block> memory(3);
  PageStateTable table(memory.data(), memory.size(), page_state::kHeapPage);
  table.Set(0, 10, page_state::kInUse);
  table.Set(2500, 2600, page_state::kInUse);
  const PageStateMatch free{page_state::kHeapPage, page_state::kInUse};
  size_t first = 0;
  size_t end = 0;
  // Blocks 0 and 2 are mixed and block 1 is uniform, yet the free pages on both sides of it must
  // come out as one run.
  ASSERT_TRUE(table.NextRun(0, free, first, end));
  EXPECT_EQ(first, 10u);
  EXPECT_EQ(end, 2500u);
  ASSERT_TRUE(table.NextRun(end, free, first, end));
  EXPECT_EQ(first, 2600u);
  EXPECT_EQ(end, 3072u);
  // The search starts at 3072, one past the last page, and finds nothing.
  EXPECT_FALSE(table.NextRun(end, free, first, end));
}

TEST(PageStateTable, RunsAreThoseOfAPageByPageScan) {
  // Mixed blocks are scanned several pages at once: runs starting and ending
  // at every offset within and across those steps, for searches that ask
  // for set bits, clear bits or both, must be the runs a page-by-page scan
  // finds.
  std::vector<PageStateTable::Block> memory(3);
  PageStateTable table(memory.data(), memory.size(), page_state::kHeapPage);
  std::vector<uint8_t> states(table.Pages(), page_state::kHeapPage);
  std::mt19937 random(172u);
  const uint8_t kinds[] = {page_state::kHeapPage, page_state::kHeapPage | page_state::kInUse,
                           page_state::kHeapPage | page_state::kCommitted,
                           page_state::kHeapPage | page_state::kCommitted | page_state::kInUse,
                           page_state::kInUse};
  for (int round = 0; round < 400; ++round) {
    // The first page is at most 3070 and the length at least 1, so a range is never empty; one
    // that is too long is cut at the table's end. Every fourth round may span up to 1,500 pages,
    // the others 1 to 20, which makes many short runs.
    const size_t first = random() % (table.Pages() - 1);
    const size_t length = 1 + random() % (round % 4 == 0 ? 1500 : 20);
    const size_t end = std::min(first + length, table.Pages());
    const uint8_t state = kinds[random() % std::size(kinds)];
    table.Set(first, end, state);
    std::fill(states.begin() + static_cast<std::ptrdiff_t>(first),
              states.begin() + static_cast<std::ptrdiff_t>(end), state);
  }
  ASSERT_GT(table.BlocksWithArrays(), 0u);
  // The last search requires no set bit: a page matches as soon as kCommitted is absent.
  const PageStateMatch searches[] = {{page_state::kHeapPage, page_state::kInUse},
                                     {page_state::kHeapPage | page_state::kCommitted,
                                      page_state::kInUse},
                                     {page_state::kInUse, 0},
                                     {0, page_state::kCommitted}};
  for (const PageStateMatch& match : searches) {
    // The reference tests page by page, so neighbours with different states still join into one
    // run when both match.
    std::vector<std::pair<size_t, size_t>> expected;
    for (size_t page = 0; page < states.size();) {
      if (!match.Matches(states[page])) {
        ++page;
        continue;
      }
      const size_t runFirst = page;
      while (page < states.size() && match.Matches(states[page])) ++page;
      expected.emplace_back(runFirst, page);
    }
    std::vector<std::pair<size_t, size_t>> found;
    size_t runFirst = 0;
    size_t runEnd = 0;
    // Continuing from runEnd skips nothing, because the page there either does not match or is
    // past the end.
    for (size_t from = 0; table.NextRun(from, match, runFirst, runEnd); from = runEnd) {
      found.emplace_back(runFirst, runEnd);
    }
    EXPECT_EQ(found, expected) << int{match.set} << "/" << int{match.clear};
    // A search may start inside a run, at any page.
    for (size_t from = 1; from < states.size(); from += 97) {
      // The runs are in ascending order, so the first one that ends after from is the answer. If
      // from lies inside it, the front is cut off: for a run from 90 to 120, a search from 98
      // gives 98 to 120.
      const auto next = std::find_if(expected.begin(), expected.end(),
                                     [from](const auto& run) { return run.second > from; });
      const bool any = table.NextRun(from, match, runFirst, runEnd);
      ASSERT_EQ(any, next != expected.end()) << from;
      if (!any) continue;
      EXPECT_EQ(runFirst, std::max(from, next->first)) << from;
      EXPECT_EQ(runEnd, next->second) << from;
    }
  }
}

// GoogleTest builds a new fixture for each test, so each starts with nothing in use and can expect
// exact counts.
class MemHeapTest : public ::testing::Test {
 protected:
  // A heap of its own, never installed as the program's.
  Ref<MemHeap> heap_{new MemHeap("Test", 256 * kMb, 0, nullptr)};
};

TEST_F(MemHeapTest, PageRunsAreAlignedAsAsked) {
  struct Request {
    size_t size;
    size_t alignment;
  };
  // An alignment of 0 asks for page alignment, which is why the check below uses the larger of the
  // alignment and a page.
  const Request requests[] = {
      {1, 0},           {Page() * 3, Page()}, {100, 64 * 1024}, {Page() * 20, 64 * 1024},
      {1, 1024 * 1024}, {5000, 16 * 1024},
  };
  std::vector<std::pair<char*, size_t>> blocks;
  for (const Request& request : requests) {
    SCOPED_TRACE(testing::Message() << request.size << " at " << request.alignment);
    auto* const address = static_cast<char*>(heap_->AllocPages(request.size, request.alignment));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(address) % std::max(request.alignment, Page()), 0u);
    std::memset(address, 0x5A, request.size);  // committed and writable
    for (const auto& [other, size] : blocks)
      EXPECT_FALSE(Overlap(address, request.size, other, size));
    blocks.emplace_back(address, request.size);
  }
  for (const auto& [address, size] : blocks) heap_->FreePages(address, size);
  EXPECT_EQ(heap_->BytesInUse(), 0u);
}

TEST_F(MemHeapTest, FreedPagesAreReusedBeforeMoreAreCommitted) {
  void* const first = heap_->AllocPages(Page() * 8, 0);
  const uint64_t committed = heap_->BytesCommitted();
  EXPECT_EQ(committed, Page() * 8);
  EXPECT_EQ(heap_->BytesInUse(), Page() * 8);
  heap_->FreePages(first, Page() * 8);
  EXPECT_EQ(heap_->BytesInUse(), 0u);
  EXPECT_EQ(heap_->BytesCommitted(), committed);  // few free pages stay committed
  void* const again = heap_->AllocPages(Page() * 8, 0);
  EXPECT_EQ(again, first);
  EXPECT_EQ(heap_->BytesCommitted(), committed);
  heap_->FreePages(again, Page() * 8);
}

TEST_F(MemHeapTest, TrimmedPagesAreNoLongerResidentAndTheirStatesCollapse) {
  const size_t arraysBefore = heap_->StateArraysInUse();
  const size_t pages = 1100;  // more than a block, far more than the trim keeps
  auto* const address = static_cast<char*>(heap_->AllocPages(Page() * pages, 0));
  ASSERT_NE(address, nullptr);
  std::memset(address, 1, Page() * pages);
  EXPECT_EQ(platform::ResidentPages(address, Page() * pages), pages);
  // 1,100 is not a multiple of 1,024, so the run cannot fill whole blocks exactly and leaves at
  // least one of them mixed.
  EXPECT_GT(heap_->StateArraysInUse(), arraysBefore);

  heap_->FreePages(address, Page() * pages);
  EXPECT_EQ(heap_->BytesCommitted(), 0u);
  EXPECT_EQ(platform::ResidentPages(address, Page() * pages), 0u);
  EXPECT_EQ(heap_->StateArraysInUse(), arraysBefore);
}

TEST_F(MemHeapTest, DecommitTakesTheFreePagesOfHighestAddressFirst) {
  const size_t pages = 30;  // few enough to stay committed when freed
  auto* const address = static_cast<char*>(heap_->AllocPages(Page() * pages, 0));
  ASSERT_NE(address, nullptr);
  std::memset(address, 1, Page() * pages);
  heap_->FreePages(address, Page() * pages);
  ASSERT_EQ(heap_->BytesCommitted(), Page() * pages);

  EXPECT_EQ(heap_->DecommitFreePages(10), 10u);
  EXPECT_EQ(heap_->BytesCommitted(), Page() * 20);
  // Pages 0 to 19 keep their memory and 20 to 29 lose it. Residency can be checked because the
  // memset had touched each page.
  EXPECT_EQ(platform::ResidentPages(address, Page() * 20), 20u);
  EXPECT_EQ(platform::ResidentPages(address + Page() * 20, Page() * 10), 0u);

  // Asking for more than there is decommits what there is.
  EXPECT_EQ(heap_->DecommitFreePages(1000), 20u);
  EXPECT_EQ(heap_->BytesCommitted(), 0u);
}

TEST_F(MemHeapTest, ReleaseSystemMemoryDecommitsWholePagesForTheAmount) {
  void* const address = heap_->AllocPages(Page() * 12, 0);
  heap_->FreePages(address, Page() * 12);
  // The amount is in bytes and is rounded up to whole pages: two pages and one byte cost three,
  // and 12 - 3 leaves 9.
  EXPECT_EQ(heap_->ReleaseSystemMemory(Page() * 2 + 1), Page() * 3);
  EXPECT_EQ(heap_->BytesCommitted(), Page() * 9);
}

TEST_F(MemHeapTest, RequestsLargerThanARegionGetARegionOfTheirOwn) {
  const size_t size = 40 * kMb;
  auto* const address = static_cast<char*>(heap_->AllocPages(size, 64 * 1024));
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(address) % (64 * 1024), 0u);
  address[0] = 1;
  address[size - 1] = 1;
  EXPECT_GE(heap_->RegionCount(), 2);
  EXPECT_GE(heap_->LargestFreeRunPages(), 1u);
  heap_->FreePages(address, size);
  EXPECT_EQ(heap_->BytesInUse(), 0u);
}

TEST(MemHeap, TheWholeBudgetFitsInTheRegionTable) {
  RecordingFrameFunctions recorder;
  const uint64_t budget = 3071 * kMb;
  Ref<MemHeap> heap(new MemHeap("Large", budget, 0, nullptr));
  // Each request is larger than a 16 MB region could hold.
  const size_t size = 20 * kMb;
  std::vector<void*> blocks;
  while (void* address = heap->AllocPages(size, 0)) blocks.push_back(address);
  // The loop has to end because the budget is used up, not because the region table is full or a
  // reservation failed; those would have left one of these messages.
  EXPECT_FALSE(recorder.Contains(Slot::ErrorMessage, "Too many virtual memory blocks requested"));
  EXPECT_FALSE(recorder.Contains(Slot::ErrorMessage, "Cannot reserve virtual memory"));
  EXPECT_LE(heap->RegionCount(), MemHeap::kMaxRegions);
  // Everything but the last partial region of the budget was reserved and used.
  EXPECT_LE(heap->BytesReserved(), budget);
  EXPECT_GE(heap->BytesReserved(), budget - 64 * kMb);
  // Half of 3,071 MB is 1,535.5 MB, so at least 77 blocks of 20 MB are needed: 76 give only 1,520
  // MB.
  EXPECT_GE(blocks.size() * size, budget / 2);
  for (void* address : blocks) heap->FreePages(address, size);
  EXPECT_EQ(heap->BytesInUse(), 0u);
  // Up to an 80th of the commit budget stays committed for reuse.
  EXPECT_LE(heap->BytesCommitted(), heap->CommitBudget() / 80 + 16 * Page());
}

// The heap keeps the address of the caller's pointer and writes null there when its last reference
// goes. The pointer is declared outside the inner block so that it still exists then.
TEST(MemHeap, ClearsTheHeapPointerWhenDestroyed) {
  MemHeap* pointer = nullptr;
  {
    Ref<MemHeap> heap(new MemHeapLocked("Pointer", 16 * kMb, 0, &pointer));
    pointer = heap.Get();
  }
  EXPECT_EQ(pointer, nullptr);
}

TEST(MemHeap, CheckVirtualFreeFindsRoomForAFewMegabytes) {
  Ref<MemHeap> heap(new MemHeap("Check", 16 * kMb, 0, nullptr));
  EXPECT_TRUE(heap->CheckVirtualFree(16 * kMb));
  EXPECT_TRUE(heap->CheckVirtualFree(16 * kMb));  // the second through the remembered address
}

// Under a limit on the address space a free range of addresses may not be
// reservable: the check tries a reservation and answers no when the limit
// leaves no room for it. Shown in a child, whose limit ends with it.
TEST(AddressSpaceLimitDeathTest, CheckVirtualFreeTriesTheReservation) {
  // The exit code tells the outcome: 2 and 3 mean the set-up failed, 1 that the check found room,
  // 0 that it answered no. With 8 MB of head room a reservation of 16 MB cannot fit. Only the soft
  // limit is lowered, and std::_Exit ends the child without running destructors or exit handlers.
  EXPECT_EXIT(
      {
        platform::ProcessMemoryStatus status;
        if (!platform::ReadProcessMemoryStatus(status)) std::_Exit(2);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = status.virtualSize + 8 * kMb;
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
        Ref<MemHeap> heap(new MemHeap("Limited", 2 * kMb, 0, nullptr));
        std::_Exit(heap->CheckVirtualFree(16 * kMb) ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(DefaultMemHeap, IsCreatedOnFirstUseAndServesTheTablePages) {
  MemHeapLocked* const heap = DefaultMemHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_STREQ(heap->Name(), "Default");
  EXPECT_EQ(DefaultHeap(), heap);
  EXPECT_EQ(TheMemFunctions().PageSize(), Page());
  // Other code in this process may hold pages of the default heap, so the figures are compared
  // with a starting value instead of 0.
  const uint64_t used = heap->BytesInUse();
  void* const pages = TheMemFunctions().AllocPages(Page() * 2, Page());
  EXPECT_EQ(heap->BytesInUse(), used + Page() * 2);
  TheMemFunctions().FreePages(pages, Page() * 2);
  EXPECT_EQ(heap->BytesInUse(), used);
}

}  // namespace
