#include "core/memory/small_block_allocator.h"

#include <algorithm>
#include <atomic>
#include <mutex>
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

// A thread's free blocks of one allocator. Only its thread touches the
// lists, except FreeAll, which runs when no thread uses the allocator; the
// counts are atomics so that GetStats may read them from any thread.
struct alignas(64) ISmallBlockAllocator::ThreadCache {
  struct Bin {
    void* head = nullptr;
    std::atomic<uint32_t> count{0};
    // The length past which a batch goes back to the class; 0 until the
    // bin's first use sets it to two batches.
    uint32_t limit = 0;
  };
  Bin bins[kClasses];
  // What the bins' limits have grown past their first two batches.
  size_t grownBytes = 0;
  // Null once the allocator is gone. Guarded by the cache registry lock, as
  // are the links.
  ISmallBlockAllocator* owner = nullptr;
  ThreadCache* next = nullptr;
  ThreadCache* previous = nullptr;

  // Gives the blocks back and forgets the cache; the thread is ending.
  static void Retire(ThreadCache* cache);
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

using ThreadCache = ISmallBlockAllocator::ThreadCache;

std::atomic<uint64_t> gNextAllocatorId{1};

// Guards the owner and the links of every thread cache, and the allocators'
// lists of them. Taken before any class or area lock.
std::mutex& CacheRegistryLock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

// Blocks moved between a thread's list and the class per lock taken: about
// 8 KB, half a page, so that a thread that fills and empties containers of a
// few hundred blocks takes the class lock a few times per round, not dozens
// of times while the other threads wait for it.
uint32_t BatchBlocks(size_t blockSize) {
  return static_cast<uint32_t>(std::clamp<size_t>(8192 / blockSize, 16, 128));
}

// A bin starts by holding two batches. A thread whose working set of a class
// is larger (a few hundred blocks of 512 bytes is over 100 KB) would
// otherwise pass every block of it through the class lock shared by all
// threads, so each time the bin overflows its limit grows by a batch instead,
// until the thread's bins have grown by this much in all; past that they
// give batches back as before.
constexpr size_t kThreadCacheGrowthBytes = 512 * 1024;

// A thread's caches, by allocator id (ids are never reused). The reaper's
// destructor retires them when the thread ends; after that the thread
// allocates without a cache.
struct CacheEntry {
  uint64_t ownerId;
  ThreadCache* cache;
};
constexpr int kCachesPerThread = 4;
constinit thread_local CacheEntry tCaches[kCachesPerThread] = {};
constinit thread_local bool tCachesRetired = false;

struct CacheReaper {
  bool armed = false;
  ~CacheReaper() {
    tCachesRetired = true;
    for (CacheEntry& entry : tCaches) {
      if (entry.cache != nullptr) ThreadCache::Retire(entry.cache);
      entry = {};
    }
  }
};
thread_local CacheReaper tReaper;

void PushBlock(ThreadCache::Bin& bin, void* block) {
  *static_cast<void**>(block) = bin.head;
  bin.head = block;
  bin.count.store(bin.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void* PopBlock(ThreadCache::Bin& bin) {
  void* const block = bin.head;
  bin.head = *static_cast<void**>(block);
  bin.count.store(bin.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
  return block;
}

void UnlinkCache(ThreadCache*& list, ThreadCache* cache) {
  if (cache->previous != nullptr) {
    cache->previous->next = cache->next;
  } else {
    list = cache->next;
  }
  if (cache->next != nullptr) cache->next->previous = cache->previous;
  cache->next = cache->previous = nullptr;
}

}  // namespace

ISmallBlockAllocator::ISmallBlockAllocator(ThreadCaching caching)
    : caching_(caching == ThreadCaching::On), id_(gNextAllocatorId.fetch_add(1)) {
  for (size_t index = 0; index < kClasses; ++index) {
    SizeClass& sizeClass = classes_[index];
    sizeClass.blockSize = static_cast<uint16_t>(8 * (index + 1));
    sizeClass.blocksPerPage =
        static_cast<uint16_t>((kPageBytes - kHeaderSize) / sizeClass.blockSize);
  }
}

ISmallBlockAllocator::~ISmallBlockAllocator() {
  FreeAll();
  // The caches belong to their threads, which may outlive this allocator.
  const std::lock_guard registry(CacheRegistryLock());
  while (ThreadCache* const cache = caches_) {
    UnlinkCache(caches_, cache);
    cache->owner = nullptr;
  }
}

void* ISmallBlockAllocator::Alloc(size_t size) {
  if (size == 0 || size > kMaxBlock) {
    ErrF("Small block of %zu bytes refused: sizes from 1 to %zu are served", size, kMaxBlock);
    return nullptr;
  }
  const size_t index = (size + 7) / 8 - 1;
  if (ThreadCache* const cache = CallerCache()) {
    ThreadCache::Bin& bin = cache->bins[index];
    if (bin.head == nullptr && !Refill(*cache, index)) return nullptr;
    return PopBlock(bin);
  }
  if (!LockWithFreePage(index)) return nullptr;
  SizeClass& sizeClass = classes_[index];
  void* const block = TakeLocked(sizeClass);
  sizeClass.lock.Unlock();
  return block;
}

void ISmallBlockAllocator::Free(void* block) {
  if (block == nullptr) return;
  Page* const page =
      reinterpret_cast<Page*>(reinterpret_cast<uintptr_t>(block) & ~(kPageBytes - 1));
  const size_t index = page->classIndex;
  if (ThreadCache* const cache = CallerCache()) {
    ThreadCache::Bin& bin = cache->bins[index];
    PushBlock(bin, block);
    if (bin.count.load(std::memory_order_relaxed) > bin.limit) Overflow(*cache, index);
    return;
  }
  SizeClass& sizeClass = classes_[index];
  sizeClass.lock.Lock();
  Page* const emptied = FreeLocked(sizeClass, page, block);
  sizeClass.lock.Unlock();
  if (emptied != nullptr) GiveBackPage(emptied);
}

bool ISmallBlockAllocator::LockWithFreePage(size_t index) {
  SizeClass& sizeClass = classes_[index];
  sizeClass.lock.Lock();
  if (sizeClass.freePages.head != nullptr) return true;
  // Never hold a class while taking the areas' lock.
  sizeClass.lock.Unlock();
  Page* const page = TakePage();
  if (page == nullptr) return false;
  page->classIndex = static_cast<uint16_t>(index);
  MakeFresh(page);
  sizeClass.lock.Lock();
  ++sizeClass.pages;
  PushFront(sizeClass.freePages, page);
  return true;
}

void* ISmallBlockAllocator::TakeLocked(SizeClass& sizeClass) {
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
  return block;
}

ISmallBlockAllocator::Page* ISmallBlockAllocator::FreeLocked(SizeClass& sizeClass, Page* page,
                                                             void* block) {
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
      return page;
    }
    // The class keeps its last page, fresh, for the next request.
    MakeFresh(page);
  }
  return nullptr;
}

ISmallBlockAllocator::ThreadCache* ISmallBlockAllocator::CallerCache() {
  if (!caching_) return nullptr;
  for (const CacheEntry& entry : tCaches) {
    if (entry.ownerId == id_) return entry.cache;
  }
  return AttachCallerCache();
}

ISmallBlockAllocator::ThreadCache* ISmallBlockAllocator::AttachCallerCache() {
  if (tCachesRetired) return nullptr;
  const std::lock_guard registry(CacheRegistryLock());
  CacheEntry* free = nullptr;
  for (CacheEntry& entry : tCaches) {
    // The cache of an allocator that is gone only waits for its thread.
    if (entry.cache != nullptr && entry.cache->owner == nullptr) {
      delete entry.cache;
      entry = {};
    }
    if (entry.cache == nullptr && free == nullptr) free = &entry;
  }
  // A thread using more caching allocators at once serves the others uncached.
  if (free == nullptr) return nullptr;
  auto* const cache = new ThreadCache;
  cache->owner = this;
  cache->next = caches_;
  if (caches_ != nullptr) caches_->previous = cache;
  caches_ = cache;
  *free = {id_, cache};
  tReaper.armed = true;
  return cache;
}

bool ISmallBlockAllocator::Refill(ThreadCache& cache, size_t index) {
  if (!LockWithFreePage(index)) return false;
  SizeClass& sizeClass = classes_[index];
  ThreadCache::Bin& bin = cache.bins[index];
  const uint32_t batch = BatchBlocks(sizeClass.blockSize);
  if (bin.limit == 0) bin.limit = 2 * batch;
  // Only the pages the class already has: one fresh page is enough for now.
  for (uint32_t taken = 0; taken < batch && sizeClass.freePages.head != nullptr; ++taken) {
    PushBlock(bin, TakeLocked(sizeClass));
  }
  sizeClass.lock.Unlock();
  return true;
}

void ISmallBlockAllocator::Overflow(ThreadCache& cache, size_t index) {
  ThreadCache::Bin& bin = cache.bins[index];
  const size_t blockSize = classes_[index].blockSize;
  const uint32_t batch = BatchBlocks(blockSize);
  // A block freed on a thread that never allocated from this class.
  if (bin.limit == 0) {
    bin.limit = 2 * batch;
    if (bin.count.load(std::memory_order_relaxed) <= bin.limit) return;
  }
  const size_t growth = size_t{batch} * blockSize;
  if (cache.grownBytes + growth <= kThreadCacheGrowthBytes) {
    cache.grownBytes += growth;
    bin.limit += batch;
    return;
  }
  Flush(cache, index, batch);
}

void ISmallBlockAllocator::Flush(ThreadCache& cache, size_t index, uint32_t count) {
  ThreadCache::Bin& bin = cache.bins[index];
  SizeClass& sizeClass = classes_[index];
  Page* emptied[32];
  uint32_t emptiedCount = 0;
  while (bin.head != nullptr && count > 0) {
    sizeClass.lock.Lock();
    for (; bin.head != nullptr && count > 0 && emptiedCount < 32; --count) {
      void* const block = PopBlock(bin);
      Page* const page =
          reinterpret_cast<Page*>(reinterpret_cast<uintptr_t>(block) & ~(kPageBytes - 1));
      if (Page* const empty = FreeLocked(sizeClass, page, block)) emptied[emptiedCount++] = empty;
    }
    sizeClass.lock.Unlock();
    for (uint32_t i = 0; i < emptiedCount; ++i) GiveBackPage(emptied[i]);
    emptiedCount = 0;
  }
}

void ISmallBlockAllocator::FlushAll(ThreadCache& cache) {
  for (size_t index = 0; index < kClasses; ++index) {
    Flush(cache, index, cache.bins[index].count.load(std::memory_order_relaxed));
  }
}

void ISmallBlockAllocator::FlushThreadCache() {
  if (!caching_) return;
  for (const CacheEntry& entry : tCaches) {
    if (entry.ownerId == id_) FlushAll(*entry.cache);
  }
}

void ISmallBlockAllocator::ThreadCache::Retire(ThreadCache* cache) {
  {
    const std::lock_guard registry(CacheRegistryLock());
    if (ISmallBlockAllocator* const owner = cache->owner) {
      owner->FlushAll(*cache);
      UnlinkCache(owner->caches_, cache);
    }
  }
  delete cache;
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
  FlushThreadCache();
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
  const std::lock_guard registry(CacheRegistryLock());
  for (ThreadCache* cache = caches_; cache != nullptr; cache = cache->next) {
    for (ThreadCache::Bin& bin : cache->bins) {
      bin.head = nullptr;
      bin.count.store(0, std::memory_order_relaxed);
    }
  }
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
  // Blocks waiting in threads' caches are free, though their classes count
  // them as handed out.
  const std::lock_guard registry(CacheRegistryLock());
  for (size_t index = 0; index < kClasses; ++index) {
    SizeClass& sizeClass = classes_[index];
    uint64_t cached = 0;
    for (const ThreadCache* cache = caches_; cache != nullptr; cache = cache->next) {
      cached += cache->bins[index].count.load(std::memory_order_relaxed);
    }
    ExclusiveSpinGuard classLock(sizeClass.lock);
    stats.bytesInUse += (sizeClass.blocksInUse - cached) * sizeClass.blockSize;
    stats.blocksInUse += sizeClass.blocksInUse - cached;
    stats.pages += sizeClass.pages;
  }
  stats.overhead = stats.pages * kPageBytes - stats.bytesInUse;
  out = stats;
}

size_t ISmallBlockAllocator::Areas() {
  ExclusiveSpinGuard lock(areaLock_);
  return areasWithFreePages_.count + fullAreas_.count;
}

SmallBlockAllocator& TheSmallBlockAllocator() {
  // Never destroyed: blocks may still be freed by static destructors that
  // run after ours.
  static SmallBlockAllocator* const instance = [] {
    SmallBlockAllocator* const created =
        new (gStorage) ISmallBlockAllocator(ISmallBlockAllocator::ThreadCaching::On);
    gInstance.store(created, std::memory_order_release);
    return created;
  }();
  return *instance;
}

SmallBlockAllocator* ExistingSmallBlockAllocator() {
  return gInstance.load(std::memory_order_acquire);
}

}  // namespace zrn
