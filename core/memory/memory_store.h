#pragma once
// A store of 4,096-byte pages inside one reserved address range, handed out
// by index and committed only while in use or kept for reuse (the file
// server keeps its cache in one). A page whose last use goes stays committed
// while fewer than kKeptFreePages free pages are, so that a cache that
// evicts and refills does not pay a system call and a fresh zeroed page for
// every page; the others are decommitted at once, and ReleaseFreePages
// decommits the kept ones. A page handed out holds whatever it held before.
// Alloc, Free and AddRef are serialised; Address needs no lock.

#include <cstddef>
#include <cstdint>

#include "platform/sync.h"

class MemoryStore {
 public:
  static constexpr size_t kPageSize = 4096;
  // Kept for the record; pages are committed one by one.
  static constexpr size_t kCommitGranularity = 65536;
  // Free pages kept committed for reuse, at most (16 MiB).
  static constexpr int kKeptFreePages = 4096;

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
  // Lowers the page's use count; at zero its index can be handed out again,
  // and the page is decommitted unless it is kept for reuse.
  void Free(int index);
  // Decommits every free page kept for reuse.
  void ReleaseFreePages();
  void AddRef(int index);
  void* Address(int index) const { return base_ + static_cast<size_t>(index) * kPageSize; }

  int PageCount() const { return pageCount_; }
  int PagesInUse() const { return pagesInUse_; }
  // Free pages that are still committed.
  int KeptFreePages() const { return keptFree_; }
  // Pages below this index have been handed out at least once.
  int HighWaterIndex() const { return highWater_; }

 private:
  void GiveBack(int index);

  platform::CriticalSection section_;
  char* base_ = nullptr;
  size_t reservedSize_ = 0;
  int pageCount_ = 0;
  uint8_t* useCounts_ = nullptr;  // in the table's memory, one per page
  uint8_t* committed_ = nullptr;  // in the table's memory, one per page
  int* freeIndices_ = nullptr;    // a stack, in the table's memory
  int freeCount_ = 0;
  int highWater_ = 0;
  int pagesInUse_ = 0;
  int keptFree_ = 0;
};
