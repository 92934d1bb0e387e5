// The animal spawner's herds and the vehicle spawner's event objects over a
// fake world and a fake AI spawner.

#include <deque>

#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "economy/economy_ai_spawner.h"
#include "economy/economy_tracker.h"
#include "economy/event_spawner.h"
#include "economy/name_hash.h"
#include "tests/economy/economy_fixture.h"

namespace {

// Fake AI spawner that records requests for herds instead of making animals. Tests fill entries to
// say which herds are configured, and use countedTag and standing to steer what a recount finds.
class HerdSpawner final : public IEconomyAiSpawner {
 public:
  bool HasHerdEntry(std::string_view name) const override {
    return std::find(entries.begin(), entries.end(), name) != entries.end();
  }
  int32_t SpawnHerd(std::string_view, DynamicEventType& event) override {
    tags.push_back(event.nameHash);
    ++standing;
    // The result is a number of animals, not of herds: three herds of the default 4 make the 12
    // animals that the log test expects.
    return animalsPerHerd;
  }
  int32_t CountHerds(uint32_t eventNameHash) const override {
    ++recounts;
    // Until a test sets countedTag to the event's hash, a recount finds 0 herds however many were
    // spawned.
    return eventNameHash == countedTag ? standing : 0;
  }

  std::vector<std::string> entries;
  std::vector<uint32_t> tags;
  int32_t animalsPerHerd = 4;
  int32_t standing = 0;
  uint32_t countedTag = 0;
  // Mutable because CountHerds is const in the interface.
  mutable int recounts = 0;
};

class SpawnerKindsTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    // Installing returns the spawner that was there before. TearDown puts it back, so that no
    // pointer to this fixture's herds_ is left behind when the fixture goes.
    previousAi_ = InstallEconomyAiSpawner(&herds_);
  }
  void TearDown() override {
    InstallEconomyAiSpawner(previousAi_);
    EconomyFixture::TearDown();
  }
  // Finds or adds the event type by name, gives it one child class if className is not empty, and
  // chains the events, which has to succeed before a test asks for the spawner. Animal events pass
  // an empty class name, because their herds come from the AI spawner and not from a child.
  DynamicEventType& Event(const std::string& name, const std::string& className) {
    DynamicEventType& event = Economy().Events().FindOrAddType(name);
    if (!className.empty()) {
      AddPublicClass(className, 5);
      DynamicEventChild child;
      child.maximum = 100;
      child.type = EconomyNameHash(className);
      event.AddChild(child);
    }
    EXPECT_TRUE(Economy().Events().ChainEvents());
    return event;
  }
  template <typename Spawner>
  Spawner& SpawnerOf(DynamicEventType& event) {
    // The cast gives null for a spawner of another kind, so the check also proves that the event
    // got the expected one.
    auto* const spawner = dynamic_cast<Spawner*>(event.primarySpawner.get());
    EXPECT_NE(spawner, nullptr);
    return *spawner;
  }
  // Ids start at 1 and the players stand 100 apart along x, all at z = 600: player 3 is at x =
  // 300.
  void AddPlayers(int count) {
    for (int id = 1; id <= count; ++id) {
      Economy().Tracker().AddPlayer(id);
      Economy().Tracker().FindPlayer(id)->x = 100.0f * static_cast<float>(id);
      Economy().Tracker().FindPlayer(id)->z = 600.0f;
    }
  }
  int Made(const std::string& name) const { return world_.LiveCount(name); }

  HerdSpawner herds_;

 private:
  IEconomyAiSpawner* previousAi_ = nullptr;
};

TEST_F(SpawnerKindsTest, AnAnimalEventSpawnsItsMaxOfHerdsTaggedWithItsName) {
  const CapturedReportLog log;
  GetCentralEconomySettings().backend.debugLogFlags = kLogAnimalSpawner;
  herds_.entries = {"Deer"};
  DynamicEventType& event = Event("AnimalDeer", "");
  event.maximum = 3;
  auto& spawner = SpawnerOf<WRSpawnerAnimals>(event);
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  EXPECT_EQ(herds_.tags, std::vector<uint32_t>(3, event.nameHash));
  EXPECT_EQ(spawner.herdCount, 3);
  EXPECT_EQ(spawner.herdTarget, 3);
  EXPECT_TRUE(log.Has("AnimalRespawner: AnimalDeer, spawning herds: 3"));
  EXPECT_TRUE(log.Has("AnimalRespawner: Initial Spawn:12 animals 3 herds"));
  // At its target: no respawn.
  spawner.Respawn(event);
  EXPECT_EQ(herds_.tags.size(), 3u);
}

TEST_F(SpawnerKindsTest, AnAnimalEventWithMaxZeroNeverSpawns) {
  herds_.entries = {"Deer"};
  DynamicEventType& event = Event("AnimalDeer", "");
  event.maximum = 0;
  auto& spawner = SpawnerOf<WRSpawnerAnimals>(event);
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  // In the recount test these two settings let the next update respawn a herd. Here the maximum of
  // 0 must prevent it.
  event.currentInRoundRobin = true;
  event.spawnedSinceCount = false;
  // 100 updates of 0.5 make 50 seconds, far beyond the three seconds within which a recount is
  // due.
  for (int tick = 0; tick < 100; ++tick) spawner.OnUpdate(event, 0.5f);
  EXPECT_TRUE(herds_.tags.empty());
}

TEST_F(SpawnerKindsTest, TheRecountLowersTheHerdsWithinThreeSecondsAndTheNextTickRespawnsOne) {
  herds_.entries = {"Deer"};
  DynamicEventType& event = Event("AnimalDeer", "");
  herds_.countedTag = event.nameHash;
  event.maximum = 2;
  auto& spawner = SpawnerOf<WRSpawnerAnimals>(event);
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  ASSERT_EQ(spawner.herdCount, 2);
  // The herds die.
  herds_.standing = 0;
  float elapsed = 0.0f;
  // Time moves in small steps until a recount shows. The limit on elapsed ends the loop if none
  // comes, and the check after it then fails.
  while (spawner.herdCount == 2 && elapsed < 3.0f) {
    spawner.OnUpdate(event, 0.1f);
    elapsed += 0.1f;
  }
  EXPECT_EQ(spawner.herdCount, 0);
  // Adding 0.1f repeatedly is not exact, hence the small slack.
  EXPECT_LE(elapsed, 3.0f + 1e-3f);
  event.currentInRoundRobin = true;
  event.spawnedSinceCount = false;
  spawner.OnUpdate(event, 0.1f);
  // Two requests came from the initial spawn and one from this update. The count goes from 0 to 1
  // and not straight back to the target of 2, since an update replaces one herd at a time.
  EXPECT_EQ(herds_.tags.size(), 3u);
  EXPECT_EQ(spawner.herdCount, 1);
}

TEST_F(SpawnerKindsTest, AMissingHerdConfigurationIsLoggedAndStopsTheRespawn) {
  const CapturedReportLog log;
  DynamicEventType& event = Event("AnimalWolf", "");
  event.maximum = 2;
  auto& spawner = SpawnerOf<WRSpawnerAnimals>(event);
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  EXPECT_TRUE(log.Has("AnimalRespawner: !!! Not found config class for :Wolf"));
  EXPECT_EQ(spawner.configFound, 0);
  // Adding the entry now comes too late. The miss was kept in configFound, so the respawn asks for
  // no herd even though the name would be found.
  herds_.entries = {"Wolf"};
  spawner.Respawn(event);
  EXPECT_TRUE(herds_.tags.empty());
}

TEST_F(SpawnerKindsTest, ARandomInitialCountPlacesBetweenMinAndMax) {
  struct Case {
    float draw;
    int expected;
  };
  // The results fit minimum + draw * (maximum - minimum), rounded to the nearest whole number:
  // 0.74 gives 3.48 and so 3, while 0.76 gives 3.52 and so 4.
  const Case cases[] = {{0.0f, 2}, {0.3f, 3}, {0.74f, 3}, {0.76f, 4}, {0.999f, 4}};
  for (const Case& c : cases) {
    // Without a fresh economy, the lookup by name would return the event of the previous case,
    // with its positions still in the list.
    CentralEconomy::Destroy();
    ResetWriter();
    DynamicEventType& event = Event("VehicleSedan", "Sedan");
    event.flags = WRSpawnerVehicle::kRandomInitialCount | WRSpawnerVehicle::kOwnPositions;
    event.minimum = 2;
    event.maximum = 4;
    // Lies above each expected count, so a spawner that filled up to the nominal would fail.
    event.nominal = 9;
    for (int i = 0; i < 8; ++i)
      event.positions.push_back({100.0f + 50.0f * static_cast<float>(i), 0.0f, 100.0f, -1.0f});
    auto& spawner = SpawnerOf<WRSpawnerVehicle>(event);
    std::deque<float> draws{c.draw};
    int position = 0;
    // The first draw decides the count and the later ones pick positions. (n + 0.5) / 8 falls in
    // the middle of slot n of the eight: the first pick gets 0.0625, slot 0, and the third 0.3125,
    // slot 2. Each vehicle thus gets a place of its own.
    spawner.uniform = [&draws, &position] {
      if (!draws.empty()) {
        const float draw = draws.front();
        draws.pop_front();
        return draw;
      }
      // Each pick takes the next position.
      return (static_cast<float>(position++) + 0.5f) / 8.0f;
    };
    // Counted as a difference, so that objects made by earlier cases do not matter.
    const size_t before = world_.created.size();
    event.initialSpawnPending = true;
    spawner.OnSpawnInitial(event);
    EXPECT_EQ(static_cast<int>(world_.created.size() - before), c.expected) << c.draw;
  }
}

TEST_F(SpawnerKindsTest, APlayerBoundEventPlacesNothingAtStartAndNothingOnAnEmptyServer) {
  DynamicEventType& event = Event("VehicleBike", "Bike");
  event.flags = WRSpawnerVehicle::kAroundPlayers | 0x20000;
  event.nominal = 5;
  event.cleanupRadius = 100.0f;
  auto& spawner = SpawnerOf<WRSpawnerVehicle>(event);
  event.initialSpawnPending = true;
  spawner.OnSpawnInitial(event);
  EXPECT_EQ(Made("Bike"), 0);
  // Set as in the respawn tests that have players, which leaves the empty server as the reason for
  // placing nothing.
  event.countComplete = true;
  spawner.Respawn(event);
  EXPECT_EQ(Made("Bike"), 0);
}

TEST_F(SpawnerKindsTest, APlayerBoundRespawnUsesAtMostTenPlayers) {
  DynamicEventType& event = Event("VehicleBike", "Bike");
  event.flags = WRSpawnerVehicle::kAroundPlayers;
  event.nominal = 50;
  event.cleanupRadius = 100.0f;
  event.countComplete = true;
  AddPlayers(12);
  // Every creation fails: each player gets its attempts and no more.
  world_.unknownTypes = {"Bike"};
  SpawnerOf<WRSpawnerVehicle>(event).Respawn(event);
  // 3 × 50 attempts for each of ten players; twelve would make 1,800.
  EXPECT_EQ(world_.creations.size(), 10u * 3u * 50u);
}

TEST_F(SpawnerKindsTest, APlayerBoundEventMissingOnePlacesOneNearAPlayerAndStops) {
  DynamicEventType& event = Event("VehicleBike", "Bike");
  event.flags = WRSpawnerVehicle::kAroundPlayers;
  event.nominal = 1;
  event.cleanupRadius = 100.0f;
  // Leaves out the push away from the player, so the cleanup radius alone bounds the distance.
  event.safeRadius = 0.0f;
  event.countComplete = true;
  AddPlayers(3);
  SpawnerOf<WRSpawnerVehicle>(event).Respawn(event);
  ASSERT_EQ(Made("Bike"), 1);
  const FakeEntity& bike = world_.created.back();
  int spawnsCounted = 0;
  for (int id = 1; id <= 3; ++id) {
    const EconomyPlayer& player = *Economy().Tracker().FindPlayer(id);
    // The sum must be 1, so a single player is credited with the vehicle, and the distance is
    // checked against that player. It is checked for each axis, because the point is drawn from a
    // square around the player and not from a circle.
    spawnsCounted += player.eventSpawns;
    if (player.eventSpawns == 1) {
      EXPECT_LE(std::abs(bike.position.x - player.x), 100.0f);
      EXPECT_LE(std::abs(bike.position.z - player.z), 100.0f);
    }
  }
  EXPECT_EQ(spawnsCounted, 1);
}

TEST_F(SpawnerKindsTest, ThePointNearAPlayerIsPushedAwayBySaferadius) {
  DynamicEventType& event = Event("VehicleBike", "Bike");
  event.cleanupRadius = 100.0f;
  event.safeRadius = 30.0f;
  auto& spawner = SpawnerOf<WRSpawnerVehicle>(event);
  // The draw maps to the candidate as 400 + 200 * draw, so 0.5 gives 500 and 0.9 gives 580 before
  // the safe radius is applied.
  struct Case {
    float draw;
    float expected;
  };
  // Player at 500: the draw spans [400, 600); d = 500 - candidate.
  const Case cases[] = {
      {0.0f, 400.0f},   // d = 100: not below 30
      {0.5f, 470.0f},   // d = 0: lowered by 30
      {0.9f, 580.0f},   // d = -80: lowered, then raised again
  };
  for (const Case& c : cases) {
    // The same draw serves both axes, so x and z take the same path and share one expected value.
    spawner.uniform = [&c] { return c.draw; };
    const Vector3 point = spawner.PointNearPlayer(event, 500.0f, 500.0f);
    EXPECT_FLOAT_EQ(point.x, c.expected) << c.draw;
    EXPECT_FLOAT_EQ(point.z, c.expected) << c.draw;
  }
}

TEST_F(SpawnerKindsTest, AnEventAboveItsNominalIsNeverRestocked) {
  const CapturedReportLog log;
  GetCentralEconomySettings().backend.debugLogFlags = 0x4;
  DynamicEventType& event = Event("VehicleSedan", "Sedan");
  event.flags = WRSpawnerVehicle::kOwnPositions | 0x20000;
  event.nominal = 2;
  event.positions.push_back({100.0f, 0.0f, 100.0f, -1.0f});
  event.countComplete = true;
  event.currentInRoundRobin = true;
  event.spawnedSinceCount = false;
  // Nominal minus count is -1 here, which must not be taken for a shortage.
  event.currentCount = 3;
  auto& spawner = SpawnerOf<WRSpawnerVehicle>(event);
  spawner.OnUpdate(event, 1.0f);
  EXPECT_EQ(Made("Sedan"), 0);
  // Below it, the same update restocks.
  event.currentCount = 1;
  // The shortage is now 2 - 1 = 1, so one vehicle appears. The other settings are not repeated, so
  // this also relies on the first update having left them as they were.
  spawner.OnUpdate(event, 1.0f);
  EXPECT_EQ(Made("Sedan"), 1);
  EXPECT_TRUE(log.Has("VehicleRespawner[VehicleSedan]:"));
}

}  // namespace
