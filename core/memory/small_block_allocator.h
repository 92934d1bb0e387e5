#pragma once
// The newer engine's allocator for blocks of 1 to 512 bytes: 64 size classes
// in 8-byte steps served from 16 KB pages, which are cut from 1 MB areas
// obtained from MemAlloc. Blocks carry no header: a block's page (and so its
// class) is found by masking its address. Larger requests belong to MemAlloc.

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

  ISmallBlockAllocator();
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

  struct Page;
  struct Area;

 private:
  struct PageList {
    Page* head = nullptr;
  };
  struct AreaList {
    Area* head = nullptr;
    size_t count = 0;
  };
  struct SizeClass {
    SharedSpinLock lock;
    uint16_t blockSize = 0;
    uint16_t blocksPerPage = 0;
    uint64_t blocksInUse = 0;
    uint64_t bytesInUse = 0;
    uint64_t pages = 0;
    PageList freePages;  // pages with at least one free block
    PageList fullPages;
  };

  Page* TakePage();
  void GiveBackPage(Page* page);
  void FreeArea(Area* area);

  SharedSpinLock areaLock_;
  AreaList areasWithFreePages_;
  AreaList fullAreas_;
  SizeClass classes_[kClasses];
};

// The program's instance, created on first use and kept until the process ends.
SmallBlockAllocator& GlobalSmallBlockAllocator();
// The program's instance when it exists, else null.
SmallBlockAllocator* ExistingSmallBlockAllocator();

}  // namespace zrn
