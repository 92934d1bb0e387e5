#include "core/memory/small_block_allocator.h"

#include <atomic>
#include <new>

#include "core/diagnostics.h"
#include "core/memory/global_allocator.h"

namespace zrn {

// The header at the start of every page; blocks follow it.
struct ISmallBlockAllocator::Page {
  void* freeBlocks;  // each free block holds the next one
  Area* area;
  Page* next;  // in its area's free-page list or its class's list
  Page* previous;
  uint16_t classIndex;
  uint16_t blocksInUse;
  uint16_t neverUsed;  // offset of the first byte never handed out
};

struct ISmallBlockAllocator::Area {
  void* memory;
  size_t freePageCount;
  Page* freePages;
  Area* next;
  Area* previous;
};

namespace {

using Page = ISmallBlockAllocator::Page;
using Area = ISmallBlockAllocator::Area;

constexpr uint16_t kHeaderSize = 48;
static_assert(sizeof(Page) <= kHeaderSize);
constexpr size_t kPageBytes = ISmallBlockAllocator::kPageSize;
constexpr size_t kPagesPerArea = ISmallBlockAllocator::kPagesPerArea;
// Room for 64 aligned pages wherever the block starts.
constexpr size_t kAreaBytes = kPagesPerArea * kPageBytes + kPageBytes - 1;

template <typename List, typename Node>
void PushFront(List& list, Node* node) {
  node->previous = nullptr;
  node->next = list.head;
  if (list.head != nullptr) list.head->previous = node;
  list.head = node;
}

template <typename List, typename Node>
void Unlink(List& list, Node* node) {
  if (node->previous != nullptr) {
    node->previous->next = node->next;
  } else {
    list.head = node->next;
  }
  if (node->next != nullptr) node->next->previous = node->previous;
  node->next = node->previous = nullptr;
}

void PushFreePage(Area* area, Page* page) {
  page->previous = nullptr;
  page->next = area->freePages;
  if (area->freePages != nullptr) area->freePages->previous = page;
  area->freePages = page;
  ++area->freePageCount;
}

Page* PopFreePage(Area* area) {
  Page* const page = area->freePages;
  area->freePages = page->next;
  if (page->next != nullptr) page->next->previous = nullptr;
  page->next = page->previous = nullptr;
  --area->freePageCount;
  return page;
}

void MakeFresh(Page* page) {
  page->freeBlocks = nullptr;
  page->blocksInUse = 0;
  page->neverUsed = kHeaderSize;
}

alignas(ISmallBlockAllocator) unsigned char gStorage[sizeof(ISmallBlockAllocator)];
std::atomic<SmallBlockAllocator*> gInstance{nullptr};

}  // namespace

ISmallBlockAllocator::ISmallBlockAllocator() {
  for (size_t index = 0; index < kClasses; ++index) {
    SizeClass& sizeClass = classes_[index];
    sizeClass.blockSize = static_cast<uint16_t>(8 * (index + 1));
    sizeClass.blocksPerPage =
        static_cast<uint16_t>((kPageBytes - kHeaderSize) / sizeClass.blockSize);
  }
}

ISmallBlockAllocator::~ISmallBlockAllocator() {
  FreeAll();
}

void* ISmallBlockAllocator::Alloc(size_t size) {
  if (size == 0 || size > kMaxBlock) {
    ErrF("Small block of %zu bytes refused: sizes from 1 to %zu are served", size, kMaxBlock);
    return nullptr;
  }
  const size_t index = (size + 7) / 8 - 1;
  SizeClass& sizeClass = classes_[index];
  sizeClass.lock.Lock();
  if (sizeClass.freePages.head == nullptr) {
    // Never hold a class while taking the areas' lock.
    sizeClass.lock.Unlock();
    Page* const page = TakePage();
    if (page == nullptr) return nullptr;
    page->classIndex = static_cast<uint16_t>(index);
    MakeFresh(page);
    sizeClass.lock.Lock();
    ++sizeClass.pages;
    PushFront(sizeClass.freePages, page);
  }
  ++sizeClass.blocksInUse;
  sizeClass.bytesInUse += sizeClass.blockSize;

  Page* const page = sizeClass.freePages.head;
  void* block = page->freeBlocks;
  if (block != nullptr) {
    page->freeBlocks = *static_cast<void**>(block);
  } else {
    block = reinterpret_cast<char*>(page) + page->neverUsed;
    page->neverUsed = static_cast<uint16_t>(page->neverUsed + sizeClass.blockSize);
  }
  if (++page->blocksInUse == sizeClass.blocksPerPage) {
    Unlink(sizeClass.freePages, page);
    PushFront(sizeClass.fullPages, page);
  }
  sizeClass.lock.Unlock();
  return block;
}

void ISmallBlockAllocator::Free(void* block) {
  if (block == nullptr) return;
  Page* const page =
      reinterpret_cast<Page*>(reinterpret_cast<uintptr_t>(block) & ~(kPageBytes - 1));
  SizeClass& sizeClass = classes_[page->classIndex];
  sizeClass.lock.Lock();
  --sizeClass.blocksInUse;
  sizeClass.bytesInUse -= sizeClass.blockSize;
  *static_cast<void**>(block) = page->freeBlocks;
  page->freeBlocks = block;
  if (page->blocksInUse == sizeClass.blocksPerPage) {
    Unlink(sizeClass.fullPages, page);
    PushFront(sizeClass.freePages, page);
  }
  if (--page->blocksInUse == 0) {
    const bool onlyPage = sizeClass.freePages.head == page && page->next == nullptr;
    if (!onlyPage) {
      Unlink(sizeClass.freePages, page);
      --sizeClass.pages;
      sizeClass.lock.Unlock();
      GiveBackPage(page);
      return;
    }
    // The class keeps its last page, fresh, for the next request.
    MakeFresh(page);
  }
  sizeClass.lock.Unlock();
}

ISmallBlockAllocator::Page* ISmallBlockAllocator::TakePage() {
  ExclusiveSpinGuard lock(areaLock_);
  if (areasWithFreePages_.head == nullptr) {
    void* const memory = MemAlloc(kAreaBytes);
    if (memory == nullptr) return nullptr;
    Area* const area = new Area{memory, 0, nullptr, nullptr, nullptr};
    const uintptr_t first =
        (reinterpret_cast<uintptr_t>(memory) + kPageBytes - 1) & ~(kPageBytes - 1);
    for (size_t index = kPagesPerArea; index-- > 0;) {
      Page* const page = reinterpret_cast<Page*>(first + index * kPageBytes);
      page->area = area;
      page->classIndex = 0;
      MakeFresh(page);
      PushFreePage(area, page);
    }
    PushFront(areasWithFreePages_, area);
    ++areasWithFreePages_.count;
  }
  Area* const area = areasWithFreePages_.head;
  Page* const page = PopFreePage(area);
  if (area->freePageCount == 0) {
    Unlink(areasWithFreePages_, area);
    --areasWithFreePages_.count;
    PushFront(fullAreas_, area);
    ++fullAreas_.count;
  }
  return page;
}

void ISmallBlockAllocator::GiveBackPage(Page* page) {
  ExclusiveSpinGuard lock(areaLock_);
  Area* const area = page->area;
  PushFreePage(area, page);
  if (area->freePageCount == 1) {
    Unlink(fullAreas_, area);
    --fullAreas_.count;
    PushFront(areasWithFreePages_, area);
    ++areasWithFreePages_.count;
  }
  // Keep one area of free pages at hand; free any other that empties.
  if (area->freePageCount == kPagesPerArea && areasWithFreePages_.count > 1) {
    Unlink(areasWithFreePages_, area);
    --areasWithFreePages_.count;
    FreeArea(area);
  }
}

void ISmallBlockAllocator::FreeArea(Area* area) {
  MemFree(area->memory);
  delete area;
}

void ISmallBlockAllocator::ReleaseEmptyPages() {
  for (SizeClass& sizeClass : classes_) {
    ExclusiveSpinGuard classLock(sizeClass.lock);
    for (Page* page = sizeClass.freePages.head; page != nullptr;) {
      Page* const next = page->next;
      if (page->blocksInUse == 0) {
        Unlink(sizeClass.freePages, page);
        --sizeClass.pages;
        GiveBackPage(page);
      }
      page = next;
    }
  }
  ExclusiveSpinGuard lock(areaLock_);
  for (Area* area = areasWithFreePages_.head; area != nullptr;) {
    Area* const next = area->next;
    if (area->freePageCount == kPagesPerArea) {
      Unlink(areasWithFreePages_, area);
      --areasWithFreePages_.count;
      FreeArea(area);
    }
    area = next;
  }
}

void ISmallBlockAllocator::FreeAll() {
  {
    ExclusiveSpinGuard lock(areaLock_);
    for (AreaList* list : {&areasWithFreePages_, &fullAreas_}) {
      while (Area* const area = list->head) {
        Unlink(*list, area);
        FreeArea(area);
      }
      list->count = 0;
    }
  }
  for (SizeClass& sizeClass : classes_) {
    ExclusiveSpinGuard classLock(sizeClass.lock);
    sizeClass.freePages.head = nullptr;
    sizeClass.fullPages.head = nullptr;
    sizeClass.blocksInUse = 0;
    sizeClass.bytesInUse = 0;
    sizeClass.pages = 0;
  }
}

void ISmallBlockAllocator::GetStats(SmallBlockStats& out) {
  SmallBlockStats stats;
  for (SizeClass& sizeClass : classes_) {
    ExclusiveSpinGuard classLock(sizeClass.lock);
    stats.bytesInUse += sizeClass.bytesInUse;
    stats.blocksInUse += sizeClass.blocksInUse;
    stats.pages += sizeClass.pages;
  }
  stats.overhead = stats.pages * kPageBytes - stats.bytesInUse;
  out = stats;
}

size_t ISmallBlockAllocator::Areas() {
  ExclusiveSpinGuard lock(areaLock_);
  return areasWithFreePages_.count + fullAreas_.count;
}

SmallBlockAllocator& GlobalSmallBlockAllocator() {
  // Never destroyed: blocks may still be freed by static destructors that
  // run after ours.
  static SmallBlockAllocator* const instance = [] {
    SmallBlockAllocator* const created = new (gStorage) ISmallBlockAllocator;
    gInstance.store(created, std::memory_order_release);
    return created;
  }();
  return *instance;
}

SmallBlockAllocator* ExistingSmallBlockAllocator() {
  return gInstance.load(std::memory_order_acquire);
}

}  // namespace zrn
