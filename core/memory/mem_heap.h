#pragma once
// A page heap over address space reserved in regions: pages are committed
// when handed out and decommitted when too many free ones stay committed.
// The program's default heap ("Default") serves the memory-function table's
// page slots and carries the list of registered free-on-demand caches.

#include <cstddef>
#include <cstdint>

#include "core/memory/default_heap.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/memory/page_state_table.h"
#include "core/ref_count.h"
#include "platform/sync.h"

class MemHeap : public RefCount, public IFreeOnDemandEnumerator, public DefaultPageHeap {
 public:
  static constexpr int kMaxRegions = 96;
  // The largest region asked for at once, unless a request needs more or the
  // budget needs larger regions to fit in kMaxRegions.
  static constexpr size_t kRegionStep = 16u << 20;
  // Regions are capped at this many pages.
  static constexpr size_t kMaxRegionPages = size_t{1} << 19;

  // Reserves the first region of up to kRegionStep bytes out of a budget of
  // `size` bytes. The heap clears *heapPointer when destroyed (may be null).
  MemHeap(const char* name, uint64_t size, size_t alignment, MemHeap** heapPointer);
  ~MemHeap() override;
  MemHeap(const MemHeap&) = delete;
  MemHeap& operator=(const MemHeap&) = delete;

  const char* Name() const { return name_; }

  // Page operations; callers of a locked heap hold its lock.
  void* AllocPages(size_t size, size_t alignment) override;
  // Frees the pages of [address, address + size); a size that ends inside a
  // page frees that page too.
  void FreePages(void* address, size_t size) override;
  void FreePagesRange(void* address, void* end);
  // Decommits up to `count` free committed pages, those of highest address
  // first; returns the number decommitted.
  size_t DecommitFreePages(size_t count);
  // Decommits free pages for `amount` bytes, then asks the allocator library
  // for the rest; returns the bytes released.
  size_t ReleaseSystemMemory(size_t amount);
  // Whether `size` bytes of contiguous address space can still be reserved.
  bool CheckVirtualFree(size_t size);

  size_t PageSize() const override { return pageSize_; }
  uint64_t BytesInUse() const override;
  uint64_t BytesCommitted() const override;
  uint64_t BytesReserved() const override;
  uint64_t LargestFreeRun() const override;
  size_t LargestFreeRunPages() const;
  uint64_t CommitBudget() const { return commitBudget_; }
  int RegionCount() const { return regionCount_; }
  // Page-state blocks that keep an array of states now.
  size_t StateArraysInUse() const;

  // The caches registered with this heap and the low-level allocators below them.
  void RegisterFreeOnDemand(IMemoryFreeOnDemand* cache);
  void RegisterFreeOnDemandLowLevel(IMemoryFreeOnDemand* allocator);
  IMemoryFreeOnDemand* GetFirstFreeOnDemand() override;
  IMemoryFreeOnDemand* GetNextFreeOnDemand(IMemoryFreeOnDemand* current) override;
  IMemoryFreeOnDemand* GetFirstFreeOnDemandLowLevel() override;
  IMemoryFreeOnDemand* GetNextFreeOnDemandLowLevel(IMemoryFreeOnDemand* current) override;

  void Lock() override {}
  void Unlock() override {}
  int RefCount() const override { return RefCounter(); }

 protected:
  FreeOnDemandList freeOnDemand_;
  FreeOnDemandList lowLevel_;

 private:
  struct Region {
    char* base = nullptr;
    size_t size = 0;
    size_t tablePages = 0;
    PageStateTable states;
  };
  struct PageRun {
    int region = -1;
    size_t first = 0;
    size_t pages = 0;
  };

  // Reserves a region of up to `wanted` bytes and no less than `minimum`;
  // `counted` limits what it adds to the commit budget. False when the
  // region table is full or nothing could be reserved (both reported fatally).
  [[nodiscard]] bool ReserveRegion(size_t wanted, size_t minimum, uint64_t counted);
  bool FindFreeRun(size_t pages, size_t alignmentPages, PageRun& out) const;
  [[nodiscard]] bool CommitRun(const PageRun& run);
  size_t DecommitExcess();
  void Trim();
  size_t FreeCommittedPages() const;
  char* PageAddress(const Region& region, size_t page) const {
    return region.base + (page << pageShift_);
  }

  const char* name_;
  uint64_t reserveBudget_ = 0;
  size_t regionStep_ = kRegionStep;
  Region regions_[kMaxRegions];
  int regionCount_ = 0;
  uint64_t commitBudget_ = 0;
  size_t pageSize_ = 0;
  int pageShift_ = 0;
  size_t granularity_ = 0;
  int64_t committedPages_ = 0;
  int64_t usedPages_ = 0;
  int64_t minCommittedToKeep_ = 0;
  uint64_t extraBytes_ = 0;
  void* lastTrialAddress_ = nullptr;
  // Whether CheckVirtualFree must try a reservation: read once, when made.
  bool reservationTrialNeeded_ = true;
  MemHeap** heapPointer_;
};

// The same heap with a re-entrant lock around every page operation.
class MemHeapLocked final : public MemHeap {
 public:
  MemHeapLocked(const char* name, uint64_t size, size_t alignment, MemHeap** heapPointer);

  void Lock() override { section_.Enter(); }
  bool TryLock() { return section_.TryEnter(); }
  void Unlock() override { section_.Leave(); }

  IMemoryFreeOnDemand* GetFirstFreeOnDemand() override;
  IMemoryFreeOnDemand* GetNextFreeOnDemand(IMemoryFreeOnDemand* current) override;
  IMemoryFreeOnDemand* GetFirstFreeOnDemandLowLevel() override;
  IMemoryFreeOnDemand* GetNextFreeOnDemandLowLevel(IMemoryFreeOnDemand* current) override;

 private:
  platform::CriticalSection section_;
};

// The program's default heap, created on first use (its size comes from the
// memory limits) and kept until the process ends; it is also installed as
// the memory-function table's page heap. Null only when another page heap
// was installed in its place.
MemHeapLocked* DefaultMemHeap();
// Creates the default heap of `sizeMb` megabytes unless it exists, installs
// the low-memory new-handler, and returns the heap.
MemHeapLocked* CreateDefaultHeap(uint64_t sizeMb);
// Creates the default heap with the size the memory limits give it; the page
// heap seam calls this on first use.
MemHeapLocked* CreateProgramDefaultHeap();
