/*
 * Checks a landscape built without an engine: its starting grids, object ids, resizing, clearing,
 * link release and terrain detail. Each test makes its own landscape through the fixture and reads
 * the public fields to see what a call changed. A created landscape becomes the process-wide one,
 * so each test ends with zrn::ForgetWorld before its handle goes away. Expected log and error
 * lines are caught by a RecordingFrameFunctions that must exist before the call under test.
 */
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "landscape/landscape_world.h"
#include "src/base_world/landscape.h"
#include "tests/support/recording_frame_functions.h"

namespace landscape_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A World with view distances of its own.
class ViewWorld final : public LandscapeWorld {
 public:
  bool Exists() const override { return true; }
  float ViewDistance() const override { return view; }
  float TerrainViewDistance() const override { return terrain; }
  double GameTime() const override { return 42; }
  float view = 1200;
  // Starts below 1200 / 60 = 20, so this distance is the limiting one until a test raises it.
  float terrain = 10;
};

// Turns logging on for the length of a test and then puts the earlier setting back, so tests that
// expect log lines don't depend on what ran before them, and later ones are not affected.
class LandscapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    silenced_ = LogsSilenced();
    SetLogsSilenced(false);
  }
  void TearDown() override { SetLogsSilenced(silenced_); }

  // The landscape is made with a null first argument. A world passed in must outlive the
  // landscape's use of it, which is why the caller declares it before the handle.
  LandscapeHandle MakeLandscape(const LandscapeWorld* world = nullptr) {
    LandscapeHandle landscape = CreateLandscape(nullptr, world);
    return landscape;
  }

 private:
  bool silenced_ = true;
};

TEST_F(LandscapeTest, AFreshLandscapeIs32CellsOf50MetresAndTheGlobal) {
  LandscapeHandle landscape = MakeLandscape();
  const Scenery& scenery = landscape->GetScenery();
  EXPECT_EQ(scenery._landRange, 32);
  // The mask is the range less one, which works as a wrap or bounds mask because the range is a
  // power of two: 32 is 100000 in binary and 31 is 011111.
  EXPECT_EQ(scenery._landRangeMask, 31);
  EXPECT_EQ(scenery._terrainRange, 32);
  EXPECT_FLOAT_EQ(scenery._terrainGrid, 50.0f);
  EXPECT_FLOAT_EQ(scenery._invLandGrid, 0.02f);
  EXPECT_EQ(landscape->_objectGrid.Width(), 32);
  // Cell (31, 31) is the last one of a 32 by 32 grid, so this also reaches the far corner.
  EXPECT_EQ(landscape->_envValues.Get(31, 31), 0);
  EXPECT_EQ(landscape->_seaLevel, 0.0f);
  EXPECT_FLOAT_EQ(landscape->_seaLevelFrequency, 0.08f);
  EXPECT_EQ(landscape->GetWeather().WaveHeight(), 0.0f);
  EXPECT_EQ(zrn::GetLandscape(), landscape.get());
  // Forgetting the world clears the global pointer but does not end the landscape, which the
  // handle still owns.
  zrn::ForgetWorld(landscape.get());
  EXPECT_EQ(zrn::GetLandscape(), nullptr);
}

TEST_F(LandscapeTest, IdsStartAtZeroAndTheEngineFindsNoEntities) {
  LandscapeHandle landscape = MakeLandscape();
  EXPECT_EQ(landscape->NewObjectId(), 0);
  EXPECT_EQ(landscape->NewObjectId(), 1);
  // 64-bit ids pass the 32-bit range.
  landscape->_lastObjectId = 0x7FFFFFFF;
  // The field holds the last id given out, and the next is one more. In a signed 32-bit integer
  // this step would overflow, so the expected value is spelled as int64_t.
  EXPECT_EQ(landscape->NewObjectId(), int64_t{0x80000000});
  std::unique_ptr<zrn::EntityIterator> entities = landscape->CreateEntityIterator();
  EXPECT_EQ(entities->Next(), nullptr);
  zrn::ForgetWorld(landscape.get());
}

TEST_F(LandscapeTest, SetDimensionsSizesEveryGridFromTheLandCellSize) {
  LandscapeHandle landscape = MakeLandscape();
  ASSERT_TRUE(landscape->SetDimensions(1024, 1024, 4096, 4096, 10));
  const Scenery& scenery = landscape->GetScenery();
  // The land side is 1024 * 10 = 10240 m, and 10240 / 4096 terrain cells gives 2.5 m each.
  EXPECT_FLOAT_EQ(scenery._terrainGrid, 2.5f);
  EXPECT_EQ(scenery._terrainRangeLog - scenery._landRangeLog, 2);  // four terrain cells a side
  // Heights and the cell layer follow the terrain range of 4096, while texture indices and
  // environment values follow the land range of 1024. Mixing the two up would index outside the
  // smaller grids.
  EXPECT_EQ(scenery._heights.Width(), 4096);
  EXPECT_EQ(scenery._texIndex.Width(), 1024);
  EXPECT_EQ(landscape->_envValues.Height(), 1024);
  EXPECT_EQ(landscape->_cellLayer.Width(), 4096);
  EXPECT_EQ(scenery._minHeight, 0.0f);
  EXPECT_EQ(scenery._maxHeight, 0.0f);
  zrn::ForgetWorld(landscape.get());
}

// The land size is checked before the terrain size, and squareness before the power of two. 64x32
// has two valid powers of two and still fails for not being square, while 100x50 breaks both rules
// and is reported as not rectangular.
TEST_F(LandscapeTest, SizesThatAreNotSquarePowersOfTwoAreReportedAndChangeNothing) {
  struct Case {
    int land[2];
    int terrain[2];
    const char* line;
  };
  const Case cases[] = {
      {{100, 100}, {128, 128}, "Landscape dimensions 100x100 not power of 2"},
      {{64, 32}, {128, 128}, "Landscape dimensions 64x32 not rectangular"},
      {{64, 64}, {128, 256}, "Terrain dimensions 128x256 not rectangular"},
      {{64, 64}, {96, 96}, "Terrain dimensions 96x96 not power of 2"},
      // Both wrong: only the first failed check is reported.
      {{100, 50}, {96, 96}, "Landscape dimensions 100x50 not rectangular"},
  };
  LandscapeHandle landscape = MakeLandscape();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new recorder for each case keeps the lines of earlier cases out of the exact comparison
    // below.
    RecordingFrameFunctions recorder;
    EXPECT_FALSE(landscape->SetDimensions(c.land[0], c.land[1], c.terrain[0], c.terrain[1], 50));
    EXPECT_EQ(recorder.Texts(Slot::ErrorMessage), std::vector<std::string>{c.line});
    // The range of 32 from creation is still there, so a refused call leaves the old size in
    // place.
    EXPECT_EQ(landscape->GetScenery()._landRange, 32);
  }
  zrn::ForgetWorld(landscape.get());
}

TEST_F(LandscapeTest, ClearZeroesTheHeightsAndDropsTheWorldFilesObjects) {
  LandscapeHandle landscape = MakeLandscape();
  Scenery& scenery = landscape->GetScenery();
  scenery.SetHeight(3, 4, 120.0f);
  scenery.SetHeight(5, 6, 30.0f);
  scenery._texIndex.Set(2, 2, 5);
  ObjectListFull& list = landscape->CellObjects(1, 1);
  // The use count and the three object kinds are there to show that neither keeps a cell's list
  // alive through Clear.
  list.SetUseCount(3);
  for (const ObjectKind kind : {ObjectKind::Primary, ObjectKind::Vehicle, ObjectKind::Decal}) {
    const Ref<Object> object(new PlainStaticObject(nullptr, {}));
    object->SetKind(kind);
    list.Add(*object, 0.0, false);
  }

  landscape->Clear();
  for (int z = 0; z < scenery._terrainRange; ++z) {
    for (int x = 0; x < scenery._terrainRange; ++x) ASSERT_EQ(scenery.Height(x, z), 0.0f);
  }
  // The bounds need only enclose zero, so they may stay wider than the cleared heights, for
  // example at the earlier 120.
  EXPECT_LE(scenery._minHeight, 0.0f);
  EXPECT_GE(scenery._maxHeight, 0.0f);
  EXPECT_EQ(scenery._texIndex.Get(2, 2), 0);
  // The cell's whole list is gone, not just emptied, so a reference taken from CellObjects before
  // Clear must not be used after it.
  EXPECT_EQ(landscape->_objectGrid.Get(1, 1), nullptr);
  ASSERT_EQ(scenery._textures.size(), 1u);
  zrn::ForgetWorld(landscape.get());
}

TEST_F(LandscapeTest, ReleaseWorldDataReportsAndUnlinksEachLinkLeft) {
  LandscapeHandle landscape = MakeLandscape();
  SoftLink first(ObjectId(0x1234abcdULL));
  // This id needs more than 32 bits, so the report line shows whether the upper part is kept.
  SoftLink second(ObjectId(0x10000000fULL));
  // A new link is taken off the shared list before it joins the landscape's own list.
  TheSoftLinkList().Remove(first);
  TheSoftLinkList().Remove(second);
  landscape->SoftLinks().Append(first);
  landscape->SoftLinks().Append(second);
  RecordingFrameFunctions recorder;
  landscape->ReleaseWorldData();
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            (std::vector<std::string>{"Link to 1234abcd () not released", "Link to 10000000f () not released"}));
  EXPECT_FALSE(first.IsLinked());
  EXPECT_FALSE(second.IsLinked());
  recorder.Clear();
  // The first release unlinked both links, so a second one finds nothing to report.
  landscape->ReleaseWorldData();
  EXPECT_TRUE(recorder.Texts(Slot::LstF).empty());
  zrn::ForgetWorld(landscape.get());
}

// UpdateTerrainLod returns true when the detail changed and false when the same distances give the
// same result. The bias is the base-2 logarithm of detail distance over cell size times 0.8:
// log2(0.16), about -2.64, at 10 m, and log2(0.32), about -1.64, at 20 m.
TEST_F(LandscapeTest, TheTerrainDetailFollowsTheWorldsViewDistances) {
  ViewWorld world;
  LandscapeHandle landscape = MakeLandscape(&world);
  // The detail distance is the smaller of the second distance and a
  // sixtieth of the view distance: 10 m over 50 m cells.
  EXPECT_TRUE(landscape->UpdateTerrainLod());
  EXPECT_FLOAT_EQ(landscape->GetScenery()._terrainLodBias, std::log2(10.0f / 50.0f * 0.8f));
  EXPECT_FALSE(landscape->UpdateTerrainLod());
  world.terrain = 100;  // now 1200 / 60 = 20 m limits it
  EXPECT_TRUE(landscape->UpdateTerrainLod());
  EXPECT_FLOAT_EQ(landscape->GetScenery()._terrainLodBias, std::log2(20.0f / 50.0f * 0.8f));
  // The landscape's game time has been taken from the world, whose GameTime returns 42.
  EXPECT_EQ(landscape->_gameTime, 42);
  zrn::ForgetWorld(landscape.get());
}

TEST_F(LandscapeTest, TerrainQualityIsTakenOnlyWithAnEngine) {
  LandscapeHandle landscape = MakeLandscape();
  EXPECT_FALSE(landscape->SetTerrainQuality(2));
  // The refused value 2 is not stored, so the quality still reads 0.
  EXPECT_EQ(landscape->TerrainQuality(), 0);
  zrn::ForgetWorld(landscape.get());
}

}  // namespace landscape_test
