#include "banks/fileserver/file_cache_index.h"

#include "banks/fileserver/file_cache_item.h"
#include "core/memory/memory_store.h"

size_t FileCacheIndex::BlockKeyHash::operator()(const BlockKey& key) const {
  const uint64_t mixed =
      key.block * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(key.handle) * 0xC2B2AE3Dull;
  return static_cast<size_t>(mixed ^ (mixed >> 29));
}

FileCacheItem* FileCacheIndex::FindIn(const Shard& shard, const Key& key) const {
  static_assert(kPieceSize == MemoryStore::kPageSize, "a piece is one store page");
  const auto found = shard.map.find(BlockOf(key));
  if (found == shard.map.end()) return nullptr;
  FileCacheItem* const item = found->second->pieces[SlotOf(key.position)].Get();
  if (item == nullptr || item->Position() != key.position || item->Size() != key.size)
    return nullptr;
  return item;
}

FileCacheItem* FileCacheIndex::Find(const Key& key) const {
  // Every change is made under the cache lock, which the caller holds.
  return FindIn(ShardOf(BlockOf(key)), key);
}

void FileCacheIndex::Insert(const Ref<FileCacheItem>& item) {
  const Key key{item->Handle(), item->Position(), item->Size()};
  const BlockKey blockKey = BlockOf(key);
  Shard& shard = ShardOf(blockKey);
  platform::ScopedLock lock(shard.lock);
  std::unique_ptr<Block>& block = shard.map[blockKey];
  if (!block) block = std::make_unique<Block>();
  // Pieces start at whole pages, one per slot; a slot already taken keeps
  // its piece, as a second insertion of a key keeps the first.
  Ref<FileCacheItem>& slot = block->pieces[SlotOf(key.position)];
  if (slot) return;
  slot = item;
  ++block->count;
}

void FileCacheIndex::Erase(const FileCacheItem* item) {
  const Key key{item->Handle(), item->Position(), item->Size()};
  const BlockKey blockKey = BlockOf(key);
  Shard& shard = ShardOf(blockKey);
  Ref<FileCacheItem> erased;
  std::unique_ptr<Block> emptied;
  {
    platform::ScopedLock lock(shard.lock);
    const auto found = shard.map.find(blockKey);
    if (found == shard.map.end()) return;
    Ref<FileCacheItem>& slot = found->second->pieces[SlotOf(key.position)];
    if (slot.Get() != item) return;
    erased = std::move(slot);
    if (--found->second->count == 0) {
      emptied = std::move(found->second);
      shard.map.erase(found);
    }
  }
}

void FileCacheIndex::SetPage(FileCacheItem* item, int page) {
  Shard& shard = ShardOf(BlockOf(Key{item->Handle(), item->Position(), item->Size()}));
  platform::ScopedLock lock(shard.lock);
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
  for (Shard& shard : shards_) {
    Map cleared;
    {
      platform::ScopedLock lock(shard.lock);
      cleared.swap(shard.map);
    }
  }
}

bool FileCacheIndex::FindLoaded(const Key& key, PosQIStreamBuffer& piece,
                                FileCacheItem** touch) const {
  const Shard& shard = ShardOf(BlockOf(key));
  platform::ScopedLock lock(shard.lock);
  FileCacheItem* const item = FindIn(shard, key);
  if (item == nullptr || !item->IsLoaded()) return false;
  piece = PosQIStreamBuffer(item->Buffer(), item->Position(), item->Size());
  if (item->QueueTouch()) {
    item->AddRef();
    *touch = item;
  }
  return true;
}
