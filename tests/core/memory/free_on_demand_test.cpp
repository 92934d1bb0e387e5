/*
 * Tests how caches are asked to give memory back when the program goes over its limits. Fake
 * caches hold only a byte count and release it in equal items, so each test can work out exactly
 * how much should remain. Registration order comes first, then the balancing function on its own,
 * and then the passes that compare the allocated total with the limits. Caches are registered with
 * the default heap or with the system list; a destroyed cache leaves its list by itself, so each
 * test cleans up at the end of its scope.
 */
#include "core/memory/free_on_demand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/memory/mem_heap.h"
#include "core/memory/mem_table.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/memory/memory_limits.h"
#include "tests/core/memory/memory_sizes.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A cache of equal items that it drops one at a time.
class FakeCache final : public MemoryFreeOnDemandHelper {
 public:
  FakeCache(const char* name, size_t bytes, size_t itemBytes, float priority)
      : name_(name), bytes_(bytes), itemBytes_(itemBytes), priority_(priority) {}

  // Gives up one item and returns its size; the last item may be smaller. A return of 0 tells the
  // caller that nothing can be released, either because the cache is empty or because it refuses.
  size_t FreeOneItem() override {
    ++releaseCalls;
    if (refuses || bytes_ == 0) return 0;
    const size_t item = std::min(itemBytes_, bytes_);
    bytes_ -= item;
    return item;
  }
  float Priority() const override {
    // The counter is mutable so that this const query can record that it was made.
    ++priorityCalls;
    return priority_;
  }
  void GetName(RString& out) const override { out = name_.c_str(); }
  size_t MemoryControlled() const override { return bytes_; }
  bool CountsForVirtualLimit() const override { return countsForVirtual; }
  void OnFrame() override { ++frames; }

  size_t Bytes() const { return bytes_; }

  bool refuses = false;
  bool countsForVirtual = true;
  int releaseCalls = 0;
  int frames = 0;
  mutable int priorityCalls = 0;

 private:
  std::string name_;
  size_t bytes_;
  size_t itemBytes_;
  float priority_;
};

// Walks the heap's list from the first cache until null and returns the names in list order.
std::vector<std::string> HeapListNames() {
  std::vector<std::string> names;
  MemHeap* const heap = DefaultMemHeap();
  for (IMemoryFreeOnDemand* cache = heap->GetFirstFreeOnDemand(); cache != nullptr;
       cache = heap->GetNextFreeOnDemand(cache)) {
    RString name;
    cache->GetName(name);
    names.emplace_back(name.CStr());
  }
  return names;
}

TEST(FreeOnDemandRegistration, KeepsCachesInAscendingPriorityAndRegistrationOrder) {
  ASSERT_NE(DefaultMemHeap(), nullptr);
  // The caches are empty since only their order counts here. They are registered out of order, and
  // b1 and b2 share a priority to show that equals keep the order in which they were registered.
  FakeCache b1("b1", 0, 1, 2.0f);
  FakeCache a("a", 0, 1, 1.0f);
  FakeCache b2("b2", 0, 1, 2.0f);
  FakeCache first("first", 0, 1, 0.5f);
  for (FakeCache* cache : {&b1, &a, &b2, &first}) RegisterFreeOnDemand(cache);
  EXPECT_EQ(HeapListNames(), (std::vector<std::string>{"first", "a", "b1", "b2"}));
  {
    FakeCache last("last", 0, 1, 9.0f);
    RegisterFreeOnDemand(&last);
    EXPECT_EQ(HeapListNames().back(), "last");
  }
  // A destroyed cache has left the list.
  EXPECT_EQ(HeapListNames(), (std::vector<std::string>{"first", "a", "b1", "b2"}));
}

// Another thread may be destroying a listed cache while a cache is listed:
// its derived parts go before its base unlists it, so listing must not call
// into the caches already listed.
TEST(FreeOnDemandRegistration, ListingACacheCallsNoOtherListedCache) {
  ASSERT_NE(DefaultMemHeap(), nullptr);
  FakeCache low("low", 0, 1, 1.0f);
  FakeCache high("high", 0, 1, 3.0f);
  RegisterFreeOnDemand(&low);
  RegisterFreeOnDemand(&high);
  // Taken after both registrations, which may query the cache being listed; from here on the
  // counts must not move.
  const int lowCalls = low.priorityCalls;
  const int highCalls = high.priorityCalls;
  FakeCache middle("middle", 0, 1, 2.0f);
  RegisterFreeOnDemand(&middle);
  EXPECT_EQ(low.priorityCalls, lowCalls);
  EXPECT_EQ(high.priorityCalls, highCalls);
  const std::vector<std::string> names = HeapListNames();
  // Gives the position of a name in the list, so the test compares relative order and does not
  // depend on the whole list.
  const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(at("low"), at("middle"));
  EXPECT_LT(at("middle"), at("high"));
}

struct CacheSpec {
  size_t megabytes;
  float priority;
  bool refuses;
  bool system;
};

// The remaining sizes run parallel to the caches: entry i is what cache i should hold afterwards.
struct BalanceCase {
  const char* name;
  std::vector<CacheSpec> caches;
  int64_t amountMb;
  std::vector<size_t> remainingMb;
  size_t systemReleasedMb;
};

TEST(BalanceList, SpreadsTheReleaseBySizeAndPriority) {
  // The memory that is kept is divided in proportion to priority. With 20 MB each at priorities 3
  // and 1 and 20 MB to release, the 20 MB kept splits into 15 and 5. With equal priorities, 30 and
  // 10 less 20 leave 10 each, so the larger one gives everything. A priority of -1 keeps nothing:
  // asked for 12, that cache gives its 10 and the other gives 2.
  const BalanceCase cases[] = {
      {"larger gives until even", {{30, 1, false, false}, {10, 1, false, false}}, 20, {10, 10}, 0},
      {"priority is the kept share",
       {{20, 3, false, false}, {20, 1, false, false}},
       20,
       {15, 5},
       0},
      {"refusing cache is skipped", {{30, 1, true, false}, {10, 1, false, false}}, 5, {30, 5}, 0},
      {"more than held keeps nothing", {{4, 1, false, false}, {6, 1, false, false}}, 50, {0, 0}, 0},
      {"nothing asked", {{4, 1, false, false}}, 0, {4}, 0},
      {"zero priority goes first", {{10, 0, false, false}, {10, 1, false, false}}, 5, {5, 10}, 0},
      {"all zero priorities share evenly",
       {{30, 0, false, false}, {10, 0, false, false}},
       20,
       {10, 10},
       0},
      {"negative priority keeps nothing",
       {{10, -1, false, false}, {10, 1, false, false}},
       12,
       {0, 8},
       0},
      {"system items are counted apart",
       {{10, 1, false, true}, {10, 1, false, false}},
       10,
       {5, 5},
       5},
  };
  for (const BalanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<FakeCache>> caches;
    std::vector<MemoryFreeOnDemandList::Item> items;
    for (const CacheSpec& wanted : c.caches) {
      // Items of one megabyte make each release land on a whole number. The caches sit behind
      // pointers because the items store their addresses, which must stay valid while the vector
      // grows.
      caches.push_back(
          std::make_unique<FakeCache>("cache", wanted.megabytes * kMb, kMb, wanted.priority));
      caches.back()->refuses = wanted.refuses;
      MemoryFreeOnDemandList::Item item;
      item.cache = caches.back().get();
      item.system = wanted.system;
      items.push_back(item);
    }
    // Starts with a wrong value, so the function has to write the result even when no system cache
    // released anything.
    size_t systemReleased = 99;
    const size_t released = MemoryFreeOnDemandList::BalanceList(
        c.amountMb * static_cast<int64_t>(kMb), items.data(), items.size(), &systemReleased);
    size_t expectedReleased = 0;
    for (size_t i = 0; i < caches.size(); ++i) {
      EXPECT_EQ(caches[i]->Bytes(), c.remainingMb[i] * kMb) << "cache " << i;
      // The released total is worked out from the table, so the return value is checked against
      // what the caches really lost.
      expectedReleased += (c.caches[i].megabytes - c.remainingMb[i]) * kMb;
    }
    EXPECT_EQ(released, expectedReleased);
    EXPECT_EQ(systemReleased, c.systemReleasedMb * kMb);
    // A cache that released nothing was asked once only.
    for (size_t i = 0; i < caches.size(); ++i) {
      if (c.caches[i].refuses) {
        EXPECT_EQ(caches[i]->releaseCalls, 1);
      }
    }
  }
}

TEST(BalanceList, WithNoItemsReleasesNothing) {
  size_t systemReleased = 7;
  // An empty list may come with a null pointer, and the output is still set to zero.
  EXPECT_EQ(MemoryFreeOnDemandList::BalanceList(kMb, nullptr, 0, &systemReleased), 0u);
  EXPECT_EQ(systemReleased, 0u);
}

// Sets the program's limits so that the allocated total is over them by the
// given amounts, and restores them at the end.
class LimitsOver {
 public:
  // Each limit is the current total minus the excess: with 100 MB allocated, an excess of 20 MB
  // sets a limit of 80 MB, and a negative excess puts the limit above the total. The total is read
  // once, here, and the fake caches' bytes are not real allocations, so releasing them does not
  // lower it.
  LimitsOver(int64_t physicalExcess, int64_t virtualExcess) {
    const auto allocated = static_cast<int64_t>(TheMemFunctions().TotalAllocated());
    MemoryLimits limits = ProgramMemoryLimits();
    limits.memoryLimit = allocated - physicalExcess;
    limits.virtualLimit = allocated - virtualExcess;
    previous_ = SetProgramMemoryLimits(limits);
  }
  ~LimitsOver() { SetProgramMemoryLimits(previous_); }
  LimitsOver(const LimitsOver&) = delete;
  LimitsOver& operator=(const LimitsOver&) = delete;

 private:
  MemoryLimits previous_;
};

TEST(FreeOnDemandGarbageCollect, ReleasesTheExcessOverTheMemoryLimit) {
  FakeCache large("large", 30 * kMb, kMb, 1.0f);
  FakeCache small("small", 10 * kMb, kMb, 1.0f);
  RegisterFreeOnDemand(&large);
  RegisterFreeOnDemand(&small);
  {
    // Over the physical limit by 20 MB but 1024 MB below the virtual one, so only the first has an
    // effect.
    LimitsOver over(20 * static_cast<int64_t>(kMb), -static_cast<int64_t>(1024 * kMb));
    FreeOnDemandGarbageCollectMain();
  }
  EXPECT_EQ(large.Bytes() + small.Bytes(), 20 * kMb);
  // The larger cache gives all 20 MB: it comes down from 30 to 10 and is then level with the
  // smaller one.
  EXPECT_EQ(large.Bytes(), 10 * kMb);

  // Within the limits nothing is asked.
  const int calls = large.releaseCalls + small.releaseCalls;
  {
    LimitsOver under(-static_cast<int64_t>(kMb), -static_cast<int64_t>(kMb));
    FreeOnDemandGarbageCollectMain();
  }
  EXPECT_EQ(large.releaseCalls + small.releaseCalls, calls);
}

TEST(FreeOnDemandGarbageCollect, TheVirtualExcessComesOnlyFromCachesThatCountForIt) {
  FakeCache fileCache("file cache", 30 * kMb, kMb, 1.0f);
  fileCache.countsForVirtual = false;
  FakeCache models("models", 30 * kMb, kMb, 1.0f);
  RegisterFreeOnDemand(&fileCache);
  RegisterFreeOnDemand(&models);
  {
    // Exactly at the physical limit and 8 MB over the virtual one, so the whole release is due to
    // the virtual limit.
    LimitsOver over(0, 8 * static_cast<int64_t>(kMb));
    FreeOnDemandGarbageCollectMain();
  }
  EXPECT_EQ(fileCache.Bytes(), 30 * kMb);
  // With the file cache left out, the models bear all of it: 30 - 8 = 22.
  EXPECT_EQ(models.Bytes(), 22 * kMb);
}

TEST(FreeOnDemandGarbageCollect, WithNothingReleasableWarnsAtMostOncePerFiveSeconds) {
  RecordingFrameFunctions recorder;
  // Clears the warning's time limit, which an earlier test may have started.
  ResetLstFThrottle();
  FakeCache stuck("stuck", 30 * kMb, kMb, 1.0f);
  stuck.refuses = true;
  RegisterFreeOnDemand(&stuck);
  {
    LimitsOver over(10 * static_cast<int64_t>(kMb), -static_cast<int64_t>(1024 * kMb));
    // The refusing cache frees nothing, so each of the three passes finds the same excess. They
    // run one right after the other, well within five seconds.
    for (int frame = 0; frame < 3; ++frame) FreeOnDemandGarbageCollectMain();
  }
  int warnings = 0;
  for (const std::string& text : recorder.Texts(Slot::LstF)) {
    // Adds 1 for each text that contains the warning, since a true comparison converts to 1.
    warnings += text.find("Warning: No overcharged memory can be released") != std::string::npos;
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(stuck.releaseCalls, 3);  // asked once per pass
  ResetLstFThrottle();
}

// One cache is registered with the heap and one with the system list, so both lists must be walked
// on each frame.
TEST(FreeOnDemandFrame, CallsEveryRegisteredCache) {
  FakeCache heapCache("heap", 0, 1, 1.0f);
  FakeCache systemCache("system", 0, 1, 1.0f);
  RegisterFreeOnDemand(&heapCache);
  RegisterFreeOnDemandSystem(&systemCache);
  FreeOnDemandFrame();
  FreeOnDemandFrame();
  EXPECT_EQ(heapCache.frames, 2);
  EXPECT_EQ(systemCache.frames, 2);
}

TEST(FreeOnDemandMemory, SystemCachesReportTheirShareApart) {
  FakeCache heapCache("heap", 10 * kMb, kMb, 1.0f);
  FakeCache systemCache("system", 10 * kMb, kMb, 1.0f);
  RegisterFreeOnDemand(&heapCache);
  RegisterFreeOnDemandSystem(&systemCache);
  size_t systemReleased = 0;
  // Equal sizes and priorities split the 10 MB evenly. The return value covers both caches, and
  // the system cache's 5 MB is reported once more on its own.
  EXPECT_EQ(FreeOnDemandMemory(10 * static_cast<int64_t>(kMb), true, nullptr, 0, &systemReleased),
            10 * kMb);
  EXPECT_EQ(systemReleased, 5 * kMb);
  EXPECT_EQ(heapCache.Bytes(), 5 * kMb);
}

TEST(FreeOnDemandSystemMemoryLowLevel, DecommitsFreePagesOfTheDefaultHeap) {
  MemHeap* const heap = DefaultMemHeap();
  ASSERT_NE(heap, nullptr);
  const size_t page = heap->PageSize();
  // Asks for 1 GB, more than is expected to be free, so that the pages freed below are the only
  // free ones still committed.
  heap->DecommitFreePages(1u << 30);  // start from no free committed page
  void* const pages = TheMemFunctions().AllocPages(page * 10, page);
  TheMemFunctions().FreePages(pages, page * 10);
  // Freed pages stay committed until they are decommitted, so the ten pages show up as the
  // difference between the two figures.
  ASSERT_EQ(heap->BytesCommitted(), heap->BytesInUse() + page * 10);

  EXPECT_EQ(FreeOnDemandSystemMemoryLowLevel(page * 3), page * 3);
  // Three of the ten free pages were given back, which leaves seven committed.
  EXPECT_EQ(heap->BytesCommitted(), heap->BytesInUse() + page * 7);
  // Less than a page still releases a whole one.
  EXPECT_EQ(FreeOnDemandSystemMemoryLowLevel(1), page);
  heap->DecommitFreePages(1u << 30);
  // With no free committed page left, the call reports that nothing was released.
  EXPECT_EQ(FreeOnDemandSystemMemoryLowLevel(page), 0u);
}

}  // namespace
