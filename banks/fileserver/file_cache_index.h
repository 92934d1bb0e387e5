#pragma once
// The cached pieces by (handle, position, size), in shards that each have a
// lock of their own. The server changes them under its cache lock and the
// shard's lock; a reader on any thread finds a loaded piece under the
// shard's lock alone, so reading a cached page never waits for the cache
// lock or the server's owner.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "banks/streams/stream_buffer.h"
#include "core/ref_count.h"
#include "platform/sync.h"

class FileCacheItem;
class ReadHandleInfo;

class FileCacheIndex {
 public:
  struct Key {
    const ReadHandleInfo* handle;
    uint64_t position;
    uint64_t size;
    friend bool operator==(const Key&, const Key&) = default;
  };

  FileCacheIndex() = default;
  FileCacheIndex(const FileCacheIndex&) = delete;
  FileCacheIndex& operator=(const FileCacheIndex&) = delete;

  // The rest runs under the server's cache lock.
  FileCacheItem* Find(const Key& key) const;
  void Insert(const Ref<FileCacheItem>& item);
  void Erase(const FileCacheItem* item);
  // Gives a loading piece its page, where readers see it.
  void SetPage(FileCacheItem* item, int page);
  std::vector<FileCacheItem*> Items() const;
  void Clear();

  // Any thread: the buffer of the loaded piece, or false. When the piece
  // is not already waiting to be marked most recently used, *touch gets it
  // with a reference added, for the caller to queue that mark.
  bool FindLoaded(const Key& key, PosQIStreamBuffer& piece, FileCacheItem** touch) const;

 private:
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  using Map = std::unordered_map<Key, Ref<FileCacheItem>, KeyHash>;
  struct alignas(64) Shard {
    mutable platform::CriticalSection lock;
    Map map;
  };
  static constexpr size_t kShards = 64;

  const Shard& ShardOf(const Key& key) const { return shards_[KeyHash()(key) % kShards]; }
  Shard& ShardOf(const Key& key) { return shards_[KeyHash()(key) % kShards]; }

  Shard shards_[kShards];
};
