/*
 * Caches land and water segments, each kind in a recency list for eviction and a hash index for
 * lookup by first corner. A request looks in the index, moves a hit to the recent end, or evicts
 * the oldest and asks the generator for a new segment. List and index each hold a reference, so
 * segments must enter and leave both together. Configure picks the lattice that all corners are
 * aligned to and empties the cache when it changes. The rest preloads rings around a camera,
 * merges terrain materials per segment and reports estimated memory.
 */
#include "landscape/land_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "core/strings/rstring.h"
#include "landscape/landscape.h"
#include "landscape/terrain_materials.h"

// --- SegmentTextureList ---

void SegmentTextureList::CellIndices::Add(uint8_t index) {
  // The first kInline indices need no allocation; later ones go to the heap, and the order of
  // adding is kept across the two.
  if (inlineCount_ < kInline && heap_.empty()) {
    inline_[static_cast<size_t>(inlineCount_++)] = index;
    return;
  }
  heap_.push_back(index);
}

void SegmentTextureList::Reset(int width, int height) {
  entries_.clear();
  cells_.Dim(width, height);
}

// Returns the index of the texture's entry. A texture already listed is not added twice: its entry
// keeps the larger of the two values.
int SegmentTextureList::Add(Texture* texture, float value) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].texture.Get() != texture) continue;
    entries_[i].value = std::max(entries_[i].value, value);
    return static_cast<int>(i);
  }
  // Indices are bytes: a segment never meets that many textures, and one
  // that did shares the last entry rather than wrapping around.
  if (entries_.size() >= 256) return 255;
  entries_.push_back(Entry{texture, value});
  return static_cast<int>(entries_.size() - 1);
}

SegmentLevel::SegmentLevel() : mesh(new Shape()), roadMesh(new Shape()) { ranges.fill({-1, -1}); }

// --- SegmentIndex ---

template <typename Segment>
Segment* SegmentIndex<Segment>::Find(int x0, int z0) const {
  // There are no buckets before the first insertion or after the last removal, so indexing one
  // here would run past an empty vector.
  if (buckets_.empty()) return nullptr;
  // Only the first corner is compared, not the far one, so segments of two lattices must not share
  // the index.
  for (const Ref<Segment>& segment : buckets_[BucketOf(x0, z0)]) {
    if (segment->_rect.xBeg == x0 && segment->_rect.zBeg == z0) return segment.Get();
  }
  return nullptr;
}

template <typename Segment>
void SegmentIndex<Segment>::Rebuild(uint32_t buckets) {
  std::vector<std::vector<Ref<Segment>>> old = std::move(buckets_);
  // The new count must be set before the loop, because BucketOf takes its modulo from
  // bucketCount_.
  bucketCount_ = buckets;
  buckets_.assign(bucketCount_, {});
  for (std::vector<Ref<Segment>>& bucket : old) {
    for (Ref<Segment>& segment : bucket) {
      buckets_[BucketOf(segment->_rect.xBeg, segment->_rect.zBeg)].push_back(std::move(segment));
    }
  }
}

template <typename Segment>
void SegmentIndex<Segment>::Insert(const Ref<Segment>& segment) {
  if (buckets_.empty()) buckets_.assign(bucketCount_, {});
  const int wanted = count_ + 1;
  // Grows once the average passes four a bucket. With 15 buckets the 61st segment does it: n is
  // 16, 8 * 16 - 4 = 124 already covers 61, so the index gets 31 buckets, enough for 124 segments.
  if (static_cast<uint32_t>(wanted) > 4u * bucketCount_) {
    uint32_t n = bucketCount_ + 1;
    while (8u * n - 4u < static_cast<uint32_t>(wanted)) n *= 2;
    Rebuild(2u * n - 1u);
  }
  std::vector<Ref<Segment>>& bucket = buckets_[BucketOf(segment->_rect.xBeg, segment->_rect.zBeg)];
  // A bucket grows by doubling from one.
  if (bucket.size() == bucket.capacity()) bucket.reserve(std::max<size_t>(1, bucket.capacity() * 2));
  bucket.push_back(segment);
  count_ = wanted;
}

// Matches by identity, so a different segment with the same corner is left alone and false is
// returned.
template <typename Segment>
bool SegmentIndex<Segment>::Remove(const Segment& segment) {
  if (buckets_.empty()) return false;
  std::vector<Ref<Segment>>& bucket = buckets_[BucketOf(segment._rect.xBeg, segment._rect.zBeg)];
  for (size_t i = 0; i < bucket.size(); ++i) {
    if (bucket[i].Get() != &segment) continue;
    bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
    // bucketCount_ keeps its grown value; the next insertion allocates that many buckets again.
    if (--count_ == 0) buckets_.clear();
    return true;
  }
  return false;
}

template <typename Segment>
void SegmentIndex<Segment>::Clear() {
  buckets_.clear();
  count_ = 0;
}

// The member templates are defined in this source file, so other files can link only to the
// segment types instantiated here.
template class SegmentIndex<LandSegment>;
template class SegmentIndex<WaterSegment>;

// --- the lattice ---

namespace land_cache {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// The callers that subtract 0.5 first use it to round down.
int RoundToInt(double value) { return static_cast<int>(std::nearbyint(value)); }

// The levels a segment of the size has: one more than the largest power of
// two (up to 2^6) dividing it.
int LevelsOf(int segSize) {
  // A size of 8 gives 4 levels, 12 gives 3 because 4 is its largest such divisor, and an odd size
  // gives 1.
  int largest = 0;
  for (int i = 0; i <= 6; ++i) {
    if (segSize % (1 << i) == 0) largest = i;
  }
  return largest + 1;
}

}  // namespace land_cache

SegmentLattice ChooseSegmentLattice(float viewDistance, float landGrid, int terrainPerLand, int tileSize) {
  using land_cache::RoundToInt;
  const double b = viewDistance > 1200.0f ? static_cast<double>(viewDistance) * 0.41666666 : 500.0;
  // Adding 2 and clearing the low two bits rounds to the nearest multiple of 4, halves upwards. At
  // a view of 1200 and a grid of 50, 500 / 50 = 10 becomes 12.
  const int e = (RoundToInt(b / static_cast<double>(landGrid)) + 2) & ~3;
  const double r = static_cast<double>(std::max(terrainPerLand, 1));
  // Limits the terrain cells along a segment's side to the root of 8192, about 90.5. With 8
  // terrain cells per land cell that is 11.3, so at most 11 land cells.
  const int maxSize = std::clamp(RoundToInt(std::sqrt(8192.0 / (r * r)) - 0.5), 1, LandCache::kMaxSegmentSize);
  const int t = std::max(tileSize, 1);
  const int want = std::max(std::min(e, maxSize), 1);
  int s = want;
  if (want > t) {
    // Takes the multiple of the tile below the wanted size, or the next one up if it fits and is
    // strictly nearer. Wanted 11 with tile 4 and maximum 11 gives 8, as 12 is too large. An exact
    // multiple may round down first, as 12 / 4 - 0.5 = 2.5 does to 2, but then g is 12 and wins.
    const int f = t * RoundToInt(static_cast<double>(want) / t - 0.5);
    const int g = f + t;
    s = g <= maxSize && std::abs(g - want) < std::abs(f - want) ? g : f;
  } else if (want < t) {
    // For a tile larger than wanted, tries the whole tile, its half and its third, where they
    // divide evenly. Tile 16 with wanted 8 and maximum 12 gives 8. Tile 40 with wanted 12 finds
    // none that fits, so the wanted size stays and segments do not line up with tiles.
    int best = -1;
    for (int i = 1; i <= 3 && i < t; ++i) {
      if (t % i != 0) continue;
      const int q = t / i;
      if (q > maxSize) continue;
      if (best < 0 || std::abs(q - want) < std::abs(best - want)) best = q;
    }
    if (best > 0) s = best;
  }
  s = std::clamp(s, 1, LandCache::kMaxSegmentSize);
  return SegmentLattice{s, land_cache::LevelsOf(s)};
}

// --- LandCache ---

LandCache::LandCache(float terrainGrid) : terrainGrid_(terrainGrid) {
  for (Ref<Shape>& mesh : waterMeshes_) mesh = new Shape();
}

// The lists' references are counted by hand and only the Drop functions release them, so this must
// run before the members are destroyed.
LandCache::~LandCache() { Clear(); }

int LandCache::AlignDown(int a, int size, int offset) { return AlignToGrid(a, size, offset); }

// Append puts segments at the tail, so the head is the least recently used.
LandSegment* LandCache::OldestLandSegment() const {
  return static_cast<LandSegment*>(landSegments_.First());
}

LandSegment* LandCache::NewestLandSegment() const {
  return static_cast<LandSegment*>(landSegments_.Last());
}

// The segment must be in the cache, since one reference is released for the list. Release comes
// last: Remove drops the index's reference, and until then the list's keeps the object alive for
// these calls.
void LandCache::DropLandSegment(LandSegment& segment) {
  segment.Unlink();
  landIndex_.Remove(segment);
  // The list's own reference; the segment lives on while others hold it.
  segment.Release();
}

void LandCache::DropWaterSegment(WaterSegment& segment) {
  segment.Unlink();
  waterIndex_.Remove(segment);
  segment.Release();
}

void LandCache::DropWaterSegments() {
  while (TLinkBidir* node = waterSegments_.First()) DropWaterSegment(static_cast<WaterSegment&>(*node));
  // Replaces the shapes instead of emptying them, so whoever still holds an old one keeps it
  // intact.
  for (Ref<Shape>& mesh : waterMeshes_) mesh = new Shape();
}

// Takes one reference for the list and one in the index. It neither evicts nor checks for a
// segment with the same corner; WSegment does both first.
void LandCache::AddWaterSegment(const Ref<WaterSegment>& segment) {
  segment->AddRef();
  waterSegments_.Append(*segment);
  waterIndex_.Insert(segment);
}

Ref<WaterSegment> LandSegmentGenerator::GenerateWaterSegment(const GridRect& rect, const WaterCoordinates&) {
  Ref<WaterSegment> segment(new WaterSegment());
  segment->_rect = rect;
  return segment;
}

Ref<WaterSegment> LandCache::WSegment(const GridRect& rect, LandSegmentGenerator& generator,
                                      const WaterCoordinates& coordinates) {
  const ProfilerScope scope("lSegW", "LandCache::WSegment");
  if (WaterSegment* const found = waterIndex_.Find(rect.xBeg, rect.zBeg)) {
    waterSegments_.Append(*found);
    return found;
  }
  // One segment at most is evicted per miss, so a cache whose capacity was lowered stops growing
  // but does not shrink here.
  if (waterIndex_.Size() >= maxWaterSegments_) {
    if (TLinkBidir* const oldest = waterSegments_.First()) DropWaterSegment(static_cast<WaterSegment&>(*oldest));
  }
  Ref<WaterSegment> segment = generator.GenerateWaterSegment(rect, coordinates);
  AddWaterSegment(segment);
  return segment;
}

// The level must be a valid index into _levels. A cached segment without that level is passed to
// the generator, which fills it in place, so levels accumulate on one segment.
Ref<LandSegment> LandCache::Segment(const GridRect& rect, int level, LandSegmentGenerator& generator) {
  LandSegment* found = landIndex_.Find(rect.xBeg, rect.zBeg);
  if (found != nullptr) {
    landSegments_.Append(*found);
    if (found->_levels[static_cast<size_t>(level)].Generated()) return found;
  } else if (landIndex_.Size() >= maxLandSegments_) {
    if (LandSegment* oldest = OldestLandSegment()) DropLandSegment(*oldest);
  }
  Ref<LandSegment> segment = generator.GenerateSegment(rect, found, level);
  // Only a new segment is added; one that just gained a level is already listed and indexed, and
  // adding it again would duplicate its references.
  if (found == nullptr && segment != nullptr) {
    segment->AddRef();
    landSegments_.Append(*segment);
    landIndex_.Insert(segment);
  }
  return segment;
}

float LandCache::DistanceToSegment(float landGrid, const Vector3& point, float minimum, const GridRect& rect) {
  const float x0 = static_cast<float>(rect.xBeg) * landGrid;
  const float x1 = static_cast<float>(rect.xEnd) * landGrid;
  const float z0 = static_cast<float>(rect.zBeg) * landGrid;
  const float z1 = static_cast<float>(rect.zEnd) * landGrid;
  // Height is ignored. With a grid of 50 and cells 0 to 8, the rectangle ends at 400 on both axes;
  // a point at x 430, z 440 is 30 and 40 away, which gives 50.
  const float dx = point.x < x0 ? x0 - point.x : (point.x > x1 ? point.x - x1 : 0.0f);
  const float dz = point.z < z0 ? z0 - point.z : (point.z > z1 ? point.z - z1 : 0.0f);
  return std::max(std::sqrt(dx * dx + dz * dz), minimum);
}

float LandCache::SegmentLod(float terrainLodBias, float distance) const {
  // With three or more levels and no bias this is log2(distance) - 9, so 1024 gives 1 and each
  // doubling of the distance adds one level.
  return std::log2(distance) + static_cast<float>(std::min(lodCount_, 3)) - 1.0f - 11.0f + terrainLodBias;
}

int LandCache::LevelOf(float lod, int step) const {
  // Subtracting 0.5 rounds down, so 1.3 gives level 1. Clamping before the cast keeps huge values
  // in int range, and a value that is not finite, such as the logarithm of 0, gives level 0
  // whatever the step.
  const float rounded = std::nearbyint(lod - 0.5f);
  const int level = std::isfinite(rounded) ? static_cast<int>(std::clamp(rounded, -100.0f, 100.0f)) + step : 0;
  return std::clamp(level, 0, lodCount_ - 1);
}

int LandCache::CapacityFor(float viewDistance, float widthMetres) {
  const float ratio = widthMetres > 0 ? viewDistance / widthMetres + 0.5f : 0.0f;
  // A view of 1200 over segments 400 wide gives 3.5, rounded to 4, so 9 * 9 = 81 segments and a
  // capacity of 243. The limit of 10000 keeps the tripled square within an int.
  const int n = std::isfinite(ratio) ? static_cast<int>(std::nearbyint(std::clamp(ratio, 0.0f, 10000.0f))) : 0;
  const int a = (2 * n + 1) * (2 * n + 1);
  return 3 * std::max(a, 50);
}

void LandCache::PreloadSegAt(int x0, int z0, Landscape& landscape, const Vector3& position) {
  const ProfilerScope scope("preSA", "LandCache::PreloadSegAt");
  const GridRect rect{x0, z0, x0 + segSize_, z0 + segSize_};
  // The minimum of 1 keeps the logarithm in SegmentLod at 0 or above, even with the position
  // inside the segment.
  const float d = DistanceToSegment(landscape.GetScenery()._landGrid, position, 1.0f, rect);
  const float lod = SegmentLod(landscape.GetScenery()._terrainLodBias, d);
  const int a = LevelOf(lod, 0);
  const int b = LevelOf(lod, 1);
  Segment(rect, a, landscape);
  // Finds the segment the call before cached and adds the second level to it, so this one
  // reference carries both levels for the road meshes.
  const Ref<LandSegment> segment = Segment(rect, b, landscape);
  landscape.EnsureRoadLevel(*segment, a, d);
  // The two levels coincide when both are clamped to the same end, and the road mesh is then asked
  // for once.
  if (b != a) landscape.EnsureRoadLevel(*segment, b, d);
}

void LandCache::PreloadAround(Landscape& landscape, const Vector3& camera) {
  // The server draws nothing: its ring preload would make meshes nobody reads.
  if (landscape.IsDedicatedServer()) return;
  const float view = landscape.SceneViewDistance();
  const float landGrid = landscape.GetScenery()._landGrid;
  maxLandSegments_ = CapacityFor(view, static_cast<float>(segSize_) * landGrid);
  maxWaterSegments_ = CapacityFor(view, static_cast<float>(waterSegSize_) * 50.0f);
  const float ringRatio = view / (static_cast<float>(segSize_) * landGrid) + 0.5f;
  const int rings = std::max(2, static_cast<int>(std::nearbyint(std::clamp(ringRatio, 0.0f, 1000.0f))));
  // floor keeps negative positions in the cell below, where a plain cast would move them towards
  // 0: -0.3 belongs to cell -1. Only z has a lattice offset.
  const int sx = AlignDown(static_cast<int>(std::floor(camera.x / landGrid)), segSize_, 0);
  const int sz = AlignDown(static_cast<int>(std::floor(camera.z / landGrid)), segSize_, segOffsetZ_);
  int preloaded = 0;
  for (int k = 0; k <= rings; ++k) {
    for (int i = -k; i <= k; ++i) {
      for (int j = -k; j <= k; ++j) {
        // Visits just the border of ring k, since the inner squares were done in earlier rings.
        // Going outwards makes the nearest segments first.
        if (std::abs(i) != k && std::abs(j) != k) continue;
        const int x0 = sx + i * segSize_;
        const int z0 = sz + j * segSize_;
        if (landscape.IsSegmentDeepUnderWater(x0, z0)) continue;
        FreeOnDemandGarbageCollectMain();
        landscape.RefreshProgress();
        PreloadSegAt(x0, z0, landscape, camera);
        if (++preloaded >= maxLandSegments_) break;
      }
    }
  }
}

void LandCache::ChooseSegmentSize(Landscape& landscape) {
  const Scenery& scenery = landscape.GetScenery();
  // The difference of the logarithms gives terrain cells per land cell as a power of two: 11 and 9
  // give 1 << 2 = 4. The lower bound of 0 keeps the shift valid.
  const int shift = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
  const std::pair<int, int> tile = landscape.TextureTileSize();
  tileSize_ = tile.first;
  tileOffset_ = tile.second;
  const SegmentLattice lattice =
      ChooseSegmentLattice(landscape.SceneViewDistance(), scenery._landGrid, 1 << shift, tileSize_);
  segSize_ = lattice.segSize;
  invSegSize_ = 1.0f / static_cast<float>(segSize_);
  // The lattice repeats every segment, so only the remainder matters: a tile offset of 10 with
  // size 8 starts segments at 2.
  segOffsetZ_ = tileOffset_ % segSize_;
  lodCount_ = lattice.lodCount;
  if (waterSegSize_ != kWaterSegmentSize) {
    waterSegSize_ = kWaterSegmentSize;
    DropWaterSegments();
  }
  // Materials per segment need each tile to hold a whole number of segments, so that no segment
  // crosses a tile border: tile 16 with size 8 qualifies, tile 40 with size 12 does not.
  segMaterialsOn_ = tileSize_ % segSize_ == 0;
}

void LandCache::Configure(Landscape& landscape, bool force) {
  // Saved before ChooseSegmentSize overwrites them; the comparison below decides whether cached
  // segments still fit.
  const int oldSize = segSize_;
  const int oldOffset = segOffsetZ_;
  ChooseSegmentSize(landscape);
  const float view = landscape.SceneViewDistance();
  maxLandSegments_ = CapacityFor(view, static_cast<float>(segSize_) * landscape.GetScenery()._landGrid);
  maxWaterSegments_ = CapacityFor(view, static_cast<float>(waterSegSize_) * 50.0f);
  // Segments of another lattice would never be asked for again.
  if (segSize_ != oldSize || segOffsetZ_ != oldOffset) Clear();
  if (tileSize_ > 1 && (segSize_ != oldSize || segOffsetZ_ != oldOffset || force)) {
    if (segMaterialsOn_) {
      BuildSegmentMaterials(landscape);
    } else {
      // With an empty table SegmentMaterial finds no cell inside and returns null.
      segMaterials_.Dim(0, 0);
      segMaterialsZ_ = 0;
    }
  }
  landscape.BuildSegmentMinMax();
}

void LandCache::BuildSegmentMaterials(Landscape& landscape) {
  const Scenery& scenery = landscape.GetScenery();
  const int landRange = scenery._landRange;
  const float landGrid = scenery._landGrid;
  // A positive offset leaves cells before the first lattice line, so the table starts one segment
  // earlier: offset 2 with size 8 starts at -6, and cells 0 and 1 fall in row 0.
  segMaterialsZ_ = segOffsetZ_ > 0 ? segOffsetZ_ - segSize_ : segOffsetZ_;
  const int columns = (landRange + segSize_ - 1) / segSize_;
  const int rows = (landRange - segMaterialsZ_ + segSize_ - 1) / segSize_;
  segMaterials_.Dim(columns, rows);
  for (int row = 0; row < rows; ++row) {
    const int z0 = segMaterialsZ_ + row * segSize_;
    for (int column = 0; column < columns; ++column) {
      const int x0 = column * segSize_;
      const Vector3 origin((static_cast<float>(x0) + static_cast<float>(segSize_) / 2) * landGrid, 0,
                           (static_cast<float>(z0) + static_cast<float>(segSize_) / 2) * landGrid);
      const Ref<TexMaterialType> type =
          new TexMaterialTypeSimpleTerrain(NormalMaterialType(), origin);
      // A segment reaching even partly beyond the landscape takes the default texture's material
      // and ignores its cells.
      const bool outside = x0 < 0 || z0 < 0 || x0 + segSize_ > landRange || z0 + segSize_ > landRange;
      Ref<TexMaterial> merged;
      if (outside) {
        TexMaterial* source = scenery._defaultTexture.material.Get();
        if (source != nullptr) merged = GetMaterialBank().NewDerived(*source, type);
      } else {
        for (int z = z0; z < z0 + segSize_; ++z) {
          for (int x = x0; x < x0 + segSize_; ++x) {
            if (x < 0 || z < 0 || x >= landRange || z >= landRange) continue;
            // This call takes the row z before the column x.
            const TerrainTextureEntry* entry = landscape.GetCellTexture(z, x);
            TexMaterial* material = entry != nullptr ? entry->material.Get() : nullptr;
            if (material == nullptr) continue;
            const PixelShaderID shader = material->GetPixelShaderID();
            if (shader != PixelShaderID::TerrainX && shader != PixelShaderID::TerrainSNX) continue;
            // The first suitable cell supplies the derived material and later cells are merged
            // into it, so the scan order decides the base. The entry stays null if no cell
            // qualifies.
            if (merged == nullptr) {
              merged = GetMaterialBank().NewDerived(*material, type);
            } else {
              MergeTerrainMaterial(*merged, *material);
            }
          }
        }
      }
      segMaterials_(column, row) = merged;
    }
  }
}

// Expects a corner on the lattice, for which the divisions are exact: z0 of 2 with a table start
// of -6 and size 8 is row 1.
TexMaterial* LandCache::SegmentMaterial(int x0, int z0) const {
  const int column = x0 / segSize_;
  const int row = (z0 - segMaterialsZ_) / segSize_;
  return segMaterials_.Inside(column, row) ? segMaterials_(column, row).Get() : nullptr;
}

// The segment materials, the lattice and the capacities stay as they are.
void LandCache::Clear() {
  while (TLinkBidir* node = landSegments_.First()) DropLandSegment(static_cast<LandSegment&>(*node));
  DropWaterSegments();
}

void LandCache::InvalidateSegmentAt(int x, int z) {
  // Must align as the lattice does or the lookup misses: with size 8 and offset 2, cell z 1
  // belongs to the segment at -6. All the segment's levels go with it.
  LandSegment* segment = landIndex_.Find(AlignDown(x, segSize_, 0), AlignDown(z, segSize_, segOffsetZ_));
  if (segment != nullptr) DropLandSegment(*segment);
}

// Frees the oldest segment of the more numerous kind, water on a tie, and returns 0 when both are
// empty. The sizes are estimates matching MemoryUsed: 40 * (64 + 262) = 13040 for a land segment
// of size 8. Memory of a segment still held elsewhere is not returned yet.
size_t LandCache::FreeOneItem() {
  if (WaterSegments() < LandSegments()) {
    if (LandSegment* oldest = OldestLandSegment()) {
      DropLandSegment(*oldest);
      return 40 * (static_cast<size_t>(segSize_) * static_cast<size_t>(segSize_) + 262);
    }
  }
  if (TLinkBidir* node = waterSegments_.First()) {
    DropWaterSegment(static_cast<WaterSegment&>(*node));
    return 1360;
  }
  return 0;
}

size_t LandCache::MemoryUsed() const {
  const size_t cells = static_cast<size_t>(segSize_) * static_cast<size_t>(segSize_);
  // The water term is 40 * 34 = 1360, the figure FreeOneItem returns; the two must change
  // together.
  return 40 * (static_cast<size_t>(LandSegments()) * (cells + 262) + static_cast<size_t>(WaterSegments()) * 34);
}

void LandCache::GetName(RString& out) const {
  char name[64];
  std::snprintf(name, sizeof name, "Terrain %g", static_cast<double>(terrainGrid_));
  out = name;
}
