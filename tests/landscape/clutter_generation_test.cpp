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

#include "entities/clutter_press.h"
#include "landscape/clutter_cache.h"
#include "landscape/clutter_maps.h"
#include "landscape/ground_clutter.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/scenery.h"
#include "objects/object.h"
#include "tests/landscape/colour_texture.h"
#include "tests/landscape/recording_ground_engine.h"
#include "tests/landscape/roadway_fixture.h"
#include "textures/pixel_format.h"
#include "textures/surface_info.h"
#include "textures/tex_material.h"
#include "tools/model_builder/model_builder.h"

namespace clutter_generation_test {
namespace {

using vorn::test::ColourTexture;

// A world of 2 x 2 land cells of 40 m with 10 m terrain cells; land cells
// (0, 0) and (1, 0) of one layered material whose mask says layer 0
// everywhere, layer 0 growing one grass type in every 4 m clutter cell.
class ClutterGenerationTest : public vorn::test::RoadwayFixture {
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

    material_ = new TexMaterial(MaterialRequest("field"), true);
    material_->vertexShaderID = VertexShaderID::Terrain;
    material_->pixelShaderID = PixelShaderID::TerrainX;
    material_->lastStage = 14;
    material_->stages[TexMaterial::kColorStage].texture = new ColourTexture("colour", 0xFF808080u);
    material_->stages[TexMaterial::kLayerMaskStage].texture = new ColourTexture("mask", 0xFF000000u);
    material_->stages[TexMaterial::kLayerMaskStage].texGen = 1;
    TexGenInfo& toMask = material_->texGens[1];
    toMask.uvSource = UVSource::WorldPos;
    toMask.uvTransform.SetZero();
    toMask.uvTransform.orientation(0, 0) = 1.0f / 80.0f;
    toMask.uvTransform.orientation(1, 2) = 1.0f / 80.0f;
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
  // Denser clutter of one size: a clutter cell of 0.5 m (80 a land cell
  // side) and grass of scale 1 reaching half its width from its origin.
  void DenseGrass(Landscape& landscape, float halfWidth) {
    std::string error;
    const std::string w = std::to_string(halfWidth);
    grass_ = model_builder::BuildModel(R"({"levels": [{"resolution": 1.0, "quads": [{"corners": [[-)" + w + R"(, 0, 0], [)" +
                                           w + R"(, 0, 0], [)" + w + R"(, 0.5, 0], [-)" + w +
                                           R"(, 0.5, 0]], "texture": "grass_ca.paa"}]}]})",
                                       "grass.p3d", error);
    ASSERT_TRUE(grass_) << error;
    GroundClutterType& type = landscape._clutterTypes[0];
    type.shape = grass_;
    type.clutter = new GroundClutter(grass_.Get());
    type.scaleMin = 1.0f;
    type.scaleMax = 1.0f;
    landscape._clutterGrid = 0.5f;
    auto* const maps = dynamic_cast<GroundClutterPosMaps*>(material_->customData.Get());
    ASSERT_NE(maps, nullptr);
    maps->slots[0] = new GroundClutterPosMapWithTex(80, 80, 9, {SurfaceClutter{1.0f, InternedString("grass"), 0}});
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

// The instances of one terrain cell, in the order they were generated.
std::vector<GroundClutterInfo> CellInstances(const GroundClutterCache& cache, int o, int l) {
  std::vector<GroundClutterInfo> all;
  const GroundClutterCacheItem* const item = cache.WindowItem(o, l);
  if (item == nullptr) return all;
  for (const std::vector<GroundClutterInfo>& list : item->instances) all.insert(all.end(), list.begin(), list.end());
  return all;
}

TEST_F(ClutterGenerationTest, OnARidgeInstancesWideEnoughForTheFoldAreMovedOntoTheirOwnSide) {
  // A fold along x = 40 m (the terrain line between cells 3 and 4), of
  // slope s on each side: a ridge for s > 0, a valley for s < 0. The two
  // sides meet at cos = (1 - s^2) / (1 + s^2); an instance of radius rho
  // is moved off an edge where that is below 1 - (0.1 / rho)^2 (at most
  // cos 15 degrees), and only across a ridge.
  const struct {
    float rho;
    float slope;
    bool moved;
  } cases[] = {
      {0.3f, 0.5f, true},    // a fold of 53 degrees against a limit of 27
      {0.3f, 0.1f, false},   // 11 degrees
      {0.1f, 0.5f, false},   // no limit left at all: t = 0 ...
      {0.1f, 2.0f, true},    // ... unless the sides meet beyond 90 degrees
      {0.3f, -1.0f, false},  // a valley holds its instances
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rho " << c.rho << " slope " << c.slope);
    Landscape& landscape = GrassWorld();
    DenseGrass(landscape, c.rho);
    GroundClutterCache& cache = *landscape.ClutterCache();
    ASSERT_TRUE(cache.Calculate(landscape, 0, 0, 1, 0, Vector3(40, 1, 20), 100.0f));
    // Rows 1 and 2 only: their neighbours above and below lie in the grid.
    std::vector<GroundClutterInfo> flat[2][2];
    for (int side = 0; side < 2; ++side) {
      for (int row = 0; row < 2; ++row) flat[side][row] = CellInstances(cache, 3 + side, 1 + row);
    }
    for (int z = 0; z < 8; ++z) {
      for (int x = 0; x < 8; ++x) {
        landscape.GetScenery().SetHeight(x, z, -c.slope * 10.0f * static_cast<float>(std::abs(x - 4)));
      }
    }
    cache.Flush();
    ASSERT_TRUE(cache.Calculate(landscape, 0, 0, 1, 0, Vector3(40, 1, 20), 100.0f));
    int moved = 0;
    for (int side = 0; side < 2; ++side) {
      for (int row = 0; row < 2; ++row) {
        const int o = 3 + side;
        const std::vector<GroundClutterInfo> folded = CellInstances(cache, o, 1 + row);
        ASSERT_EQ(folded.size(), flat[side][row].size());
        ASSERT_FALSE(folded.empty());
        for (size_t i = 0; i < folded.size(); ++i) {
          const GroundClutterInfo& before = flat[side][row][i];
          const GroundClutterInfo& after = folded[i];
          ASSERT_EQ(after.seed, before.seed);
          ASSERT_NEAR(after.radius, c.rho, 1e-5f);
          // Only across the fold: never along it.
          EXPECT_FLOAT_EQ(after.position.z, before.position.z);
          const float x = before.position.x - 10.0f * static_cast<float>(o);
          // Cell 3 has the fold on its right edge, cell 4 on its left.
          const float kept = side == 0 ? std::min(x, 10.0f - after.radius) : std::max(x, after.radius);
          const float expected = c.moved ? kept : x;
          EXPECT_NEAR(after.position.x - 10.0f * static_cast<float>(o), expected, 1e-4f) << o << " " << i;
          if (std::fabs(expected - x) > 1e-4f) ++moved;
          // Still on the terrain, on its own side of the fold.
          EXPECT_NEAR(after.position.y, -c.slope * std::fabs(after.position.x - 40.0f), 1e-3f);
          EXPECT_FLOAT_EQ(after.slopeX, side == 0 ? c.slope : -c.slope);
        }
      }
    }
    // The dense grid puts instances within reach of the fold on both sides.
    if (c.moved) {
      EXPECT_GT(moved, 8);
    }
  }
}

// A surface that says how much terrain clutter grows on it.
class ClutterSurface final : public Texture {
 public:
  explicit ClutterSurface(float factor) : Texture("roadway_surface") {
    info_.name = "roadway_surface";
    info_.terrainClutterFactor = factor;
  }
  const SurfaceInfo* Surface() const override { return &info_; }

 private:
  SurfaceInfo info_;
};

TEST_F(ClutterGenerationTest, ARoadwayDropsTheClutterUnderItUnlessItsSurfaceGrowsSome) {
  // A 6 m square of roadway over terrain cell (1, 1), raised above the
  // flat ground; a deck more than 1.5 m up is not over the candidates.
  const struct {
    float height;
    float factor;
    bool kept;
  } cases[] = {
      {0.5f, 0.0f, false},
      {0.5f, 0.5f, true},
      {0.5f, -1.0f, false},
      {3.0f, 0.0f, true},
  };
  const auto under = [](const GroundClutterInfo& info) {
    return info.position.x > 12.0f && info.position.x < 18.0f && info.position.z > 12.0f && info.position.z < 18.0f;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " factor " << c.factor);
    Landscape& landscape = GrassWorld();
    DenseGrass(landscape, 0.3f);
    GroundClutterCache& cache = *landscape.ClutterCache();
    ASSERT_TRUE(cache.Calculate(landscape, 0, 0, 1, 0, Vector3(40, 1, 20), 100.0f));
    const std::vector<GroundClutterInfo> open = CellInstances(cache, 1, 1);
    const long openUnder = std::count_if(open.begin(), open.end(), under);
    ASSERT_GT(openUnder, 50);

    const Ref<LODShape> slab = QuadModel(-3, -3, 3, 3, c.height, "test\\slab.p3d");
    const Ref<Texture> surface(new ClutterSurface(c.factor));
    SetRoadwaySurface(*slab, surface.Get());
    const Ref<TexMaterial> material(new TexMaterial(MaterialRequest("slab"), true));
    slab->LevelShape(slab->roadwayLevel)->Sections()[0].material = material;
    const Ref<Object> placed = Place(landscape, *slab, Vector3(15, 0, 15));
    cache.Flush();
    ASSERT_TRUE(cache.Calculate(landscape, 0, 0, 1, 0, Vector3(40, 1, 20), 100.0f));
    const std::vector<GroundClutterInfo> covered = CellInstances(cache, 1, 1);
    EXPECT_EQ(std::count_if(covered.begin(), covered.end(), under), c.kept ? openUnder : 0);
    // Beside the slab nothing changes.
    EXPECT_EQ(covered.size() - std::count_if(covered.begin(), covered.end(), under), open.size() - openUnder);
  }
}

// A character that walks through the grass: its push through the bending
// walk of the cache.
TEST_F(ClutterGenerationTest, ACharacterBendsTheGrassAroundItAwayFromItself) {
  Landscape& landscape = GrassWorld();
  DenseGrass(landscape, 0.1f);
  landscape._clutterTypes[0].bendStart = 0.0f;
  GroundClutterCache& cache = *landscape.ClutterCache();
  const Vector3 camera(20, 1.7f, 18);
  ASSERT_TRUE(cache.Calculate(landscape, 0, 0, 0, 0, camera, 100.0f));
  const CharacterClutterBody body{Vector3(20, 0.3f, 20), Vector3(0, 0, 1), Vector3(1, 0, 0), 1.0f};
  Vector3 point;
  const float reach = CharacterClutterReach(body.aimPoint, camera, 50.0f, point);
  ASSERT_FLOAT_EQ(reach, 3.0f);
  const ClutterBendQuery push = [&body](const GroundClutterInfo& instance, float& x, float& z, float& strength) {
    strength = CharacterClutterPush(x, z, instance.position, instance.radius, body);
    return true;
  };
  cache.Flatten(push, point, reach, 10.0f, 50.0f);
  int bent = 0;
  for (int l = 0; l < 4; ++l) {
    for (int o = 0; o < 4; ++o) {
      for (const GroundClutterInfo& info : CellInstances(cache, o, l)) {
        const Vector3 away = info.position - body.aimPoint;
        const float length = std::hypot(info.bend[0], info.bend[1]);
        if (away.Size() > 1.0f + info.radius) {
          // Beyond the push radius: untouched.
          EXPECT_FLOAT_EQ(length, 0.0f);
          continue;
        }
        if (length == 0.0f) continue;
        ++bent;
        // Away from the body, cut to 3 m.
        EXPECT_LE(length, 3.0f + 1e-4f);
        EXPECT_GT(info.bend[0] * away.x + info.bend[1] * away.z, 0.0f);
        EXPECT_FLOAT_EQ(info.bendTime, 50.0f);
      }
    }
  }
  EXPECT_GE(bent, 4);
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
