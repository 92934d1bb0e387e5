#pragma once
// The pool of read pages that every physical file of the file system reads
// through: fixed 32 KB pages, allocated once, each either free or owned by
// one file that lists it in its page index. Pages are taken back from other
// files in the order they were acquired, never while pinned (a reader copies
// out of a page, or fills it, only while it holds a pin).
//
// The lock guards the lists and every file's page index; a page's bytes are
// filled and copied outside it, under the page's pin. A page is filled by the
// first reader that pins it after it was requested; other readers of the
// same page wait for that fill.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zrn {

class PhysFile;

inline constexpr uint32_t kCachePageSize = 32768;
inline constexpr uint32_t kCachePageAlignment = 4096;
inline constexpr uint32_t kDefaultCachePages = 2048;
inline constexpr uint32_t kReadAheadPages = 4;

struct CachePage {
  enum Fill : uint32_t { kRequested, kFilling, kFilled };

  CachePage* previous = nullptr;
  CachePage* next = nullptr;
  unsigned char* buffer = nullptr;  // kCachePageSize bytes, aligned
  PhysFile* owner = nullptr;
  uint32_t offset = 0;      // in the owner, a multiple of kCachePageSize
  uint32_t requested = 0;   // bytes the fill asks for
  uint32_t validBytes = 0;  // bytes the fill delivered
  int32_t error = 0;        // of the fill; 0 when it succeeded
  std::atomic<uint32_t> fill{kFilled};
  // Readers holding the page; eviction takes only a page it can move from 0.
  std::atomic<int32_t> pins{0};
};

class PageCache {
 public:
  explicit PageCache(uint32_t pageCount);
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  uint32_t PageCount() const { return pageCount_; }
  std::mutex& Lock() { return lock_; }

  // With the lock held: a pinned page for the file's bytes at offset, asking
  // for size bytes, listed in the file's page index (its place there goes to
  // index). The free list's tail first, else the in-use page acquired longest
  // ago that no one holds. With every page pinned it waits for one when wait
  // is set, else answers null.
  CachePage* RequestPage(PhysFile& file, uint32_t size, uint32_t offset, size_t& index, bool wait);
  // Completes the page's fill, doing it on this thread when no one has
  // started it; 0 or the I/O error code. Called with the page pinned and
  // without the lock.
  static int32_t WaitForData(PhysFile& file, CachePage& page);
  // With the lock held: the file's cached page at offset, pinned, or null.
  CachePage* PinCached(PhysFile& file, uint32_t offset) const;
  // With the lock held: whether the file has a page at offset.
  bool IsCached(PhysFile& file, uint32_t offset) const;
  static void Unpin(CachePage& page) { page.pins.fetch_sub(1, std::memory_order_release); }

  // With the lock held: gives a page that failed back to the free list when
  // no one else holds it, so that the next read tries the disk again.
  void DropFailed(CachePage& page);
  // Takes the lock: every page of the file goes back to the free list.
  void ReleaseFilePages(PhysFile& file);

  // With the lock held: pages that no file holds.
  uint32_t FreePages() const { return free_.count; }
  // How often a reader found every page pinned and had to wait; read
  // without the lock, since the waiter holds it.
  uint64_t PoolWaits() const { return poolWaits_.load(std::memory_order_relaxed); }

 private:
  struct List {
    CachePage* head = nullptr;
    CachePage* tail = nullptr;
    uint32_t count = 0;
    void PushTail(CachePage& page);
    void Remove(CachePage& page);
  };

  CachePage* TakeUnpinned();
  void ReleasePage(CachePage& page);

  const uint32_t pageCount_;
  std::unique_ptr<CachePage[]> pages_;
  unsigned char* block_ = nullptr;
  std::mutex lock_;
  List free_;
  List inUse_;
  std::atomic<uint64_t> poolWaits_{0};
};

}  // namespace zrn
