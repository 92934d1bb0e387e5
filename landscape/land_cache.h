#pragma once
// The terrain segment cache: the meshed segments of the terrain keyed by
// their rectangle's first corner, kept in least-recently-used order within
// capacities that follow the view distance, and given back to the
// free-on-demand system on request. It also chooses the segment lattice
// (size, z offset, levels) so that segments line up with the terrain's
// texture tiles, and keeps the per-segment terrain materials.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/links/tlink_bidir.h"
#include "core/math/grid_rect.h"
#include "core/math/vector3.h"
#include "core/memory/memory_free_on_demand.h"
#include "landscape/array_2d.h"
#include "landscape/land_segment.h"
#include "models/shape.h"
#include "textures/tex_material.h"

class Landscape;

// What makes a segment's level: the Landscape, or a test's stand-in.
class LandSegmentGenerator {
 public:
  virtual ~LandSegmentGenerator() = default;
  // Fills the level in the segment (a new one when null) and returns it.
  virtual Ref<LandSegment> GenerateSegment(const GridRect& rect, LandSegment* segment, int level) = 0;
  // A water segment of the rectangle; a stand-in makes one without
  // vertices.
  virtual Ref<WaterSegment> GenerateWaterSegment(const GridRect& rect, const WaterCoordinates& coordinates);
};

// Segments keyed by (x0, z0), in buckets chosen by (z0 * 33 + x0) modulo
// the bucket count. The count starts at 15, the buckets are made on the
// first insertion and freed with the last entry.
template <typename Segment>
class SegmentIndex {
 public:
  static constexpr uint32_t kInitialBuckets = 15;

  Segment* Find(int x0, int z0) const;
  void Insert(const Ref<Segment>& segment);
  // Whether it was there.
  bool Remove(const Segment& segment);
  void Clear();
  int Size() const { return count_; }
  uint32_t BucketCount() const { return bucketCount_; }

 private:
  uint32_t BucketOf(int x0, int z0) const {
    return (static_cast<uint32_t>(z0) * 33u + static_cast<uint32_t>(x0)) % bucketCount_;
  }
  void Rebuild(uint32_t buckets);

  std::vector<std::vector<Ref<Segment>>> buckets_;
  uint32_t bucketCount_ = kInitialBuckets;
  int count_ = 0;
};

// The lattice the cache chooses: what ChooseSegmentSize computes.
struct SegmentLattice {
  int segSize = 8;
  int lodCount = 4;
};

// The segment size for a view distance, land cell size, terrain cells per
// land cell and texture tile size (land cells), bounded to 12 land cells
// and to 97 by 97 vertices a level; and its level count.
SegmentLattice ChooseSegmentLattice(float viewDistance, float landGrid, int terrainPerLand, int tileSize);

class LandCache final : public MemoryFreeOnDemandHelper {
 public:
  static constexpr int kLevels = LandSegment::kLevels;
  static constexpr int kMaxSegmentSize = 12;
  static constexpr int kInitialSegmentSize = 8;
  static constexpr int kWaterSegmentSize = 8;
  static constexpr int kWaterMeshes = 4;

  explicit LandCache(float terrainGrid);
  ~LandCache() override;

  // The segment of a lattice rectangle with the level made: a cached one
  // moves to the recent end; a new one evicts the least recently used
  // when the cache is full. Never null.
  Ref<LandSegment> Segment(const GridRect& rect, int level, LandSegmentGenerator& generator);
  // The cached segment whose first corner is (x0, z0); null when none.
  LandSegment* Cached(int x0, int z0) const { return landIndex_.Find(x0, z0); }
  // The segment at (x0, z0) at the level the position needs and the next
  // coarser one, with their road meshes within the detail distance.
  void PreloadSegAt(int x0, int z0, Landscape& landscape, const Vector3& position);
  // The ring preload around a camera (never on a dedicated server).
  void PreloadAround(Landscape& landscape, const Vector3& camera);
  // The lattice and capacities again; the derived tables when the lattice
  // changed or when forced.
  void Configure(Landscape& landscape, bool force);
  // Chooses the lattice for the landscape (ChooseSegmentLattice with the
  // landscape's texture tile).
  void ChooseSegmentSize(Landscape& landscape);
  // The per-segment terrain materials.
  void BuildSegmentMaterials(Landscape& landscape);
  // Drops every land and water segment and the water meshes' data.
  void Clear();
  // Drops the land segment holding land cell (x, z), when cached.
  void InvalidateSegmentAt(int x, int z);
  // log2(distance) + min(levels, 3) - 12 + the terrain level bias.
  float SegmentLod(float terrainLodBias, float distance) const;
  // The level SegmentLod's value calls for, plus a step, clamped.
  int LevelOf(float lod, int step) const;
  // The horizontal distance from the point to the rectangle of land cells
  // (0 inside), at least the minimum.
  static float DistanceToSegment(float landGrid, const Vector3& point, float minimum, const GridRect& rect);
  // Three times the segments of the view's square (at least 150).
  static int CapacityFor(float viewDistance, float widthMetres);
  // The largest value not above a that is offset modulo size.
  static int AlignDown(int a, int size, int offset);

  // --- the free-on-demand hooks ---
  size_t FreeOneItem() override;
  float Priority() const override { return 0.25f; }
  void GetName(RString& out) const override;
  // 40 bytes a segment cell and 10,480 more a land segment, 1,360 a water
  // segment: an estimate, cheap to keep.
  size_t MemoryControlled() const override { return MemoryUsed(); }
  size_t MemoryUsed() const;

  int SegmentSize() const { return segSize_; }
  float InvSegmentSize() const { return invSegSize_; }
  int SegmentOffsetZ() const { return segOffsetZ_; }
  int WaterSegmentSize() const { return waterSegSize_; }
  int LodCount() const { return lodCount_; }
  int TileSize() const { return tileSize_; }
  int TileOffset() const { return tileOffset_; }
  bool SegmentMaterialsOn() const { return segMaterialsOn_; }
  int MaxLandSegments() const { return maxLandSegments_; }
  int MaxWaterSegments() const { return maxWaterSegments_; }
  void SetCapacities(int land, int water) {
    maxLandSegments_ = land;
    maxWaterSegments_ = water;
  }
  int LandSegments() const { return landIndex_.Size(); }
  int WaterSegments() const { return waterIndex_.Size(); }
  // The per-segment material of the segment whose first corner is
  // (x0, z0); null when none.
  TexMaterial* SegmentMaterial(int x0, int z0) const;
  const Array2D<Ref<TexMaterial>>& SegmentMaterials() const { return segMaterials_; }
  int SegmentMaterialsZ() const { return segMaterialsZ_; }
  // The least and the most recently used land segment; null when none.
  LandSegment* OldestLandSegment() const;
  LandSegment* NewestLandSegment() const;
  // Water segments are the water drawing's; the cache only keeps them.
  void AddWaterSegment(const Ref<WaterSegment>& segment);
  // The water segment of the rectangle: a cached one moves to the recent
  // end; a new one evicts the least recently used when the cache is full.
  Ref<WaterSegment> WSegment(const GridRect& rect, LandSegmentGenerator& generator,
                             const WaterCoordinates& coordinates);
  WaterSegment* CachedWater(int x0, int z0) const { return waterIndex_.Find(x0, z0); }
  // The shared water mesh of a level (0 to 3).
  Ref<Shape>& WaterMesh(int level) { return waterMeshes_[static_cast<size_t>(std::clamp(level, 0, kWaterMeshes - 1))]; }

 private:
  // Unlinks, unindexes and releases a segment the cache holds.
  void DropLandSegment(LandSegment& segment);
  void DropWaterSegment(WaterSegment& segment);
  void DropWaterSegments();

  float terrainGrid_;
  TListBidirHead landSegments_;
  TListBidirHead waterSegments_;
  SegmentIndex<LandSegment> landIndex_;
  SegmentIndex<WaterSegment> waterIndex_;
  int maxLandSegments_ = 150;
  int maxWaterSegments_ = 150;
  int tileSize_ = 1;
  int tileOffset_ = 0;
  int segSize_ = kInitialSegmentSize;
  int segOffsetZ_ = 0;
  int waterSegSize_ = kWaterSegmentSize;
  int lodCount_ = 4;
  bool segMaterialsOn_ = false;
  float invSegSize_ = 1.0f / kInitialSegmentSize;
  std::array<Ref<Shape>, kWaterMeshes> waterMeshes_;
  Array2D<Ref<TexMaterial>> segMaterials_;
  int segMaterialsZ_ = 0;
};
