/*
 * Manages address space in regions, each beginning with a table of its own page states. AllocPages
 * looks for the tightest free run, reserves another region or flushes caches when there is none,
 * and CommitRun backs the run with memory within the commit budget. Freed pages stay committed for
 * reuse until the budget or Trim makes DecommitFreePages give them back. usedPages_ and
 * committedPages_ must change together with the page states, as the budget checks rely on them.
 * These page functions take no lock themselves. The last part creates the default heap and ties it
 * to the C runtime's low-memory handler.
 */
#include "core/memory/mem_heap.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "core/diagnostics.h"
#include "core/memory/allocator_entry_points.h"
#include "core/memory/free_on_demand.h"
#include "core/memory/mem_table.h"
#include "core/memory/memory_limits.h"
#include "core/memory/size_rounding.h"
#include "core/profiler/profiler.h"
#include "platform/memory_status.h"
#include "platform/virtual_memory.h"

namespace {

constexpr size_t kBlockPages = PageStateTable::kPagesPerBlock;

// Pages that belong to the free space and are not handed out.
constexpr PageStateMatch kFreePage{page_state::kHeapPage, page_state::kInUse};
// Free pages that still hold memory.
constexpr PageStateMatch kFreeCommittedPage{page_state::kHeapPage | page_state::kCommitted,
                                            page_state::kInUse};
constexpr PageStateMatch kHandedOutPage{page_state::kHeapPage | page_state::kInUse, 0};
// Marks the free committed pages that CommitRun has claimed; when the commit fails, it finds them
// again by this bit.
constexpr PageStateMatch kCommittingPage{page_state::kCommitting, 0};
constexpr PageStateMatch kAnyPage{};
constexpr uint8_t kHandedOut = page_state::kHeapPage | page_state::kInUse | page_state::kCommitted;

using memory_sizes::NextPowerOfTwo;
using memory_sizes::RoundUp;

int Log2(size_t power) {
  int shift = 0;
  while ((size_t{1} << shift) < power) ++shift;
  return shift;
}

int Megabytes(size_t bytes) {
  return static_cast<int>(bytes >> 20);
}

}  // namespace

MemHeap::MemHeap(const char* name, uint64_t size, size_t, MemHeap** heapPointer)
    : freeOnDemand_(this), lowLevel_(this), name_(name), heapPointer_(heapPointer) {
  const size_t systemPage = platform::VirtualPageSize();
  pageSize_ = systemPage;
  // Shifts by pageShift_ stand in for divisions by the page size, which works only for a power of
  // two. Other sizes are reported and rounded up, and the heap goes on with the rounded size.
  if ((systemPage & (systemPage - 1)) != 0) {
    pageSize_ = NextPowerOfTwo(systemPage);
    MarkOutOfMemoryReported();
    ErrorMessageF("System page size is %d.\nPower of two page size is required, wanted %d.",
                  static_cast<int>(systemPage), static_cast<int>(pageSize_));
  }
  pageShift_ = Log2(pageSize_);
  reservationTrialNeeded_ = sizeof(void*) < 8 || platform::AddressSpaceLimited();
  granularity_ = std::max(platform::VirtualAllocationGranularity(), pageSize_);

  // Regions large enough for the whole budget to fit in the region table
  // with room to spare for regions that came out smaller than asked.
  const size_t blockBytes = kBlockPages * pageSize_;
  regionStep_ = std::max({kRegionStep, blockBytes,
                          RoundUp(static_cast<size_t>(size / (kMaxRegions - 16)), blockBytes)});

  reserveBudget_ = size;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, regionStep_));
  // Half the wanted size is accepted for the first region. If even that fails the heap starts
  // without regions, and AllocPages tries to reserve one when pages are asked for.
  if (ReserveRegion(wanted, wanted / 2, size)) {
    const size_t reserved = regions_[regionCount_ - 1].size;
    if (reserved < wanted) LstF("Heap init failed, %zu wanted, %zu allocated", wanted, reserved);
  }
}

MemHeap::~MemHeap() {
  if (heapPointer_ != nullptr) *heapPointer_ = nullptr;
  freeOnDemand_.Clear();
  lowLevel_.Clear();
  for (int i = 0; i < regionCount_; ++i) {
    platform::ReleaseAddressSpace(regions_[i].base, regions_[i].size);
  }
}

// Adds one region of at least minimum bytes, shrinking the request until the system grants it. On
// failure the region count and both budgets are as before. counted caps how much of the region is
// added to the commit budget.
bool MemHeap::ReserveRegion(size_t wanted, size_t minimum, uint64_t counted) {
  if (regionCount_ >= kMaxRegions) {
    MarkOutOfMemoryReported();
    ErrorMessageF("Too many virtual memory blocks requested");
    return false;
  }
  const size_t blockBytes = kBlockPages * pageSize_;
  wanted = std::min(wanted, kMaxRegionPages * pageSize_);
  // A region must hold at least one whole block of pages besides its table.
  minimum = std::max(minimum, blockBytes);
  const size_t step = std::max(pageSize_, granularity_);
  size_t size = RoundUp(wanted, granularity_);
  size_t lastTried = size;
  void* base = nullptr;
  // With a granularity of 64 KB, 1024 KB wanted and a minimum of 512 KB, the sizes tried are 1024,
  // 960, 896 and so on down to 512.
  for (; size >= minimum && size >= step; size -= step) {
    lastTried = size;
    base = platform::ReserveAddressSpace(size);
    if (base != nullptr) break;
  }
  if (base == nullptr) {
    MarkOutOfMemoryReported();
    ErrorMessageF("Cannot reserve virtual memory (%d MB,%d MB).", Megabytes(lastTried),
                  Megabytes(minimum));
    return false;
  }

  Region& region = regions_[regionCount_];
  region.base = static_cast<char*>(base);
  region.size = size;
  // Only whole blocks are managed; pages left over at the end of the region are never handed out.
  const size_t blocks = (size >> pageShift_) / kBlockPages;
  region.tablePages = RoundUp(PageStateTable::BytesFor(blocks), pageSize_) >> pageShift_;
  // The table lies in the region's first pages, so these need memory before PageStateTable is
  // built on them.
  if (!platform::CommitPages(base, region.tablePages << pageShift_)) {
    const int error = errno;
    platform::ReleaseAddressSpace(base, size);
    region = Region{};
    MarkOutOfMemoryReported();
    ErrorMessageF("Cannot commit %d pages, error %x", static_cast<int>(region.tablePages), error);
    return false;
  }
  region.states = PageStateTable(base, blocks, page_state::kHeapPage);
  // The table's own pages count as in use, so no search for free pages finds them. usedPages_ and
  // committedPages_ leave them out.
  region.states.Set(0, region.tablePages, page_state::kInUse);
  ++regionCount_;
  commitBudget_ += std::min<uint64_t>(
      size, RoundUp(static_cast<size_t>(std::min<uint64_t>(wanted, counted)), pageSize_));
  // The size rounded up to the granularity can exceed what is left, so the unsigned budget stops
  // at zero instead of wrapping.
  reserveBudget_ -= std::min<uint64_t>(reserveBudget_, size);
  return true;
}

// Best fit over all regions: the shortest free run that can hold the aligned request wins, the
// first one among equals. An exact match ends the search early. During the search out.pages holds
// the length of the whole run for comparison, and only at the end becomes the requested count.
bool MemHeap::FindFreeRun(size_t pages, size_t alignmentPages, PageRun& out) const {
  bool found = false;
  for (int r = 0; r < regionCount_; ++r) {
    const Region& region = regions_[r];
    // Alignment is of addresses, not of page numbers within the region.
    const size_t basePage = reinterpret_cast<uintptr_t>(region.base) >> pageShift_;
    size_t runFirst = 0;
    size_t runEnd = 0;
    for (size_t from = 0; region.states.NextRun(from, kFreePage, runFirst, runEnd); from = runEnd) {
      // For a region whose base is address page 10, a run at its page 3 and an alignment of 8
      // pages, address page 13 goes up to 16, so the range starts at page 6 of the region.
      const size_t alignedFirst = RoundUp(basePage + runFirst, alignmentPages) - basePage;
      const size_t usableEnd = (basePage + runEnd) / alignmentPages * alignmentPages - basePage;
      if (usableEnd < alignedFirst + pages) continue;
      const size_t runPages = runEnd - runFirst;
      if (!found || runPages < out.pages) {
        out = PageRun{r, alignedFirst, runPages};
        found = true;
        if (runPages == pages) return true;
      }
    }
  }
  if (found) out.pages = pages;
  return found;
}

// Size 0 takes one page, and an alignment below a page counts as one page. Null means that neither
// a new region nor a cache flush led to a fitting run, or that CommitRun refused the one found.
void* MemHeap::AllocPages(size_t size, size_t alignment) {
  const size_t pages = std::max<size_t>(1, RoundUp(size, pageSize_) >> pageShift_);
  const size_t alignmentPages = std::max<size_t>(1, RoundUp(alignment, pageSize_) >> pageShift_);
  PageRun run;
  bool found = FindFreeRun(pages, alignmentPages, run);
  if (!found) {
    // A new region must hold the aligned run beside its own table.
    // Both ends of a run are aligned, so allow for a misaligned start and end.
    const size_t runPages = pages + 2 * (alignmentPages - 1);
    size_t neededPages = runPages;
    // The table's size depends on the number of blocks, and that in turn on the table's pages, so
    // the second pass includes the table pages found by the first.
    for (int i = 0; i < 2; ++i) {
      const size_t blocks = (neededPages + kBlockPages - 1) / kBlockPages;
      const size_t tablePages = RoundUp(PageStateTable::BytesFor(blocks), pageSize_) >> pageShift_;
      neededPages = runPages + tablePages;
    }
    const size_t needed = RoundUp(neededPages << pageShift_, kBlockPages << pageShift_);
    if (needed <= reserveBudget_) {
      const size_t wanted =
          std::max(needed, static_cast<size_t>(std::min<uint64_t>(regionStep_, reserveBudget_)));
      if (ReserveRegion(wanted, needed, reserveBudget_))
        found = FindFreeRun(pages, alignmentPages, run);
    }
  }
  if (!found) {
    ProgramEntryPoints().flushCacheAll();
    found = FindFreeRun(pages, alignmentPages, run);
  }
  if (!found || !CommitRun(run)) return nullptr;
  return PageAddress(regions_[run.region], run.first);
}

// Turns a free run into handed-out pages. On false the run is free again and usedPages_ is back at
// its old value, though other free pages may have been decommitted on the way.
bool MemHeap::CommitRun(const PageRun& run) {
  Region& region = regions_[run.region];
  const size_t first = run.first;
  const size_t end = run.first + run.pages;
  const auto notUsable = static_cast<int64_t>(
      run.pages -
      region.states.Count(first, end, {page_state::kCommitted | page_state::kInUse, 0}));
  const auto uncommitted =
      static_cast<int64_t>(region.states.Count(first, end, {0, page_state::kCommitted}));
  // Measured against the pages in use, not the committed ones, since free committed pages can be
  // decommitted to make room.
  if (static_cast<uint64_t>(notUsable + usedPages_) * pageSize_ > commitBudget_) return false;

  // For a free run of 10 pages of which 6 are still committed, notUsable is 10, uncommitted 4 and
  // reused 6.
  const int64_t reused = notUsable - uncommitted;
  // Must come before DecommitFreePages: with kInUse set, the run's committed pages no longer match
  // kFreeCommittedPage and cannot be decommitted to make room for the run itself.
  region.states.Update(first, end, kFreeCommittedPage, 0,
                       page_state::kInUse | page_state::kCommitting);
  usedPages_ += reused;
  const auto budgetPages = static_cast<int64_t>(commitBudget_ >> pageShift_);
  // With a budget of 100 pages, 98 committed and 4 more needed, two free pages elsewhere are given
  // up first.
  if (committedPages_ + uncommitted > budgetPages) {
    DecommitFreePages(static_cast<size_t>(committedPages_ + uncommitted - budgetPages));
  }
  void* const address = PageAddress(region, first);
  // Pages that are all committed already need no call.
  bool committed = uncommitted == 0 || platform::CommitPages(address, run.pages << pageShift_);
  if (!committed && DecommitFreePages(1) == 1) {
    committed = platform::CommitPages(address, run.pages << pageShift_);
  }
  if (!committed) {
    region.states.Update(first, end, kCommittingPage, page_state::kInUse | page_state::kCommitting,
                         0);
    usedPages_ -= reused;
    return false;
  }
  committedPages_ += uncommitted;
  usedPages_ += uncommitted;
  region.states.Set(first, end, kHandedOut);
  return true;
}

void MemHeap::FreePages(void* address, size_t size) {
  FreePagesRange(address, static_cast<char*>(address) + size);
}

void MemHeap::FreePagesRange(void* address, void* end) {
  const auto start = reinterpret_cast<uintptr_t>(address);
  const auto stop = reinterpret_cast<uintptr_t>(end);
  for (int r = 0; r < regionCount_; ++r) {
    Region& region = regions_[r];
    const auto base = reinterpret_cast<uintptr_t>(region.base);
    if (start < base || start >= base + region.size) continue;
    // Pages were handed out whole: a size that ends inside a page frees it.
    const size_t first = (start - base + pageSize_ - 1) >> pageShift_;
    // With 4096-byte pages, 5000 bytes from the start of page 2 end inside page 3, so last is 4
    // and pages 2 and 3 are freed.
    const size_t last =
        (std::min<uintptr_t>(stop, base + region.size) - base + pageSize_ - 1) >> pageShift_;
    if (last <= first) break;
    // Only pages still handed out are counted, so a page that is already free is not subtracted
    // from usedPages_ twice. The update clears kInUse alone; the memory stays committed.
    const size_t freed = region.states.Count(first, last, kHandedOutPage);
    region.states.Update(first, last, kHandedOutPage, page_state::kInUse, 0);
    usedPages_ -= static_cast<int64_t>(freed);
    break;
  }
  const auto budgetPages = static_cast<int64_t>(commitBudget_ >> pageShift_);
  if (committedPages_ > budgetPages) {
    const auto excess = static_cast<size_t>(committedPages_ - budgetPages);
    if (DecommitFreePages(excess) < excess) ErrF("Nothing to decommit");
  }
  Trim();
}

size_t MemHeap::FreeCommittedPages() const {
  return static_cast<size_t>(std::max<int64_t>(0, committedPages_ - usedPages_));
}

// keep is the threshold, not the amount left: once more free pages than that hold memory, those
// beyond minCommittedToKeep_ are decommitted. With a budget of 512 MB and 4 KB pages, an 80th of
// the budget is 1638 whole pages, and 15 more make 1653.
void MemHeap::Trim() {
  const size_t freeCommitted = FreeCommittedPages();
  const size_t keep = static_cast<size_t>(commitBudget_ / 80 >> pageShift_) + 15;
  if (freeCommitted >= 16 && freeCommitted > keep) {
    const auto toKeep = static_cast<size_t>(std::max<int64_t>(0, minCommittedToKeep_));
    if (freeCommitted > toKeep) DecommitFreePages(freeCommitted - toKeep);
  }
}

// Returns how many pages were really given up, which may be fewer than count when candidates run
// out or the system refuses.
size_t MemHeap::DecommitFreePages(size_t count) {
  // Regions by descending address: the free pages of highest address go first.
  int order[kMaxRegions];
  for (int i = 0; i < regionCount_; ++i) order[i] = i;
  std::sort(order, order + regionCount_,
            [this](int a, int b) { return regions_[a].base > regions_[b].base; });

  size_t done = 0;
  // A failed decommit leaves its pages as candidates, so another pass tries again with fresh
  // counts; a pass without any success ends the loop.
  for (bool progress = true; progress && done < count;) {
    progress = false;
    for (int i = 0; i < regionCount_ && done < count; ++i) {
      Region& region = regions_[order[i]];
      const size_t candidates = region.states.Count(0, region.states.Pages(), kFreeCommittedPage);
      // Skip the lower candidates so that those at the top are decommitted.
      size_t skip = candidates > count - done ? candidates - (count - done) : 0;
      size_t runFirst = 0;
      size_t runEnd = 0;
      for (size_t from = 0;
           done < count && region.states.NextRun(from, kFreeCommittedPage, runFirst, runEnd);
           from = runEnd) {
        const size_t skipped = std::min(skip, runEnd - runFirst);
        skip -= skipped;
        runFirst += skipped;
        const size_t pages = std::min(runEnd - runFirst, count - done);
        if (pages == 0) continue;
        if (!platform::DecommitPages(PageAddress(region, runFirst), pages << pageShift_)) {
          ErrF("Decommit failed");
          continue;
        }
        region.states.Update(runFirst, runFirst + pages, kFreeCommittedPage, page_state::kCommitted,
                             0);
        committedPages_ -= static_cast<int64_t>(pages);
        done += pages;
        progress = true;
      }
    }
  }
  return done;
}

size_t MemHeap::ReleaseSystemMemory(size_t amount) {
  const size_t pages = RoundUp(amount, pageSize_) >> pageShift_;
  size_t released = DecommitFreePages(pages) << pageShift_;
  if (released < amount) released += ProgramEntryPoints().flushCache(amount);
  return released;
}

bool MemHeap::CheckVirtualFree(size_t size) {
  ProfilerScope scope("vmVer", "MemHeap::CheckVirtualFree");
  // A 64-bit address space without a limit always has a free range of a
  // few megabytes to reserve. Under a limit a free range of addresses may
  // still not be reservable, so a trial reservation answers.
  if (!reservationTrialNeeded_) return true;
  ProfilerScope trial("vmVAl", "MemHeap::CheckVirtualFree");
  void* const address = platform::ReserveAddressSpace(size, lastTrialAddress_);
  if (address == nullptr) return false;
  // The range was only a probe and goes back at once; its address is passed to the next trial.
  platform::ReleaseAddressSpace(address, size);
  lastTrialAddress_ = address;
  return true;
}

uint64_t MemHeap::BytesInUse() const {
  return extraBytes_ + (static_cast<uint64_t>(usedPages_) << pageShift_);
}

uint64_t MemHeap::BytesCommitted() const {
  return static_cast<uint64_t>(committedPages_) << pageShift_;
}

uint64_t MemHeap::BytesReserved() const {
  uint64_t total = 0;
  for (int i = 0; i < regionCount_; ++i) total += regions_[i].size;
  return total;
}

size_t MemHeap::LargestFreeRunPages() const {
  size_t largest = 0;
  for (int r = 0; r < regionCount_; ++r) {
    size_t runFirst = 0;
    size_t runEnd = 0;
    for (size_t from = 0; regions_[r].states.NextRun(from, kFreePage, runFirst, runEnd);
         from = runEnd) {
      largest = std::max(largest, runEnd - runFirst);
    }
  }
  return largest;
}

uint64_t MemHeap::LargestFreeRun() const {
  return static_cast<uint64_t>(LargestFreeRunPages()) << pageShift_;
}

size_t MemHeap::StateArraysInUse() const {
  size_t count = 0;
  for (int i = 0; i < regionCount_; ++i) count += regions_[i].states.BlocksWithArrays();
  return count;
}

void MemHeap::RegisterFreeOnDemand(IMemoryFreeOnDemand* cache) {
  Lock();
  freeOnDemand_.Insert(cache);
  Unlock();
}

void MemHeap::RegisterFreeOnDemandLowLevel(IMemoryFreeOnDemand* allocator) {
  Lock();
  lowLevel_.Insert(allocator);
  Unlock();
}

IMemoryFreeOnDemand* MemHeap::GetFirstFreeOnDemand() {
  return freeOnDemand_.First();
}

IMemoryFreeOnDemand* MemHeap::GetNextFreeOnDemand(IMemoryFreeOnDemand* current) {
  return FreeOnDemandList::Next(current);
}

IMemoryFreeOnDemand* MemHeap::GetFirstFreeOnDemandLowLevel() {
  return lowLevel_.First();
}

IMemoryFreeOnDemand* MemHeap::GetNextFreeOnDemandLowLevel(IMemoryFreeOnDemand* current) {
  return FreeOnDemandList::Next(current);
}

MemHeapLocked::MemHeapLocked(const char* name, uint64_t size, size_t alignment,
                             MemHeap** heapPointer)
    : MemHeap(name, size, alignment, heapPointer) {}

// The lock covers one step of a walk through the list, not the walk as a whole.
IMemoryFreeOnDemand* MemHeapLocked::GetFirstFreeOnDemand() {
  platform::ScopedLock lock(section_);
  return MemHeap::GetFirstFreeOnDemand();
}

IMemoryFreeOnDemand* MemHeapLocked::GetNextFreeOnDemand(IMemoryFreeOnDemand* current) {
  platform::ScopedLock lock(section_);
  return MemHeap::GetNextFreeOnDemand(current);
}

IMemoryFreeOnDemand* MemHeapLocked::GetFirstFreeOnDemandLowLevel() {
  platform::ScopedLock lock(section_);
  return MemHeap::GetFirstFreeOnDemandLowLevel();
}

IMemoryFreeOnDemand* MemHeapLocked::GetNextFreeOnDemandLowLevel(IMemoryFreeOnDemand* current) {
  platform::ScopedLock lock(section_);
  return MemHeap::GetNextFreeOnDemandLowLevel(current);
}

// The default heap.

namespace {

// The plain pointer the heap clears if it is ever destroyed.
MemHeap* gDefaultHeapPointer = nullptr;
std::atomic<MemHeapLocked*> gDefaultMemHeap{nullptr};

// The C runtime heap's low-memory handler: releases free pages of the
// default heap. It only tries the heap's lock: the thread that holds it may
// be waiting for the allocator this handler runs inside.
size_t ReleaseForRuntimeHeap(size_t size) {
  // Null until the heap is built: CreateDefaultHeap installs this handler before it allocates the
  // heap's own memory.
  MemHeapLocked* const heap = gDefaultMemHeap.load(std::memory_order_acquire);
  if (heap == nullptr || !heap->TryLock()) return 0;
  const size_t released = FreeOnDemandSystemMemoryLowLevel(size);
  heap->Unlock();
  return released;
}

}  // namespace

MemHeapLocked* CreateDefaultHeap(uint64_t sizeMb) {
  // The static local is initialised once, even when several threads arrive together. Later calls
  // get the same heap, or the same null after a failure, and their sizeMb is ignored.
  static MemHeapLocked* const heap = [sizeMb] {
    SetRuntimeLowMemoryHandler(&ReleaseForRuntimeHeap);
    // operator new would end the process on failure; with malloc the failure is reported and the
    // caller gets null.
    void* const memory = std::malloc(sizeof(MemHeapLocked));
    if (memory == nullptr) {
      MarkOutOfMemoryReported();
      ErrorMessageF("Out of Win32 memory (%d KB).\n",
                    static_cast<int>((sizeof(MemHeapLocked) + 1023) / 1024));
      return static_cast<MemHeapLocked*>(nullptr);
    }
    // The heap lives until the process ends: page users among the static
    // objects may free their pages after every destructor of ours has run.
    auto* const created =
        new (memory) MemHeapLocked("Default", sizeMb << 20, 0, &gDefaultHeapPointer);
    created->AddRef();
    gDefaultHeapPointer = created;
    // Published only after construction and AddRef; the release store pairs with the acquire loads
    // in ReleaseForRuntimeHeap and DefaultMemHeap, which thus see a complete heap.
    gDefaultMemHeap.store(created, std::memory_order_release);
    InstallProgramDefaultHeap(created);
    return created;
  }();
  return heap;
}

// Gives null when the installed default heap is not the one made by CreateDefaultHeap, so the
// result can be used as a MemHeapLocked without a cast.
MemHeapLocked* DefaultMemHeap() {
  DefaultPageHeap* const installed = DefaultHeap();
  MemHeapLocked* const heap = gDefaultMemHeap.load(std::memory_order_acquire);
  return heap != nullptr && installed == heap ? heap : nullptr;
}

MemHeapLocked* CreateProgramDefaultHeap() {
  return CreateDefaultHeap(static_cast<uint64_t>(ProgramMemoryLimits().heapSizeMb));
}
