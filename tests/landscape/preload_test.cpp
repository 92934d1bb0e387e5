#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/landscape_queue_preload.h"
#include "landscape/landscape_world.h"
#include "landscape/preload.h"
#include "models/frame_duration_predictor.h"
#include "tests/landscape/world_loading_fixture.h"

namespace preload_test {

// A clock that moves on by a step every time it is read.
class SteppingClock final : public PreloadClock {
 public:
  int64_t Ticks() const override { return ticks += step; }
  int64_t TicksPerSecond() const override { return 1000; }
  mutable int64_t ticks = 0;
  int64_t step = 0;
};

// A World whose game time the test sets.
class ClockWorld final : public LandscapeWorld {
 public:
  bool Exists() const override { return true; }
  float ViewDistance() const override { return 2000; }
  float TerrainViewDistance() const override { return 2000; }
  double GameTime() const override { return seconds; }
  double seconds = 0;
};

// A texture that says whether it is ready and notes every question.
class AskedTexture final : public Texture {
 public:
  AskedTexture(const char* name, std::vector<std::string>* asked, bool ready)
      : Texture(name), asked_(asked), ready_(ready) {}
  bool PrepareForDrawing(float, float, float) override {
    if (asked_ != nullptr) asked_->push_back(GetName().CStr());
    return ready_;
  }

 private:
  std::vector<std::string>* asked_;
  bool ready_;
};

TEST(PreloadDistanceTableTest, ObjectsGoToTheNearestSlotOfTheirSquaredDistance) {
  const PreloadDistanceTable& table = PreloadDistanceTable::Instance();
  struct Case {
    float distance;
    int slot;
  };
  // 12 m is slot 1 (the nearest, not the integer part); 1 m is clamped.
  const Case cases[] = {{1, 0}, {10, 0}, {12, 1}, {14.1f, 1}, {20, 2}, {0, 0}, {7241, 19}, {1e6f, 19}};
  for (const Case& c : cases) EXPECT_EQ(table.SlotOf(c.distance * c.distance), c.slot) << c.distance << " m";
  EXPECT_FLOAT_EQ(table.SlotDistance2(0), 100.0f);
  EXPECT_FLOAT_EQ(table.SlotDistance2(2), 400.0f);
  EXPECT_FLOAT_EQ(table.SlotDistance2(4), 1600.0f);
}

TEST(PreloadDataStateTest, RequestsShareAnItemWithin2MetresAndExpireAtTheirDeadline) {
  PreloadDataState state;
  // An unlimited lifetime is the default item, for ever.
  EXPECT_EQ(state.FindItem(Vector3(1, 0, 1), FLT_MAX, 0), &state.DefaultItem());
  EXPECT_EQ(state.FindItem(Vector3(900, 0, 1), FLT_MAX, 2000000000), &state.DefaultItem());
  EXPECT_TRUE(state.Requests().empty());
  PreloadDataStateItem* first = state.FindItem(Vector3(100, 0, 100), 15, 1000);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(state.FindItem(Vector3(101.9f, 0, 100), 15, 1500), first);
  PreloadDataStateItem* other = state.FindItem(Vector3(103, 0, 100), 15, 1500);
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(state.Requests().size(), 2u);
  // The first request's deadline is 16 s: asked then, it is dropped.
  EXPECT_EQ(state.FindItem(Vector3(100, 0, 100), 15, 16000), nullptr);
  EXPECT_EQ(state.Requests().size(), 1u);
  // A completed request goes.
  state.Complete(*other);
  EXPECT_TRUE(state.Requests().empty());
  state.Clear();
  EXPECT_EQ(state.DefaultItem().refreshTime, 0);
}

TEST(PreloadDataStateTest, AnItemIsRecreatedForMovesBeyond5MetresAGrownRadiusOrItsRefreshTime) {
  PreloadDataStateItem item;
  item.centre = Vector3(100, 0, 100);
  item.radius = 200;
  item.refreshTime = 5000;
  struct Case {
    Vector3 centre;
    float radius;
    int32_t now;
    bool recreate;
  };
  const Case cases[] = {
      {{104.9f, 0, 100}, 200, 0, false}, {{105.1f, 0, 100}, 200, 0, true}, {{100, 0, 100}, 205, 0, false},
      {{100, 0, 100}, 205.1f, 0, true},  {{100, 0, 100}, 100, 4999, false}, {{100, 0, 100}, 200, 5000, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(item.NeedsRecreate(c.centre, c.radius, c.now), c.recreate)
        << c.centre.x << " radius " << c.radius << " at " << c.now;
  }
}

class PreloadTest : public vorn::test::WorldLoadingFixture {
 protected:
  void SetUp() override {
    WorldLoadingFixture::SetUp();
    previousWorld_ = InstallLandscapeWorld(&world_);
    GetFrameDurationPredictor().Reset(1.0f);
  }
  void TearDown() override {
    GetFrameDurationPredictor().Reset(0.0f);
    InstallLandscapeWorld(previousWorld_);
    WorldLoadingFixture::TearDown();
  }
  // The fixture's world with an object in twelve more cells.
  Landscape& SpreadWorld() {
    for (int i = 0; i < 12; ++i) {
      objects_.Add(vorn::test::Placement(100 + i, "tree.p3d", 5.0f + 10.0f * static_cast<float>(i % 6),
                                         25.0f + 10.0f * static_cast<float>(i / 6), "treehard"));
    }
    Landscape& landscape = ReadWorld(WriteWorld());
    landscape.SetDedicatedServer(true);
    landscape.SetPreloadClock(&clock_);
    return landscape;
  }

  ClockWorld world_;
  LandscapeWorld* previousWorld_ = nullptr;
  SteppingClock clock_;
};

TEST_F(PreloadTest, TheRefreshTimeFollowsHowManyCellsWereReady) {
  Landscape& landscape = SpreadWorld();
  const Vector3 centre(40, 0, 40);
  struct Case {
    bool dataReady;
    bool refreshNow;
    int32_t refreshAfter;
  };
  // 15 cells hold records; with their data not there, more than 9 miss.
  const Case cases[] = {{false, false, 200}, {false, true, 0}, {true, false, 5000}};
  for (const Case& c : cases) {
    probe_->ready = c.dataReady;
    PreloadDataStateItem item;
    PreloadContext context(clock_, 1.0f);
    item.Recreate(landscape, context, centre, 100, c.refreshNow, 7000);
    EXPECT_EQ(item.refreshTime, 7000 + c.refreshAfter) << c.dataReady << " " << c.refreshNow;
  }
  // Ready cells file their static objects by distance, each model once a
  // slot: the tree at (5, 25) is 38 m away.
  PreloadDataStateItem item;
  PreloadContext context(clock_, 1.0f);
  item.Recreate(landscape, context, centre, 100, false, 0);
  size_t filed = 0;
  for (const std::vector<PreloadDataStateItem::Entry>& slot : item.slots) {
    for (size_t i = 0; i < slot.size(); ++i) {
      EXPECT_NE(slot[i].shape, nullptr);
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(slot[i] == slot[j]);
    }
    filed += slot.size();
  }
  EXPECT_GE(filed, 3u);
  bool treeFiled = false;
  for (const PreloadDataStateItem::Entry& entry :
       item.slots[static_cast<size_t>(PreloadDistanceTable::Instance().SlotOf(38.08f * 38.08f))]) {
    treeFiled |= std::string(entry.shape->name.CStr()).find("tree") != std::string::npos;
  }
  EXPECT_TRUE(treeFiled);
}

TEST_F(PreloadTest, OnlyALandCellWithACornerBelowSeaLevelAsksForTheSeaTextures) {
  Landscape& landscape = SpreadWorld();
  // Land cells of 10 m over terrain cells of 5 m: cell (6, 6)'s far corner
  // (14, 14) goes below 0.
  landscape.GetScenery().SetHeight(14, 14, -0.5f);
  std::vector<std::string> asked;
  landscape._seaTexture = new AskedTexture("sea.paa", &asked, false);
  PreloadContext context(clock_, 1.0f);
  context.centre = Vector3(40, 0, 40);
  context.radius = 200;
  EXPECT_TRUE(landscape.PreloadLandCell(2, 2, context));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(context.ready);
  EXPECT_TRUE(landscape.PreloadLandCell(6, 6, context));
  EXPECT_EQ(asked, (std::vector<std::string>{"sea.paa"}));
  EXPECT_FALSE(context.ready);
  EXPECT_EQ(context.failureAllowance, 10);
}

TEST_F(PreloadTest, ABudgetSpentInTheRingsFailsAndTheNextCallStartsAgainFromTheCentre) {
  Landscape& landscape = SpreadWorld();
  // Every land cell its own material, whose texture notes the cell asked.
  std::vector<std::string> asked;
  Scenery& scenery = landscape.GetScenery();
  scenery._textures.resize(1);
  for (int z = 0; z < 8; ++z) {
    for (int x = 0; x < 8; ++x) {
      const std::string name = std::to_string(x) + "," + std::to_string(z);
      TerrainTextureEntry entry(name);
      entry.material = new TexMaterial(MaterialRequest(name.c_str()), true);
      entry.material->stages[0].texture = new AskedTexture(name.c_str(), &asked, true);
      scenery._textures.push_back(entry);
      scenery._texIndex.Set(x, z, static_cast<uint16_t>(scenery._textures.size() - 1));
    }
  }
  const Vector3 centre(45, 0, 45);  // cell (4, 4)
  // The first call's recreate uses the whole budget.
  clock_.step = 1;
  EXPECT_FALSE(landscape.PreloadDataAt(centre, 30, 0.01f, false, 0, false, FLT_MAX, false, nullptr, -1));
  asked.clear();
  EXPECT_FALSE(landscape.PreloadDataAt(centre, 30, 0.005f, false, 0, false, FLT_MAX, false, nullptr, -1));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "4,4");
  // Ring 1 starts at (3, 3); the budget ran out before the rings' end.
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[1], "3,3");
  const size_t firstCall = asked.size();
  EXPECT_LT(firstCall, 64u);
  asked.clear();
  EXPECT_FALSE(landscape.PreloadDataAt(centre, 30, 0.005f, false, 0, false, FLT_MAX, false, nullptr, -1));
  EXPECT_EQ(asked.front(), "4,4");
  // With time enough, every cell within the radius comes and it is done.
  clock_.step = 0;
  EXPECT_TRUE(landscape.PreloadDataAt(centre, 30, 0.005f, false, 0, false, FLT_MAX, false, nullptr, -1));
}

TEST_F(PreloadTest, APreloadWithALifetimeIsDoneOnceItsCellsAreReadAndThenDropped) {
  Landscape& landscape = SpreadWorld();
  const Vector3 centre(45, 0, 45);
  EXPECT_FALSE(landscape.IsCellLoaded(0, 0));
  bool done = false;
  for (int call = 0; call < 20 && !done; ++call) {
    done = landscape.PreloadDataAt(centre, 60, 0.008f, false, 0, false, 15, false, nullptr, -1);
  }
  EXPECT_TRUE(done);
  // The cells' lists were read into the cache.
  EXPECT_NE(landscape._objectGrid.Get(0, 0), nullptr);
  EXPECT_NE(landscape._objectGrid.Get(1, 2), nullptr);
  EXPECT_TRUE(landscape.PreloadState()->Requests().empty());
  // A request whose lifetime ran out reports ready without work.
  probe_->ready = false;
  landscape.ObjectListsCached()->FreeAll();
  EXPECT_FALSE(landscape.PreloadDataAt(centre, 60, 0.008f, false, 0, false, 15, false, nullptr, -1));
  world_.seconds = 16;
  EXPECT_TRUE(landscape.PreloadDataAt(centre, 60, 0.008f, false, 0, false, 15, false, nullptr, -1));
}

TEST_F(PreloadTest, TheLoginQueuesWaitPreloadsFromTheLandscapeWhereOneExists) {
  Landscape& landscape = SpreadWorld();
  const Vector3 camera(45, 0, 45);
  const Vector3 direction(0, 0, 1);
  // Nothing installed: nothing to preload.
  EXPECT_TRUE(QueuePreloadAround(camera, 200, direction));
  LandscapeQueuePreloader preloader([&landscape] { return &landscape; });
  QueuePreloader* const previous = InstallQueuePreloader(&preloader);
  // The cells' data is not there: the client's stand-in game waits.
  probe_->ready = false;
  EXPECT_FALSE(NoQueueWaitGame().PreloadAround(camera, 200, direction));
  probe_->ready = true;
  bool done = false;
  for (int call = 0; call < 20 && !done; ++call) done = NoQueueWaitGame().PreloadAround(camera, 200, direction);
  EXPECT_TRUE(done);
  EXPECT_NE(landscape._objectGrid.Get(0, 0), nullptr);
  InstallQueuePreloader(previous);
  LandscapeQueuePreloader absent([] { return static_cast<Landscape*>(nullptr); });
  EXPECT_TRUE(absent.PreloadAround(camera, 200, direction));
}

}  // namespace preload_test
