#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "landscape/land_cache.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "tests/landscape/landscape_fixture.h"

namespace land_cache_test {

// Makes segments without meshing them, marking the level generated, and
// counts its calls.
class CountingGenerator final : public LandSegmentGenerator {
 public:
  Ref<LandSegment> GenerateSegment(const GridRect& rect, LandSegment* segment, int level) override {
    ++calls;
    Ref<LandSegment> result = segment;
    if (result == nullptr) {
      result = new LandSegment();
      result->_rect = rect;
    }
    Shape& mesh = *result->_levels[static_cast<size_t>(level)].mesh;
    mesh.EnsureData();
    mesh.AppendVertex(Vector3(), Vector3(0, 1, 0), 0, UVPair{1, 1}, 0, 0);
    return result;
  }
  int calls = 0;
};

GridRect RectAt(int x0, int z0, int size = 8) { return GridRect{x0, z0, x0 + size, z0 + size}; }

TEST(SegmentLatticeTest, SizeFollowsTheViewTheTerrainAndTheTextureTile) {
  struct Case {
    float view, landGrid;
    int terrainPerLand, tile;
    int size, levels;
  };
  const Case cases[] = {
      // e = 24, at most 11 by the vertex bound, f = 10 (10.5 to even), g = 11 nearer.
      {3000, 50, 8, 1, 11, 1},
      // A tile of 8 below the wanted 11: 16 is too large, so 8 and four levels.
      {2000, 50, 8, 8, 8, 4},
      // A tile of 12 above the wanted 11: its divisors by 2 and 3 give 6 and 4; 6 is nearer.
      {2000, 50, 8, 12, 6, 2},
      // One terrain cell a land cell: bounded to 12 land cells, three levels.
      {3000, 50, 1, 1, 12, 3},
      // A short view wants 500 m: (10 + 2) rounded down to a multiple of 4.
      {800, 50, 8, 1, 11, 1},
      {800, 100, 8, 1, 4, 3},
      // The tile itself when it is what is wanted.
      {800, 100, 8, 4, 4, 3},
  };
  for (const Case& c : cases) {
    const SegmentLattice lattice = ChooseSegmentLattice(c.view, c.landGrid, c.terrainPerLand, c.tile);
    EXPECT_EQ(lattice.segSize, c.size) << c.view << " m, " << c.landGrid << " m cells, tile " << c.tile;
    EXPECT_EQ(lattice.lodCount, c.levels) << c.view << " m, " << c.landGrid << " m cells, tile " << c.tile;
  }
}

TEST(SegmentLatticeTest, NoLevelExceeds97By97Vertices) {
  for (const int terrainPerLand : {1, 2, 4, 8, 16, 32}) {
    for (const float view : {200.0f, 1200.0f, 3000.0f, 40000.0f}) {
      const SegmentLattice lattice = ChooseSegmentLattice(view, 50, terrainPerLand, 1);
      EXPECT_LE(lattice.segSize * terrainPerLand + 1, 97) << terrainPerLand << " at " << view;
      EXPECT_GE(lattice.segSize, 1);
    }
  }
}

TEST(SegmentLatticeTest, CapacityNeverFallsBelow150) {
  EXPECT_EQ(LandCache::CapacityFor(0, 400), 150);
  EXPECT_EQ(LandCache::CapacityFor(200, 400), 150);
  EXPECT_EQ(LandCache::CapacityFor(2000, 0), 150);
  EXPECT_EQ(LandCache::CapacityFor(std::nanf(""), 400), 150);
  // 3000 / 400 + 0.5 = 8 rings each side: 17 by 17 segments, three times.
  EXPECT_EQ(LandCache::CapacityFor(3000, 400), 3 * 17 * 17);
}

TEST(SegmentLatticeTest, DistanceAndLevelOfASegment) {
  const GridRect rect{0, 0, 8, 8};
  EXPECT_EQ(LandCache::DistanceToSegment(50, Vector3(100, 0, 100), 1, rect), 1.0f);
  EXPECT_EQ(LandCache::DistanceToSegment(50, Vector3(500, 0, 100), 1, rect), 100.0f);
  EXPECT_FLOAT_EQ(LandCache::DistanceToSegment(50, Vector3(-30, 7, -40), 1, rect), 50.0f);
  LandCache cache(6.25f);  // four levels
  // log2(4096) + 3 - 12 = 3 at bias 0: level round(2.5) = 2 (to even), the next 3.
  EXPECT_FLOAT_EQ(cache.SegmentLod(0, 4096), 3.0f);
  EXPECT_EQ(cache.LevelOf(cache.SegmentLod(0, 4096), 0), 2);
  EXPECT_EQ(cache.LevelOf(cache.SegmentLod(0, 4096), 1), 3);
  EXPECT_EQ(cache.LevelOf(cache.SegmentLod(0, 1), 0), 0);
  EXPECT_EQ(cache.LevelOf(cache.SegmentLod(0, 1e9f), 1), 3);
  EXPECT_EQ(cache.LevelOf(std::nanf(""), 0), 0);
}

TEST(LandCacheTest, ASegmentAskedAgainAtAMadeLevelIsTheSameAndOnlyMovesToTheRecentEnd) {
  LandCache cache(6.25f);
  CountingGenerator generator;
  const Ref<LandSegment> first = cache.Segment(RectAt(0, 0), 0, generator);
  const Ref<LandSegment> second = cache.Segment(RectAt(8, 0), 0, generator);
  EXPECT_EQ(cache.OldestLandSegment(), first.Get());
  EXPECT_EQ(cache.Segment(RectAt(0, 0), 0, generator), first);
  EXPECT_EQ(generator.calls, 2);
  EXPECT_EQ(cache.NewestLandSegment(), first.Get());
  EXPECT_EQ(cache.OldestLandSegment(), second.Get());
  // Another level of a cached segment is made in that segment.
  EXPECT_EQ(cache.Segment(RectAt(8, 0), 2, generator), second);
  EXPECT_EQ(generator.calls, 3);
  EXPECT_EQ(cache.LandSegments(), 2);
}

TEST(LandCacheTest, AFullCacheEvictsOnlyTheLeastRecentlyUsedWhichLivesOnWhileHeld) {
  LandCache cache(6.25f);
  cache.SetCapacities(3, 3);
  CountingGenerator generator;
  const Ref<LandSegment> a = cache.Segment(RectAt(0, 0), 0, generator);
  cache.Segment(RectAt(8, 0), 0, generator);
  cache.Segment(RectAt(16, 0), 0, generator);
  cache.Segment(RectAt(8, 0), 0, generator);  // a is now the oldest
  cache.Segment(RectAt(0, 8), 0, generator);
  EXPECT_EQ(cache.LandSegments(), 3);
  EXPECT_EQ(cache.Cached(0, 0), nullptr);
  EXPECT_NE(cache.Cached(8, 0), nullptr);
  EXPECT_NE(cache.Cached(16, 0), nullptr);
  EXPECT_NE(cache.Cached(0, 8), nullptr);
  // Held outside the cache, the evicted segment is intact and unlinked.
  EXPECT_EQ(a->_rect, RectAt(0, 0));
  EXPECT_FALSE(a->IsLinked());
  EXPECT_TRUE(a->_levels[0].Generated());
  // Asked again, it is made anew.
  EXPECT_NE(cache.Segment(RectAt(0, 0), 0, generator), a);
}

TEST(LandCacheTest, FreeingGivesBackTheOldestSegmentsAndStopsWhenEmpty) {
  LandCache cache(6.25f);
  EXPECT_EQ(cache.FreeOneItem(), 0u);
  EXPECT_EQ(cache.Free(1000000), 0u);
  CountingGenerator generator;
  const Ref<LandSegment> held = cache.Segment(RectAt(0, 0), 0, generator);
  cache.Segment(RectAt(8, 0), 0, generator);
  EXPECT_EQ(cache.MemoryUsed(), 2u * 40u * (64u + 262u));
  EXPECT_EQ(cache.FreeOneItem(), 40u * (64u + 262u));
  EXPECT_EQ(cache.Cached(0, 0), nullptr);
  EXPECT_EQ(cache.FreeAll(), 40u * (64u + 262u));
  EXPECT_EQ(cache.LandSegments(), 0);
  EXPECT_EQ(cache.MemoryUsed(), 0u);
  RString name;
  cache.GetName(name);
  EXPECT_STREQ(name.CStr(), "Terrain 6.25");
  EXPECT_EQ(cache.Priority(), 0.25f);
}

TEST(LandCacheTest, InvalidatingACellDropsTheSegmentHoldingIt) {
  LandCache cache(6.25f);
  CountingGenerator generator;
  cache.Segment(RectAt(8, 16), 0, generator);
  cache.Segment(RectAt(-8, -8), 0, generator);
  cache.InvalidateSegmentAt(3, 3);  // no segment there
  EXPECT_EQ(cache.LandSegments(), 2);
  cache.InvalidateSegmentAt(15, 23);
  EXPECT_EQ(cache.Cached(8, 16), nullptr);
  cache.InvalidateSegmentAt(-1, -8);
  EXPECT_EQ(cache.LandSegments(), 0);
}

TEST(SegmentIndexTest, FindsEveryKeyAcrossGrowthAndFreesItsBucketsWithTheLastEntry) {
  SegmentIndex<LandSegment> index;
  std::vector<Ref<LandSegment>> segments;
  for (int i = 0; i < 300; ++i) {
    Ref<LandSegment> segment = new LandSegment();
    // Negative corners and keys that share buckets before growth.
    segment->_rect = RectAt((i % 20 - 10) * 8, (i / 20 - 7) * 8);
    index.Insert(segment);
    segments.push_back(segment);
  }
  EXPECT_EQ(index.Size(), 300);
  EXPECT_GT(index.BucketCount(), SegmentIndex<LandSegment>::kInitialBuckets);
  for (const Ref<LandSegment>& segment : segments) {
    EXPECT_EQ(index.Find(segment->_rect.xBeg, segment->_rect.zBeg), segment.Get());
  }
  EXPECT_EQ(index.Find(1000, 1000), nullptr);
  for (const Ref<LandSegment>& segment : segments) EXPECT_TRUE(index.Remove(*segment));
  EXPECT_EQ(index.Size(), 0);
  EXPECT_FALSE(index.Remove(*segments.front()));
  EXPECT_EQ(index.Find(segments.front()->_rect.xBeg, segments.front()->_rect.zBeg), nullptr);
}

class LandscapeSegmentsTest : public vorn::test::LandscapeFixture {
 protected:
  // 64 land cells of 50 m with 8 terrain cells each, flat at the height.
  Landscape& Flat(float height) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(64, 64, 512, 512, 50.0f));
    for (int z = 0; z < 512; ++z) {
      for (int x = 0; x < 512; ++x) landscape.GetScenery().SetHeight(x, z, height);
    }
    landscape.ConfigureSegmentCache(true);
    return landscape;
  }
};

TEST_F(LandscapeSegmentsTest, TheLandscapesLatticeIsTheCaches) {
  Landscape& landscape = Flat(10);
  const LandCache& cache = *landscape.SegmentCache();
  // The 2000 m view without a World wants 16 land cells, bounded to 11.
  EXPECT_EQ(landscape.GetSegmentSize(), 11);
  EXPECT_EQ(cache.SegmentSize(), 11);
  EXPECT_EQ(landscape.GetInvSegmentSize(), 1.0f / 11);
  EXPECT_EQ(landscape.GetSegmentOffsetZ(), 0);
  EXPECT_EQ(landscape.GetMaxSegmentLod(), 0);
  EXPECT_EQ(landscape.GetWaterSegmentSize(), 8);
  const std::pair<int, int> limits = landscape.GetSegmentCacheLimits();
  EXPECT_EQ(limits.first, LandCache::CapacityFor(2000, 550));
  EXPECT_EQ(limits.second, LandCache::CapacityFor(2000, 400));
  // The height ranges follow the lattice: 6 by 6 segments of 11 cells.
  EXPECT_EQ(landscape._segMinMax.Width(), 6);
  EXPECT_EQ(landscape._segMinMax(5, 5), std::make_pair(10.0f, 10.0f));
}

TEST_F(LandscapeSegmentsTest, DeepWaterIsAnsweredOnceUntilTheGridIsReset) {
  Landscape& landscape = Flat(-20);
  Scenery& scenery = landscape.GetScenery();
  EXPECT_TRUE(landscape.IsSegmentDeepUnderWater(0, 0));
  // One point 1 cm above the limit makes the segment shallow, but the
  // answer is kept until the grid is reset.
  scenery.SetHeight(40, 40, -19.99f);
  EXPECT_TRUE(landscape.IsSegmentDeepUnderWater(0, 0));
  landscape.ResetUnderWaterGrid();
  EXPECT_FALSE(landscape.IsSegmentDeepUnderWater(0, 0));
  EXPECT_TRUE(landscape.IsSegmentDeepUnderWater(11, 0));
  // Beyond the table: not deep.
  EXPECT_FALSE(landscape.IsSegmentDeepUnderWater(-22, 0));
  EXPECT_FALSE(landscape.IsSegmentDeepUnderWater(0, 1100));
}

// A World whose short view keeps the ring preload small.
class ShortViewWorld final : public LandscapeWorld {
 public:
  bool Exists() const override { return true; }
  float ViewDistance() const override { return 200; }
  float TerrainViewDistance() const override { return 200; }
};

TEST_F(LandscapeSegmentsTest, TheRingPreloadSkipsDeepWaterUntilTheGridIsResetAndRunsNowhereOnTheServer) {
  ShortViewWorld world;
  LandscapeWorld* const previous = InstallLandscapeWorld(&world);
  Landscape& landscape = NewLandscape();
  ASSERT_TRUE(landscape.SetDimensions(16, 16, 16, 16, 50.0f));
  // One terrain point a land cell: segments of 12 cells, two rings of them
  // around the camera at the origin.
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) landscape.GetScenery().SetHeight(x, z, x < 12 && z < 12 ? -30.0f : 5.0f);
  }
  landscape.ConfigureSegmentCache(true);
  ASSERT_EQ(landscape.GetSegmentSize(), 12);
  LandCache& cache = *landscape.SegmentCache();
  landscape.SetDedicatedServer(true);
  cache.PreloadAround(landscape, Vector3(10, 0, 10));
  EXPECT_EQ(cache.LandSegments(), 0);
  landscape.SetDedicatedServer(false);
  cache.PreloadAround(landscape, Vector3(10, 0, 10));
  EXPECT_EQ(cache.LandSegments(), 5 * 5 - 1);
  EXPECT_EQ(cache.Cached(0, 0), nullptr);
  ASSERT_NE(cache.Cached(12, 0), nullptr);
  EXPECT_TRUE(cache.Cached(-24, -24)->_levels[0].Generated());
  // The deep answer is kept after the ground rises, until the grid is reset.
  for (int z = 0; z < 12; ++z) {
    for (int x = 0; x < 12; ++x) landscape.GetScenery().SetHeight(x, z, 1.0f);
  }
  cache.PreloadAround(landscape, Vector3(10, 0, 10));
  EXPECT_EQ(cache.Cached(0, 0), nullptr);
  landscape.ResetUnderWaterGrid();
  cache.PreloadAround(landscape, Vector3(10, 0, 10));
  EXPECT_NE(cache.Cached(0, 0), nullptr);
  InstallLandscapeWorld(previous);
}

}  // namespace land_cache_test
