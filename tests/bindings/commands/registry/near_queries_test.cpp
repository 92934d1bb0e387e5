// What scripts learn of the objects and entities around a place: the grid
// queries by radius, type and kind, the nearest object and building, the
// World's entity lists, counts over arrays, roads and the constant answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "bindings/commands/handlers/near_queries.h"
#include "models/frame_duration_predictor.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "tests/landscape/world_loading_fixture.h"
#include "world/world_network.h"

namespace vorn::test {
namespace {

using Names = std::vector<std::string>;

// Answers as a client. The test that uses it installs it and restores the previous network itself.
class QueryClientNetwork final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

class NearQueriesTest : public WorldQueriesTest {};

TEST_F(NearQueriesTest, ServerOnlyQueriesAnswerNilWithAnAccessErrorOnAClient) {
  QueryClientNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  // Both commands share one form, so the script is put together from the name, as in "[100, 100]
  // nearObjects 10". The error text must then name the command that was refused.
  for (const char* name : {"nearObjects", "nearEntities"}) {
    const std::string script = std::string("[100, 100] ") + name + " 10";
    EXPECT_TRUE(Run(script.c_str()).IsNilOrEmpty()) << script;
    EXPECT_EQ(Error(), EvalAccess) << script;
    EXPECT_NE(ErrorText().find(name), std::string::npos) << ErrorText();
  }
  EXPECT_TRUE(Run("entities \"Car\"").IsNilOrEmpty());
  EXPECT_EQ(Error(), EvalAccess);
  // nearRoads has no role test.
  EXPECT_EQ(Text("[100, 100] nearRoads 10"), "[]");
  EXPECT_EQ(Error(), EvalOK);
  // Restored by hand after checks that never leave the test early, since the client object is a
  // local one.
  InstallWorldNetwork(previous);
}

TEST_F(NearQueriesTest, UnreadablePlacesAndUnusableRadiiGiveTheEmptyResult) {
  // Stands exactly at the place most cases ask about, so an empty answer there comes from the
  // operands and not from an empty landscape.
  PlaceEntity("car", "Car", OnGround(100, 100));
  struct Case {
    const char* script;
    const char* answer;
    EvalError error;
  };
  // An element missing or one too many is EvalDim, an element of the wrong kind EvalType. A
  // negative radius, an unknown class and an empty type list for nearEntities are no errors and
  // simply find nothing. The car at the place would otherwise be found.
  const Case cases[] = {
      {"[1, \"a\"] nearObjects 10", "[]", EvalType},
      {"[1] nearObjects 10", "[]", EvalDim},
      {"[100, 100] nearObjects -1", "[]", EvalOK},
      {"[100, 100] nearObjects [\"Car\"]", "[]", EvalDim},
      {"[100, 100] nearObjects [\"NoSuchClass\", 10]", "[]", EvalOK},
      {"[100, 100] nearEntities [[], 50]", "[]", EvalOK},
      {"[100, 100] nearEntities [5, 50]", "[]", EvalType},
      {"[\"a\"] nearObjectsReady 10", "true", EvalDim},
      {"nearestObject [1, 2, 3, \"Car\"]", "<NULL-object>", EvalDim},
      {"nearestObjects [[100, 100], [], 10, 1]", "[]", EvalDim},
      {"nearestObjects [[100, 100], [1], 10]", "[]", EvalType},
      {"nearestObjects [[100, 100], \"Car\", 10]", "[]", EvalType},
      {"nearestObjects [[100, 100], [], \"far\"]", "[]", EvalType},
      {"nearestBuilding objNull", "<NULL-object>", EvalOK},
  };
  // A statement that leaves an error answers nil whatever the handler
  // gave; the handlers' own answers are asked directly below.
  for (const Case& c : cases) {
    const std::string answer = Run(c.script).GetText().CStr();
    EXPECT_EQ(Error(), c.error) << c.script << ": " << ErrorText();
    // The answer is compared only where no error was left, as the script's result is nil in the
    // other cases.
    if (c.error == EvalOK) {
      EXPECT_EQ(answer, c.answer) << c.script;
    }
  }
  // Numbers that are not finite walk no cell.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const GameValue place = Run("[100, 100]");
  GameValue nowhere = Run("[100, 100, 0]");
  // Overwrites the first coordinate in the array itself, which gives a place of the right shape
  // whose x is not a number.
  nowhere.GetArray()[0] = GameValue(nan);
  // A comparison with NaN is false, so a plain test for a negative radius lets it through. The
  // query has to turn it down by itself before it works out which cells to walk.
  for (const GameValue& radius : {GameValue(nan), GameValue(-infinity)}) {
    EXPECT_EQ(NearObjects(&State(), place, radius).GetArray().Size(), 0);
    EXPECT_EQ(NearEntities(&State(), place, radius).GetArray().Size(), 0);
    EXPECT_EQ(NearRoads(&State(), place, radius).GetArray().Size(), 0);
  }
  EXPECT_EQ(NearEntities(&State(), nowhere, GameValue(10.0f)).GetArray().Size(), 0);
  EXPECT_EQ(GameValueToWorldObject(NearestObjectOfType(&State(), nowhere, GameValue(RString("")))), nullptr);
  // Positive infinity is not treated as a very large radius: it finds nothing, while the finite
  // 1e9 below finds the car.
  EXPECT_EQ(NearEntities(&State(), place, GameValue(infinity)).GetArray().Size(), 0);
  // A radius past the world's own grid is the widest one.
  EXPECT_EQ(NearEntities(&State(), place, GameValue(1e9f)).GetArray().Size(), 1);
  // What the handlers answer beside their errors.
  State().SetError(EvalOK, SourceDocPos());
  EXPECT_EQ(NearObjects(&State(), Run("[1]"), GameValue(10.0f)).GetArray().Size(), 0);
  // Even with a bad type list the handler itself returns an array; the nil that a script sees
  // comes from the failed statement.
  EXPECT_EQ(NearestObjects(&State(), Run("[[100, 100], [1], 10]")).GetType(), GameArray);
  // A place that cannot be read counts as ready, so the error is the only sign of it.
  EXPECT_TRUE(NearObjectsReady(&State(), Run("[\"a\"]"), GameValue(10.0f)).GetBool());
  EXPECT_EQ(GameValueToWorldObject(NearestObjectOf(&State(), Run("[1, 2, 3, \"Car\"]"))), nullptr);
}

TEST_F(NearQueriesTest, AnObjectExactlyAtTheRadiusIsIncluded) {
  const Vector3 centre = OnGround(200, 100);
  // Exactly 30 m along x, with the height of the centre, so that height adds nothing to the
  // distance.
  PlaceEntity("car", "Car", {centre.x + 30, centre.y, centre.z});
  PlaceObject("road", {centre.x, centre.y, centre.z - 30}, nullptr, ObjectKind::Road);
  // One centimetre past the radius, which must be enough to leave it out of the lists below.
  PlaceObject("beyond", {centre.x - 30.01f, centre.y, centre.z});
  // The road at the same distance is missing here because nearObjects lists typed objects; the
  // next query, for roads, finds it.
  EXPECT_EQ(Listed("[200, 100] nearObjects 30"), Names({"car"}));
  EXPECT_EQ(Listed("[200, 100] nearRoads 30"), Names({"road"}));
  EXPECT_EQ(Listed("[200, 100] nearEntities 30"), Names({"car"}));
  // Without types both the car and the road count, which gives 2; the object at 30.01 m stays out.
  EXPECT_EQ(Listed("nearestObjects [[200, 100], [], 30]").size(), 2u);
  EXPECT_EQ(Listed("[200, 100] nearObjects 29.99"), Names{});
}

TEST_F(NearQueriesTest, NearObjectsFiltersTypedObjectsByTheirClass) {
  const Vector3 centre = OnGround(200, 100);
  PlaceEntity("car", "Car", centre);
  PlaceEntity("truck", "Truck", {centre.x + 5, centre.y, centre.z});
  PlaceEntity("tank", "Tank", {centre.x - 5, centre.y, centre.z});
  PlaceObject("box", {centre.x, centre.y, centre.z + 5});
  struct Case {
    const char* script;
    Names found;
  };
  // A type also takes in what is derived from it, so "Car" finds the truck while "Truck" does not
  // find the car. The radius of 1 in the last case leaves out the truck and the tank, which stand
  // 5 m away, and keeps the car at the centre.
  const Case cases[] = {
      // Untyped plain objects are no typed objects.
      {"[200, 100] nearObjects 20", {"car", "truck", "tank"}},
      {"[200, 100] nearObjects [\"Car\", 20]", {"car", "truck"}},
      {"[200, 100] nearObjects [\"Truck\", 20]", {"truck"}},
      {"[200, 100] nearObjects [\"AllVehicles\", 1]", {"car"}},
  };
  for (const Case& c : cases) {
    Names found = Listed(c.script);
    // Both sides are sorted, so the cases can be written in any order and the test does not depend
    // on the order of the query.
    std::sort(found.begin(), found.end());
    Names expected = c.found;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.script;
  }
}

TEST_F(NearQueriesTest, NearEntitiesListsLivingAIEntitiesOfAnyListedType) {
  const Vector3 centre = OnGround(200, 100);
  PlaceEntity("car", "Car", centre);
  PlaceEntity("tank", "Tank", {centre.x + 5, centre.y, centre.z});
  PlaceEntity("man", "Man", {centre.x - 5, centre.y, centre.z});
  PlaceEntity("house", "House", {centre.x, centre.y, centre.z + 5});
  const Ref<QueryEntity> wreck = PlaceEntity("wreck", "Truck", {centre.x, centre.y, centre.z - 5});
  // Full damage makes the truck a destroyed entity. It lies within the radius and its type derives
  // from "Car", so it would turn up under that name if destroyed entities were not left out.
  wreck->SetDamageRaw(1.0f);
  PlaceObject("box", {centre.x + 1, centre.y, centre.z + 1});
  struct Case {
    const char* script;
    Names found;
  };
  // An entity needs to match only one of the listed types. An unknown name among known ones is
  // passed over, but a list of nothing except unknown names finds nothing; it does not fall back
  // to taking everything.
  const Case cases[] = {
      // Static types, destroyed entities and plain objects never appear.
      {"[200, 100] nearEntities 20", {"car", "man", "tank"}},
      {"[200, 100] nearEntities [\"Car\", 20]", {"car"}},
      {"[200, 100] nearEntities [[\"Car\", \"Man\"], 20]", {"car", "man"}},
      {"[200, 100] nearEntities [[\"Car\", \"NoSuchClass\"], 20]", {"car"}},
      {"[200, 100] nearEntities [[\"NoSuchClass\"], 20]", {}},
      {"[200, 100] nearEntities [[\"Building\"], 20]", {}},
  };
  for (const Case& c : cases) {
    Names found = Listed(c.script);
    std::sort(found.begin(), found.end());
    // The expected names are written in alphabetical order already, so only the found ones were
    // sorted. A new case has to keep to that order.
    EXPECT_EQ(found, c.found) << c.script;
  }
  // More type names than a list holds.
  std::string many = "[200, 100] nearEntities [[";
  // Counts up to and including the limit and so writes one name too many; the first goes without a
  // comma. The names are the same, which shows that the length of the list counts and not the
  // number of different types.
  for (int i = 0; i <= kMaxQueryTypeNames; ++i) many += i == 0 ? "\"Car\"" : ", \"Car\"";
  many += "], 20]";
  Run(many.c_str());
  EXPECT_EQ(Error(), EvalDim);
}

TEST_F(NearQueriesTest, NearestObjectLooksNoFartherThan50MetresAndTakesTheFirstOfEqualDistances) {
  const Vector3 centre = OnGround(200, 100);
  PlaceEntity("car", "Car", {centre.x + 20, centre.y, centre.z});
  PlaceEntity("truck", "Truck", {centre.x + 10, centre.y, centre.z});
  PlaceObject("box", {centre.x, centre.y, centre.z + 5});
  // Exactly 50 m from the place most cases ask from. The search from x 200 does not find it; the
  // one from x 150, where it stands, does.
  PlaceEntity("far", "Tank", {centre.x - 50, centre.y, centre.z});
  struct Case {
    const char* script;
    const char* found;
  };
  // From x 200 the box is 5 m away, the truck 10 m and the car 20 m, so the type decides between
  // box and truck. From x 210 the truck is at the place itself. An object given as the place is
  // not left out: asked from the car, the car is its own nearest.
  const Case cases[] = {
      {"nearestObject [200, 100]", "box"},
      {"nearestObject [[200, 100], \"Car\"]", "truck"},
      {"[200, 100] nearestObject \"Car\"", "truck"},
      {"[210, 100] nearestObject \"Car\"", "truck"},
      {"[200, 100] nearestObject \"Tank\"", "objNull"},
      {"[150, 100] nearestObject \"Tank\"", "far"},
      {"[200, 100] nearestObject \"NoSuchClass\"", "objNull"},
      {"nearestObject [truck, \"Car\"]", "truck"},
      {"nearestObject [car, \"Car\"]", "car"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOf(GameValueToWorldObject(Run(c.script))), c.found) << c.script;
    // Finding nothing, also for an unknown class, is an answer and not an error.
    EXPECT_EQ(Error(), EvalOK) << c.script << ": " << ErrorText();
  }
}

TEST_F(NearQueriesTest, NearestObjectByIdFindsTheWorldObjectWithThatFileId) {
  PlaceObject("house", OnGround(120, 120), nullptr, ObjectKind::Primary, 77);
  // A neighbour one metre away with the next id, so that a search by distance alone would not pass
  // both lookups.
  PlaceObject("other", OnGround(121, 120), nullptr, ObjectKind::Primary, 78);
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("[120, 120] nearestObject 77"))), "house");
  // The place is some 325 m from the house, far beyond the 50 m of the search by type, and the id
  // is still found. The fraction does not matter: 77.2 finds 77.
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("[350, 350] nearestObject 77.2"))), "house");
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("[120, 120] nearestObject 78"))), "other");
  // No object carries this id, and the nearest object is not offered in its place.
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("[120, 120] nearestObject 79"))), "objNull");
}

TEST_F(NearQueriesTest, NearestObjectsSortsByHorizontalDistanceAndWithoutTypesTakesEveryKind) {
  const Vector3 centre = OnGround(200, 100);
  PlaceObject("decal", {centre.x + 3, centre.y, centre.z}, nullptr, ObjectKind::Decal);
  PlaceObject("road", {centre.x, centre.y, centre.z + 6}, nullptr, ObjectKind::Road);
  // Nearest horizontally, though 9 m above.
  PlaceEntity("high", "Car", {centre.x + 1, centre.y + 9, centre.z});
  PlaceEntity("truck", "Truck", {centre.x - 8, centre.y, centre.z});
  // The horizontal distances are 1, 3, 6 and 8 m, which is the order expected. Were height
  // counted, the first object would be about 9.1 m away and come last. The names are compared
  // unsorted because the order is the point here.
  EXPECT_EQ(Listed("nearestObjects [[200, 100], [], 20]"), (Names{"high", "decal", "road", "truck"}));
  EXPECT_EQ(Listed("nearestObjects [[200, 100], [\"Car\"], 20]"), (Names{"high", "truck"}));
  EXPECT_EQ(Listed("nearestObjects [[200, 100], [\"NoSuchClass\"], 20]"), Names{});
  // Either type would do; only the truck is there, and the missing tank is no error.
  EXPECT_EQ(Listed("nearestObjects [[200, 100], [\"Truck\", \"Tank\"], 20]"), Names{"truck"});
}

// A query's results leave script objects behind, each holding its object's
// link tracker; once they are let go of, the Landscape's teardown finds no
// link unreleased, and without that it names the queried objects.
TEST_F(NearQueriesTest, ForgottenScriptObjectsLeaveNoLinkForTheLandscapesTeardown) {
  // The trackers of the Landscape whose objects scripts reach are listed.
  InstallLandscapeObjectSeams(landscape_.get());
  // The same steps run twice and differ only in whether the script objects are let go of, so the
  // first round shows that the report does appear when they are kept.
  for (const bool forget : {false, true}) {
    SCOPED_TRACE(forget ? "forgotten" : "kept");
    const Vector3 at = OnGround(150, 150);
    const Ref<Object> house = PlaceObject(nullptr, at);
    // A map object's id, which its link tracker knows.
    landscape_->RemoveObject(*house);
    const auto [x, z] = landscape_->ObjectCellOf(at);
    // The id combines the number with the cell, so the cell is worked out from the position the
    // house was placed at. The house is out of the grid while its id changes and goes back in
    // afterwards.
    house->SetId(landscape_->MakeStaticObjectId(77, x, z));
    landscape_->AddObject(*house, nullptr, nullptr, false);
    // Running the query is what creates the script object that stays behind; the count also proves
    // that the house was found.
    EXPECT_EQ(Run("count nearestObjects [[150, 150], [], 5]").GetScalar(), 1.0f);
    if (forget) objects_.ForgetAll();
    // Drops what was reported so far, so that only lines written by the release below are
    // searched.
    report_.Clear();
    landscape_->ReleaseWorldData();
    const std::vector<std::string> lines = report_.Texts(Slot::LstF);
    const bool named = std::any_of(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.find(" not released") != std::string::npos; });
    // Kept script objects must be reported and forgotten ones must not, so the expectation is the
    // opposite of the flag.
    EXPECT_EQ(named, !forget);
    // Clears the house out of the grid and out of the fixture's list, so the next round starts
    // with its own house alone.
    landscape_->RemoveObject(*house);
    placed_.clear();
  }
  // The seams were given the address of this test's landscape and must not keep it.
  InstallLandscapeObjectSeams(nullptr);
}

// Calls any object a building, which leaves the model's paths level as the condition that decides
// in the tests using it.
class FlaggedBuildings final : public ScriptBuildings {
 public:
  FlaggedBuildings() : previous_(InstallScriptBuildings(this)) {}
  ~FlaggedBuildings() override { InstallScriptBuildings(previous_); }
  bool IsBuilding(const Object&) override { return true; }

 private:
  ScriptBuildings* previous_;
};

TEST_F(NearQueriesTest, NearestBuildingHasNoRadiusAndNeedsTheBuildingLevel) {
  FlaggedBuildings buildings;
  // The paths level with its single point is what makes this model usable as a building; the first
  // level is only a box.
  const Ref<LODShape> house =
      Model(R"({"levels": [{"resolution": 1, "boxes": [{"min": [-4, 0, -4], "max": [4, 5, 4]}]},
                           {"resolution": "paths", "points": {"in": [0, 0, 0]}}]})",
            "structures\\house.p3d");
  // About 523 m from the place asked about, in a straight line, which shows that no radius cuts
  // the search off.
  const Vector3 far = OnGround(380, 380);
  const Ref<QueryEntity> farHouse = PlaceEntity("farHouse", "House", far, false, house.Get());
  // The two houses go into different lists of the World, so the search has to look through more
  // than one of them.
  world_->VerySlowVehicles().AddEntity(*farHouse);
  // Nearer, but its model has no building level.
  const Ref<QueryEntity> shed = PlaceEntity("shed", "House", OnGround(20, 20), false);
  // Only about 14 m from the place, so it would win on distance if its model were accepted.
  world_->SlowVehicles()[0].AddEntity(*shed);
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("nearestBuilding [10, 10]"))), "farHouse");
  // An object can serve as the place. The car is flagged as a building like everything else here,
  // but it is not the answer to its own query.
  const Ref<QueryEntity> car = PlaceEntity("car", "Car", OnGround(15, 15));
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("nearestBuilding car"))), "farHouse");
}

// Without an installed answer, a building is an object that offers the
// paths interface, as houses do.
TEST_F(NearQueriesTest, NearestBuildingByDefaultFindsWhatOffersThePathsInterface) {
  const Ref<LODShape> house =
      Model(R"({"levels": [{"resolution": 1, "boxes": [{"min": [-4, 0, -4], "max": [4, 5, 4]}]},
                           {"resolution": "paths", "points": {"in": [0, 0, 0]}}]})",
            "structures\\paths_house.p3d");
  const Ref<QueryEntity> far = PlaceEntity("farHouse", "House", OnGround(380, 380), false, house.Get());
  // Both houses share one model with a paths level, so the flag is the only thing that tells them
  // apart. It is set on the far one first.
  far->paths = true;
  world_->VerySlowVehicles().AddEntity(*far);
  const Ref<QueryEntity> near = PlaceEntity("shed", "House", OnGround(20, 20), false, house.Get());
  world_->VerySlowVehicles().AddEntity(*near);
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("nearestBuilding [10, 10]"))), "farHouse");
  // The same query now gives the nearer house, so the interface is asked for at each search and no
  // earlier answer is kept.
  near->paths = true;
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("nearestBuilding [10, 10]"))), "shed");
}

// A house type whose objects the landscape lists when the world file
// places them.
class ListedHouseType final : public EntityAIType {
 public:
  // The type is built on an empty config entry, so nothing it answers comes from a class in a
  // config.
  ListedHouseType() : EntityAIType(ParamEntryPtr()) {}
  int32_t GetListingValue() const override { return 1; }
};

TEST_F(NearQueriesTest, NearestBuildingFindsTheListedBuildingsOfTheWorldFile) {
  FlaggedBuildings buildings;
  const Ref<LODShape> house = Model(
      R"({"levels": [{"resolution": 1, "boxes": [{"min": [-4, 0, -4], "max": [4, 5, 4]}]},
                     {"resolution": "geometry", "boxes": [{"min": [-4, 0, -4], "max": [4, 5, 4], "selection": "component01"}],
                      "properties": {"class": "house"}},
                     {"resolution": "paths", "points": {"in": [0, 0, 0]}}]})",
      "structures\\listed_house.p3d");
  const Ref<EntityAIType> type(new ListedHouseType());
  // Placed as a cell of the world file holds it: a static map object,
  // whose link keeps only its id while nobody holds it.
  const Vector3 at = OnGround(380, 30);
  // Built by hand because the kind, the ids and the position all have to be set before the
  // landscape takes the object in.
  const Ref<QueryEntity> listed(new QueryEntity(house.Get(), type.Get(), CreationRecord{}));
  listed->SetKind(ObjectKind::Primary);
  Matrix4 transform = kIdentityMatrix4;
  transform.position = at;
  listed->SetTransform(transform);
  const auto [x, z] = landscape_->ObjectCellOf(at);
  listed->SetCreationId(21);
  // Uses the cell of the position set above; the number is the same as the creation id.
  listed->SetId(landscape_->MakeStaticObjectId(21, x, z));
  landscape_->AddObject(*listed, nullptr, nullptr, false);
  Hold("listed", listed.Get());
  // Runs after the object was added, since it gathers what the landscape holds at that moment.
  landscape_->CollectListedObjects();
  ASSERT_EQ(landscape_->ListedObjects().size(), 1u);
  // Nobody holds the link yet. The search therefore has to resolve the object from its id, which
  // is the case under test.
  ASSERT_EQ(landscape_->ListedObjects()[0].object.LockCount(), 0);
  const Ref<QueryEntity> farHouse = PlaceEntity("farHouse", "House", OnGround(380, 380), false, house.Get());
  world_->VerySlowVehicles().AddEntity(*farHouse);
  // The listed house is 80 m away and the other one about 359 m, so the listing is searched
  // together with the World's own lists.
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("nearestBuilding [300, 30]"))), "listed");
  // From here the other house is about 81 m away and the listed one about 349 m: the shorter
  // distance wins, whichever list it comes from.
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("nearestBuilding [300, 370]"))), "farHouse");
  // The listing keeps the id alone again.
  EXPECT_EQ(landscape_->ListedObjects()[0].object.LockCount(), 0);
  // Gone from the landscape, the listed object is found no more.
  landscape_->RemoveObject(*listed);
  // The listing is not collected again after the removal, so an entry whose object is gone has to
  // be passed over.
  EXPECT_EQ(NameOf(GameValueToWorldObject(Run("nearestBuilding [300, 30]"))), "farHouse");
}

TEST_F(NearQueriesTest, EntityListsOfTheWorld) {
  const Vector3 at = OnGround(200, 100);
  PlaceEntity("car", "Car", at);
  const Ref<QueryEntity> man = PlaceEntity("man", "Man", at);
  man->person = true;
  // Not living, and added by hand to the World's list of entities that are out, which allDead has
  // to read as well.
  const Ref<QueryEntity> deadMan = PlaceEntity("deadMan", "Man", at, false);
  deadMan->person = true;
  deadMan->SetDamageRaw(1.0f);
  world_->AddOutVehicle(*deadMan);
  const Ref<QueryEntity> wreck = PlaceEntity("wreck", "Truck", at, false);
  wreck->transport = true;
  // The wreck is marked by its own flag and not by full damage, as the two men are.
  wreck->wreck = true;
  world_->SlowVehicles()[1].AddEntity(*wreck);
  const Ref<QueryEntity> deadAnimal = PlaceEntity("deadAnimal", "Man", at, false);
  deadAnimal->person = true;
  deadAnimal->SetDamageRaw(1.0f);
  // Dead in the same way as the other man, but kept in a list of animals, and so missing from
  // allDead below.
  world_->Animals()[0].AddEntity(*deadAnimal);
  // Compared unsorted: the wreck from the slow vehicles comes before the man from the list of
  // those that are out.
  EXPECT_EQ(Listed("allDead"), (Names{"wreck", "deadMan"}));
  // The living man is a person and so is not listed among the vehicles.
  EXPECT_EQ(Listed("vehicles"), Names{"car"});
  // The wreck is a truck and would match through its base type, but it is not among the living
  // entities.
  EXPECT_EQ(Listed("entities \"Car\""), Names{"car"});
  EXPECT_EQ(Listed("entities \"\""), (Names{"car", "man"}));
  EXPECT_EQ(Listed("entities \"all\""), (Names{"car", "man"}));
}

TEST_F(NearQueriesTest, CountsAndHeightsReadOnlyTheObjectsOfTheArray) {
  const Ref<QueryEntity> car = PlaceEntity("car", "Car", OnGround(200, 100));
  // The third argument lifts the truck 3 m off the ground, which puts it between the two heights
  // asked about below.
  const Ref<QueryEntity> truck = PlaceEntity("truck", "Truck", OnGround(210, 100, 3));
  PlaceObject("box", OnGround(220, 100));
  struct Case {
    const char* script;
    const char* answer;
  };
  // Numbers, texts, null objects and objects without a type may stand in the array; they are
  // passed over without an error. In the first case only the car and the truck remain, hence 2.
  const Case cases[] = {
      {"\"Car\" countType [car, truck, box, 1, \"x\", objNull]", "2"},
      {"\"Truck\" countType [car, truck]", "1"},
      {"\"NoSuchClass\" countType [car, truck]", "0"},
      // The entities' own side until a brain gives them another.
      {"civilian countSide [car, truck, box, 7]", "2"},
      {"west countSide [car, truck]", "0"},
      // Objects that are no AI entities count for no side.
      {"sideUnknown countSide [box, 7]", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.script), c.answer) << c.script;
    EXPECT_EQ(Error(), EvalOK) << c.script;
  }
  // The car and the box stand on the ground, below 1 m; the truck at 3 m is left out here and
  // included at 3.5.
  EXPECT_EQ(Listed("[car, truck, box, 5, objNull] unitsBelowHeight 1"), (Names{"car", "box"}));
  EXPECT_EQ(Listed("[car, truck] unitsBelowHeight 3.5"), (Names{"car", "truck"}));
}

TEST_F(NearQueriesTest, RoadsWithoutARoadNetworkAndTheConstantAnswers) {
  PlaceObject("road", OnGround(200, 100), nullptr, ObjectKind::Road);
  PlaceEntity("car", "Car", OnGround(200, 100));
  // The piece is a real road object, but no road network is installed to know it, so the answer is
  // empty and a warning is written.
  EXPECT_EQ(Text("roadsConnectedTo road"), "[]");
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Warning: roadsConnectedTo did not found the input road segment"));
  EXPECT_EQ(Text("roadsConnectedTo objNull"), "[]");
  EXPECT_EQ(Text("car buildingPos 3"), "[0,0,0]");
  // The index is not checked: a negative one gives the same zeros as any other.
  EXPECT_EQ(Text("car buildingExit -1"), "[0,0,0]");
  EXPECT_EQ(Text("car nearTargets 100"), "[]");
  EXPECT_EQ(Text("[100, 100] nearObjectsReady 50"), "true");
}

// A road network that knows one piece with its connections, and records
// what isOnRoad asks.
class OneRoadNetwork final : public ScriptRoadNetwork {
 public:
  OneRoadNetwork() : previous_(InstallScriptRoadNetwork(this)) {}
  ~OneRoadNetwork() override { InstallScriptRoadNetwork(previous_); }
  // Says yes to whatever is asked, so the tolerances it records are what the test really looks at.
  bool IsOnRoad(const Vector3& point, float horizontal, float vertical) override {
    asked.push_back({horizontal, vertical});
    return true;
  }
  // Returning false means the piece is unknown, which is different from a known piece without
  // connections: it leads to the warning.
  bool ConnectedRoads(const Object& road, std::vector<Object*>& connected) override {
    if (&road != piece) return false;
    connected = connections;
    return true;
  }

  const Object* piece = nullptr;
  std::vector<Object*> connections;
  std::vector<std::pair<float, float>> asked;

 private:
  ScriptRoadNetwork* previous_;
};

TEST_F(NearQueriesTest, RoadsThroughTheRoadNetwork) {
  OneRoadNetwork roads;
  const Ref<Object> piece = PlaceObject("piece", OnGround(200, 100), nullptr, ObjectKind::Road);
  const Ref<Object> next = PlaceObject("next", OnGround(210, 100), nullptr, ObjectKind::Road);
  const Ref<Object> last = PlaceObject("last", OnGround(190, 100), nullptr, ObjectKind::Road);
  roads.piece = piece.Get();
  roads.connections = {next.Get(), last.Get()};
  EXPECT_EQ(Listed("roadsConnectedTo piece"), (Names{"next", "last"}));
  // This is a road too, and a neighbour of the known piece, but the network does not know it as a
  // piece of its own.
  EXPECT_EQ(Listed("roadsConnectedTo next"), Names{});
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Warning: roadsConnectedTo did not found the input road segment"));
  // The vertical tolerance: half a metre for a place, the model's
  // geometry radius for an object.
  EXPECT_EQ(Text("isOnRoad [200, 100]"), "true");
  EXPECT_EQ(Text("isOnRoad piece"), "true");
  // One entry for each of the two questions, in the order asked, before the entries are indexed.
  ASSERT_EQ(roads.asked.size(), 2u);
  EXPECT_EQ(roads.asked[0], (std::pair<float, float>{0.01f, 0.5f}));
  EXPECT_EQ(roads.asked[1].first, 0.01f);
  // Compared with the model of the fixture and not with a written number, so the check holds if
  // that model is changed.
  EXPECT_EQ(roads.asked[1].second, box_->geometrySphere);
}

TEST_F(NearQueriesTest, FindCoverChecksItsOperandsAndFindsNothing) {
  // Not an EntityAIFull: nothing is checked.
  PlaceEntity("car", "Car", OnGround(200, 100));
  // The operand is far too short, yet no error is set, since the entity itself is turned down
  // first.
  EXPECT_EQ(Text("car findCover [1]"), "<NULL-object>");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_FALSE(report_.Contains(Slot::LstF, "findCover"));
  const Ref<QueryEntity> unit = PlaceEntity("unit", "Man", OnGround(200, 100));
  // Makes the man count as an EntityAIFull, from which point on the operands are checked.
  unit->full = true;
  struct Case {
    const char* script;
    EvalError error;
  };
  // Two elements are too few, while three are enough to get on to the types. Each further case
  // gets one operand wrong: the second place, the two numbers after the places, the third place
  // and the object at the end.
  const Case cases[] = {
      {"unit findCover [[1, 2], [3, 4]]", EvalDim},
      {"unit findCover [[1, 2], 3, 5]", EvalType},
      {"unit findCover [[1, 2], [3, 4], \"far\"]", EvalType},
      {"unit findCover [[1, 2], [3, 4], 5, \"near\"]", EvalType},
      {"unit findCover [[1, 2], [3, 4], 5, 1, 7]", EvalType},
      {"unit findCover [[1, 2], [3, 4], 5, 1, [1, 2], 7]", EvalType},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script;
  }
  // The line is written only after the operands have passed, so refused calls leave none.
  EXPECT_FALSE(report_.Contains(Slot::LstF, "findCover"));
  // Every operand right: a line, and still no cover.
  EXPECT_EQ(Text("unit findCover [car, [3, 4], 5, 1, [1, 2], car]"), "<NULL-object>");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_TRUE(report_.Contains(Slot::LstF, "MicroAI: Command findCover not implemented ("));
}


// The model bank's answers of the loading world, with the priority each
// preload of a model was asked with.
class PriorityRecordingTypes final : public WorldObjectTypes {
 public:
  // Takes over from the given answers and hands back to them at the end. They are kept by
  // reference and must outlive this object.
  explicit PriorityRecordingTypes(WorldObjectTypes& answers) : answers_(answers) { InstallWorldObjectTypes(this); }
  ~PriorityRecordingTypes() override { InstallWorldObjectTypes(&answers_); }
  PriorityRecordingTypes(const PriorityRecordingTypes&) = delete;
  PriorityRecordingTypes& operator=(const PriorityRecordingTypes&) = delete;

  bool IsModelLoaded(const char* model, int32_t flags) override { return answers_.IsModelLoaded(model, flags); }
  EntityType* FindShapeDirect(const char* model) override { return answers_.FindShapeDirect(model); }
  EntityType* TypeOfClass(const char* className) override { return answers_.TypeOfClass(className); }
  // Notes the priority before asking, so that a preload which is refused is recorded as well.
  bool PreloadModel(int32_t priority, const char* model, int32_t flags) override {
    priorities.push_back(priority);
    return answers_.PreloadModel(priority, model, flags);
  }

  std::vector<int32_t> priorities;

 private:
  WorldObjectTypes& answers_;
};

// A world whose cells are read from its file when first used: three objects
// in cell (0, 0), a crate in cell (7, 1), 10 m cells.
class OnDemandReadinessTest : public WorldLoadingFixture {
 protected:
  void SetUp() override {
    WorldLoadingFixture::SetUp();
    // The predictor is shared by the whole program, so the teardown sets it to 0 and this value
    // does not reach other tests.
    GetFrameDurationPredictor().Reset(0.1f);
  }
  void TearDown() override {
    // The interpreter is shared too; an error left by the last script must not carry over.
    Scripts::Game().SetError(EvalOK, SourceDocPos());
    GetFrameDurationPredictor().Reset(0.0f);
    WorldLoadingFixture::TearDown();
  }

  static std::string Text(const char* script) {
    GameState& state = Scripts::Game();
    // Cleared before the run, so the code read afterwards belongs to this script. An error is
    // returned as text, which makes a failed comparison show its code.
    state.SetError(EvalOK);
    const GameValue result = state.EvaluateMultiple(script, nullptr, &DefaultNamespace(), "test", "test.sqf");
    if (state.GetLastErrorCode() != EvalOK) return "error " + std::to_string(state.GetLastErrorCode());
    return result.GetText().CStr();
  }

  // Objects and heights as scripts see them.
  WorldScriptObjects objects_;
  LandscapeScriptHeights heights_;

 private:
  // The program's interpreter with the game's commands.
  struct Scripts : GameCommandsTest {
    // The struct derives from the other fixture only to reach its interpreter, as this class has a
    // different base.
    static GameState& Game() { return State(); }
    // The base class of tests leaves this function pure, so it needs a body here although no test
    // runs it.
    void TestBody() override {}
  };
};

TEST_F(OnDemandReadinessTest, EveryCellIsAskedAndOneNotReadyCellMakesTheAnswerFalse) {
  // The models of cell (0, 0) are not there and cannot be had this frame;
  // the crate's model is.
  types_.loaded = {"crate.p3d"};
  // Models that are not loaded cannot be had now, which is what keeps cell (0, 0) from loading.
  types_.modelsReady = false;
  Landscape& world = ReadWorld(WriteWorld());
  // Were the cells read together with the world, none would be left unready and the checks below
  // would prove nothing.
  ASSERT_TRUE(world.ObjectsOnDemand());
  // Put in place after the world was read, so that it records only the preloads caused by the
  // queries.
  PriorityRecordingTypes types(types_);
  ASSERT_FALSE(world.IsCellLoaded(7, 1));
  // The radius reaches every cell; cell (0, 0) is asked first.
  EXPECT_EQ(Text("[40, 10] nearObjectsReady 40"), "false");
  // The refusal leaves the cell unloaded, so that it can be asked for again later.
  EXPECT_FALSE(world.IsCellLoaded(0, 0));
  // Asked after the refusal, the crate's cell was loaded by being asked.
  EXPECT_TRUE(world.IsCellLoaded(7, 1));
  // Without this the loop below would pass on an empty list and check nothing.
  ASSERT_FALSE(types.priorities.empty());
  for (const int32_t priority : types.priorities) EXPECT_EQ(priority, 10);
  // Cells far from (0, 0) hold no records or are loaded: ready.
  EXPECT_EQ(Text("[70, 60] nearObjectsReady 0"), "true");
  // Once the models can be had, the cell loads and the place is ready.
  types_.modelsReady = true;
  // A radius of 1 around this place stays inside cell (0, 0), so the answer depends on that cell
  // alone.
  EXPECT_EQ(Text("[5, 5] nearObjectsReady 1"), "true");
  EXPECT_TRUE(world.IsCellLoaded(0, 0));
}

TEST_F(OnDemandReadinessTest, AQueryReadsTheCellsItNeedsAndHandsThemBackAfter) {
  Landscape& world = ReadWorld(WriteWorld());
  // Makes sure that it is the query below that brings the cell in.
  ASSERT_FALSE(world.IsCellLoaded(0, 0));
  // The three objects of cell (0, 0), nearest first.
  EXPECT_EQ(Text("count nearestObjects [[5, 5], [], 3]"), "3");
  // Looks into the grid directly, so the check itself does not use the list and so disturb where
  // it is kept.
  const ObjectListFull* const list = world._objectGrid.Get(0, 0);
  ASSERT_NE(list, nullptr);
  // The query's use ended: the list went to the cache.
  EXPECT_TRUE(world.ObjectListsCached()->Contains(*list));
  // Taken from the cache, and handed back again.
  EXPECT_EQ(Text("count ([5, 5] nearRoads 3)"), "0");
  // Finding no road still means the cell was used, and its list has to be handed back all the
  // same.
  EXPECT_TRUE(world.ObjectListsCached()->Contains(*list));
}

TEST_F(OnDemandReadinessTest, TheIdFormOfNearestObjectReadsTheCellsItSearches) {
  Landscape& world = ReadWorld(WriteWorld());
  struct Case {
    const char* script;
    const char* answer;
  };
  // The x coordinate tells which object was found: 4 lies in the first cell and 75 in cell (7, 1),
  // 70 m from the place. An id that no object carries has to end the search with the null object.
  const Case cases[] = {
      {"(getPos ([5, 5] nearestObject 12)) select 0", "4"},
      // In cell (7, 1), found in a ring around the place's cell.
      {"(getPos ([5, 5] nearestObject 40)) select 0", "75"},
      {"isNull ([5, 5] nearestObject 99)", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  // Both cells are checked after the three searches: each list was read in, and none is still held
  // by a search, whether it found its object or not.
  for (const auto& [x, z] : {std::pair{0, 0}, std::pair{7, 1}}) {
    const ObjectListFull* const list = world._objectGrid.Get(x, z);
    ASSERT_NE(list, nullptr) << x << ", " << z;
    EXPECT_TRUE(world.ObjectListsCached()->Contains(*list)) << x << ", " << z;
  }
}

}  // namespace
}  // namespace vorn::test
