// The location commands as scripts use them: made, found, read, changed and
// deleted, over a small index of configured locations.

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "config/param_archive.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/location_value.h"
#include "bindings/commands/values/script_surface_heights.h"
#include "exprscript/game_namespace.h"
#include "missions/locations/world_locations.h"
#include "missions/records/location_quad_tree.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/missions/records/archive_text_support.h"

namespace vorn::test {
namespace location_commands_test {

// Runs location commands as script text and compares the answers with the C++ objects behind them.
// Two stores take part: TheWorldLocations() holds the locations scripts create, and the quad tree
// in index_ holds the configured ones, which the fixture fills with a town and a hill. Searches
// look through both, but script changes other than the side reach only the first. The fixture sets
// up the types below before it makes a location, and empties variables, stores and config after
// each test because they outlive it.
constexpr const char* kTypes = R"(
class CfgLocationTypes {
  class Name { drawStyle = "name"; texture = ""; color[] = {1, 1, 1, 1}; size = 0; shadow = 0; font = ""; textSize = 0; };
  class Hill : Name { importance = 3; };
};
)";

// The ground is 5 m up everywhere.
class RaisedGround final : public ScriptSurfaceHeights {
 public:
  // Script positions give the height above this ground as their third number, while Location keeps
  // the absolute height in position.y. A script height of 0 is therefore stored as 5, and a height
  // of 2 as 7.
  float SurfaceYAboveWater(float, float) override { return 5.0f; }
  float SurfaceY(float, float) override { return 5.0f; }
};

// Lends its own tree to the commands by pointer, so it must be uninstalled before the fixture is
// destroyed. The tree is public for the fixture to fill.
class FixtureIndex final : public ScriptLocationIndex {
 public:
  const LocationQuadTree* Index() const override { return &tree; }
  LocationQuadTree tree;
};

class LocationCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    static std::once_flag registered;
    State();
    // SetUp runs for every test, but the commands are registered just once per process.
    std::call_once(registered, [] { RegisterLocationScriptCommands(); });
    UseConfig(kTypes);
    // Both installers return what was there before, which TearDown puts back.
    previousHeights_ = InstallScriptSurfaceHeights(&ground_);
    previousIndex_ = InstallScriptLocationIndex(&index_);
    // A configured town at (300, 300) and a hill with speech at (600, 600).
    town_ = new Location("Name", Vector3(300, 0, 300), 100, 100);
    town_->text = "Town";
    town_->className = "town";
    index_.tree.Add(town_);
    // The speech entry is what lets nearestLocationWithDubbing find the hill; the town has none.
    Ref<Location> hill(new Location("Hill", Vector3(600, 0, 600), 0, 0));
    hill->speech.push_back("Hill");
    index_.tree.Add(hill);
    // The script variable town and the member town_ stand for the same object, so a test can
    // change it by script and read the fields directly.
    Bind("town", CreateLocationValue(town_.Get()));
  }
  void TearDown() override {
    // The script variables go first, so that none still refers to a location when the two stores
    // are emptied.
    Run("la = nil; lb = nil; ll = nil; lr = nil");
    Bind("town", GameValue());
    TheWorldLocations().Clear();
    index_.tree.Clear();
    town_.Free();
    InstallScriptLocationIndex(previousIndex_);
    InstallScriptSurfaceHeights(previousHeights_);
    GlobalConfig().Clear();
    GameCommandsTest::TearDown();
  }

  // Writes straight into the default namespace, where script text finds the name; an empty
  // GameValue clears it again.
  void Bind(const char* name, const GameValue& value) {
    State().VarSet(name, value, false, false, &DefaultNamespace());
  }

  RaisedGround ground_;
  FixtureIndex index_;
  ScriptSurfaceHeights* previousHeights_ = nullptr;
  ScriptLocationIndex* previousIndex_ = nullptr;
  Ref<Location> town_;
};

TEST_F(LocationCommandsTest, TheNullLocationAndADeletedOneGiveEveryFailureResult) {
  struct Case {
    const char* script;
    const char* answer;
  };
  // A null location equals nothing, not even itself, so isNull is the way to test for one. Getters
  // answer with empty or zero values, and a distance to it is 1e10, farther than any real one
  // here.
  const Case cases[] = {
      {"ll == ll", "false"},
      {"ll != ll", "true"},
      {"isNull ll", "true"},
      {"ll", "No location"},
      {"text ll + type ll + name ll + className ll", "\"\""},
      {"size ll", "[0,0]"},
      {"position ll", "[0,0,0]"},
      {"locationPosition ll", "[0,0,0]"},
      {"direction ll", "0"},
      {"importance ll", "0"},
      {"rectangular ll", "false"},
      {"side ll", "UNKNOWN"},
      {"isNil {ll getVariable \"v\"}", "true"},
      {"[300, 300] in ll", "false"},
      {"ll distance town", "1e+010"},
      {"[1, 2] distance ll", "1e+010"},
  };
  // Each case runs twice, once on locationNull and once on a variable whose location was just
  // deleted. The variable is not nil afterwards but behaves exactly like the null location.
  for (const char* made : {"ll = locationNull;", "ll = createLocation [\"Name\", [5, 5], 1, 1]; deleteLocation ll;"}) {
    for (const Case& c : cases) EXPECT_EQ(Text((std::string(made) + c.script).c_str()), c.answer) << made << c.script;
  }
  EXPECT_EQ(TheWorldLocations().Size(), 0);
}

TEST_F(LocationCommandsTest, CreateLocationMakesAScriptLocationOnTheGround) {
  // The script gives no height, so the location is put on the ground: position.y becomes 5, and
  // reading it back subtracts the ground again and gives 0.
  EXPECT_EQ(Text("ll = createLocation [\"Name\", [100, 200], 50, 60]; [size ll, position ll, getPos ll, type ll]"),
            "[[50,60],[100,200,0],[100,200,0],\"Name\"]");
  ASSERT_EQ(TheWorldLocations().Size(), 1);
  const Location& made = *TheWorldLocations().At(0);
  EXPECT_EQ(made.position.y, 5.0f);
  EXPECT_EQ(made.a, 50.0f);
  EXPECT_EQ(made.b, 60.0f);
  EXPECT_TRUE(made.IsDynamic());
  // Without a name the text is built from the type and the position; once setName has given one,
  // the name alone is shown.
  EXPECT_EQ(Text("ll"), "Location Name at 100, 200");
  EXPECT_EQ(Text("ll setName \"camp\"; ll"), "camp");
  // Coordinates beyond the integers saturate in the text.
  EXPECT_EQ(Text("createLocation [\"Name\", [1e20, -1e20], 0, 0]"), "Location Name at 2147483647, -2147483648");
  // The same type object as the configured one, whatever the case.
  EXPECT_EQ(Text("lb = createLocation [\"NAME\", [1, 1], 0, 0]; type lb"), "\"Name\"");
}

TEST_F(LocationCommandsTest, MalformedOperandsReportAndMakeNothing) {
  struct Case {
    const char* script;
    EvalError error;
  };
  // A wrong number of elements gives EvalDim, an element of the wrong type EvalType.
  const Case cases[] = {
      {"createLocation [\"Name\", [1, 2], 3]", EvalDim},
      {"createLocation [1, [1, 2], 3, 4]", EvalType},
      {"createLocation [\"Name\", [1, 2], \"3\", 4]", EvalType},
      {"createLocation [\"Name\", 7, 3, 4]", EvalType},
      {"nearestLocations [[1, 2], [\"Name\"]]", EvalDim},
      {"nearestLocations [[1, 2], \"Name\", 5]", EvalType},
      {"nearestLocation [[1, 2]]", EvalDim},
      {"nearestLocation [[1, 2], 3]", EvalType},
  };
  for (const Case& c : cases) {
    const GameValue result = Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script;
    // Even a failed command answers with a value of its usual type: the null location from
    // createLocation and nearestLocation, an empty array from nearestLocations.
    if (result.GetType() == GameLocation) {
      EXPECT_EQ(GetLocationFromValue(result), nullptr) << c.script;
    } else {
      EXPECT_EQ(result.GetArray().Size(), 0) << c.script;
    }
  }
  // The message names both counts, the 3 elements given and the 4 expected.
  Run("createLocation [\"Name\", [1, 2], 3]");
  EXPECT_NE(ErrorText().find('3'), std::string::npos) << ErrorText();
  EXPECT_NE(ErrorText().find('4'), std::string::npos) << ErrorText();
  EXPECT_EQ(TheWorldLocations().Size(), 0);
}

TEST_F(LocationCommandsTest, AConfiguredLocationTakesASideAndNothingElse) {
  // Changes to a configured location are ignored without an error, so a script cannot tell from
  // the error state that nothing happened. Only the side at the end is taken, and deleteLocation
  // leaves the town in place.
  Run("town setPosition [1, 1]; town setDirection 45; town setSize [1, 1]; town setType \"Hill\";"
      "town setImportance 9; town setName \"x\"; town setText \"x\"; town setRectangular true;"
      "town setVariable [\"v\", 1]; deleteLocation town; town setSide west");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(town_->position.x, 300.0f);
  EXPECT_EQ(town_->angle, 0.0f);
  EXPECT_EQ(town_->a, 100.0f);
  EXPECT_STREQ(town_->type->name.CStr(), "Name");
  EXPECT_EQ(town_->varName, RString());
  EXPECT_EQ(town_->text, RString("Town"));
  EXPECT_FALSE(town_->rectangular);
  EXPECT_EQ(town_->side, int32_t{TWest});
  EXPECT_EQ(Text("isNil {town getVariable \"v\"}"), "true");
  EXPECT_EQ(Text("[text town, className town, isNull town]"), "[\"Town\",\"town\",false]");
}

TEST_F(LocationCommandsTest, ScriptSettersChangeTheirLocation) {
  Run("ll = createLocation [\"Name\", [100, 100], 10, 20];"
      "ll setDirection 90; ll setSize [3, 4]; ll setType \"Hill\"; ll setImportance 7;"
      "ll setText \"Camp\"; ll setRectangular true; ll setSide east; ll setVariable [\"MyValue\", 5]");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(Text("[direction ll, size ll, type ll, importance ll, text ll, rectangular ll, side ll]"),
            "[90,[3,4],\"Hill\",7,\"Camp\",true,EAST]");
  // Variable names on a location are matched without regard to case.
  EXPECT_EQ(Text("[ll getVariable \"myvalue\", ll getVariable \"MYVALUE\", ll getVariable \"MyValue\"]"), "[5,5,5]");
  // Turned by 90 degrees, the 3 by 4 rectangle reaches 4 along x.
  EXPECT_EQ(Text("[[101, 101] in ll, [104, 100] in ll, [105, 100] in ll, [100, 103.5] in ll]"),
            "[true,true,false,false]");
  EXPECT_EQ(Text("ll setSide civilian; side ll"), "CIV");
  // A size of one element is refused before anything is written, so the old size stays whole.
  Run("ll setSize [1]");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_EQ(Text("size ll"), "[3,4]");
}

TEST_F(LocationCommandsTest, NearestLocationsSortsScriptAndConfiguredOnesByTheSortPoint) {
  Run("la = createLocation [\"Name\", [300, 320], 0, 0]; lb = createLocation [\"Hill\", [300, 250], 0, 0]");
  // An empty type list matches nothing rather than everything, and a radius of 0 finds nothing
  // even though the town lies exactly at the centre.
  EXPECT_EQ(Text("count nearestLocations [[300, 300], [], 1000]"), "0");
  EXPECT_EQ(Text("count nearestLocations [[300, 300], [\"Name\"], 0]"), "0");
  // Without a sort point the centre is used: the town is 0 m away, la 20 m and lb 50 m.
  EXPECT_EQ(Text("lr = nearestLocations [[300, 300], [\"Name\", \"Hill\"], 100]; [count lr, (lr select 0) == town,"
                 "(lr select 1) == la, (lr select 2) == lb]"),
            "[3,true,true,true]");
  // The fourth element changes the order but not the choice. From [300, 200] lb is 50 m away, the
  // town 100 m and la 120 m.
  EXPECT_EQ(Text("lr = nearestLocations [[300, 300], [\"Name\", \"Hill\"], 100, [300, 200]]; [(lr select 0) == lb,"
                 "(lr select 1) == town, (lr select 2) == la]"),
            "[true,true,true]");
  // The hill at (600, 600) lies outside 100 m; its type alone does not bring it.
  EXPECT_EQ(Text("count nearestLocations [[300, 300], [\"Hill\"], 100]"), "1");
}

TEST_F(LocationCommandsTest, NearestLocationPrefersTheScriptLocationOnATie) {
  Run("la = createLocation [\"Name\", [300, 300], 0, 0]");
  // Both la and the town are 10 m away here. An empty type name accepts every type, unlike the
  // empty list of nearestLocations.
  EXPECT_EQ(Text("nearestLocation [[310, 300], \"\"] == la"), "true");
  EXPECT_EQ(Text("nearestLocation [[310, 300], \"name\"] == la"), "true");
  Run("la setPosition [400, 300]");
  // With la moved to x = 400 the distance decides: from 320 the town is 20 m away and la 80 m,
  // from 390 it is 90 m against 10 m.
  EXPECT_EQ(Text("nearestLocation [[320, 300], \"Name\"] == town"), "true");
  EXPECT_EQ(Text("nearestLocation [[390, 300], \"\"] == la"), "true");
  EXPECT_EQ(Text("isNull nearestLocation [[390, 300], \"Nowhere\"]"), "true");
  // The town is nearer to the origin but is passed over for lack of speech. The hill found instead
  // has no text, hence the empty string.
  EXPECT_EQ(Text("text nearestLocationWithDubbing [0, 0]"), "\"\"");
  EXPECT_EQ(Text("type nearestLocationWithDubbing [0, 0]"), "\"Hill\"");
}

TEST_F(LocationCommandsTest, SetPositionMovesTheLocationToTheEndOfTheList) {
  Run("la = createLocation [\"Name\", [10, 10], 0, 0]; lb = createLocation [\"Name\", [20, 20], 0, 0]");
  // The pointer stays valid through the move but the index does not, so code that walks the list
  // must not rely on positions across setPosition.
  const Location* const first = TheWorldLocations().At(0);
  Run("la setPosition [30, 30, 2]");
  ASSERT_EQ(TheWorldLocations().Size(), 2);
  EXPECT_EQ(TheWorldLocations().At(1), first);
  EXPECT_EQ(first->position.y, 7.0f);
  // The distance includes the height: 10, 10 and 2 apart gives the root of 204, about 14.2829.
  EXPECT_EQ(Text("[position la, la distance [30, 30, 2], la distance lb]"), "[[30,30,2],0,14.2829]");
}

TEST_F(LocationCommandsTest, AValueSavesItsLocationAsAReference) {
  Run("la = createLocation [\"Name\", [10, 10], 0, 0]");
  // The list is numbered before any value is saved, since what is written is a reference and not
  // the location itself.
  TheWorldLocations().Number();
  // The cast is needed because the list must hold elements of one type, and a bare nullptr has a
  // type of its own.
  for (Location* saved : {TheWorldLocations().At(0), town_.Get(), static_cast<Location*>(nullptr)}) {
    GameDataLocation value(saved);
    ParamArchiveSave save(1);
    ParamArchive child;
    ASSERT_TRUE(save.OpenSubclass("v", child));
    ASSERT_EQ(value.Serialize(child), LSOK);
    save.CloseSubclass(child);
    QOStrStream out;
    ASSERT_TRUE(save.SaveStream(out));
    const std::string text(out.GetData(), out.GetTotal());
    // The null location writes no value entry at all.
    EXPECT_EQ(text.find("value") != std::string::npos, saved != nullptr) << text;

    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad load;
    ASSERT_TRUE(load.LoadStream(in));
    // Starts out holding the town, so loading a null location has to replace it and not merely
    // leave it alone.
    GameDataLocation loaded(town_.Get());
    // Loading takes two passes over the same archive, and the subclass is opened afresh in each.
    // The result is checked only after the second.
    for (int pass = 1; pass <= 2; ++pass) {
      load.SetPass(pass);
      ParamArchive read;
      ASSERT_TRUE(load.OpenSubclass("v", read));
      ASSERT_EQ(loaded.Serialize(read), LSOK);
    }
    EXPECT_EQ(loaded.GetLocation(), saved) << text;
  }
}

}  // namespace location_commands_test
}  // namespace vorn::test
