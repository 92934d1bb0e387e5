// The loot spawner over a synthetic map of groups in a fake world.

#include <map>
#include <set>

#include "core/random/random_generator.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_tracker.h"
#include "economy/event_spawner.h"
#include "economy/loot_manager.h"
#include "tests/economy/economy_fixture.h"

namespace {

// Type() gives these flags to a new stat item. Clearing kMissing from them keeps a type out of
// Respawn, as the Counted type shows below.
constexpr int32_t kRespawnable =
    WRStatItem::kClassExists | WRStatItem::kHasLootGroups | WRStatItem::kMissing;

// Tests build a small map with the helpers, run the spawner, then read the outcome from group
// counters or from world_.created. Definition() has to come before Group(), because Group() binds
// the new group to its definition at once.
class LootSpawnerTest : public EconomyFixture {
 protected:
  // The data mode belongs to the loot object, so a test that destroys the economy has to set it
  // again, as the indexed search test does.
  void SetUp() override {
    EconomyFixture::SetUp();
    Loot().SetDataMode(EconomyDataMode::kUsageValue);
    event_.SetName("Loot");
  }
  WRLoot& Loot() { return Economy().Loot(); }
  // A definition with one container "shelves" listing the categories and tags.
  WRLoot_GroupDef& Definition(const std::string& name, std::vector<int32_t> categories,
                              std::vector<int32_t> tags = {}, int32_t lootmax = 4,
                              int32_t containerLootmax = 4) {
    WRLoot_GroupDef& definition = Loot().AddGroupDef(name, lootmax);
    auto container = std::make_unique<WRLoot_ContainerDef>();
    container->name = "shelves";
    container->lootmax = containerLootmax;
    // A category goes into the container's list and also widens the range of the whole definition,
    // because matching looks at both. {1, 2} gives a list of two entries and a range from 1 to 2.
    for (const int32_t category : categories) {
      container->AddCategory(category);
      definition.categoryRange.Widen(category);
    }
    for (const int32_t tag : tags) {
      container->AddTag(tag);
      definition.tagRange.Widen(tag);
    }
    auto location = std::make_unique<WRLoot_Location>();
    location->name = "shelves";
    // The location keeps a plain pointer back to its container. The container is on the heap, so
    // moving its unique_ptr into the definition below does not change that address.
    location->container = container.get();
    container->locations.push_back(std::move(location));
    definition.containers.push_back(std::move(container));
    return definition;
  }
  // A static group of the definition at (x, z) with memory points.
  WRLoot_Group& Group(const std::string& definition, float x, float z, int points = 4) {
    auto group = std::make_unique<WRLoot_Group>(Loot().GroupNames().FindOrAddIndex(definition));
    group->position = Vector3(x, 0.0f, z);
    group->radius = 5.0f;
    // A placed container is tied to its definition through the location name table. The word has
    // to equal the location name set in Definition(), or nothing can be spawned in it.
    WRLoot_Container& container =
        group->AddContainer(Loot().LocationNames().FindOrAddIndex("shelves"));
    for (int i = 0; i < points; ++i) {
      auto point = std::make_unique<WRLoot_Point>();
      // Points run along x in steps of 0.25: four points of a group at x = 10 lie at 10, 10.25,
      // 10.5 and 10.75.
      point->position = Vector3(x + 0.25f * static_cast<float>(i), 0.0f, z);
      point->flags = kLootPointMemory;
      container.AddPoint(std::move(point));
    }
    // Ownership passes to the loot object here and the local pointer is empty afterwards, so the
    // binding and the caller use the returned reference.
    WRLoot_Group& added = Loot().AddStaticGroup(std::move(group));
    Loot().BindDefinitions(added);
    return added;
  }
  // A spawnable type of a category.
  WRStatItem& Type(const std::string& name, int32_t category, int32_t nominal,
                   std::vector<int32_t> tags = {}) {
    WRClass& economyClass = AddPublicClass(name);
    economyClass.category = category;
    // The tags are kept both on the class and on its stat item. This first use copies them because
    // the second one moves the argument away.
    economyClass.tags = tags;
    WRStatItem& type = *economyClass.statItem;
    type.tags = std::move(tags);
    type.nominal = nominal;
    type.flags = kRespawnable;
    return type;
  }
  // Where the items of a type were made.
  std::vector<Vector3> Placed(const std::string& name) const {
    std::vector<Vector3> at;
    for (const FakeEntity& entity : world_.created)
      if (entity.name == name) at.push_back(entity.position);
    return at;
  }

  DynamicEventType event_;
  // The spawner holds a pointer to the global settings, so a test can change them after
  // construction and the next search sees the new values.
  WRSpawnerLoot spawner_{&GetCentralEconomySettings()};
};

TEST_F(LootSpawnerTest, WithOneStaticGroupTheSearchTestsItFromCursorZero) {
  WRStatItem& can = Type("TunaCan", 1, 1);
  // Limits of 10 for the group and the container leave room for five items, one more than the
  // group's four points.
  Definition("house", {1}, {}, 10, 10);
  WRLoot_Group& house = Group("house", 10.0f, 10.0f);
  Economy().Debug().spawnAnalysis = true;
  Economy().Debug().analysedClass = "TunaCan";
  const CapturedReportLog log;
  // Different seeds change the random numbers, but with a single group to choose from the cursor
  // still has to end at 0.
  for (int seed = 1; seed <= 5; ++seed) {
    GlobalRandomGenerator().SetSeed(static_cast<uint32_t>(seed));
    EXPECT_TRUE(spawner_.TrySpawnType(can, false, true));
    EXPECT_EQ(spawner_.searchCursor, 0);
  }
  EXPECT_EQ(house.lootCount, 5);
  EXPECT_TRUE(log.Has("                 end: 0, group: house"));
}

TEST_F(LootSpawnerTest, ARangeCentreAtTheOriginLiftsTheRange) {
  WRStatItem& can = Type("TunaCan", 1, 1);
  Definition("house", {1});
  WRLoot_Group& far = Group("house", 900.0f, 900.0f);
  // This group is 5 away from (500, 500), so its squared distance is 25: inside 10 * 10 = 100 and
  // outside 1 * 1 = 1. The group's own radius of 5 does not extend the reach, or the last case
  // would accept it.
  WRLoot_Group& near = Group("house", 505.0f, 500.0f);
  struct Case {
    Vector3 centre;
    float radius;
    bool farAccepted;
    bool nearAccepted;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, 10.0f, true, true},
      {{500.0f, 0.0f, 500.0f}, 10.0f, false, true},
      {{500.0f, 0.0f, 500.0f}, 1.0f, false, false},
  };
  for (const Case& c : cases) {
    // GroupAccepts takes the squared range, and 0 stands for no limit. A centre at the origin is
    // turned into that 0, which is why the first case accepts even the group at 900.
    const float range = c.centre == Vector3(0.0f, 0.0f, 0.0f) ? 0.0f : c.radius * c.radius;
    EXPECT_EQ(spawner_.GroupAccepts(can, far, c.centre, range, false, true), c.farAccepted);
    EXPECT_EQ(spawner_.GroupAccepts(can, near, c.centre, range, false, true), c.nearAccepted);
  }
  // The settings' range reaches the search.
  GetCentralEconomySettings().debugAreaCentre = Vector3(500.0f, 0.0f, 500.0f);
  // The setting holds the plain radius, unlike the squared value handed to GroupAccepts above.
  GetCentralEconomySettings().debugAreaRadius = 10.0f;
  // Definition() defaults to a limit of 4, so these four items fill the near group exactly, and
  // the next attempt has nowhere to go.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(spawner_.TrySpawnType(can, false, true));
  EXPECT_EQ(near.lootCount, 4);
  // The near group is full and the far one out of range.
  EXPECT_FALSE(spawner_.TrySpawnType(can, false, true));
  EXPECT_EQ(far.lootCount, 0);
}

TEST_F(LootSpawnerTest, ValueAndUsageFlagsOfZeroOnEitherSidePass) {
  WRStatItem& can = Type("TunaCan", 1, 1);
  Definition("house", {1});
  WRLoot_Group& house = Group("house", 10.0f, 10.0f);
  struct Case {
    int32_t typeFlags;
    int32_t groupFlags;
    bool accepted;
  };
  // Two non-zero masks need a common bit: 0x2 and 0x4 share none and are refused, while 0x6 and
  // 0x4 share 0x4. A zero mask on the type or on the group sets no condition.
  const Case cases[] = {{0, 0x4, true}, {0x2, 0, true}, {0x2, 0x4, false}, {0x6, 0x4, true}};
  for (const Case& c : cases) {
    can.valueFlags = c.typeFlags;
    house.valueFlags = c.groupFlags;
    // The other pair of masks is zeroed so that it passes, which leaves the pair under test as the
    // only possible cause of a refusal.
    can.usageFlags = 0;
    house.usageFlags = 0;
    EXPECT_EQ(spawner_.GroupAccepts(can, house, {}, 0.0f, false, true), c.accepted) << "value";
    can.usageFlags = c.typeFlags;
    house.usageFlags = c.groupFlags;
    can.valueFlags = 0;
    house.valueFlags = 0;
    EXPECT_EQ(spawner_.GroupAccepts(can, house, {}, 0.0f, false, true), c.accepted) << "usage";
  }
}

TEST_F(LootSpawnerTest, FullnessEmptinessAndNearbyPlayersRefuseAGroup) {
  WRStatItem& can = Type("TunaCan", 1, 1);
  Definition("house", {1}, {}, 2);
  WRLoot_Group& house = Group("house", 10.0f, 10.0f);
  // The fifth argument demands an empty group and the sixth applies the group's limit. With a
  // limit of 2, a count of 1 fails only the first demand, and a count of 2 passes once the sixth
  // is false.
  EXPECT_TRUE(spawner_.GroupAccepts(can, house, {}, 0.0f, true, true));
  house.lootCount = 1;
  EXPECT_FALSE(spawner_.GroupAccepts(can, house, {}, 0.0f, true, true));
  EXPECT_TRUE(spawner_.GroupAccepts(can, house, {}, 0.0f, false, true));
  house.lootCount = 2;
  EXPECT_FALSE(spawner_.GroupAccepts(can, house, {}, 0.0f, false, true));
  EXPECT_TRUE(spawner_.GroupAccepts(can, house, {}, 0.0f, false, false));
  // The count goes back to 0 so that only the player can cause the refusal that follows.
  house.lootCount = 0;
  Economy().Tracker().AddPlayer(1);
  // The group stands at x = 10, so the player is 30 away along x here and 51 away after the move
  // to 61. Only the second distance is enough.
  Economy().Tracker().FindPlayer(1)->x = 40.0f;
  EXPECT_FALSE(spawner_.GroupAccepts(can, house, {}, 0.0f, false, true));
  Economy().Tracker().FindPlayer(1)->x = 61.0f;
  EXPECT_TRUE(spawner_.GroupAccepts(can, house, {}, 0.0f, false, true));
}

TEST_F(LootSpawnerTest, TheInitialSpawnFillsEmptyGroupsFirstThenAnyNotFull) {
  const CapturedReportLog log;
  WRStatItem& can = Type("TunaCan", 1, 5);
  WRStatItem& never = Type("Hidden", 1, 5);
  // This type has the same category and nominal as the can, so the added flag alone has to keep it
  // off the map.
  never.flags |= WRStatItem::kDoesNotSpawn;
  Definition("house", {1}, {}, 4, 4);
  std::vector<WRLoot_Group*> houses;
  // Three groups with room for four items give twelve places, so the nominal of 5 ends the spawn
  // and not a lack of room.
  for (int i = 0; i < 3; ++i) houses.push_back(&Group("house", 100.0f * static_cast<float>(i + 1), 10.0f));
  spawner_.SetNames("Loot", "Loot", "PRI");
  spawner_.spawnInitial = 10;
  spawner_.SpawnInitial(event_);
  // Map counts rise with each item: five items, one in each empty group first.
  EXPECT_EQ(can.count, 5);
  EXPECT_EQ(Placed("TunaCan").size(), 5u);
  EXPECT_TRUE(Placed("Hidden").empty());
  int total = 0;
  for (WRLoot_Group* house : houses) {
    // Five items over three groups: the first three go one to each empty group, and the other two
    // may land in any group with room left.
    EXPECT_GE(house->lootCount, 1);
    total += house->lootCount;
  }
  EXPECT_EQ(total, 5);
  EXPECT_TRUE((can.flags & WRStatItem::kTouched) != 0);
  EXPECT_TRUE(log.Has("LootRespawner[PRIDummy]: Initial loot:5 at 0 (sec)"));
  // Once only.
  spawner_.SpawnInitial(event_);
  EXPECT_EQ(Placed("TunaCan").size(), 5u);
}

// The debug object's two bytes reach the loot spawner when its initial
// spawn runs, and only then.
TEST_F(LootSpawnerTest, AnEnabledInitialSpawnTakesTheDebugObjectsBytes) {
  WRStatItem& can = Type("TunaCan", 1, 1);
  can.restock = 30.0f;
  Definition("house", {1});
  Group("house", 100.0f, 10.0f);
  spawner_.SetNames("Loot", "Loot", "PRI");
  EconomyDebug& debug = Economy().Debug();
  debug.markProxies = 1;
  debug.startRestockOnInit = 1;
  CentralEconomySettings& settings = GetCentralEconomySettings();
  // With kRespawn as the only flag the initial spawn is not enabled. The call then copies nothing,
  // although both debug bytes are already 1.
  settings.backend.kinds[1].flags = EconomyCategoryEntry::kRespawn;
  spawner_.OnSpawnInitial(event_);
  EXPECT_EQ(spawner_.markProxies, 0);
  EXPECT_EQ(spawner_.startRestockOnInit, 0);

  settings.backend.kinds[1].flags = EconomyCategoryEntry::kInitialSpawn;
  spawner_.OnSpawnInitial(event_);
  EXPECT_EQ(spawner_.markProxies, 1);
  EXPECT_EQ(spawner_.startRestockOnInit, 1);
  EXPECT_EQ(Placed("TunaCan").size(), 1u);
  // With startRestockOnInit taken over as 1, the type's timer holds its full restock time of 30
  // after the spawn.
  EXPECT_FLOAT_EQ(can.restockTimer, 30.0f);
}

TEST_F(LootSpawnerTest, RespawnPlacesOnlyMissingTypesAndOneItemOfATypeThatRestocks) {
  Definition("house", {1}, {}, 50, 50);
  // Four groups with room for 50 items keep the limits out of play, so the counts below depend on
  // the types alone.
  for (int i = 0; i < 4; ++i) Group("house", 100.0f * static_cast<float>(i + 1), 10.0f, 20);
  WRStatItem& counted = Type("Counted", 1, 10);
  counted.flags &= ~WRStatItem::kMissing;
  WRStatItem& missing = Type("Missing", 1, 3);
  WRStatItem& restocked = Type("Restocked", 1, 6);
  // A restock time above zero holds the type to one item in this pass although its nominal is 6,
  // and then starts the timer at 600.
  restocked.restock = 600.0f;
  spawner_.Respawn(event_);
  EXPECT_TRUE(Placed("Counted").empty());
  EXPECT_EQ(Placed("Missing").size(), 3u);
  EXPECT_EQ(Placed("Restocked").size(), 1u);
  EXPECT_EQ(restocked.restockTimer, 600.0f);
  // The sum over the three types: none for Counted, three for Missing and one for Restocked.
  EXPECT_EQ(spawner_.respawnedCount, 4);
  EXPECT_EQ(missing.count, 3);
}

TEST_F(LootSpawnerTest, ALifetimeOf3600GivesItemsBetween3600And7200Seconds) {
  WRStatItem& can = Type("TunaCan", 1, 1);
  can.lifetime = 3600.0f;
  Definition("house", {1}, {}, 100, 100);
  Group("house", 10.0f, 10.0f, 60);
  // TrySpawnType does not stop at the type's nominal of 1, so one type can supply fifty drawn
  // lifetimes. They lie from one up to, but not including, two times the type's lifetime.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(spawner_.TrySpawnType(can, false, true));
  for (const FakeEntity& item : world_.created) {
    EXPECT_GE(item.link.lifetime, 3600.0f);
    EXPECT_LT(item.link.lifetime, 7200.0f);
  }
}

TEST_F(LootSpawnerTest, AContainerAtItsLimitOrAGroupWithoutTheLocationTakesNothing) {
  WRStatItem& can = Type("TunaCan", 1, 1);
  Definition("house", {1}, {}, 10, 1);
  WRLoot_Group& house = Group("house", 10.0f, 10.0f);
  WRLoot_Container& shelves = *house.containers.front();
  EXPECT_NE(spawner_.SpawnInContainer(shelves, can), nullptr);
  EXPECT_EQ(spawner_.SpawnInContainer(shelves, can), nullptr);
  // Clearing the occupied count rules out the limit of 1 as the cause, so the next refusal comes
  // from the changed name, which the definition does not list.
  shelves.occupied = 0;
  shelves.name = Loot().LocationNames().FindOrAddIndex("attic");
  EXPECT_EQ(spawner_.SpawnInContainer(shelves, can), nullptr);
  // The setting has to be off again after the calls return, the two refused ones included.
  EXPECT_FALSE(GetCentralEconomySettings().economySpawning);
}

TEST_F(LootSpawnerTest, AForcedSpawnPutsOneItemOfEveryFittingTypeIntoTheEventsGroup) {
  const CapturedReportLog log;
  Type("TunaCan", 1, 1);
  Type("Rifle", 2, 1);
  // Tool has category 3, which the crash definition does not list, and a nominal of 0.
  Type("Tool", 3, 0);
  Definition("crash", {1, 2}, {}, 10, 10);
  WRLoot_Group& crash = Group("crash", 10.0f, 10.0f);
  EXPECT_TRUE(spawner_.ForceLootSpawn(event_, crash, 7));
  EXPECT_EQ(Placed("TunaCan").size(), 1u);
  EXPECT_EQ(Placed("Rifle").size(), 1u);
  EXPECT_TRUE(Placed("Tool").empty());
  for (const FakeEntity& item : world_.created) {
    // Items point back to the event object itself, so the comparison is by address.
    EXPECT_EQ(item.link.event, &event_);
    EXPECT_EQ(item.link.sourceKind, EconomyLink::kLoot);
  }
  EXPECT_TRUE(log.Has("ForceLootSpawn: \"crash\""));
  EXPECT_TRUE(log.Has("  total items spawned: 2"));
}

TEST(LootDefinitionMatching, CategoriesAndTagsMatchByListAndRange) {
  WRLoot_GroupDef definition;
  auto food = std::make_unique<WRLoot_ContainerDef>();
  food->AddCategory(2);
  food->AddCategory(4);
  food->AddTag(10);
  auto open = std::make_unique<WRLoot_ContainerDef>();
  open->AddCategory(6);
  // The ranges are widened by hand here, as Definition() does for the other tests. They cover all
  // containers together: categories 2 to 6, and tag 10 alone.
  definition.categoryRange.Widen(2);
  definition.categoryRange.Widen(6);
  definition.tagRange.Widen(10);
  definition.containers.push_back(std::move(food));
  definition.containers.push_back(std::move(open));
  struct Case {
    int32_t category;
    std::vector<int32_t> tags;
    bool category_;
    bool categoryAndTags;
    bool tags_;
  };
  // Category 3 is inside the range but in no list, and 7 is outside the range. Category 6 with tag
  // 10 passes the separate checks, yet fails the joint one because the two are in different
  // containers. One matching tag is enough, as {9, 10} shows. Category -1 passes alone but not in
  // the joint check.
  const Case cases[] = {
      {-1, {}, true, false, true},     {2, {}, true, true, true},
      {3, {}, false, false, true},     {7, {}, false, false, true},
      {6, {10}, true, false, true},    {2, {10}, true, true, true},
      {2, {11}, true, false, false},   {4, {9, 10}, true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(definition.AcceptsCategory(c.category), c.category_) << c.category;
    EXPECT_EQ(definition.AcceptsCategoryAndTags(c.category, c.tags), c.categoryAndTags) << c.category;
    EXPECT_EQ(definition.AcceptsTags(c.tags), c.tags_) << c.category;
  }
  // A container that lists no categories takes any within the range.
  definition.containers.back()->categories.clear();
  // The table above refused category 3. It passes now because it lies between 2 and 6 and the
  // second container no longer has a list to check.
  EXPECT_TRUE(definition.AcceptsCategory(3));
}

// A seeded map of many groups and types, searched both ways: every item
// lands in the same place.
TEST_F(LootSpawnerTest, TheIndexedSearchPlacesEveryItemWhereTheFullWalkDoes) {
  // Rebuilds the same map from its seed, since the economy is destroyed between the two runs.
  const auto build = [this](uint32_t seed) {
    Loot().SetDataMode(EconomyDataMode::kUsageValue);
    GlobalRandomGenerator().SetSeed(seed);
    for (int d = 0; d < 6; ++d) {
      std::vector<int32_t> categories{d % 4, (d + 1) % 4};
      std::vector<int32_t> tags;
      if (d % 2 == 0) tags.push_back(20 + d % 3);
      WRLoot_GroupDef& definition = Definition("house" + std::to_string(d), categories, tags, 3, 2);
      // The shift gives 2 or 4, and definitions 0 and 3 get 0, which accepts any type's value
      // flags.
      definition.valueFlags = d % 3 == 0 ? 0 : 1 << (d % 3);
    }
    for (int g = 0; g < 400; ++g) {
      const float x = RandomFloat() * 1000.0f;
      const float z = RandomFloat() * 1000.0f;
      // The remainder keeps the number between 0 and 5 even if the product rounds up to 6, so the
      // name belongs to a definition made above.
      Group("house" + std::to_string(static_cast<int>(RandomFloat() * 6.0f) % 6), x, z, 3);
    }
    for (int t = 0; t < 40; ++t) {
      std::vector<int32_t> tags;
      if (t % 3 == 0) tags.push_back(20 + t % 4);
      // Categories run from 0 to 4 but the definitions list only 0 to 3, and tag 23 is in none of
      // them. Some types therefore find no group, and both searches have to agree on that too.
      WRStatItem& type = Type("type" + std::to_string(t), t % 5, 1 + t % 7, tags);
      type.valueFlags = t % 4 == 0 ? 0 : 1 << (t % 3);
    }
    // A player in the middle of the map makes nearby groups refuse items, so this check takes part
    // in both searches.
    Economy().Tracker().AddPlayer(1);
    Economy().Tracker().FindPlayer(1)->x = 500.0f;
    Economy().Tracker().FindPlayer(1)->z = 500.0f;
  };
  std::vector<std::vector<Vector3>> runs;
  for (const bool indexed : {false, true}) {
    build(99);
    spawner_.indexedSearch = indexed;
    DynamicEventType event;
    spawner_.spawnInitial = 8;
    // Seeding again right before the spawn starts both searches from the same random state,
    // whatever building the map has used up.
    GlobalRandomGenerator().SetSeed(4242);
    spawner_.SpawnInitial(event);
    for (int i = 0; i < 5; ++i) spawner_.Respawn(event);
    std::vector<Vector3> placed;
    for (const FakeEntity& entity : world_.created) placed.push_back(entity.position);
    runs.push_back(placed);
    // The second run needs an empty world and a new economy. The positions were copied out above,
    // so clearing the created list loses nothing.
    CentralEconomy::Destroy();
    ResetWriter();
    world_.created.clear();
  }
  // Without a minimum, two runs that placed nothing would also compare equal.
  EXPECT_GT(runs[0].size(), 50u);
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(LootSpawnerTest, TheLootEventFillsTheMapOnceItsPositionsAreKnown) {
  const CapturedReportLog log;
  Type("TunaCan", 1, 3);
  Type("Rifle", 2, 2);
  Definition("house", {1, 2}, {}, 4, 4);
  for (int i = 0; i < 4; ++i) Group("house", 100.0f * static_cast<float>(i + 1), 10.0f);
  Economy().Events().FindOrAddType("Loot");
  // The events have to be chained before the positions are announced, because that announcement
  // sets off the initial spawn. Its report of five items is the sum of both nominals, 3 and 2.
  ASSERT_TRUE(Economy().Events().ChainEvents());
  Economy().Events().NotifyPositionsLoaded();
  EXPECT_TRUE(log.Has("LootRespawner[PRIDummy]: Initial loot:5 at 0 (sec)"));
  EXPECT_EQ(Placed("TunaCan").size(), 3u);
  EXPECT_EQ(Placed("Rifle").size(), 2u);
}

}  // namespace
