#pragma once
// The cached pieces by (handle, position, size), in shards that each have a
// lock of their own. The server changes them under its cache lock and the
// shard's lock; a reader on any thread finds a loaded piece under the
// shard's lock alone, so reading a cached page never waits for the cache
// lock or the server's owner.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "banks/fileserver/loaded_bytes.h"
#include "banks/streams/stream_buffer.h"
#include "core/ref_count.h"
#include "platform/sync.h"

class FileCacheItem;
class FileCacheTouches;
class ReadHandleInfo;

class FileCacheIndex {
 public:
  // Neighbouring pieces of a file share a block, so that a reader going
  // through a file finds the next piece in memory it has just touched
  // instead of in a node of its own somewhere in the heap.
  static constexpr uint64_t kBlockPieces = 32;

  struct Key {
    const ReadHandleInfo* handle;
    uint64_t position;
    uint64_t size;
    friend bool operator==(const Key&, const Key&) = default;
  };

  FileCacheIndex() = default;
  ~FileCacheIndex();
  FileCacheIndex(const FileCacheIndex&) = delete;
  FileCacheIndex& operator=(const FileCacheIndex&) = delete;

  // Under the cache lock, for a run of changes to neighbouring pieces: while
  // one lives, a change keeps its shard's lock until a change in another
  // shard or the batch's end, instead of taking it once per piece; the
  // pieces it erases are let go once the lock is left. Readers of that
  // shard wait meanwhile, so a batch never spans a wait.
  class Batch {
   public:
    explicit Batch(FileCacheIndex& index) : index_(index) { ++index_.batches_; }
    ~Batch() {
      if (--index_.batches_ == 0) index_.LeaveHeld();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    FileCacheIndex& index_;
  };

  // The rest runs under the server's cache lock.
  // While a batch lives, an erased piece is let go of only at its end.
  bool InBatch() const { return batches_ > 0; }
  FileCacheItem* Find(const Key& key) const;
  // Takes the caller's reference into the piece's slot.
  void Insert(Ref<FileCacheItem> item);
  void Erase(const FileCacheItem* item);
  // Gives a loading piece its page, where readers see it; the piece takes
  // over the caller's use of the page.
  void SetPage(FileCacheItem* item, int page);
  std::vector<FileCacheItem*> Items() const;
  void Clear();

  // Any thread: the buffer of the loaded piece, or false. When the piece
  // is not already waiting to be marked most recently used, *touch gets it
  // with a reference added, for the caller to queue that mark.
  bool FindLoaded(const Key& key, PosQIStreamBuffer& piece, FileCacheItem** touch) const;
  // Any thread: copies each wanted run (in the window) whose pages of the
  // file (of fileSize bytes) are loaded, holding a shard's lock across the
  // runs it serves instead of taking it, and a reference to the page, per
  // page. Pages read are marked most recently used as FindLoaded marks
  // them, through the touch list. Answers the runs copied.
  int CopyLoaded(const ReadHandleInfo* handle, uint64_t fileSize,
                 std::span<LoadedBytesWanted> wanted, LoadedBytesWindow window,
                 FileCacheTouches& touches) const;

 private:
  static constexpr uint64_t kPieceSize = 4096;
  struct BlockKey {
    const ReadHandleInfo* handle;
    uint64_t block;
    friend bool operator==(const BlockKey&, const BlockKey&) = default;
  };
  struct BlockKeyHash {
    size_t operator()(const BlockKey& key) const;
  };
  struct Block {
    Ref<FileCacheItem> pieces[kBlockPieces];
    uint32_t count = 0;
  };
  using Map = std::unordered_map<BlockKey, std::unique_ptr<Block>, BlockKeyHash>;
  // A shard's lock, taken by a reader once per page: a word taken with one
  // exchange and left with another, where a recursive mutex cost a library
  // call each way. A reader on the thread of a change that holds the shard
  // (a batch's) enters again. A waiter tries for a moment, then sleeps on
  // the word. Used in the index's own source only, where the calls inline.
  class ShardLock {
   public:
    // For a lookup, which enters nothing else before it leaves.
    void EnterToRead();
    // For changes, which a lookup on the same thread may join.
    void EnterToChange();
    void Leave();

   private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kHeldWithSleepers = 2;
    static constexpr uint32_t kNoOwner = 0;
    void EnterContended();
    std::atomic<uint32_t> word_{kFree};
    // The thread id of a holder that entered to change, else kNoOwner.
    std::atomic<uint32_t> owner_{kNoOwner};
    uint32_t depth_ = 0;  // entries past the first, by the holder
  };
  class ShardLockHold {
   public:
    explicit ShardLockHold(ShardLock& lock) : lock_(lock) { lock_.EnterToRead(); }
    ~ShardLockHold() { lock_.Leave(); }
    ShardLockHold(const ShardLockHold&) = delete;
    ShardLockHold& operator=(const ShardLockHold&) = delete;

   private:
    ShardLock& lock_;
  };
  struct alignas(64) Shard {
    mutable ShardLock lock;
    Map map;
    // Under the lock: the block a reader found last, while it is in the
    // map; a reader going through a file finds its next piece there.
    mutable BlockKey lastKey{nullptr, 0};
    mutable Block* lastBlock = nullptr;
  };
  static constexpr size_t kShards = 64;

  static BlockKey BlockOf(const Key& key) {
    return BlockKey{key.handle, key.position / (kPieceSize * kBlockPieces)};
  }
  static size_t SlotOf(uint64_t position) {
    return static_cast<size_t>(position / kPieceSize % kBlockPieces);
  }
  static size_t ShardIndexOf(const BlockKey& key) { return BlockKeyHash()(key) % kShards; }
  const Shard& ShardOf(const BlockKey& key) const { return shards_[ShardIndexOf(key)]; }
  // Under the cache lock: the shard of a block, and the block, or null.
  // Neighbouring pieces are asked for one after the other, so the block
  // found last answers most lookups without the hash.
  struct Place {
    size_t shard;
    Block* block;  // null when the map has no such block
  };
  Place PlaceOf(const BlockKey& key) const {
    if (cursorBlock_ != nullptr && cursorKey_ == key) return Place{cursorShard_, cursorBlock_};
    return PlaceFound(key);
  }
  // PlaceOf past the block found last: through the hash.
  Place PlaceFound(const BlockKey& key) const;
  static const Ref<FileCacheItem>* SlotIn(const Block* block, const Key& key);
  // Under the shard's lock: its block of the key, through the one found
  // last, or null.
  static const Block* ReaderBlockOf(const Shard& shard, const BlockKey& key);
  // A run over more than one page from `at` in the file, copied page by
  // page from the loaded pages the finder answers.
  template <class PageFinder>
  static bool CopyAcrossPages(uint64_t at, const LoadedBytesWanted& run, PageFinder& loadedPage);

  // Takes the shard's lock for a change: at once and until the returned
  // hold goes, or, in a batch, until the batch moves on or ends.
  class ShardHold {
   public:
    ShardHold(FileCacheIndex& index, Shard& shard);
    ~ShardHold();
    ShardHold(const ShardHold&) = delete;
    ShardHold& operator=(const ShardHold&) = delete;

   private:
    // The lock is not yet held by a batch: takes it.
    void Take(Shard& shard);

    FileCacheIndex& index_;
    Shard* shard_;  // null in a batch
  };
  // Leaves the shard lock a batch holds and lets go of what it erased.
  void LeaveHeld();
  // The pages of the erased pieces held by nothing else go back to the
  // store under one hold of its lock.
  void FreePagesTogether(const std::vector<Ref<FileCacheItem>>& erased);

  Shard shards_[kShards];
  // Under the cache lock: the open batches, the shard lock they hold, and
  // what they erased under it.
  int batches_ = 0;
  Shard* held_ = nullptr;
  std::vector<Ref<FileCacheItem>> erased_;
  std::vector<std::unique_ptr<Block>> emptied_;
  std::vector<int> freedPages_;
  // Under the cache lock: the block found last, while it is in the map,
  // and its shard.
  mutable BlockKey cursorKey_{nullptr, 0};
  mutable Block* cursorBlock_ = nullptr;
  mutable size_t cursorShard_ = 0;
};
