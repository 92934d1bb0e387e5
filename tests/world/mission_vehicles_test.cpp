// A mission's empty vehicles: the random placement, the transform on the
// terrain, the licence plate, the ammunition and the creation itself.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_entry_ptr.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_namespace.h"
#include "missions/records/mission_unit.h"
#include "missions/records/template_enumerations.h"
#include "tests/world/global_config_text.h"
#include "tests/world/report_lines.h"
#include "tests/world/world_fixture.h"
#include "world/game_globals.h"
#include "world/mission_vehicle_services.h"
#include "world/mission_vehicles.h"
#include "world/world.h"

namespace mission_vehicles_test {

using vorn::test::GlobalConfigText;
using vorn::test::ReportLines;
using vorn::test::WorldSeams;

// MissionCar is the class the tests create, and Birdsong is there to be refused for its vehicle
// class. SampleIsland supplies the plate format: "$$-#" with the letters X and Y gives plates such
// as "XY-7".
const char* const kConfig =
    "class CfgVehicles {"
    " class MissionCar { scope = 2; vehicleClass = \"Car\"; model = \"\"; };"
    " class Birdsong { scope = 2; vehicleClass = \"sounds\"; model = \"\"; }; };"
    "class CfgWorlds {"
    " class SampleIsland { plateFormat = \"$$-#\"; plateLetters = \"XY\"; }; };";

// Stands in for a real vehicle: it answers IsTransport as the test chose and keeps the received
// event codes in order of arrival.
class MissionCar final : public EntityAIFull {
 public:
  MissionCar(EntityAIType* type, bool transport) : EntityAIFull(nullptr, type, CreationRecord{}), transport_(transport) {}
  bool IsTransport() const override { return transport_; }
  void OnEvent(int32_t event) override { events.push_back(event); }
  std::vector<int32_t> events;

 private:
  bool transport_;
};

// A vehicle type of the configuration's class that makes MissionCars.
class MissionCarType final : public EntityAIType {
 public:
  MissionCarType(const ParamEntryPtr& entry, bool transport) : EntityAIType(entry), transport_(transport) {}
  int32_t GetScope() const override { return 2; }
  // The new entity is tied to this type, so the type has to outlive it; the tests hold it in a Ref
  // for that.
  Object* CreateEntity(bool) override { return new MissionCar(this, transport_); }

 private:
  bool transport_;
};

// Magazines kept in a plain vector. Remove marks the entry instead of erasing it, so indices and
// Count stay the same during a pass and a test can compare each entry with its starting state.
class FakeMagazines final : public UnitMagazines {
 public:
  struct Magazine {
    RString type;
    int32_t capacity;
    int32_t count;
    bool removed = false;
  };
  explicit FakeMagazines(std::vector<Magazine> magazines) : magazines(std::move(magazines)) {}
  int32_t Count() const override { return static_cast<int32_t>(magazines.size()); }
  const RString& Type(int32_t index) const override { return magazines[static_cast<size_t>(index)].type; }
  int32_t Capacity(int32_t index) const override { return magazines[static_cast<size_t>(index)].capacity; }
  void SetAmmoCount(int32_t index, int32_t count) override { magazines[static_cast<size_t>(index)].count = count; }
  void Remove(int32_t index) override { magazines[static_cast<size_t>(index)].removed = true; }
  std::vector<Magazine> magazines;
};

// Flat ground at 10 m with a slope of 0.1 in x, the sea at 0; a road 2 m
// above the ground; air units start 50 m up.
class FlatGround final : public MissionVehicleServices {
 public:
  float SurfaceY(float, float) override { return ground; }
  // The slope is reported even where the height is that of the sea: ground at -5 gives height 0
  // and still a slope of 0.1.
  float SurfaceYAboveWater(float, float, float& slopeX, float& slopeZ) override {
    slopeX = 0.1f;
    slopeZ = 0.0f;
    return std::max(ground, 0.0f);
  }
  // Ground at 10 gives 12, and ground at -5 gives 2, as the road lies above the sea level there.
  float RoadSurfaceYAboveWater(float, float) override { return std::max(ground, 0.0f) + 2.0f; }
  float SeaLevel() override { return 0.0f; }
  float TerrainGrid() override { return 1.0f; }
  // Categories other than air and helipad are always denied; these two follow the test's switches.
  bool IsOfCategory(const EntityType&, VehicleCategories::Category category) override {
    return (category == VehicleCategories::kAir && air) || (category == VehicleCategories::kHelipad && helipad);
  }
  const EntityType* PaperCarType() override { return paperCar; }
  // Each query is counted, so a test can prove that scores were consulted. Without a score
  // function every cell is equally good.
  float PlacementScore(const EntityType&, int32_t cellX, int32_t) override {
    ++scoreQueries;
    return score ? score(cellX) : 1.0f;
  }
  bool IsPersonType(const EntityType&) override { return person; }
  bool SimulatesSlowly(const Entity&) override { return slow; }
  void SetStartsAboveGround(Entity&) override { ++startsAbove; }
  float StartHeight(Entity&, const Matrix4&, bool) override { return 50.0f; }
  UnitMagazines* Magazines(EntityAIFull&) override { return magazines; }
  float FuelCapacity(const Entity&) override { return 100.0f; }
  // The tank starts at 30 of 100, so a test can tell a change in fuel from a target level.
  float Fuel(const Entity&) override { return 30.0f; }
  void Refuel(Entity&, float change) override { fuelChanges.push_back(change); }
  void SetLock(Entity&, int32_t lock) override { locks.push_back(lock); }
  void SetLicencePlate(Entity&, const std::string& plate) override { plates.push_back(plate); }
  void SetDescription(EntityAIFull&, const RString& text) override { descriptions.emplace_back(text.CStr()); }
  // Joins list, name and unit id with blanks, as in "0 truck1 7". An empty name leaves two blanks
  // in a row.
  void AnnounceCreation(Entity&, int32_t list, const RString& varName, int32_t unitId) override {
    announced.push_back(std::to_string(list) + " " + varName.CStr() + " " + std::to_string(unitId));
  }

  float ground = 10.0f;
  bool air = false;
  bool helipad = false;
  bool person = false;
  bool slow = false;
  const EntityType* paperCar = nullptr;
  std::function<float(int32_t)> score;
  int scoreQueries = 0;
  int startsAbove = 0;
  UnitMagazines* magazines = nullptr;
  std::vector<float> fuelChanges;
  std::vector<int32_t> locks;
  std::vector<std::string> plates;
  std::vector<std::string> descriptions;
  std::vector<std::string> announced;
};

class MissionVehiclesTest : public ::testing::Test {
 protected:
  // previous_ is declared last, so this installation runs after the services and the world have
  // been built.
  MissionVehiclesTest() : previous_(InstallMissionVehicleServices(&services)) {
    TheGameGlobals().worldName = "SampleIsland";
  }
  ~MissionVehiclesTest() override {
    // The types released go to the program's type bank, which must let them
    // go before their configuration does.
    worldHolder_.reset();
    GVehicleTypeBank().ReleaseCache();
    // The services are a member and go away after this body, so the earlier ones must be back in
    // place by then.
    InstallMissionVehicleServices(previous_);
    TheGameGlobals().worldName = RString();
  }

  // Both lookups are dereferenced unchecked, so the class has to exist in kConfig.
  Ref<MissionCarType> MakeType(bool transport = false) {
    return Ref<MissionCarType>(
        new MissionCarType(GlobalConfig().FindEntry("CfgVehicles")->FindEntry("MissionCar"), transport));
  }
  MissionUnit Unit(const Ref<MissionCarType>& type) {
    MissionUnit unit;
    unit.vehicle = "MissionCar";
    unit.type = type.Get();
    unit.position = Vector3(100.0f, 0.0f, 200.0f);
    // A radius of 0 keeps the position exact, which lets tests compare coordinates directly.
    unit.placement = 0.0f;
    unit.id = 7;
    return unit;
  }

  // Declared first so that it is destroyed last: the seams, the services and the world can still
  // rely on the configuration while they go.
  GlobalConfigText config{kConfig};
  WorldSeams seams;
  FlatGround services;
  std::unique_ptr<World> worldHolder_ = std::make_unique<World>(nullptr, false, &seams.clock);
  // Bound to what worldHolder_ points at, so it must come after it, and it must not be used once
  // the destructor has reset the holder.
  World& world = *worldHolder_;

 private:
  MissionVehicleServices* previous_;
};

TEST_F(MissionVehiclesTest, SmallOrBrokenRadiiKeepThePositionAndLargerOnesStayWithin) {
  const Vector3 at(10.0f, 5.0f, -20.0f);
  // The limit lies between 0.1, which keeps the position, and 0.2, which moves it. Negative, NaN
  // and infinite radii count as none.
  for (const float radius : {0.0f, 0.1f, -3.0f, NAN, INFINITY}) {
    const Vector3 placed = MissionTemplate::RandomPlacement(at, radius);
    EXPECT_EQ(placed.x, at.x) << radius;
    EXPECT_EQ(placed.y, at.y) << radius;
    EXPECT_EQ(placed.z, at.z) << radius;
  }
  for (const float radius : {0.2f, 5.0f, 50.0f}) {
    bool moved = false;
    for (int i = 0; i < 200; ++i) {
      const Vector3 placed = MissionTemplate::RandomPlacement(at, radius);
      // The small factor allows for float rounding at the edge of the circle.
      EXPECT_LE(std::hypot(placed.x - at.x, placed.z - at.z), radius * 1.0001f) << radius;
      // A moved position loses its height: 5 becomes 0, unlike the kept ones above.
      EXPECT_EQ(placed.y, 0.0f);
      // A single draw may leave x unchanged, so one change in 200 draws is enough.
      moved = moved || placed.x != at.x;
    }
    EXPECT_TRUE(moved) << radius;
  }
}

TEST_F(MissionVehiclesTest, ThePaperCarsScoresChooseAmongTheBestPlacesAndUnusableOnesAreSkipped) {
  const Ref<MissionCarType> paperCar = MakeType();
  services.paperCar = paperCar.Get();
  // Cells west of 0 score 1, east of it 100: only the west is within five
  // times the best.
  services.score = [](int32_t cellX) { return cellX < 0 ? 1.0f : 100.0f; };
  for (int i = 0; i < 100; ++i) {
    const Vector3 placed = MissionTemplate::RandomPlacement(Vector3(0.0f, 0.0f, 0.0f), 20.0f);
    EXPECT_LT(placed.x, 1.5f);
  }
  EXPECT_GT(services.scoreQueries, 0);
  // Every cell is now too bad to use, so the search finds no place and the position comes back
  // whole, including its height of 4, which a successful placement would set to 0.
  services.score = [](int32_t) { return 2e10f; };
  const Vector3 kept = MissionTemplate::RandomPlacement(Vector3(3.0f, 4.0f, 5.0f), 20.0f);
  EXPECT_EQ(kept.x, 3.0f);
  EXPECT_EQ(kept.y, 4.0f);
  EXPECT_EQ(kept.z, 5.0f);
}

TEST_F(MissionVehiclesTest, ThePlateTakesLettersAndDigitsFromOneSeededNumber) {
  const std::string plate = MakeLicencePlate("$$#", "AB", 12, 99);
  ASSERT_EQ(plate.size(), 3u);
  EXPECT_NE(std::string("AB").find(plate[0]), std::string::npos);
  EXPECT_NE(std::string("AB").find(plate[1]), std::string::npos);
  EXPECT_TRUE(plate[2] >= '0' && plate[2] <= '9');
  // The same format, letters, id and seed must give the same plate every time.
  EXPECT_EQ(MakeLicencePlate("$$#", "AB", 12, 99), plate);
  std::set<std::string> seen;
  for (int32_t id = 0; id < 40; ++id) seen.insert(MakeLicencePlate("$$#", "AB", id, 99));
  // Two letters from two and one digit allow 2 x 2 x 10 = 40 plates. More than 4 different ones
  // among 40 ids shows that the id counts, without demanding an even spread.
  EXPECT_GT(seen.size(), 4u);
  // Other characters stay, and without an alphabet "$" gives nothing.
  EXPECT_EQ(MakeLicencePlate("$-#", "", 12, 99).size(), 2u);
  EXPECT_EQ(MakeLicencePlate("$-#", "", 12, 99)[0], '-');
  EXPECT_EQ(MakeLicencePlate("", "AB", 1, 1), "");
  // Sixteen placeholders and a negative seed must still fill each position: 4 + 1 + 8 + 1 + 8 = 22
  // characters.
  EXPECT_EQ(MakeLicencePlate("VORN ######## $$$$$$$$", "QRSTUVWXYZ", 5, -7).size(), 22u);
}

// One entry per magazine in before, counts and removed. The count of a removed magazine is not
// compared, so its value in counts has no effect.
struct AmmoCase {
  const char* name;
  float fraction;
  std::vector<FakeMagazines::Magazine> before;
  std::vector<int32_t> counts;
  std::vector<bool> removed;
};

TEST_F(MissionVehiclesTest, AmmunitionFillsEachTypesMagazinesInOrderAndRemovesTheEmptyOnes) {
  // The fraction applies to the total capacity of each type: half of 4 x 30 is 60, which fills two
  // magazines and leaves two to be removed. 0.4 of 30 gives 12, and 3.0 is held to a full 30
  // although the magazine began with 10. A magazine without capacity stays even at fraction 0.
  const std::vector<AmmoCase> cases = {
      {"half of four", 0.5f, {{"M30", 30, 30}, {"M30", 30, 30}, {"M30", 30, 30}, {"M30", 30, 30}},
       {30, 30, 30, 30}, {false, false, true, true}},
      {"0.4 of one", 0.4f, {{"M30", 30, 30}}, {12}, {false}},
      {"types apart", 0.5f, {{"M30", 30, 30}, {"G5", 5, 5}, {"M30", 30, 30}, {"G5", 5, 5}},
       {30, 5, 30, 5}, {false, false, true, true}},
      {"none left", 0.0f, {{"M30", 30, 30}}, {30}, {true}},
      {"no capacity", 0.0f, {{"Flag", 0, 0}}, {0}, {false}},
      {"beyond full", 3.0f, {{"M30", 30, 10}}, {30}, {false}},
  };
  for (const AmmoCase& c : cases) {
    FakeMagazines magazines(c.before);
    SetUnitAmmo(magazines, c.fraction);
    for (size_t i = 0; i < c.before.size(); ++i) {
      EXPECT_EQ(magazines.magazines[i].removed, c.removed[i]) << c.name << " " << i;
      if (!c.removed[i]) {
        EXPECT_EQ(magazines.magazines[i].count, c.counts[i]) << c.name << " " << i;
      }
    }
  }
}

TEST_F(MissionVehiclesTest, GroundUnitsStandOnTheSlopeAndFlyingAirUnitsStartAboveIt) {
  const Ref<MissionCarType> type = MakeType();
  const Ref<MissionCar> car(new MissionCar(type.Get(), false));
  Matrix3 heading;
  heading.SetIdentity();
  Vector3 position(1.0f, 0.0f, 2.0f);
  const Matrix4 onGround = MissionTemplate::PlaceVehicle(*car, position, heading, true, false);
  EXPECT_EQ(onGround.position.y, 10.0f);
  // With a slope of 0.1 in x the ground's normal is along (-0.1, 1, 0), so ten times its x equals
  // minus its y.
  EXPECT_NEAR(onGround.orientation.Up().x * 10.0f, -onGround.orientation.Up().y, 1e-4f);

  services.air = true;
  // The position is set afresh before each call, so that no call depends on what the one before
  // did with its argument.
  position = Vector3(1.0f, 0.0f, 2.0f);
  const Matrix4 flying = MissionTemplate::PlaceVehicle(*car, position, heading, true, false);
  // Ground at 10 plus a start height of 50 gives 60, and the unit is level in spite of the slope.
  EXPECT_EQ(flying.position.y, 60.0f);
  EXPECT_NEAR(flying.orientation.Up().y, 1.0f, 1e-6f);
  position = Vector3(1.0f, 0.0f, 2.0f);
  // The same air unit stands on the ground at 10 when the fourth argument is false.
  EXPECT_EQ(MissionTemplate::PlaceVehicle(*car, position, heading, false, false).position.y, 10.0f);

  // People, and boats over deep water, stand upright on roads and objects.
  services.air = false;
  services.person = true;
  position = Vector3(1.0f, 0.0f, 2.0f);
  // A person is put on the road surface, 10 + 2 = 12, where the car above got the ground's 10.
  EXPECT_EQ(MissionTemplate::PlaceVehicle(*car, position, heading, false, false).position.y, 12.0f);
  // Counted over the four placements so far, so exactly one of them started above the ground.
  EXPECT_EQ(services.startsAbove, 1);
  services.person = false;
  services.helipad = true;
  // The ground is now 5 m below the sea, so the surface counts as 0 and the road height becomes 0
  // + 2 = 2.
  services.ground = -5.0f;
  position = Vector3(1.0f, 0.0f, 2.0f);
  const Matrix4 floating = MissionTemplate::PlaceVehicle(*car, position, heading, false, false);
  EXPECT_EQ(floating.position.y, 2.0f);
  EXPECT_NEAR(floating.orientation.Up().y, 1.0f, 1e-6f);
}

TEST_F(MissionVehiclesTest, HealthBecomesDamageNeverFullyDestroyed) {
  const Ref<MissionCarType> type = MakeType();
  // Damage is 1 - health, held to at most 0.97: health 0.25 gives 0.75, while 0.01 would give 0.99
  // and is cut to 0.97.
  const std::pair<float, float> cases[] = {{0.0f, 0.97f}, {1.0f, 0.0f}, {0.25f, 0.75f}, {0.01f, 0.97f}};
  for (const auto& [health, damage] : cases) {
    MissionUnit unit = Unit(type);
    unit.health = health;
    Entity* const vehicle = MissionTemplate::CreateVehicle(unit, 1, false);
    // The pointer is dereferenced next, so the test has to stop here if nothing was created.
    ASSERT_NE(vehicle, nullptr) << health;
    EXPECT_NEAR(vehicle->GetDamage(), damage, 1e-6f) << health;
  }
}

TEST_F(MissionVehiclesTest, ACreatedVehicleIsPlacedNamedFuelledAddedAnnouncedAndInitialised) {
  const Ref<MissionCarType> type = MakeType(true);
  MissionUnit unit = Unit(type);
  // Too small a radius to move the unit, so x and z can be compared exactly below.
  unit.placement = 0.1f;
  unit.text = "truck1";
  unit.fuel = 0.5f;
  unit.lock = static_cast<int32_t>(VehicleLock::Locked);
  unit.description = "the supply truck";
  FakeMagazines magazines({{"M30", 30, 30}, {"M30", 30, 30}});
  services.magazines = &magazines;
  unit.ammo = 0.5f;
  Entity* const vehicle = MissionTemplate::CreateVehicle(unit, 3, true);
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->CopyTransform().position.x, 100.0f);
  EXPECT_EQ(vehicle->CopyTransform().position.y, 10.0f);
  EXPECT_EQ(vehicle->CopyTransform().position.z, 200.0f);
  // The name has to arrive in two places: on the entity itself and as a variable in the mission's
  // namespace.
  EXPECT_EQ(static_cast<EntityAI*>(vehicle)->VarNameAI(), RString("truck1"));
  GameValue named;
  EXPECT_TRUE(world.MissionNamespace()->VarGet("truck1", named));
  // Half of the capacity of 100 is 50 and the tank holds 30, so the change passed on is +20.
  EXPECT_EQ(services.fuelChanges, std::vector<float>{20.0f});
  // Half of 2 x 30 rounds fills the first magazine and leaves nothing for the second.
  EXPECT_TRUE(magazines.magazines[1].removed);
  EXPECT_EQ(services.descriptions, std::vector<std::string>{"the supply truck"});
  EXPECT_EQ(services.announced, std::vector<std::string>{"0 truck1 7"});
  EXPECT_EQ(static_cast<MissionCar*>(vehicle)->events, std::vector<int32_t>{13});
  EXPECT_EQ(services.locks, std::vector<int32_t>{2});
  ASSERT_EQ(services.plates.size(), 1u);
  // Format and letters come from the SampleIsland class named by worldName; the unit's id 7 and
  // the second argument of CreateVehicle, 3, pick the characters.
  EXPECT_EQ(services.plates[0], MakeLicencePlate("$$-#", "XY", 7, 3));
  int listed = 0;
  world.ForEachEntity(World::kListedEntities, [&](Entity& entity) { listed += &entity == vehicle ? 1 : 0; });
  // Counting matches instead of stopping at the first also catches a vehicle that was added twice.
  EXPECT_EQ(listed, 1);

  // A slowly simulated vehicle is announced with list 6 instead of 0, and the cleared name leaves
  // the two blanks in the line.
  services.slow = true;
  unit.text = "";
  ASSERT_NE(MissionTemplate::CreateVehicle(unit, 3, true), nullptr);
  EXPECT_EQ(services.announced.back(), "6  7");
}

TEST_F(MissionVehiclesTest, MissingAndSoundClassesCreateNothing) {
  // Has to exist before the calls below, since it is what gathers the reported lines.
  const ReportLines lines;
  MissionUnit unit;
  unit.vehicle = "NoSuchTank";
  EXPECT_EQ(MissionTemplate::CreateVehicle(unit, 0, true), nullptr);
  EXPECT_TRUE(ReportLines::Has(lines.Lines(), "Vehicle type NoSuchTank does not exist"));
  unit.vehicle = "Birdsong";
  // A usable type is set here, so the refusal must come from the named class, whose vehicleClass
  // is "sounds".
  unit.type = MakeType().Get();
  EXPECT_EQ(MissionTemplate::CreateVehicle(unit, 0, true), nullptr);
  int listed = 0;
  // Goes through every entity and not just the listed ones, so a vehicle left behind in another
  // list would be noticed.
  world.ForEachEntity(World::kEveryEntity, [&](Entity&) { ++listed; });
  EXPECT_EQ(listed, 0);
  EXPECT_TRUE(services.announced.empty());
}

}  // namespace mission_vehicles_test
