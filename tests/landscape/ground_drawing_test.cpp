// The ground of one view drawn into a recording engine: which segments
// are fetched and drawn, in which order and with which sections, the
// deep-water floor, the shadow cascades, the depth-only pass, the heat
// haze and the light points.

#include "landscape/ground_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "core/jobs/job_manager.h"
#include "landscape/land_cache.h"
#include "landscape/landscape.h"
#include "landscape/sky_drawing.h"
#include "landscape/weather.h"
#include "objects/object_variants.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/landscape/recording_ground_engine.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/model_builder.h"

namespace ground_drawing_test {
namespace {

using vorn::test::RecordingGroundEngine;
using vorn::test::RecordingGroundScene;

// Each test builds its terrain on a landscape from the base fixture, hands scene_ and engine_ to a
// draw call, then reads back what they recorded. The base's TearDown destroys the landscapes
// before these members go, so the recorders outlive what was drawn into them.
class GroundDrawingTest : public vorn::test::LandscapeFixture {
 protected:
  // 32 land cells of 50 m, 4 terrain points each, heights by land cell.
  Landscape& Terrain(const std::function<float(int, int)>& heightOfCell) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(32, 32, 128, 128, 50.0f));
    // Integer division gives the four terrain points of a land cell one height: points 0 to 3 take
    // cell 0, points 4 to 7 take cell 1. Each land cell is a plateau, with a step to its
    // neighbour.
    for (int z = 0; z < 128; ++z) {
      for (int x = 0; x < 128; ++x) landscape.GetScenery().SetHeight(x, z, heightOfCell(x / 4, z / 4));
    }
    // Runs once the grid and its heights are in place; the tests ask for the segment size only
    // after this.
    landscape.ConfigureSegmentCache(true);
    // The whole land is in view unless a test narrows this rectangle.
    scene_.visible = GridRect{0, 0, 32, 32};
    return landscape;
  }
  GridRect All(const Landscape& landscape) const {
    const int n = landscape.GetSegmentSize();
    // Rounds 32 up to whole segments, so that a last segment lying only partly on the land is
    // included: with segments of 12 cells, 43 / 12 * 12 gives 36.
    return GridRect{0, 0, (32 + n - 1) / n * n, (32 + n - 1) / n * n};
  }
  // The first corner of each drawn terrain mesh's segment, in draw order.
  std::vector<std::pair<int, int>> DrawnSegments(const Landscape& landscape) const {
    std::vector<std::pair<int, int>> corners;
    const int n = landscape.GetSegmentSize();
    for (const GroundMeshDraw& draw : engine_.draws) {
      const Vector3 centre = draw.transform.position;
      // Dividing by 50 m gives the land cell, and / n * n rounds it down to the segment's corner:
      // 300 m with n = 12 is cell 6, corner 0. This holds for positions at or above zero, since
      // the cast truncates towards zero.
      corners.emplace_back(static_cast<int>(centre.x / 50.0f) / n * n, static_cast<int>(centre.z / 50.0f) / n * n);
    }
    return corners;
  }

  vorn::test::BufferingModelEngine buffers_;
  RecordingGroundScene scene_;
  RecordingGroundEngine engine_;
  // Catches the log text that the heat haze test looks for.
  vorn::test::RecordingFrameFunctions recorder_;
};

TEST_F(GroundDrawingTest, DeepSegmentsAreNeitherFetchedNorDrawnUnlessTheCameraIsUnderWater) {
  // The first segment (12 cells a side without a World) lies 30 m under
  // the sea, the rest at 5 m.
  Landscape& landscape = Terrain([](int x, int z) { return x < 12 && z < 12 ? -30.0f : 5.0f; });
  // The height function above spells out 12 cells, so with another lattice the deep patch would no
  // longer be exactly one segment.
  ASSERT_EQ(landscape.GetSegmentSize(), 12);
  const GridRect all = All(landscape);
  // The last two arguments are the shadow and depth flags, as the table in the merged sections
  // test names them.
  landscape.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  const std::vector<std::pair<int, int>> drawn = DrawnSegments(landscape);
  EXPECT_FALSE(drawn.empty());
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::make_pair(0, 0)), 0);
  // A missing cache entry shows that the segment was not even made, which the count of draws alone
  // could not tell.
  EXPECT_EQ(landscape.SegmentCache()->Cached(0, 0), nullptr);

  // Only the draws are forgotten. The cache keeps its segments, so the change of underWater is
  // what brings the deep one in.
  engine_.draws.clear();
  scene_.underWater = true;
  landscape.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  const std::vector<std::pair<int, int>> under = DrawnSegments(landscape);
  EXPECT_EQ(std::count(under.begin(), under.end(), std::make_pair(0, 0)), 1);
  EXPECT_NE(landscape.SegmentCache()->Cached(0, 0), nullptr);
}

TEST_F(GroundDrawingTest, TheDeepWaterFloorIsAFlatBowlAtTheCameraTwentyMetresUnderTheSea) {
  Landscape& landscape = Terrain([](int, int) { return 5.0f; });
  // A base other than zero shows that the floor follows the sea: 2 - 20 gives the -18 expected
  // below.
  landscape._seaLevelBase = 2.0f;
  scene_.camera = Vector3(300, 40, 700);
  scene_.farDistance = 3000;
  landscape.DrawDeepWaterFloor(scene_, engine_);
  landscape.DrawDeepWaterFloor(scene_, engine_);
  ASSERT_EQ(engine_.draws.size(), 2u);
  EXPECT_EQ(engine_.draws[0].mesh, engine_.draws[1].mesh);  // built once
  const GroundMeshDraw& draw = engine_.draws[0];
  const Shape& floor = *draw.mesh;
  EXPECT_EQ(floor.VertexCount(), 41 * 41);
  // 41 vertices a side enclose 40 by 40 squares of two triangles each, 3200 faces.
  EXPECT_EQ(floor.FaceCount(), 2 * 40 * 40);
  EXPECT_EQ(floor.Sections().Size(), 1);
  ASSERT_TRUE(floor.Sections()[0].material);
  EXPECT_FLOAT_EQ(floor.Sections()[0].material->ambient.b, 0.1f);
  EXPECT_NE(floor.VertexBuffer(), nullptr);
  ASSERT_FALSE(buffers_.kinds.empty());
  EXPECT_EQ(buffers_.kinds.back(), 4);
  // The rim is 0.01 x its distance from the centre below the middle.
  const AutoArray<Vector3>& positions = floor.Data()->positions;
  // Vertex 0 is a corner at distance sqrt(2) in mesh units, and index 20 + 41 * 20 = 840 is the
  // middle of the 1681 vertices. Scaled by the far distance of 3000, the corner lies about 42 m
  // below the middle.
  EXPECT_FLOAT_EQ(positions[0].y, -0.01f * std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(positions[20 + 41 * 20].y, 0.0f);
  // Only x and z come from the camera; its height of 40 has no part in the result.
  EXPECT_EQ(draw.transform.position, Vector3(300, -18, 700));
  EXPECT_FLOAT_EQ(draw.transform.orientation(0, 0), 3000.0f);
  EXPECT_FLOAT_EQ(draw.transform.orientation(1, 1), 3000.0f);
  EXPECT_TRUE(draw.lights.empty());
  EXPECT_EQ(draw.clipFlags, 63u);
}

TEST_F(GroundDrawingTest, MicroJobsRecordTheSegmentsInTheOrderTheyAreDrawnAtOnceNearestFirst) {
  Landscape& landscape = Terrain([](int x, int z) { return static_cast<float>(x + z); });
  const GridRect all = All(landscape);
  scene_.camera = Vector3(10, 60, 10);
  scene_.direction = Vector3(1, 0, 0.3f);
  landscape.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  const std::vector<std::pair<int, int>> direct = DrawnSegments(landscape);
  // With too few segments almost any order would pass the sorted check below.
  ASSERT_GT(direct.size(), 3u);
  // Context -1 marks a draw made outside a job. With micro jobs the same field holds the job's
  // index, which the second half of the test sorts by.
  for (const GroundMeshDraw& draw : engine_.draws) EXPECT_EQ(draw.context, -1);
  EXPECT_TRUE(engine_.Logged("end direct"));
  // Looking along +x mostly: x is the outer axis, both ascending.
  EXPECT_EQ(direct.front(), std::make_pair(0, 0));
  // Pairs compare by x first and then by z, which is the walk with x as the outer axis: (0, 0),
  // (0, 12), then (12, 0).
  EXPECT_TRUE(std::is_sorted(direct.begin(), direct.end()));

  TheJobManager().Init(4);
  engine_.draws.clear();
  scene_.microJobs = true;
  // The call is the same as before apart from microJobs, so a difference in the segments can come
  // only from the way they are recorded.
  landscape.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  const std::vector<std::pair<int, int>> recorded = DrawnSegments(landscape);
  ASSERT_EQ(recorded.size(), direct.size());
  // Each job records into its own context: by job index the order is the
  // direct one.
  std::map<int32_t, std::pair<int, int>> byJob;
  // The jobs may add their draws in any order, and the map sorts them by index. Two draws in one
  // context would overwrite each other and leave the list shorter than the direct one, so the
  // comparison also shows that each job draws one segment.
  for (size_t i = 0; i < engine_.draws.size(); ++i) byJob[engine_.draws[i].context] = recorded[i];
  std::vector<std::pair<int, int>> ordered;
  for (const auto& [job, corner] : byJob) ordered.push_back(corner);
  EXPECT_EQ(ordered, direct);
  EXPECT_EQ(engine_.endedContexts.size(), direct.size());
  EXPECT_TRUE(engine_.Logged("parallel " + std::to_string(direct.size())));
  EXPECT_TRUE(engine_.Logged("end parallel"));
}

TEST_F(GroundDrawingTest, SegmentsAreWalkedAlongTheCamerasLargerDirectionFirst) {
  // At size 8 this is two columns by three rows, so swapping the axes changes the sequence.
  const GridRect rect{0, 0, 16, 24};
  const struct {
    // The component with the larger magnitude is the outer axis and each sign sets the direction
    // along its own axis. For (0.2, 0, -1) z runs 16, 8, 0 on the outside while x ascends inside.
    // A zero direction puts z outside, with both ascending.
    Vector3 direction;
    std::vector<std::pair<int, int>> order;
  } cases[] = {
      {Vector3(1, 0, 0.5f), {{0, 0}, {0, 8}, {0, 16}, {8, 0}, {8, 8}, {8, 16}}},
      {Vector3(-1, 0, 0.5f), {{8, 0}, {8, 8}, {8, 16}, {0, 0}, {0, 8}, {0, 16}}},
      {Vector3(0.2f, 0, -1), {{0, 16}, {8, 16}, {0, 8}, {8, 8}, {0, 0}, {8, 0}}},
      {Vector3(0, 0, 0), {{0, 0}, {8, 0}, {0, 8}, {8, 8}, {0, 16}, {8, 16}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> walked;
    SegmentOrder(rect, 8, c.direction).ForEach([&](int x, int z) { walked.emplace_back(x, z); });
    EXPECT_EQ(walked, c.order) << c.direction.x << " " << c.direction.z;
  }
}

TEST_F(GroundDrawingTest, MergedSectionsServeFarAndDepthPassesAndCellSectionsTheRest) {
  Landscape& landscape = Terrain([](int, int) { return 5.0f; });
  const int n = landscape.GetSegmentSize();
  // Narrowed to a single segment, so that each DrawGround below yields one draw to examine.
  scene_.visible = GridRect{0, 0, n, n};
  const GridRect one{0, 0, n, n};
  landscape.DrawGround(one, GridRect{}, scene_, engine_, false, false);
  ASSERT_EQ(engine_.draws.size(), 1u);
  LandSegment& segment = *landscape.SegmentCache()->Cached(0, 0);
  // Finds the level that was drawn by its mesh pointer. The loop has no other end, so it relies on
  // the drawn mesh belonging to this cached segment.
  int level = 0;
  while (segment._levels[static_cast<size_t>(level)].mesh.Get() != engine_.draws[0].mesh) ++level;
  // A reference, because the ranges written through it below must be seen by the next DrawGround.
  SegmentLevel& drawn = segment._levels[static_cast<size_t>(level)];
  const std::pair<int32_t, int32_t> cells = drawn.Range(SegmentRange::kTerrain);

  const struct {
    // The merged range is expected only when it exists and the pass is a shadow or a depth one;
    // having it is not enough for an ordinary pass, nor is the pass enough without it.
    bool withMerged;
    bool shadow;
    bool depth;
    bool merged;  // drawn with the merged range
  } cases[] = {
      {false, false, false, false}, {false, true, false, false}, {false, false, true, false},
      {true, false, false, false},  {true, true, false, true},   {true, false, true, true},
  };
  for (const auto& c : cases) {
    // Ranges are half open. If the cells were {0, 4}, the merged range would be {4, 5}, one
    // section behind them, or the empty {4, 4} when the case has none.
    drawn.Range(SegmentRange::kTerrainMaterials) = c.withMerged ? std::make_pair(cells.second, cells.second + 1)
                                                                : std::make_pair(cells.second, cells.second);
    engine_.draws.clear();
    landscape.DrawGround(one, GridRect{}, scene_, engine_, c.shadow, c.depth);
    ASSERT_EQ(engine_.draws.size(), 1u);
    const GroundMeshDraw& draw = engine_.draws[0];
    const std::pair<int32_t, int32_t> expected = c.merged ? drawn.Range(SegmentRange::kTerrainMaterials) : cells;
    EXPECT_EQ(std::make_pair(draw.firstSection, draw.endSection), expected)
        << c.withMerged << c.shadow << c.depth;
    EXPECT_FLOAT_EQ(draw.parameters[0], 36000.0f);
    EXPECT_FLOAT_EQ(draw.parameters[1], 90000.0f);
    EXPECT_EQ(draw.clipFlags, 63u);
  }
}

TEST_F(GroundDrawingTest, RoadsAreMadeOnlyWithinTheDetailDistance) {
  Landscape& landscape = Terrain([](int, int) { return 5.0f; });
  scene_.camera = Vector3(10, 10, 10);
  landscape.DrawGround(All(landscape), GridRect{}, scene_, engine_, false, false);
  const float detail = landscape.DetailDistance();
  // The land is 32 * 50 = 1600 m a side and the camera stands in its corner, so this leaves
  // segments beyond the detail distance.
  ASSERT_LT(detail, 1500.0f);
  const int n = landscape.GetSegmentSize();
  int near = 0;
  int far = 0;
  for (int z = 0; z < 32; z += n) {
    for (int x = 0; x < 32; x += n) {
      const LandSegment* const segment = landscape.SegmentCache()->Cached(x, z);
      // The far segments must be cached as well: the distance withholds their roads, not their
      // terrain.
      ASSERT_NE(segment, nullptr);
      const float d = LandCache::DistanceToSegment(50, scene_.camera, 1, segment->_rect);
      bool roads = false;
      // A road made at one level is enough, whichever level the draw chose.
      for (const SegmentLevel& level : segment->_levels) roads = roads || level.roadDone;
      // Segments in the last metre before the limit are checked neither way, so rounding cannot
      // decide the result.
      if (d + 1.0f < detail) {
        EXPECT_TRUE(roads) << x << " " << z;
        ++near;
      } else if (d > detail) {
        EXPECT_FALSE(roads) << x << " " << z;
        ++far;
      }
    }
  }
  // Without both counts the loop could pass having checked only one side of the limit.
  EXPECT_GT(near, 0);
  EXPECT_GT(far, 0);
}

// The density stays writable after installation, so one landscape can be drawn under several
// rains.
class RainyWeather final : public Weather {
 public:
  float RainDensity() const override { return density; }
  float density = 0;
};

TEST_F(GroundDrawingTest, TheShadowMapSplitsIntoThirdsAndRainAddsAFifthRange) {
  Landscape& landscape = NewLandscape();
  Ref<RainyWeather> weather(new RainyWeather);
  landscape.InstallWeather(weather);
  scene_.shadowDistance = 2700;
  engine_.rainShadow = true;
  const struct {
    // The step lies between the last two rows: 0.001 still counts as no rain, 0.002 adds the
    // range.
    float density;
    size_t ranges;
  } cases[] = {{0.0f, 4}, {0.001f, 4}, {0.002f, 5}};
  for (const auto& c : cases) {
    weather->density = c.density;
    engine_.ranges.clear();
    landscape.DrawRectShadowBuffer(scene_, engine_);
    ASSERT_EQ(engine_.ranges.size(), c.ranges) << c.density;
    // Each limit is a third of the next one: 2700, 900, 300, 100. A range starts where the one
    // before it ends, leaving no gap in the shadows.
    const float expected[4][2] = {{0, 100}, {100, 300}, {300, 900}, {900, 2700}};
    for (int i = 0; i < 4; ++i) {
      // Ranges are drawn from the nearest outwards while cascade numbers run the other way: 0 to
      // 100 m is cascade 3 and 900 to 2700 m is cascade 0.
      EXPECT_EQ(engine_.ranges[static_cast<size_t>(i)].cascade, 3 - i);
      EXPECT_NEAR(engine_.ranges[static_cast<size_t>(i)].nearLimit, expected[i][0], 1e-3f);
      EXPECT_NEAR(engine_.ranges[static_cast<size_t>(i)].farLimit, expected[i][1], 1e-3f);
      // The flag belongs to the farthest sun range and stays there even when the rain range
      // follows it.
      EXPECT_EQ(engine_.ranges[static_cast<size_t>(i)].last, i == 3);
    }
    if (c.ranges == 5) {
      EXPECT_EQ(engine_.ranges[4].cascade, 4);
    }
  }
  engine_.shadowBuffer = false;
  engine_.rainShadow = false;
  engine_.ranges.clear();
  landscape.DrawRectShadowBuffer(scene_, engine_);
  EXPECT_TRUE(engine_.ranges.empty());
  EXPECT_TRUE(engine_.Logged("no shadow buffer"));
}

TEST_F(GroundDrawingTest, TheDepthPassCoversAtLeastAHundredMetresWithTheMergedMaterials) {
  Landscape& landscape = Terrain([](int, int) { return 5.0f; });
  for (const float shadow : {30.0f, 300.0f}) {
    scene_.shadowDistance = shadow;
    scene_.rectDistances.clear();
    engine_.log.clear();
    // Ties clutter to the second round only, so its log line is expected both absent and present.
    engine_.clutterInDepth = shadow > 100.0f;
    const GridRect rect = landscape.PrimeDepthBuffer(scene_, engine_, 0, false, false, true);
    ASSERT_FALSE(scene_.rectDistances.empty());
    // A shadow distance of 30 is raised to 100, while 300 is kept.
    EXPECT_FLOAT_EQ(scene_.rectDistances[0], std::max(shadow, 100.0f));
    EXPECT_EQ(rect.xBeg % landscape.GetSegmentSize(), 0);
    EXPECT_EQ(rect.xEnd % landscape.GetSegmentSize(), 0);
    const std::vector<std::string> begin(engine_.log.begin(), engine_.log.begin() + 4);
    EXPECT_EQ(begin, (std::vector<std::string>{"depth setting", "begin depth 0", "primed", "bias"}));
    EXPECT_EQ(engine_.log.back(), "end depth");
    EXPECT_EQ(engine_.Logged("end clutter"), engine_.clutterInDepth);
  }
}

TEST_F(GroundDrawingTest, HeatHazeNeedsItsNoiseTexture) {
  Landscape& landscape = NewLandscape();
  landscape.DrawHeatHazeEffect(scene_, engine_);
  EXPECT_TRUE(engine_.log.empty());  // no haze this frame

  scene_.heatHaze = true;
  landscape.DrawHeatHazeEffect(scene_, engine_);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::LstF,
                                 "Landscape::DrawHeatHazeEffect() failed, no HeatHazeNoiseTexture"));
  EXPECT_TRUE(engine_.log.empty());

  engine_.hazeNoise = LoadTexture("data\\noise.paa");
  // With the texture there but the effect not ready, the setup is tried and nothing follows it.
  // Priming has to be absent too, or it would be left without its unpriming.
  engine_.postEffectReady = false;
  landscape.DrawHeatHazeEffect(scene_, engine_);
  EXPECT_EQ(engine_.log, std::vector<std::string>{"set up 44"});

  engine_.log.clear();
  engine_.postEffectReady = true;
  landscape.DrawHeatHazeEffect(scene_, engine_);
  EXPECT_EQ(engine_.log, (std::vector<std::string>{"set up 44", "primed", "post effect 44", "unprimed"}));
}

TEST_F(GroundDrawingTest, ALightsPointIsTheSkysPointModelAtThePositionSizedByThePointScale) {
  Landscape& landscape = NewLandscape();
  landscape.DrawPoint(engine_, 0, Vector3(1, 2, 3), 4, Color(1, 0.5f, 0.25f, 0.1f), 7);
  EXPECT_TRUE(engine_.points.empty());  // no point model

  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": 1, "boxes": [{"min": [0, 0, 0], "max": [2, 2, 2]}]}]})", "point.p3d", error);
  ASSERT_TRUE(model) << error;
  CreationRecord record;
  record.objectId = -1;
  landscape._pointObject = new ObjectPlain(model.Get(), record);
  landscape.DrawPoint(engine_, 1, Vector3(1, 2, 3), 4, Color(1, 0.5f, 0.25f, 0.1f), 7);
  ASSERT_EQ(engine_.points.size(), 1u);
  const GroundPointDraw& point = engine_.points[0];
  // The drawn position is moved by the model's bounding centre, so it is not simply the point
  // passed in.
  EXPECT_EQ(point.transform.position, Vector3(1, 2, 3) + model->boundingCenter);
  EXPECT_EQ(point.transform.orientation, kIdentityMatrix4.orientation);
  EXPECT_FLOAT_EQ(point.emission[3], 2.0f);
  EXPECT_FLOAT_EQ(point.colour[1], 0.5f);
  // The colour's own alpha of 0.1 is replaced by 1, while the green above passes through
  // unchanged.
  EXPECT_FLOAT_EQ(point.colour[3], 1.0f);
  EXPECT_EQ(point.pass, 1);
  EXPECT_EQ(point.clipFlags, 61u);
  EXPECT_FLOAT_EQ(point.value, 7.0f);
}


class FixedSkyScene final : public SkyScene {
 public:
  Vector3 CameraPosition() const override { return {100, 50, 100}; }
  SkyLighting Lighting() const override { return {}; }
  GridRect VisibleRect(float, float) const override { return {}; }
};

TEST_F(GroundDrawingTest, AViewDrawsGroundSkyFloorShoreAndSeaInItsFixedOrder) {
  // Heights run from -10 to 21 m along x, so the view holds a coast with both sea bed and dry
  // land.
  Landscape& landscape = Terrain([](int x, int) { return static_cast<float>(x) - 10.0f; });
  FixedSkyScene sky;
  SkyEngine skyEngine;
  scene_.camera = Vector3(500, 30, 500);
  landscape.Draw(scene_, engine_, sky, skyEngine, GridRect{}, 0);
  EXPECT_EQ(scene_.events, (std::vector<std::string>{"pass 0", "prepare", "between"}));
  ASSERT_FALSE(engine_.log.empty());
  EXPECT_EQ(engine_.log.front(), "light " + std::to_string(0.75f * 0.8f));
  EXPECT_EQ(engine_.log.back(), "end view");
  // The world's debug shapes come last, after the sea and the rain.
  ASSERT_GE(engine_.log.size(), 2u);
  EXPECT_EQ(engine_.log[engine_.log.size() - 2], "debug shapes");
  // Ground, then the floor, then shore and sea after the update.
  const auto at = [&](const std::string& line) {
    // A line that is missing gets the index one past the end, so an absent "end direct" fails the
    // comparison below.
    return std::find(engine_.log.begin(), engine_.log.end(), line) - engine_.log.begin();
  };
  EXPECT_LT(at("end direct"), at("sea 9"));
  const auto floorDraws = [&] {
    // The floor goes through the same draw list as the segments and is told apart by its mesh
    // pointer.
    return std::count_if(engine_.draws.begin(), engine_.draws.end(),
                         [&](const GroundMeshDraw& draw) { return draw.mesh == landscape._deepWaterFloor.Get(); });
  };
  EXPECT_EQ(floorDraws(), 1);

  // A secondary pass prepares nothing and draws no shore; under water no
  // floor.
  engine_.draws.clear();
  engine_.log.clear();
  scene_.events.clear();
  scene_.primary = false;
  scene_.underWater = true;
  landscape.Draw(scene_, engine_, sky, skyEngine, GridRect{}, 1);
  EXPECT_EQ(scene_.events, (std::vector<std::string>{"pass 1", "between"}));
  EXPECT_EQ(floorDraws(), 0);
  EXPECT_TRUE(engine_.Logged("debug shapes"));

  // A declined view without objects draws nothing.
  engine_.log.clear();
  // The scene is still the secondary, underwater one; the decline alone must keep the log empty.
  engine_.declinesView = true;
  landscape.Draw(scene_, engine_, sky, skyEngine, GridRect{}, 0);
  EXPECT_TRUE(engine_.log.empty());
}

}  // namespace
}  // namespace ground_drawing_test
