/*
 * Holds memory in use to the program's limits by asking caches to give back a little at a time.
 * The frame pass measures the excess, gathers the low-level allocators and hands both to
 * FreeOnDemandMemory, which adds the heap's and the system list's caches to one array; BalanceList
 * then picks, round by round, the cache to ask. Nested calls take the heap's lock again, so it
 * must allow re-entry by its thread.
 */
#include "core/memory/free_on_demand.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/diagnostics.h"
#include "core/memory/mem_heap.h"
#include "core/memory/mem_table.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/memory/memory_limits.h"
#include "core/memory/memory_report.h"
#include "core/profiler/profiler.h"

namespace {

using Item = MemoryFreeOnDemandList::Item;

constexpr size_t kStackItems = 128;
constexpr size_t kMaxLowLevel = 32;
constexpr size_t kContiguousReserve = 16u << 20;
constexpr int64_t kBalancingStep = 4 << 20;
constexpr float kWarningPeriodSeconds = 5.0f;

std::atomic<const FileCacheSize*> gFileCacheSize{nullptr};

FreeOnDemandList& SystemList() {
  static FreeOnDemandList list;
  return list;
}

int64_t FileCacheBytes() {
  return static_cast<int64_t>(TheFileCacheSize().BytesInUse());
}

// Holds the heap's lock, when there is a heap.
class HeapLock {
 public:
  explicit HeapLock(MemHeap* heap) : heap_(heap) {
    if (heap_ != nullptr) heap_->Lock();
  }
  ~HeapLock() {
    if (heap_ != nullptr) heap_->Unlock();
  }
  HeapLock(const HeapLock&) = delete;
  HeapLock& operator=(const HeapLock&) = delete;

 private:
  MemHeap* const heap_;
};

// Stops after kMaxLowLevel allocators; later ones are left out of the pass. The pointers are bare,
// so callers keep the heap's lock from here until balancing is done.
size_t CollectLowLevel(MemHeap* heap, IMemoryFreeOnDemand* (&out)[kMaxLowLevel]) {
  ProfilerScope scope("GetFirstFreeOnDemandLowLevel", "GetFirstFreeOnDemandLowLevel");
  size_t count = 0;
  if (heap == nullptr) return 0;
  for (IMemoryFreeOnDemand* allocator = heap->GetFirstFreeOnDemandLowLevel();
       allocator != nullptr && count < kMaxLowLevel;
       allocator = heap->GetNextFreeOnDemandLowLevel(allocator)) {
    out[count++] = allocator;
  }
  return count;
}

// The balancing items of one pass: on the stack, spilling to the table.
class ItemArray {
 public:
  // Past kStackItems the table's allocation may fail just when memory is short; Get then returns
  // null, which the user must check.
  explicit ItemArray(size_t count)
      : items_(count <= kStackItems
                   ? stack_
                   : static_cast<Item*>(TheMemFunctions().Alloc(count * sizeof(Item)))) {
    for (size_t i = 0; i < count && items_ != nullptr; ++i) items_[i] = Item{};
  }
  ~ItemArray() {
    if (items_ != stack_) TheMemFunctions().Free(items_);
  }
  ItemArray(const ItemArray&) = delete;
  ItemArray& operator=(const ItemArray&) = delete;

  Item* Get() const { return items_; }

 private:
  Item stack_[kStackItems];
  Item* const items_;
};

// The share of the remaining memory an item may keep, as a weight; a
// missing, negative or zero priority keeps nothing.
double Weight(const IMemoryFreeOnDemand& cache) {
  // Without the finite check one NaN or infinite priority would spoil totalWeight and with it the
  // share of every cache.
  const float priority = cache.Priority();
  return std::isfinite(priority) && priority > 0 ? priority : 0.0;
}

}  // namespace

void RegisterFreeOnDemand(IMemoryFreeOnDemand* cache) {
  if (MemHeap* heap = DefaultMemHeap()) heap->RegisterFreeOnDemand(cache);
}

void RegisterFreeOnDemandSystem(IMemoryFreeOnDemand* cache) {
  SystemList().Insert(cache);
}

void RegisterFreeOnDemandLowLevel(IMemoryFreeOnDemand* allocator) {
  if (MemHeap* heap = DefaultMemHeap()) heap->RegisterFreeOnDemandLowLevel(allocator);
}

const FileCacheSize& TheFileCacheSize() {
  static const FileCacheSize none;
  const FileCacheSize* const installed = gFileCacheSize.load();
  return installed != nullptr ? *installed : none;
}

const FileCacheSize* InstallFileCacheSize(const FileCacheSize* size) {
  return gFileCacheSize.exchange(size);
}

// Sets size and active itself; the caller sets system and a cache that is not null. Shares are
// parts of the target, not of the present total, and stay fixed during the loop. With sizes 60 and
// 40, priorities 3 and 1 and an amount of 30, the target is 70 and the shares are 52.5 and 17.5;
// the ratios 1.14 and 2.29 make the second cache give first, until its ratio falls below the
// other's.
size_t MemoryFreeOnDemandList::BalanceList(int64_t amount, Item* items, size_t count,
                                           size_t* systemReleased) {
  ProfilerScope scope("gbBal", "MemoryFreeOnDemandList::BalanceList");
  if (systemReleased != nullptr) *systemReleased = 0;
  if (count == 0) return 0;
  uint64_t totalSize = 0;
  double totalWeight = 0;
  for (size_t i = 0; i < count; ++i) {
    items[i].size = items[i].cache->MemoryControlled();
    items[i].active = items[i].size != 0;
    totalSize += items[i].size;
    totalWeight += Weight(*items[i].cache);
  }
  if (amount <= 0) return 0;
  // An amount of 250 against a total of 100 gives 1, not 0: a zero target would make every share
  // zero and every ratio infinite, so priorities would no longer count.
  const uint64_t target =
      static_cast<uint64_t>(amount) < totalSize ? totalSize - static_cast<uint64_t>(amount) : 1;
  if (target >= totalSize) return 0;

  // Without any positive priority every cache gets an equal share.
  const bool equalShares = !(totalWeight > 0);
  size_t released = 0;
  ProfilerScope loop("gbFre", "MemoryFreeOnDemandList::BalanceList");
  while (totalSize > target) {
    // The item holding the most relative to its share; a cache with no
    // share at all goes first. Every round releases memory or retires an
    // item, so the loop ends.
    Item* chosen = nullptr;
    // Below zero, so that an active item whose recorded size has reached 0 can still be chosen.
    // The strict comparison further down leaves ties with the earlier item.
    double chosenRatio = -1;
    for (size_t i = 0; i < count; ++i) {
      Item& item = items[i];
      if (!item.active) continue;
      const double weight = equalShares ? 1.0 : Weight(*item.cache);
      const double share = equalShares ? static_cast<double>(target) / static_cast<double>(count)
                                       : weight * static_cast<double>(target) / totalWeight;
      const double ratio = share > 0 ? static_cast<double>(item.size) / share
                                     : std::numeric_limits<double>::infinity();
      if (ratio > chosenRatio) {
        chosen = &item;
        chosenRatio = ratio;
      }
    }
    if (chosen == nullptr) break;
    size_t freed = 0;
    {
      ProfilerScope one("gbFr1", "MemoryFreeOnDemandList::BalanceList");
      // Asking for a single byte lets the choice be made afresh after each release; what comes
      // back may be more.
      freed = chosen->cache->Free(1);
    }
    if (freed == 0) {
      chosen->active = false;
      continue;
    }
    // A cache may free more than it reported. Without the clamp a total of 100 less 130 would wrap
    // to a huge unsigned value and the loop would go on draining caches.
    chosen->size -= std::min<uint64_t>(chosen->size, freed);
    totalSize -= std::min<uint64_t>(totalSize, freed);
    released += freed;
    if (chosen->system && systemReleased != nullptr) *systemReleased += freed;
  }
  return released;
}

// Counts the participants, then fills an array of that size in the same order: low-level, heap,
// system. The heap's lock spans both walks to hold its list steady, and CountsForVirtualLimit must
// answer the same in both, or the array would be overrun.
size_t FreeOnDemandMemory(int64_t amount, bool all, IMemoryFreeOnDemand* const* lowLevel,
                          size_t lowLevelCount, size_t* systemReleased) {
  ProfilerScope scope("FreeOnDemandMemory", "FreeOnDemandMemory");
  MemHeap* const heap = DefaultMemHeap();
  HeapLock lock(heap);
  const auto takesPart = [all](const IMemoryFreeOnDemand* cache) {
    return all || cache->CountsForVirtualLimit();
  };

  size_t count = 0;
  for (size_t i = 0; i < lowLevelCount; ++i) count += takesPart(lowLevel[i]);
  if (heap != nullptr) {
    for (IMemoryFreeOnDemand* cache = heap->GetFirstFreeOnDemand(); cache != nullptr;
         cache = heap->GetNextFreeOnDemand(cache)) {
      count += takesPart(cache);
    }
  }
  for (IMemoryFreeOnDemand* cache = SystemList().First(); cache != nullptr;
       cache = FreeOnDemandList::Next(cache)) {
    count += takesPart(cache);
  }

  ItemArray array(count);
  Item* const items = array.Get();
  if (items == nullptr) return 0;
  size_t n = 0;
  for (size_t i = 0; i < lowLevelCount; ++i) {
    if (takesPart(lowLevel[i])) items[n++].cache = lowLevel[i];
  }
  if (heap != nullptr) {
    for (IMemoryFreeOnDemand* cache = heap->GetFirstFreeOnDemand(); cache != nullptr;
         cache = heap->GetNextFreeOnDemand(cache)) {
      if (takesPart(cache)) items[n++].cache = cache;
    }
  }
  for (IMemoryFreeOnDemand* cache = SystemList().First(); cache != nullptr;
       cache = FreeOnDemandList::Next(cache)) {
    if (!takesPart(cache)) continue;
    items[n].cache = cache;
    items[n++].system = true;
  }
  return MemoryFreeOnDemandList::BalanceList(amount, items, n, systemReleased);
}

void FreeOnDemandGarbageCollectMain() {
  ProfilerScope scope("FreeOnDemandGarbageCollectMain", "FreeOnDemandGarbageCollectMain");
  const MemoryLimits& limits = ProgramMemoryLimits();
  MemHeap* const heap = DefaultMemHeap();
  IMemoryFreeOnDemand* lowLevel[kMaxLowLevel];
  size_t systemReleased = 0;

  int64_t physicalExcess = 0;
  int64_t virtualExcess = 0;
  {
    ProfilerScope step("MemoryTotalAllocated", "MemoryTotalAllocated");
    const auto allocated = static_cast<int64_t>(TheMemFunctions().TotalAllocated());
    // The file cache counts as physical use only: with 900 MB allocated, a limit of 1000 and 150
    // in the file cache, the excess is 50. A negative result means room to spare.
    physicalExcess = allocated - limits.memoryLimit + FileCacheBytes();
    virtualExcess = allocated - limits.virtualLimit;
  }
  if (physicalExcess > 0 || virtualExcess > 0) {
    HeapLock lock(heap);
    const size_t lowLevelCount = CollectLowLevel(heap, lowLevel);
    size_t released = 0;
    // A virtual excess goes first and draws only on caches that count for that limit; a physical
    // excess still left is met by a later call, once the virtual one is gone.
    if (virtualExcess > 0) {
      ProfilerScope step("freeOnDemandVirtual", "freeOnDemandVirtual");
      released = FreeOnDemandMemory(virtualExcess, false, lowLevel, lowLevelCount, &systemReleased);
    } else {
      ProfilerScope step("freeOnDemandPhysical", "freeOnDemandPhysical");
      released = FreeOnDemandMemory(physicalExcess, true, lowLevel, lowLevelCount, &systemReleased);
    }
    if (released == 0)
      LstFThrottled(kWarningPeriodSeconds, "Warning: No overcharged memory can be released");
  }
  if (heap == nullptr) return;

  {
    ProfilerScope step("freeOnDemandSystem", "freeOnDemandSystem");
    // Measured anew after the caches have given back, and by committed rather than allocated
    // bytes, since a heap can keep pages committed after their blocks are freed.
    const int64_t systemExcess = static_cast<int64_t>(TheMemFunctions().TotalCommitted()) -
                                 limits.memoryLimit + FileCacheBytes();
    if (systemExcess > 0) {
      HeapLock lock(heap);
      heap->ReleaseSystemMemory(static_cast<size_t>(systemExcess));
    }
  }

  ProfilerScope step("freeOnDemandBalancing", "freeOnDemandBalancing");
  for (;;) {
    // Taken afresh each round, so other threads can use the heap in between; the low-level list
    // may change meanwhile and is collected again.
    HeapLock lock(heap);
    if (heap->CheckVirtualFree(kContiguousReserve)) break;
    const size_t lowLevelCount = CollectLowLevel(heap, lowLevel);
    if (FreeOnDemandMemory(kBalancingStep, false, lowLevel, lowLevelCount, &systemReleased) == 0) {
      LstFThrottled(kWarningPeriodSeconds, "Warning: No more system memory can be released");
      PrintMemoryStatus();
      break;
    }
  }
}

namespace {

std::atomic<int32_t> gFreeOnDemandFrame{0};

}  // namespace

int32_t FreeOnDemandFrameNumber() {
  return gFreeOnDemandFrame.load(std::memory_order_relaxed);
}

void FreeOnDemandFrame() {
  ProfilerScope scope("FreeOnDemandFrame", "FreeOnDemandFrame");
  // Advanced before the hooks run, so OnFrame sees the new number, and before the heap check, so
  // the clock runs without a heap too.
  gFreeOnDemandFrame.fetch_add(1, std::memory_order_relaxed);
  MemHeap* const heap = DefaultMemHeap();
  if (heap == nullptr) return;
  {
    ProfilerScope kind("Heap", "FreeOnDemandFrame");
    HeapLock lock(heap);
    for (IMemoryFreeOnDemand* cache = heap->GetFirstFreeOnDemand(); cache != nullptr;) {
      // Fetched first, so a cache may leave the list from within its hook.
      IMemoryFreeOnDemand* const next = heap->GetNextFreeOnDemand(cache);
      cache->OnFrame();
      cache = next;
    }
  }
  ProfilerScope kind("Sys", "FreeOnDemandFrame");
  for (IMemoryFreeOnDemand* cache = SystemList().First(); cache != nullptr;) {
    IMemoryFreeOnDemand* const next = FreeOnDemandList::Next(cache);
    cache->OnFrame();
    cache = next;
  }
}

size_t FreeOnDemandSystemMemoryLowLevel(size_t amount) {
  ProfilerScope scope("FreeOnDemandSystemMemoryLowLevel", "FreeOnDemandSystemMemoryLowLevel");
  MemHeap* const heap = DefaultMemHeap();
  if (heap == nullptr) return 0;
  const size_t step = heap->PageSize();
  size_t total = 0;
  while (amount > 0) {
    size_t released = 0;
    {
      HeapLock lock(heap);
      // Asks for at least a page, so the total may exceed the request: with 65536-byte pages and
      // 100000 wanted, a first release of 65536 leaves 34464, and the second step again asks for
      // 65536.
      released = heap->ReleaseSystemMemory(std::max(amount, step));
    }
    if (released == 0) break;
    total += released;
    // Leaves before the subtraction, which would wrap when more was released than remained.
    if (released >= amount) break;
    amount -= released;
  }
  return total;
}
