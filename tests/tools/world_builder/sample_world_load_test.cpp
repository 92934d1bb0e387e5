#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "landscape/land_cache.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "models/frame_duration_predictor.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "objects/object.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/tex_material.h"
#include "textures/texture_header_manager.h"
#include "textures/texture_source_pac.h"

namespace sample_world_load_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

class SampleWorldLoadTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    // Materials read before without the bank would be revived as they were.
    GetMaterialBank().FreeAll();
    std::string path = VORN_SAMPLE_WORLD_BANK;
    path.erase(path.size() - 4);  // the bank is opened without ".pbo"
    bank_ = new QFBank();
    ASSERT_TRUE(bank_->OpenBankFile(path.c_str(), nullptr, nullptr)) << path;
    ASSERT_TRUE(bank_->LoadHeaders());
    banksWereEnabled_ = BanksEnabled();
    SetBanksEnabled(true);
    AddBank(bank_.Get());
    const std::string text =
        "class CfgWorlds { class SampleIsland { worldName = \"sampleisland\\sampleisland.wrp\"; }; };";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(config_.ParseStream(in), LSOK);
  }
  void TearDown() override {
    if (structures_ != nullptr) RemoveBank(structures_.Get());
    RemoveBank(bank_.Get());
    SetBanksEnabled(banksWereEnabled_);
    LandscapeFixture::TearDown();
  }
  const ParamEntry* WorldClass() {
    const ParamEntryPtr worlds = config_.FindEntry("CfgWorlds");
    const ParamEntryPtr world = worlds ? worlds->FindEntry("SampleIsland") : ParamEntryPtr();
    return world ? &*world : nullptr;
  }

  // The sample's structures bank, which holds the world's models.
  void AddStructuresBank() {
    std::string path = VORN_SAMPLE_WORLD_BANK;
    path = path.substr(0, path.find_last_of('/') + 1) + "structures";
    const Ref<QFBank> structures(new QFBank());
    ASSERT_TRUE(structures->OpenBankFile(path.c_str(), nullptr, nullptr)) << path;
    ASSERT_TRUE(structures->LoadHeaders());
    AddBank(structures.Get());
    structures_ = structures;
  }

  // Each terrain material's colour map lies in the world's bank, a DXT1
  // (the sand's LZO-packed, 128 wide) whose header the bank's
  // "texHeaders.bin" answers as the file does.
  static void ExpectTerrainTexturesInTheBank(const Scenery& scenery) {
    const char* const names[] = {"", "sampleisland\\data\\grass_co.paa",
                                 "sampleisland\\data\\sand_co.paa"};
    const int16_t widths[] = {0, 64, 128};
    TextureHeaderManager headers;
    ASSERT_TRUE(
        headers.Load("sampleisland\\data\\texHeaders.bin", true, true, "sampleisland\\data\\"));
    EXPECT_TRUE(headers.CheckFiles());
    for (size_t i = 1; i < 3; ++i) {
      const Ref<Texture>& texture = scenery._textures[i].material->stages[0].texture;
      ASSERT_NE(texture, nullptr) << i;
      EXPECT_STREQ(texture->GetName().CStr(), names[i]);
      TextureSourcePac source;
      source.SetName(names[i]);
      PacLevelMem levels[10];
      TextureHeaders().SetEnabled(false);
      const bool scanned = source.Init(levels, 10);
      TextureHeaders().SetEnabled(true);
      ASSERT_TRUE(scanned) << names[i];
      EXPECT_EQ(source.GetFormat(), PacFormat::DXT1) << names[i];
      EXPECT_EQ(levels[0].width, widths[i]) << names[i];
      const TextureHeader* const header = headers.FindTexture(names[i]);
      ASSERT_NE(header, nullptr) << names[i];
      EXPECT_EQ(header->format, static_cast<int32_t>(PacFormat::DXT1)) << names[i];
      EXPECT_EQ(header->mipCount, source.GetMipmapCount()) << names[i];
      ASSERT_FALSE(header->levels.empty()) << names[i];
      EXPECT_EQ(header->levels[0].width, levels[0].width) << names[i];
      EXPECT_EQ(header->levels[0].height, levels[0].height) << names[i];
    }
  }

  Ref<QFBank> bank_;
  Ref<QFBank> structures_;
  bool banksWereEnabled_ = false;
  ParamFile config_;
};

TEST_F(SampleWorldLoadTest, TheSampleIslandLoadsFromItsBankWithItsObjectsLeftInTheFile) {
  Landscape& island = NewLandscape();
  RecordingFrameFunctions recorder;
  ASSERT_NE(WorldClass(), nullptr);
  ASSERT_EQ(island.LoadWorld("sampleisland\\sampleisland.wrp", WorldClass()), 0);
  const Scenery& scenery = island.GetScenery();
  EXPECT_EQ(scenery._landRange, 16);
  EXPECT_EQ(scenery._terrainRange, 128);
  // The plateau the description levels at 20 m around the house.
  EXPECT_EQ(island.SurfaceY(560.0f, 320.0f), 20.0f);
  EXPECT_EQ(island.SurfaceY(575.0f, 335.0f), 20.0f);
  ASSERT_TRUE(island.ObjectsOnDemand());
  // The sample asks no cell to be there from the start.
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(island._objectGrid.Get(x, z), nullptr) << x << "," << z;
  }
  // Its terrain materials are named records of the material bank.
  ASSERT_EQ(scenery._textures.size(), 3u);
  EXPECT_EQ(scenery._textures[0].material, nullptr);
  ASSERT_NE(scenery._textures[1].material, nullptr);
  EXPECT_STREQ(scenery._textures[1].material->GetName().CStr(), "sampleisland\\data\\grass.qwmat");
  // Read from the bank, each with its surface.
  const char* const surfaces[] = {"", "#grass", "#sand"};
  for (size_t i = 1; i < 3; ++i) {
    TexMaterial& material = *scenery._textures[i].material;
    material.Load();
    EXPECT_EQ(material.LoadState(), TexMaterial::kLoaded) << i;
    ASSERT_NE(material.GetSurfaceInfo(), nullptr) << i;
    EXPECT_STREQ(material.GetSurfaceInfo()->name.CStr(), surfaces[i]);
  }
  ExpectTerrainTexturesInTheBank(scenery);
  EXPECT_FALSE(recorder.Contains(Slot::LstF, "Cannot load material file"));
  EXPECT_FALSE(recorder.Contains(Slot::LstF, "load failed"));
  for (const Slot slot : {Slot::LstF, Slot::ErrF, Slot::ErrorMessage, Slot::Warning}) {
    EXPECT_FALSE(recorder.Contains(slot, "kvmpas"));
    EXPECT_FALSE(recorder.Contains(slot, "Cannot load world"));
  }
  // The house's cell is read when first used.
  const auto [x, z] = island.ObjectCellOf(Vector3(560.0f, 20.0f, 320.0f));
  const ObjectListRef cell = island.UseObjects(x, z, 0);
  ASSERT_FALSE(cell.IsNull());
  EXPECT_GE(cell->Size(), 1u);
}

// The road piece and the bridge deck 5 m above it, with their models from
// the sample's structures bank.
TEST_F(SampleWorldLoadTest, OverTheBridgeAPointFindsTheDeckOrTheRoadByItsHeight) {
  AddStructuresBank();
  if (HasFatalFailure()) return;
  {
    Landscape& island = NewLandscape();
    ASSERT_EQ(island.LoadWorld("sampleisland\\sampleisland.wrp", WorldClass()), 0);
    const float ground = island.SurfaceY(381.0f, 471.0f);
    const auto [cellX, cellZ] = island.ObjectCellOf(Vector3(381.0f, 0.0f, 471.0f));
    const ObjectListRef cell = island.UseObjects(cellX, cellZ, 0);
    ASSERT_FALSE(cell.IsNull());
    const Object* road = nullptr;
    const float low =
        island.RoadSurfaceY(Vector3(381, ground + 1.0f, 471), nullptr, nullptr, nullptr, 0, &road, nullptr);
    ASSERT_NE(road, nullptr);
    EXPECT_NE(std::string(road->GetShape()->name.CStr()).find("road_piece"), std::string::npos);
    EXPECT_NEAR(low, ground, 0.3f);
    const Object* deck = nullptr;
    const float high =
        island.RoadSurfaceY(Vector3(381, low + 6.0f, 471), nullptr, nullptr, nullptr, 0, &deck, nullptr);
    ASSERT_NE(deck, nullptr);
    EXPECT_NE(std::string(deck->GetShape()->name.CStr()).find("bridge_deck"), std::string::npos);
    EXPECT_NEAR(high, low + 5.0f, 0.3f);
    // Far from both the surface is the terrain's, and over open ground there
    // is no roadway.
    EXPECT_EQ(island.RoadSurfaceY(Vector3(100, 50, 100), nullptr, nullptr, nullptr, 0, nullptr, nullptr),
              island.SurfaceY(100, 100));
    EXPECT_EQ(island.RoadSurfaceYwoutWater(Vector3(100, 50, 100), 0.0f, 0), -3.4028235e38f);
  }
}

// The cell flags mark the bridge's cell, so a world just loaded finds the
// deck before anything asked for the cell's objects.
TEST_F(SampleWorldLoadTest, AFreshlyLoadedWorldFindsTheBridgeDeckInACellNotYetRead) {
  AddStructuresBank();
  if (HasFatalFailure()) return;
  {
    Landscape& island = NewLandscape();
    ASSERT_EQ(island.LoadWorld("sampleisland\\sampleisland.wrp", WorldClass()), 0);
    const auto [cellX, cellZ] = island.ObjectCellOf(Vector3(381.0f, 0.0f, 471.0f));
    ASSERT_EQ(island._objectGrid.Get(cellX, cellZ), nullptr);
    EXPECT_NE(island.GetScenery()._cellFlags.Get(cellX, cellZ) & 0x4000, 0);
    // The house has a roadway level; a tree's cell and open ground have none.
    const auto [houseX, houseZ] = island.ObjectCellOf(Vector3(560.0f, 20.0f, 320.0f));
    EXPECT_NE(island.GetScenery()._cellFlags.Get(houseX, houseZ) & 0x4000, 0);
    const auto [treeX, treeZ] = island.ObjectCellOf(Vector3(300.0f, 0.0f, 380.0f));
    EXPECT_EQ(island.GetScenery()._cellFlags.Get(treeX, treeZ) & 0x4000, 0);
    EXPECT_EQ(island.GetScenery()._cellFlags.Get(1, 1) & 0x4000, 0);
    const float ground = island.SurfaceY(381.0f, 471.0f);
    const Object* deck = nullptr;
    const float high =
        island.RoadSurfaceY(Vector3(381, ground + 7.0f, 471), nullptr, nullptr, nullptr, 0, &deck, nullptr);
    ASSERT_NE(deck, nullptr);
    EXPECT_NE(std::string(deck->GetShape()->name.CStr()).find("bridge_deck"), std::string::npos);
    EXPECT_NEAR(high, ground + 5.0f, 0.4f);
  }
}

// A shot through the house on the plateau meets one of its wall
// components; across the ridge the terrain hides a target from the eye
// and from a shot alike, before any object is looked at.
TEST_F(SampleWorldLoadTest, AShotThroughTheHouseMeetsAWallAndTheRidgeHidesWhatLiesBehindIt) {
  AddStructuresBank();
  if (HasFatalFailure()) return;
  {
    Landscape& island = NewLandscape();
    ASSERT_EQ(island.LoadWorld("sampleisland\\sampleisland.wrp", WorldClass()), 0);
    const auto [x, z] = island.ObjectCellOf(Vector3(560.0f, 20.0f, 320.0f));
    const ObjectListRef cell = island.UseObjects(x, z, 0);
    ASSERT_FALSE(cell.IsNull());
    const Object* house = nullptr;
    for (size_t i = 0; i < cell->Size(); ++i) {
      const LODShape* const shape = cell->At(i)->GetShape();
      if (shape != nullptr && std::string(shape->name.CStr()).find("house_small") != std::string::npos) {
        house = cell->At(i);
      }
    }
    ASSERT_NE(house, nullptr);
    const Vector3 at = house->GetVisualState().Position();
    CollisionBuffer hits;
    island.ObjectCollisionLine(0.0f, hits, Landscape::FilterNone(), at + Vector3(-30.0f, 1.5f, 0.0f),
                               at + Vector3(30.0f, 1.5f, 0.0f), 0.0f, IntersectionLevel::Geom,
                               IntersectionLevel::None, line_collision_flags::kFirstHit);
    ASSERT_GE(hits.Size(), 1);
    EXPECT_EQ(hits[0].object, house);
    EXPECT_GE(hits[0].component, 0);
    EXPECT_LT(hits[0].position.x, at.x);

    // Either side of the ridge's middle, 1.5 m above the ground.
    const auto above = [&](float px, float pz) { return Vector3(px, island.SurfaceY(px, pz) + 1.5f, pz); };
    const Vector3 west = above(267.0f, 479.0f);
    const Vector3 east = above(393.0f, 381.0f);
    EXPECT_EQ(island.Visible(0.0f, west, east, 1.0f, nullptr, nullptr, IntersectionLevel::View, true), 0.0f);
    EXPECT_EQ(island.Visible(0.0f, west, east, 1.0f, nullptr, nullptr, IntersectionLevel::Fire, false), 0.0f);
    // Along the plateau nothing stands between two points near each other.
    EXPECT_GT(island.Visible(0.0f, above(540.0f, 300.0f), above(545.0f, 300.0f), 1.0f, nullptr, nullptr,
                             IntersectionLevel::View, false),
              0.9f);
  }
}

TEST_F(SampleWorldLoadTest, AWorldThatDoesNotOpenOrIsRefusedCannotBeLoaded) {
  // Missing, and names outside the data root, which are not opened.
  const struct {
    const char* name;
  } cases[] = {{"sampleisland\\missing.wrp"}, {"..\\sampleisland\\sampleisland.wrp"}, {"c:\\worlds\\a.wrp"},
               {"\\sampleisland\\sampleisland.wrp"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Landscape& island = NewLandscape();
    RecordingFrameFunctions recorder;
    EXPECT_EQ(island.LoadWorld(test.name, WorldClass()), 12);
    EXPECT_EQ(recorder.Texts(Slot::ErrorMessage), (std::vector<std::string>{std::string("Cannot load world '") +
                                                                             test.name + "'"}));
  }
}

// The server's preload of 600 m around the plateau: done within a bounded
// number of 8 ms calls, the cells' object lists read, and no terrain
// segment meshed; the same preload with the switch off meshes the
// segments around the position.
TEST_F(SampleWorldLoadTest, APreloadAroundThePlateauIsDoneInBoundedCallsAndMeshesNoSegmentOnTheServer) {
  AddStructuresBank();
  if (HasFatalFailure()) return;
  GetFrameDurationPredictor().Reset(1.0f);
  const Vector3 plateau(560.0f, 20.0f, 320.0f);
  for (const bool server : {true, false}) {
    Landscape& island = NewLandscape();
    ASSERT_EQ(island.LoadWorld("sampleisland\\sampleisland.wrp", WorldClass()), 0);
    island.SetDedicatedServer(server);
    int calls = 0;
    bool done = false;
    while (!done && calls < 400) {
      done = island.PreloadDataAt(plateau, 600.0f, 0.008f, false, 0.0f, false, FLT_MAX, false, nullptr, -1.0f);
      ++calls;
    }
    EXPECT_TRUE(done) << (server ? "server" : "drawing") << " after " << calls << " calls";
    RecordProperty(server ? "server_preload_calls" : "drawing_preload_calls", calls);
    // Every land cell of the 800 m island lies within 600 m of the plateau's
    // rings, and each cell holding records is read.
    const auto [x, z] = island.ObjectCellOf(plateau);
    EXPECT_NE(island._objectGrid.Get(x, z), nullptr);
    const LandCache& cache = *island.SegmentCache();
    if (server) {
      EXPECT_EQ(cache.LandSegments(), 0);
    } else {
      EXPECT_GT(cache.LandSegments(), 0);
      const int size = island.GetSegmentSize();
      const int x0 = LandCache::AlignDown(x, size, 0);
      const int z0 = LandCache::AlignDown(z, size, island.GetSegmentOffsetZ());
      const LandSegment* near = cache.Cached(x0, z0);
      ASSERT_NE(near, nullptr);
      EXPECT_TRUE(near->_levels[0].Generated());
    }
  }
  GetFrameDurationPredictor().Reset(0.0f);
}

}  // namespace sample_world_load_test
