// Dynamic event spawns, the round robin and the counting cycle over a fake
// world and entity store.

#include "core/random/random_generator.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/infected_spawner.h"
#include "economy/economy_tracker.h"
#include "economy/event_spawner.h"
#include "economy/loot_manager.h"
#include "economy/name_hash.h"
#include "tests/economy/economy_fixture.h"

namespace {

class EventSpawningTest : public EconomyFixture {
 protected:
  DynamicEvents& Events() { return Economy().Events(); }
  // An event with one child of a new class of that name.
  DynamicEventType& EventWithChild(const std::string& eventName, const std::string& className,
                                   int32_t flags = 0, int32_t childMaximum = 10) {
    AddPublicClass(className, 5);
    DynamicEventType& event = Events().FindOrAddType(eventName);
    event.flags = flags;
    event.safeRadius = 100.0f;
    event.distanceRadius = 50.0f;
    DynamicEventChild child;
    child.maximum = childMaximum;
    child.type = EconomyNameHash(className);
    event.AddChild(child);
    return event;
  }
  FakeEntity& Made(const std::string& name) {
    for (FakeEntity& entity : world_.created)
      if (entity.name == name) return entity;
    ADD_FAILURE() << name << " was not made";
    return world_.created.emplace_back();
  }
};

TEST_F(EventSpawningTest, ASpawnPlacesTheObjectMarksItAndRaisesTheCounts) {
  DynamicEventType& event = EventWithChild("VehicleCivilianSedan", "CivilianSedan", 0x2);
  event.lifetime = 3888.0f;
  Events().currentSpawnId = 41;
  ASSERT_TRUE(Events().SpawnEvent(event, {300.0f, 0.0f, 400.0f}, 90.0f, false, true));
  const FakeEntity& sedan = Made("CivilianSedan");
  EXPECT_EQ(sedan.link.event, &event);
  EXPECT_EQ(sedan.link.sourceKind, EconomyLink::kEventMainObject);
  EXPECT_EQ(sedan.link.eventSpawnIndex, 41);
  EXPECT_EQ(sedan.link.lifetime, 3888.0f);
  EXPECT_NEAR(sedan.creation.direction.x, 1.0f, 1e-6f);
  EXPECT_EQ(event.currentCount, 1);
  EXPECT_EQ(event.children[0].count, 1);
  EXPECT_EQ(Events().currentSpawnId, 42);
}

TEST_F(EventSpawningTest, PlayersAndOtherEventsRefuseASpawnUnlessItIsForced) {
  const CapturedReportLog log;
  GetCentralEconomySettings().backend.debugLogFlags = kLogEvents;
  DynamicEventType& event = EventWithChild("VehicleCivilianSedan", "CivilianSedan");
  // A car, so that the tally keeps its record.
  world_.typeClasses["CivilianSedan"] = {EconomyEntityClass::kEntityAI, EconomyEntityClass::kCar};
  Economy().Tracker().AddPlayer(1);
  Economy().Tracker().FindPlayer(1)->x = 10.0f;
  EXPECT_FALSE(Events().SpawnEvent(event, {50.0f, 0.0f, 0.0f}, 0.0f, false, true));
  EXPECT_TRUE(log.Has("  DynamicEvent [VehicleCivilianSedan] EventID:[0] spawn refused... too "
                      "close to player."));
  EXPECT_TRUE(world_.created.empty());
  EXPECT_TRUE(Events().ForceSpawn("VehicleCivilianSedan", {50.0f, 0.0f, 0.0f}, 0.0f));
  EXPECT_TRUE(event.spawnedSinceCount);
  EXPECT_EQ(event.timer, 0.0f);
  // The object just placed keeps the next one of another event 20 m away.
  Economy().Tracker().RemovePlayer(1);
  DynamicEventType& other = EventWithChild("VehicleTruck", "Truck");
  EXPECT_FALSE(Events().SpawnEvent(other, {65.0f, 0.0f, 0.0f}, 0.0f, false, true));
  EXPECT_TRUE(log.Has("  DynamicEvent [VehicleTruck] EventID:[1] spawn refused... too close to "
                      "another one."));
  EXPECT_TRUE(Events().SpawnEvent(other, {65.0f, 0.0f, 0.0f}, 0.0f, false, false));
  EXPECT_FALSE(Events().ForceSpawn("NoSuchEvent", {0.0f, 0.0f, 0.0f}, 0.0f));
}

TEST_F(EventSpawningTest, AChildAtItsMaxIsRefusedOnlyInTheRestockModesThatRespectIt) {
  struct Case {
    int32_t mode;
    bool spawned;
  };
  for (const Case c : {Case{0x10000, true}, Case{0x20000, false}, Case{0x40000, false}}) {
    DynamicEventType& event =
        EventWithChild("Static" + std::to_string(c.mode), "Wreck" + std::to_string(c.mode), c.mode, 1);
    event.children[0].count = 1;
    EXPECT_EQ(Events().SpawnEvent(event, {500.0f, 0.0f, 500.0f + static_cast<float>(c.mode) / 100.0f},
                                  0.0f, false, false),
              c.spawned)
        << c.mode;
  }
}

TEST_F(EventSpawningTest, AnEventWithoutChildrenSaysSoEachTimeAndStopsItsSpawners) {
  const CapturedReportLog log;
  DynamicEventType& event = Events().FindOrAddType("StaticEmpty");
  EXPECT_FALSE(Events().SpawnEvent(event, {}, 0.0f, true, false));
  EXPECT_FALSE(Events().SpawnEvent(event, {}, 0.0f, true, false));
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                       "!!! DynamicEvent  \"StaticEmpty\" has no classes"),
            2);
  EXPECT_TRUE(event.noClasses);
}

TEST_F(EventSpawningTest, TheLifetimeOverrideWinsOverTheEventsFlags) {
  DynamicEventType& event = EventWithChild("StaticCrash", "Wreck", 0x2 | 0x4);
  event.lifetime = 100.0f;
  ASSERT_TRUE(Events().SpawnEvent(event, {1.0f, 0.0f, 1.0f}, 0.0f, true, false));
  // Flag 0x4 with 0x2 keeps the type's own lifetime.
  EXPECT_EQ(Made("Wreck").link.lifetime, 0.0f);
  Events().lifetimeOverride = 55.0f;
  world_.created.clear();
  ASSERT_TRUE(Events().SpawnEvent(event, {1.0f, 0.0f, 1.0f}, 0.0f, true, false));
  EXPECT_EQ(Made("Wreck").link.lifetime, 55.0f);
}

TEST_F(EventSpawningTest, TheRoundRobinStaysOnEachEventForItsSpawnersRepeat) {
  Events().FindOrAddType("Loot");
  Events().FindOrAddType("VehicleCivilian");
  ASSERT_TRUE(Events().ChainEvents());
  ASSERT_EQ(Events().Type(0).primarySpawner->Repeat(), 2);
  ASSERT_EQ(Events().Type(1).primarySpawner->Repeat(), 1);
  std::vector<int> current;
  for (int tick = 0; tick < 6; ++tick) {
    Events().Tick(0.5f);
    current.push_back(Events().Type(0).currentInRoundRobin ? 0 : 1);
  }
  EXPECT_EQ(current, (std::vector<int>{0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(Events().Type(1).timer, 3.0f);
}

TEST_F(EventSpawningTest, TheCountingCycleCountsTheEventsObjectsAgain) {
  DynamicEventType& event = EventWithChild("StaticCrash", "Wreck");
  ASSERT_TRUE(Events().SpawnEvent(event, {1.0f, 0.0f, 1.0f}, 0.0f, true, false));
  ASSERT_TRUE(Events().SpawnEvent(event, {900.0f, 0.0f, 1.0f}, 0.0f, true, false));
  world_.created.front().deleted = true;
  Events().BeginCount();
  EXPECT_EQ(event.currentCount, 0);
  EXPECT_EQ(event.children[0].count, 0);
  EXPECT_FALSE(event.countComplete);
  for (FakeEntity& entity : world_.created)
    if (!entity.deleted) Events().CountObject(AsEntity(entity));
  FakeEntity stranger;
  stranger.classes = {EconomyEntityClass::kEntityAI};
  Events().CountObject(AsEntity(stranger));
  Events().EndCount();
  EXPECT_EQ(event.currentCount, 1);
  EXPECT_EQ(event.lastCounted, 1);
  EXPECT_TRUE(event.countComplete);
  EXPECT_FALSE(event.spawnedSinceCount);
}

TEST_F(EventSpawningTest, AContainerWithLootmaxTwoAndNoFreePointMakesTwentyAttemptsAndPlacesNothing) {
  CentralEconomy& economy = Economy();
  WRClass& can = AddPublicClass("TunaCan");
  can.category = 3;
  can.tags = {1};
  can.statItem->category = 3;
  can.statItem->nominal = 5;
  WRLoot_ContainerDef shelves;
  shelves.lootmax = 2;
  shelves.AddCategory(3);
  shelves.AddTag(1);
  auto location = std::make_unique<WRLoot_Location>();
  location->name = "shelves";
  location->container = &shelves;
  shelves.locations.push_back(std::move(location));
  WRLoot_Group set;
  set.AddContainer(economy.Loot().LocationNames().FindOrAddIndex("shelves"));
  DynamicEventType& event = Events().FindOrAddType("StaticCrate");
  // One draw of the point set per attempt, as no point is there to draw.
  GlobalRandomGenerator().SetSeed(5);
  uint32_t expected = 5;
  for (int i = 0; i < 20; ++i) RandomFloat(expected);
  EXPECT_EQ(Events().FillEventContainer(event, shelves, set, 0.0f), 0);
  EXPECT_EQ(GlobalRandomGenerator().Seed(), expected);
  EXPECT_TRUE(world_.created.empty());
  // With a free point the container takes its two items.
  for (int i = 0; i < 3; ++i) {
    auto point = std::make_unique<WRLoot_Point>();
    point->flags = kLootPointMemory;
    set.containers.front()->AddPoint(std::move(point));
  }
  EXPECT_EQ(Events().FillEventContainer(event, shelves, set, 60.0f), 2);
  ASSERT_EQ(world_.created.size(), 2u);
  EXPECT_EQ(world_.created.front().link.event, &event);
  EXPECT_EQ(world_.created.front().link.lifetime, 60.0f);
  EXPECT_EQ(set.lootCount, 2);
}

TEST_F(EventSpawningTest, TheListingNamesEachEventsSpawnerKind) {
  const CapturedReportLog log;
  Events().FindOrAddType("Loot");
  Events().FindOrAddType("Unknown");
  Events().ChainEvents();
  Events().DumpEvent();
  EXPECT_TRUE(log.Has("  name:Loot, type:Loot, active:yes, repeat:2"));
  EXPECT_TRUE(log.Has("  name:Unknown, type:None, active:no, repeat:1"));
}

TEST_F(EventSpawningTest, ATestGroupNeedsALootSpawner) {
  const CapturedReportLog log;
  AddPublicClass("Land_Crate");
  EXPECT_FALSE(Events().SpawnTestGroup("NoSuchClass", {}, 0.0f));
  EXPECT_FALSE(Events().SpawnTestGroup("Land_Crate", {}, 0.0f));
  EXPECT_TRUE(log.Has("!!! Cannot spawn group \"Land_Crate\" - There is no Loot Spawner present."));
}

TEST_F(EventSpawningTest, AnEventChainedToTheInfectedGetsAZoneThatGoesWithItsObject) {
  const CapturedReportLog log;
  Events().FindOrAddType("InfectedArmy");
  DynamicEventType& crash = EventWithChild("StaticHeliCrash", "Wreck_UH1Y", 0x2 | (1 << 30));
  crash.lifetime = 5.0f;
  ASSERT_TRUE(Events().ChainEvents());
  auto* const infected = dynamic_cast<WRSpawnerZombies*>(crash.secondarySpawner.get());
  ASSERT_NE(infected, nullptr);
  ASSERT_TRUE(Events().SpawnEvent(crash, {400.0f, 0.0f, 400.0f}, 0.0f, true, false));
  FakeEntity& wreck = Made("Wreck_UH1Y");
  ASSERT_NE(wreck.link.zone, nullptr);
  EXPECT_EQ(infected->GetZoneCount(), 1);
  EXPECT_EQ(wreck.link.zone->radius, 20.0f);
  EXPECT_EQ(wreck.link.zone->owner, infected);
  EXPECT_TRUE(wreck.link.zone->persistent);
  // Its lifetime runs out: the object goes and takes the zone with it.
  Economy().Cleanup().SetTimeSlice(0.0f, 1.0f);
  Economy().Cleanup().PushPass(CleanupQueue::kLifetime, 10.0f);
  Economy().Cleanup().Process();
  EXPECT_TRUE(wreck.deleted);
  EXPECT_EQ(wreck.link.zone, nullptr);
  EXPECT_EQ(infected->GetZoneCount(), 0);
  EXPECT_TRUE(log.Has("Removing assigned zone of spawner " + infected->Name()));
}

}  // namespace
