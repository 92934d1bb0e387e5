#pragma once
// A store of 4,096-byte pages inside one reserved address range, handed out
// by index and committed only while in use or kept for reuse (the file
// server keeps its cache in one). The range is made accessible in aligned
// runs of kCommitGranularity bytes as its pages are first handed out, so a
// cache that fills pays one system call per run and the mapping stays in a
// few hundred parts, far below the kernel's limit on them, however pages
// come and go. Runs are huge-page sized and aligned, and the range asks for
// huge pages: a cache filling up takes one page fault per 2 MiB, not one
// per page, which on a virtual machine costs more than the read itself.
// Where no huge page is to be had (memory too fragmented, or huge pages
// off), the run is still given its memory whole, page by page in one call.
// That fault is taken when a run gets memory again (it opens, or all of its
// memory went back), by the thread that asked for the page and after the
// lock, not by the first write; or, for pages handed out unfilled, by the
// caller's Fill or the first write, whichever comes first: the file
// server's worker then starts reading while the thread that queued the
// read fills the runs it opened. A page whose last use goes keeps its memory while at
// most kKeptFreePages free pages do, so that a cache that evicts and
// refills pays neither a system call nor a fresh zeroed page per page; once
// kReleaseBatch more have gathered, the oldest free ones give their memory
// back together, one call per run of neighbouring pages. ReleaseFreePages
// gives back the memory of every free page and closes the runs left with
// no page in use. A page handed out holds whatever it held before.
// Alloc, Free and AddRef are serialised; Address needs no lock, and the
// count of pages in use may be read by any thread (the memory watch reads it
// while the file server's thread hands pages out).

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/sync.h"

class MemoryStore {
 public:
  static constexpr size_t kPageSize = 4096;
  static constexpr size_t kCommitGranularity = size_t{2} << 20;
  static constexpr int kPagesPerRun = static_cast<int>(kCommitGranularity / kPageSize);
  // Free pages kept with their memory for reuse, at most (16 MiB)...
  static constexpr int kKeptFreePages = 4096;
  // ...give it back once this many more have gathered (1 MiB).
  static constexpr int kReleaseBatch = 256;
  // How long the pages a deferring batch frees beyond the kept ones keep
  // their memory, at least (see ReleaseBatch).
  static constexpr uint64_t kIdleReleaseMs = 1000;

  MemoryStore() = default;
  ~MemoryStore();
  MemoryStore(const MemoryStore&) = delete;
  MemoryStore& operator=(const MemoryStore&) = delete;

  // Reserves room for size / 4,096 pages; false when the range cannot be
  // reserved (the store then has no pages). A store is initialised once.
  bool Init(size_t size);

  // A page index with a use count of one, or -1 when the store is full or
  // the page cannot be committed.
  int Alloc();
  // Up to count pages as Alloc hands them out, under one hold of the lock
  // for every few runs they open; stops at the first Alloc would refuse.
  // Returns how many it wrote.
  int AllocMany(int* pages, int count);
  // As AllocMany, but the runs the pages open are left for the caller to
  // Fill: their first pages go to opened (room for count), *openedCount
  // gets how many. A caller that hands the pages to another thread to
  // write first and fills the runs meanwhile has both threads take the
  // faults, the writer where it gets to a run first.
  int AllocManyUnfilled(int* pages, int count, int* opened, int* openedCount);
  // Gives every page of the page's run its memory now (see the top).
  void Fill(int index) const;
  // A store still growing into fresh runs can have them filled ahead by a
  // thread that would otherwise wait idle (the file server's worker between
  // reads), so that the thread handing pages out finds their memory there
  // and fills nothing itself. Runs that start at or past the limit (in
  // pages; zero, the default, for none) are never filled ahead: a cache
  // commits no memory beyond its size. Any thread.
  void SetFillAheadLimit(int pages) { fillAheadLimit_.store(pages, std::memory_order_relaxed); }
  // Opens and fills the first fresh run past the high-water index while
  // fewer than kRunsFilledAhead runs there are open and no free page would
  // be handed out first; false when there was none to fill. Any thread,
  // without holding the lock while the memory comes.
  bool FillAhead();
  static constexpr int kRunsFilledAhead = 2;
  // Lowers the page's use count; at zero its index can be handed out again,
  // and its memory is kept for reuse or given back with others.
  void Free(int index);
  // Free for each page in turn, under one hold of the lock: a cache that
  // evicts many pages at once gives them back together.
  void FreeMany(const int* pages, int count);
  // Gives back the memory of every free page and makes the runs of the
  // range that hold no page in use inaccessible again.
  void ReleaseFreePages();
  // While one lives, freed pages keep their memory; when the last goes,
  // what exceeds the kept pages is given back at once (as Free would have
  // given it back over time), sorted into runs, so
  // that emptying a cache in any order costs a call per run, not per page.
  class ReleaseBatch {
   public:
    explicit ReleaseBatch(MemoryStore& store);
    // A deferring batch: what exceeds the kept pages when the last batch
    // ends keeps its memory until TrimIdle finds it still free
    // kIdleReleaseMs after nowMs (milliseconds of the caller's clock), so
    // that pages freed to be filled again at once (a file dropped from a
    // cache and read anew) come back with their memory, not as fresh
    // zeroed pages, which a virtual machine hands out slowly. A page freed
    // outside a batch, or a batch that does not defer, gives it back at
    // once, as ReleaseFreePages does.
    ReleaseBatch(MemoryStore& store, uint64_t nowMs);
    ~ReleaseBatch();
    ReleaseBatch(const ReleaseBatch&) = delete;
    ReleaseBatch& operator=(const ReleaseBatch&) = delete;

   private:
    MemoryStore& store_;
  };
  // Gives back what a deferring batch left beyond the kept pages once
  // kIdleReleaseMs have passed since it ended (nowMs on its clock).
  void TrimIdle(uint64_t nowMs);
  // Whether free pages beyond the kept ones wait for TrimIdle; any thread,
  // without the lock.
  bool HasIdlePages() const { return idleSince_.load(std::memory_order_relaxed) != kNotIdle; }
  void AddRef(int index);
  void* Address(int index) const { return base_ + static_cast<size_t>(index) * kPageSize; }

  int PageCount() const { return pageCount_; }
  int PagesInUse() const { return pagesInUse_.load(std::memory_order_relaxed); }
  // Free pages that still hold memory.
  int KeptFreePages() const { return keptFree_; }
  // Pages below this index have been handed out at least once.
  int HighWaterIndex() const { return highWater_; }

 private:
  // *opened gets the index when it is the first page of its run to hold
  // memory (a run just opened, or one whose memory all went back).
  int AllocLocked(int* opened);
  void FreeLocked(int index);
  void GiveBack(int index);
  // Makes the run that holds the page accessible; false when it cannot be.
  bool OpenRunOf(int index);
  // Gives back the memory of free pages until at most keep free pages hold
  // memory: whole runs with no page in use first, then the oldest free
  // pages.
  void TrimKept(int keep);
  // Makes every run whose pages are all free inaccessible.
  void CloseFreeRuns();

  platform::CriticalSection section_{platform::kHandOffSpinCount};
  char* base_ = nullptr;
  size_t reservedSize_ = 0;
  int pageCount_ = 0;
  int runCount_ = 0;
  // In the table's memory, one per page: uses, and whether it holds memory
  // (in use, or free and kept).
  uint8_t* useCounts_ = nullptr;
  uint8_t* resident_ = nullptr;
  // One per run: kRunClosed, kRunOpen, kRunFilling while FillAhead gives
  // it memory (it is not closed meanwhile), or kRunFilledAhead once it has
  // and no page of it has been handed out since.
  uint8_t* runOpen_ = nullptr;
  static constexpr uint8_t kRunClosed = 0;
  static constexpr uint8_t kRunOpen = 1;
  static constexpr uint8_t kRunFilling = 2;
  static constexpr uint8_t kRunFilledAhead = 3;
  std::atomic<int> fillAheadLimit_{0};
  uint16_t* runResident_ = nullptr;  // one per run: its pages that hold memory
  int* freeIndices_ = nullptr;  // a stack, oldest at the bottom
  int* scratch_ = nullptr;      // pages gathered for one release
  int freeCount_ = 0;
  int highWater_ = 0;
  // No page at or above this index holds memory.
  int residentEnd_ = 0;
  // Written under the lock, read without it.
  std::atomic<int> pagesInUse_{0};
  int keptFree_ = 0;
  // Every table above was allocated: pages can be handed out.
  bool tablesReady_ = false;
  int batches_ = 0;  // ReleaseBatch objects alive
  // While batches live: whether one defers, and its clock's time.
  bool batchDefers_ = false;
  uint64_t batchDeferredAt_ = 0;
  // Since when free pages beyond the kept ones wait for TrimIdle.
  static constexpr uint64_t kNotIdle = UINT64_MAX;
  std::atomic<uint64_t> idleSince_{kNotIdle};
};
