/*
 * Checks how a tile's triangles are gathered before it is built, from the terrain's grid cells and
 * from an object source that fills buckets by category. A linear terrain and a source with a
 * single floor make the expected counts and heights exact, and that source also records its
 * queries and cache flushes. The build source passed to the collector is reused from tile to tile,
 * so its buckets must not carry over. The last test covers when the object caches are flushed.
 */
#include "navmesh/generation/navmesh_tile_collector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navmesh/detour_adapter.h"
#include "navmesh/generation/navmesh_tile_generator.h"

namespace {

// 100 cells of 5 m, rising gently along x.
class RisingTerrain final : public zrn::NavMeshTerrain {
 public:
  bool GridSize(int32_t& cells, float& cellSize) const override {
    cells = 100, cellSize = 5.0f;
    return true;
  }
  // Linear in x, so the lowest and highest ground of a tile follow from its outer cell edges.
  float SurfaceHeight(float x, float) const override { return 3.0f + 0.05f * x; }
};

// A flat 10 m floor in the given category at the tile's middle.
class OneObject final : public zrn::NavMeshObjectSource {
 public:
  explicit OneObject(int32_t category) : category_(category) {}
  void AddObjects(const Vector3& boxMin, const Vector3& boxMax, std::vector<zrn::NavMeshGeometryBucket>& buckets) override {
    queried.emplace_back(boxMin, boxMax);
    // Keeps the number of flushes seen at the moment of collecting, which tells a flush before it
    // from one after it.
    flushedBeforeCollecting = flushes;
    if (category_ < 0) return;
    const float x = (boxMin.x + boxMax.x) * 0.5f, z = (boxMin.z + boxMax.z) * 0.5f, y = 20.0f;
    zrn::NavMeshGeometryBucket& bucket = buckets[static_cast<size_t>(category_)];
    // A part starts at the vertex count before its own corners are added, so this has to come
    // before the insert.
    bucket.partStarts.push_back(static_cast<uint32_t>(bucket.vertices.size()));
    bucket.vertices.insert(bucket.vertices.end(), {Vector3(x - 5, y, z - 5), Vector3(x + 5, y, z - 5), Vector3(x - 5, y, z + 5),
                                                   Vector3(x + 5, y, z - 5), Vector3(x + 5, y, z + 5), Vector3(x - 5, y, z + 5)});
  }
  void FlushCaches() override { ++flushes; }
  std::vector<std::pair<Vector3, Vector3>> queried;
  int flushes = 0;
  int flushedBeforeCollecting = 0;

 private:
  int32_t category_;
};

// The box has no height yet: y is 0 at both ends until the collector sets it.
zrn::NavMeshTileInGenerator CollectorInput(int32_t tileX, int32_t tileZ) {
  zrn::NavMeshTileInGenerator input;
  input.tileX = tileX;
  input.tileZ = tileZ;
  input.boxMin = Vector3(50.0f * tileX, 0, 50.0f * tileZ);
  input.boxMax = input.boxMin + Vector3(50, 0, 50);
  return input;
}

TEST(NavMeshTileCollectorTest, TileInputByItsGeometry) {
  struct Case {
    const char* name;
    int32_t objectCategory;  // -1: none
    int32_t geometryClass;
    std::vector<int32_t> categories;
  };
  // Terrain alone is class 0, and the object's category raises it to 1 or 2. Buckets without
  // triangles do not appear among the areas.
  const Case cases[] = {
      {"terrain only", -1, 0, {0}},
      {"a house", 6, 2, {0, 6}},
      {"a wall with a hole", 11, 1, {0, 11}},
      {"an object without links", 2, 1, {0, 2}},
      {"a door", 9, 2, {0, 9}},
  };
  RisingTerrain terrain;
  for (const Case& c : cases) {
    zrn::NavMeshBuildSource source;
    OneObject objects(c.objectCategory);
    zrn::NavMeshTileCollector collector(&terrain, &objects);
    zrn::NavMeshTileInGenerator input = CollectorInput(2, 3);
    collector.CollectTile(source, input);
    EXPECT_EQ(input.geometryClass, c.geometryClass) << c.name;
    std::vector<int32_t> categories;
    for (const zrn::NavMeshGeometryBucket& area : input.areas) categories.push_back(area.category);
    EXPECT_EQ(categories, c.categories) << c.name;
    // The grid cells under the tile and its 5 m margin, both ends
    // inclusive: 13 by 13 cells of two triangles.
    ASSERT_FALSE(input.areas.empty());
    // For tile (2, 3) x runs from 95 to 155, which touches cells 19 to 31, and z from 145 to 205,
    // cells 29 to 41.
    EXPECT_EQ(input.areas[0].vertices.size(), 13u * 13u * 6u) << c.name;
    EXPECT_FLOAT_EQ(input.areas[0].vertices.front().x, 95.0f) << c.name;
    EXPECT_FLOAT_EQ(input.areas[0].vertices.front().z, 145.0f) << c.name;
    // The objects are asked for once, over the same widened box as the terrain.
    ASSERT_EQ(objects.queried.size(), 1u);
    EXPECT_FLOAT_EQ(objects.queried[0].first.x, 95.0f);
    EXPECT_FLOAT_EQ(objects.queried[0].second.z, 205.0f);
    // The input's height range is its geometry's.
    EXPECT_FLOAT_EQ(input.boxMin.y, 3.0f + 0.05f * 95.0f) << c.name;
    // Cell 31 ends at x = 160, past the margin, so the ground's top is 3 + 8 = 11 m; the object's
    // floor lies above that.
    EXPECT_FLOAT_EQ(input.boxMax.y, c.objectCategory < 0 ? 3.0f + 0.05f * 160.0f : 20.0f) << c.name;
  }
}

TEST(NavMeshTileCollectorTest, BucketsAreEmptiedForEachTileAndTheTerrainBuilds) {
  RisingTerrain terrain;
  zrn::NavMeshBuildSource source;
  OneObject house(6);
  zrn::NavMeshTileCollector withHouse(&terrain, &house);
  zrn::NavMeshTileInGenerator first = CollectorInput(0, 0);
  withHouse.CollectTile(source, first);
  zrn::NavMeshTileCollector terrainOnly(&terrain, nullptr);
  zrn::NavMeshTileInGenerator second = CollectorInput(1, 0);
  // The house went into the same build source one tile earlier, so a second area here would be its
  // leftover. A null object source gives terrain alone.
  terrainOnly.CollectTile(source, second);
  ASSERT_EQ(second.areas.size(), 1u);
  EXPECT_EQ(second.geometryClass, 0);

  zrn::NavmeshGenParams params;
  source.PrepareTileParams(params, 50.0f, 50.0f, 10, 10);
  zrn::RecastNavMeshTileGenerator generator;
  ASSERT_TRUE(generator.Generate(second, params)) << generator.LastError();
  zrn::DetourTileData tile;
  std::string error;
  EXPECT_TRUE(zrn::StoredTileToDetour(second.tileData.data(), second.tileData.size(), tile, error)) << error;
}

// A tool walks the world tile by tile; the world's caches are flushed
// after each block of 20 tiles a side, the tiling's far edges closing the
// blocks they cut short. A rebuild in the game never flushes.
TEST(NavMeshTileCollectorTest, RequestedTilesFlushTheObjectCachesAtTheEndOfEachBlock) {
  struct Case {
    int32_t tileX, tileZ, tilesX, tilesZ;
    bool flushes;
  };
  // Both indices must close a block, by a remainder of 19 or by being the last of their side. (39,
  // 59) passes by remainders and (80, 19) of 81 by edge and remainder; (78, 80) fails because 78
  // is neither.
  const Case cases[] = {
      {19, 19, 81, 81, true},  {39, 59, 81, 81, true},  {80, 80, 81, 81, true}, {80, 19, 81, 81, true},
      {19, 80, 81, 81, true},  {15, 15, 16, 16, true},  {18, 19, 81, 81, false}, {19, 18, 81, 81, false},
      {20, 19, 81, 81, false}, {19, 20, 81, 81, false}, {0, 0, 81, 81, false},  {78, 80, 81, 81, false},
      {15, 14, 16, 16, false}, {0, 0, 1, 1, true},
  };
  RisingTerrain terrain;
  zrn::NavMeshBuildSource source;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << c.tileX << " " << c.tileZ << " of " << c.tilesX << " x "
                                    << c.tilesZ);
    // A new object source for each case starts the flush count at 0.
    OneObject objects(6);
    zrn::NavMeshTileCollector collector(&terrain, &objects);
    zrn::NavMeshTileInGenerator input = CollectorInput(c.tileX, c.tileZ);
    collector.CollectRequestedTile(source, input, c.tilesX, c.tilesZ);
    EXPECT_EQ(objects.flushes, c.flushes ? 1 : 0);
    // Collected first, with the cells loaded; flushed after.
    EXPECT_EQ(objects.flushedBeforeCollecting, 0);
    ASSERT_EQ(input.areas.size(), 2u);
    zrn::NavMeshTileInGenerator rebuilt = CollectorInput(c.tileX, c.tileZ);
    collector.CollectTile(source, rebuilt);
    // The plain collection leaves the count where the requested one put it.
    EXPECT_EQ(objects.flushes, c.flushes ? 1 : 0);
  }
}

}  // namespace
