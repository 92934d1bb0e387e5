// The sample island drawn into a recording engine and its clutter
// generated: the ground segments a view fetches and in which order, the
// road meshes within the detail distance, the sea over its water segments,
// and the ground clutter on its terrain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/jobs/job_manager.h"
#include "landscape/clutter_cache.h"
#include "landscape/clutter_maps.h"
#include "landscape/ground_clutter.h"
#include "landscape/land_cache.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/landscape/colour_texture.h"
#include "tests/landscape/recording_ground_engine.h"
#include "textures/pixel_format.h"
#include "textures/tex_material.h"
#include "tools/model_builder/model_builder.h"

namespace sample_world_drawing_test {
namespace {

using vorn::test::RecordingGroundEngine;
using vorn::test::RecordingGroundScene;

using vorn::test::ColourTexture;

class SampleWorldDrawingTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    banksWereEnabled_ = BanksEnabled();
    SetBanksEnabled(true);
    std::string path = VORN_SAMPLE_WORLD_BANK;
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    for (const std::string& name : {path.substr(0, path.size() - 4), folder + "structures"}) {
      const Ref<QFBank> bank(new QFBank());
      ASSERT_TRUE(bank->OpenBankFile(name.c_str(), nullptr, nullptr)) << name;
      ASSERT_TRUE(bank->LoadHeaders());
      AddBank(bank.Get());
      banks_.push_back(bank);
    }
    const std::string text =
        "class CfgWorlds { class SampleIsland { worldName = \"sampleisland\\sampleisland.wrp\"; }; };";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(config_.ParseStream(in), LSOK);
  }
  void TearDown() override {
    if (grassMaterial_) grassMaterial_->customData = nullptr;
    for (const Ref<QFBank>& bank : banks_) RemoveBank(bank.Get());
    SetBanksEnabled(banksWereEnabled_);
    LandscapeFixture::TearDown();
  }

  Landscape& Island() {
    Landscape& island = NewLandscape();
    const ParamEntryPtr world = config_.FindEntry("CfgWorlds")->FindEntry("SampleIsland");
    EXPECT_EQ(island.LoadWorld("sampleisland\\sampleisland.wrp", &*world), 0);
    island.ConfigureSegmentCache(true);
    scene_.visible = GridRect{0, 0, 16, 16};
    return island;
  }
  static GridRect All(const Landscape& island) {
    const int n = island.GetSegmentSize();
    return GridRect{0, 0, (16 + n - 1) / n * n, (16 + n - 1) / n * n};
  }
  // The first land cell of each drawn terrain mesh's segment, in draw
  // order (a segment's road mesh is drawn beside its terrain), with the
  // context it was recorded into.
  std::vector<std::pair<int, int>> DrawnSegments(Landscape& island, std::vector<int32_t>* contexts = nullptr) const {
    std::vector<std::pair<int, int>> corners;
    const int n = island.GetSegmentSize();
    for (const GroundMeshDraw& draw : engine_.draws) {
      const Vector3 centre = draw.transform.position;
      const int x = static_cast<int>(centre.x / 50.0f) / n * n;
      const int z = static_cast<int>(centre.z / 50.0f) / n * n;
      const LandSegment* const segment = island.SegmentCache()->Cached(x, z);
      bool road = false;
      if (segment != nullptr) {
        for (const SegmentLevel& level : segment->_levels) road = road || level.roadMesh.Get() == draw.mesh;
      }
      if (road) continue;
      corners.emplace_back(x, z);
      if (contexts != nullptr) contexts->push_back(draw.context);
    }
    return corners;
  }

  // The island's grass material as a client sees it: one layer mask
  // (layer 0 everywhere) whose layer grows one grass type in every clutter
  // cell of the sample's 1.1 m grid (45 a land cell side). The sand keeps
  // its material without layers.
  void GrowGrass(Landscape& island) {
    std::string error;
    grass_ = model_builder::BuildModel(
        R"({"levels": [{"resolution": 1.0, "quads": [{"corners": [[-0.3, 0, 0], [0.3, 0, 0], [0.3, 0.5, 0], [-0.3, 0.5, 0]], "texture": "grass_ca.paa"}]}]})",
        "grass.p3d", error);
    ASSERT_TRUE(grass_) << error;
    GroundClutterType type;
    type.name = InternedString("grass");
    type.shape = grass_;
    type.clutter = new GroundClutter(grass_.Get());
    type.scaleMin = 0.7f;
    type.scaleMax = 1.1f;
    island._clutterTypes.push_back(type);
    island._clutterGrid = 1.1f;
    grassMaterial_ = new TexMaterial(MaterialRequest("test_grass_layers"), true);
    TexMaterial& material = *grassMaterial_;
    material.vertexShaderID = VertexShaderID::Terrain;
    material.pixelShaderID = PixelShaderID::TerrainX;
    material.lastStage = 14;
    material.stages[TexMaterial::kColorStage].texture = new ColourTexture("colour", 0xFF808080u);
    material.stages[TexMaterial::kLayerMaskStage].texture = new ColourTexture("mask", 0xFF000000u);
    material.stages[TexMaterial::kLayerMaskStage].texGen = 1;
    TexGenInfo& toMask = material.texGens[1];
    toMask.uvSource = UVSource::WorldPos;
    toMask.uvTransform.SetZero();
    toMask.uvTransform.orientation(0, 0) = 1.0f / 800.0f;
    toMask.uvTransform.orientation(1, 2) = 1.0f / 800.0f;
    material.stages[3].texture = new ColourTexture("layer0", 0);
    material.Load();
    Ref<GroundClutterPosMaps> maps(new GroundClutterPosMaps(&island.ClutterCache()->PosMaps()));
    maps->slots[0] = new GroundClutterPosMapWithTex(45, 45, 9, {SurfaceClutter{1.0f, InternedString("grass"), 0}});
    material.customData = maps;
    Scenery& scenery = island.GetScenery();
    ASSERT_EQ(scenery._textures.size(), 3u);
    scenery._textures[1].material = grassMaterial_;
  }

  Ref<LODShape> grass_;
  Ref<TexMaterial> grassMaterial_;
  std::vector<Ref<QFBank>> banks_;
  bool banksWereEnabled_ = false;
  ParamFile config_;
  vorn::test::BufferingModelEngine buffers_;
  RecordingGroundScene scene_;
  RecordingGroundEngine engine_;
};

TEST_F(SampleWorldDrawingTest, TheIslandIsDrawnNearestFirstAlikeWithAndWithoutMicroJobs) {
  Landscape& island = Island();
  const GridRect all = All(island);
  scene_.camera = Vector3(560, 60, 320);  // over the house, looking north-east
  scene_.direction = Vector3(0.3f, -0.2f, 1);
  island.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  const std::vector<std::pair<int, int>> direct = DrawnSegments(island);
  // Nothing of the island lies 20 m under the sea: every segment is drawn once.
  const int n = island.GetSegmentSize();
  const size_t segments = static_cast<size_t>(((16 + n - 1) / n) * ((16 + n - 1) / n));
  ASSERT_EQ(direct.size(), segments);
  std::vector<std::pair<int, int>> sorted = direct;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (const GroundMeshDraw& draw : engine_.draws) EXPECT_EQ(draw.context, -1);
  // The road piece's segment draws its road mesh too.
  EXPECT_EQ(engine_.draws.size(), direct.size() + 1);
  // Looking along +z mostly: z is the outer axis, both ascending.
  EXPECT_EQ(direct.front(), std::make_pair(0, 0));
  EXPECT_TRUE(std::is_sorted(direct.begin(), direct.end(), [](const auto& a, const auto& b) {
    return a.second < b.second || (a.second == b.second && a.first < b.first);
  }));

  TheJobManager().Init(4);
  engine_.draws.clear();
  scene_.microJobs = true;
  island.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  std::vector<int32_t> contexts;
  const std::vector<std::pair<int, int>> recorded = DrawnSegments(island, &contexts);
  ASSERT_EQ(recorded.size(), direct.size());
  // Each job records into its own context: by job index the order is the
  // direct one.
  std::map<int32_t, std::pair<int, int>> byJob;
  for (size_t i = 0; i < recorded.size(); ++i) byJob[contexts[i]] = recorded[i];
  std::vector<std::pair<int, int>> ordered;
  for (const auto& [job, corner] : byJob) ordered.push_back(corner);
  EXPECT_EQ(ordered, direct);
}

TEST_F(SampleWorldDrawingTest, WithTheSeaRaisedTheIslandsLowCornerIsNeitherFetchedNorDrawn) {
  Landscape& island = Island();
  // With the sea 30 m up, the north-eastern segment (its ground at most
  // 5.4 m high) lies more than 20 m under it; the ridge's and the
  // plateau's (20 m) rise above that.
  island._seaLevelBase = 30.0f;
  const GridRect all = All(island);
  const int n = island.GetSegmentSize();
  ASSERT_EQ(all, (GridRect{0, 0, 2 * n, 2 * n}));
  scene_.camera = Vector3(400, 80, 400);
  island.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  std::vector<std::pair<int, int>> drawn = DrawnSegments(island);
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{0, 0}, {0, n}, {n, 0}}));
  EXPECT_EQ(island.SegmentCache()->Cached(n, n), nullptr);
  EXPECT_NE(island.SegmentCache()->Cached(n, 0), nullptr);

  engine_.draws.clear();
  scene_.underWater = true;
  island.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  const std::vector<std::pair<int, int>> under = DrawnSegments(island);
  EXPECT_EQ(under.size(), 4u);
  EXPECT_EQ(std::count(under.begin(), under.end(), std::make_pair(n, n)), 1);
}

TEST_F(SampleWorldDrawingTest, TheRoadPiecesMeshIsBuiltOnlyWithinTheDetailDistance) {
  Landscape& island = Island();
  const GridRect all = All(island);
  const int n = island.GetSegmentSize();
  const int roadX = 380 / 50 / n * n;
  const int roadZ = 470 / 50 / n * n;
  const auto roadFaces = [&]() {
    const LandSegment* const segment = island.SegmentCache()->Cached(roadX, roadZ);
    int faces = 0;
    if (segment == nullptr) return -1;
    for (const SegmentLevel& level : segment->_levels) {
      if (level.roadMesh) faces += level.roadMesh->FaceCount();
    }
    return faces;
  };
  // From far out at sea the road's segment lies beyond the detail distance.
  scene_.camera = Vector3(-1500, 100, -1500);
  scene_.viewDistance = 6000;
  island.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  const LandSegment* const far = island.SegmentCache()->Cached(roadX, roadZ);
  ASSERT_NE(far, nullptr);
  ASSERT_GT(LandCache::DistanceToSegment(50, scene_.camera, 1, far->_rect), island.DetailDistance());
  EXPECT_EQ(roadFaces(), 0);
  // Beside the road it is built, with the road piece's faces.
  scene_.camera = Vector3(375, 30, 465);
  island.DrawGround(all, GridRect{}, scene_, engine_, false, false);
  EXPECT_GT(roadFaces(), 0);
}

TEST_F(SampleWorldDrawingTest, TheSeaIsDrawnOverEveryWaterSegmentOfTheIslandsCoast) {
  Landscape& island = Island();
  const int s = island.GetWaterSegmentSize();
  const GridRect water{0, 0, (16 + s - 1) / s * s, (16 + s - 1) / s * s};
  const size_t segments = static_cast<size_t>((water.xEnd / s) * (water.zEnd / s));
  scene_.camera = Vector3(400, 20, 150);  // over the harbour
  // Each of the island's water segments takes in some of its coast, so
  // its lowest ground lies under the sea.
  for (int z = 0; z < water.zEnd; z += s) {
    for (int x = 0; x < water.xEnd; x += s) EXPECT_LE(island.LowestGroundOfWaterSegment(x, z), 0.0f) << x << "," << z;
  }
  island.DrawOceanWater(water, scene_, engine_);
  EXPECT_EQ(engine_.draws.size(), segments);
  EXPECT_EQ(engine_.waterData, static_cast<int>(segments));
}

TEST_F(SampleWorldDrawingTest, GrassGrowsOnTheIslandsGroundInOnePatternAndNotOnTheSand) {
  Landscape& island = Island();
  GrowGrass(island);
  if (HasFatalFailure()) return;
  GroundClutterCache& cache = *island.ClutterCache();
  const Scenery& scenery = island.GetScenery();
  const int perLand = 1 << (scenery._terrainRangeLog - scenery._landRangeLog);
  const float cell = scenery._terrainGrid;
  // The western coast: sea and sand at x below 100 m, grass inland.
  ASSERT_TRUE(cache.Calculate(island, 0, 6, 5, 9, Vector3(150, 30, 375), 400.0f));
  // Per land cell: the instances relative to the cell corner.
  struct Placed {
    float x, z, scale;
  };
  std::map<std::pair<int, int>, std::map<int32_t, Placed>> patterns;
  int onGrass = 0;
  int sandCells = 0;
  for (int l = 6 * perLand; l < 10 * perLand; ++l) {
    for (int o = 0; o < 6 * perLand; ++o) {
      const GroundClutterCacheItem* const item = cache.WindowItem(o, l);
      const int landX = o / perLand;
      const int landZ = l / perLand;
      const TerrainTextureEntry* const entry = island.GetCellTexture(landZ, landX);
      const bool grass = entry != nullptr && entry->material == grassMaterial_;
      if (!grass) {
        ++sandCells;
        // Sand and the reserved entry grow nothing.
        if (item != nullptr) {
          for (const std::vector<GroundClutterInfo>& list : item->instances) EXPECT_TRUE(list.empty());
        }
        continue;
      }
      ASSERT_NE(item, nullptr) << o << "," << l;
      for (const std::vector<GroundClutterInfo>& list : item->instances) {
        for (const GroundClutterInfo& info : list) {
          ++onGrass;
          // Inside its own terrain cell, standing on the island's ground.
          EXPECT_GE(info.position.x, cell * static_cast<float>(o));
          EXPECT_LT(info.position.x, cell * static_cast<float>(o + 1));
          EXPECT_NEAR(info.position.y, island.SurfaceY(info.position.x, info.position.z), 0.01f)
              << info.position.x << "," << info.position.z;
          const bool added = patterns[{landX, landZ}]
                                 .emplace(info.seed, Placed{info.position.x - 50.0f * static_cast<float>(landX),
                                                            info.position.z - 50.0f * static_cast<float>(landZ),
                                                            info.scale})
                                 .second;
          EXPECT_TRUE(added) << "seed " << info.seed << " twice in land cell " << landX << "," << landZ;
        }
      }
    }
  }
  ASSERT_GT(onGrass, 0);
  EXPECT_GT(sandCells, 0);
  // Every land cell of grass holds the same 45 x 45 candidates with the
  // same scales; only where the ground folds is one moved in, by at most
  // its radius across the fold.
  ASSERT_GE(patterns.size(), 4u);
  const std::map<int32_t, Placed>& first = patterns.begin()->second;
  EXPECT_EQ(first.size(), 45u * 45u);
  int moved = 0;
  for (const auto& [land, pattern] : patterns) {
    ASSERT_EQ(pattern.size(), first.size()) << land.first << "," << land.second;
    for (const auto& [seed, placed] : pattern) {
      const auto same = first.find(seed);
      ASSERT_NE(same, first.end());
      EXPECT_FLOAT_EQ(placed.scale, same->second.scale);
      const float shift = std::hypot(placed.x - same->second.x, placed.z - same->second.z);
      EXPECT_LT(shift, 0.5f) << land.first << "," << land.second << " seed " << seed;
      moved += shift > 1e-3f;
    }
  }
  // The folds are few: nearly all stand where the pattern puts them.
  EXPECT_LT(moved, onGrass / 20);
}

// As the server loads it (materials without mask pixels), nothing on the
// island stands in clutter, even with a clutter type that grows anywhere.
TEST_F(SampleWorldDrawingTest, OnTheServerNothingOfTheIslandStandsInClutter) {
  Landscape& island = Island();
  std::string error;
  const Ref<LODShape> tall = model_builder::BuildModel(
      R"({"levels": [{"resolution": 1.0, "quads": [{"corners": [[-0.3, 0, 0], [0.3, 0, 0], [0.3, 1.5, 0], [-0.3, 1.5, 0]], "texture": "grass_ca.paa"}]}]})",
      "tall_grass.p3d", error);
  ASSERT_TRUE(tall) << error;
  GroundClutterType type;
  type.name = InternedString("grass");
  type.shape = tall;
  type.clutter = new GroundClutter(tall.Get());
  type.scaleMin = 1.0f;
  type.scaleMax = 1.0f;
  island._clutterTypes.push_back(type);
  island._clutterGrid = 1.1f;
  for (float z = 5.0f; z < 800.0f; z += 37.0f) {
    for (float x = 5.0f; x < 800.0f; x += 41.0f) EXPECT_EQ(island.ClutterHeightAt(x, z, {}), 0.0f) << x << "," << z;
  }
}

}  // namespace
}  // namespace sample_world_drawing_test
