/*
 * Checks how event types get their spawners and when those spawners act. The event's name decides
 * category and spawner name, ChainEvents creates the primary spawners and links chained events to
 * a secondary one, and the registry lists them without owning them. Types hold the spawners, so a
 * lookup works only while the type keeps its own. The later tests call single spawners directly,
 * with settings, timers and counts set by hand, and watch what passes the common gates. Messages
 * are caught by a log put in place for the length of a test.
 */
#include "economy/dynamic_events.h"
#include "economy/infected_spawner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_variables.h"
#include "economy/event_spawner.h"
#include "economy/name_hash.h"
#include "tests/economy/economy_fixture.h"

namespace {

// The report log while a test runs.
class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = InstallFrameFunctions(&log_); }
  // The previous functions go back before log_ is destroyed, so nothing is left pointing at it.
  void TearDown() override { InstallFrameFunctions(previous_); }
  bool Logged(const std::string& line) const {
    return std::find(log_.lines.begin(), log_.lines.end(), line) != log_.lines.end();
  }
  // Callers keep the returned reference while adding more types, so the registry must not move a
  // type once it is added.
  DynamicEventType& Add(const std::string& name, int32_t flags = 0) {
    DynamicEventType& type = events_.FindOrAddType(name);
    type.flags = flags;
    return type;
  }

  // Declared before the registry, which receives its address, so that it is built first and
  // destroyed last.
  CentralEconomySettings settings_;
  DynamicEvents events_{&settings_};
  ReportLogLines log_;

 private:
  AppFrameFunctions* previous_ = nullptr;
};

TEST_F(EventsTest, CategoryAndSpawnerFollowTheEventName) {
  struct Case {
    const char* event;
    EventCategory category;
    // Empty: no spawner.
    const char* spawnerName;
    const char* kindName;
    int32_t repeat;
  };
  // The spawner's name is the given prefix plus what follows the category word, or Dummy if
  // nothing follows: StaticX gives PRIX, Static gives PRIDummy. The row order matters, because the
  // lookups after the loop expect Loot first and StaticX as type 1.
  const Case cases[] = {
      {"Loot", EventCategory::kLoot, "PRIDummy", "Dummy", 2},
      {"StaticX", EventCategory::kStatic, "PRIX", "X", 1},
      {"Static", EventCategory::kStatic, "PRIDummy", "Dummy", 1},
      {"VehicleCar", EventCategory::kVehicle, "PRICar", "Car", 1},
      {"InfectedArmy", EventCategory::kInfected, "PRIArmy", "Army", 1},
      {"AnimalWolf", EventCategory::kAnimal, "PRIWolf", "Wolf", 1},
      // Prefixes are matched with their letter case.
      {"staticX", EventCategory::kNone, "", "", 0},
      {"AmbientBirds", EventCategory::kAmbient, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    DynamicEventType& type = Add(c.event);
    EXPECT_EQ(DynamicEvents::CategoryOf(type).category, c.category);
    std::unique_ptr<WRSpawner> spawner = events_.CreateSpawner(type, type, "PRI");
    if (c.spawnerName[0] == '\0') {
      EXPECT_EQ(spawner, nullptr);
      continue;
    }
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->Name(), c.spawnerName);
    EXPECT_EQ(spawner->KindName(), c.kindName);
    EXPECT_EQ(spawner->Category(), c.category);
    EXPECT_EQ(spawner->Repeat(), c.repeat);
    EXPECT_EQ(spawner->configEvent, &type);
    EXPECT_EQ(events_.Spawners().back(), spawner.get());
    // The type takes over ownership. Without this the spawner would die at the end of the turn and
    // the lookups below would find nothing.
    type.primarySpawner = std::move(spawner);
  }
  EXPECT_TRUE(Logged("[DynEvent] staticX failed to initialize spawner - unknown type?!"));
  EXPECT_TRUE(Logged("[DynEvent] AmbientBirds failed to initialize spawner!"));
  // Storage finds a spawner by its name's hash: the first of that name.
  EXPECT_EQ(events_.FindSpawner(EconomyNameHash("PRIDummy")), events_.Spawners().front());
  EXPECT_EQ(events_.FindSpawner(EconomyNameHash("prix")), events_.Type(1).primarySpawner.get());
  EXPECT_EQ(events_.FindSpawner(EconomyNameHash("PRINone")), nullptr);
}

TEST_F(EventsTest, SpawnerNameHashIgnoresLetterCase) {
  DynamicEventType& upper = Add("LootAB");
  DynamicEventType& lower = Add("Lootab");
  const std::unique_ptr<WRSpawner> a = events_.CreateSpawner(upper, upper, "");
  const std::unique_ptr<WRSpawner> b = events_.CreateSpawner(lower, lower, "");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Name(), "AB");
  // The value is fixed in the test because stored data refers to spawners by this hash; the two
  // names must share it.
  EXPECT_EQ(a->NameHash(), 3687u);
  EXPECT_EQ(b->NameHash(), 3687u);
}

TEST_F(EventsTest, SpawnersAreNumberedWithinTheirCategory) {
  DynamicEventType& first = Add("StaticA");
  DynamicEventType& vehicle = Add("VehicleA");
  DynamicEventType& second = Add("StaticB");
  EXPECT_TRUE(events_.ChainEvents());
  EXPECT_EQ(first.primarySpawner->categoryIndex, 0);
  EXPECT_EQ(vehicle.primarySpawner->categoryIndex, 0);
  EXPECT_EQ(second.primarySpawner->categoryIndex, 1);
}

TEST_F(EventsTest, ChainedEventGivesAnInfectedSecondarySpawner) {
  constexpr int32_t kChainArmy = 0x40000000;
  // The flag alone asks for the chain to InfectedArmy. The secondary spawner takes its
  // configuration from the army event, while the wreck remains its owner.
  DynamicEventType& wreck = Add("StaticHeli", kChainArmy);
  DynamicEventType& army = Add("InfectedArmy");
  EXPECT_TRUE(events_.ChainEvents());
  EXPECT_EQ(wreck.chainedEvent, &army);
  ASSERT_NE(wreck.secondarySpawner, nullptr);
  EXPECT_EQ(wreck.secondarySpawner->Name(), "SECArmy");
  EXPECT_EQ(wreck.secondarySpawner->secondary, 1);
  EXPECT_EQ(wreck.secondarySpawner->configEvent, &army);
  EXPECT_EQ(wreck.secondarySpawner->ownerEvent, &wreck);
  EXPECT_TRUE(wreck.HasInfectedZoneSpawner());
  EXPECT_EQ(army.secondarySpawner, nullptr);

  // A second pass makes spawners only for the types added since.
  WRSpawner* const kept = wreck.primarySpawner.get();
  DynamicEventType& later = Add("LootLater");
  EXPECT_TRUE(events_.ChainEvents());
  EXPECT_EQ(wreck.primarySpawner.get(), kept);
  EXPECT_NE(later.primarySpawner, nullptr);
  // Two for the wreck, one for the army and one for the type added later.
  EXPECT_EQ(events_.Spawners().size(), 4u);
}

TEST_F(EventsTest, ChainingWithoutTheArmyLeavesNoSecondaryAndNoMessage) {
  DynamicEventType& wreck = Add("StaticHeli", 0x40000000);
  EXPECT_TRUE(events_.ChainEvents());
  // An army that was never added clears the chain quietly and ChainEvents still succeeds, unlike a
  // name hash that matches no type.
  EXPECT_EQ(wreck.chainedNameHash, 0u);
  EXPECT_EQ(wreck.secondarySpawner, nullptr);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(EventsTest, FailedSpawnerOrChainIsReportedAndTheRestProcessed) {
  DynamicEventType& ambient = Add("AmbientFlies");
  DynamicEventType& orphan = Add("StaticCar");
  // Set by hand to a hash no type here is meant to have. ChainEvents then reports failure, but
  // this type still gets its primary spawner, even after the failure of the type before it.
  orphan.chainedNameHash = 12345;
  EXPECT_FALSE(events_.ChainEvents());
  EXPECT_EQ(ambient.primarySpawner, nullptr);
  EXPECT_NE(orphan.primarySpawner, nullptr);
  EXPECT_EQ(orphan.chainedEvent, nullptr);
  EXPECT_TRUE(Logged("[DynEvent] StaticCar failed to chain events - missing type?!"));
}

TEST_F(EventsTest, RemovingASpawnerMovesTheLastIntoItsPlace) {
  Add("StaticA");
  Add("StaticB");
  DynamicEventType& third = Add("StaticC");
  ASSERT_TRUE(events_.ChainEvents());
  DynamicEventType& first = events_.Type(0);
  // The list goes from A, B, C to C, B, so a position in it is not a lasting handle to a spawner.
  first.DeletePrimarySpawner();
  ASSERT_EQ(events_.Spawners().size(), 2u);
  EXPECT_EQ(events_.Spawners()[0], third.primarySpawner.get());
  EXPECT_EQ(first.primarySpawner, nullptr);
}

TEST_F(EventsTest, PicksDrawUniformlyWithTiesToEven) {
  DynamicEventType& type = Add("StaticA");
  // Fails the test if it is called: with no elements or just one there is nothing to choose, and
  // no random number may be used up.
  const auto noDraw = []() -> float {
    ADD_FAILURE() << "drew for a single element";
    return 0.0f;
  };
  EXPECT_EQ(type.PickChild(noDraw), nullptr);
  EXPECT_EQ(type.PickPosition(noDraw), nullptr);
  type.children.resize(1);
  type.positions.resize(1);
  EXPECT_EQ(type.PickChild(noDraw), &type.children[0]);
  EXPECT_EQ(type.PickPosition(noDraw), &type.positions[0]);

  type.positions.resize(4);
  // r * 4 - 0.5 rounded, ties to even, inside 0 .. 3.
  const std::pair<float, size_t> draws[] = {{0.0f, 0}, {0.125f, 0}, {0.375f, 1},
                                            {0.5f, 2},  {0.875f, 3}, {0.99f, 3}};
  // For r = 0.5 the result is 1.5, which goes to the even 2; for r = 0 it is -0.5, which goes to
  // 0. At 0.99 the result is 3.46, which rounds to 3, the last index.
  for (const auto& [r, expected] : draws) {
    SCOPED_TRACE(r);
    // The binding is copied into a new variable because C++17 does not let a lambda capture a
    // structured binding by name.
    EXPECT_EQ(type.PickPosition([r = r] { return r; }), &type.positions[expected]);
  }
}

TEST_F(EventsTest, EntityIsFoundByItsTypeAmongTheChildren) {
  FakeEconomyWorld world;
  DynamicEventType& cars = Add("VehicleCar");
  DynamicEventChild child;
  // The child stores a hash that ignores case, so "carA" matches the entity named "CarA".
  child.type = EconomyNameHash("carA");
  cars.AddChild(child);
  FakeEntity car = EntityAt(0.0f);
  car.name = "CarA";
  EXPECT_EQ(events_.FindTypeOfEntity(AsEntity(car), world), &cars);
  car.entityAI = false;
  EXPECT_EQ(events_.FindTypeOfEntity(AsEntity(car), world), nullptr);
}

// Counts the kind's respawns and initial spawns behind the common gates.
class CountingSpawner final : public WRSpawner {
 public:
  explicit CountingSpawner(const CentralEconomySettings* settings)
      : WRSpawner(EventCategory::kLoot, 2, settings) {}
  void SpawnInitial(DynamicEventType& event) override {
    // Counts only if the mark is set and then clears it, so a second count proves that the caller
    // set it again in between.
    if (!event.initialSpawnPending) return;
    event.initialSpawnPending = false;
    ++initialSpawns;
  }
  void Respawn(DynamicEventType&) override { ++respawns; }
  int initialSpawns = 0;
  int respawns = 0;

 protected:
  // The index into backend.kinds; the restock test switches this spawner on and off through
  // kinds[1].
  int32_t SettingsEntry() const override { return 1; }
  const char* LogName() const override { return "LootRespawner"; }
};

TEST_F(EventsTest, RestockFollowsTheGatesAndTheRestockMode) {
  struct Case {
    const char* what;
    int32_t mode;
    int32_t count;
    bool current;
    float timer;
    bool spawnedSinceCount;
    bool noClasses;
    bool respawnSwitch;
    bool respawns;
  };
  // The rows from "not current" down use the mode that ignores the maximum and a count of 0, so
  // only the gate they name can stop the respawn. In "not due" the timer of 4 stays below the
  // restock time of 5 even with the step of 0.1 added.
  const Case cases[] = {
      {"below max", 0x10000, 2, true, 10.0f, false, false, true, true},
      {"at max", 0x10000, 3, true, 10.0f, false, false, true, false},
      {"at max, child's max", 0x40000, 3, true, 10.0f, false, false, true, false},
      {"always, at max", 0x20000, 3, true, 10.0f, false, false, true, true},
      {"always, plain", 0x80000, 9, true, 10.0f, false, false, true, true},
      {"no mode", 0, 0, true, 10.0f, false, false, true, false},
      {"not current", 0x20000, 0, false, 10.0f, false, false, true, false},
      {"not due", 0x20000, 0, true, 4.0f, false, false, true, false},
      {"not counted since", 0x20000, 0, true, 10.0f, true, false, true, false},
      {"no classes", 0x20000, 0, true, 10.0f, false, true, true, false},
      {"respawn off", 0x20000, 0, true, 10.0f, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.backend.kinds[1].flags =
        c.respawnSwitch ? EconomyCategoryEntry::kDefaultFlags : EconomyCategoryEntry::kInitialSpawn;
    DynamicEventType event;
    event.flags = c.mode;
    event.maximum = 3;
    event.currentCount = c.count;
    event.currentInRoundRobin = c.current;
    event.restock = 5.0f;
    event.timer = c.timer;
    event.spawnedSinceCount = c.spawnedSinceCount;
    event.noClasses = c.noClasses;
    // A new spawner for each row, so the count starts at 0.
    CountingSpawner spawner(&settings_);
    spawner.OnUpdate(event, 0.1f);
    EXPECT_EQ(spawner.respawns, c.respawns ? 1 : 0);
  }
}

TEST_F(EventsTest, DisabledInitialSpawnIsLoggedOnlyUnderTheRespawnerFlag) {
  DynamicEventType& type = Add("Loot");
  std::unique_ptr<WRSpawner> spawner = events_.CreateSpawner(type, type, "PRI");
  ASSERT_NE(spawner, nullptr);
  // Leaves out the initial spawn bit. The call is then refused and the event stays pending, so a
  // later call can still spawn once the bit is on.
  settings_.backend.kinds[1].flags = EconomyCategoryEntry::kRespawn;
  spawner->OnSpawnInitial(type);
  EXPECT_TRUE(log_.lines.empty());
  settings_.backend.debugLogFlags = kLogRespawner;
  spawner->OnSpawnInitial(type);
  EXPECT_TRUE(Logged("LootRespawner[PRIDummy]: Initial Spawn is DISABLED"));
  EXPECT_TRUE(type.initialSpawnPending);
}

TEST_F(EventsTest, InitialSpawnRunsOncePerArming) {
  DynamicEventType event;
  CountingSpawner spawner(&settings_);
  // The kinds that arm the mark spawn on every initial call.
  spawner.OnSpawnInitial(event);
  spawner.OnSpawnInitial(event);
  EXPECT_EQ(spawner.initialSpawns, 2);
  // A disabled spawner does not reach SpawnInitial at all, so the count stays at 2.
  spawner.enabled = 0;
  spawner.OnSpawnInitial(event);
  EXPECT_EQ(spawner.initialSpawns, 2);

  // A vehicle event relies on its own mark.
  WRSpawnerVehicle vehicle(EventCategory::kVehicle, &settings_);
  DynamicEventType cars;
  // The first call clears the mark, and the second leaves it clear instead of setting it again as
  // the loot kind does.
  vehicle.OnSpawnInitial(cars);
  EXPECT_FALSE(cars.initialSpawnPending);
  vehicle.OnSpawnInitial(cars);
  EXPECT_FALSE(cars.initialSpawnPending);
}

TEST_F(EventsTest, SecondaryMarkTravelsThroughOneByte) {
  CountingSpawner written(&settings_);
  written.secondary = 1;
  ValuePackWriter out;
  written.Save(out);
  CountingSpawner primary(&settings_);
  primary.Save(out);
  ASSERT_EQ(out.Size(), 2u);

  ValuePackReader in(out.Data(), out.Size());
  CountingSpawner read(&settings_);
  // Load returns the mark it read, not whether reading worked: the primary's byte gives false too.
  // The last call finds no data left and must reset the 1 set just before it.
  EXPECT_TRUE(read.Load(in));
  EXPECT_EQ(read.secondary, 1);
  EXPECT_FALSE(read.Load(in));
  EXPECT_EQ(read.secondary, 0);
  read.secondary = 1;
  EXPECT_FALSE(read.Load(in));
  EXPECT_EQ(read.secondary, 0);
}

TEST_F(EventsTest, GlobalsReplaceTheDefaultsTheyName) {
  EconomyVariables globals;
  auto limit = std::make_unique<EconomyVariable>();
  limit->intValue = 7;
  limit->name = "RespawnLimit";
  ASSERT_TRUE(globals.Insert("RespawnLimit", std::move(limit)));
  auto maxCount = std::make_unique<EconomyVariable>();
  maxCount->intValue = 900;
  maxCount->name = "ZombieMaxCount";
  ASSERT_TRUE(globals.Insert("ZombieMaxCount", std::move(maxCount)));

  WRSpawnerLoot loot(&settings_);
  EXPECT_TRUE(loot.ReadGlobals(globals));
  EXPECT_EQ(loot.respawnLimit, 7);
  // Names missing from the table leave the built-in values alone: 10, 2 and 1200 here, 600 for the
  // infected below.
  EXPECT_EQ(loot.respawnTypes, 10);
  EXPECT_EQ(loot.respawnAttempt, 2);
  EXPECT_EQ(loot.spawnInitial, 1200);

  WRSpawnerZombies infected(&settings_);
  EXPECT_TRUE(infected.ReadGlobals(globals));
  EXPECT_EQ(infected.respawnLimit, 7);
  EXPECT_EQ(infected.zombieMaxCount, 900);
  EXPECT_EQ(infected.zoneSpawnDist, 600);

  WRSpawnerAnimals animals(&settings_);
  EXPECT_TRUE(animals.ReadGlobals(globals));
  EXPECT_EQ(animals.respawnLimit, 7);
}

TEST_F(EventsTest, TheRegistryHandsGlobalsToPrimaryAndOnRequestSecondarySpawners) {
  constexpr int32_t kChainArmy = 0x40000000;
  EconomyVariables globals;
  auto limit = std::make_unique<EconomyVariable>();
  limit->intValue = 9;
  limit->name = "ZombieMaxCount";
  ASSERT_TRUE(globals.Insert("ZombieMaxCount", std::move(limit)));
  struct Case {
    bool secondaryToo;
    int32_t expectedSecondary;
  };
  for (const Case& c : {Case{false, 500}, Case{true, 9}}) {
    // A new registry for each case, since a spawner that had already taken the 9 would hide
    // whether the secondary was passed over. Without the request it keeps its default of 500.
    DynamicEvents events(&settings_);
    DynamicEventType& wreck = events.FindOrAddType("StaticHeli");
    wreck.flags = kChainArmy;
    DynamicEventType& army = events.FindOrAddType("InfectedArmy");
    ASSERT_TRUE(events.ChainEvents());
    events.ReadSpawnerGlobals(globals, c.secondaryToo);
    // The cast is valid because infected events get a WRSpawnerZombies, as primary and as
    // secondary spawner alike.
    EXPECT_EQ(static_cast<WRSpawnerZombies&>(*army.primarySpawner).zombieMaxCount, 9);
    EXPECT_EQ(static_cast<WRSpawnerZombies&>(*wreck.secondarySpawner).zombieMaxCount,
              c.expectedSecondary);
  }
}

}  // namespace
