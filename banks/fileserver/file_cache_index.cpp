#include "banks/fileserver/file_cache_index.h"

#include "banks/fileserver/file_cache_item.h"

size_t FileCacheIndex::KeyHash::operator()(const Key& key) const {
  const uint64_t mixed = (key.position >> 12) * 0x9E3779B97F4A7C15ull ^
                         reinterpret_cast<uintptr_t>(key.handle) ^ (key.size << 20);
  return static_cast<size_t>(mixed ^ (mixed >> 29));
}

FileCacheItem* FileCacheIndex::Find(const Key& key) const {
  // Every change is made under the cache lock, which the caller holds.
  const Map& map = ShardOf(key).map;
  const auto found = map.find(key);
  return found != map.end() ? found->second.Get() : nullptr;
}

void FileCacheIndex::Insert(const Ref<FileCacheItem>& item) {
  const Key key{item->Handle(), item->Position(), item->Size()};
  Shard& shard = ShardOf(key);
  platform::ScopedLock lock(shard.lock);
  shard.map.emplace(key, item);
}

void FileCacheIndex::Erase(const FileCacheItem* item) {
  const Key key{item->Handle(), item->Position(), item->Size()};
  Shard& shard = ShardOf(key);
  Ref<FileCacheItem> erased;
  {
    platform::ScopedLock lock(shard.lock);
    const auto found = shard.map.find(key);
    if (found == shard.map.end() || found->second.Get() != item) return;
    erased = std::move(found->second);
    shard.map.erase(found);
  }
}

void FileCacheIndex::SetPage(FileCacheItem* item, int page) {
  Shard& shard = ShardOf(Key{item->Handle(), item->Position(), item->Size()});
  platform::ScopedLock lock(shard.lock);
  item->SetPage(page);
}

std::vector<FileCacheItem*> FileCacheIndex::Items() const {
  std::vector<FileCacheItem*> items;
  for (const Shard& shard : shards_) {
    for (const auto& [key, item] : shard.map) items.push_back(item.Get());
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
  const Shard& shard = ShardOf(key);
  platform::ScopedLock lock(shard.lock);
  const auto found = shard.map.find(key);
  if (found == shard.map.end()) return false;
  FileCacheItem* const item = found->second.Get();
  if (!item->IsLoaded()) return false;
  piece = PosQIStreamBuffer(item->Buffer(), item->Position(), item->Size());
  if (item->QueueTouch()) {
    item->AddRef();
    *touch = item;
  }
  return true;
}
