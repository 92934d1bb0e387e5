#include "banks/fileserver/file_cache_index.h"

#include <algorithm>
#include <cstring>

#include "banks/fileserver/file_cache_item.h"
#include "core/memory/memory_store.h"
#include "platform/thread.h"

namespace {

// A run of a few bytes (a record's header) copied with two fixed-size
// moves that may overlap, instead of a library call for each; longer runs
// through memcpy. Never reads outside the run.
inline void CopyFew(char* out, const char* in, uint32_t n) {
  if (n >= 4 && n <= 8) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else if (n > 8 && n <= 16) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else {
    std::memcpy(out, in, n);
  }
}

}  // namespace

size_t FileCacheIndex::BlockKeyHash::operator()(const BlockKey& key) const {
  const uint64_t mixed =
      key.block * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(key.handle) * 0xC2B2AE3Dull;
  return static_cast<size_t>(mixed ^ (mixed >> 29));
}

FileCacheIndex::~FileCacheIndex() {
  LeaveHeld();
}

inline void FileCacheIndex::ShardLock::EnterToRead() {
  uint32_t expected = kFree;
  if (word_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                    std::memory_order_relaxed)) {
    return;
  }
  // Only this thread stores its own id, and clears it before leaving.
  if (owner_.load(std::memory_order_relaxed) == platform::CurrentThreadId()) {
    ++depth_;
    return;
  }
  EnterContended();
}

inline void FileCacheIndex::ShardLock::EnterToChange() {
  static_assert(sizeof(platform::ThreadId) == sizeof(uint32_t));
  uint32_t expected = kFree;
  if (!word_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                     std::memory_order_relaxed)) {
    EnterContended();
  }
  owner_.store(platform::CurrentThreadId(), std::memory_order_relaxed);
}

inline void FileCacheIndex::ShardLock::Leave() {
  if (depth_ > 0) {
    --depth_;
    return;
  }
  owner_.store(kNoOwner, std::memory_order_relaxed);
  if (word_.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
    platform::WakeOneOnWord(word_);
}

void FileCacheIndex::ShardLock::EnterContended() {
  for (int tries = 0; tries < platform::kHandOffSpinCount; ++tries) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    uint32_t expected = kFree;
    if (word_.load(std::memory_order_relaxed) == kFree &&
        word_.compare_exchange_weak(expected, kHeld, std::memory_order_acquire,
                                    std::memory_order_relaxed)) {
      return;
    }
  }
  // Marked as slept on, so that the holder's Leave wakes a sleeper; the
  // lock taken this way stays marked, which at worst wakes nobody once.
  while (word_.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
    platform::WaitOnWord(word_, kHeldWithSleepers);
}

inline FileCacheIndex::ShardHold::ShardHold(FileCacheIndex& index, Shard& shard)
    : index_(index), shard_(nullptr) {
  // Most changes of a batch are in the shard it holds already.
  if (index_.batches_ > 0 && index_.held_ == &shard) return;
  Take(shard);
}

void FileCacheIndex::ShardHold::Take(Shard& shard) {
  if (index_.batches_ == 0) {
    shard.lock.EnterToChange();
    shard_ = &shard;
    return;
  }
  index_.LeaveHeld();
  shard.lock.EnterToChange();
  index_.held_ = &shard;
}

inline FileCacheIndex::ShardHold::~ShardHold() {
  if (shard_ != nullptr) shard_->lock.Leave();
}

void FileCacheIndex::LeaveHeld() {
  if (held_ != nullptr) {
    held_->lock.Leave();
    held_ = nullptr;
  }
  // Their last references may go here, with no shard lock held.
  std::vector<Ref<FileCacheItem>> erased;
  erased.swap(erased_);
  std::vector<std::unique_ptr<Block>> emptied;
  emptied.swap(emptied_);
  FreePagesTogether(erased);
  erased.clear();
  // The vectors' rooms are kept for the next batch.
  if (erased_.empty()) erased_.swap(erased);
  emptied.clear();
  if (emptied_.empty()) emptied_.swap(emptied);
}

void FileCacheIndex::FreePagesTogether(const std::vector<Ref<FileCacheItem>>& erased) {
  // Out of the index, a piece is reached only through a reference: one
  // that holds the last gives its page back here, before the piece goes.
  // A piece a reader still holds keeps its page until the reader lets go.
  MemoryStore* store = nullptr;
  freedPages_.clear();
  for (const Ref<FileCacheItem>& item : erased) {
    if (!item->HasPage() || item->RefCounter() != 1) continue;
    if (store == nullptr) store = &item->Store();
    if (&item->Store() == store) freedPages_.push_back(item->TakePageOfLast());
  }
  if (store != nullptr) store->FreeMany(freedPages_.data(), static_cast<int>(freedPages_.size()));
}

FileCacheIndex::Place FileCacheIndex::PlaceFound(const BlockKey& key) const {
  // Every change is made under the cache lock, which the caller holds, so
  // the map is read without the shard's lock.
  const size_t shard = ShardIndexOf(key);
  const auto found = shards_[shard].map.find(key);
  if (found == shards_[shard].map.end()) return Place{shard, nullptr};
  cursorKey_ = key;
  cursorBlock_ = found->second.get();
  cursorShard_ = shard;
  return Place{shard, cursorBlock_};
}

const Ref<FileCacheItem>* FileCacheIndex::SlotIn(const Block* block, const Key& key) {
  static_assert(kPieceSize == MemoryStore::kPageSize, "a piece is one store page");
  if (block == nullptr) return nullptr;
  const Ref<FileCacheItem>& slot = block->pieces[SlotOf(key.position)];
  if (!slot || slot->Position() != key.position || slot->Size() != key.size) return nullptr;
  return &slot;
}

FileCacheItem* FileCacheIndex::Find(const Key& key) const {
  const Ref<FileCacheItem>* const slot = SlotIn(PlaceOf(BlockOf(key)).block, key);
  return slot != nullptr ? slot->Get() : nullptr;
}

void FileCacheIndex::Insert(Ref<FileCacheItem> item) {
  const Key key{item->Handle(), item->Position(), item->Size()};
  const BlockKey blockKey = BlockOf(key);
  const Place place = PlaceOf(blockKey);
  Shard& shard = shards_[place.shard];
  Block* block = place.block;
  const ShardHold hold(*this, shard);
  if (block == nullptr) {
    std::unique_ptr<Block>& made = shard.map[blockKey];
    made = std::make_unique<Block>();
    block = made.get();
    cursorKey_ = blockKey;
    cursorBlock_ = block;
    cursorShard_ = place.shard;
  }
  // Pieces start at whole pages, one per slot; a slot already taken keeps
  // its piece, as a second insertion of a key keeps the first.
  Ref<FileCacheItem>& slot = block->pieces[SlotOf(key.position)];
  if (slot) return;
  slot = std::move(item);
  ++block->count;
}

void FileCacheIndex::Erase(const FileCacheItem* item) {
  const Key key{item->Handle(), item->Position(), item->Size()};
  const BlockKey blockKey = BlockOf(key);
  const Place place = PlaceOf(blockKey);
  Block* const block = place.block;
  if (block == nullptr) return;
  Shard& shard = shards_[place.shard];
  // Let go of after the shard's lock: the last reference to the piece
  // gives its page back.
  Ref<FileCacheItem> erased;
  std::unique_ptr<Block> emptied;
  {
    const ShardHold hold(*this, shard);
    Ref<FileCacheItem>& slot = block->pieces[SlotOf(key.position)];
    if (slot.Get() != item) return;
    erased = std::move(slot);
    if (--block->count == 0) {
      const auto found = shard.map.find(blockKey);
      emptied = std::move(found->second);
      shard.map.erase(found);
      if (cursorBlock_ == block) cursorBlock_ = nullptr;
      if (shard.lastBlock == block) shard.lastBlock = nullptr;
    }
    if (batches_ > 0) {
      erased_.push_back(std::move(erased));
      if (emptied) emptied_.push_back(std::move(emptied));
    }
  }
}

void FileCacheIndex::SetPage(FileCacheItem* item, int page) {
  Shard& shard =
      shards_[PlaceOf(BlockOf(Key{item->Handle(), item->Position(), item->Size()})).shard];
  const ShardHold hold(*this, shard);
  item->SetPage(page);
}

std::vector<FileCacheItem*> FileCacheIndex::Items() const {
  std::vector<FileCacheItem*> items;
  for (const Shard& shard : shards_) {
    for (const auto& [key, block] : shard.map) {
      for (const Ref<FileCacheItem>& item : block->pieces) {
        if (item) items.push_back(item.Get());
      }
    }
  }
  return items;
}

void FileCacheIndex::Clear() {
  LeaveHeld();
  cursorBlock_ = nullptr;
  for (Shard& shard : shards_) {
    Map cleared;
    {
      const ShardLockHold lock(shard.lock);
      shard.lastBlock = nullptr;
      cleared.swap(shard.map);
    }
  }
}

const FileCacheIndex::Block* FileCacheIndex::ReaderBlockOf(const Shard& shard,
                                                           const BlockKey& key) {
  if (shard.lastBlock == nullptr || !(shard.lastKey == key)) {
    const auto found = shard.map.find(key);
    if (found == shard.map.end()) return nullptr;
    shard.lastKey = key;
    shard.lastBlock = found->second.get();
  }
  return shard.lastBlock;
}

bool FileCacheIndex::FindLoaded(const Key& key, PosQIStreamBuffer& piece,
                                FileCacheItem** touch) const {
  const BlockKey blockKey = BlockOf(key);
  const Shard& shard = ShardOf(blockKey);
  const ShardLockHold lock(shard.lock);
  const Block* const block = ReaderBlockOf(shard, blockKey);
  if (block == nullptr) return false;
  const Ref<FileCacheItem>* const slot = SlotIn(block, key);
  FileCacheItem* const item = slot != nullptr ? slot->Get() : nullptr;
  if (item == nullptr || !item->IsLoaded()) return false;
  piece = PosQIStreamBuffer(item->Buffer(), item->Position(), item->Size());
  if (item->QueueTouch()) {
    item->AddRef();
    *touch = item;
  }
  return true;
}

template <class PageFinder>
bool FileCacheIndex::CopyAcrossPages(uint64_t at, const LoadedBytesWanted& run,
                                     PageFinder& loadedPage) {
  const uint64_t end = at + run.size;
  char* out = run.destination;
  while (at < end) {
    const uint64_t pageStart = at / kPieceSize * kPieceSize;
    const FileCacheItem* const item = loadedPage(pageStart);
    if (item == nullptr) return false;
    const uint64_t n = std::min(end, pageStart + item->Size()) - at;
    std::memcpy(out, item->GetData() + (at - pageStart), static_cast<size_t>(n));
    at += n;
    out += n;
  }
  return true;
}

int FileCacheIndex::CopyLoaded(const ReadHandleInfo* handle, uint64_t fileSize,
                               std::span<LoadedBytesWanted> wanted, LoadedBytesWindow window,
                               FileCacheTouches& touches) const {
  const uint64_t limit = window.LimitIn(fileSize);
  // Runs lying within one page are found and asked for first and copied
  // together, so that their cache misses overlap instead of coming one
  // after another; they are copied before their shard's lock is left, while
  // the index's references keep their pages.
  constexpr size_t kStep = 16;
  const char* from[kStep];
  LoadedBytesWanted* to[kStep];
  size_t pending = 0;
  int copied = 0;
  const auto copyPending = [&] {
    for (size_t i = 0; i < pending; ++i) {
      CopyFew(to[i]->destination, from[i], to[i]->size);
      to[i]->copied = true;
    }
    copied += static_cast<int>(pending);
    pending = 0;
  };
  // One shard's lock at a time, kept while the next page is in it: a
  // file's neighbouring pages share a block, so most runs take it once.
  const Shard* held = nullptr;
  // The page found last: runs mostly follow one another on a page.
  uint64_t lastPage = UINT64_MAX;
  FileCacheItem* lastItem = nullptr;
  const auto loadedPage = [&](uint64_t pageStart) __attribute__((always_inline))->FileCacheItem* {
    if (pageStart == lastPage) return lastItem;
    const Key key{handle, pageStart, std::min(kPieceSize, fileSize - pageStart)};
    const BlockKey blockKey = BlockOf(key);
    const Shard& shard = ShardOf(blockKey);
    if (held != &shard) {
      if (held != nullptr) {
        copyPending();
        held->lock.Leave();
      }
      shard.lock.EnterToRead();
      held = &shard;
    }
    const Ref<FileCacheItem>* const slot = SlotIn(ReaderBlockOf(shard, blockKey), key);
    FileCacheItem* const item = slot != nullptr && (*slot)->IsLoaded() ? slot->Get() : nullptr;
    // Marked most recently used as a reader finding it would mark it.
    if (item != nullptr && item->QueueTouch()) {
      item->AddRef();
      touches.Push(item);
    }
    lastPage = pageStart;
    lastItem = item;
    return item;
  };
  for (LoadedBytesWanted& run : wanted) {
    run.copied = false;
    if (!LoadedBytesWindow::Fits(run, limit)) continue;
    const uint64_t at = run.position + window.offset;
    const uint64_t pageStart = at / kPieceSize * kPieceSize;
    FileCacheItem* const item = loadedPage(pageStart);
    if (item == nullptr) continue;
    const uint64_t inPage = at - pageStart;
    if (run.size <= item->Size() - inPage) {
      from[pending] = item->GetData() + inPage;
      to[pending] = &run;
      __builtin_prefetch(from[pending]);
      if (++pending == kStep) copyPending();
    } else {
      run.copied = CopyAcrossPages(at, run, loadedPage);
      copied += run.copied ? 1 : 0;
    }
  }
  copyPending();
  if (held != nullptr) held->lock.Leave();
  return copied;
}
