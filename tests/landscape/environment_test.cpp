/*
 * Builds small landscapes with known heights and box models, runs ComputeEnvironment over them and
 * compares the cell flags and environment levels it leaves with values worked out by hand. The
 * fixture makes the terrain first and then files objects on it, since an object's height is read
 * from the surface; the computation comes last because it reads both. Results are read from two
 * grids, the flags in the scenery and one byte of packed levels per cell in the landscape. The
 * remaining tests fill the level grid directly and check how it is sampled, interpolated and
 * guarded against a bad type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "landscape/environment.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/static_object_factory.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/model_builder.h"

namespace environment_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A box model from (-half, 0, -half) to (half, height, half) whose geometry
// level carries the class, the map type and the mass.
Ref<LODShape> BoxModel(const std::string& modelClass, const std::string& map, float half, float mass,
                       float height = 2) {
  // The box text is left without its closing brace, so that the first level can close it at once
  // while the geometry level first adds a selection to the same box.
  const std::string box = R"({"min":[)" + std::to_string(-half) + ",0," + std::to_string(-half) + R"(],"max":[)" +
                          std::to_string(half) + "," + std::to_string(height) + "," + std::to_string(half) + "]";
  std::string properties = R"("class":")" + modelClass + "\"";
  // The map property is written only when a type is given, so a model without one has no such
  // property rather than an empty one.
  if (!map.empty()) properties += R"(,"map":")" + map + "\"";
  const std::string json = R"({"levels":[{"resolution":1,"boxes":[)" + box + R"(}]},{"resolution":"geometry","boxes":[)" +
                           box + R"(,"selection":"component01"}],"properties":{)" + properties + "},\"mass\":" +
                           std::to_string(mass) + "}]}";
  std::string error;
  // The class name also goes into the model's file name, so models of different classes get
  // different names. A failed build is reported with EXPECT, because ASSERT cannot be used in a
  // function that returns a value.
  Ref<LODShape> model = model_builder::BuildModel(json, ("env\\" + modelClass + ".p3d").c_str(), error);
  EXPECT_NE(model, nullptr) << error;
  return model;
}

class EnvironmentTest : public vorn::test::LandscapeFixture {
 protected:
  // 8 by 8 land cells of 50 m, 2 by 2 terrain cells each, heights from
  // the function of the terrain point.
  template <typename Heights>
  Landscape& Terrain(Heights heights) {
    // The map is 8 x 50 = 400 m a side, with 16 terrain points 25 m apart. Land cell n therefore
    // starts at terrain point 2n, which is how the tests choose the points that shape a cell.
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(8, 8, 16, 16, 50));
    for (int z = 0; z < 16; ++z) {
      for (int x = 0; x < 16; ++x) landscape.GetScenery().SetHeight(x, z, heights(x, z));
    }
    return landscape;
  }
  Landscape& Flat(float height = 5) {
    return Terrain([height](int, int) { return height; });
  }
  // A primary static object of the model at (x, z), filed in its cell.
  Ref<Object> Place(Landscape& landscape, LODShape& model, float x, float z) {
    // The cast cuts off the fraction, so 125 m gives 2.5 and cell 2. Coordinates must lie on the
    // map, from 0 to below 400 m, as nothing here checks the cell.
    const int cx = static_cast<int>(x / 50);
    const int cz = static_cast<int>(z / 50);
    // The counter is raised before use and is not reset between landscapes, so the objects placed
    // in one test have different ids, starting at 1.
    const int32_t fileId = ++fileIds_;
    Ref<Object> object = CreateStaticObjectFromClass(&model, fileId, landscape.MakeStaticObjectId(fileId, cx, cz));
    object->SetKind(ObjectKind::Primary);
    Matrix4 transform;
    transform.SetIdentity();
    // The height comes from the terrain as it is now, so the heights must be set before an object
    // is placed.
    transform.position = Vector3(x, landscape.SurfaceY(x, z), z);
    object->SetTransform(transform);
    landscape.AddObjectToCell(*object, cx, cz, false);
    return object;
  }
  static int Level(const Landscape& landscape, int x, int z, EnvType type) {
    // Each type has two bits at twice its own number, giving a level from 0 to 3. A byte of 0xED
    // holds sea 1, forest 3, meadow 2 and houses 3.
    return (landscape._envValues.Get(x, z) >> (2 * type)) & 3;
  }
  static int Flags(const Landscape& landscape, int x, int z) { return landscape.GetScenery()._cellFlags.Get(x, z); }

 private:
  int32_t fileIds_ = 0;
};

TEST(EnvironmentClasses, WaterAndSlopeClassesFollowTheirThresholds) {
  struct Case {
    float value;
    int water, slope;
  };
  // The values sit on and just beside the limits. A depth exactly on a limit stays in the
  // shallower class (-0.5 is 0, -0.50001 is 1), while a slope on a limit already belongs to the
  // steeper one (0.05 is 1, 0.0499 is 0). The sign decides which function a case goes to, and the
  // other column is left at 0.
  const Case cases[] = {{-0.5f, 0, 0},  {-0.50001f, 1, 0}, {-1.0f, 1, 0}, {-1.001f, 2, 0},  {-2.5f, 2, 0},
                        {-2.6f, 3, 0},  {0.05f, 0, 1},      {0.1f, 0, 2},  {0.15f, 0, 3},    {0.25f, 0, 4},
                        {0.4f, 0, 5},   {0.6f, 0, 6},       {0.95f, 0, 7}, {0.0499f, 0, 0}, {3.0f, 0, 7}};
  for (const Case& c : cases) {
    if (c.value <= 0) {
      EXPECT_EQ(WaterClass(c.value), c.water) << c.value;
    }
    if (c.value >= 0) {
      EXPECT_EQ(SlopeClass(c.value), c.slope) << c.value;
    }
  }
}

// Counts the World's progress refreshes.
class ProgressCountingWorld final : public LandscapeWorld {
 public:
  // Installs itself on construction and puts the previous world back on destruction, so the count
  // covers exactly the object's own lifetime.
  ProgressCountingWorld() : previous_(InstallLandscapeWorld(this)) {}
  ~ProgressCountingWorld() override { InstallLandscapeWorld(previous_); }
  void RefreshProgress() const override { ++refreshes; }
  // Mutable because the refresh it counts is a const method.
  mutable int refreshes = 0;

 private:
  LandscapeWorld* previous_;
};

TEST_F(EnvironmentTest, TheProgressDisplayIsKeptAliveOnceARowOfLandCells) {
  Landscape& landscape = Terrain([](int, int) { return 10.0f; });
  // Declared after the terrain is built, so that the refreshes counted are those of the
  // computation alone.
  const ProgressCountingWorld world;
  landscape.ComputeEnvironment();
  EXPECT_EQ(world.refreshes, 8) << "one refresh per row of the 8 by 8 land grid";
}

TEST_F(EnvironmentTest, ACellUnderWaterHasWaterClassesAndNoSlope) {
  // Cell (2, 2) spans terrain points 4 to 6: its highest point at -0.6 m,
  // its lowest far deeper, and steep.
  Landscape& landscape = Terrain([](int x, int z) { return x == 4 && z == 4 ? -0.6f : -1.0f - 3.0f * x; });
  landscape.ComputeEnvironment();
  const int flags = Flags(landscape, 2, 2);
  // The top point at -0.6 m lies between -0.5 and -1, so the high class is 1. The lowest points,
  // at x = 6, are -1 - 18 = -19 m, far below -2.5, so the low class is 3. The high class needs no
  // shift because it occupies the lowest bits.
  EXPECT_EQ(flags & cell_flags::kWaterHighMask, 1);
  EXPECT_EQ((flags & cell_flags::kWaterLowMask) >> cell_flags::kWaterLowShift, 3);
  EXPECT_EQ(flags & cell_flags::kSlopeMask, 0);
  // Deeper water spreads the sea two cells around; the map's dry corner
  // far from it keeps none.
  EXPECT_EQ(Level(landscape, 2, 2, EnvSea), 3);
}

TEST_F(EnvironmentTest, TheSlopeClassIsTheSteepestQuadsOfTheCell) {
  // Terrain points 25 m apart: a rise of 5 m per point along x is 0.2 a
  // metre, and along both axes the diagonal takes the mean times sqrt 2.
  struct Case {
    float riseX, riseZ;
    int slope;
  };
  // The first rise is 5 / 25 = 0.2, class 3 (from 0.15). The second is 11 / 25 = 0.44, class 5
  // (from 0.4). Along both axes it is 0.2 x 1.414 = 0.283, class 4 (from 0.25).
  for (const Case& c : {Case{5, 0, 3}, Case{0, 11, 5}, Case{5, 5, 4}, Case{0, 0, 0}}) {
    Landscape& landscape = Terrain([&](int x, int z) { return 10 + c.riseX * x + c.riseZ * z; });
    landscape.ComputeEnvironment();
    EXPECT_EQ((Flags(landscape, 3, 3) & cell_flags::kSlopeMask) >> cell_flags::kSlopeShift, c.slope)
        << c.riseX << " " << c.riseZ;
  }
}

TEST_F(EnvironmentTest, TreesAndForestsSpreadTheirForestLevelOverTheNineCells) {
  struct Case {
    const char* modelClass;
    int level;
  };
  for (const Case& c : {Case{"treehard", 2}, Case{"forest", 3}, Case{"bushsoft", 0}}) {
    Landscape& landscape = Flat();
    const Ref<LODShape> model = BoxModel(c.modelClass, "", 1, 100);
    // The position (170, 230) falls into cell (3, 4), far enough from the border for its eight
    // neighbours to exist.
    Place(landscape, *model, 3 * 50 + 20, 4 * 50 + 30);
    landscape.ComputeEnvironment();
    for (int z = 0; z < 8; ++z) {
      for (int x = 0; x < 8; ++x) {
        const bool near = std::abs(x - 3) <= 1 && std::abs(z - 4) <= 1;
        EXPECT_EQ(Level(landscape, x, z, EnvForest), near ? c.level : 0) << c.modelClass << " " << x << "," << z;
        // The meadows take what the forest leaves.
        EXPECT_EQ(Level(landscape, x, z, EnvMeadow), near ? 3 - c.level : 3);
      }
    }
  }
}

TEST_F(EnvironmentTest, HousesCountTowardsHousesAndTheBuildingClass) {
  Landscape& landscape = Flat();
  const Ref<LODShape> church = BoxModel("church", "", 10, 20000);
  // The church is 20 m a side and centred in its cell, covering 115 to 135 m of 100 to 150 m, so
  // its whole footprint counts for this one cell.
  Place(landscape, *church, 125, 125);
  landscape.ComputeEnvironment();
  EXPECT_EQ(Level(landscape, 2, 2, EnvHouses), 3);
  EXPECT_EQ(Level(landscape, 2, 2, EnvMeadow), 0);
  const int flags = Flags(landscape, 2, 2);
  EXPECT_NE(flags & cell_flags::kHasObjects, 0);
  // 400 of the cell's 2500 m²: coverage class 1, building class 1 (the
  // area is below a sixth, one building).
  EXPECT_EQ((flags & cell_flags::kCoverageMask) >> cell_flags::kCoverageShift, 1);
  // The share is 400 / 2500 = 0.16, just under a sixth (0.167), so a slightly larger model would
  // move this case over the limit.
  EXPECT_EQ((flags & cell_flags::kBuildingMask) >> cell_flags::kBuildingShift, 1);
  // The neighbour sees the footprint only where it reaches into it.
  EXPECT_EQ(Flags(landscape, 3, 2) & (cell_flags::kCoverageMask | cell_flags::kHasObjects), 0);
}

TEST_F(EnvironmentTest, ARoadCapsTheSlopeAndCoverageAndClearsTheCoveredBit) {
  Landscape& landscape = Terrain([](int x, int) { return 10 + 30.0f * x; });
  const Ref<LODShape> road = BoxModel("road", "", 3, 100);
  const Ref<LODShape> block = BoxModel("thing", "", 30, 100000);
  // The block is 60 m a side and reaches from 95 to 155 m, so it covers the cell of 100 to 150 m
  // completely. That is what sets the covered bit, which the road must then clear.
  Place(landscape, *block, 125, 125);
  const Landscape& bare = landscape;
  landscape.ComputeEnvironment();
  const int before = Flags(bare, 2, 2);
  EXPECT_NE(before & cell_flags::kCovered, 0);
  // A rise of 30 m over 25 m is 1.2, beyond the last limit of 0.95, so the slope starts at the top
  // class and the cap to 5 is visible below.
  EXPECT_EQ((before & cell_flags::kSlopeMask) >> cell_flags::kSlopeShift, 7);

  Landscape& withRoad = Terrain([](int x, int) { return 10 + 30.0f * x; });
  Place(withRoad, *block, 125, 125);
  // The road is 6 m wide and lies wholly inside the same cell, so the second landscape differs
  // from the first by the road alone.
  Place(withRoad, *road, 110, 110);
  withRoad.ComputeEnvironment();
  const int flags = Flags(withRoad, 2, 2);
  EXPECT_NE(flags & cell_flags::kRoad, 0);
  EXPECT_EQ(flags & cell_flags::kCovered, 0);
  EXPECT_EQ((flags & cell_flags::kSlopeMask) >> cell_flags::kSlopeShift, 5);
  EXPECT_LE((flags & cell_flags::kCoverageMask) >> cell_flags::kCoverageShift, 2);
}

TEST_F(EnvironmentTest, ForestFlagsComeFromForestSquaresOrEnoughTrees) {
  Landscape& landscape = Flat();
  landscape._minTreesInForestSquare = 3;
  const Ref<LODShape> tree = BoxModel("treehard", "tree", 0.5f, 5);
  const Ref<LODShape> square = BoxModel("forest", "forest square", 25, 1);
  // Trees at 60, 70 and 80 m share cell 1 and reach the minimum of three. The next pair, at 160
  // and 170 m, shares cell 3 and stays one short.
  for (int i = 0; i < 3; ++i) Place(landscape, *tree, 60 + 10.0f * i, 60);
  for (int i = 0; i < 2; ++i) Place(landscape, *tree, 160 + 10.0f * i, 60);
  // One object of the forest square map type is enough, whatever the tree count. At 50 m a side it
  // fills cell (5, 5) exactly.
  Place(landscape, *square, 275, 275);
  landscape.ComputeEnvironment();
  EXPECT_NE(Flags(landscape, 1, 1) & cell_flags::kForest, 0);
  EXPECT_EQ(Flags(landscape, 3, 1) & cell_flags::kForest, 0);
  EXPECT_NE(Flags(landscape, 5, 5) & cell_flags::kForest, 0);
}

TEST_F(EnvironmentTest, AWorldThatHasMountainTopsAlreadyIsLeftAlone) {
  Landscape& landscape = Terrain([](int x, int z) { return x == 7 && z == 7 ? 60.0f : -3.0f; });
  const Ref<LODShape> tree = BoxModel("treehard", "", 1, 100);
  Place(landscape, *tree, 120, 120);
  LocationRecord mount;
  mount.typeName = "Mount";
  landscape._locations.push_back(mount);
  // A recognisable value that the computation would overwrite, so finding it again shows that the
  // existing mountain top stopped the work before any flag was written.
  landscape.GetScenery()._cellFlags.Set(2, 2, 0x1234);
  landscape.ComputeEnvironment();
  EXPECT_EQ(Flags(landscape, 2, 2), 0x1234);
  // The tree at (120, 120) would give this cell forest level 2, as the second landscape shows, so
  // a zero means that the levels were not computed either.
  EXPECT_EQ(landscape._envValues.Get(2, 2), 0);
  EXPECT_EQ(landscape._locations.size(), 1u);

  // Without it the same world gets its flags, values and its top.
  Landscape& fresh = Terrain([](int x, int z) { return x == 7 && z == 7 ? 60.0f : -3.0f; });
  Place(fresh, *tree, 120, 120);
  fresh.ComputeEnvironment();
  EXPECT_EQ(Level(fresh, 2, 2, EnvForest), 2);
  ASSERT_EQ(fresh._locations.size(), 1u);
  // Terrain point 7 lies at 7 x 25 = 175 m on both axes, and the top takes its height from the
  // terrain.
  EXPECT_EQ(fresh._locations[0].position, Vector3(175, 60, 175));
}

TEST_F(EnvironmentTest, EnvValueInterpolatesBetweenCellCentres) {
  Landscape& landscape = Flat();
  auto set = [&](int x, int z, int sea, int forest, int meadow, int houses) {
    // Packs the four levels in the order in which Level unpacks them. Cell (0, 3) becomes 1 + 12 +
    // 32 + 192 = 0xED.
    landscape._envValues.Set(x, z, static_cast<uint8_t>(sea | forest << 2 | meadow << 4 | houses << 6));
  };
  set(0, 3, 1, 3, 2, 3);
  set(1, 3, 2, 0, 1, 0);
  // Levels 0 to 3 are returned as 0 to 1, so one level is worth a third.
  const float third = 1.0f / 3.0f;
  EXPECT_FLOAT_EQ(landscape.EnvValue(Vector3(25, 0, 175), EnvForest), 1.0f);
  EXPECT_FLOAT_EQ(landscape.EnvValue(Vector3(75, 0, 175), EnvSea), 2 * third);
  // At x = 50 the point is midway between the centres at 25 and 75 m: sea levels 1 and 2 average
  // to 1.5 thirds, and forest levels 3 and 0 give half of the full value.
  EXPECT_FLOAT_EQ(landscape.EnvValue(Vector3(50, 0, 175), EnvSea), 1.5f * third);
  EXPECT_FLOAT_EQ(landscape.EnvValue(Vector3(50, 0, 175), EnvForest), 0.5f);
  // West of the map (from half a cell beyond the edge, where the first
  // centres' band ends): the edge cell's sea and meadows, no forest or
  // houses.
  for (const float x : {-25.0f, -500.0f}) {
    EXPECT_FLOAT_EQ(landscape.EnvValue(Vector3(x, 0, 175), EnvSea), third) << x;
    EXPECT_FLOAT_EQ(landscape.EnvValue(Vector3(x, 0, 175), EnvMeadow), 2 * third) << x;
    EXPECT_EQ(landscape.EnvValue(Vector3(x, 0, 175), EnvForest), 0.0f) << x;
    EXPECT_EQ(landscape.EnvValue(Vector3(x, 0, 175), EnvHouses), 0.0f) << x;
  }
  // The mask 0x33 keeps the bit pairs of sea and meadow and drops forest and houses, so 0xED
  // becomes 0x21.
  EXPECT_EQ(landscape.GetEnvSample(-1, 3), landscape._envValues.Get(0, 3) & 0x33);
  EXPECT_EQ(landscape.GetEnvSample(0, 3), landscape._envValues.Get(0, 3));
}

TEST_F(EnvironmentTest, ABadEnvTypeIsSaidOncePerSampleAndGivesNothing) {
  Landscape& landscape = Flat();
  // Every stored level is at its maximum, so the zero expected below cannot come from the grid.
  landscape._envValues.Init(0xFF);
  RecordingFrameFunctions recorder;
  EXPECT_EQ(landscape.EnvValue(Vector3(60, 0, 60), static_cast<EnvType>(4)), 0.0f);
  // The interpolation takes samples from four cells, and each sample reports the bad type by
  // itself, hence four equal messages.
  EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>(4, "Bad EnvType"));
  recorder.Clear();
  landscape.SpreadEnvValue(1, 1, 1, static_cast<EnvType>(-1), 1);
  EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{"Bad EnvType"});
  // Spreading with a bad type must return before it writes, because shifting by a negative amount
  // would be undefined.
  EXPECT_EQ(landscape._envValues.Get(1, 1), 0xFF);
}

}  // namespace environment_test
