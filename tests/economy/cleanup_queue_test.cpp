// The clean-up queue's requests over a fake world and entity store.

#include "economy/cleanup_queue.h"

#include "entities/economy_link.h"

#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/infected_spawner.h"
#include "economy/economy_tracker.h"
#include "economy/economy_variables.h"
#include "tests/economy/economy_fixture.h"

namespace {

// Drives the queue by hand over a map 1000 metres wide. Removal takes two steps: a request may
// mark an object by setting its lifetime to -1, and a lifetime pass later deletes what is marked
// or has run out. The tests therefore read link.lifetime for the mark and deleted for the removal
// itself.
class CleanupQueueTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    world_.worldSize = 1000.0f;
  }
  CleanupQueue& Queue() { return Economy().Cleanup(); }
  // An economy object in the world with a lifetime.
  FakeEntity& ItemAt(float x, float z, float lifetime, std::string name = "Apple") {
    // Tests keep these references while further calls append, so created has to be a container
    // that leaves its elements in place.
    FakeEntity& item = world_.created.emplace_back();
    item.name = std::move(name);
    item.position = Vector3(x, 0.0f, z);
    item.classes = {EconomyEntityClass::kEntityAI, EconomyEntityClass::kInventoryItem};
    item.hasLink = true;
    item.link.lifetime = lifetime;
    item.link.sourceKind = EconomyLink::kLoot;
    return item;
  }
  void LifetimePass(float step) {
    // Sets the full width again before the request is pushed, as a pass walks only the slice in
    // force. The step is the number of seconds the objects age.
    Queue().SetTimeSlice(0.0f, 1.0f);
    Queue().PushPass(CleanupQueue::kLifetime, step);
    Queue().Process();
  }
  void SetGlobal(const char* name, int32_t value) {
    EconomyVariables globals;
    // The table takes ownership of the entry, so the value is filled in before the move.
    auto entry = std::make_unique<EconomyVariable>();
    entry->intValue = value;
    globals.Insert(name, std::move(entry));
    Economy().ReadCleanupGlobals(globals);
  }
  DynamicEventType& Event(const char* name, int32_t flags) {
    DynamicEventType& event = Economy().Events().FindOrAddType(name);
    event.flags = flags;
    return event;
  }
};

TEST_F(CleanupQueueTest, ALifetimeRunOutIsRemovedWhenNoPlayerIsWithin50Metres) {
  FakeEntity& item = ItemAt(100.0f, 100.0f, 10.0f);
  FakeEntity& watched = ItemAt(500.0f, 500.0f, 10.0f);
  Economy().Tracker().AddPlayer(1);
  EconomyPlayer& player = *Economy().Tracker().FindPlayer(1);
  // 20 metres from the watched item and far from the other. Both fall from 10 to below zero, but
  // the watched one is only marked with -1. At x = 551 the distance is 51 metres and the next pass
  // takes it.
  player.x = 520.0f;
  player.z = 500.0f;
  LifetimePass(15.0f);
  EXPECT_TRUE(item.deleted);
  EXPECT_FALSE(watched.deleted);
  EXPECT_EQ(watched.link.lifetime, -1.0f);
  EXPECT_EQ(Queue().TotalDeleted(), 1);
  player.x = 551.0f;
  LifetimePass(1.0f);
  EXPECT_TRUE(watched.deleted);
  EXPECT_TRUE(Queue().IsEmpty());
}

TEST_F(CleanupQueueTest, TheLifetimePassAgesARecordByTheEntitysOwnCountdownRule) {
  // A 30 s lifetime goes after 30 s of game time, once; a record aged by
  // the entity's countdown in the same steps keeps the same value.
  FakeEntity& item = ItemAt(100.0f, 100.0f, 30.0f);
  EconomyLink twin;
  twin.lifetime = 30.0f;
  struct Step {
    bool deleted;
    LifetimeDepletion twinAnswer;
  };
  // The lifetime goes 30, 20, 10 and runs out on the third step. The fourth finds it depleted
  // already, and the total below stays at 1, so a removed item is not counted again.
  for (const Step step : {Step{false, LifetimeDepletion::kNone}, Step{false, LifetimeDepletion::kNone},
                          Step{true, LifetimeDepletion::kDepletedNow}, Step{true, LifetimeDepletion::kDepletedBefore}}) {
    LifetimePass(10.0f);
    EXPECT_EQ(DepleteLifetime(&twin, 10.0f), step.twinAnswer);
    EXPECT_EQ(item.deleted, step.deleted);
    EXPECT_EQ(item.link.lifetime, twin.lifetime);
  }
  EXPECT_EQ(Queue().TotalDeleted(), 1);
}

TEST_F(CleanupQueueTest, APassAtItsLimitStillAgesButRemovesNothingMore) {
  SetGlobal("CleanupLifetimeLimit", 2);
  std::vector<FakeEntity*> items;
  for (int i = 0; i < 4; ++i) items.push_back(&ItemAt(10.0f * static_cast<float>(i + 1), 5.0f, 5.0f));
  // Created last and far from running out: its drop from 100 to 90 shows that the walk goes on
  // after the limit of 2 is used up. Which two of the others go is left open; they are only
  // counted.
  FakeEntity& young = ItemAt(60.0f, 5.0f, 100.0f);
  LifetimePass(10.0f);
  int removed = 0;
  for (FakeEntity* item : items) {
    removed += item->deleted ? 1 : 0;
    if (!item->deleted) {
      EXPECT_EQ(item->link.lifetime, -1.0f);
    }
  }
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(young.link.lifetime, 90.0f);
}

TEST_F(CleanupQueueTest, WhetherALifetimeRunsDependsOnTheEventAndItsFlags) {
  DynamicEventType& ages = Event("StaticAges", 0x2);
  DynamicEventType& never = Event("StaticNever", 0);
  DynamicEventType& ruinedOnly = Event("StaticRuined", 0x4);
  struct Case {
    const char* what;
    DynamicEventType* event;
    float lifetime;
    bool ruined;
    float after;
  };
  // The first row lies above the maximum at which an event object stops ageing, so it shows that
  // this stop does not hold without an event. Floats of that size are 4 apart, but the subtraction
  // and the literal 39999990 round to the same value, so the exact comparison holds.
  const Case cases[] = {
      {"no event, any lifetime", nullptr, 40000000.0f, false, 39999990.0f},
      {"flag 0x2", &ages, 100.0f, false, 90.0f},
      {"flag 0x2 at the maximum", &ages, 31622400.0f, false, 31622400.0f},
      {"no flags", &never, 100.0f, false, 100.0f},
      {"flag 0x4 living", &ruinedOnly, 100.0f, false, 100.0f},
      {"flag 0x4 ruined", &ruinedOnly, 100.0f, true, 90.0f},
  };
  std::vector<FakeEntity*> items;
  for (const Case& c : cases) {
    FakeEntity& item = ItemAt(10.0f, 10.0f, c.lifetime);
    item.link.event = c.event;
    item.ruined = c.ruined;
    items.push_back(&item);
  }
  LifetimePass(10.0f);
  for (size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(items[i]->link.lifetime, cases[i].after) << cases[i].what;
}

TEST_F(CleanupQueueTest, ARuinedItemWithoutLifetimeGetsTheDefaultAndALivingOneStaysAtZero) {
  const CapturedReportLog log;
  WRClass& apple = AddPublicClass("Apple");
  // A type lifetime of 0 makes the pass fall back to the default of 30 for a ruined item, while
  // Pear below brings its own 600. The new lifetime is set without taking off the 10 second step:
  // 30 is expected, not 20.
  apple.statItem->lifetime = 0.0f;
  FakeEntity& ruined = ItemAt(5.0f, 6.0f, 0.0f);
  ruined.ruined = true;
  ruined.link.type = apple.statItem;
  FakeEntity& living = ItemAt(7.0f, 8.0f, 0.0f);
  living.link.type = apple.statItem;
  WRClass& pear = AddPublicClass("Pear");
  pear.statItem->lifetime = 600.0f;
  FakeEntity& typed = ItemAt(9.0f, 9.0f, 0.0f, "Pear");
  typed.ruined = true;
  typed.link.type = pear.statItem;
  LifetimePass(10.0f);
  EXPECT_EQ(ruined.link.lifetime, 30.0f);
  EXPECT_TRUE(log.Has("Default lifetime:30.00 for Apple at 5, 6"));
  EXPECT_EQ(living.link.lifetime, 0.0f);
  EXPECT_EQ(typed.link.lifetime, 600.0f);
  EXPECT_TRUE(log.Has("Event lifetime:600.00 for Pear at 9, 9"));
}

TEST_F(CleanupQueueTest, OutsideTheMapMeansBeyondTheMarginOnEitherAxis) {
  FakeEntity& inside = ItemAt(-5.0f, 500.0f, 100.0f);
  FakeEntity& beyond = ItemAt(1011.0f, 500.0f, 100.0f);
  FakeEntity& belowZ = ItemAt(500.0f, -10.5f, 100.0f);
  FakeEntity& edge = ItemAt(1010.0f, 1010.0f, 100.0f);
  // With a width of 1000 and a margin of 10 the allowed span is -10 to 1010 on both axes. A
  // position of exactly 1010 stays, 1011 and -10.5 do not.
  Queue().RemoveOutsideMap(10.0f);
  EXPECT_EQ(inside.link.lifetime, 100.0f);
  EXPECT_EQ(beyond.link.lifetime, -1.0f);
  EXPECT_EQ(belowZ.link.lifetime, -1.0f);
  EXPECT_EQ(edge.link.lifetime, 100.0f);
  // Marked only: the next lifetime pass removes them.
  EXPECT_FALSE(beyond.deleted);
  LifetimePass(1.0f);
  EXPECT_TRUE(beyond.deleted);
  EXPECT_TRUE(belowZ.deleted);
  EXPECT_FALSE(inside.deleted);
}

TEST_F(CleanupQueueTest, DamagedAtThresholdOneMarksOnlyRuinedItems) {
  FakeEntity& worn = ItemAt(1.0f, 1.0f, 100.0f);
  worn.damage = 0.99f;
  FakeEntity& ruined = ItemAt(2.0f, 1.0f, 100.0f);
  ruined.ruined = true;
  // Not flagged as ruined, but a damage of 1.5 reaches the threshold, as 0.99 does not. The ruined
  // flag and the damage value are two separate ways to be marked.
  FakeEntity& shattered = ItemAt(3.0f, 1.0f, 100.0f);
  shattered.damage = 1.5f;
  FakeEntity& foreign = ItemAt(4.0f, 1.0f, 100.0f);
  foreign.hasLink = false;
  foreign.ruined = true;
  Queue().RemoveDamaged(1.0f);
  EXPECT_EQ(worn.link.lifetime, 100.0f);
  EXPECT_EQ(ruined.link.lifetime, -1.0f);
  EXPECT_EQ(shattered.link.lifetime, -1.0f);
  // An object without a link gets one to be marked.
  EXPECT_TRUE(foreign.hasLink);
  EXPECT_EQ(foreign.link.lifetime, -1.0f);
}

TEST_F(CleanupQueueTest, ATimeshiftAgesTheNextLifetimePassOnce) {
  FakeEntity& item = ItemAt(1.0f, 1.0f, 5000.0f);
  Queue().AddPendingTime(3600.0f);
  LifetimePass(10.0f);
  // 5000 - 3600 - 10 = 1390. The pending time is used up by this pass, so the next one takes off
  // only its own 10 seconds.
  EXPECT_EQ(item.link.lifetime, 1390.0f);
  LifetimePass(10.0f);
  EXPECT_EQ(item.link.lifetime, 1380.0f);
}

TEST_F(CleanupQueueTest, ARemovedEventObjectTakesTheLootOfItsSpawnIdWithinTheCleanupRadius) {
  DynamicEventType& crash = Event("StaticHeliCrash", 0x2);
  crash.cleanupRadius = 30.0f;
  FakeEntity& wreck = ItemAt(200.0f, 200.0f, 5.0f, "Wreck_UH1Y");
  wreck.link.event = &crash;
  wreck.link.sourceKind = EconomyLink::kEventMainObject;
  wreck.link.eventSpawnIndex = 7;
  // 10 metres away with the wreck's spawn id, so it qualifies. The next item shares the id but
  // lies 40 metres off, beyond the radius of 30, and the last one is 5 metres away with another
  // id.
  FakeEntity& near = ItemAt(210.0f, 200.0f, 1000.0f, "M4A1");
  near.link.eventSpawnIndex = 7;
  FakeEntity& far = ItemAt(240.0f, 200.0f, 1000.0f, "M4A1");
  far.link.eventSpawnIndex = 7;
  FakeEntity& other = ItemAt(205.0f, 200.0f, 1000.0f, "M4A1");
  other.link.eventSpawnIndex = 8;
  // One request in the queue: the one the walk pushes moves the array.
  LifetimePass(10.0f);
  EXPECT_TRUE(wreck.deleted);
  ASSERT_EQ(Queue().Requests().size(), 1u);
  // This refers into the request array, so it is read before the next Process takes the request
  // out.
  const CleanupRequest& follow = Queue().Requests().front();
  EXPECT_EQ(follow.mode, CleanupQueue::kEventSpawnNear);
  EXPECT_EQ(follow.eventSpawnId, 7);
  EXPECT_EQ(follow.value, 30.0f);
  Queue().Process();
  EXPECT_EQ(near.link.lifetime, -1.0f);
  // Aged by the pass, not marked.
  EXPECT_EQ(far.link.lifetime, 990.0f);
  EXPECT_EQ(other.link.lifetime, 990.0f);
  // A step of 0 ages nothing, yet it is enough to delete what already carries the mark.
  LifetimePass(0.0f);
  EXPECT_TRUE(near.deleted);
  EXPECT_FALSE(far.deleted);
}

TEST_F(CleanupQueueTest, TheCleanupJobDrainsWhatItsPassQueued) {
  GetCentralEconomySettings().economyActive = true;
  FakeEntity& wreck = ItemAt(100.0f, 100.0f, 1.0f, "Wreck_UH1Y");
  wreck.link.sourceKind = EconomyLink::kEventMainObject;
  wreck.link.eventSpawnIndex = 3;
  FakeEntity& loot = ItemAt(105.0f, 100.0f, 1000.0f, "M4A1");
  loot.link.eventSpawnIndex = 3;
  CentralEconomy& economy = Economy();
  // Allows up to 20 seconds of game time and stops on the tick that deletes the wreck. No further
  // tick follows, so the empty queue and the marked loot below show that the follow-up request was
  // handled in that same tick.
  for (int i = 0; i < 40 && !wreck.deleted; ++i) economy.Tick(0.5f);
  EXPECT_TRUE(wreck.deleted);
  EXPECT_TRUE(economy.Cleanup().IsEmpty());
  EXPECT_EQ(loot.link.lifetime, -1.0f);
}

TEST_F(CleanupQueueTest, AZoneTrimMarksLivingInfectedOfThatZoneUpToItsLimit) {
  InfectedZone zone;
  InfectedZone otherZone;
  std::vector<FakeEntity*> infected;
  for (int i = 0; i < 4; ++i) {
    FakeEntity& one = ItemAt(static_cast<float>(i), 0.0f, 100.0f, "ZmbM");
    one.link.sourceKind = EconomyLink::kCharacter;
    one.link.zone = &zone;
    infected.push_back(&one);
  }
  // Already marked, so it must not use up the limit: the two allowed marks go to the next two and
  // the fourth keeps its 100 seconds.
  infected[0]->link.lifetime = -1.0f;
  FakeEntity& elsewhere = ItemAt(9.0f, 0.0f, 100.0f, "ZmbM");
  elsewhere.link.sourceKind = EconomyLink::kCharacter;
  elsewhere.link.zone = &otherZone;
  Queue().TrimZone({0.0f, 0.0f, 0.0f}, 50.0f, &zone, 2);
  EXPECT_EQ(infected[1]->link.lifetime, -1.0f);
  EXPECT_EQ(infected[2]->link.lifetime, -1.0f);
  EXPECT_EQ(infected[3]->link.lifetime, 100.0f);
  EXPECT_EQ(elsewhere.link.lifetime, 100.0f);
  EXPECT_EQ(zone.totalCleaned, 2);
}

TEST_F(CleanupQueueTest, ALifetimePassWalksItsSliceAndTheEdgesGoToTheOuterSlices) {
  FakeEntity& west = ItemAt(-5.0f, 1.0f, 100.0f);
  FakeEntity& middle = ItemAt(500.0f, 1.0f, 100.0f);
  FakeEntity& east = ItemAt(1200.0f, 1.0f, 100.0f);
  const auto pass = [&](float start, float end) {
    Queue().SetTimeSlice(start, end);
    Queue().PushPass(CleanupQueue::kLifetime, 10.0f);
    Queue().Process();
  };
  // The bounds are fractions of the width, so this slice ends near x = 333. West at -5 lies
  // outside the map and belongs to the first slice, east at 1200 to the last. West still stands at
  // 90 after three passes: it was aged once, not three times.
  pass(0.0f, 1.0f / 3.0f);
  EXPECT_EQ(west.link.lifetime, 90.0f);
  EXPECT_EQ(middle.link.lifetime, 100.0f);
  pass(1.0f / 3.0f, 2.0f / 3.0f);
  EXPECT_EQ(middle.link.lifetime, 90.0f);
  pass(2.0f / 3.0f, 1.0f);
  EXPECT_EQ(east.link.lifetime, 90.0f);
  EXPECT_EQ(west.link.lifetime, 90.0f);
}

TEST_F(CleanupQueueTest, WithTheCleanupLogFlagAPassReportsWhatItDeleted) {
  const CapturedReportLog log;
  GetCentralEconomySettings().backend.debugLogFlags = kLogCleanup;
  ItemAt(10.0f, 20.0f, 5.0f);
  ItemAt(30.0f, 20.0f, 500.0f);
  LifetimePass(10.0f);
  EXPECT_TRUE(log.Has("Depleted lifetime for Apple at 10, 20"));
  EXPECT_TRUE(log.Has("Removing Apple at 10, 20"));
  EXPECT_TRUE(log.Has("  Items deleted: 1, of: 1"));
  // This pass marks objects and deletes none, which is why its summary speaks of items batched for
  // deletion. The remaining item had 490 seconds left.
  Queue().PushPass(CleanupQueue::kMarkAll, 0.0f);
  Queue().Process();
  EXPECT_TRUE(log.Has("Depleted lifetime for Apple at 30, 20"));
  EXPECT_TRUE(log.Has("  Items batched for deletion: 1, of: 1"));
}

}  // namespace
