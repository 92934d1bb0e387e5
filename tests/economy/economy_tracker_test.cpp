// The economy's player tracker and object tally over a fake world.

#include "economy/economy_tracker.h"

#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/name_hash.h"
#include "tests/economy/economy_fixture.h"

namespace {

// Runs each test against the player tracker of the economy that EconomyFixture supplies. Player
// ids added here are the same keys used for world_.characters, so a test can move a character in
// the fake world and let a refresh carry it over to the tracked player.
class EconomyTrackerTest : public EconomyFixture {
 protected:
  EconomyTracker& Tracker() { return Economy().Tracker(); }
  // A tracked player standing at (x, z).
  EconomyPlayer& PlayerAt(int32_t id, float x, float z) {
    // The lookup's result is dereferenced unchecked, so the id has to be in the table after this
    // call. Height is not set, since the player checks work on x and z.
    Tracker().AddPlayer(id);
    EconomyPlayer& player = *Tracker().FindPlayer(id);
    player.x = x;
    player.z = z;
    return player;
  }
};

TEST_F(EconomyTrackerTest, AvoidanceOffAllowsASpawnOnAPlayerAndTheToggleNamesTheStateBefore) {
  const CapturedReportLog log;
  PlayerAt(3, 100.0f, 100.0f);
  EXPECT_FALSE(Tracker().IsClearOfPlayers({100.0f, 0.0f, 100.0f}, 50.0f));
  // 51 m away against a radius of 50: just outside. The check at z 149 is 49 m away on the ground,
  // so it is refused although it is 500 m up.
  EXPECT_TRUE(Tracker().IsClearOfPlayers({151.0f, 0.0f, 100.0f}, 50.0f));
  // Distances are horizontal.
  EXPECT_FALSE(Tracker().IsClearOfPlayers({100.0f, 500.0f, 149.0f}, 50.0f));
  // A radius of 0 refuses nothing, not even the player's own spot.
  EXPECT_TRUE(Tracker().IsClearOfPlayers({100.0f, 0.0f, 100.0f}, 0.0f));
  Tracker().ToggleAvoidance();
  EXPECT_TRUE(Tracker().IsClearOfPlayers({100.0f, 0.0f, 100.0f}, 50.0f));
  Tracker().ToggleAvoidance();
  EXPECT_FALSE(Tracker().IsClearOfPlayers({100.0f, 0.0f, 100.0f}, 50.0f));
  // The line names the state being left: the first toggle reports Enabled although avoidance is
  // off after it.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"  [avoidance] Player Avoidance:Enabled",
                                                 "  [avoidance] Player Avoidance:Disabled"}));
}

TEST_F(EconomyTrackerTest, WithoutANetworkServerTheLocalCharacterStandsForThePlayersOnceKnown) {
  world_.server = false;
  // Not known yet: nothing refuses.
  EXPECT_TRUE(Tracker().IsClearOfPlayers({0.0f, 0.0f, 0.0f}, 50.0f));
  // Setting the character in the world is not enough; the refresh below copies it into the
  // tracker, and the avoidance check uses that copy.
  world_.localCharacter = Vector3(10.0f, 1.0f, 10.0f);
  Tracker().RefreshPlayerPositions(0.1f);
  EXPECT_EQ(Tracker().LocalPosition(), Vector3(10.0f, 1.0f, 10.0f));
  // The point is about 14.1 m from the character at (10, 10), well within 50.
  EXPECT_FALSE(Tracker().IsClearOfPlayers({20.0f, 0.0f, 20.0f}, 50.0f));
}

TEST_F(EconomyTrackerTest, PositionsComeFromTheControlledCharacterEveryPeriod) {
  PlayerAt(5, 1.0f, 1.0f);
  PlayerAt(6, 2.0f, 2.0f);
  world_.characters[5] = Vector3(300.0f, 0.0f, 400.0f);
  // The first refresh is due at once, the next one period later.
  Tracker().RefreshPlayerPositions(0.1f);
  EXPECT_EQ(Tracker().FindPlayer(5)->x, 300.0f);
  EXPECT_EQ(Tracker().FindPlayer(5)->z, 400.0f);
  // Without a character a player keeps its last place.
  EXPECT_EQ(Tracker().FindPlayer(6)->x, 2.0f);
  world_.characters[5] = Vector3(0.0f, 0.0f, 0.0f);
  // 0.3 after the first refresh is too early, so the player still shows the old 300. The further
  // 0.1 below completes the period and brings in the move to the origin.
  Tracker().RefreshPlayerPositions(0.3f);
  EXPECT_EQ(Tracker().FindPlayer(5)->x, 300.0f);
  Tracker().RefreshPlayerPositions(0.1f);
  EXPECT_EQ(Tracker().FindPlayer(5)->x, 0.0f);
}

// The record lies at x 100 and belongs to event 4. Other events are held to the fixed 20 m
// whatever radius they ask for, while event 4 itself is measured by the radius it passes.
TEST_F(EconomyTrackerTest, AnotherEventsRecordRefusesWithin20MetresAndTheSameEventWithinItsRadius) {
  Tracker().AddEventObject({100.0f, 0.0f, 100.0f}, 4);
  struct Case {
    float x;
    float radius;
    int32_t event;
    bool clear;
  };
  // For event 7 a radius of 10 does not help at 19 m, but 21 m is clear. An event of -1 counts as
  // another event. For event 4, 19 m is clear with a radius of 18 and refused with 20, and a
  // radius of 0 is clear even on the record itself.
  const Case cases[] = {
      {119.0f, 10.0f, 7, false}, {121.0f, 10.0f, 7, true},  {119.0f, 10.0f, -1, false},
      {119.0f, 18.0f, 4, true},  {119.0f, 20.0f, 4, false}, {100.0f, 0.0f, 4, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tracker().IsClearOfEventObjects({c.x, 0.0f, 100.0f}, c.radius, c.event), c.clear)
        << c.x << " " << c.radius << " " << c.event;
  }
}

TEST_F(EconomyTrackerTest, EachRecordedObjectIsOnTheSpawnMapUntilTheNextCountingCycle) {
  // A reference to the live list, not a copy: the size checks below follow each record, and the
  // last one sees the list emptied.
  const std::vector<Vector3>& map = Economy().Debug().SpawnMap();
  ASSERT_TRUE(Tracker().AddEventObject({100.0f, 0.0f, 100.0f}, 4));
  ASSERT_TRUE(Tracker().AddEventObject({300.0f, 0.0f, 50.0f}, -1));
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[1].x, 300.0f);
  EXPECT_EQ(map[1].z, 50.0f);
  // A refused record is not marked either.
  for (size_t i = map.size(); i < EconomyTracker::kMaxEventObjects; ++i)
    ASSERT_TRUE(Tracker().AddEventObject({float(i), 0.0f, 0.0f}, 1));
  // The loop above filled the records from the two already there up to kMaxEventObjects, so this
  // one finds no room and the map must not grow either.
  EXPECT_FALSE(Tracker().AddEventObject({5.0f, 0.0f, 5.0f}, 1));
  EXPECT_EQ(map.size(), EconomyTracker::kMaxEventObjects);
  Economy().Events().BeginCount();
  EXPECT_TRUE(map.empty());
}

TEST_F(EconomyTrackerTest, ThePlayerInsideTwoZonesIsClaimedByTheFirst) {
  PlayerAt(1, 0.0f, 0.0f);
  PlayerAt(2, 30.0f, 0.0f);
  int32_t inner = 0;
  int32_t outer = 0;
  // Player 1 inside both inner radii; player 2 inside the first outer only.
  EXPECT_EQ(Tracker().CountPlayersNear({0.0f, 0.0f, 0.0f}, 10.0f, 40.0f, inner, outer), 2);
  // Player 1 stands at the centre and counts in both radii; player 2, 30 m off, counts in the
  // outer one only. The outer count thus includes the inner one, and only being within the inner
  // radius claims a player.
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(outer, 2);
  EXPECT_TRUE(Tracker().FindPlayer(1)->claimed);
  EXPECT_FALSE(Tracker().FindPlayer(2)->claimed);
  // Player 1 is 5 m from this second centre but already claimed, so it is passed over. Player 2 at
  // 25 m was not claimed and is counted again. The call sets inner and outer afresh rather than
  // adding to them.
  EXPECT_EQ(Tracker().CountPlayersNear({5.0f, 0.0f, 0.0f}, 10.0f, 40.0f, inner, outer), 1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(outer, 1);
  // Claims last until they are cleared; without this the next count would still miss player 1.
  Tracker().ClearPlayerClaims();
  EXPECT_EQ(Tracker().CountPlayersNear({5.0f, 0.0f, 0.0f}, 10.0f, 40.0f, inner, outer), 2);
}

TEST_F(EconomyTrackerTest, AfterARemovalTheOrderIsSortedByEventSpawnsWithTheCursorAtTheStart) {
  PlayerAt(10, 0.0f, 0.0f).eventSpawns = 3;
  PlayerAt(11, 0.0f, 0.0f).eventSpawns = 2;
  PlayerAt(12, 0.0f, 0.0f).eventSpawns = 1;
  PlayerAt(13, 0.0f, 0.0f).eventSpawns = 1;
  // Each add leaves the cursor on the newest entry, here index 3 of four.
  EXPECT_EQ(Tracker().Cursor(), 3);
  Tracker().RemovePlayer(11);
  // 13 took 11's place; the sort keeps 13 before 12 as their counts are equal.
  EXPECT_EQ(Tracker().Order(), (std::vector<int32_t>{13, 12, 10}));
  EXPECT_EQ(Tracker().Cursor(), 0);
  // NextPlayer returns the entry under the cursor and then steps on, so after the three players
  // the fourth call wraps round to 13.
  EXPECT_EQ(Tracker().NextPlayer()->networkId, 13);
  EXPECT_EQ(Tracker().NextPlayer()->networkId, 12);
  EXPECT_EQ(Tracker().NextPlayer()->networkId, 10);
  EXPECT_EQ(Tracker().NextPlayer()->networkId, 13);
}

TEST_F(EconomyTrackerTest, UnknownIdsAndAnEmptyTableNeverReadOutsideTheOrder) {
  EXPECT_EQ(Tracker().NextPlayer(), nullptr);
  PlayerAt(1, 0.0f, 0.0f).eventSpawns = 5;
  PlayerAt(2, 0.0f, 0.0f);
  // Removing an unknown id takes nobody out but still sorts and rewinds: player 2 comes before
  // player 1 with its 5 spawns, and the cursor is back at 0.
  Tracker().RemovePlayer(99);
  EXPECT_EQ(Tracker().Order(), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(Tracker().Cursor(), 0);
  Tracker().RemovePlayer(1);
  Tracker().RemovePlayer(2);
  EXPECT_EQ(Tracker().PlayerCount(), 0);
  EXPECT_EQ(Tracker().NextPlayer(), nullptr);
  // An id added twice is tracked once.
  Tracker().AddPlayer(4);
  Tracker().AddPlayer(4);
  EXPECT_EQ(Tracker().Order(), std::vector<int32_t>{4});
}

TEST_F(EconomyTrackerTest, TheOrderGrowsPastOneHundredAndTwentyEightPlayers) {
  // The counts fall as the ids rise: player 200 has 0 and player 2 has 198. Once player 1 is gone,
  // the ascending sort puts 200 first and 2 last.
  for (int32_t id = 1; id <= 200; ++id) PlayerAt(id, 0.0f, 0.0f).eventSpawns = 200 - id;
  Tracker().RemovePlayer(1);
  ASSERT_EQ(Tracker().PlayerCount(), 199);
  EXPECT_EQ(Tracker().Order().front(), 200);
  EXPECT_EQ(Tracker().Order().back(), 2);
}

TEST_F(EconomyTrackerTest, TheTallyCountsEachKindAndKeepsAtMost256EventRecords) {
  CentralEconomy& economy = Economy();
  DynamicEventType& event = economy.Events().FindOrAddType("StaticHeliCrash");
  // The child's name hash is what makes a Wreck_UH1Y building an event object; Land_House is a
  // building too but matches no child and adds nothing to the event tally.
  event.AddChild(DynamicEventChild{1, 1, 1, 0, 0, 0, EconomyNameHash("Wreck_UH1Y")});
  const auto make = [](std::string name, std::vector<EconomyEntityClass> classes) {
    FakeEntity entity;
    entity.name = std::move(name);
    entity.classes = std::move(classes);
    entity.classes.push_back(EconomyEntityClass::kEntityAI);
    return entity;
  };
  std::vector<FakeEntity> objects;
  for (int i = 0; i < 300; ++i) objects.push_back(make("Sedan", {EconomyEntityClass::kCar}));
  objects.push_back(make("Wreck_UH1Y", {EconomyEntityClass::kBuilding}));
  objects.push_back(make("Land_House", {EconomyEntityClass::kBuilding}));
  objects.push_back(make("ZmbM", {EconomyEntityClass::kZombie}));
  objects.push_back(make("Deer", {EconomyEntityClass::kAnimal}));
  objects.push_back(make("Apple", {EconomyEntityClass::kInventoryItem}));
  objects.push_back(make("Apple", {EconomyEntityClass::kInventoryItem}));
  objects.push_back(make("Plain", {}));
  // The helper gives each entity kEntityAI, so it is taken away again here to get an object
  // without any class.
  objects.back().classes.clear();
  objects.push_back(make("Survivor", {EconomyEntityClass::kHumanCharacter}));
  Tracker().ResetTally();
  // The event building first, so that it finds room.
  Tracker().TallyObject(AsEntity(objects[300]), 0.0f);
  for (FakeEntity& object : objects) Tracker().TallyObject(AsEntity(object), 0.0f);
  EXPECT_EQ(Tracker().EventObjects().size(), EconomyTracker::kMaxEventObjects);
  // The wreck holds one of the 256 records and cars take the other 255. The remaining cars, and
  // the wreck when the loop reaches it again, find the records full and raise no tally. Infected,
  // animals and items are still counted after that.
  EXPECT_EQ(Tracker().VehicleTally(), 255);
  EXPECT_EQ(Tracker().EventObjectTally(), 1);
  EXPECT_EQ(Tracker().InfectedTally(), 1);
  EXPECT_EQ(Tracker().AnimalTally(), 1);
  EXPECT_EQ(Tracker().ItemTally(), 2);
  Tracker().FinishTally();
  Tracker().ResetTally();
  EXPECT_TRUE(Tracker().EventObjects().empty());
  EXPECT_EQ(Tracker().ItemTally(), 0);
}

TEST_F(EconomyTrackerTest, ACarFilesItsContentsAndItsHumanCrewsUnderTheirKinds) {
  CentralEconomy& economy = Economy();
  WRClass& wheel = AddPublicClass("HatchbackWheel");
  WRClass& apple = AddPublicClass("Apple");
  FakeEntity wheelItem;
  wheelItem.name = "HatchbackWheel";
  FakeEntity appleItem;
  appleItem.name = "Apple";
  FakeEntity driver;
  driver.name = "Survivor";
  driver.cargo = {&appleItem};
  FakeEntity car;
  car.name = "Hatchback";
  car.classes = {EconomyEntityClass::kEntityAI, EconomyEntityClass::kCar};
  car.attached = {&wheelItem};
  car.crew = {&driver};
  // Only the car is handed over; the tally reaches the wheel, the driver and the apple through it.
  // The wheel counts as vehicle stock, but the apple in the driver's cargo counts as player stock,
  // although the driver sits in a car.
  economy.Tracker().TallyObject(AsEntity(car), 0.0f);
  EXPECT_EQ(wheel.statItem->vehicle, 1);
  EXPECT_EQ(wheel.statItem->player, 0);
  EXPECT_EQ(apple.statItem->player, 1);
  EXPECT_EQ(apple.statItem->vehicle, 0);
}

}  // namespace
