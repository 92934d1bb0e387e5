/*
 * Fills the source's reused buckets for one tile, then hands copies to the tile's input.
 * CollectTile clears the buckets, puts terrain in the first, lets the object source add its own,
 * and derives the geometry class and height range from the result. CollectRequestedTile adds a
 * cache flush after tiles that close a block on both axes.
 */
#include "navmesh/generation/navmesh_tile_collector.h"

#include <algorithm>
#include <cmath>

namespace zrn {

namespace {

constexpr float kQueryBoxBottom = -500.0f;
constexpr float kQueryBoxTop = 2000.0f;
constexpr float kMarginShare = 0.1f;
// A terrain grid this much wider than a tile is not a tile's terrain.
constexpr int64_t kMaxTerrainCellsAlong = 4096;

}  // namespace

int32_t NavMeshGeometryClassOf(const std::vector<NavMeshGeometryBucket>& buckets) {
  int32_t geometryClass = 0;
  for (const NavMeshGeometryBucket& bucket : buckets) {
    if (bucket.vertices.empty()) continue;
    const int32_t category = bucket.category;
    // Going through max keeps a class of 2 from being lowered by a later bucket: category 6
    // followed by category 1 still gives 2.
    if ((category >= 1 && category <= 3) || category == 11) geometryClass = std::max(geometryClass, 1);
    if (category >= 6 && category <= 10) geometryClass = 2;
  }
  return geometryClass;
}

bool NavMeshTileEndsBlock(int32_t tile, int32_t tiles, int32_t blockTiles) {
  // Widened to 64 bits so that the largest tile number does not overflow. With 10 tiles in blocks
  // of 4, tiles 3, 7 and 9 end a block; a block size of zero leaves just the last tile.
  const int64_t next = int64_t{tile} + 1;
  return next == tiles || (blockTiles > 0 && next % blockTiles == 0);
}

void NavMeshTileCollector::CollectTerrain(float minX, float minZ, float maxX, float margin,
                                          NavMeshGeometryBucket& bucket) const {
  int32_t cells = 0;
  float size = 0.0f;
  if (terrain_ == nullptr || !terrain_->GridSize(cells, size) || !(size > 0.0f)) return;
  const int64_t x0 = static_cast<int64_t>((minX - margin) / size);
  const int64_t z0 = static_cast<int64_t>((minZ - margin) / size);
  // The tile is taken as square: the x extent sizes both axes. From 100 to 150 with a margin of 5
  // and cells of 10 this gives 6, and the loops below run from 9 to 15 inclusive; the extra cell
  // makes up for rounding the start down.
  const double along = std::ceil((static_cast<double>(maxX) - minX + 2.0 * margin) / size);
  if (!(along >= 0.0) || along > kMaxTerrainCellsAlong) return;
  const int64_t n = static_cast<int64_t>(along);
  const auto point = [this, size](int64_t i, int64_t j) {
    const float x = static_cast<float>(i) * size, z = static_cast<float>(j) * size;
    return Vector3(x, terrain_->SurfaceHeight(x, z), z);
  };
  bucket.vertices.reserve(bucket.vertices.size() + static_cast<size_t>((n + 1) * (n + 1) * 6));
  for (int64_t x = x0; x <= x0 + n; ++x) {
    for (int64_t z = z0; z <= z0 + n; ++z) {
      const Vector3 a = point(x, z), b = point(x + 1, z), c = point(x, z + 1), d = point(x + 1, z + 1);
      bucket.vertices.insert(bucket.vertices.end(), {a, b, c, b, d, c});
    }
  }
}

void NavMeshTileCollector::CollectTile(NavMeshBuildSource& source, NavMeshTileInGenerator& input) const {
  std::vector<NavMeshGeometryBucket>& buckets = source.Buckets();
  // The buckets keep their room from tile to tile.
  for (NavMeshGeometryBucket& bucket : buckets) {
    bucket.vertices.clear();
    bucket.partStarts.clear();
    bucket.partOwners.clear();
    bucket.partIds.clear();
  }
  const float minX = input.boxMin.x, minZ = input.boxMin.z, maxX = input.boxMax.x, maxZ = input.boxMax.z;
  const float margin = kMarginShare * (maxX - minX);
  if (!buckets.empty()) CollectTerrain(minX, minZ, maxX, margin, buckets[0]);
  if (objects_ != nullptr) {
    objects_->AddObjects(Vector3(minX - margin, kQueryBoxBottom, minZ - margin),
                         Vector3(maxX + margin, kQueryBoxTop, maxZ + margin), buckets);
  }
  input.geometryClass = NavMeshGeometryClassOf(buckets);
  input.areas.clear();
  bool any = false;
  float lowY = 200.0f, highY = -200.0f;
  for (const NavMeshGeometryBucket& bucket : buckets) {
    if (bucket.vertices.empty()) continue;
    for (const Vector3& v : bucket.vertices) {
      // Heights that are not numbers stay out of the range, but their vertices are still copied.
      if (!std::isfinite(v.y)) continue;
      lowY = any ? std::min(lowY, v.y) : v.y;
      highY = any ? std::max(highY, v.y) : v.y;
      any = true;
    }
    input.areas.push_back(bucket);
  }
  input.boxMin.y = any ? lowY : 0.0f;
  input.boxMax.y = any ? highY : 0.0f;
}

void NavMeshTileCollector::CollectRequestedTile(NavMeshBuildSource& source, NavMeshTileInGenerator& input,
                                                int32_t tilesX, int32_t tilesZ) const {
  CollectTile(source, input);
  const int32_t block = source.CacheFlushBlockTiles();
  // Both axes must end together, so a block of 4 by 4 flushes once, at its corner tile.
  if (objects_ != nullptr && NavMeshTileEndsBlock(input.tileX, tilesX, block) &&
      NavMeshTileEndsBlock(input.tileZ, tilesZ, block)) {
    objects_->FlushCaches();
  }
}

}  // namespace zrn
