// The economy's spawn operations over a fake world and entity store.

#include <cmath>
#include <set>

#include "core/random/random_generator.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_nav_query.h"
#include "economy/loot_groups.h"
#include "tests/economy/economy_fixture.h"

namespace {

// A navigation mesh that answers one point, or none.
class FakeNavMesh final : public IEconomyNavQuery {
 public:
  // There is a mesh even when it has no answer; a caller must tell that from no query being
  // installed at all.
  bool HasMesh() const override { return true; }
  std::optional<Vector3> NearestPoint(const Vector3& position, float radius,
                                      const EconomyNavFilter& filter) const override {
    // Noted before the height check, so a question that finds nothing is counted too and tests can
    // tell how often the mesh was asked. The list is mutable because this method is const.
    asked.push_back({position, radius, filter.include, filter.exclude});
    // An exact comparison, so the caller must pass the height on unchanged; a search at the ground
    // height finds nothing.
    if (onlyAtHeight && position.y != *onlyAtHeight) return std::nullopt;
    return answer;
  }
  struct Question {
    Vector3 position;
    float radius;
    uint16_t include;
    uint16_t exclude;
  };
  mutable std::vector<Question> asked;
  // Empty by default, which stands for a mesh with no point near enough.
  std::optional<Vector3> answer;
  // When set, the mesh lies only at that height.
  std::optional<float> onlyAtHeight;
};

class SpawnOperationsTest : public EconomyFixture {
 protected:
  void TearDown() override {
    // The tests install meshes that are locals of the test body and are gone by now, so the
    // pointer is cleared before the base class tears down. This also covers a test ended early by
    // a failed assertion.
    InstallEconomyNavQuery(nullptr);
    EconomyFixture::TearDown();
  }
  // Follows the pointer without a check, so tests first assert that the spawn gave an entity
  // wherever it could fail.
  FakeEntity& Made(Entity* entity) { return AsFake(*entity); }
};

TEST_F(SpawnOperationsTest, ACharacterIsNotSpawnedIntoTheSeaNorOffTheServer) {
  CentralEconomy& economy = Economy();
  // Sea begins beyond x = 500. The first call at 600 fails on water alone; the second stands at
  // 10, on land, so only the missing server can stop it.
  world_.water = [](float x, float) { return x > 500.0f; };
  EXPECT_EQ(economy.SpawnCharacter({600.0f, 0.0f, 10.0f}, "ZmbM_Citizen", true, true), nullptr);
  world_.server = false;
  EXPECT_EQ(economy.SpawnCharacter({10.0f, 0.0f, 10.0f}, "ZmbM_Citizen", true, true), nullptr);
  // Both refusals come before the world is asked to create anything, so there is nothing to clean
  // up.
  EXPECT_TRUE(world_.creations.empty());
}

// The given height of 99 is ignored and the ground's 12.5 used. Creation is told not to initialise
// the entity, since the store does that as a separate step; the single entry in its list shows
// that it happens once.
TEST_F(SpawnOperationsTest, WithoutANavigationMeshAnInfectedStandsOnTheGroundAndIsCounted) {
  CentralEconomy& economy = Economy();
  WRClass& infected = AddPublicClass("ZmbM_Citizen");
  world_.groundHeight = 12.5f;
  Entity* const spawned = economy.SpawnCharacter({40.0f, 99.0f, 60.0f}, "ZmbM_Citizen", true, true);
  ASSERT_NE(spawned, nullptr);
  const FakeEntity& made = Made(spawned);
  EXPECT_EQ(made.creation.position, Vector3(40.0f, 12.5f, 60.0f));
  EXPECT_EQ(made.creation.placement, CentralEconomy::LookUpPlacementFlag("CAN_COLLIDE"));
  EXPECT_TRUE(made.creation.placeOnSurface);
  EXPECT_FALSE(made.creation.initialise);
  EXPECT_FALSE(made.creation.refuseAIBrain);
  EXPECT_TRUE(made.creation.updateNavMesh);
  EXPECT_EQ(store_.initialised, std::vector<std::string>{"ZmbM_Citizen"});
  EXPECT_EQ(made.link.sourceKind, EconomyLink::kCharacter);
  EXPECT_EQ(made.link.type, infected.statItem);
  EXPECT_EQ(infected.statItem->storedFirst, 1);
}

// With a mesh installed, a miss means no spawn: there is no falling back to the bare ground
// height. On a hit the mesh supplies only y, so (5.2, 3.7, 5.1) moves the animal to (5, 3.7, 5).
TEST_F(SpawnOperationsTest, WithANavigationMeshTheGroundComesFromItsNearestPointOrThereIsNoSpawn) {
  CentralEconomy& economy = Economy();
  AddPublicClass("Animal_CervusElaphus");
  FakeNavMesh mesh;
  InstallEconomyNavQuery(&mesh);
  world_.groundHeight = 3.0f;
  EXPECT_EQ(economy.SpawnAnimal({5.0f, 0.0f, 5.0f}, "Animal_CervusElaphus", nullptr, true, false),
            nullptr);
  // A point given below the ground is looked for at the ground only.
  ASSERT_EQ(mesh.asked.size(), 1u);
  // The given height 0 is below the ground at 3, so the search is raised to 3.
  EXPECT_EQ(mesh.asked[0].position, Vector3(5.0f, 3.0f, 5.0f));
  EXPECT_EQ(mesh.asked[0].radius, 1.5f);
  EXPECT_EQ(mesh.asked[0].include, 0x0009);
  EXPECT_EQ(mesh.asked[0].exclude, 0x01B0);
  EXPECT_TRUE(world_.creations.empty());

  mesh.answer = Vector3(5.2f, 3.7f, 5.1f);
  // Its address merely serves as a group handle; the store has to receive the same pointer.
  int herd = 0;
  Entity* const animal =
      economy.SpawnAnimal({5.0f, 0.0f, 5.0f}, "Animal_CervusElaphus", &herd, true, false);
  ASSERT_NE(animal, nullptr);
  // Only the height is taken from the mesh.
  EXPECT_EQ(Made(animal).creation.position, Vector3(5.0f, 3.7f, 5.0f));
  EXPECT_EQ(Made(animal).link.sourceKind, EconomyLink::kAnimal);
  EXPECT_EQ(store_.groups, std::vector<void*>{&herd});

  // A group's point taken from the mesh on a rock 2 m above the ground
  // height: the mesh is found where the point was given.
  mesh.asked.clear();
  // The point at 5.1 is above the ground at 3. Searching at the ground height would miss, so the
  // animal appears only if the given height is asked first, and the count of one shows that no
  // second search follows a hit.
  mesh.onlyAtHeight = 5.1f;
  mesh.answer = Vector3(7.0f, 5.1f, 7.0f);
  Entity* const onRock =
      economy.SpawnAnimal({7.0f, 5.1f, 7.0f}, "Animal_CervusElaphus", &herd, true, false);
  ASSERT_NE(onRock, nullptr);
  EXPECT_EQ(Made(onRock).creation.position, Vector3(7.0f, 5.1f, 7.0f));
  EXPECT_EQ(mesh.asked.size(), 1u);
}

// The empty class list makes an object without inventory. That can only be seen once it exists, so
// it is created first and then deleted; a vehicle in the same state is left in the world.
TEST_F(SpawnOperationsTest, ACreatedCharacterWithoutInventoryIsDeleted) {
  CentralEconomy& economy = Economy();
  world_.typeClasses["Land_Wreck"] = {};
  EXPECT_EQ(economy.SpawnCharacter({1.0f, 0.0f, 1.0f}, "Land_Wreck", true, false), nullptr);
  ASSERT_EQ(world_.created.size(), 1u);
  EXPECT_TRUE(world_.created.front().deleted);
}

TEST_F(SpawnOperationsTest, AVehicleFacesItsHeadingOrARandomOneForHeadingZero) {
  CentralEconomy& economy = Economy();
  AddPublicClass("OffroadHatchback");
  // A heading in degrees becomes the direction (sin, cos) in x and z, so 90 points along x.
  Entity* const east = economy.SpawnVehicleObject({1.0f, 0.0f, 1.0f}, 90.0f, "OffroadHatchback",
                                                  true, true);
  ASSERT_NE(east, nullptr);
  EXPECT_NEAR(Made(east).creation.direction.x, 1.0f, 1e-6f);
  EXPECT_NEAR(Made(east).creation.direction.z, 0.0f, 1e-6f);
  EXPECT_TRUE(Made(east).creation.refuseAIBrain);
  EXPECT_EQ(Made(east).link.sourceKind, EconomyLink::kVehicle);

  // The same draw the spawn makes.
  GlobalRandomGenerator().SetSeed(1234);
  const float heading = RandomFloat() * 360.0f * 3.14159265358979f / 180.0f;
  GlobalRandomGenerator().SetSeed(1234);
  Entity* const drawn =
      economy.SpawnVehicleObject({1.0f, 0.0f, 1.0f}, 0.0f, "OffroadHatchback", false, true);
  ASSERT_NE(drawn, nullptr);
  EXPECT_NEAR(Made(drawn).creation.direction.x, std::sin(heading), 1e-5f);
  EXPECT_NEAR(Made(drawn).creation.direction.z, std::cos(heading), 1e-5f);
  // The storage restore brings back types with an AI brain and counts nothing.
  EXPECT_FALSE(Made(drawn).creation.refuseAIBrain);
  EXPECT_FALSE(Made(drawn).hasLink);
}

TEST_F(SpawnOperationsTest, AVehicleThatCannotBeMadeOrHasNoInventorySaysSo) {
  const CapturedReportLog log;
  CentralEconomy& economy = Economy();
  world_.unknownTypes = {"Nothing"};
  // A known type without entity classes: the world does create it, but it has no inventory. That
  // gives the second message, while the unknown type gives the first.
  world_.typeClasses["Land_Bus"] = {};
  EXPECT_EQ(economy.SpawnVehicleObject({}, 10.0f, "Nothing", true, false), nullptr);
  EXPECT_EQ(economy.SpawnVehicleObject({}, 10.0f, "Land_Bus", true, false), nullptr);
  EXPECT_TRUE(log.Has("!!! SpawnVehicleObject, unable to create Nothing"));
  EXPECT_TRUE(log.Has("!!! DynamicEvent requires properly configured AI."));
  // A wrong object is not removed.
  EXPECT_FALSE(world_.created.back().deleted);
}

// The four cases run through both conditions: the caller must ask for the surface and the point
// must carry the terrain flag. Creation and the later placement have to get the same answer.
TEST_F(SpawnOperationsTest, APointPlacesOnTheSurfaceOnlyWhenItLiesOnTheTerrain) {
  CentralEconomy& economy = Economy();
  WRClass& can = AddPublicClass("TunaCan");
  struct Case {
    uint32_t pointFlags;
    bool placeOnSurface;
    bool onSurface;
  };
  const Case cases[] = {
      {kLootPointMemory, true, false},
      {kLootPointMemory | kLootPointOnTerrain, true, true},
      {kLootPointMemory | kLootPointOnTerrain, false, false},
      {kLootPointMemory, false, false},
  };
  for (const Case& c : cases) {
    WRLoot_Point point;
    point.position = Vector3(3.0f, 1.0f, 4.0f);
    point.flags = c.pointFlags;
    Entity* const item = economy.SpawnLootAt(can, point, true, c.placeOnSurface, false, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Made(item).creation.placeOnSurface, c.onSurface) << c.pointFlags;
    EXPECT_EQ(Made(item).placement.placeOnSurface, c.onSurface) << c.pointFlags;
  }
}

TEST_F(SpawnOperationsTest, AProxyGivesItsOrientationAndAMemoryPointTheClassRotation) {
  CentralEconomy& economy = Economy();
  WRClass& can = AddPublicClass("TunaCan");
  // The class asks for rotation, yet the proxy's own axes win; the same flags take effect on the
  // memory point further down.
  can.flags |= WRClass::kRotateZ | WRClass::kRotateAlways;
  WRLoot_Proxy proxy;
  proxy.position = Vector3(3.0f, 1.0f, 4.0f);
  proxy.SetUp({0.0f, 0.0f, 1.0f});
  proxy.SetDirection({1.0f, 0.0f, 0.0f});
  Entity* const onProxy = economy.SpawnLootAt(can, proxy, true, false, false, true);
  ASSERT_NE(onProxy, nullptr);
  EXPECT_TRUE(Made(onProxy).placement.fromPoint);
  EXPECT_EQ(Made(onProxy).placement.up, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(Made(onProxy).placement.direction, Vector3(1.0f, 0.0f, 0.0f));

  WRLoot_Point memory;
  memory.flags = kLootPointMemory;
  store_.groundOffset = 0.25f;
  Entity* const onMemory = economy.SpawnLootAt(can, memory, true, false, true, true);
  ASSERT_NE(onMemory, nullptr);
  EXPECT_FALSE(Made(onMemory).placement.fromPoint);
  // The class's rotation flags add 4 and 1 to the base mode 8.
  EXPECT_EQ(Made(onMemory).placement.placementMode, 8 + 4 + 1);
  EXPECT_EQ(Made(onMemory).placement.offset, Vector3(0.0f, 0.25f, 0.0f));
  // Added to the flags already set, not put in their place: the mode falls back to 8 although both
  // other rotation flags remain.
  can.flags |= WRClass::kRotateNever;
  Entity* const never = economy.SpawnLootAt(can, memory, true, false, false, true);
  EXPECT_EQ(Made(never).placement.placementMode, 8);
}

TEST_F(SpawnOperationsTest, QuantityIsOneAtMaximumOneAndOneToTheMaximumAbove) {
  CentralEconomy& economy = Economy();
  // The second value is the largest quantity, the third the cap on damage.
  world_.itemTypes["Single"] = EconomyItemType{true, 1, 0.0f};
  world_.itemTypes["Stack"] = EconomyItemType{true, 10, 0.0f};
  world_.itemTypes["Empty"] = EconomyItemType{true, 0, 0.0f};
  GlobalRandomGenerator().SetSeed(77);
  EXPECT_EQ(Made(economy.SpawnItem({}, 0, "Single", true, false, false, false)).quantity, 1);
  // With a maximum of 0 no quantity is drawn and the entity shows -1.
  EXPECT_EQ(Made(economy.SpawnItem({}, 0, "Empty", true, false, false, false)).quantity, -1);
  std::set<int32_t> seen;
  // With ten equally likely values, the chance that 300 draws miss one is around 2 in 10^13, and
  // the seed makes the run repeatable. The ordered set then shows both ends, 1 and 10, and that
  // nothing lies outside them.
  for (int i = 0; i < 300; ++i)
    seen.insert(Made(economy.SpawnItem({}, 0, "Stack", true, false, false, false)).quantity);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 10);
  EXPECT_EQ(seen.size(), 10u);
}

TEST_F(SpawnOperationsTest, DamageStaysBelowTheItemTypesCap) {
  CentralEconomy& economy = Economy();
  world_.itemTypes["Worn"] = EconomyItemType{true, 1, 0.3f};
  world_.itemTypes["Pristine"] = EconomyItemType{true, 1, 0.0f};
  // No seed is needed, since the bounds must hold for whatever is drawn. A cap of 0 leaves no room
  // at all, which is why the last check can ask for exactly 0.
  for (int i = 0; i < 50; ++i) {
    const float damage = Made(economy.SpawnItem({}, 0, "Worn", true, false, false, false)).damage;
    EXPECT_GE(damage, 0.0f);
    EXPECT_LE(damage, 0.3f);
  }
  EXPECT_EQ(Made(economy.SpawnItem({}, 0, "Pristine", true, false, false, false)).damage, 0.0f);
}

TEST_F(SpawnOperationsTest, AMagazineGetsAmmunitionFromItsTypeUnlessAnEndIsNegative) {
  CentralEconomy& economy = Economy();
  world_.typeClasses["Mag_Default"] = {EconomyEntityClass::kEntityAI,
                                       EconomyEntityClass::kInventoryItem,
                                       EconomyEntityClass::kMagazine};
  world_.typeClasses["Mag_Ranged"] = world_.typeClasses["Mag_Default"];
  WRClass& fallback = AddPublicClass("Mag_Default");
  // One negative end is enough: the maximum of 30 is valid, but the range is not used and ammo
  // stays at -1.
  fallback.statItem->quantityMinimum = -1;
  fallback.statItem->quantityMaximum = 30;
  WRClass& ranged = AddPublicClass("Mag_Ranged");
  ranged.statItem->quantityMinimum = 10;
  ranged.statItem->quantityMaximum = 20;
  WRLoot_Point point;
  point.flags = kLootPointMemory;
  EXPECT_EQ(Made(economy.SpawnLootAt(fallback, point, true, false, false, true)).ammo, -1);
  for (int i = 0; i < 40; ++i) {
    const int32_t ammo = Made(economy.SpawnLootAt(ranged, point, true, false, false, true)).ammo;
    EXPECT_GE(ammo, 10);
    EXPECT_LE(ammo, 20);
  }
}

// Two counters are followed. Each set-up spawn raises storedFirst, while count also depends on the
// type's countFlags: with 0x2 the second spawn takes storedFirst to 2 and leaves count at 1.
TEST_F(SpawnOperationsTest, ASetUpLootSpawnIsCountedOnTheMapWhenTheTypeCountsMapObjects) {
  CentralEconomy& economy = Economy();
  WRClass& can = AddPublicClass("TunaCan");
  WRLoot_Point point;
  point.flags = kLootPointMemory;
  Entity* const item = economy.SpawnLootAt(can, point, true, false, false, true);
  EXPECT_EQ(Made(item).link.sourceKind, EconomyLink::kLoot);
  EXPECT_TRUE(Made(item).lootSetUp);
  EXPECT_TRUE(Made(item).simulationOff);
  EXPECT_TRUE(Made(item).stateSent);
  EXPECT_EQ(can.statItem->storedFirst, 1);
  EXPECT_EQ(can.statItem->count, 1);
  can.statItem->countFlags = 0x2;
  economy.SpawnLootAt(can, point, true, false, false, true);
  EXPECT_EQ(can.statItem->storedFirst, 2);
  EXPECT_EQ(can.statItem->count, 1);
  // The storage restore: not set up, not counted, not placed.
  Entity* const restored = economy.SpawnItem({7.0f, 0.0f, 7.0f}, 0, "TunaCan", false, false,
                                             false, false);
  EXPECT_FALSE(Made(restored).hasLink);
  EXPECT_FALSE(Made(restored).placed);
  EXPECT_FALSE(Made(restored).stateSent);
  EXPECT_EQ(can.statItem->storedFirst, 2);
}

TEST_F(SpawnOperationsTest, FillContentsAttachesWhatTheHolderTakesAndFillsOnlyACargo) {
  CentralEconomy& economy = Economy();
  WRClass& rifle = AddPublicClass("M4A1");
  rifle.baseAttachments = {"M4_Suppressor", "M4_OEBttstck"};
  rifle.cargoItems = {"Ammo_556"};
  world_.itemTypes["Ammo_556"] = EconomyItemType{true, 20, 0.0f};
  FakeEntity& held = world_.created.emplace_back();
  held.classes = {EconomyEntityClass::kEntityAI};
  // The holder takes no attachments and has no cargo yet, so nothing is added and the answer is 0.
  EXPECT_EQ(economy.FillContents(AsEntity(held), rifle), 0);
  EXPECT_TRUE(held.cargo.empty());
  held.takesAttachments = true;
  held.hasCargo = true;
  // The answer counts attachments only: two are attached and one item goes into the cargo, yet it
  // is 2, not 3.
  EXPECT_EQ(economy.FillContents(AsEntity(held), rifle), 2);
  ASSERT_EQ(held.attached.size(), 2u);
  EXPECT_TRUE(held.attached[0]->simulationOff);
  ASSERT_EQ(held.cargo.size(), 1u);
  EXPECT_TRUE(held.cargo[0]->lootSetUp);
  EXPECT_GE(held.cargo[0]->quantity, 1);
}

// NONE is a real flag with the value 0, so only -1 means not found. A longer name that is not in
// the list and an empty one both give it.
TEST_F(SpawnOperationsTest, PlacementFlagsAreFoundWithoutRegardToCase) {
  const std::pair<const char*, int32_t> cases[] = {
      {"NONE", 0}, {"cargo", 1}, {"Fly", 2}, {"FORM", 3}, {"can_collide", 4}, {"CAN_FLY", -1}, {"", -1}};
  for (const auto& [name, value] : cases) EXPECT_EQ(CentralEconomy::LookUpPlacementFlag(name), value) << name;
}

// No mesh counts as being on it, so worlds without navigation data are not blocked; a mesh without
// an answer counts as off it.
TEST_F(SpawnOperationsTest, OnTheNavigationMeshIsTrueWithoutAMeshAndAsksHalfAMetreWithOne) {
  CentralEconomy& economy = Economy();
  EXPECT_TRUE(economy.IsOnNavMesh({1.0f, 2.0f, 3.0f}));
  FakeNavMesh mesh;
  InstallEconomyNavQuery(&mesh);
  EXPECT_FALSE(economy.IsOnNavMesh({1.0f, 2.0f, 3.0f}));
  ASSERT_EQ(mesh.asked.size(), 1u);
  EXPECT_EQ(mesh.asked[0].radius, 0.5f);
  // Stricter than the spawn search: bit 0x0008 is included there (0x0009) but excluded here, which
  // turns 0x01B0 into 0x01B8.
  EXPECT_EQ(mesh.asked[0].include, 0x0001);
  EXPECT_EQ(mesh.asked[0].exclude, 0x01B8);
  mesh.answer = Vector3(1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(economy.IsOnNavMesh({1.0f, 2.0f, 3.0f}));
}

}  // namespace
