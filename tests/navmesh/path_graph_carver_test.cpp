/*
 * Checks how carve parameters are read from config text and how a carver turns an entity's
 * movement into cuts in the navigation mesh. The carver tests put a carver on a hash grid, feed it
 * transforms and time steps through Update, then ask TakeChanged for a rebuild box and IsCarved
 * for the state. TakeChanged clears the flag it reports, so the order of calls matters. The tests
 * stand in for the tile rebuild by calling SetLastCarvedPosition after a cut.
 */
#include "navmesh/path_graph_carver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "navmesh/hash_grid.h"
#include "navmesh/path_graph_world.h"
#include "src/system/engine_log.h"

namespace {

using zrn::CarveCylinder;
using zrn::PathGraphCarveParams;
using zrn::PathGraphCarver;
using zrn::Transform3x4;

// The sink receives two numbers and a text but no user pointer, so it cannot reach the fixture and
// the lines live in static storage.
std::vector<std::string>& CarveLines() {
  static std::vector<std::string> lines;
  return lines;
}

void CaptureCarveLine(uint32_t, uint32_t, const char* text) { CarveLines().push_back(text); }

class CarveParamsTest : public ::testing::Test {
 protected:
  // The list outlasts each test, so it is emptied first. The replaced sink is kept for TearDown to
  // put back.
  void SetUp() override {
    CarveLines().clear();
    previousSink_ = zrn::SetEngineLogSink(&CaptureCarveLine);
  }
  void TearDown() override { zrn::SetEngineLogSink(previousSink_); }

  // The text must define class Crate, as its entry is dereferenced at once. A parse failure is
  // reported with EXPECT because ASSERT needs a function returning void.
  PathGraphCarveParams Read(const std::string& text) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    file_ = std::make_unique<ParamFile>();
    EXPECT_EQ(file_->ParseStream(in), LSOK) << text;
    return zrn::ReadCarveParams(*file_->FindEntry("Crate"));
  }

 private:
  zrn::EngineLogSink previousSink_ = nullptr;
  std::unique_ptr<ParamFile> file_;
};

TEST_F(CarveParamsTest, AnEmptyClassTakesEveryDefault) {
  const PathGraphCarveParams params = Read("class Crate {};");
  EXPECT_FALSE(params.carve);
  EXPECT_TRUE(params.carveStationary);
  EXPECT_FLOAT_EQ(params.timeToStationary, 1.0f);
  EXPECT_FLOAT_EQ(params.moveThreshold, 1.0f);
  EXPECT_TRUE(params.cylinders.empty());
}

// Front gives two coordinates, so {1, 0.5} becomes (1, 0.5, 0). Back is empty, yet it still makes
// a cylinder, with radius 0.3, height 1.6 and a zero centre.
TEST_F(CarveParamsTest, CylindersAreReadInOrderWithDefaultsAndAShortCentreFilledWithZero) {
  const PathGraphCarveParams params = Read(
      "class Crate { carve = 1; carveStationary = 0; timeToStationary = 2.5; moveThreshold = 0.5;"
      " class Shapes { class Cylindric {"
      "  class Front { radius = 0.8; height = 2; center[] = {1, 0.5}; };"
      "  class Back {};"
      " }; }; };");
  EXPECT_TRUE(params.carve);
  EXPECT_FALSE(params.carveStationary);
  EXPECT_FLOAT_EQ(params.timeToStationary, 2.5f);
  EXPECT_FLOAT_EQ(params.moveThreshold, 0.5f);
  ASSERT_EQ(params.cylinders.size(), 2u);
  EXPECT_FLOAT_EQ(params.cylinders[0].radius, 0.8f);
  EXPECT_FLOAT_EQ(params.cylinders[0].height, 2.0f);
  EXPECT_EQ(params.cylinders[0].center, Vector3(1, 0.5f, 0));
  EXPECT_FLOAT_EQ(params.cylinders[1].radius, 0.3f);
  EXPECT_FLOAT_EQ(params.cylinders[1].height, 1.6f);
  EXPECT_EQ(params.cylinders[1].center, Vector3());
}

// A bad number costs only itself: the cylinder stays, with the default in that place. The time,
// the radius, the height and the centre are each refused with one line, which makes four, and the
// class's own value is logged before those of its cylinder.
TEST_F(CarveParamsTest, UnusableNumbersKeepTheirDefaultWithALineNamingTheEntry) {
  const PathGraphCarveParams params = Read(
      "class Crate { timeToStationary = -1; class Shapes { class Cylindric {"
      "  class Only { radius = -2; height = 500; center[] = {0, 1e30}; }; }; }; };");
  EXPECT_FLOAT_EQ(params.timeToStationary, 1.0f);
  ASSERT_EQ(params.cylinders.size(), 1u);
  EXPECT_FLOAT_EQ(params.cylinders[0].radius, 0.3f);
  EXPECT_FLOAT_EQ(params.cylinders[0].height, 1.6f);
  EXPECT_EQ(params.cylinders[0].center, Vector3());
  ASSERT_EQ(CarveLines().size(), 4u);
  EXPECT_NE(CarveLines()[0].find("timeToStationary"), std::string::npos) << CarveLines()[0];
  EXPECT_NE(CarveLines()[1].find("radius"), std::string::npos) << CarveLines()[1];
}

// A quarter turn about the vertical axis at the position.
Transform3x4 TurnedAt(const Vector3& position) {
  Transform3x4 transform = zrn::TranslationTransform(position);
  // The rows are the images of the local axes, so local z now points along world x. A cylinder 1 m
  // out on local z from (30, 0, 40) lands at (31, 0, 40) instead of (30, 0, 41).
  transform.rows[0] = Vector3(0, 0, -1), transform.rows[2] = Vector3(1, 0, 0);
  return transform;
}

// A carving crate of two cylinders, 2 s to stand, 1 m to move.
PathGraphCarveParams CrateParams(bool carve) {
  PathGraphCarveParams params;
  params.carve = carve;
  params.timeToStationary = 2.0f;
  params.moveThreshold = 1.0f;
  params.cylinders.push_back(CarveCylinder{Vector3(0, 0, 1), 0.5f, 1.5f});
  params.cylinders.push_back(CarveCylinder{Vector3(0, 0.25f, -1), 0.25f, 1.0f});
  return params;
}

class CarverTest : public ::testing::Test {
 protected:
  // Being a fixture member, the grid outlives the carvers made in a test body, which take their
  // obstacles out of it when they die.
  zrn::HSHashGridBase grid{256, 256, 2.0f, 2.0f};

  // The grid's obstacles within 3 m of a point.
  uint32_t ObstaclesNear(float x, float z) const {
    // The window is a 6 m square in x and z. A crate adds two obstacles, so eight places leave
    // room for stray ones to be counted.
    zrn::HashGridObject* found[8] = {};
    return grid.QueryObjects(x - 3.0f, z - 3.0f, x + 3.0f, z + 3.0f, found, 8);
  }
};

TEST_F(CarverTest, TheBoxGrowsOnlyUpwardsFromEachCylindersBase) {
  const PathGraphCarveParams params = CrateParams(true);
  PathGraphCarver carver(grid, &params, zrn::TranslationTransform(Vector3(10, 5, 20)));
  EXPECT_EQ(carver.BoxMin(), Vector3(9.5f, 5.0f, 18.75f));
  EXPECT_EQ(carver.BoxMax(), Vector3(10.5f, 6.5f, 21.5f));
  ASSERT_EQ(carver.ObstacleCount(), 2u);
  EXPECT_EQ(carver.Obstacle(0).centre, Vector3(10, 5, 21));
  EXPECT_EQ(carver.Obstacle(1).centre, Vector3(10, 5.25f, 19));
  EXPECT_EQ(carver.Obstacle(1).velocity, Vector3());
  EXPECT_EQ(ObstaclesNear(10, 20), 2u);
  // A new carver's box is rebuilt once.
  Vector3 boxMin, boxMax;
  EXPECT_TRUE(carver.TakeChanged(boxMin, boxMax));
  EXPECT_EQ(boxMin, carver.BoxMin());
  EXPECT_FALSE(carver.TakeChanged(boxMin, boxMax));
  EXPECT_EQ(boxMax, carver.BoxMax());
}

TEST_F(CarverTest, ItsObstaclesLeaveTheGridWithIt) {
  const PathGraphCarveParams params = CrateParams(true);
  {
    PathGraphCarver carver(grid, &params, zrn::TranslationTransform(Vector3(10, 0, 20)));
    EXPECT_EQ(ObstaclesNear(10, 20), 2u);
  }
  EXPECT_EQ(ObstaclesNear(10, 20), 0u);
}

// One carver's run of steps from the origin: each a translation, a turn or
// not, and the time step, with what the carver must say after it.
struct CarveStep {
  Vector3 position;
  bool turned;
  float deltaT;
  // True only for the step that asks for a rebuild, whereas carved stays true through the quiet
  // steps after it.
  bool changed;
  bool carved;
};

struct CarveRun {
  const char* name;
  bool carve;
  // Where the tile input last took the entity, set before the steps.
  Vector3 lastCarved;
  std::vector<CarveStep> steps;
};

TEST_F(CarverTest, StandingStillAwayFromTheLastCarvedPlaceCarvesAndMovingOffHeals) {
  const Vector3 o;
  const Vector3 far(5, 0, 0);
  const Vector3 farther(7, 0, 0);
  // In the turn run 1.5 + 0.25 + 0.25 reaches the 2 s exactly, so turned steps count as standing.
  // In the moving run a shift of 0.5 m, though under the 1 m threshold, sets the timer back:
  // otherwise 1.5 + 0.1 + 0.5 would already cut at the third step.
  const std::vector<CarveRun> runs = {
      {"crossing the time exactly in one step counts", true, far,
       {{o, false, 2.0f, true, true}, {o, false, 0.5f, false, true}}},
      {"passing the time carves once", true, far,
       {{o, false, 1.0f, false, false}, {o, false, 1.5f, true, true}, {o, false, 5.0f, false, true}}},
      {"stopping within the threshold of the last carved place rebuilds nothing", true, Vector3(0.9f, 0, 0),
       {{o, false, 3.0f, false, false}, {o, false, 3.0f, false, false}}},
      {"a turn on the spot neither moves nor restarts the timer", true, far,
       {{o, false, 1.5f, false, false}, {o, true, 0.25f, false, false}, {o, true, 0.25f, true, true}}},
      {"moving restarts the timer", true, far,
       {{o, false, 1.5f, false, false}, {Vector3(0.5f, 0, 0), false, 0.1f, false, false},
        {Vector3(0.5f, 0, 0), false, 0.5f, false, false}, {Vector3(0.5f, 0, 0), false, 1.6f, true, true}}},
      {"carving off: nothing is ever flagged", false, far,
       {{o, false, 3.0f, false, false}, {o, false, 3.0f, false, false}, {far, false, 0.1f, false, false}}},
  };
  for (const CarveRun& run : runs) {
    SCOPED_TRACE(run.name);
    const PathGraphCarveParams params = CrateParams(run.carve);
    PathGraphCarver carver(grid, &params, zrn::TranslationTransform(o));
    Vector3 boxMin, boxMax;
    // Takes the flag a new carver starts with, which would otherwise show up as a change after the
    // first step.
    ASSERT_TRUE(carver.TakeChanged(boxMin, boxMax));
    carver.SetLastCarvedPosition(run.lastCarved);
    for (size_t i = 0; i < run.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const CarveStep& step = run.steps[i];
      carver.Update(step.turned ? TurnedAt(step.position) : zrn::TranslationTransform(step.position), step.deltaT);
      EXPECT_EQ(carver.TakeChanged(boxMin, boxMax), step.changed);
      EXPECT_EQ(carver.IsCarved(), step.carved);
    }
  }
}

// The distance runs from the place taken, 5, to the position before the step. The step to 7 is
// judged at 5.5, 0.5 m away; the step to 9 is judged at 7, 2 m away and past the 1 m threshold.
TEST_F(CarverTest, DrivingOffBeyondTheThresholdFromWhereItWasTakenHealsTheMesh) {
  const PathGraphCarveParams params = CrateParams(true);
  PathGraphCarver carver(grid, &params, zrn::TranslationTransform(Vector3(5, 0, 0)));
  Vector3 boxMin, boxMax;
  carver.TakeChanged(boxMin, boxMax);
  carver.Update(zrn::TranslationTransform(Vector3(5, 0, 0)), 2.0f);
  ASSERT_TRUE(carver.TakeChanged(boxMin, boxMax));
  ASSERT_TRUE(carver.IsCarved());
  // The rebuilt tiles took the crate where it stands.
  carver.SetLastCarvedPosition(Vector3(5, 0, 0));
  // Each step judges where the crate stood before it: the step off from
  // within the threshold keeps the cut, the next one heals it.
  const struct {
    float x;
    bool changed;
    bool carved;
  } steps[] = {{5.5f, false, true}, {7.0f, false, true}, {9.0f, true, false}, {12.0f, false, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.x);
    carver.Update(zrn::TranslationTransform(Vector3(step.x, 0, 0)), 0.1f);
    EXPECT_EQ(carver.TakeChanged(boxMin, boxMax), step.changed);
    EXPECT_EQ(carver.IsCarved(), step.carved);
  }
  // The heal covers where the crate was cut out as well as where it is.
  carver.Update(zrn::TranslationTransform(Vector3(12, 0, 0)), 2.0f);
  ASSERT_TRUE(carver.TakeChanged(boxMin, boxMax));
  carver.SetLastCarvedPosition(Vector3(12, 0, 0));
  carver.Update(zrn::TranslationTransform(Vector3(14, 0, 0)), 0.1f);
  carver.Update(zrn::TranslationTransform(Vector3(16, 0, 0)), 0.1f);
  ASSERT_TRUE(carver.TakeChanged(boxMin, boxMax));
  // From the cut at 12 less the radius of 0.5 to the crate at 16 plus 0.5. The cut at 5 was healed
  // earlier and is no longer covered.
  EXPECT_FLOAT_EQ(boxMin.x, 11.5f);
  EXPECT_FLOAT_EQ(boxMax.x, 16.5f);
}

TEST_F(CarverTest, SetDownElsewhereInOneStepItsOldCutHealsWithTheNewOne) {
  const PathGraphCarveParams params = CrateParams(true);
  PathGraphCarver carver(grid, &params, zrn::TranslationTransform(Vector3(5, 0, 0)));
  Vector3 boxMin, boxMax;
  carver.TakeChanged(boxMin, boxMax);
  carver.Update(zrn::TranslationTransform(Vector3(5, 0, 0)), 2.0f);
  ASSERT_TRUE(carver.TakeChanged(boxMin, boxMax));
  carver.SetLastCarvedPosition(Vector3(5, 0, 0));
  // Put 20 m away in one step: judged from where it stood, that step keeps
  // the cut, and from then on it stands.
  carver.Update(zrn::TranslationTransform(Vector3(25, 0, 0)), 0.1f);
  EXPECT_FALSE(carver.TakeChanged(boxMin, boxMax));
  EXPECT_TRUE(carver.IsCarved());
  carver.Update(zrn::TranslationTransform(Vector3(25, 0, 0)), 2.0f);
  // Cut out where it stands now, and the rebuild covers the old cut too.
  ASSERT_TRUE(carver.TakeChanged(boxMin, boxMax));
  EXPECT_TRUE(carver.IsCarved());
  EXPECT_FLOAT_EQ(boxMin.x, 4.5f);
  EXPECT_FLOAT_EQ(boxMax.x, 25.5f);
  // Carried off from there, the heal covers both places as well.
  carver.SetLastCarvedPosition(Vector3(25, 0, 0));
  carver.Update(zrn::TranslationTransform(Vector3(27, 0, 0)), 0.1f);
  carver.Update(zrn::TranslationTransform(Vector3(29, 0, 0)), 0.1f);
  ASSERT_TRUE(carver.TakeChanged(boxMin, boxMax));
  EXPECT_FALSE(carver.IsCarved());
  // The lower edge is still 5 - 0.5 although TakeChanged was called in between: the covered area
  // keeps growing while the crate stays carved.
  EXPECT_FLOAT_EQ(boxMin.x, 4.5f);
  EXPECT_FLOAT_EQ(boxMax.x, 29.5f);
}

TEST_F(CarverTest, ObstaclesFollowTheEntityButNotItsTurnOnTheSpot) {
  for (const bool carve : {true, false}) {
    SCOPED_TRACE(carve);
    const PathGraphCarveParams params = CrateParams(carve);
    PathGraphCarver carver(grid, &params, zrn::TranslationTransform(Vector3(10, 0, 20)));
    carver.Update(zrn::TranslationTransform(Vector3(30, 0, 40)), 0.1f);
    EXPECT_EQ(carver.Obstacle(0).centre, Vector3(30, 0, 41));
    EXPECT_EQ(ObstaclesNear(30, 40), 2u);
    EXPECT_EQ(ObstaclesNear(10, 20), 0u);
    // Standing and turning: only a carver that never carves follows the
    // turn, since it copies every transform.
    carver.Update(TurnedAt(Vector3(30, 0, 40)), 0.1f);
    const Vector3 expected = carve ? Vector3(30, 0, 41) : Vector3(31, 0, 40);
    EXPECT_EQ(carver.Obstacle(0).centre, expected);
    // The moving step leaves the timer at zero and the turning step adds its 0.1 s. With carving
    // off, standing time is not counted.
    EXPECT_FLOAT_EQ(carver.StationaryTime(), carve ? 0.1f : 0.0f);
  }
}

// Null parameters are allowed. The hundred steps make about 10 s of standing, and still nothing is
// cut. The first TakeChanged clears any starting flag, so the second shows whether the steps
// raised one.
TEST_F(CarverTest, WithoutParametersThereIsNoShapeAndNoCarving) {
  PathGraphCarver carver(grid, nullptr, zrn::TranslationTransform(Vector3(1, 2, 3)));
  EXPECT_EQ(carver.ObstacleCount(), 0u);
  for (int step = 0; step < 100; ++step) carver.Update(zrn::TranslationTransform(Vector3(1, 2, 3)), 0.1f);
  Vector3 boxMin, boxMax;
  carver.TakeChanged(boxMin, boxMax);
  EXPECT_FALSE(carver.TakeChanged(boxMin, boxMax));
  EXPECT_FALSE(carver.IsCarved());
}

}  // namespace
