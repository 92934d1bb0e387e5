// Ground clutter generated around the camera: the instances of the
// position maps in each terrain cell, the bending around an entity, and
// the clutter radius and its fade.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "landscape/clutter_cache.h"
#include "landscape/clutter_maps.h"
#include "landscape/ground_clutter.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/scenery.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/landscape/recording_ground_engine.h"
#include "textures/pixel_format.h"
#include "textures/tex_material.h"
#include "tools/model_builder/model_builder.h"

namespace clutter_generation_test {
namespace {

// A 32-bit texture of one colour whose pixels can be read at once.
class ColourTexture final : public Texture {
 public:
  ColourTexture(const char* name, uint32_t argb) : Texture(name), argb_(argb) {}
  int32_t Width() const override { return 4; }
  int32_t Height() const override { return 4; }
  int32_t PixelFormat() const override { return static_cast<int32_t>(PacFormat::ARGB8888); }
  bool FirstLevelReadable() const override { return true; }
  bool ReadFirstLevel(std::vector<uint8_t>& pixels) const override {
    pixels.clear();
    for (int i = 0; i < 16; ++i) {
      for (int shift = 0; shift < 32; shift += 8) pixels.push_back(static_cast<uint8_t>(argb_ >> shift));
    }
    return true;
  }

 private:
  uint32_t argb_;
};

// A world of 2 x 2 land cells of 40 m with 10 m terrain cells; land cells
// (0, 0) and (1, 0) of one layered material whose mask says layer 0
// everywhere, layer 0 growing one grass type in every 4 m clutter cell.
class ClutterGenerationTest : public vorn::test::LandscapeFixture {
 protected:
  Landscape& GrassWorld() {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(2, 2, 8, 8, 40));
    std::string error;
    grass_ = model_builder::BuildModel(
        R"({"levels": [{"resolution": 1.0, "quads": [{"corners": [[-0.3, 0, 0], [0.3, 0, 0], [0.3, 0.5, 0], [-0.3, 0.5, 0]], "texture": "grass_ca.paa"}]}]})",
        "grass.p3d", error);
    EXPECT_TRUE(grass_) << error;
    GroundClutterType type;
    type.name = InternedString("grass");
    type.shape = grass_;
    type.clutter = new GroundClutter(grass_.Get());
    type.scaleMin = 0.5f;
    type.scaleMax = 1.5f;
    landscape._clutterTypes.push_back(type);
    landscape._clutterGrid = 4.0f;

    material_ = new TexMaterial("field", MaterialType::Default);
    material_->vertexShaderId = TexMaterial::kTerrainVertexShader;
    material_->pixelShaderId = TexMaterial::kTerrainXPixelShader;
    material_->stageCount = 14;
    material_->stages[TexMaterial::kColorStage].texture = new ColourTexture("colour", 0xFF808080u);
    material_->stages[TexMaterial::kLayerMaskStage].texture = new ColourTexture("mask", 0xFF000000u);
    material_->stages[TexMaterial::kLayerMaskStage].transformIndex = 1;
    TexStageTransform& toMask = material_->transforms[1];
    toMask.uvSource = UVSource::WorldPos;
    toMask.transform.SetZero();
    toMask.transform.orientation(0, 0) = 1.0f / 80.0f;
    toMask.transform.orientation(1, 2) = 1.0f / 80.0f;
    material_->stages[3].texture = new ColourTexture("layer0", 0);
    material_->Load();
    Ref<GroundClutterPosMaps> maps(new GroundClutterPosMaps(&landscape.ClutterCache()->PosMaps()));
    maps->slots[0] = new GroundClutterPosMapWithTex(10, 10, 9, {SurfaceClutter{1.0f, InternedString("grass"), 0}});
    material_->customData = maps;

    Scenery& scenery = landscape.GetScenery();
    TerrainTextureEntry field("field");
    field.material = material_;
    scenery._textures.push_back(field);
    scenery._texIndex.Set(0, 0, 1);
    scenery._texIndex.Set(1, 0, 1);
    return landscape;
  }
  void TearDown() override {
    if (material_) material_->customData = nullptr;
    LandscapeFixture::TearDown();
  }

  Ref<LODShape> grass_;
  Ref<TexMaterial> material_;
};

// (position inside the land cell, scale, seed) of every instance of the
// land cell's four by four terrain cells.
std::vector<std::tuple<int, int, int, int32_t>> Pattern(GroundClutterCache& cache, int landX) {
  std::vector<std::tuple<int, int, int, int32_t>> pattern;
  for (int l = 0; l < 4; ++l) {
    for (int o = landX * 4; o < landX * 4 + 4; ++o) {
      const GroundClutterCacheItem* const item = cache.WindowItem(o, l);
      if (item == nullptr) continue;
      for (const std::vector<GroundClutterInfo>& list : item->instances) {
        for (const GroundClutterInfo& info : list) {
          pattern.emplace_back(static_cast<int>(std::lround((info.position.x - 40.0f * landX) * 1000.0f)),
                               static_cast<int>(std::lround(info.position.z * 1000.0f)),
                               static_cast<int>(std::lround(info.scale * 1000.0f)), info.seed);
        }
      }
    }
  }
  std::sort(pattern.begin(), pattern.end());
  return pattern;
}

TEST_F(ClutterGenerationTest, TwoLandCellsOfOneMaterialHoldTheSamePatternEachCandidateOnce) {
  Landscape& landscape = GrassWorld();
  GroundClutterCache& cache = *landscape.ClutterCache();
  ASSERT_TRUE(cache.Calculate(landscape, 0, 0, 1, 0, Vector3(40, 1, 20), 100.0f));
  const auto first = Pattern(cache, 0);
  const auto second = Pattern(cache, 1);
  // Every one of the 10 x 10 clutter cells grows grass, and each candidate
  // lands in exactly one terrain cell.
  EXPECT_EQ(first.size(), 100u);
  EXPECT_EQ(first, second);
  std::vector<int32_t> seeds;
  for (const auto& entry : first) seeds.push_back(std::get<3>(entry));
  std::sort(seeds.begin(), seeds.end());
  EXPECT_EQ(std::unique(seeds.begin(), seeds.end()), seeds.end());
  // Each instance stands inside its own terrain cell, on the flat ground,
  // coloured by the ground under it over its model's colour.
  for (int l = 0; l < 4; ++l) {
    for (int o = 0; o < 8; ++o) {
      const GroundClutterCacheItem* const item = cache.WindowItem(o, l);
      ASSERT_NE(item, nullptr) << o << "," << l;
      for (const std::vector<GroundClutterInfo>& list : item->instances) {
        for (const GroundClutterInfo& info : list) {
          EXPECT_GE(info.position.x, 10.0f * o);
          EXPECT_LT(info.position.x, 10.0f * (o + 1));
          EXPECT_FLOAT_EQ(info.position.y, 0.0f);
          EXPECT_GE(info.scale, 0.5f);
          EXPECT_LE(info.scale, 1.5f);
        }
      }
    }
  }
  ASSERT_EQ(cache.windowTypes.size(), 1u);
  EXPECT_EQ(cache.windowTypes[0], &landscape._clutterTypes[0]);
  // The same rectangle again does nothing; land cells without a material
  // have no items.
  const GroundClutterCacheItem* const kept = cache.WindowItem(0, 0);
  ASSERT_TRUE(cache.Calculate(landscape, 0, 0, 1, 0, Vector3(40, 1, 20), 100.0f));
  EXPECT_EQ(cache.WindowItem(0, 0), kept);
  ASSERT_TRUE(cache.Calculate(landscape, 0, 0, 1, 1, Vector3(40, 1, 20), 100.0f));
  EXPECT_EQ(cache.WindowItem(0, 0), kept);
  EXPECT_EQ(cache.WindowItem(0, 5), nullptr);
}

TEST_F(ClutterGenerationTest, AFullBendHoldsAndAStrongPushIsCutToFullStrength) {
  Landscape& landscape = GrassWorld();
  landscape._clutterTypes[0].bendStart = 0.0f;
  GroundClutterCache& cache = *landscape.ClutterCache();
  ASSERT_TRUE(cache.Calculate(landscape, 0, 0, 0, 0, Vector3(20, 1, 20), 100.0f));
  GroundClutterCacheItem* const item = cache.WindowItem(1, 1);
  ASSERT_NE(item, nullptr);
  ASSERT_FALSE(item->instances.empty());
  ASSERT_FALSE(item->instances[0].empty());
  GroundClutterInfo& target = item->instances[0][0];
  const Vector3 at = target.position;
  float pushX = 4.0f;
  float pushZ = 3.0f;
  float strength = 0.5f;
  int asked = 0;
  const ClutterBendQuery push = [&](const GroundClutterInfo&, float& bx, float& bz, float& s) {
    ++asked;
    bx = pushX;
    bz = pushZ;
    s = strength;
    return true;
  };
  cache.Flatten(push, at, 0.01f, 10.0f, 100.0f);
  EXPECT_EQ(asked, 1);
  EXPECT_NEAR(std::hypot(target.bend[0], target.bend[1]), 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(target.bend[0], 2.4f);
  EXPECT_FLOAT_EQ(target.bendTime, 100.0f);
  // A weaker push within 9.9 s is not even asked about.
  pushX = 1.0f;
  pushZ = 0.0f;
  cache.Flatten(push, at, 0.01f, 10.0f, 109.0f);
  EXPECT_EQ(asked, 1);
  EXPECT_FLOAT_EQ(target.bendTime, 100.0f);
  // Later it is, and only a full-strength one renews the bend's time.
  cache.Flatten(push, at, 0.01f, 10.0f, 111.0f);
  EXPECT_EQ(asked, 2);
  EXPECT_FLOAT_EQ(target.bendTime, 100.0f);
  strength = 1.0f;
  cache.Flatten(push, at, 0.01f, 10.0f, 112.0f);
  EXPECT_FLOAT_EQ(target.bendTime, 112.0f);
  EXPECT_FLOAT_EQ(target.bend[0], 2.4f);
  // A type whose bending starts above the instance's scale is left alone.
  landscape._clutterTypes[0].bendStart = 10.0f;
  cache.Flatten(push, at, 0.01f, 10.0f, 200.0f);
  EXPECT_EQ(asked, 3);
}

// A world that answers only its terrain detail grid.
class GridWorld final : public LandscapeWorld {
 public:
  explicit GridWorld(float grid) : grid_(grid) {}
  float TerrainGrid() const override { return grid_; }

 private:
  float grid_;
};

TEST_F(ClutterGenerationTest, TheRadiusFollowsTheDetailGridAndFadesWithSpeedAndHeight) {
  Landscape& landscape = NewLandscape();
  landscape._clutterDist = 50.0f;
  const struct {
    float grid;
    Vector3 position;
    Vector3 velocity;
    float radius;
  } cases[] = {
      {50.0f, {10, 1, 10}, {}, 0.0f},
      {49.0f, {10, 1, 10}, {}, 0.0f},
      {12.5f, {10, 1, 10}, {}, 50.0f},
      {6.25f, {10, 1, 10}, {}, 50.0f * 1.4142135f},
      {12.5f, {10, 1, 10}, {47.5f, 30.0f, 0}, 25.0f},
      {12.5f, {10, 1, 10}, {0, 0, 76.0f}, 0.0f},
      // Half the radius up the fade begins; at 1.2 times it nothing is left.
      {12.5f, {10, 60, 10}, {}, 0.0f},
      {12.5f, {10, 42.5f, 10}, {}, 25.0f},
  };
  for (const auto& c : cases) {
    const GridWorld world(c.grid);
    landscape.SetWorld(&world);
    EXPECT_NEAR(landscape.ClutterRadiusFor(c.position, c.velocity), c.radius, 1e-3f) << c.grid << " " << c.position.y;
  }
  landscape.SetWorld(nullptr);
  // Without a window the radius is the far distance.
  EXPECT_FLOAT_EQ(landscape.GetClutterRadius(), landscape._clutterFarDist);
}

// A world that sees clutter and records each bending of it asked for.
class BendingWorld final : public LandscapeWorld {
 public:
  float TerrainGrid() const override { return 12.5f; }
  void BendClutter(GroundClutterCache& cache, Landscape& landscape, const Vector3& camera, float radius,
                   float cellSize, float now) const override {
    bends.push_back({&cache, &landscape, camera, radius, cellSize, now, cache.valid, cache.WindowRect().Empty()});
  }
  struct Bend {
    GroundClutterCache* cache;
    Landscape* landscape;
    Vector3 camera;
    float radius, cellSize, now;
    bool cacheValid, windowEmpty;
  };
  mutable std::vector<Bend> bends;
};

TEST_F(ClutterGenerationTest, TheFramePreparationHasTheWorldBendTheFilledWindow) {
  Landscape& landscape = GrassWorld();
  landscape._clutterDist = 50.0f;
  BendingWorld world;
  landscape.SetWorld(&world);
  vorn::test::RecordingGroundScene scene;
  scene.camera = Vector3(40, 1, 20);
  scene.now = 321.5f;
  landscape.PrepareGroundClutter(scene);
  ASSERT_EQ(world.bends.size(), 1u);
  const BendingWorld::Bend& bend = world.bends[0];
  EXPECT_EQ(bend.cache, landscape.ClutterCache());
  EXPECT_EQ(bend.landscape, &landscape);
  EXPECT_EQ(bend.camera, scene.camera);
  EXPECT_FLOAT_EQ(bend.radius, 50.0f);
  EXPECT_FLOAT_EQ(bend.cellSize, landscape.GetScenery()._terrainGrid);
  EXPECT_FLOAT_EQ(bend.now, 321.5f);
  EXPECT_TRUE(bend.cacheValid);
  EXPECT_FALSE(bend.windowEmpty);
  // High above the ground the radius fades to nothing: no window, no bending.
  world.bends.clear();
  scene.camera.y = 100.0f;
  landscape.PrepareGroundClutter(scene);
  EXPECT_TRUE(world.bends.empty());
  landscape.SetWorld(nullptr);
}

}  // namespace
}  // namespace clutter_generation_test
