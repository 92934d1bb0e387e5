#include "core/memory/memory_store.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/diagnostics.h"
#include "core/memory/mem_table.h"
#include "core/profiler/profiler.h"
#include "platform/virtual_memory.h"

MemoryStore::~MemoryStore() {
  if (base_ != nullptr) platform::ReleaseAddressSpace(base_, reservedSize_);
  TheMemFunctions().Free(useCounts_);
  TheMemFunctions().Free(resident_);
  TheMemFunctions().Free(runOpen_);
  TheMemFunctions().Free(runResident_);
  TheMemFunctions().Free(freeIndices_);
  TheMemFunctions().Free(scratch_);
}

bool MemoryStore::Init(size_t size) {
  platform::ScopedLock lock(section_);
  if (base_ != nullptr) return false;
  const size_t pages = size / kPageSize;
  if (pages == 0 || pages > static_cast<size_t>(INT32_MAX)) return false;
  // Reserved one run larger, then cut to a range that starts on a run.
  const size_t rangeSize = pages * kPageSize;
  void* const reserved = platform::ReserveAddressSpace(rangeSize + kCommitGranularity);
  if (reserved == nullptr) return false;
  const auto start = reinterpret_cast<uintptr_t>(reserved);
  const uintptr_t aligned = (start + kCommitGranularity - 1) & ~(uintptr_t{kCommitGranularity} - 1);
  if (aligned > start) platform::ReleaseAddressSpace(reserved, aligned - start);
  const size_t tail = kCommitGranularity - (aligned - start);
  if (tail > 0) platform::ReleaseAddressSpace(reinterpret_cast<char*>(aligned) + rangeSize, tail);
  base_ = reinterpret_cast<char*>(aligned);
  reservedSize_ = rangeSize;
  platform::AdviseHugePages(base_, reservedSize_);
  pageCount_ = static_cast<int>(pages);
  runCount_ = static_cast<int>((pages + kPagesPerRun - 1) / kPagesPerRun);
  MemFunctions& memory = TheMemFunctions();
  useCounts_ = static_cast<uint8_t*>(memory.Alloc(pages));
  resident_ = static_cast<uint8_t*>(memory.Alloc(pages));
  runOpen_ = static_cast<uint8_t*>(memory.Alloc(static_cast<size_t>(runCount_)));
  runResident_ = static_cast<uint16_t*>(memory.Alloc(static_cast<size_t>(runCount_) * sizeof(uint16_t)));
  freeIndices_ = static_cast<int*>(memory.Alloc(pages * sizeof(int)));
  scratch_ = static_cast<int*>(memory.Alloc(pages * sizeof(int)));
  if (useCounts_ != nullptr) std::memset(useCounts_, 0, pages);
  if (resident_ != nullptr) std::memset(resident_, 0, pages);
  if (runOpen_ != nullptr) std::memset(runOpen_, 0, static_cast<size_t>(runCount_));
  if (runResident_ != nullptr)
    std::memset(runResident_, 0, static_cast<size_t>(runCount_) * sizeof(uint16_t));
  freeCount_ = 0;
  highWater_ = 0;
  residentEnd_ = 0;
  pagesInUse_.store(0, std::memory_order_relaxed);
  keptFree_ = 0;
  tablesReady_ = useCounts_ != nullptr && resident_ != nullptr && runOpen_ != nullptr &&
                 runResident_ != nullptr && freeIndices_ != nullptr && scratch_ != nullptr;
  return tablesReady_;
}

void MemoryStore::GiveBack(int index) {
  if (index == highWater_ - 1) {
    --highWater_;
  } else {
    freeIndices_[freeCount_++] = index;
  }
}

bool MemoryStore::OpenRunOf(int index) {
  const int run = index / kPagesPerRun;
  if (runOpen_[run] != kRunClosed) return true;
  const int first = run * kPagesPerRun;
  const int count = std::min(kPagesPerRun, pageCount_ - first);
  if (!platform::CommitPages(Address(first), static_cast<size_t>(count) * kPageSize)) return false;
  runOpen_[run] = kRunOpen;
  return true;
}

bool MemoryStore::FillAhead() {
  int first = 0;
  int count = 0;
  {
    platform::ScopedLock lock(section_);
    if (!tablesReady_ || freeCount_ > 0) return false;
    const int limit = std::min(fillAheadLimit_.load(std::memory_order_relaxed), pageCount_);
    // The run the next fresh page opens: the high-water page's own when
    // it starts one, else the one after.
    const int next = (highWater_ + kPagesPerRun - 1) / kPagesPerRun;
    int run = next;
    while (run < next + kRunsFilledAhead && run < runCount_ && runOpen_[run] != kRunClosed) ++run;
    first = run * kPagesPerRun;
    if (run >= next + kRunsFilledAhead || run >= runCount_ || first >= limit) return false;
    if (!OpenRunOf(first)) return false;
    runOpen_[run] = kRunFilling;
    count = std::min(kPagesPerRun, pageCount_ - first);
  }
  // Outside the lock: the fill takes as long as a read. Filling pages that
  // already hold memory leaves them as they are, so pages handed out
  // meanwhile keep what was written to them.
  platform::PopulatePages(Address(first), static_cast<size_t>(count) * kPageSize);
  platform::ScopedLock lock(section_);
  const int run = first / kPagesPerRun;
  runOpen_[run] = runResident_[run] > 0 ? kRunOpen : kRunFilledAhead;
  return true;
}

int MemoryStore::Alloc() {
  ProfilerScope scope("msVAC", "MemoryStore::Alloc");
  int opened = -1;
  int index = -1;
  {
    platform::ScopedLock lock(section_);
    index = AllocLocked(&opened);
  }
  if (opened >= 0) Fill(opened);
  return index;
}

int MemoryStore::AllocMany(int* pages, int count) {
  ProfilerScope scope("msVAC", "MemoryStore::Alloc");
  // A window of a read opens a run or two; the lock is left to fill the
  // runs opened after every few.
  int opened[8];
  int got = 0;
  for (bool refused = false; got < count && !refused;) {
    int openedCount = 0;
    {
      platform::ScopedLock lock(section_);
      while (got < count && openedCount < static_cast<int>(std::size(opened))) {
        int openedPage = -1;
        const int page = AllocLocked(&openedPage);
        if (page < 0) {
          refused = true;
          break;
        }
        pages[got++] = page;
        if (openedPage >= 0) opened[openedCount++] = openedPage;
      }
    }
    for (int i = 0; i < openedCount; ++i) Fill(opened[i]);
  }
  return got;
}

int MemoryStore::AllocManyUnfilled(int* pages, int count, int* opened, int* openedCount) {
  ProfilerScope scope("msVAC", "MemoryStore::Alloc");
  platform::ScopedLock lock(section_);
  int got = 0;
  *openedCount = 0;
  while (got < count) {
    int openedPage = -1;
    const int page = AllocLocked(&openedPage);
    if (page < 0) break;
    pages[got++] = page;
    if (openedPage >= 0) opened[(*openedCount)++] = openedPage;
  }
  return got;
}

void MemoryStore::Fill(int index) const {
  // The whole run, not the page: where no huge page backs it (none was
  // free, or huge pages are off) the run's other pages would otherwise be
  // handed out with no memory and fault one by one on first write.
  // Filling pages that already hold memory leaves them as they are.
  const int first = index / kPagesPerRun * kPagesPerRun;
  const int count = std::min(kPagesPerRun, pageCount_ - first);
  platform::PopulatePages(Address(first), static_cast<size_t>(count) * kPageSize);
}

inline int MemoryStore::AllocLocked(int* opened) {
  if (!tablesReady_) return -1;
  int index = -1;
  if (freeCount_ > 0) {
    index = freeIndices_[--freeCount_];
  } else if (highWater_ < pageCount_) {
    index = highWater_++;
  } else {
    return -1;
  }
  if (runOpen_[index / kPagesPerRun] == kRunClosed && !OpenRunOf(index)) {
    GiveBack(index);
    return -1;
  }
  // A page handed out again while still referenced is counted once.
  if (useCounts_[index] == 0) {
    if (resident_[index] != 0) {
      // The pages waiting for TrimIdle are being filled again.
      if (--keptFree_ <= kKeptFreePages + kReleaseBatch)
        idleSince_.store(kNotIdle, std::memory_order_relaxed);
    } else {
      // The first page of a run to hold memory again: the whole run is
      // filled at once (see Fill).
      const int run = index / kPagesPerRun;
      if (runResident_[run]++ == 0) {
        // A run filled ahead has its memory already, or has it coming (and
        // stays open until the fill is over).
        if (runOpen_[run] == kRunFilledAhead) {
          runOpen_[run] = kRunOpen;
        } else if (runOpen_[run] != kRunFilling) {
          *opened = index;
        }
      }
      resident_[index] = 1;
      residentEnd_ = std::max(residentEnd_, index + 1);
    }
    pagesInUse_.fetch_add(1, std::memory_order_relaxed);
  }
  ++useCounts_[index];
  return index;
}

void MemoryStore::Free(int index) {
  ProfilerScope scope("msVFC", "MemoryStore::Free");
  platform::ScopedLock lock(section_);
  FreeLocked(index);
}

void MemoryStore::FreeMany(const int* pages, int count) {
  ProfilerScope scope("msVFC", "MemoryStore::Free");
  platform::ScopedLock lock(section_);
  for (int i = 0; i < count; ++i) FreeLocked(pages[i]);
}

void MemoryStore::FreeLocked(int index) {
  if (index < 0 || index >= highWater_ || useCounts_[index] == 0) {
    ErrF("MemoryStore: page %d is not in use", index);
    return;
  }
  if (--useCounts_[index] != 0) return;
  ++keptFree_;
  GiveBack(index);
  pagesInUse_.fetch_sub(1, std::memory_order_relaxed);
  if (batches_ == 0 && keptFree_ > kKeptFreePages + kReleaseBatch) {
    TrimKept(kKeptFreePages);
    idleSince_.store(kNotIdle, std::memory_order_relaxed);
  }
}

MemoryStore::ReleaseBatch::ReleaseBatch(MemoryStore& store) : store_(store) {
  platform::ScopedLock lock(store_.section_);
  ++store_.batches_;
}

MemoryStore::ReleaseBatch::ReleaseBatch(MemoryStore& store, uint64_t nowMs) : store_(store) {
  platform::ScopedLock lock(store_.section_);
  ++store_.batches_;
  store_.batchDefers_ = true;
  store_.batchDeferredAt_ = nowMs;
}

MemoryStore::ReleaseBatch::~ReleaseBatch() {
  platform::ScopedLock lock(store_.section_);
  if (--store_.batches_ != 0) return;
  const bool defers = std::exchange(store_.batchDefers_, false);
  if (store_.scratch_ == nullptr || store_.keptFree_ <= kKeptFreePages + kReleaseBatch) return;
  if (!defers) {
    store_.TrimKept(kKeptFreePages);
    store_.idleSince_.store(kNotIdle, std::memory_order_relaxed);
  } else if (!store_.HasIdlePages()) {
    store_.idleSince_.store(store_.batchDeferredAt_, std::memory_order_relaxed);
  }
}

void MemoryStore::TrimIdle(uint64_t nowMs) {
  const uint64_t since = idleSince_.load(std::memory_order_relaxed);
  if (since == kNotIdle || nowMs < since + kIdleReleaseMs) return;
  platform::ScopedLock lock(section_);
  if (batches_ != 0 || scratch_ == nullptr) return;
  if (keptFree_ > kKeptFreePages + kReleaseBatch) TrimKept(kKeptFreePages);
  idleSince_.store(kNotIdle, std::memory_order_relaxed);
}

void MemoryStore::TrimKept(int keep) {
  // Whole runs with no page in use first: their memory goes back in one
  // piece, and a huge page that is not split comes back with one fault when
  // it is used again, not with one per page.
  bool discardedRuns = false;
  for (int run = 0; run < runCount_ && keptFree_ - keep >= kPagesPerRun; ++run) {
    const int first = run * kPagesPerRun;
    if (runOpen_[run] == kRunClosed || pageCount_ - first < kPagesPerRun) continue;
    int kept = 0;
    bool free = true;
    for (int index = first; index < first + kPagesPerRun && free; ++index) {
      free = useCounts_[index] == 0;
      kept += resident_[index];
    }
    if (!free || kept == 0 || kept > keptFree_ - keep) continue;
    platform::DiscardPages(Address(first), kCommitGranularity);
    std::memset(resident_ + first, 0, kPagesPerRun);
    runResident_[run] = 0;
    keptFree_ -= kept;
    discardedRuns = true;
  }
  // The pages that kept their memory are handed out first: they go to the
  // top of the free stack, each part in its order.
  if (discardedRuns) {
    int placed = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < freeCount_; ++i) {
        const int index = freeIndices_[i];
        if ((resident_[index] != 0) == (pass == 1)) scratch_[placed++] = index;
      }
    }
    std::memcpy(freeIndices_, scratch_, static_cast<size_t>(freeCount_) * sizeof(int));
  }
  const int wanted = keptFree_ - keep;
  if (wanted <= 0) return;
  // Free pages lie at and above the high-water index, handed out last, and
  // on the free stack, where the bottom ones wait longest.
  int gathered = 0;
  for (int index = highWater_; index < residentEnd_ && gathered < wanted; ++index) {
    if (resident_[index] != 0) scratch_[gathered++] = index;
  }
  for (int i = 0; i < freeCount_ && gathered < wanted; ++i) {
    const int index = freeIndices_[i];
    if (resident_[index] != 0 && useCounts_[index] == 0) scratch_[gathered++] = index;
  }
  std::sort(scratch_, scratch_ + gathered);
  for (int first = 0; first < gathered;) {
    int end = first + 1;
    while (end < gathered && scratch_[end] == scratch_[end - 1] + 1) ++end;
    const int count = end - first;
    platform::DiscardPages(Address(scratch_[first]), static_cast<size_t>(count) * kPageSize);
    for (int i = first; i < end; ++i) {
      resident_[scratch_[i]] = 0;
      --runResident_[scratch_[i] / kPagesPerRun];
    }
    first = end;
  }
  keptFree_ -= gathered;
}

void MemoryStore::CloseFreeRuns() {
  const auto runIsFree = [this](int run) {
    if (runOpen_[run] == kRunClosed || runOpen_[run] == kRunFilling) return false;
    const int first = run * kPagesPerRun;
    const int end = std::min(first + kPagesPerRun, pageCount_);
    for (int index = first; index < end; ++index) {
      if (useCounts_[index] != 0) return false;
    }
    return true;
  };
  for (int run = 0; run < runCount_;) {
    if (!runIsFree(run)) {
      ++run;
      continue;
    }
    int end = run + 1;
    while (end < runCount_ && runIsFree(end)) ++end;
    const int first = run * kPagesPerRun;
    const int last = std::min(end * kPagesPerRun, pageCount_);
    platform::DecommitPages(Address(first), static_cast<size_t>(last - first) * kPageSize);
    for (int closed = run; closed < end; ++closed) runOpen_[closed] = kRunClosed;
    run = end;
  }
}

void MemoryStore::ReleaseFreePages() {
  platform::ScopedLock lock(section_);
  if (runOpen_ == nullptr || scratch_ == nullptr) return;
  TrimKept(0);
  idleSince_.store(kNotIdle, std::memory_order_relaxed);
  CloseFreeRuns();
}

void MemoryStore::AddRef(int index) {
  platform::ScopedLock lock(section_);
  if (index < 0 || index >= highWater_ || useCounts_[index] == 0) {
    ErrF("MemoryStore: page %d is not in use", index);
    return;
  }
  if (useCounts_[index] == UINT8_MAX) {
    ErrF("MemoryStore: page %d has too many references", index);
    return;
  }
  ++useCounts_[index];
}
