/*
 * Checks which entities a World hands to the installed economy, in what order, and what its two
 * storage counts return. A recording economy stands in for the length of each test: the World
 * under test calls it, it appends one string per call, and the test compares the whole list. An
 * entity's x decides whether a strip takes it and its z serves as its name. The flags and the
 * refused entity on the recorder are changed in mid-test, so one World can be walked under several
 * settings.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_economy.h"

namespace world_economy_walks_test {
namespace {

using vorn::test::TestEntity;

// An economy with every module, recording what each walk hands it by the
// entity's name.
class ModuleEconomy final : public WorldEconomy {
 public:
  // The economy installed before is kept and put back by the destructor, so instances have to end
  // in the reverse order of their creation.
  ModuleEconomy() : previous_(InstallWorldEconomy(this)) {}
  ~ModuleEconomy() override { InstallWorldEconomy(previous_); }
  bool HasEconomy() const override { return economy; }
  bool HasDebugModule() const override { return debug; }
  bool HasLifetimeModule() const override { return true; }
  bool HasTypeModule() const override { return true; }
  void MarkDebugEntity(Entity& entity) override { calls.push_back("mark " + Name(entity)); }
  void ApplyDebugCommand(Entity& entity) override { calls.push_back("command " + Name(entity)); }
  void CleanupLifetimes(Entity& entity) override { calls.push_back("lifetime " + Name(entity)); }
  void CountType(Entity& entity, int32_t kind, float value) override {
    calls.push_back("census " + Name(entity) + " " + std::to_string(kind) + "/" + std::to_string(value));
  }
  // Compared by address. With refused left null nothing is refused, since no entity has a null
  // address.
  bool AcceptsForStorage(const Entity& entity) const override { return &entity != refused; }

  // std::to_string writes a float with six decimals, so an entity at z = 1 is named "1.000000".
  // Expected texts are built through this same function rather than typed out.
  static std::string Name(const Entity& entity) { return std::to_string(entity.GetVisualState().Position().z); }

  bool economy = true;
  bool debug = true;
  const Entity* refused = nullptr;
  std::vector<std::string> calls;

 private:
  WorldEconomy* previous_;
};

// A house of the map, as far as the economy's counts tell it apart.
class TestBuilding final : public TestEntity {
 public:
  // Other kinds still go to TestEntity, so a building answers to what a plain test entity answers
  // to as well.
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Building || TestEntity::IsKindOf(kind);
  }
};

class EconomyWalksTest : public vorn::test::LandscapeFixture {
 protected:
  // Named by its z: the x decides the strip.
  template <class Made = TestEntity>
  Ref<Made> At(float x, float z) {
    Ref<Made> entity(new Made);
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(Vector3(x, 0, z));
    entity->SetTransform(transform);
    // A second reference is kept here, so an entity outlives the Ref handed to the test and lasts
    // until the fixture ends.
    made_.emplace_back(entity.Get());
    return entity;
  }
  // Members are built from the top down and destroyed from the bottom up: the economy is installed
  // after the seams exist and taken away before they go.
  vorn::test::WorldSeams seams_;
  ModuleEconomy economy_;
  std::vector<Ref<Entity>> made_;
};

TEST_F(EconomyWalksTest, AStripHoldsItsLowerBoundButNotItsUpperOne) {
  World world(nullptr, false, &seams_.clock);
  struct Case {
    float x;
    bool inside;
  };
  // The strip is lower <= x < upper. With 100 and 200, the entities at 100, 150 and 199.99 are
  // counted, while 99.99 and 200 fall just outside on either side.
  const Case cases[] = {{99.99f, false}, {100.0f, true}, {150.0f, true}, {199.99f, true}, {200.0f, false}};
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Ref<TestEntity> entity = At(cases[i].x, static_cast<float>(i));
    world.AddVehicle(*entity);
    // Expected calls are gathered in the order of adding, so the comparison below also fixes the
    // order in which the census meets the vehicles.
    if (cases[i].inside) expected.push_back("census " + ModuleEconomy::Name(*entity) + " 1/" + std::to_string(42.5f));
  }
  world.CensusInStrip(42.5f, 100.0f, 200.0f);
  EXPECT_EQ(economy_.calls, expected);
  EXPECT_EQ(EconomyStripWindow().lower, 100.0f);
  EXPECT_EQ(EconomyStripWindow().upper, 200.0f);
  EXPECT_EQ(EconomyStripWindow().censusValue, 42.5f) << "the elapsed seconds are kept whole";
}

TEST_F(EconomyWalksTest, TheCensusCountsAnimalsButTheLifetimeAndDebugWalksLeaveThemOut) {
  World world(nullptr, false, &seams_.clock);
  const Ref<TestEntity> vehicle = At(10, 1);
  const Ref<TestEntity> animal = At(10, 2);
  world.AddVehicle(*vehicle);
  world.AddAnimal(*animal);
  world.CensusInStrip(0.0f, 0.0f, 100.0f);
  world.CleanupLifetimesInStrip(0.0f, 100.0f);
  world.ForEachEconomyDebugEntity();
  world.ApplyEconomyDebugCommand();
  const std::string v = ModuleEconomy::Name(*vehicle);
  const std::string a = ModuleEconomy::Name(*animal);
  EXPECT_EQ(economy_.calls, (std::vector<std::string>{"census " + v + " 1/" + std::to_string(0.0f), "census " + a + " 1/" + std::to_string(0.0f),
                                                      "lifetime " + v, "mark " + v, "command " + v}));
}

TEST_F(EconomyWalksTest, ANetworkedEntitysLifetimeIsCleanedUpOnlyOnTheServer) {
  World world(nullptr, false, &seams_.clock);
  const Ref<TestEntity> local = At(10, 1);
  const Ref<TestEntity> networked = At(10, 2);
  networked->SetNetworkId(NetworkId(2, 7));
  world.AddVehicle(*local);
  world.AddVehicle(*networked);
  // Both rounds walk the same World. The calls are cleared first, or the client's round would
  // still hold what the server's recorded.
  for (const bool server : {true, false}) {
    seams_.network.authority = server;
    economy_.calls.clear();
    world.CleanupLifetimesInStrip(0.0f, 100.0f);
    std::vector<std::string> expected = {"lifetime " + ModuleEconomy::Name(*local)};
    if (server) expected.push_back("lifetime " + ModuleEconomy::Name(*networked));
    EXPECT_EQ(economy_.calls, expected) << "server " << server;
  }
}

TEST_F(EconomyWalksTest, WithoutTheEconomyOrItsDebugModuleNothingIsHandedOver) {
  World world(nullptr, false, &seams_.clock);
  const Ref<TestEntity> vehicle = At(10, 1);
  world.AddVehicle(*vehicle);
  // The debug module is switched off while the economy is still on, so the empty record is owed to
  // that flag alone. The economy itself follows further down.
  economy_.debug = false;
  world.ForEachEconomyDebugEntity();
  world.ApplyEconomyDebugCommand();
  EXPECT_TRUE(economy_.calls.empty());
  economy_.economy = false;
  world.CensusInStrip(5.0f, 0.0f, 100.0f);
  world.CleanupLifetimesInStrip(0.0f, 100.0f);
  EXPECT_TRUE(economy_.calls.empty());
  EXPECT_EQ(EconomyStripWindow().censusValue, 5.0f) << "the window is set all the same";
  EXPECT_EQ(world.CountStorageEntities(), 0);
  EXPECT_EQ(world.CountLandscapeObjects(), 0);
}

TEST_F(EconomyWalksTest, StorageCountsTakeWhatTheFilterAcceptsBuildingsFromTheLandscapeOnly) {
  World world(nullptr, false, &seams_.clock);
  const Ref<TestEntity> kept = At(10, 1);
  const Ref<TestEntity> refused = At(10, 2);
  const Ref<TestBuilding> listedHouse = At<TestBuilding>(10, 3);
  for (Entity* entity : std::initializer_list<Entity*>{kept.Get(), refused.Get(), listedHouse.Get()}) world.AddVehicle(*entity);
  economy_.refused = refused.Get();
  // Of the three listed, one is refused by the filter and one is a building, which leaves one.
  EXPECT_EQ(world.CountStorageEntities(), 1) << "buildings are counted from the landscape";

  Landscape& landscape = NewLandscape();
  ASSERT_TRUE(landscape.SetDimensions(8, 8, 8, 8, 50.0f));
  world.SetObjectLandscape(&landscape);

  const Ref<TestBuilding> house = At<TestBuilding>(60, 60);
  const Ref<TestBuilding> refusedHouse = At<TestBuilding>(120, 60);
  const Ref<TestEntity> shed = At(160, 60);
  for (Entity* object : std::initializer_list<Entity*>{house.Get(), refusedHouse.Get(), shed.Get()}) {
    landscape.AddObject(*object, nullptr, nullptr, false);
  }
  // The refusal moves to the second house. The shed is now accepted by the filter, so its absence
  // from the count of 1 comes from its not being a building.
  economy_.refused = refusedHouse.Get();
  EXPECT_EQ(world.CountLandscapeObjects(), 1);
  // The objects are taken out and the World is detached while both the World and the landscape
  // still exist.
  for (Entity* object : std::initializer_list<Entity*>{house.Get(), refusedHouse.Get(), shed.Get()}) landscape.RemoveObject(*object);
  world.SetObjectLandscape(nullptr);
}

}  // namespace
}  // namespace world_economy_walks_test
