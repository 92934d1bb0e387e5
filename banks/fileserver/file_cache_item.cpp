/*
 * Keeps the records of cached file pieces and the order in which they are evicted. Record memory
 * comes from a pool drawn on under the cache lock and refilled from any thread; a header in each
 * room tells operator delete where it goes back. Readers without the lock queue found items on an
 * atomic stack, and Apply later moves those still stored to the young end of the store. FrameStep
 * ages whole lists at once, so an item's list is worked out from its frame number rather than
 * recorded in it.
 */
#include "banks/fileserver/file_cache_item.h"

#include <algorithm>
#include <utility>

#include "banks/fileserver/mapped_page.h"
#include "core/memory/memory_store.h"
#include "core/memory/size_rounding.h"
#include "core/profiler/profiler.h"

WaitingRequests::WaitingRequests(WaitingRequests&& other) noexcept {
  *this = std::move(other);
}

WaitingRequests& WaitingRequests::operator=(WaitingRequests&& other) noexcept {
  if (this == &other) return *this;
  clear();
  for (size_t i = 0; i < kInline; ++i) inline_[i] = std::move(other.inline_[i]);
  spilled_ = std::move(other.spilled_);
  // A moved-from vector has no promised content, and begin() and push_back choose inline or
  // spilled storage by whether it is empty.
  other.spilled_.clear();
  count_ = other.count_;
  other.count_ = 0;
  return *this;
}

void WaitingRequests::PushSpilled(const Ref<FileRequest>& request) {
  // The third request gets here with count_ 2: both inline references move over first, so the
  // order of arrival is kept and the vector then holds all three.
  if (spilled_.empty()) {
    spilled_.reserve(2 * kInline);
    for (size_t i = 0; i < count_; ++i) spilled_.push_back(std::move(inline_[i]));
  }
  spilled_.push_back(request);
  ++count_;
}

// FileCacheItemPool

namespace {

// Every record starts with the pool it came from (null for the heap), in
// a header that keeps the record aligned as the heap would.
constexpr size_t kRecordHeader = alignof(std::max_align_t);

// With an alignment of 16, a 200-byte record needs 16 + 200 = 216 bytes, rounded up to 224, so the
// next room in a block is aligned too.
size_t RoomSize(size_t size) {
  return memory_sizes::RoundUp(kRecordHeader + size, kRecordHeader);
}

}  // namespace

FileCacheItemPool::~FileCacheItemPool() = default;

void* FileCacheItemPool::Take(size_t size) {
  const size_t roomSize = RoomSize(size);
  // The first record ever made fixes the room size for the pool's life.
  if (roomSize_ == 0) roomSize_ = roomSize;
  // One size of record only; any other is the heap's.
  if (roomSize != roomSize_) return nullptr;
  // Acquire pairs with the release in Give, making the links written by other threads visible
  // here.
  if (free_ == nullptr) free_ = given_.exchange(nullptr, std::memory_order_acquire);
  if (free_ == nullptr) {
    // Rooms are written before use: the block needs no zeroing.
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(roomSize_ * kRoomsPerBlock));
    std::byte* const block = blocks_.back().get();
    // Built from the last room down, so rooms are handed out in rising address order.
    for (size_t i = kRoomsPerBlock; i-- > 0;) {
      Room* const room = reinterpret_cast<Room*>(block + i * roomSize_);
      room->next = free_;
      free_ = room;
    }
  }
  Room* const room = free_;
  // The link must be read now: the caller writes the pool pointer over the same bytes.
  free_ = room->next;
  return room;
}

void FileCacheItemPool::Give(void* given) {
  // Only pushed here; the cache lock's holder takes the whole list at
  // once, so a room is never taken while another thread pushes past it.
  Room* const room = static_cast<Room*>(given);
  room->next = given_.load(std::memory_order_relaxed);
  // A failed exchange reloads room->next with the current head, so the loop needs no body.
  while (!given_.compare_exchange_weak(room->next, room, std::memory_order_release,
                                       std::memory_order_relaxed)) {
  }
}

// FileCacheItem

void* FileCacheItem::operator new(size_t size, FileCacheItemPool& pool) {
  void* const room = pool.Take(size);
  // Inside the class this names the heap overload below, which writes the null header that
  // operator delete relies on.
  if (room == nullptr) return operator new(size);
  *static_cast<FileCacheItemPool**>(room) = &pool;
  return static_cast<std::byte*>(room) + kRecordHeader;
}

void* FileCacheItem::operator new(size_t size) {
  void* const room = ::operator new(RoomSize(size));
  *static_cast<FileCacheItemPool**>(room) = nullptr;
  return static_cast<std::byte*>(room) + kRecordHeader;
}

void FileCacheItem::operator delete(void* record) {
  if (record == nullptr) return;
  void* const room = static_cast<std::byte*>(record) - kRecordHeader;
  FileCacheItemPool* const pool = *static_cast<FileCacheItemPool**>(room);
  if (pool != nullptr) {
    pool->Give(room);
  } else {
    ::operator delete(room);
  }
}

// Called by the language when the constructor throws after the pool form of new; the header
// already names the pool.
void FileCacheItem::operator delete(void* record, FileCacheItemPool&) {
  operator delete(record);
}

FileCacheItem::FileCacheItem(Ref<ReadHandleInfo> handle, uint64_t position, uint64_t size,
                             MemoryStore& store)
    : QIStreamBufferMapped(store),
      position_(position),
      size_(size),
      handle_(std::move(handle)),
      charged_(sizeof(FileCacheItem)) {}

FileCacheItem::~FileCacheItem() {
  ProfilerScope scope("fsCDs", "FileServerST::FileInCache::~FileInCache");
}

// For a stored item, Loaded must follow with the earlier charge before any Remove: Remove
// subtracts the current charge, and the totals do not hold the page yet.
void FileCacheItem::SetPage(int page) {
  const bool had = IsLoaded();
  Adopt(page);
  if (!had && IsLoaded()) charged_ = sizeof(FileCacheItem) + MemoryStore::kPageSize;
}

// FileCacheTouches

FileCacheTouches::~FileCacheTouches() {
  for (FileCacheItem* item = TakeAll(); item != nullptr;) {
    // Read before Release, which may delete the item.
    FileCacheItem* const next = item->touchNext_;
    item->Release();
    item = next;
  }
}

void FileCacheTouches::Push(FileCacheItem* item) {
  item->touchNext_ = head_.load(std::memory_order_relaxed);
  while (!head_.compare_exchange_weak(item->touchNext_, item, std::memory_order_release,
                                      std::memory_order_relaxed)) {
  }
}

FileCacheItem* FileCacheTouches::TakeAll() {
  // The list is a stack: reversed, it is in the order found.
  FileCacheItem* stack = head_.exchange(nullptr, std::memory_order_acquire);
  FileCacheItem* ordered = nullptr;
  while (stack != nullptr) {
    FileCacheItem* const next = stack->touchNext_;
    stack->touchNext_ = ordered;
    ordered = stack;
    stack = next;
  }
  return ordered;
}

void FileCacheTouches::Apply(FileCacheStore& store) {
  // A push missed by this relaxed look stays listed for the next call.
  if (head_.load(std::memory_order_relaxed) == nullptr) return;
  for (FileCacheItem* item = TakeAll(); item != nullptr;) {
    // The link must be read before the flag is cleared: from then on another thread may push the
    // item again and overwrite it.
    FileCacheItem* const next = item->touchNext_;
    // Found again from now on, it is listed again.
    item->touchQueued_.store(false, std::memory_order_release);
    if (item->frame_ != FileCacheItem::kNotStored) store.Touch(item);
    item->Release();
    item = next;
  }
}

// FileCacheStore

int FileCacheStore::ListOf(const FileCacheItem* item) const {
  if (item->frame_ == FileCacheItem::kNotStored) return -1;
  // At frame 10, an item put in at 10 is in list 0, at 9 in list 1, and at 3 in list 2. The
  // subtraction is done in 64 bits so that it cannot overflow.
  return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(frame_) - item->frame_, 2));
}

void FileCacheStore::Append(List& list, FileCacheItem* item) {
  item->previous_ = list.last;
  item->next_ = nullptr;
  if (list.last != nullptr) {
    list.last->next_ = item;
  } else {
    list.first = item;
  }
  list.last = item;
}

void FileCacheStore::Unlink(List& list, FileCacheItem* item) {
  if (item->previous_ != nullptr) {
    item->previous_->next_ = item->next_;
  } else {
    list.first = item->next_;
  }
  if (item->next_ != nullptr) {
    item->next_->previous_ = item->previous_;
  } else {
    list.last = item->previous_;
  }
  item->previous_ = nullptr;
  item->next_ = nullptr;
}

void FileCacheStore::Splice(List& from, List& to) {
  if (from.first == nullptr) return;
  if (to.last != nullptr) {
    to.last->next_ = from.first;
    from.first->previous_ = to.last;
  } else {
    to.first = from.first;
  }
  to.last = from.last;
  from = List();
}

void FileCacheStore::Add(FileCacheItem* item) {
  if (item->frame_ != FileCacheItem::kNotStored) return;
  Append(lists_[0], item);
  item->frame_ = frame_;
  // Totals are cumulative, so an item in list 0 counts in all three.
  for (int k = 0; k < 3; ++k) {
    bytes_[k] += item->charged_;
    ++counts_[k];
  }
  Publish();
}

void FileCacheStore::Remove(FileCacheItem* item) {
  // Worked out before frame_ is reset, since the list depends on it.
  const int list = ListOf(item);
  if (list < 0) return;
  Unlink(lists_[list], item);
  item->frame_ = FileCacheItem::kNotStored;
  for (int k = list; k < 3; ++k) {
    bytes_[k] -= item->charged_;
    --counts_[k];
  }
  Publish();
}

void FileCacheStore::Touch(FileCacheItem* item) {
  // Put in since the last frame step: it moves to the young end of its
  // list, and no total changes.
  if (item->frame_ == frame_) {
    if (item != lists_[0].last) {
      Unlink(lists_[0], item);
      Append(lists_[0], item);
    }
    return;
  }
  // An item not stored passes through Remove unchanged and is then added, which is why Apply
  // checks first.
  Remove(item);
  Add(item);
}

void FileCacheStore::Loaded(FileCacheItem* item, uint64_t chargedBefore) {
  const int list = ListOf(item);
  if (list < 0) {
    Add(item);
    return;
  }
  if (list != 0 || item != lists_[0].last) {
    Unlink(lists_[list], item);
    Append(lists_[0], item);
  }
  item->frame_ = frame_;
  // Lists 0 to k together: those below its old list gain the item, the
  // others only its added charge.
  const uint64_t added = item->charged_ - chargedBefore;
  // An item in list 2 whose charge grows from 100 to 500 adds 500 to totals 0 and 1, but only 400
  // to total 2, which already held 100.
  for (int k = 0; k < list; ++k) {
    bytes_[k] += item->charged_;
    ++counts_[k];
  }
  for (int k = list; k < 3; ++k) bytes_[k] += added;
  Publish();
}

void FileCacheStore::FrameStep() {
  // The older splice goes first; otherwise list 0's items would drop two lists in one step.
  // Cumulative totals of 10, 30 and 60 become 0, 10 and 60; the last is unchanged, so nothing is
  // published.
  Splice(lists_[1], lists_[2]);
  Splice(lists_[0], lists_[1]);
  bytes_[1] = bytes_[0];
  counts_[1] = counts_[0];
  bytes_[0] = 0;
  counts_[0] = 0;
  ++frame_;
}

FileCacheItem* FileCacheStore::First() const {
  for (int k = 2; k >= 0; --k) {
    if (lists_[k].first != nullptr) return lists_[k].first;
  }
  return nullptr;
}

// Ask for the next item before removing this one: Remove clears its link and its list, and the
// walk would end here.
FileCacheItem* FileCacheStore::Next(const FileCacheItem* item) const {
  if (item->next_ != nullptr) return item->next_;
  for (int k = ListOf(item) - 1; k >= 0; --k) {
    if (lists_[k].first != nullptr) return lists_[k].first;
  }
  return nullptr;
}
