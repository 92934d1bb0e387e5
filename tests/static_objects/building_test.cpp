// A house's ladders (direction, reach and side), its replacement by the
// damaged model, and the destruction effects its destruction sets off.

#include "static_objects/building.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/action_classes.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "objects/explosion.h"
#include "static_objects/building_type.h"
#include "tests/entities/type_model_fixtures.h"

namespace building_test {
namespace {

// A shed with a slanted ladder up its east side (foot at x 5, top at x 4)
// and a vertical one, and a roof hit point.
constexpr const char* kShedModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-4, 0, -3], "max": [4, 3, 3]}]},
  {"resolution": "hitpoints", "points": {"roof": [[0, 3, 0]]}},
  {"resolution": "geometry", "boxes": [{"min": [-4, 0, -3], "max": [4, 3, 3], "selection": "component01"}],
   "properties": {"class": "house"}},
  {"resolution": "memory", "points": {"foot": [5, 0, 0], "top": [4, 3, 0],
                                        "pole_foot": [-5, 0, 0], "pole_top": [-5, 3, 0]}}]})";

// The first watched hit point does not exist on purpose: it has to be reported without keeping
// Roof, listed after it, from being watched. Land_plain_shed inherits everything but the
// replacement, so it shows the same house without one. The ruin has a Roof of its own to take over
// the damage.
const char* const kConfig =
    "class CfgVehicles {"
    " class HouseBase { scope = 0; simulation = \"house\"; model = \"\"; coefInside = 2; coefInsideHeur = 0.25;"
    "  windSockExist = 0; };"
    " class Land_shed : HouseBase { scope = 1; model = \"w\\shed\";"
    "  ladders[] = {{\"foot\", \"top\"}, {\"pole_foot\", \"pole_top\"}};"
    "  class HitPoints { class Roof { name = \"roof\"; armor = 1; }; };"
    "  replaceDamaged = \"Land_shed_ruin\"; replaceDamagedLimit = 0.6;"
    "  replaceDamagedHitpoints[] = {\"no_such_point\", \"Roof\"}; };"
    " class Land_plain_shed : Land_shed { replaceDamaged = \"\"; };"
    " class Land_shed_ruin : HouseBase { scope = 1; model = \"w\\shed\";"
    "  class HitPoints { class Roof { name = \"roof\"; armor = 1; }; }; }; };";

// A person that records what the house asks of it.
class LadderPerson final : public Person {
 public:
  explicit LadderPerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  // Answers true and only records the request; the person does not move.
  bool TakeLadder(Object&, int32_t ladder, bool atTop) override {
    taken.push_back({ladder, atTop});
    return true;
  }
  struct Take {
    int32_t ladder;
    bool atTop;
  };
  std::vector<Take> taken;
};

// The explosion of what is attached to one object, recording its requests.
class RecordingHouseExplosion final : public IExplosion {
 public:
  void ExplodeAt(Time when) override { requests.push_back(when); }
  std::vector<Time> requests;
};

RecordingHouseExplosion gHouseExplosion;
// The finder is a plain function and can carry no state, so the house it answers for is set here.
// While this is null, no object has an explosion.
const Object* gExplodingHouse = nullptr;

IExplosion* FindHouseExplosion(Object& object) { return &object == gExplodingHouse ? &gHouseExplosion : nullptr; }

class BuildingTest : public entities_test::TypeModelTest {
 protected:
  BuildingTest() {
    RegisterBuildingTypes();
    EnterModel("w\\shed", kShedModel);
    UseConfig(kConfig);
    // The replacement is made through the program's bank.
    GVehicleTypeBank().Clear();
    // The bank gets a pointer to the fixture's configuration, so the destructor has to take it
    // back before that configuration goes.
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
    // The house asks the world for its ruin, and this makes it from the same bank that the houses
    // of the tests come from.
    world_.makeVehicle = [](const char* name) { return NewVehicle(name, "", true, &GVehicleTypeBank()); };
  }
  ~BuildingTest() override {
    // Objects go before their types, and types before the bank that made them.
    made_.clear();
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
  }

  Building& House(const char* className = "Land_shed") {
    auto* const type = dynamic_cast<BuildingType*>(GVehicleTypeBank().New(className));
    EXPECT_NE(type, nullptr);
    // The shape is put to use before the house is created, and types_ keeps the type for as long
    // as the house stands.
    type->AddShapeUse();
    types_.push_back(Ref<EntityType>(type));
    made_.push_back(Ref<Object>(type->CreateObject(true, CreationRecord{3, 21})));
    return *dynamic_cast<Building*>(made_.back().Get());
  }

  // A point of the description in the built model, centred on its bounds.
  static Vector3 Local(const Building& house, const Vector3& described) {
    // The models are written with the ground at y 0, but the built shape is centred on its bounds,
    // so a described point has to be shifted before it is used as a model position.
    return described - house.GetShape()->boundingCenter;
  }

  std::vector<Ref<Object>> made_;
  // A type without a configuration entry is enough for persons, whose position is all these tests
  // need.
  Ref<EntityAIType> personType_{new EntityAIType(ParamEntryPtr())};
};

// A house offers the paths interface with its type and itself; an entity
// that is no house offers none.
TEST_F(BuildingTest, AHouseOffersItsPathsWithItsTypeAndItself) {
  Building& house = House();
  const Object& object = house;
  const IPaths* const paths = object.GetPaths();
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(paths->GetPathsType(), house.GetType());
  EXPECT_EQ(&paths->GetPathsObject(), &object);
  const Ref<EntityAI> person(new EntityAI(nullptr, personType_.Get(), CreationRecord{}));
  // The cast makes the call go through Object, as for a caller that does not know what kind of
  // object it has.
  EXPECT_EQ(static_cast<const Object&>(*person).GetPaths(), nullptr);
}

TEST_F(BuildingTest, ALaddersDirectionIsItsHorizontalLeanAndAVerticalOneIsSaid) {
  Building& house = House();
  ASSERT_EQ(house.LadderCount(), 2);
  // Foot (5, 0, 0) less top (4, 3, 0) is (1, -3, 0). Without its height that leaves (1, 0, 0), so
  // the direction points from the top out toward the foot.
  const Vector3 slanted = house.GetLadderDirection(0);
  EXPECT_NEAR(slanted.x, 1.0f, 1e-5f);
  EXPECT_NEAR(slanted.y, 0.0f, 1e-5f);
  EXPECT_NEAR(slanted.z, 0.0f, 1e-5f);
  // Clears the log so that the line about the vertical ladder must come from the next call.
  recorder_.Clear();
  // Its side axis falls back to x; the direction across it is -z.
  const Vector3 vertical = house.GetLadderDirection(1);
  EXPECT_NEAR(vertical.x, 0.0f, 1e-5f);
  EXPECT_NEAR(vertical.z, -1.0f, 1e-5f);
  EXPECT_TRUE(Reported("Ladder in w\\shed.p3d is vertical"));
}

TEST_F(BuildingTest, APersonTakesALadderBelowFiveMetresFromItsTop) {
  Building& house = House();
  const Vector3 top = house.GetLadderPoint(0, true);
  struct Case {
    float away;
    bool taken;
  };
  for (const Case c : {Case{4.99f, true}, Case{5.0f, false}, Case{9.0f, false}}) {
    const Ref<LadderPerson> person(new LadderPerson(personType_.Get()));
    // The person shares the top's x and differs in z alone, so away is exactly the horizontal
    // distance. At 5.0 the ladder is already out of reach.
    person->SetFramePosition(Vector3(top.x, 0.0f, top.z + c.away));
    // The last two arguments are the ladder's index and the end to take it at: 0 and 1 arrive at
    // the person as ladder 0, at the top.
    house.PerformAction(ActionLadderPos(building_action::kLadderOnDown, &house, 0, 1), person.Get());
    // Each case has a new person, so taken holds what this one action led to.
    EXPECT_EQ(person->taken.size(), c.taken ? 1u : 0u) << c.away;
    if (!person->taken.empty()) {
      EXPECT_EQ(person->taken[0].ladder, 0);
      EXPECT_TRUE(person->taken[0].atTop);
    }
  }
}

TEST_F(BuildingTest, ClimbingUpIsOfferedOnlyOnTheLaddersSide) {
  Building& house = House();
  auto ladderOffers = [&](const Vector3& described) {
    const Ref<EntityAI> person(new EntityAI(nullptr, personType_.Get(), CreationRecord{}));
    // The points are given as in the model description, so they are first centred and then carried
    // into the world.
    person->SetFramePosition(house.PositionModelToWorld(Local(house, described)));
    std::vector<int32_t> types;
    house.GetActions(
        [&](UIAction entry) {
          const auto* const ladder = dynamic_cast<const ActionLadder*>(entry.action.Get());
          // The house offers actions for the second ladder too; index 0 keeps those out of the
          // list.
          if (ladder != nullptr && ladder->Index() == 0) types.push_back(ladder->Type());
        },
        person.Get());
    return types;
  };
  // The ladder leans east: its climbing side is west of its top, toward
  // the wall; standing out east is the far side.
  EXPECT_EQ(ladderOffers(Vector3(3.8f, 0, 0)),
            (std::vector<int32_t>{building_action::kLadderOnUp, building_action::kLadderOnDown}));
  // The ladder runs from x 5 at the foot to x 4 at the top. At 6.5 the person is 2.5 from the top,
  // near enough for the way down but on the wrong side for climbing up. At 12 the distance is 8.
  EXPECT_EQ(ladderOffers(Vector3(6.5f, 0, 0)), std::vector<int32_t>{building_action::kLadderOnDown});
  EXPECT_TRUE(ladderOffers(Vector3(12.0f, 0, 0)).empty()) << "out of reach";
}

TEST_F(BuildingTest, AHousesLightsBurnUntilItIsDestroyedAndItStepsAsItsLightsSay) {
  Building& house = House();
  EXPECT_FLOAT_EQ(house.SimulationPrecision(), Building::kPlainPeriod);
  house.Simulate(0.5f, 0);
  EXPECT_TRUE(house.IsPilotLight());
  EXPECT_TRUE(house.IsCollisionLight());
  house.SetDamageRaw(1.0f);
  // A further step runs before the lights are checked again, so that the house can act on its new
  // damage.
  house.Simulate(0.5f, 0);
  EXPECT_FALSE(house.IsPilotLight());
  EXPECT_FALSE(house.IsCollisionLight());
}

TEST_F(BuildingTest, AWatchedHitPointAtTheLimitReplacesTheHouseOnce) {
  struct Case {
    const char* type;
    float roof;
    bool replaced;
  };
  // The limit of 0.6 itself counts as reached. The plain shed names no replacement, so even a
  // fully damaged roof leaves it as it is.
  const Case cases[] = {
      {"Land_shed", 0.59f, false},
      {"Land_shed", 0.6f, true},
      {"Land_plain_shed", 1.0f, false},
  };
  for (const Case& c : cases) {
    Building& house = House(c.type);
    const int32_t roof = house.GetEntityType()->FindHitPointQuiet("Roof");
    ASSERT_GE(roof, 0);
    recorder_.Clear();
    house.SetHitValueRaw(roof, c.roof);
    // Setting the raw hit value only stores it here; OnDamaged is the call that compares it with
    // the limit and makes the ruin.
    house.OnDamaged();
    EXPECT_EQ(house.DamagedBuilding() != nullptr, c.replaced) << c.type << " " << c.roof;
    EXPECT_EQ(house.IsBusy(), c.replaced) << "busy while its replacement stands";
    if (c.replaced) {
      EXPECT_TRUE(Reported("Error: Hitpoint no_such_point listed in replaceDamagedHitpoints not found in the model"));
      const EntityAI& ruin = *house.DamagedBuilding();
      EXPECT_STREQ(ruin.GetEntityType()->GetClassName().CStr(), "Land_shed_ruin");
      // The index is looked up again in the ruin's type, because a hit point's index belongs to
      // its type and need not be the same in another.
      const int32_t ruinRoof = ruin.GetEntityType()->FindHitPointQuiet("Roof");
      ASSERT_GE(ruinRoof, 0);
      EXPECT_FLOAT_EQ(ruin.GetHitValue(ruinRoof), c.roof);
      EXPECT_EQ(world_.added.back(), EntityWorldList::SlowVehicles);
      EntityAI* const first = house.DamagedBuilding();
      // The roof is still over the limit, so only the ruin that already stands keeps a second one
      // from being made.
      house.OnDamaged();
      EXPECT_EQ(house.DamagedBuilding(), first) << "once";
    }
  }
}

// A block of the given mass, as a house's model.
std::string BlockModel(const char* mass) {
  return std::string(R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-2, 0, -2], "max": [2, 2, 2], "selection": "walls"}]},
  {"resolution": "geometry", "boxes": [{"min": [-2, 0, -2], "max": [2, 2, 2], "selection": "component01"}],
   "mass": )") + mass + "}]}";
}

TEST_F(BuildingTest, AHouseIsHeavyAboveTenTonnesAndAnimatedWithHiddenSelections) {
  for (const char* mass : {"20000", "10000", "5000"}) EnterModel(std::string("w\\block") + mass, BlockModel(mass).c_str());
  // The blocks join the houses of the configuration.
  std::string config(kConfig);
  // The last "};" of the configuration closes CfgVehicles, so the text inserted before it lands
  // inside that class, after the sheds.
  config.insert(config.rfind("};"),
                " class Land_block20000 : HouseBase { scope = 1; model = \"w\\block20000\"; hiddenSelections[] = {\"walls\"}; };"
                " class Land_block10000 : HouseBase { scope = 1; model = \"w\\block10000\"; };"
                " class Land_block5000 : HouseBase { scope = 1; model = \"w\\block5000\"; };");
  // The bank is emptied before the configuration it points to is replaced, and then set up again
  // in the fixture's order.
  GVehicleTypeBank().ReleaseCache();
  GVehicleTypeBank().Clear();
  UseConfig(config);
  GVehicleTypeBank().SetConfig(&config_);
  GVehicleTypeBank().CacheConfigClasses();
  struct Case {
    const char* type;
    bool heavy;
    int32_t demand;
  };
  // The limit is exclusive: 10000 is not yet heavy. The demand of 1 comes with the hidden
  // selection, which only the first block has.
  const Case cases[] = {
      {"Land_block20000", true, 1},
      {"Land_block10000", false, 0},
      {"Land_block5000", false, 0},
  };
  for (const Case& c : cases) {
    const Building& house = House(c.type);
    EXPECT_EQ(house.IsHeavyObject(), c.heavy) << c.type << " mass " << house.GetMass();
    EXPECT_EQ(house.GetAnimationDemand(0), c.demand) << c.type;
    EXPECT_FALSE(house.IsBusy()) << c.type;
  }
}

// The destruction effects a destroyed house leaves go off at once; a house
// without them destroys as before.
TEST_F(BuildingTest, ADestroyedHouseSetsOffWhatIsAttachedToItAtOnce) {
  Building& house = House("Land_plain_shed");
  Building& bare = House("Land_plain_shed");
  // The recorder is global, so requests from an earlier use are dropped first.
  gHouseExplosion.requests.clear();
  gExplodingHouse = &house;
  const AttachedExplosionFinder previous = InstallAttachedExplosionFinder(&FindHouseExplosion);
  // The finder is already installed but answers null for this house, which must destroy without
  // asking for an explosion.
  bare.Destroy(nullptr, 1.0f);
  EXPECT_TRUE(gHouseExplosion.requests.empty());
  house.Destroy(nullptr, 1.0f);
  // The finder and the global are put back before the ASSERT, which would leave the test early if
  // it failed and keep a pointer to a house that is gone.
  InstallAttachedExplosionFinder(previous);
  gExplodingHouse = nullptr;
  ASSERT_EQ(gHouseExplosion.requests.size(), 1u);
  // The time asked for is -2147483647, one above the lowest 32-bit value: a moment long past, so
  // the explosion is due at once.
  EXPECT_EQ(gHouseExplosion.requests[0], Time(int64_t{std::numeric_limits<int32_t>::min()} + 1));
}

}  // namespace
}  // namespace building_test
