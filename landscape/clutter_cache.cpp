/*
 * Keeps generated clutter per terrain cell in one of two places: the window grid, or an idle list
 * that a hash indexes by cell. Moving the window first lists all its items again, then takes back
 * those the new window covers and has the rest made. List and hash hold raw pointers backed by one
 * manually counted reference, so an item must enter and leave both together. Memory is given back
 * from the oldest listed item, which leaves window items alone.
 */
#include "landscape/clutter_cache.h"

#include <algorithm>
#include <cmath>

#include "core/memory/free_on_demand.h"

size_t GroundClutterCacheItem::MemorySize() const {
  size_t listed = 0;
  // Capacity is counted rather than size, so room reserved but not filled is included.
  for (const std::vector<GroundClutterInfo>& list : instances) listed += list.capacity();
  return 144 + 24 * types.capacity() + 148 * listed;
}

GroundClutterCache::GroundClutterCache() : buckets_(kFirstBuckets) { RegisterFreeOnDemand(this); }

GroundClutterCache::~GroundClutterCache() { Flush(); }

size_t GroundClutterCache::Bucket(int x, int z) const {
  // Unsigned arithmetic lets negative cells wrap; cell (2, 5) gives 71, bucket 11 of 15.
  const uint32_t key = static_cast<uint32_t>(33) * static_cast<uint32_t>(x) + static_cast<uint32_t>(z);
  return key % buckets_.size();
}

GroundClutterCacheItem* GroundClutterCache::Find(int x, int z) const {
  for (Item* item : buckets_[Bucket(x, z)]) {
    if (item->x == x && item->z == z) return item;
  }
  return nullptr;
}

void GroundClutterCache::Rehash(size_t bucketCount) {
  std::vector<std::vector<Item*>> old = std::move(buckets_);
  buckets_.assign(bucketCount, {});
  for (const std::vector<Item*>& bucket : old) {
    for (Item* item : bucket) buckets_[Bucket(item->x, item->z)].push_back(item);
  }
}

void GroundClutterCache::HashInsert(Item& item) {
  const size_t count = static_cast<size_t>(hashed_) + 1;
  if (count > 4 * buckets_.size()) {
    // The table grows to 2n - 1 buckets, n doubling until four items a bucket suffice: the 61st
    // item in 15 buckets gives n = 16, so 31 buckets.
    size_t n = buckets_.size() + 1;
    while (8 * n - 4 < count + 1) n *= 2;
    Rehash(2 * n - 1);
  }
  buckets_[Bucket(item.x, item.z)].push_back(&item);
  ++hashed_;
}

void GroundClutterCache::HashRemove(const Item& item) {
  std::vector<Item*>& bucket = buckets_[Bucket(item.x, item.z)];
  const auto found = std::find(bucket.begin(), bucket.end(), &item);
  if (found == bucket.end()) return;
  bucket.erase(found);
  --hashed_;
}

void GroundClutterCache::Insert(const Ref<Item>& item) {
  if (!item || FramedIdleList<Item>::Contains(*item)) return;
  item->AddRef();
  items_.Enter(*item, item->MemorySize());
  HashInsert(*item);
}

size_t GroundClutterCache::Drop(Item& item) {
  HashRemove(item);
  const size_t size = static_cast<size_t>(items_.Leave(item));
  // The release may destroy the item, so it comes last.
  item.Release();
  return size;
}

void GroundClutterCache::ReturnWindowItems() {
  for (const Ref<Item>& item : window_.Items()) {
    if (item) Insert(item);
  }
  window_.Dim(0, 0);
  windowRect_ = GridRect{};
}

GroundClutterCacheItem* GroundClutterCache::WindowItem(int x, int z) const {
  const int wx = x - windowRect_.xBeg * terrainPerLand_;
  const int wz = z - windowRect_.zBeg * terrainPerLand_;
  return window_.Inside(wx, wz) ? window_(wx, wz).Get() : nullptr;
}

void GroundClutterCache::MoveWindow(const GridRect& landCells, int terrainPerLand, const MakeItem& make) {
  // The old window is listed first so that Find sees the cells it shares with the new one.
  ReturnWindowItems();
  if (landCells.Empty() || terrainPerLand <= 0) return;
  terrainPerLand_ = terrainPerLand;
  windowRect_ = landCells;
  window_.Dim((landCells.xEnd - landCells.xBeg) * terrainPerLand, (landCells.zEnd - landCells.zBeg) * terrainPerLand);
  for (int wz = 0; wz < window_.Height(); ++wz) {
    for (int wx = 0; wx < window_.Width(); ++wx) {
      const int x = landCells.xBeg * terrainPerLand + wx;
      const int z = landCells.zBeg * terrainPerLand + wz;
      if (Item* const listed = Find(x, z)) {
        // Drop gives up the cache's reference; this one keeps the item alive until the window
        // takes it.
        Ref<Item> held(listed);
        Drop(*listed);
        window_(wx, wz) = held;
      } else if (make) {
        window_(wx, wz) = make(x, z);
      }
    }
  }
}

void GroundClutterCache::TrimListed(float radius, float terrainCellSize) {
  const float r = terrainCellSize > 0.0f ? radius / terrainCellSize : 0.0f;
  // Radius 50 over cells of 10 gives 25.5, rounded to 26, so 416 items may stay.
  const float n = std::nearbyint(r * r + 0.5f);
  const float limit = 16.0f * n;
  while (static_cast<float>(items_.Count(2)) > limit && FreeOneItem() != 0) {
  }
}

void GroundClutterCache::InvalidateCell(int x, int z) {
  const GridRect terrainWindow{windowRect_.xBeg * terrainPerLand_, windowRect_.zBeg * terrainPerLand_,
                               windowRect_.xEnd * terrainPerLand_, windowRect_.zEnd * terrainPerLand_};
  // Listing the whole window first puts the cell's own item where Find sees it.
  if (terrainWindow.Contains(x, z)) ReturnWindowItems();
  if (Item* const listed = Find(x, z)) Drop(*listed);
}

void GroundClutterCache::Flush() {
  window_.Dim(0, 0);
  windowRect_ = GridRect{};
  while (FreeOneItem() != 0) {
  }
  for (std::vector<Item*>& bucket : buckets_) bucket.clear();
  hashed_ = 0;
  windowTypes.clear();
  windowTypeOrder.clear();
  valid = false;
}

size_t GroundClutterCache::FreeOneItem() {
  Item* const oldest = items_.Oldest();
  if (oldest == nullptr) return 0;
  return Drop(*oldest);
}

void GroundClutterCache::GetName(RString& out) const { out = "Clutter"; }
