/*
 * Hands out fixed-size page buffers to files and recycles them when the free list runs dry. A
 * request takes a free page, or else the oldest in-use page whose pin count it can move from 0 to
 * 1, then lists it in the file's sorted page index. The bytes arrive later, when WaitForData fills
 * the page outside the lock. A page is linked in one of two lists, free or in use, and moves
 * between them under the lock.
 */
#include "src/system/page_cache.h"

#include <algorithm>
#include <new>

#include "platform/thread.h"
#include "src/system/phys_file.h"

namespace zrn {
namespace {

using PageIndex = std::vector<std::pair<uint32_t, CachePage*>>;

// Finds the first entry at or after offset, which is also where a new entry keeps the index
// sorted. With entries at 0, 32768 and 98304, a search for 65536 lands on 98304, so callers must
// still compare the offset.
PageIndex::iterator LowerBound(PageIndex& index, uint32_t offset) {
  return std::lower_bound(index.begin(), index.end(), offset,
                          [](const std::pair<uint32_t, CachePage*>& entry, uint32_t value) {
                            return entry.first < value;
                          });
}

}  // namespace

void PageCache::List::PushTail(CachePage& page) {
  page.previous = tail;
  page.next = nullptr;
  (tail != nullptr ? tail->next : head) = &page;
  tail = &page;
  ++count;
}

// The page must be in this very list: a null link is taken to mean the list's end, so head or tail
// is rewritten there.
void PageCache::List::Remove(CachePage& page) {
  (page.previous != nullptr ? page.previous->next : head) = page.next;
  (page.next != nullptr ? page.next->previous : tail) = page.previous;
  page.previous = page.next = nullptr;
  --count;
}

PageCache::PageCache(uint32_t pageCount)
    : pageCount_(std::max<uint32_t>(pageCount, 1)),
      pages_(std::make_unique<CachePage[]>(pageCount_)) {
  // Widening to size_t matters: 131072 pages of 32768 bytes would wrap to 0 in 32 bits. The page
  // size is a multiple of the alignment, so each page's buffer is aligned as well as the block.
  block_ = static_cast<unsigned char*>(
      ::operator new (size_t{pageCount_} * kCachePageSize, std::align_val_t{kCachePageAlignment}));
  for (uint32_t i = 0; i < pageCount_; ++i) {
    pages_[i].buffer = block_ + size_t{i} * kCachePageSize;
    free_.PushTail(pages_[i]);
  }
}

PageCache::~PageCache() {
  ::operator delete (block_, std::align_val_t{kCachePageAlignment});
}

CachePage* PageCache::TakeUnpinned() {
  for (CachePage* page = inUse_.head; page != nullptr; page = page->next) {
    int32_t expected = 0;
    // Acquire pairs with the release in Unpin, so the last reader's copying is finished before the
    // buffer is reused. The page comes back already pinned for the caller.
    if (!page->pins.compare_exchange_strong(expected, 1, std::memory_order_acquire)) continue;
    inUse_.Remove(*page);
    PageIndex& index = page->owner->pages_;
    const auto at = LowerBound(index, page->offset);
    if (at != index.end() && at->second == page) index.erase(at);
    // Unpinned pages are never being filled: a fill happens under a pin.
    return page;
  }
  return nullptr;
}

CachePage* PageCache::RequestPage(PhysFile& file, uint32_t size, uint32_t offset, size_t& index,
                                  bool wait) {
  CachePage* page = nullptr;
  if (free_.tail != nullptr) {
    page = free_.tail;
    free_.Remove(*page);
    page->pins.store(1, std::memory_order_relaxed);
  } else {
    page = TakeUnpinned();
    if (page == nullptr && !wait) return nullptr;
    // Counted once per request, however many times the loop below yields.
    if (page == nullptr) poolWaits_.fetch_add(1, std::memory_order_relaxed);
    // Pins go without the lock, so holding it while waiting blocks no one
    // that could free a page.
    while (page == nullptr) {
      platform::YieldThread();
      page = TakeUnpinned();
    }
  }
  inUse_.PushTail(*page);
  page->owner = &file;
  page->offset = offset;
  page->requested = size;
  page->validBytes = 0;
  page->error = 0;
  page->fill.store(CachePage::kRequested, std::memory_order_relaxed);
  PageIndex& pages = file.pages_;
  // The search must follow TakeUnpinned, which may have erased an entry from this same file's
  // index and so invalidated an earlier iterator.
  auto at = LowerBound(pages, offset);
  if (at == pages.end() || at->first != offset) at = pages.insert(at, {offset, page});
  // Good only while the lock is held, since later inserts and erases shift positions.
  index = static_cast<size_t>(at - pages.begin());
  return page;
}

int32_t PageCache::WaitForData(PhysFile& file, CachePage& page) {
  uint32_t state = page.fill.load(std::memory_order_acquire);
  // Of several readers that see kRequested, the exchange lets one through to fill the page; the
  // others fall to the wait below.
  if (state == CachePage::kRequested &&
      page.fill.compare_exchange_strong(state, CachePage::kFilling, std::memory_order_acquire)) {
    uint32_t delivered = 0;
    page.error = file.FillPage(page.buffer, page.offset, page.requested, delivered);
    page.validBytes = delivered;
    // Stored after error and validBytes, so that a reader who sees kFilled also sees both.
    page.fill.store(CachePage::kFilled, std::memory_order_release);
    page.fill.notify_all();
    return page.error;
  }
  while ((state = page.fill.load(std::memory_order_acquire)) != CachePage::kFilled)
    page.fill.wait(state, std::memory_order_acquire);
  return page.error;
}

CachePage* PageCache::PinCached(PhysFile& file, uint32_t offset) const {
  PageIndex& pages = file.pages_;
  const auto at = LowerBound(pages, offset);
  if (at == pages.end() || at->first != offset) return nullptr;
  at->second->pins.fetch_add(1, std::memory_order_acquire);
  return at->second;
}

bool PageCache::IsCached(PhysFile& file, uint32_t offset) const {
  PageIndex& pages = file.pages_;
  const auto at = LowerBound(pages, offset);
  return at != pages.end() && at->first == offset;
}

void PageCache::ReleasePage(CachePage& page) {
  inUse_.Remove(page);
  // Requests take the tail, so the page just let go is the next one handed
  // out: the pool reuses memory it has already touched instead of walking
  // through every page of the block before it reuses any.
  free_.PushTail(page);
  page.owner = nullptr;
  page.pins.store(0, std::memory_order_release);
}

void PageCache::DropFailed(CachePage& page) {
  int32_t expected = 0;
  // A null owner means the page is already back in the free list, for instance because another
  // reader of the same failed fill dropped it first.
  if (page.owner == nullptr ||
      !page.pins.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
    return;
  }
  PageIndex& index = page.owner->pages_;
  const auto at = LowerBound(index, page.offset);
  if (at != index.end() && at->second == &page) index.erase(at);
  ReleasePage(page);
}

void PageCache::ReleaseFilePages(PhysFile& file) {
  std::lock_guard<std::mutex> lock(lock_);
  // ReleasePage leaves the index alone, so it can be walked here and cleared afterwards.
  for (const auto& [offset, page] : file.pages_) ReleasePage(*page);
  file.pages_.clear();
}

}  // namespace zrn
