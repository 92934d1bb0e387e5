// The infected spawner and its zones over a fake world: the ring of spawn
// points, the rolled targets, the timers and budgets, the counting cycle,
// the trims, the territory zones and the zone report.

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>

#include "core/value_pack.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/economy_ai_spawner.h"
#include "economy/economy_tracker.h"
#include "economy/infected_spawner.h"
#include "economy/infected_zone.h"
#include "economy/name_hash.h"
#include "entities/economy_link.h"
#include "core/name_hash_crc.h"
#include "tests/economy/economy_fixture.h"

namespace {

// Hands out the listed draws, then 0.5.
class ScriptedUniform {
 public:
  // Each call uses up one draw from the front. The tests pass the object by std::ref so that their
  // own list is used up and not a copy's.
  ScriptedUniform(std::initializer_list<float> draws) : draws_(draws) {}
  float operator()() {
    if (draws_.empty()) return 0.5f;
    const float draw = draws_.front();
    draws_.pop_front();
    return draw;
  }
  size_t Left() const { return draws_.size(); }

 private:
  std::deque<float> draws_;
};

class FakeAiSpawner final : public IEconomyAiSpawner {
 public:
  // Answers for the one file name the tests use and only while present is set; null stands for a
  // territory file that is not there.
  const std::vector<EconomyTerritory>* FindTerritoryFile(uint32_t nameHash) const override {
    return nameHash == CalcNameHash("zombie_territories") && present ? &territories : nullptr;
  }
  bool HasHerdEntry(std::string_view name) const override {
    return std::find(herdEntries.begin(), herdEntries.end(), name) != herdEntries.end();
  }
  int32_t SpawnHerd(std::string_view, DynamicEventType& event) override {
    herdTags.push_back(event.nameHash);
    return animalsPerHerd;
  }
  int32_t CountHerds(uint32_t) const override { return standingHerds; }

  bool present = true;
  std::vector<EconomyTerritory> territories;
  std::vector<std::string> herdEntries;
  std::vector<uint32_t> herdTags;
  int32_t animalsPerHerd = 3;
  int32_t standingHerds = 0;
};

class InfectedSpawnerTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    // Installed after the base set-up and taken back before the base tear-down. The hook holds a
    // plain pointer to ai_, which goes with the fixture, so leaving it installed would let the
    // next test call a dead object.
    previousAi_ = InstallEconomyAiSpawner(&ai_);
  }
  void TearDown() override {
    InstallEconomyAiSpawner(previousAi_);
    EconomyFixture::TearDown();
  }
  // An infected event with one child class per name, its spawner made.
  DynamicEventType& InfectedEvent(std::initializer_list<std::string> classes,
                                  int32_t childMaximum = 100) {
    DynamicEventType& event = Economy().Events().FindOrAddType("InfectedVillage");
    for (const std::string& name : classes) {
      AddPublicClass(name, 4);
      DynamicEventChild child;
      child.maximum = childMaximum;
      // The child is tied to its class by the hash of the name, so the class added just before
      // must have the same name.
      child.type = EconomyNameHash(name);
      event.AddChild(child);
    }
    // An EXPECT and not an ASSERT, because googletest's ASSERT returns without a value and does
    // not compile in a function that returns one. The call must come after the children are added,
    // and Spawner() relies on the spawner it makes.
    EXPECT_TRUE(Economy().Events().ChainEvents());
    return event;
  }
  WRSpawnerZombies& Spawner(DynamicEventType& event) {
    auto* const spawner = dynamic_cast<WRSpawnerZombies*>(event.primarySpawner.get());
    EXPECT_NE(spawner, nullptr);
    return *spawner;
  }
  InfectedZone& ZoneWith(WRSpawnerZombies& spawner, int32_t smin, int32_t smax, int32_t dmin = 0,
                         int32_t dmax = 0, Vector3 at = {500.0f, 0.0f, 500.0f}) {
    // Tests keep the returned reference while they make more zones, so the spawner has to hold its
    // zones at fixed addresses.
    InfectedZone& zone = *spawner.CreateZone(at, 40.0f);
    zone.owner = &spawner;
    // Sets the ranges and not the rolled counts. Those come from SpawnInitial or are set by the
    // test, as staticCount is wherever a test skips the initial spawn.
    zone.smin = smin;
    zone.smax = smax;
    zone.dmin = dmin;
    zone.dmax = dmax;
    return zone;
  }
  int LiveInfected() const {
    int count = 0;
    for (const FakeEntity& entity : world_.created)
      count += !entity.deleted && entity.link.sourceKind == EconomyLink::kCharacter ? 1 : 0;
    return count;
  }
  void CountCycle(DynamicEventType& event) {
    WRSpawnerZombies& spawner = Spawner(event);
    // One whole pass: the begin clears the counts of the pass before, each standing entity is
    // counted, and the end works out timers and trims from the result.
    spawner.BeginCount();
    for (FakeEntity& entity : world_.created)
      if (!entity.deleted) spawner.CountEntity(AsEntity(entity));
    spawner.EndCount();
  }

  FakeAiSpawner ai_;

 private:
  IEconomyAiSpawner* previousAi_ = nullptr;
};

TEST(InfectedZone, TheRingAdvances54DegreesAndStartsAfreshFrom1080) {
  struct Case {
    float angle;
    float expectedAngle;
  };
  const Case cases[] = {
      {0.0f, 54.0f},
      {1000.0f, 1054.0f},
      // 1030 + 54 = 1084 reaches 1080: a fresh angle, 0.25 × 360.
      {1030.0f, 90.0f},
      {1026.0f, 90.0f},
  };
  for (const Case& c : cases) {
    InfectedZone zone;
    zone.position = Vector3(100.0f, 7.0f, 200.0f);
    zone.radius = 40.0f;
    zone.innerRadius = 10.0f;
    zone.angle = c.angle;
    // Distance draw 0.5 → 25 m; the fresh angle's draw 0.25.
    ScriptedUniform draws{0.5f, 0.25f};
    const Vector3 point = zone.NextPoint(std::ref(draws));
    // 1026 + 54 is exactly 1080 and already counts as reached, while 1000 + 54 = 1054 goes on past
    // three quarters of the third round.
    EXPECT_FLOAT_EQ(zone.angle, c.expectedAngle) << c.angle;
    const float radians = c.expectedAngle * 3.1415927f / 180.0f;
    // The angle is measured from the z axis, so x takes the sine and z the cosine. The height is
    // simply that of the zone.
    EXPECT_NEAR(point.x, 100.0f + std::sin(radians) * 25.0f, 1e-3f) << c.angle;
    EXPECT_NEAR(point.z, 200.0f + std::cos(radians) * 25.0f, 1e-3f) << c.angle;
    EXPECT_EQ(point.y, 7.0f);
  }
}

TEST(InfectedZone, RolledCountsRoundFromTheRange) {
  struct Case {
    int32_t low;
    int32_t high;
    float draw;
    int32_t expected;
  };
  const Case cases[] = {
      {2, 2, 0.0f, 2}, {2, 2, 0.99f, 2}, {0, 1, 0.5f, 1}, {0, 1, 0.49f, 0}, {3, 9, 0.0f, 3},
  };
  for (const Case& c : cases) {
    InfectedZone zone;
    zone.smin = c.low;
    zone.smax = c.high;
    zone.dmin = c.low;
    zone.dmax = c.high;
    // The draw is listed twice, one for each count. With a single one the dynamic count would fall
    // back to 0.5, and the range 0..1 would give 1 where a draw of 0.49 has to give 0.
    ScriptedUniform draws{c.draw, c.draw};
    zone.RollCounts(std::ref(draws));
    EXPECT_EQ(zone.staticCount, c.expected) << c.low << ".." << c.high << " u " << c.draw;
    EXPECT_EQ(zone.dynamicCount, c.expected) << c.low << ".." << c.high << " u " << c.draw;
  }
}

TEST(InfectedZone, OnlyATimerGoingBelowZeroAddsToTheBudgetAndNeverBeyondMissing) {
  struct Case {
    float timer;
    float step;
    int32_t budget;
    int32_t alive;
    int32_t expectedBudget;
    float expectedTimer;
  };
  // Target 4 in every case (static 4, no players near).
  const Case cases[] = {
      {5.0f, 5.0f, 0, 0, 0, 0.0f},   // exactly 0: nothing yet
      {5.0f, 6.0f, 0, 0, 1, 0.0f},   // below 0: one more
      {5.0f, 1.0f, 0, 0, 0, 4.0f},   // still running
      {5.0f, 6.0f, 3, 1, 3, 0.0f},   // missing 3: the budget stays at it
      {0.0f, 6.0f, 0, 0, 0, 0.0f},   // not running
  };
  for (const Case& c : cases) {
    InfectedZone zone;
    zone.staticCount = 4;
    zone.respawnTimer = c.timer;
    zone.respawnBudget = c.budget;
    zone.alive = c.alive;
    // The second case traced: 5 − 6 = −1 is below zero, so the budget goes from 0 to 1 and the
    // timer is put back to 0, which means stopped. In the fourth, 4 wanted less 1 alive leaves 3
    // missing, and a budget of 3 may not grow.
    zone.Tick(c.step);
    EXPECT_EQ(zone.respawnBudget, c.expectedBudget) << c.timer << " - " << c.step;
    EXPECT_FLOAT_EQ(zone.respawnTimer, c.expectedTimer) << c.timer << " - " << c.step;
  }
}

// A record going with its entity, however the entity went, leaves its
// zone: the zone then keeps only the others, and forgetting them later
// touches none that is gone.
TEST(InfectedZone, ARecordReleasedWithItsEntityLeavesItsZone) {
  InfectedZone zone;
  auto gone = std::make_unique<EconomyLink>();
  EconomyLink kept;
  for (EconomyLink* link : {gone.get(), &kept}) {
    // Both sides of the tie are set: the link names its zone and the zone lists the link.
    // Releasing has to undo both.
    link->zone = &zone;
    zone.AddEntity(*link);
  }
  const EconomyLinkRelease previous = InstallEconomyLinkRelease(&TakeLinkOffItsZone);
  ReleaseEconomyLink(*gone);
  EXPECT_EQ(gone->zone, nullptr);
  // The record is destroyed before the list is looked at, so a pointer left behind in the zone
  // would now point at freed memory.
  gone.reset();
  ASSERT_EQ(zone.entities, (std::vector<EconomyLink*>{&kept}));
  EconomyLink unassigned;
  // A record that never had a zone must pass through the same hook without harm to other zones.
  ReleaseEconomyLink(unassigned);
  EXPECT_EQ(zone.entities.size(), 1u);
  zone.DetachAll();
  EXPECT_EQ(kept.zone, nullptr);
  // The hook is shared beyond this test, so the one found at the start is put back.
  InstallEconomyLinkRelease(previous);
}

TEST(InfectedZone, TheStoredStateReadsBackAndACutOneChangesNothing) {
  InfectedZone zone;
  zone.position = Vector3(1.0f, 2.0f, 3.0f);
  zone.radius = 20.0f;
  // The float next above 5, compared exactly after reading: a format that rounded the value, or
  // worked it out again as a plain quarter of 20, would show.
  zone.innerRadius = 5.0000005f;
  zone.outerRadius = 620.0f;
  zone.angle = 108.0f;
  zone.respawnTimer = 7.5f;
  zone.smin = 1;
  zone.smax = 1;
  zone.dmax = 5;
  zone.staticCount = 1;
  zone.dynamicCount = 3;
  zone.respawnBudget = 2;
  zone.totalSpawned = 9;
  zone.totalCleaned = 4;
  zone.playersNearTotal = 6;
  zone.persistent = 1;
  // Set to something other than the default so that the check after reading proves it was left out
  // of the stored bytes.
  zone.alive = 3;
  ValuePackWriter out;
  zone.WriteStoredState(out);
  // The constant must match what is written. A field added to the writer without raising it fails
  // here.
  ASSERT_EQ(out.Size(), InfectedZone::kStoredStateBytes);

  InfectedZone read;
  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(read.ReadStoredState(in));
  EXPECT_EQ(read.position, zone.position);
  EXPECT_EQ(read.innerRadius, zone.innerRadius);
  EXPECT_EQ(read.outerRadius, 620.0f);
  EXPECT_EQ(read.angle, 108.0f);
  EXPECT_EQ(read.respawnTimer, 7.5f);
  EXPECT_EQ(read.dmax, 5);
  EXPECT_EQ(read.dynamicCount, 3);
  EXPECT_EQ(read.respawnBudget, 2);
  EXPECT_EQ(read.totalCleaned, 4);
  EXPECT_EQ(read.playersNearTotal, 6);
  EXPECT_EQ(read.persistent, 1);
  // What the counting cycle rebuilds is not stored.
  EXPECT_EQ(read.alive, 0);

  // Cut before the first byte, in the middle and one byte short of the end. Even the last must
  // leave the zone at its defaults, radius 50 and smax 0, so reading may not fill the fields as it
  // goes.
  for (size_t cut : {size_t{0}, size_t{40}, InfectedZone::kStoredStateBytes - 1}) {
    InfectedZone untouched;
    ValuePackReader shortIn(out.Data(), cut);
    EXPECT_FALSE(untouched.ReadStoredState(shortIn)) << cut;
    EXPECT_EQ(untouched.radius, 50.0f) << cut;
    EXPECT_EQ(untouched.smax, 0) << cut;
  }
  // A radius that is not a number is refused.
  std::vector<uint8_t> bytes(out.Data(), out.Data() + out.Size());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The radius follows the three floats of the position, 3 × 4 = 12 bytes in. The length is right
  // this time, so the refusal can come only from the value.
  std::memcpy(bytes.data() + 12, &nan, 4);
  ValuePackReader badIn(bytes.data(), bytes.size());
  InfectedZone bad;
  EXPECT_FALSE(bad.ReadStoredState(badIn));
}

TEST_F(InfectedSpawnerTest, FindZoneTakesTheNearestWithinItsOwnRadiusAndKeepsTheEarlierOnATie) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  EXPECT_EQ(spawner.FindZone({0.0f, 0.0f, 0.0f}), nullptr);
  InfectedZone& first = *spawner.CreateZone({0.0f, 0.0f, 0.0f}, 10.0f);
  // The only zone is returned although the point is far outside its radius of 10. When no radius
  // reaches, the first zone made is the answer, and null is kept for a spawner without zones.
  EXPECT_EQ(spawner.FindZone({900.0f, 0.0f, 900.0f}), &first);
  InfectedZone& second = *spawner.CreateZone({100.0f, 0.0f, 0.0f}, 10.0f);
  InfectedZone& third = *spawner.CreateZone({100.0f, 0.0f, 0.0f}, 30.0f);
  struct Case {
    Vector3 position;
    InfectedZone* expected;
  };
  // At x = 60 the later zones are 40 away and neither radius, 10 or 30, reaches, so the first is
  // returned although it is 60 away. At 75 they are 25 away, which the radius of 30 covers. At 95
  // both reach from a distance of 5 and the earlier one wins.
  const Case cases[] = {
      // Nearer to the second, but beyond its radius (and the third's).
      {{60.0f, 0.0f, 0.0f}, &first},
      // Inside both at the same distance: the earlier of them.
      {{95.0f, 0.0f, 0.0f}, &second},
      // Only the third's radius reaches.
      {{75.0f, 0.0f, 0.0f}, &third},
      // Height does not count.
      {{100.0f, 500.0f, 0.0f}, &second},
  };
  for (const Case& c : cases)
    EXPECT_EQ(spawner.FindZone(c.position), c.expected) << c.position.x;
}

TEST_F(InfectedSpawnerTest, ANewZoneTakesItsRadiiFromTheSpawner) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  spawner.zoneSpawnDist = 600;
  InfectedZone& zone = *spawner.CreateZone({1.0f, 2.0f, 3.0f}, 20.0f);
  EXPECT_EQ(zone.innerRadius, 20.0f * 0.25000003f);
  // The factor is slightly more than a quarter, so the product is not exactly 5. Simplifying it to
  // 0.25 would change stored and compared values.
  EXPECT_NE(zone.innerRadius, 5.0f);
  // The spawner's distance is added to the zone's own radius: 600 + 20. zoneSpawnDist is read when
  // the zone is made, so it has to be set before.
  EXPECT_EQ(zone.outerRadius, 620.0f);
  EXPECT_EQ(zone.index, 0);
  EXPECT_EQ(spawner.CreateZone({}, 5.0f)->index, 1);
  EXPECT_GE(zone.angle, 0.0f);
  EXPECT_LT(zone.angle, 360.0f);
}

TEST_F(InfectedSpawnerTest, TheInitialSpawnFillsEachZoneToItsStaticCountAndLinksTheInfected) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer", "ZmbF_Nurse"});
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& zone = ZoneWith(spawner, 3, 3);
  InfectedZone& full = ZoneWith(spawner, 1, 1, 0, 0, {900.0f, 0.0f, 900.0f});
  // Already at its target of 1, so the initial spawn has to leave this zone alone.
  full.alive = 1;
  // SpawnInitial acts only while this is pending and takes it down, which is why the second call
  // further on adds nothing.
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  EXPECT_EQ(zone.staticCount, 3);
  EXPECT_EQ(zone.alive, 3);
  EXPECT_EQ(zone.totalSpawned, 3);
  EXPECT_EQ(full.totalSpawned, 0);
  EXPECT_EQ(event.currentCount, 3);
  // Which of the two classes is chosen is left open; only the sum over both is fixed.
  EXPECT_EQ(event.children[0].count + event.children[1].count, 3);
  ASSERT_EQ(zone.entities.size(), 3u);
  for (const FakeEntity& infected : world_.created) {
    EXPECT_EQ(infected.link.zone, &zone);
    EXPECT_EQ(infected.link.event, &event);
    EXPECT_EQ(infected.link.sourceKind, EconomyLink::kCharacter);
    EXPECT_EQ(infected.behaviourZone, &zone);
    // On the ring between the inner radius and the radius.
    const float dx = infected.position.x - 500.0f;
    const float dz = infected.position.z - 500.0f;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // The zone's radius is 40 and its inner radius about 10. The small margin allows for rounding
    // in the sine and cosine.
    EXPECT_GE(distance, zone.innerRadius - 1e-3f);
    EXPECT_LE(distance, zone.radius + 1e-3f);
  }
  EXPECT_EQ(spawner.awaitingInitialSpawn, 0);
  // Taken once.
  spawner.SpawnInitial(event);
  EXPECT_EQ(LiveInfected(), 3);
}

TEST_F(InfectedSpawnerTest, AnEventWithoutChildrenMakesNoAttempt) {
  DynamicEventType& event = InfectedEvent({});
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& zone = ZoneWith(spawner, 4, 4);
  const float angle = zone.angle;
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  EXPECT_TRUE(world_.creations.empty());
  // No point was even drawn.
  EXPECT_EQ(zone.angle, angle);
}

TEST_F(InfectedSpawnerTest, AZoneWithPlayersOnEveryPointGivesUpAfterItsAttempts) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  // Every point of the ring is at most 40 from the centre, where the player stands, so a safe
  // radius of 500 rules them all out. The test ends at all only because the attempts are limited.
  event.safeRadius = 500.0f;
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& zone = ZoneWith(spawner, 2, 2);
  Economy().Tracker().AddPlayer(7);
  Economy().Tracker().FindPlayer(7)->x = 500.0f;
  Economy().Tracker().FindPlayer(7)->z = 500.0f;
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  EXPECT_TRUE(world_.creations.empty());
  EXPECT_EQ(zone.alive, 0);
}

TEST_F(InfectedSpawnerTest, TheCountingCycleRebuildsTheZonesAndTalliesOrphansAndInvalidCounts) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& zone = ZoneWith(spawner, 3, 3);
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  ASSERT_EQ(world_.created.size(), 3u);
  // Ruined or with a lifetime below zero, an infected counts as dead. It still counts as alive
  // too, as it takes up a place in the zone: 3 alive, 2 of them dead.
  world_.created[0].ruined = true;
  world_.created[1].link.lifetime = -1.0f;
  // One infected whose zone the spawner does not keep, one object without
  // an inventory.
  FakeEntity& stray = world_.created.emplace_back();
  stray.classes = {EconomyEntityClass::kEntityAI};
  stray.hasLink = true;
  stray.link.sourceKind = EconomyLink::kCharacter;
  FakeEntity& rock = world_.created.emplace_back();
  rock.entityAI = false;
  zone.respawnBudget = 0;
  CountCycle(event);
  EXPECT_EQ(zone.alive, 3);
  EXPECT_EQ(zone.dead, 2);
  EXPECT_EQ(spawner.orphans, 1);
  EXPECT_EQ(spawner.invalidCounts, 1);
  // The end of a count arms the trim, and a later update may use it once.
  EXPECT_EQ(zone.trimArmed, 1);
  // While the initial spawn is awaited every infected counted is invalid too.
  spawner.awaitingInitialSpawn = 1;
  spawner.BeginCount();
  for (FakeEntity& entity : world_.created) spawner.CountEntity(AsEntity(entity));
  // The count starts again from zero: 1 for the object without an inventory, then 4 for the three
  // infected of the zone and the stray.
  EXPECT_EQ(spawner.invalidCounts, 1 + 4);
}

TEST_F(InfectedSpawnerTest, TheEndOfACountStartsTheTimerOfAZoneThatLacksBudgetAndCountsPlayersOnce) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  // Set before the zones are made, because they take their outer radius from it at that moment:
  // 100 + 40 = 140.
  spawner.zoneSpawnDist = 100;
  InfectedZone& first = ZoneWith(spawner, 2, 2, 1, 1, {500.0f, 0.0f, 500.0f});
  InfectedZone& second = ZoneWith(spawner, 2, 2, 1, 1, {520.0f, 0.0f, 500.0f});
  first.staticCount = 2;
  second.staticCount = 2;
  second.respawnBudget = 5;
  EconomyTracker& tracker = Economy().Tracker();
  tracker.AddPlayer(1);
  // 5 from the first zone's centre and 15 from the second's, so the player lies inside both radii
  // of 40. The first zone claims it and the second must not count it again.
  tracker.FindPlayer(1)->x = 505.0f;
  tracker.FindPlayer(1)->z = 500.0f;
  CountCycle(event);
  // The player is inside the first zone, which claims it.
  EXPECT_EQ(first.playersInside, 1);
  EXPECT_EQ(first.playersNear, 1);
  EXPECT_EQ(second.playersNear, 0);
  EXPECT_EQ(first.playersInsideTotal, 1);
  // The first zone lacks infected and has no budget for them, so its timer is started, at 20.
  EXPECT_EQ(first.respawnTimer, 20.0f);
  // Budget 5 is not below missing 2: no timer.
  EXPECT_EQ(second.respawnTimer, 0.0f);
  // The same player again adds nothing to the totals.
  CountCycle(event);
  // The totals count different players over time and not sightings, so the same player in a second
  // pass changes nothing.
  EXPECT_EQ(first.playersInsideTotal, 1);
}

TEST_F(InfectedSpawnerTest, RespawnRotatesOverTheZonesWithinBudgetChildMaxAndTheCallLimit) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"}, 3);
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& first = ZoneWith(spawner, 5, 5);
  InfectedZone& second = ZoneWith(spawner, 5, 5, 0, 0, {900.0f, 0.0f, 900.0f});
  first.staticCount = 5;
  second.staticCount = 5;
  first.respawnBudget = 2;
  second.respawnBudget = 0;
  spawner.Respawn(event);
  // Bound by the budget: 5 are missing, but each infected costs one and there were 2. The second
  // zone has none to spend and stays empty.
  EXPECT_EQ(first.alive, 2);
  EXPECT_EQ(first.respawnBudget, 0);
  EXPECT_EQ(second.alive, 0);
  // The child is at its max of 3 after one more.
  first.respawnBudget = 5;
  // Now the budget of 5 would allow more, but the child stands at 2 of its maximum of 3, so one is
  // added.
  spawner.Respawn(event);
  EXPECT_EQ(first.alive, 3);
  EXPECT_EQ(event.children[0].count, 3);
  // The call limit.
  event.children[0].maximum = 100;
  first.respawnBudget = 5;
  second.respawnBudget = 5;
  // Both zones have budget and the child has room, so the limit of one per call decides: 3 + 1 =
  // 4, whichever zone gets it.
  spawner.respawnLimit = 1;
  spawner.Respawn(event);
  EXPECT_EQ(first.alive + second.alive, 4);
}

TEST_F(InfectedSpawnerTest, TheUpdateTrimsASurplusOnceNoPlayerIsNearAndRespawnsBelowTheCap) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& zone = ZoneWith(spawner, 3, 3);
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  // Needed before the update, because the count arms the trim.
  CountCycle(event);
  // The target drops to 1: two of three are marked by the trim.
  zone.staticCount = 1;
  // 3 alive against a target of 1 leaves a surplus of 2. The trim does not delete them; it sets
  // their lifetimes below zero for the clean-up to collect.
  spawner.OnUpdate(event, 0.1f);
  int marked = 0;
  for (const FakeEntity& infected : world_.created) marked += infected.link.lifetime < 0.0f ? 1 : 0;
  EXPECT_EQ(marked, 2);
  EXPECT_EQ(zone.totalCleaned, 2);
  EXPECT_EQ(zone.trimArmed, 0);
  // Disarmed until the next count.
  spawner.OnUpdate(event, 0.1f);
  marked = 0;
  for (const FakeEntity& infected : world_.created) marked += infected.link.lifetime < 0.0f ? 1 : 0;
  EXPECT_EQ(marked, 2);
}

TEST_F(InfectedSpawnerTest, TheCurrentEventRespawnsOnlyWhileTheLastCountIsBelowTheCap) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& zone = ZoneWith(spawner, 2, 2);
  zone.staticCount = 2;
  zone.respawnBudget = 2;
  event.flags = 0x20000;
  // OnUpdate respawns for the event whose turn it is. The other conditions are met here too, so
  // the cap is left to decide.
  event.currentInRoundRobin = true;
  event.spawnedSinceCount = false;
  // The last pass counted none of the kind: a cap of 0 still refuses.
  spawner.zombieMaxCount = 0;
  spawner.OnUpdate(event, 0.1f);
  EXPECT_EQ(zone.alive, 0);
  spawner.zombieMaxCount = 500;
  spawner.OnUpdate(event, 0.1f);
  EXPECT_EQ(zone.alive, 2);
  // Without the kind's respawn switch nothing runs, not even the timers.
  GetCentralEconomySettings().backend.kinds[4].flags &= ~EconomyCategoryEntry::kRespawn;
  zone.respawnTimer = 5.0f;
  spawner.OnUpdate(event, 1.0f);
  // A step of 1 would have brought the timer to 4 if the zone had been ticked.
  EXPECT_EQ(zone.respawnTimer, 5.0f);
}

TEST_F(InfectedSpawnerTest, RemovingAZoneGivesItsInfectedTenSecondsAndRenumbersTheRest) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& first = ZoneWith(spawner, 2, 2);
  ZoneWith(spawner, 0, 0, 0, 0, {100.0f, 0.0f, 100.0f});
  InfectedZone& third = ZoneWith(spawner, 0, 0, 0, 0, {200.0f, 0.0f, 100.0f});
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  ASSERT_EQ(first.entities.size(), 2u);
  EXPECT_TRUE(spawner.RemoveZone(first));
  EXPECT_EQ(spawner.GetZoneCount(), 2);
  // The last zone moves into the freed place instead of all others moving up: the third goes from
  // 2 to 0 and the middle one keeps 1. An index kept across a removal may therefore name another
  // zone.
  EXPECT_EQ(&spawner.Zone(0), &third);
  EXPECT_EQ(third.index, 0);
  EXPECT_EQ(spawner.Zone(1).index, 1);
  for (const FakeEntity& infected : world_.created) {
    EXPECT_EQ(infected.link.zone, nullptr);
    // The infected are not deleted with the zone. They lose their link to it and get a lifetime of
    // 10.
    EXPECT_EQ(infected.link.lifetime, 10.0f);
  }
  InfectedZone foreign;
  // A zone the spawner does not keep is refused, and the return value is the only sign of it.
  EXPECT_FALSE(spawner.RemoveZone(foreign));
}

TEST_F(InfectedSpawnerTest, AnInfectedRemovedByTheCleanUpLeavesItsZone) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& zone = ZoneWith(spawner, 2, 2);
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  ASSERT_EQ(zone.entities.size(), 2u);
  // The event's lifetimes run.
  event.flags = 0x2;
  world_.created[0].link.lifetime = -1.0f;
  // Process works through queued passes, so the lifetime pass has to be pushed first.
  Economy().Cleanup().PushPass(CleanupQueue::kLifetime, 1.0f);
  Economy().Cleanup().Process();
  ASSERT_TRUE(world_.created[0].deleted);
  ASSERT_EQ(zone.entities.size(), 1u);
  // The link of the infected that is left, which shows that the right entry was taken out and not
  // just one of two.
  EXPECT_EQ(zone.entities[0], &world_.created[1].link);
}

TEST_F(InfectedSpawnerTest, TerritoryZonesOfTheEventsNameComeFromTheTerritoryFile) {
  const CapturedReportLog log;
  GetCentralEconomySettings().backend.debugLogFlags = kLogRespawner;
  EconomyTerritory territory;
  // The values are the name's hash, x, z, radius, then the static and dynamic ranges: 1 to 3 and 0
  // to 2 here. The file gives no height, so the zone is placed at 0.
  territory.zones.push_back({CalcNameHash("InfectedVillage"), 100.0f, 200.0f, 30.0f, 1, 3, 0, 2});
  territory.zones.push_back({CalcNameHash("InfectedOther"), 1.0f, 1.0f, 30.0f, 1, 1, 1, 1});
  territory.zones.push_back({CalcNameHash("InfectedVillage"), 300.0f, 400.0f, 50.0f, 0, 0, 0, 0});
  ai_.territories.push_back(territory);
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"}, 7);
  event.maximum = 40;
  WRSpawnerZombies& spawner = Spawner(event);
  spawner.OnInit(event);
  ASSERT_EQ(spawner.GetZoneCount(), 2);
  EXPECT_EQ(spawner.Zone(0).position, Vector3(100.0f, 0.0f, 200.0f));
  EXPECT_EQ(spawner.Zone(0).radius, 30.0f);
  EXPECT_EQ(spawner.Zone(0).smax, 3);
  EXPECT_EQ(spawner.Zone(0).dmax, 2);
  EXPECT_EQ(spawner.Zone(0).owner, &spawner);
  EXPECT_TRUE(log.Has("ZombieRespawner[" + spawner.Name() + "]"));
  // The third entry has no counts at all and is reported as unpopulated, though it still becomes a
  // zone. The ranges are summed over both zones: 1 + 0 and 3 + 0.
  EXPECT_TRUE(log.Has("  Zones:2, Unpopulated:1"));
  EXPECT_TRUE(log.Has("  SMin:1, SMax:3"));
  EXPECT_TRUE(log.Has("  DMin:0, DMax:2"));
  // The map limit is the event's own maximum and the type limit comes from its child's, 7 as
  // passed to InfectedEvent.
  EXPECT_TRUE(log.Has("  Map Limit:40, Type Limit:7"));
}

TEST_F(InfectedSpawnerTest, ASecondarySpawnerOrAMissingFileHasNoTerritoryZones) {
  const CapturedReportLog log;
  GetCentralEconomySettings().backend.debugLogFlags = kLogRespawner;
  EconomyTerritory territory;
  territory.zones.push_back({CalcNameHash("InfectedVillage"), 100.0f, 200.0f, 30.0f, 1, 3, 0, 2});
  ai_.territories.push_back(territory);
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  // The territory above matches the event's name, so only this flag keeps the zones from being
  // made.
  spawner.secondary = 1;
  spawner.OnInit(event);
  EXPECT_EQ(spawner.GetZoneCount(), 0);
  // Taken back so that the second half tests the missing file by itself.
  spawner.secondary = 0;
  ai_.present = false;
  spawner.OnInit(event);
  EXPECT_EQ(spawner.GetZoneCount(), 0);
  EXPECT_TRUE(
      log.Has("ZombieRespawner[" + spawner.Name() + "]: Zones:0 Respawner Function DISABLED !!!"));
}

TEST_F(InfectedSpawnerTest, TheZoneReportTriggersWhenFewerLiveThanAreMissing) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  InfectedZone& low = ZoneWith(spawner, 4, 4, 0, 2);
  InfectedZone& half = ZoneWith(spawner, 4, 4, 1, 3);
  low.staticCount = 4;
  // 4 wanted and 1 alive leave 3 missing; 1 is fewer than 3, so this zone triggers. The other has
  // 2 alive and 2 missing, and an equal number does not.
  low.alive = 1;
  half.staticCount = 4;
  half.alive = 2;
  half.playersInside = 1;
  spawner.orphans = 2;
  std::string report;
  spawner.WriteZoneReport(report);
  const std::string name = spawner.Name();
  // The text is compared whole, with its \r\n line ends and the closing empty line. The totals are
  // sums over the zones: 1 + 2 infected, smax 4 + 4 and dmax 2 + 3.
  EXPECT_EQ(report,
            "ZombieRespawner[" + name + "]: zones:2\r\n" +
                "  zone[0] infected:1 smin:4 smax:4 dmin:0 dmax:2 players:0 trigger: yes\r\n" +
                "  zone[1] infected:2 smin:4 smax:4 dmin:1 dmax:3 players:1 trigger: no\r\n" +
                "ZombieRespawner[" + name + "]: current:3, smax:8, dmax:5\r\n" +
                "ZombieRespawner[" + name + "]: orphans:2\r\n\r\n");
}

TEST_F(InfectedSpawnerTest, DestroyingTheSpawnerLeavesNoLinkOnItsZones) {
  DynamicEventType& event = InfectedEvent({"ZmbM_Farmer"});
  WRSpawnerZombies& spawner = Spawner(event);
  ZoneWith(spawner, 1, 1);
  event.initialSpawnPending = true;
  spawner.SpawnInitial(event);
  // Makes the last check mean something: the link must have been set before its loss can be shown.
  ASSERT_NE(world_.created[0].link.zone, nullptr);
  // The infected outlives its spawner here, so a link not cleared would point at a destroyed zone.
  // The spawner reference is not to be used after this.
  event.DeletePrimarySpawner();
  EXPECT_EQ(world_.created[0].link.zone, nullptr);
}

}  // namespace
