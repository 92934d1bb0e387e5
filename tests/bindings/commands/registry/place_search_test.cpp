// Places scripts choose: one place tested for land, shore, slope and
// obstacles, and the best-scoring random places of a circle.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "bindings/commands/handlers/place_search.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"

namespace vorn::test {
namespace {

class PlaceSearchTest : public WorldQueriesTest {};

TEST_F(PlaceSearchTest, TheConditionsOfAPlaceInTurn) {
  struct Case {
    const char* script;
    const char* answer;
  };
  const Case cases[] = {
      // Only land, and the place comes back on the terrain.
      {"[100, 100] isFlatEmpty []", "[100,100,10]"},
      {"[100, 100, 2] isFlatEmpty []", "[100,100,12]"},
      {"[10, 200] isFlatEmpty []", "[]"},
      // An array longer than seven elements is not read at all.
      {"[10, 200] isFlatEmpty [1, 1, 1, 1, 1, true, objNull, 8]", "[]"},
      // onWater: 1 both, 2 only the sea; a place at sea lies on its surface.
      {"[10, 200] isFlatEmpty [-1, -1, -1, 1, 1]", "[10,200,0]"},
      {"[100, 100] isFlatEmpty [-1, -1, -1, 1, 1]", "[100,100,10]"},
      {"[10, 200] isFlatEmpty [-1, -1, -1, 1, 2]", "[10,200,0]"},
      {"[100, 100] isFlatEmpty [-1, -1, -1, 1, 2]", "[]"},
      // A shore place needs water within 25 m.
      {"[100, 100] isFlatEmpty [-1, -1, -1, 1, 0, true]", "[]"},
      {"[40, 200] isFlatEmpty [-1, -1, -1, 1, 0, true]", "[40,200,3.33333]"},
      // The ramp rises 1 m in 3.
      {"[45, 100] isFlatEmpty [-1, -1, 0.7]", "[45,100,5]"},
      {"[45, 100] isFlatEmpty [-1, -1, 0.6]", "[]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.script), c.answer) << c.script;
    EXPECT_EQ(Error(), EvalOK) << c.script << ": " << ErrorText();
  }
  for (const char* script : {"[100, 100] isFlatEmpty [\"near\"]", "[100, 100] isFlatEmpty [1, 1, 1, 1, 1, 1]",
                             "[100, 100] isFlatEmpty [1, 1, 1, 1, 1, true, 7]"}) {
    Run(script);
    EXPECT_EQ(Error(), EvalType) << script;
  }
  State().SetError(EvalOK, SourceDocPos());
  EXPECT_EQ(IsFlatEmpty(&State(), Run("[100, 100]"), Run("[1, 1, 1, 1, 1, 1]")).GetArray().Size(), 0);
}

TEST_F(PlaceSearchTest, TheGradientRadiusIsAWholeNumberOfMetres) {
  // The hill's flat top ends 2.5 m east of the place: 2 m corners stay on
  // it, 3 m corners reach its side.
  struct Case {
    const char* radius;
    bool flat;
  };
  const Case cases[] = {{"2", true}, {"2.4", true}, {"2.6", false}, {"3", false}};
  for (const Case& c : cases) {
    const std::string script = std::string("[322.5, 200] isFlatEmpty [-1, -1, 0.5, ") + c.radius + "]";
    EXPECT_EQ(Run(script.c_str()).GetArray().Size(), c.flat ? 3 : 0) << script;
  }
}

TEST_F(PlaceSearchTest, ObstaclesByTypeKindAndReach) {
  const Ref<LODShape> pebble = Model(
      R"({"levels": [{"resolution": 1, "boxes": [{"min": [-0.2, 0, -0.2], "max": [0.2, 0.3, 0.2]}]},
                     {"resolution": "geometry", "boxes": [{"min": [-0.2, 0, -0.2], "max": [0.2, 0.3, 0.2], "selection": "component01"}]}]})",
      "structures\\pebble.p3d");
  // A building whose model reaches more than 20 m.
  const Ref<LODShape> hall = Model(
      R"({"levels": [{"resolution": 1, "boxes": [{"min": [-16, 0, -16], "max": [16, 8, 16]}]},
                     {"resolution": "geometry", "boxes": [{"min": [-16, 0, -16], "max": [16, 8, 16], "selection": "component01"}]}]})",
      "structures\\hall.p3d");
  ASSERT_GT(hall->boundingSphere, 20.0f);
  PlaceObject("pebble", OnGround(200, 101));
  PlaceObject(nullptr, OnGround(200, 102), pebble.Get());
  PlaceObject("road", OnGround(202, 100), nullptr, ObjectKind::Road);
  EXPECT_EQ(Text("[200, 100] isFlatEmpty [10]"), "[]");
  EXPECT_EQ(Text("[200, 100] isFlatEmpty [10, -1, -1, 1, 0, false, pebble]"), "[200,100,10]");
  PlaceEntity("hall", "House", OnGround(230, 300), false, hall.Get());
  EXPECT_EQ(Text("[200, 300] isFlatEmpty [10]"), "[]");
  EXPECT_EQ(Text("[200, 300] isFlatEmpty [10, -1, -1, 1, 0, false, hall]"), "[200,300,10]");
  // Not a building: typed objects that are not block nothing.
  PlaceEntity(nullptr, "Car", OnGround(100, 300), false, hall.Get());
  EXPECT_EQ(Text("[120, 300] isFlatEmpty [10]"), "[120,300,10]");
  // Precise placement tests no obstacle.
  EXPECT_EQ(Text("[200, 300] isFlatEmpty [10, 1]"), "[200,300,10]");
  // Without a distance nothing is near enough to block.
  EXPECT_EQ(Text("[200, 300] isFlatEmpty [-1, -1]"), "[200,300,10]");
}

class PlaceSearchWithoutPaperCarTest : public PlaceSearchTest {
 protected:
  PlaceSearchWithoutPaperCarTest() { withPaperCar_ = false; }
};

TEST_F(PlaceSearchWithoutPaperCarTest, PrecisePlacementNeedsThePaperCarType) {
  EXPECT_EQ(Text("[100, 100] isFlatEmpty [10, 1]"), "[]");
  EXPECT_EQ(Text("[100, 100] isFlatEmpty [10]"), "[100,100,10]");
}

// Counts its random numbers, drawn from a fixed sequence.
class CountingRandom final : public ScriptPlaceEnvironment {
 public:
  CountingRandom() : previous_(InstallScriptPlaceEnvironment(this)) {}
  ~CountingRandom() override { InstallScriptPlaceEnvironment(previous_); }
  float Random() override {
    ++draws;
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }

  int draws = 0;

 private:
  ScriptPlaceEnvironment* previous_;
  uint32_t state_ = 12345u;
};

TEST_F(PlaceSearchTest, SelectBestPlacesSamplesTheCircleAndKeepsTheBest) {
  // Meadow over the cell whose centre is (125, 125), nothing elsewhere.
  landscape_->_envValues.Set(2, 2, static_cast<uint8_t>(3u << 4));
  CountingRandom random;
  const GameValue best = Run("selectBestPlaces [[125, 125], 100, \"Meadow\", 10, 5]");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(random.draws, 800);
  const GameArrayType& places = best.GetArray();
  ASSERT_EQ(places.Size(), 5);
  float previous = 2.0f;
  for (int i = 0; i < places.Size(); ++i) {
    const GameArrayType& entry = places[i].GetArray();
    ASSERT_EQ(entry.Size(), 2);
    const float x = entry[0].GetArray()[0].GetScalar() - 125.0f;
    const float z = entry[0].GetArray()[1].GetScalar() - 125.0f;
    EXPECT_LT(x * x + z * z, 100.0f * 100.0f);
    EXPECT_LE(entry[1].GetScalar(), previous);
    EXPECT_GT(entry[1].GetScalar(), 0.0f);
    previous = entry[1].GetScalar();
  }
  // Places whose value is not a number come last.
  const GameValue undefined = Run("selectBestPlaces [[125, 125], 100, \"Meadow / Meadow\", 10, 1000]");
  const GameArrayType& scored = undefined.GetArray();
  ASSERT_GT(scored.Size(), 1);
  EXPECT_EQ(scored[0].GetArray()[1].GetScalar(), 1.0f);
  EXPECT_EQ(scored[scored.Size() - 1].GetArray()[1].GetScalar(), -std::numeric_limits<float>::infinity());
  // Fewer places than asked: every one inside the circle.
  EXPECT_LT(Run("selectBestPlaces [[125, 125], 100, \"Meadow\", 10, 1000]").GetArray().Size(), 400);
}

TEST_F(PlaceSearchTest, DeadBodiesScoreByTheirDistance) {
  CountingRandom random;
  const Ref<QueryEntity> body = PlaceEntity("body", "Man", OnGround(200, 100));
  body->person = true;
  const auto best = [&] {
    const GameValue places = Run("selectBestPlaces [[200, 100], 5, \"DeadBody\", 1, 1]");
    return places.GetArray().Size() == 1 ? places.GetArray()[0].GetArray()[1].GetScalar() : -1.0f;
  };
  // A living man is no dead body.
  EXPECT_EQ(best(), 0.0f);
  body->SetDamageRaw(1.0f);
  EXPECT_GT(best(), 0.8f);
  EXPECT_LE(best(), 1.0f);
}

TEST_F(PlaceSearchTest, SelectBestPlacesRefusals) {
  CountingRandom random;
  for (const char* script : {"selectBestPlaces [[125, 125], 0, \"Meadow\", 10, 5]",
                             "selectBestPlaces [[125, 125], 100, \"Meadow\", 0, 5]",
                             "selectBestPlaces [[125, 125], -5, \"Meadow\", 10, 5]",
                             "selectBestPlaces [[125, 125], 100, \"Meadow\", 10, 0]",
                             "selectBestPlaces [[125, 125], 100, \"Meadow + Snow\", 10, 5]"}) {
    EXPECT_EQ(Text(script), "[]") << script;
  }
  for (const char* script : {"selectBestPlaces [[125, 125], 100, \"Meadow\", 10]",
                             "selectBestPlaces [[125, 125], \"far\", \"Meadow\", 10, 5]",
                             "selectBestPlaces [[125, 125], 100, 3, 10, 5]"}) {
    Run(script);
    EXPECT_NE(Error(), EvalOK) << script;
  }
  // A script cannot ask for more than the cap.
  random.draws = 0;
  std::vector<ScoredPlace> places;
  EXPECT_TRUE(CollectBestPlaces({125, 0, 125}, 1e4f, "1", 0.01f, places));
  EXPECT_EQ(random.draws, 2 * kMaxPlaceAttempts);
  EXPECT_FALSE(CollectBestPlaces({125, 0, 125}, std::numeric_limits<float>::infinity(), "1", 10, places));
  EXPECT_FALSE(CollectBestPlaces({std::numeric_limits<float>::quiet_NaN(), 0, 125}, 10, "1", 1, places));
  EXPECT_TRUE(places.empty());
}

}  // namespace
}  // namespace vorn::test
