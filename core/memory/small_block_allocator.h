#pragma once
// The newer engine's allocator for blocks of 1 to 512 bytes: 64 size classes
// in 8-byte steps served from 16 KB pages, which are cut from 1 MB areas
// obtained from MemAlloc. Blocks carry no header: a block's page (and so its
// class) is found by masking its address. Larger requests belong to MemAlloc.
//
// With thread caching on (the program's instance), each thread keeps a list
// of free blocks per class: a block freed on a thread is handed out again by
// that thread without a lock, and the class lock is taken once per batch of
// blocks. A list that keeps overflowing grows, within a bound per thread, to
// hold the thread's working set. A thread's cached blocks go back to their
// pages when the thread ends.

#include <cstddef>
#include <cstdint>

#include "core/spin_lock.h"

namespace zrn {

struct SmallBlockStats {
  uint64_t bytesInUse = 0;
  uint64_t overhead = 0;  // page bytes not in use
  uint64_t blocksInUse = 0;
  uint64_t pages = 0;
};

class SmallBlockAllocator {
 public:
  virtual ~SmallBlockAllocator() = default;
  // A block of 1 to 512 bytes, 8-byte aligned; null (and an error line) for
  // other sizes or when memory is exhausted.
  virtual void* Alloc(size_t size) = 0;
  // Takes a block from this allocator; null is ignored.
  virtual void Free(void* block) = 0;
  // Frees every area at once; all blocks become invalid.
  virtual void FreeAll() = 0;
  virtual void GetStats(SmallBlockStats& out) = 0;
  // Gives back every empty page and frees every area whose pages are all free.
  virtual void ReleaseEmptyPages() = 0;
};

class ISmallBlockAllocator final : public SmallBlockAllocator {
 public:
  static constexpr size_t kMaxBlock = 512;
  static constexpr size_t kClasses = kMaxBlock / 8;
  static constexpr size_t kPageSize = 16384;
  static constexpr size_t kPagesPerArea = 64;

  enum class ThreadCaching { Off, On };

  explicit ISmallBlockAllocator(ThreadCaching caching = ThreadCaching::Off);
  ~ISmallBlockAllocator() override;
  ISmallBlockAllocator(const ISmallBlockAllocator&) = delete;
  ISmallBlockAllocator& operator=(const ISmallBlockAllocator&) = delete;

  void* Alloc(size_t size) override;
  void Free(void* block) override;
  void FreeAll() override;
  void GetStats(SmallBlockStats& out) override;
  void ReleaseEmptyPages() override;

  // The number of areas held.
  size_t Areas();
  // Gives the calling thread's cached blocks back to their pages.
  void FlushThreadCache();

  struct Page;
  struct Area;
  struct ThreadCache;

 private:
  struct PageList {
    Page* head = nullptr;
  };
  struct AreaList {
    Area* head = nullptr;
    size_t count = 0;
  };
  // A class of its own cache line, so threads busy with neighbouring classes
  // do not take each other's lock words from each other.
  struct alignas(64) SizeClass {
    SharedSpinLock lock;
    uint16_t blockSize = 0;
    uint16_t blocksPerPage = 0;
    uint64_t blocksInUse = 0;
    uint64_t bytesInUse = 0;
    uint64_t pages = 0;
    PageList freePages;  // pages with at least one free block
    PageList fullPages;
  };

  // The class lock is held by the callers of the two below. TakeLocked needs
  // a page with a free block; FreeLocked returns the page when it emptied and
  // must go back to its area.
  void* TakeLocked(SizeClass& sizeClass);
  Page* FreeLocked(SizeClass& sizeClass, Page* page, void* block);
  // Locks the class, giving it a fresh page when it has none with a free
  // block; false (unlocked) when memory is exhausted.
  [[nodiscard]] bool LockWithFreePage(size_t index);
  Page* TakePage();
  void GiveBackPage(Page* page);
  void FreeArea(Area* area);

  ThreadCache* CallerCache();
  ThreadCache* AttachCallerCache();
  [[nodiscard]] bool Refill(ThreadCache& cache, size_t index);
  // The bin of the class has passed its limit: it grows, or gives a batch back.
  void Overflow(ThreadCache& cache, size_t index);
  // Gives back up to count blocks from the front of the cache's list.
  void Flush(ThreadCache& cache, size_t index, uint32_t count);
  void FlushAll(ThreadCache& cache);

  const bool caching_;
  const uint64_t id_;
  ThreadCache* caches_ = nullptr;  // every thread's cache of this allocator
  SharedSpinLock areaLock_;
  AreaList areasWithFreePages_;
  AreaList fullAreas_;
  SizeClass classes_[kClasses];
};

// The program's instance, created on first use and kept until the process ends.
SmallBlockAllocator& TheSmallBlockAllocator();
// The program's instance when it exists, else null.
SmallBlockAllocator* ExistingSmallBlockAllocator();

}  // namespace zrn
