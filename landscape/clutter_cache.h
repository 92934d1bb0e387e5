#pragma once
// The ground clutter generated for each terrain cell, kept while the
// camera is near and given back when memory runs short: the cells of the
// current window around the camera are held by the window, the others are
// listed oldest first and found again through a hash of their cell. The
// position maps' data cache travels with it.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/containers/framed_idle_list.h"
#include "core/links/link_bidir_frame_store.h"
#include "core/math/grid_rect.h"
#include "core/math/vector3.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/ref_count.h"
#include "landscape/array_2d.h"
#include "landscape/clutter_maps.h"
#include "landscape/ground_clutter.h"

class Landscape;

// What an entity pushing through clutter says of one instance near it: the
// bend vector and its strength; false when it does not push.
using ClutterBendQuery = std::function<bool(const GroundClutterInfo& instance, float& bendX, float& bendZ, float& strength)>;

class GroundClutterCacheItem final : public RefCount, public LinkBidirWithFrameStoreT<FrameStoreTraits> {
 public:
  // Terrain cell coordinates.
  GroundClutterCacheItem(int x, int z) : x(x), z(z) {}

  size_t MemorySize() const;
  // The box of the instances (each widened by 1.3 times its model's radius)
  // and the lists trimmed to their sizes.
  void SetBounds();

  const int x;
  const int z;
  // The types present and, in step, their instances.
  std::vector<const GroundClutterType*> types;
  std::vector<std::vector<GroundClutterInfo>> instances;
  Vector3 boxMin;
  Vector3 boxMax;
  Vector3 boxCentre;
  float halfDiagonal = 0;
};

class GroundClutterCache final : public RefCount, public MemoryFreeOnDemandHelper {
 public:
  using Item = GroundClutterCacheItem;
  using MakeItem = std::function<Ref<Item>(int x, int z)>;

  GroundClutterCache();
  ~GroundClutterCache() override;
  GroundClutterCache(const GroundClutterCache&) = delete;
  GroundClutterCache& operator=(const GroundClutterCache&) = delete;

  // A listed item of the terrain cell; null when there is none.
  Item* Find(int x, int z) const;
  // Lists an item outside the window (the cache keeps a reference).
  void Insert(const Ref<Item>& item);
  // The window moves to the land cells of the rectangle, at terrainPerLand
  // terrain cells to a land cell: its items go back to the list, and the
  // new window's cells take their listed items, or what make gives (null:
  // none yet).
  void MoveWindow(const GridRect& landCells, int terrainPerLand, const MakeItem& make);
  // Frees the oldest listed items until at most 16 x n remain, n the
  // nearest integer to r^2 + 0.5 with r the clutter radius in terrain
  // cells.
  void TrimListed(float radius, float terrainCellSize);
  // Fills the window for the land cells first to last (inclusive): the
  // cells' listed items are taken back, the others generated from the
  // position maps of their layers; then the list is trimmed for the radius
  // and the window's types listed in table order. Always true.
  bool Calculate(Landscape& landscape, int firstX, int firstZ, int lastX, int lastZ, const Vector3& camera,
                 float radius);
  // Bends the window's instances within the radius of the point (terrain
  // cells of the size) as the entity's query says, at the time now.
  void Flatten(const ClutterBendQuery& bend, const Vector3& point, float radius, float cellSize, float now);
  // Forgets the cell's clutter: a cell of the window empties the window,
  // and the cell's listed item goes.
  void InvalidateCell(int x, int z);
  // Everything goes: window, hash, list, the window's types.
  void Flush();

  const GridRect& WindowRect() const { return windowRect_; }
  // The window's item of a terrain cell; null outside it or for none.
  Item* WindowItem(int x, int z) const;
  int32_t ListedCount() const { return items_.Count(2); }
  int32_t BucketCount() const { return static_cast<int32_t>(buckets_.size()); }
  PosMapCache& PosMaps() { return posMaps_; }

  // What the last frame preparation set.
  bool valid = false;
  float clutterRadius = 0;
  GridRect askedRect;
  int32_t quality = 0;
  std::vector<const GroundClutterType*> windowTypes;
  std::vector<int32_t> windowTypeOrder;

  size_t FreeOneItem() override;
  float Priority() const override { return 0.01f; }
  void GetName(RString& out) const override;
  size_t MemoryControlled() const override { return static_cast<size_t>(items_.Bytes(2)); }
  size_t MemoryControlledRecent() const override { return static_cast<size_t>(items_.Bytes(1)); }
  void OnFrame() override { items_.NextFrame(); }

 private:
  static constexpr int32_t kFirstBuckets = 15;

  size_t Bucket(int x, int z) const;
  void HashInsert(Item& item);
  void HashRemove(const Item& item);
  void Rehash(size_t bucketCount);
  // Unlists the item and drops the cache's reference.
  size_t Drop(Item& item);
  // Every window item back into the list and the hash; the window empty.
  void ReturnWindowItems();

  std::vector<std::vector<Item*>> buckets_;
  int32_t hashed_ = 0;
  FramedIdleList<Item> items_{0};
  Array2D<Ref<Item>> window_;
  GridRect windowRect_;
  int terrainPerLand_ = 1;
  PosMapCache posMaps_;
};
