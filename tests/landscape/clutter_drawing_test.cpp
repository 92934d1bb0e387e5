// The clutter of a view drawn into a recording engine: the quality the
// face budget allows, which instances are seen and how faded, the
// batches, and the rain's splashes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "core/jobs/job_manager.h"
#include "landscape/clutter_cache.h"
#include "landscape/ground_drawing.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/landscape/recording_ground_engine.h"
#include "tools/model_builder/model_builder.h"

namespace clutter_drawing_test {
namespace {

using vorn::test::RecordingGroundEngine;
using vorn::test::RecordingGroundScene;

// Each pair of budgets one apart straddles a limit: 174999 still gives 3 and 175000 gives 2, so a
// limit belongs to the larger budget. The numbers are small enough to be exact in a float, so such
// neighbours stay distinct.
TEST(ClutterQuality, TheFaceBudgetSetsHowManyLevelsAreSkipped) {
  const struct {
    float budget;
    int quality;
  } cases[] = {{100000, 3}, {174999, 3}, {175000, 2}, {249999, 2}, {250000, 1}, {449999, 1}, {450000, 0}};
  for (const auto& c : cases) EXPECT_EQ(ClutterQuality(c.budget), c.quality) << c.budget;
}

class ClutterDrawingTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    // 16 land cells of 50 m make 800 m, over which 64 terrain cells are 12.5 m each, four to a
    // land cell side. Window relies on this four.
    ASSERT_TRUE(landscape_->SetDimensions(16, 16, 64, 64, 50.0f));
    std::string error;
    shape_ = model_builder::BuildModel(
        R"({"levels": [{"resolution": 1, "boxes": [{"min": [-0.1, 0, -0.1], "max": [0.1, 0.4, 0.1]}]}]})",
        "grass.p3d", error);
    ASSERT_TRUE(shape_) << error;
    GroundClutterType type;
    type.shape = shape_;
    type.clutter = new GroundClutter(shape_.Get());
    type.nearDist = 10;
    type.farDist = 40;
    // The type must be the only one and stay at index 0: Window stores a pointer to this element
    // in the cache, which would dangle if the vector grew afterwards.
    landscape_->_clutterTypes.clear();
    landscape_->_clutterTypes.push_back(type);
    // 105 / 12.5 = 8.4 puts the camera in terrain cell (8, 8), the one cell that Window fills, and
    // in land cell (2, 2).
    scene_.camera = Vector3(105, 2, 105);
    scene_.direction = Vector3(1, 0, 0);
  }

  // One terrain cell beside the camera holds the instances at the
  // distances, their random byte 3 as given.
  void Window(const std::vector<std::pair<float, uint8_t>>& instances) {
    GroundClutterCache& cache = *landscape_->ClutterCache();
    const GroundClutterType* type = &landscape_->_clutterTypes[0];
    // A test may call this repeatedly with the same rectangle, so the items of the earlier call go
    // first and the callback builds new ones.
    cache.Flush();
    // The rectangle counts land cells and the callback terrain cells, four to a side, so land
    // cells 0 to 5 take in terrain cell 8.
    cache.MoveWindow(GridRect{0, 0, 5, 5}, 4, [&](int x, int z) -> Ref<GroundClutterCacheItem> {
      if (x != 8 || z != 8) return nullptr;
      Ref<GroundClutterCacheItem> item(new GroundClutterCacheItem(x, z));
      // The item's types and instances run in parallel: the list at index i holds the instances of
      // the type at index i.
      item->types.push_back(type);
      item->instances.emplace_back();
      for (const auto& [distance, byte3] : instances) {
        GroundClutterInfo info;
        // Instances lie along the view direction at the camera's height, so the distance to the
        // camera is just the x offset. One at 40 m stands far outside the 12.5 m cell that holds
        // it.
        info.position = scene_.camera + Vector3(distance, 0, 0);
        info.sheared = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        info.random[3] = byte3;
        item->instances.back().push_back(info);
      }
      item->SetBounds();
      return item;
    });
    // These fields are set by hand because no Calculate call runs here. The 50 m radius matches
    // the numbers in the fade test, and quality 0 skips no levels.
    cache.windowTypes = {type};
    cache.valid = true;
    cache.clutterRadius = 50;
    cache.quality = 0;
  }
  std::vector<float> DrawnAlphas() const {
    std::vector<float> alphas;
    for (const ClutterInstancesDraw& draw : engine_.clutter) {
      for (const ClutterDrawInstance& instance : draw.instances) alphas.push_back(instance.colour.a);
    }
    return alphas;
  }

  Landscape* landscape_ = nullptr;
  Ref<LODShape> shape_;
  RecordingGroundScene scene_;
  RecordingGroundEngine engine_;
};

// Expected alphas are traced by hand, so a change to the fade or to the lowest drawn alpha shows
// up here first.
TEST_F(ClutterDrawingTest, AnInstanceIsSeenOutToItsShareOfTheRadiusAndFadesBeforeIt) {
  // nearDist 10 and farDist 40 of a 50 m radius: byte 0 is seen to 10 m,
  // byte 255 to 40 m.
  const struct {
    float distance;
    uint8_t byte3;
    bool drawn;
    // The values fit a linear fade over the outer half of an instance's range. With 0.1 m left of
    // 10 m that is 0.1 / 5 = 0.02, with 0.1 m left of 40 m it is 0.1 / 20 = 0.005, and 5 m of 10 m
    // is still 1. At 39.93 m only 0.07 / 20 = 0.0035 is left and nothing is drawn, so the cut lies
    // between 0.0035 and 0.005.
    float alpha;
  } cases[] = {
      {9.9f, 0, true, 0.02f},     {10.1f, 0, false, 0},      {39.9f, 255, true, 0.005f},
      {40.1f, 255, false, 0},     {39.97f, 255, false, 0},   {39.93f, 255, false, 0},
      {5.0f, 0, true, 1.0f},
  };
  for (const auto& c : cases) {
    engine_.clutter.clear();
    Window({{c.distance, c.byte3}});
    // FLT_MAX lifts the distance limit, leaving each instance's own range to decide.
    landscape_->DrawGroundClutter(scene_, engine_, FLT_MAX);
    const std::vector<float> alphas = DrawnAlphas();
    ASSERT_EQ(alphas.size(), c.drawn ? 1u : 0u) << c.distance;
    if (c.drawn) {
      EXPECT_NEAR(alphas[0], c.alpha, 0.001f) << c.distance;
    }
  }
}

TEST_F(ClutterDrawingTest, TheDepthPassHandsItsClutterFlagToEveryBatch) {
  Window({{5.0f, 255}, {6.0f, 255}});
  engine_.clutterInDepth = true;
  for (const bool flag : {true, false}) {
    engine_.clutter.clear();
    landscape_->PrimeDepthBuffer(scene_, engine_, 0, false, flag, true);
    // Without this check the loop below would pass on an empty recording.
    ASSERT_FALSE(engine_.clutter.empty()) << flag;
    for (const ClutterInstancesDraw& draw : engine_.clutter) EXPECT_EQ(draw.clutterFlag, flag);
  }
  // The scene draw's clutter never carries it.
  engine_.clutter.clear();
  landscape_->DrawGroundClutter(scene_, engine_, FLT_MAX);
  ASSERT_FALSE(engine_.clutter.empty());
  for (const ClutterInstancesDraw& draw : engine_.clutter) EXPECT_FALSE(draw.clutterFlag);
}

TEST_F(ClutterDrawingTest, InstancesGoOutInBatchesOf128InOneJobPerLandCell) {
  TheJobManager().Init(4);
  // All 300 instances share one spot and one type, so only the batch size can split them: 128 +
  // 128 + 44.
  std::vector<std::pair<float, uint8_t>> many(300, {5.0f, 255});
  Window(many);
  landscape_->DrawGroundClutter(scene_, engine_, FLT_MAX);
  std::vector<size_t> batches;
  for (const ClutterInstancesDraw& draw : engine_.clutter) batches.push_back(draw.instances.size());
  // Sorting keeps the check independent of the order in which the batches were recorded.
  std::sort(batches.begin(), batches.end());
  EXPECT_EQ(batches, (std::vector<size_t>{44, 128, 128}));
  for (const ClutterInstancesDraw& draw : engine_.clutter) {
    EXPECT_EQ(draw.object, landscape_->_clutterTypes[0].clutter.Get());
    EXPECT_EQ(draw.clipFlags, 63u);
  }
  // The 3 x 3 land cells around the camera, each a job with a context.
  EXPECT_TRUE(engine_.Logged("parallel 9"));
  // The instances belong to a single land cell, so the other eight jobs have nothing to draw and
  // still end their contexts.
  EXPECT_EQ(engine_.endedContexts.size(), 9u);
  EXPECT_FALSE(engine_.requestedLevels.empty());

  // With the drawing-mode flag the same is drawn in one context.
  engine_.clutter.clear();
  engine_.drawingMode = true;
  landscape_->DrawGroundClutter(scene_, engine_, FLT_MAX);
  size_t total = 0;
  for (const ClutterInstancesDraw& draw : engine_.clutter) {
    total += draw.instances.size();
    EXPECT_EQ(draw.context, engine_.openedContext);
  }
  EXPECT_EQ(total, 300u);
  // A distance limit below the instances draws none.
  engine_.clutter.clear();
  landscape_->DrawGroundClutter(scene_, engine_, 4.0f);
  EXPECT_TRUE(engine_.clutter.empty());
}

class RainyWeather final : public Weather {
 public:
  // Reads the public field, so a test changes the rain between two draws without installing
  // another weather.
  float Rain() const override { return rain; }
  float rain = 0;
};

TEST_F(ClutterDrawingTest, RainSplashesNeedEnoughRainAndStayWithinTenMetres) {
  Ref<RainyWeather> weather(new RainyWeather);
  landscape_->InstallWeather(weather);
  landscape_->_rainClutterShape = shape_;
  landscape_->_rainClutter = new GroundClutter(shape_.Get());
  scene_.now = 12.5f;
  // A little rain is not enough: 0.06 must draw nothing at all, not just fainter drops.
  weather->rain = 0.06f;
  landscape_->DrawRainClutter(scene_, engine_);
  EXPECT_TRUE(engine_.clutter.empty());

  weather->rain = 1.0f;
  landscape_->DrawRainClutter(scene_, engine_);
  // The check also guards the reference below, which reads the first batch.
  ASSERT_EQ(engine_.clutter.size(), 1u);
  const std::vector<ClutterDrawInstance>& drops = engine_.clutter[0].instances;
  EXPECT_FALSE(drops.empty());
  for (const ClutterDrawInstance& drop : drops) {
    EXPECT_LT(drop.position.Distance(scene_.camera), 10.0f);
    EXPECT_GE(drop.colour.a, 0.01f);
    EXPECT_LE(drop.colour.a, 0.8f);
  }
  // A clock of decades: the drops' rounds wrap instead of overflowing
  // (single precision leaves no phase to show by then).
  engine_.clutter.clear();
  // 3.0e9 lies beyond the range of a signed 32-bit integer, and floats of that size are 256 apart.
  scene_.now = 3.0e9f;
  landscape_->DrawRainClutter(scene_, engine_);
  // Whether any drop is visible at such a time is left open, so no batch or one batch both pass.
  EXPECT_LE(engine_.clutter.size(), 1u);
}

}  // namespace
}  // namespace clutter_drawing_test
