// The sea drawn into a recording engine: the shared level meshes, the
// water segments and their cache, which segments are drawn at which
// level, and the shore passes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "landscape/ground_drawing.h"
#include "landscape/land_cache.h"
#include "landscape/landscape.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/landscape/recording_ground_engine.h"

namespace water_drawing_test {
namespace {

using vorn::test::RecordingGroundEngine;
using vorn::test::RecordingGroundScene;

// Checks the sea by what reaches a recording engine and by what the segment cache holds. Two plain
// tests pin the sums that give a mesh its quads and a segment its level. The fixture tests shape a
// small world through Terrain, call a draw or cache method on it and read back engine_.draws, the
// segments or the cache. Draws gather in the engine, so a test that draws more than once clears
// them in between.
TEST(WaterMeshLayout, TheFaceBudgetSetsTheQuadsOfEachLevel) {
  const struct {
    float budget;
    int level;
    int quads;
    float quadMetres;
  } cases[] = {
      {200000, 0, 48, 50.0f / 6}, {200000, 3, 6, 400.0f / 6}, {6000000, 0, 128, 50.0f / 16},
      {0, 1, 24, 100.0f / 6},
  };
  // Quads times quad size is 400 m in each row, eight cells of 50 m: 48 quads of 50 / 6 m at level
  // 0, 6 quads of 400 / 6 m at level 3. A level changes the density but not the ground covered.
  for (const auto& c : cases) {
    const WaterMeshLayout layout = WaterMeshLayoutFor(c.budget, 8, c.level);
    EXPECT_EQ(layout.quads, c.quads) << c.budget << " " << c.level;
    EXPECT_NEAR(layout.step * 50.0f, c.quadMetres, 1e-3f) << c.budget << " " << c.level;
  }
}

TEST(WaterLevel, FarSegmentsTakeCoarserLevels) {
  EXPECT_EQ(WaterLevelFor(5000, 400, 1, 1), 3);
  EXPECT_EQ(WaterLevelFor(99, 400, 1, 1), 0);
  // log2(400 / 800) = -1: 3 + 1 - 3.5 rounds to 0 (ties to even).
  EXPECT_EQ(WaterLevelFor(800, 400, 1, 1), 0);
  // By the same sum log2(1200 / 400) is 1.58, less 0.5 is 1.08, which rounds to 1; 1700 m gives
  // 2.09 - 0.5 = 1.59 and so 2.
  EXPECT_EQ(WaterLevelFor(1200, 400, 1, 1), 1);
  EXPECT_EQ(WaterLevelFor(1700, 400, 1, 1), 2);
}

class WaterDrawingTest : public vorn::test::LandscapeFixture {
 protected:
  // 32 land cells of 50 m (four water segments a side), one terrain point
  // a cell, heights by cell.
  Landscape& Terrain(const std::function<float(int, int)>& height) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(32, 32, 32, 32, 50.0f));
    for (int z = 0; z < 32; ++z) {
      for (int x = 0; x < 32; ++x) landscape.GetScenery().SetHeight(x, z, height(x, z));
    }
    landscape.InitHeightRange(false);
    landscape.BuildCoarseMinHeights(false);
    landscape.ConfigureSegmentCache(true);
    scene_.camera = Vector3(10, 20, 10);
    return landscape;
  }

  vorn::test::BufferingModelEngine buffers_;
  RecordingGroundScene scene_;
  RecordingGroundEngine engine_;
};

TEST_F(WaterDrawingTest, ShallowGroundKeepsTheSeaUnlessTheCameraIsUnderIt) {
  // The western half 0.2 m high, the eastern 0.3 m: only the west is sea.
  Landscape& landscape = Terrain([](int x, int) { return x < 16 ? 0.2f : 0.3f; });
  const GridRect all{0, 0, 32, 32};
  landscape.DrawOceanWater(all, scene_, engine_);
  // Sixteen segments of 400 m cover the 1600 m world, and the eight western ones pass with ground
  // at 0.2 m. The limit for leaving a segment out thus lies between the two heights and not at
  // zero.
  ASSERT_EQ(engine_.draws.size(), 8u);
  for (const GroundMeshDraw& draw : engine_.draws) {
    EXPECT_LT(draw.transform.position.x, 800.0f);
    EXPECT_EQ(draw.clipFlags, 63u);
    EXPECT_EQ(draw.context, engine_.openedContext);
  }
  EXPECT_TRUE(engine_.Logged("sea 9"));

  engine_.draws.clear();
  scene_.underWater = true;
  landscape.DrawOceanWater(all, scene_, engine_);
  EXPECT_EQ(engine_.draws.size(), 16u);
}

TEST_F(WaterDrawingTest, ASegmentCarriesTheTerrainAndTheWaveCoordinatesOfItsVertices) {
  Landscape& landscape = Terrain([](int x, int z) { return static_cast<float>(x + 100 * z); });
  // The rectangle is x, z of the first cell, then x, z of the end: cells 8 to 15 by 16 to 23.
  // Eight cells need nine points a side, hence 81 vertices, and the centre is (8 + 16) / 2 * 50 =
  // 600 in x.
  const Ref<WaterSegment> raw = landscape.GenerateWaterSegment(GridRect{8, 16, 16, 24}, WaterCoordinates{});
  ASSERT_EQ(raw->_vertices.size(), 81u);
  EXPECT_EQ(raw->_center, Vector3(600, 0, 1000));
  const WaterVertex& corner = raw->_vertices[1 + 9 * 2];  // water point (9, 18)
  EXPECT_FLOAT_EQ(corner[0], 9.0f + 1800.0f);
  EXPECT_FLOAT_EQ(corner[1], 9.0f);
  EXPECT_FLOAT_EQ(corner[2], 18.0f);
  EXPECT_FLOAT_EQ(corner[3], 1.0f);

  WaterCoordinates supplied;
  supplied.supplied = true;
  supplied.scale = 2;
  supplied.offset = 0.5f;
  const Ref<WaterSegment> polar = landscape.GenerateWaterSegment(GridRect{8, 16, 16, 24}, supplied);
  float u = 0;
  float v = 0;
  // Water point (9, 18) times 50 m gives 450, 900. The scale is applied before the offset: 2 * u +
  // 0.5, not 2 * (u + 0.5).
  landscape.PolarWaveCoords(u, v, 450, 900);
  EXPECT_FLOAT_EQ(polar->_vertices[1 + 9 * 2][1], 2 * u + 0.5f);
  EXPECT_FLOAT_EQ(polar->_vertices[1 + 9 * 2][2], 2 * v + 0.5f);
}

TEST_F(WaterDrawingTest, TheSegmentCacheKeepsTheMostRecentlyUsed) {
  Landscape& landscape = Terrain([](int, int) { return -5.0f; });
  LandCache& cache = *landscape.SegmentCache();
  cache.SetCapacities(cache.MaxLandSegments(), 2);
  const Ref<WaterSegment> a = cache.WSegment(GridRect{0, 0, 8, 8}, landscape, WaterCoordinates{});
  const Ref<WaterSegment> b = cache.WSegment(GridRect{8, 0, 16, 8}, landscape, WaterCoordinates{});
  // This hit must also move a ahead of b in the order of use; as a mere lookup it would leave a
  // the oldest, and a would be dropped below.
  EXPECT_EQ(cache.WSegment(GridRect{0, 0, 8, 8}, landscape, WaterCoordinates{}), a);
  // b is now the oldest and makes room.
  cache.WSegment(GridRect{16, 0, 24, 8}, landscape, WaterCoordinates{});
  EXPECT_EQ(cache.WaterSegments(), 2);
  EXPECT_EQ(cache.CachedWater(0, 0), a.Get());
  EXPECT_EQ(cache.CachedWater(8, 0), nullptr);
}

TEST_F(WaterDrawingTest, OneMeshALevelServesEverySegment) {
  Landscape& landscape = Terrain([](int, int) { return -5.0f; });
  scene_.camera = Vector3(800, 10, 800);
  landscape.DrawOceanWater(GridRect{0, 0, 32, 32}, scene_, engine_);
  // Stops the test here on a wrong count, because draws[5] is read next. In a four by four grid
  // index 5 is segment (1, 1), from 400 to 800 m on both axes, with its corner under the camera.
  ASSERT_EQ(engine_.draws.size(), 16u);
  // The four segments around the camera are near: level 0, one mesh.
  const Shape* const nearMesh = engine_.draws[5].mesh;
  int sharing = 0;
  for (const GroundMeshDraw& draw : engine_.draws) sharing += draw.mesh == nearMesh;
  EXPECT_GE(sharing, 4);
  EXPECT_EQ(nearMesh->VertexCount(), 49 * 49);
  EXPECT_EQ(nearMesh->FaceCount(), 2 * 48 * 48);
  EXPECT_EQ(nearMesh->Sections()[0].special, 0x9100u);
  EXPECT_NE(nearMesh->VertexBuffer(), nullptr);
  // Every segment handed its 9 x 9 vertex records.
  EXPECT_EQ(engine_.waterData, 16);
  // A second draw builds nothing new.
  const size_t buffers = buffers_.kinds.size();
  engine_.draws.clear();
  landscape.DrawOceanWater(GridRect{0, 0, 32, 32}, scene_, engine_);
  EXPECT_EQ(buffers_.kinds.size(), buffers);
  EXPECT_EQ(engine_.draws[5].mesh, nearMesh);
}

TEST_F(WaterDrawingTest, TheShorePassesDrawTheirOwnFacesWithTheirMaterials) {
  Landscape& landscape = Terrain([](int x, int) { return static_cast<float>(x) - 10.0f; });
  Ref<TexMaterial> shore(new TexMaterial(MaterialRequest(RString("shore")), true));
  landscape._shoreMaterial = shore;
  const int n = landscape.GetSegmentSize();
  // Rounds the 32 cells up to whole segments, so that a partly filled last one is included. If n
  // were 12, (32 + 11) / 12 is 3 and the range ends at 36.
  const GridRect all{0, 0, (32 + n - 1) / n * n, (32 + n - 1) / n * n};
  for (const int pass : {4, 2}) {
    engine_.draws.clear();
    landscape.DrawShore(all, scene_, engine_, pass);
    ASSERT_FALSE(engine_.draws.empty()) << pass;
    for (const GroundMeshDraw& draw : engine_.draws) {
      EXPECT_EQ(draw.material, pass == 2 ? shore.Get() : nullptr);
      // A draw does not name its segment, so its position is cut down to the segment's first cell:
      // dividing by n and multiplying again drops the remainder.
      const LandSegment* segment = landscape.SegmentCache()->Cached(
          static_cast<int>(draw.transform.position.x / 50.0f) / n * n,
          static_cast<int>(draw.transform.position.z / 50.0f) / n * n);
      ASSERT_NE(segment, nullptr);
      bool matched = false;
      for (const SegmentLevel& level : segment->_levels) {
        // Mesh and section range must agree in the same level, so the right mesh drawn with the
        // faces of another pass does not count as a match.
        matched = matched || (level.mesh.Get() == draw.mesh &&
                              level.ranges[static_cast<size_t>(pass)] == std::make_pair(draw.firstSection,
                                                                                        draw.endSection));
      }
      EXPECT_TRUE(matched) << pass;
    }
  }
  // The shore texture repeats every 50 m.
  EXPECT_FLOAT_EQ(shore->texGens[0].uvTransform.orientation(0, 0), 0.02f);
}

}  // namespace
}  // namespace water_drawing_test
