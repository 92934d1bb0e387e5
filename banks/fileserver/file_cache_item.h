#pragma once
// One cached piece of a file: a memory-store page holding (handle, position,
// size), or, while it has no page, the promise of one being read. Cached
// items live in a store of three lists aged once per frame, so the oldest are
// evicted first.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "banks/fileserver/file_request.h"
#include "banks/fileserver/mapped_page.h"
#include "banks/fileserver/read_handle.h"
#include "core/ref_count.h"

class FileCacheStore;
class MemoryStore;

// The requests that wait for one piece. Nearly always one, kept inline, so
// that a piece being read costs no allocation of its own for its waiters.
class WaitingRequests {
 public:
  WaitingRequests() = default;
  WaitingRequests(WaitingRequests&& other) noexcept;
  WaitingRequests& operator=(WaitingRequests&& other) noexcept;
  WaitingRequests(const WaitingRequests&) = delete;
  WaitingRequests& operator=(const WaitingRequests&) = delete;

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  Ref<FileRequest>* begin() { return spilled_.empty() ? inline_ : spilled_.data(); }
  Ref<FileRequest>* end() { return begin() + count_; }
  const Ref<FileRequest>* begin() const { return spilled_.empty() ? inline_ : spilled_.data(); }
  const Ref<FileRequest>* end() const { return begin() + count_; }
  // Inline while few wait: the common case costs no call.
  void push_back(const Ref<FileRequest>& request) {
    if (spilled_.empty() && count_ < kInline) {
      inline_[count_++] = request;
      return;
    }
    PushSpilled(request);
  }
  void clear() {
    // Spilled, the inline slots were moved from and hold nothing.
    if (spilled_.empty()) {
      for (size_t i = 0; i < count_; ++i) inline_[i].Free();
    } else {
      spilled_.clear();
    }
    count_ = 0;
  }

 private:
  void PushSpilled(const Ref<FileRequest>& request);

  static constexpr size_t kInline = 2;
  Ref<FileRequest> inline_[kInline];
  // All of them once more than kInline wait.
  std::vector<Ref<FileRequest>> spilled_;
  size_t count_ = 0;
};

// Room for the records of cached pieces, reused: a cache that fills and
// evicts would otherwise allocate and free one record per page. Records
// are made under the cache lock; the last reference to one may go on any
// thread, which gives its room back without a lock. The rooms are kept
// until the pool goes, which is after every record.
class FileCacheItemPool {
 public:
  FileCacheItemPool() = default;
  ~FileCacheItemPool();
  FileCacheItemPool(const FileCacheItemPool&) = delete;
  FileCacheItemPool& operator=(const FileCacheItemPool&) = delete;

  // Under the cache lock: room for one record of the size.
  void* Take(size_t size);
  // Any thread: the room of a record that has gone.
  void Give(void* room);

 private:
  struct Room {
    Room* next;
  };
  static constexpr size_t kRoomsPerBlock = 256;

  std::atomic<Room*> given_{nullptr};
  Room* free_ = nullptr;  // under the cache lock
  size_t roomSize_ = 0;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
};

// The item is also the buffer readers get for its piece: a reader's
// reference keeps the page (and the item's record) after an eviction.
class FileCacheItem : public QIStreamBufferMapped {
 public:
  static constexpr int32_t kNotStored = INT32_MIN;

  // Made in the pool's room (under the cache lock), or on the heap.
  static void* operator new(size_t size, FileCacheItemPool& pool);
  static void* operator new(size_t size);
  // Gives the room back to whichever pool it came from.
  static void operator delete(void* record);
  static void operator delete(void* record, FileCacheItemPool& pool);

  FileCacheItem(Ref<ReadHandleInfo> handle, uint64_t position, uint64_t size, MemoryStore& store);
  // Gives its page back unless readers still hold it.
  ~FileCacheItem() override;
  FileCacheItem(const FileCacheItem&) = delete;
  FileCacheItem& operator=(const FileCacheItem&) = delete;

  bool IsLoaded() const { return HasPage(); }
  // In the cache's store, and so in its index (both change together).
  bool IsStored() const { return frame_ != kNotStored; }
  // Gives the loading item its page; the item takes over the caller's use
  // of it. The cache index does this where readers on other threads see it.
  void SetPage(int page);
  // Any thread: true when the item was not yet waiting to be marked most
  // recently used, and now is.
  // A piece read again before its mark was applied is seen queued without
  // a write to the shared flag.
  bool QueueTouch() {
    return !touchQueued_.load(std::memory_order_relaxed) &&
           !touchQueued_.exchange(true, std::memory_order_acq_rel);
  }
  // The buffer every reader of the piece shares (the item itself); null
  // while loading.
  Ref<QIStreamBuffer> Buffer() const {
    return IsLoaded() ? Ref<QIStreamBuffer>(const_cast<FileCacheItem*>(this))
                      : Ref<QIStreamBuffer>();
  }

  ReadHandleInfo* Handle() const { return handle_.Get(); }
  uint64_t Position() const { return position_; }
  uint64_t Size() const { return size_; }
  // The memory charged to the store: the record, plus the page when loaded.
  uint64_t Charged() const { return charged_; }

 private:
  friend class FileCacheStore;

  // What a reader finding the piece looks at sits beside the page, so
  // that a lookup touches as few of the record's cache lines as it can.
  uint64_t position_;
  uint64_t size_;
  friend class FileCacheTouches;
  std::atomic<bool> touchQueued_{false};
  Ref<ReadHandleInfo> handle_;
  uint64_t charged_;

  // Store links and the frame at which it was last put in.
  FileCacheItem* previous_ = nullptr;
  FileCacheItem* next_ = nullptr;
  int32_t frame_ = kNotStored;

  // The touch list's link, while touchQueued_ is set.
  FileCacheItem* touchNext_ = nullptr;

 public:
  // Requests that wait for the piece, each holding a reference until it
  // arrives or the item is deleted.
  WaitingRequests waiting;
  // While above 0 the item is not evicted.
  int32_t locks = 0;
};

// Items found by readers that do not hold the cache lock: each is marked
// most recently used, in the order found, the next time the store is
// looked at under the cache lock. An item is listed at most once.
class FileCacheTouches {
 public:
  FileCacheTouches() = default;
  // Releases the items still listed.
  ~FileCacheTouches();
  FileCacheTouches(const FileCacheTouches&) = delete;
  FileCacheTouches& operator=(const FileCacheTouches&) = delete;

  // Any thread: lists an item whose QueueTouch answered true, taking over
  // the reference the caller added.
  void Push(FileCacheItem* item);
  // Under the cache lock: marks the listed items that are still stored.
  void Apply(FileCacheStore& store);

 private:
  // Takes the list, oldest first, and clears each item's flag.
  FileCacheItem* TakeAll();

  std::atomic<FileCacheItem*> head_{nullptr};
};

// The three lists by age: 0 holds the items put in since the last frame
// step, 1 those of the frame before, 2 all older ones. The store does not
// own its items; the cache's hash table does.
class FileCacheStore {
 public:
  explicit FileCacheStore(int32_t frame = 0) : frame_(frame) {}
  FileCacheStore(const FileCacheStore&) = delete;
  FileCacheStore& operator=(const FileCacheStore&) = delete;

  // Appends the item to the youngest list.
  void Add(FileCacheItem* item);
  void Remove(FileCacheItem* item);
  // Marks the item most recently used.
  void Touch(FileCacheItem* item);
  // The stored item now charges more than the chargedBefore it was put in
  // with (its page arrived): as Remove and Add, in place (an item not
  // stored is added).
  void Loaded(FileCacheItem* item, uint64_t chargedBefore);
  // Ages every list by one frame.
  void FrameStep();

  // In eviction order: the oldest list from its oldest item, then the
  // younger ones.
  FileCacheItem* First() const;
  FileCacheItem* Next(const FileCacheItem* item) const;

  // Lists 0 to k together.
  uint64_t Bytes(int k) const { return bytes_[k]; }
  int32_t Count(int k) const { return counts_[k]; }
  uint64_t TotalBytes() const { return bytes_[2]; }
  int32_t TotalCount() const { return counts_[2]; }
  // Any thread, without the cache lock: whether the store held more than
  // the bytes and more than one item when last changed; the owner asks
  // every frame, mostly to find nothing to evict.
  bool MayExceed(uint64_t bytes) const {
    return seenBytes_.load(std::memory_order_relaxed) > bytes &&
           seenCount_.load(std::memory_order_relaxed) > 1;
  }
  int32_t Frame() const { return frame_; }
  // The list an item is in, -1 when in none.
  int ListOf(const FileCacheItem* item) const;

 private:
  struct List {
    FileCacheItem* first = nullptr;
    FileCacheItem* last = nullptr;
  };

  void Append(List& list, FileCacheItem* item);
  void Unlink(List& list, FileCacheItem* item);
  // Moves all of from to the end of to.
  static void Splice(List& from, List& to);

  // Copies bytes_[2] and counts_[2] for MayExceed.
  void Publish() {
    seenBytes_.store(bytes_[2], std::memory_order_relaxed);
    seenCount_.store(counts_[2], std::memory_order_relaxed);
  }

  List lists_[3];
  uint64_t bytes_[3] = {};
  int32_t counts_[3] = {};
  int32_t frame_;
  std::atomic<uint64_t> seenBytes_{0};
  std::atomic<int32_t> seenCount_{0};
};
