/*
 * Follows loot groups from their raw points to their use: Finalize derives the cylinder and the
 * close-point marks, a draw picks a container and a free point, and OccupyAt and ReleaseAt keep
 * the point flags and counts in step. WRLoot then owns whole groups, finds them by position and
 * binds them to definitions by name. Groups are mostly filled by hand, and fixed draws replace the
 * random source so that each pick can be worked out.
 */
#include "economy/loot_groups.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "economy/economy_class.h"
#include "economy/loot_manager.h"

namespace {

// A uniform draw that always answers the same number.
LootUniform Fixed(float value) {
  return [value] { return value; };
}

// The point is a heap object handed over by pointer, so the returned reference stays good while
// more points are added.
WRLoot_Point& AddPointAt(WRLoot_Container& container, const Vector3& at, uint32_t flags = kLootPointMemory) {
  auto point = std::make_unique<WRLoot_Point>();
  point->position = at;
  point->flags = flags;
  return container.AddPoint(std::move(point));
}

// The position is the middle of the cylinder, so the height counts half upwards and half
// downwards.
WRLoot_Group GroupAt(const Vector3& position, float radius, float height) {
  WRLoot_Group group;
  group.position = position;
  group.radius = radius;
  group.height = height;
  return group;
}

TEST(LootGroupCylinder, TheTopAndTheRimAreInsideAndAHairBeyondIsNot) {
  const WRLoot_Group group = GroupAt({10.0f, 5.0f, 20.0f}, 2.0f, 4.0f);
  struct Case {
    const char* what;
    Vector3 at;
    bool inside;
  };
  // Height 4 around y 5 spans 3 to 7, both ends included. The diagonal point is 1.4 away on both
  // axes, about 1.98 from the axis, just under the radius of 2.
  const Case cases[] = {
      {"centre", {10.0f, 5.0f, 20.0f}, true},
      {"exactly at the top", {10.0f, 7.0f, 20.0f}, true},
      {"a hair above the top", {10.0f, 7.0001f, 20.0f}, false},
      {"exactly at the bottom", {10.0f, 3.0f, 20.0f}, true},
      {"a hair below the bottom", {10.0f, 2.9999f, 20.0f}, false},
      {"exactly at the radius", {12.0f, 5.0f, 20.0f}, true},
      {"just past the radius", {12.001f, 5.0f, 20.0f}, false},
      {"diagonal inside", {11.4f, 6.0f, 21.4f}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(group.Contains(c.at), c.inside) << c.what;
}

// The start is count * u - 0.5, rounded. That gives each index an equal share of the draw: with 4
// entries index 0 answers to draws up to 0.25 and index 3 to those above 0.75. For example 4 *
// 0.99 - 0.5 = 3.46 gives 3.
TEST(LootRandomStart, StartsAtTheRoundedIndexWithTiesToEvenAndClamps) {
  struct Case {
    size_t count;
    float u;
    size_t start;
  };
  const Case cases[] = {
      {4, 0.0f, 0},     // -0.5 rounds to -0 then clamps
      {4, 0.375f, 1},   // 1.0
      {4, 0.25f, 0},    // 0.5: tie to even
      {4, 0.625f, 2},   // 2.0
      {4, 0.5f, 2},     // 1.5: tie to even
      {4, 0.99f, 3},
      {1, 0.99f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LootRandomStart(c.count, c.u), c.start) << c.count << " " << c.u;
}

class LootPicking : public ::testing::Test {
 protected:
  // The picks below ask for exactly this category and tag, so a defined container is never refused
  // for its definition.
  void SetUp() override {
    definition_.AddCategory(3);
    definition_.AddTag(7);
  }
  WRLoot_ContainerDef definition_;
  WRLoot_Group group_;
};

TEST_F(LootPicking, ALoneContainerIsPickedWithoutPointsAndThenHasNoFreePoint) {
  WRLoot_Container& lone = group_.AddContainer(0);
  lone.definition = &definition_;
  // A lone container is returned without a look at its points, so a caller has to expect null from
  // PickFreePoint afterwards.
  EXPECT_EQ(group_.PickContainer(3, {7}, EconomyDataMode::kUsageValue, Fixed(0.5f)), &lone);
  EXPECT_EQ(lone.PickFreePoint(Fixed(0.5f)), nullptr);
}

TEST_F(LootPicking, AmongSeveralContainersEmptyOrUndefinedOnesAreSkipped) {
  WRLoot_Container& empty = group_.AddContainer(0);
  empty.definition = &definition_;
  WRLoot_Container& undefined = group_.AddContainer(1);
  AddPointAt(undefined, {1.0f, 0.0f, 0.0f});
  WRLoot_Container& good = group_.AddContainer(2);
  good.definition = &definition_;
  AddPointAt(good, {2.0f, 0.0f, 0.0f});
  // A low, a middle and a high draw must all end at the one usable container, wherever the search
  // begins.
  for (const float u : {0.0f, 0.4f, 0.99f})
    EXPECT_EQ(group_.PickContainer(3, {7}, EconomyDataMode::kUsageValue, Fixed(u)), &good) << u;
  // A group without containers gives null rather than drawing from an empty list.
  EXPECT_EQ(WRLoot_Group().PickContainer(3, {}, EconomyDataMode::kUsageValue, Fixed(0.0f)), nullptr);
}

TEST_F(LootPicking, TheFreePointWalkStartsAtTheDrawAndSkipsTakenAndInvalidPoints) {
  WRLoot_Container& container = group_.AddContainer(0);
  WRLoot_Point& first = AddPointAt(container, {0.0f, 0.0f, 0.0f});
  AddPointAt(container, {1.0f, 0.0f, 0.0f}, kLootPointMemory | kLootPointOccupied);
  AddPointAt(container, {2.0f, 0.0f, 0.0f}, kLootPointMemory | kLootPointTooClose);
  WRLoot_Point& last = AddPointAt(container, {3.0f, 0.0f, 0.0f});
  EXPECT_EQ(container.PickFreePoint(Fixed(0.375f)), &last);  // starts at 1, walks 1, 2, 3
  EXPECT_EQ(container.PickFreePoint(Fixed(0.0f)), &first);
  first.flags |= kLootPointOccupied;
  // Each of the four points now carries one blocking flag: occupied, too close or no surface. Any
  // one of them is enough, and the walk has to end with null once it has seen them all.
  last.flags |= kLootPointNoSurface;
  EXPECT_EQ(container.PickFreePoint(Fixed(0.0f)), nullptr);
}

TEST(LootContainerDefinition, AcceptanceDependsOnTheDataMode) {
  WRLoot_ContainerDef withTags;
  // Categories 2 and 5 leave a gap: 3 lies within the range from 2 to 5 but is not listed, so a
  // range check alone cannot accept it.
  withTags.AddCategory(2);
  withTags.AddCategory(5);
  withTags.AddTag(1);
  WRLoot_ContainerDef plain;
  plain.AddCategory(2);
  const WRLoot_ContainerDef none;
  struct Case {
    const char* what;
    const WRLoot_ContainerDef* definition;
    int32_t category;
    std::vector<int32_t> tags;
    bool usageValue;
    bool areaFlags;
  };
  // With usage values a missing restriction lets the item through: an item without category, or a
  // container that lists no categories or no tags. A tagged container still refuses an untagged
  // item. With area flags the category must be listed and an item's tag must be found in the
  // container, so here the untagged item passes and the tagged one fails at an untagged container.
  const Case cases[] = {
      {"listed category and tag", &withTags, 5, {1}, true, true},
      {"category in range but not listed", &withTags, 3, {1}, false, false},
      {"no category", &withTags, -1, {1}, true, false},
      {"untagged item, tagged container", &withTags, 2, {}, false, true},
      {"tagged item, untagged container", &plain, 2, {1}, true, false},
      {"wrong tag", &withTags, 2, {0}, false, false},
      {"no category at a definition without categories", &none, -1, {}, true, false},
      {"any category at a definition without categories", &none, 4, {}, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.definition->Accepts(c.category, c.tags, EconomyDataMode::kUsageValue), c.usageValue)
        << c.what;
    EXPECT_EQ(c.definition->Accepts(c.category, c.tags, EconomyDataMode::kAreaFlags), c.areaFlags)
        << c.what;
  }
}

TEST(LootContainerDefinition, ACategoryOrTagIsStoredOnceWithItsRange) {
  WRLoot_ContainerDef definition;
  EXPECT_TRUE(definition.AddCategory(4));
  EXPECT_FALSE(definition.AddCategory(4));
  EXPECT_TRUE(definition.AddCategory(1));
  // The list keeps the order of adding; only the range is ordered by value.
  EXPECT_EQ(definition.categories, (std::vector<int32_t>{4, 1}));
  EXPECT_EQ(definition.categoryRange.lowest, 1);
  EXPECT_EQ(definition.categoryRange.highest, 4);
  // A lowest of -1 marks a range to which nothing was added.
  EXPECT_EQ(definition.tagRange.lowest, -1);
}

// One group with two containers. The shelf lists its farther point first, so taking the first
// match and taking the nearest give different points.
class LootBooking : public ::testing::Test {
 protected:
  void SetUp() override {
    // This assignment replaces the whole group, so it has to come before the containers are added.
    group_ = GroupAt({0.0f, 0.0f, 0.0f}, 5.0f, 4.0f);
    WRLoot_Container& shelf = group_.AddContainer(0);
    near_ = &AddPointAt(shelf, {0.4f, 0.0f, 0.0f});
    nearer_ = &AddPointAt(shelf, {0.1f, 0.0f, 0.0f});
    WRLoot_Container& floor = group_.AddContainer(1);
    floorPoint_ = &AddPointAt(floor, {3.0f, 0.0f, 0.0f});
  }
  WRLoot_Group group_;
  WRLoot_Point* near_ = nullptr;
  WRLoot_Point* nearer_ = nullptr;
  WRLoot_Point* floorPoint_ = nullptr;
};

TEST_F(LootBooking, APlainContainerTakesItsFirstPointWithinHalfAMetre) {
  // Both shelf points lie within reach, at 0.4 and 0.1, and list order decides. The floor point at
  // 3.0 is too far, so its container books nothing.
  group_.OccupyAt({0.0f, 0.0f, 0.0f}, false);
  EXPECT_EQ(group_.lootCount, 1);
  EXPECT_TRUE(near_->flags & kLootPointOccupied);
  EXPECT_FALSE(nearer_->flags & kLootPointOccupied);
  EXPECT_EQ(group_.containers[0]->occupied, 1);
}

TEST_F(LootBooking, AContainerWithClosePointsTakesTheNearest) {
  group_.containers[0]->hasClosePoints = true;
  group_.OccupyAt({0.0f, 0.0f, 0.0f}, false);
  EXPECT_TRUE(nearer_->flags & kLootPointOccupied);
  EXPECT_FALSE(near_->flags & kLootPointOccupied);
  // Releasing searches by the same nearest rule as occupying, so it clears the flag of the point
  // that was booked.
  group_.ReleaseAt({0.0f, 0.0f, 0.0f}, false);
  EXPECT_FALSE(nearer_->flags & kLootPointOccupied);
}

TEST_F(LootBooking, FarFromEveryPointOnlyTheLootCountMoves) {
  // Inside the group's radius of 5, but 1.1 from the closest point, so the loot counts for the
  // group while no container books it.
  group_.OccupyAt({1.5f, 0.0f, 0.0f}, false);
  EXPECT_EQ(group_.lootCount, 1);
  EXPECT_EQ(group_.containers[0]->occupied + group_.containers[1]->occupied, 0);
  group_.OccupyAt({9.0f, 0.0f, 0.0f}, false);  // outside the radius
  EXPECT_EQ(group_.lootCount, 1);
}

TEST_F(LootBooking, ReleasingMoreThanOccupyingStopsAtZero) {
  group_.OccupyAt({3.0f, 0.0f, 0.0f}, false);
  // One booking and three releases: neither the group's count nor the container's may go below
  // zero.
  for (int i = 0; i < 3; ++i) group_.ReleaseAt({3.0f, 0.0f, 0.0f}, false);
  EXPECT_EQ(group_.lootCount, 0);
  EXPECT_EQ(group_.containers[1]->occupied, 0);
  EXPECT_FALSE(floorPoint_->flags & kLootPointOccupied);
}

TEST_F(LootBooking, PropagationReachesLinkedGroupsOneLevelDeep) {
  WRLoot_Group linked = GroupAt({3.0f, 0.0f, 0.0f}, 1.0f, 2.0f);
  WRLoot_Point& linkedPoint = AddPointAt(linked.AddContainer(0), {3.1f, 0.0f, 0.0f});
  // It has the same cylinder as the linked group and so contains the position too. Its count of 0
  // therefore shows the depth limit and not a miss. The limit also ends the walk when two groups
  // link to each other.
  WRLoot_Group beyond = GroupAt({3.0f, 0.0f, 0.0f}, 1.0f, 2.0f);
  linked.links.push_back(&beyond);
  group_.links.push_back(&linked);
  group_.OccupyAt({3.0f, 0.0f, 0.0f}, true);
  EXPECT_TRUE(floorPoint_->flags & kLootPointOccupied);
  EXPECT_TRUE(linkedPoint.flags & kLootPointOccupied);
  EXPECT_EQ(linked.lootCount, 1);
  EXPECT_EQ(beyond.lootCount, 0);
  // Release has to propagate just like the booking did, or the linked group would keep a point and
  // a count for loot that is gone.
  group_.ReleaseAt({3.0f, 0.0f, 0.0f}, true);
  EXPECT_FALSE(linkedPoint.flags & kLootPointOccupied);
  EXPECT_EQ(linked.lootCount, 0);
}

TEST(LootGroupFinalizing, TheCylinderIsTheBoxOfThePointsWithTheMarginsOfItsRadius) {
  WRLoot_Group group;
  WRLoot_Container& container = group.AddContainer(0);
  AddPointAt(container, {0.0f, 1.0f, 0.0f});
  AddPointAt(container, {6.0f, 3.0f, 0.0f});
  group.Finalize();
  // The points span x 0 to 6, which puts both the centre and the radius at 3.
  EXPECT_FLOAT_EQ(group.position.x, 3.0f);
  EXPECT_FLOAT_EQ(group.radius, 3.0f);
  // Radius 3 lies halfway between the rows 2 (0.3, 1) and 4 (0.5, 2).
  EXPECT_FLOAT_EQ(group.Bottom(), 1.0f - 0.4f);
  EXPECT_FLOAT_EQ(group.Top(), 3.0f + 1.5f);
  EXPECT_FALSE(group.hasClosePoints);
}

TEST(LootGroupFinalizing, AGroupWithinSevenTenthsOfAMetreGetsHalfAMetreRadius) {
  WRLoot_Group group;
  WRLoot_Container& container = group.AddContainer(0);
  AddPointAt(container, {-0.5f, 0.0f, -0.5f});
  AddPointAt(container, {0.5f, 0.0f, 0.5f});  // squared distance 0.5 from the centre
  group.Finalize();
  // The corners are about 0.707 from the centre, yet the radius becomes 0.5, so a finalized radius
  // need not reach the farthest point.
  EXPECT_FLOAT_EQ(group.radius, 0.5f);
  // Radius 0.5 is the table's row itself.
  EXPECT_FLOAT_EQ(group.Bottom(), -0.2f);
  EXPECT_FLOAT_EQ(group.Top(), 0.5f);
}

TEST(LootGroupFinalizing, AGroupOfSixtyFourMetresOrMoreKeepsItsHeight) {
  WRLoot_Group group;
  WRLoot_Container& container = group.AddContainer(0);
  AddPointAt(container, {0.0f, 0.0f, 0.0f});
  AddPointAt(container, {200.0f, 2.0f, 0.0f});
  group.Finalize();
  // The points span x 0 to 200, a radius of 100, so no margins are added and the height stays 2 -
  // 0 = 2.
  EXPECT_FLOAT_EQ(group.height, 2.0f);
}

TEST(LootGroupFinalizing, CloseValidMemoryPointsMarkTheirContainerAndGroup) {
  WRLoot_Group group;
  // Containers are held by pointer, so this reference survives the adding of further ones.
  WRLoot_Container& apart = group.AddContainer(0);
  AddPointAt(apart, {0.0f, 0.0f, 0.0f});
  AddPointAt(apart, {1.0f, 0.0f, 0.0f});
  WRLoot_Container& invalidClose = group.AddContainer(1);
  AddPointAt(invalidClose, {5.0f, 0.0f, 0.0f});
  AddPointAt(invalidClose, {5.1f, 0.0f, 0.0f}, kLootPointMemory | kLootPointNoSurface);
  WRLoot_Container& proxyClose = group.AddContainer(2);
  AddPointAt(proxyClose, {8.0f, 0.0f, 0.0f});
  AddPointAt(proxyClose, {8.1f, 0.0f, 0.0f}, 0);  // a later proxy does not count
  group.Finalize();
  EXPECT_FALSE(group.hasClosePoints);
  WRLoot_Container& close = group.AddContainer(3);
  // The earlier point of a close pair may be a proxy; the later one, 0.3 away, is a valid memory
  // point and that is enough.
  AddPointAt(close, {2.0f, 0.0f, 0.0f}, 0);
  AddPointAt(close, {2.3f, 0.0f, 0.0f});
  // Finalize may run again after points were added, and one marked container marks the group.
  group.Finalize();
  EXPECT_TRUE(close.hasClosePoints);
  EXPECT_FALSE(apart.hasClosePoints);
  EXPECT_TRUE(group.hasClosePoints);
}

class LootManagerGroups : public ::testing::Test {
 protected:
  WRLoot_Group& Static(const Vector3& at, float radius, const char* name) {
    // The group keeps only an index into the manager's name table; binding later matches it to a
    // definition through that name.
    auto group = std::make_unique<WRLoot_Group>(loot_.GroupNames().FindOrAddIndex(name));
    group->position = at;
    group->radius = radius;
    return loot_.AddStaticGroup(std::move(group));
  }
  WRLoot loot_{1000.0f};
};

TEST_F(LootManagerGroups, StaticGroupsAreFoundBeforeDynamicOnesInListOrder) {
  WRLoot_Group& first = Static({10.0f, 0.0f, 10.0f}, 3.0f, "House");
  Static({11.0f, 0.0f, 10.0f}, 3.0f, "Shed");
  auto moving = std::make_unique<WRLoot_Group>();
  moving->position = {50.0f, 0.0f, 50.0f};
  moving->radius = 2.0f;
  WRLoot_Group& dynamic = loot_.AddDynamicGroup(std::move(moving));
  // This dynamic group also covers the place of House and Shed, so the look-up there shows that
  // static groups go first.
  auto over = std::make_unique<WRLoot_Group>();
  over->position = {10.0f, 0.0f, 10.0f};
  over->radius = 9.0f;
  loot_.AddDynamicGroup(std::move(over));
  // The position is the very centre of Shed and 1 from that of House. The first in the list wins,
  // not the nearest.
  EXPECT_EQ(loot_.FindGroupAt({11.0f, 0.0f, 10.0f}), &first);
  EXPECT_EQ(loot_.FindGroupAt({50.0f, 0.5f, 51.0f}), &dynamic);
  EXPECT_EQ(loot_.FindGroupAt({300.0f, 0.0f, 0.0f}), nullptr);
  // The manager owned the group, so the reference must not be used after this.
  EXPECT_TRUE(loot_.RemoveDynamicGroup(&dynamic));
  EXPECT_EQ(loot_.DynamicGroups().size(), 1u);
  EXPECT_EQ(loot_.FindGroupAt({50.0f, 0.5f, 51.0f}), nullptr);
  // A group added after a look-up is found too.
  WRLoot_Group& later = Static({200.0f, 0.0f, 200.0f}, 1.0f, "Barn");
  EXPECT_EQ(loot_.FindGroupAt({200.5f, 0.0f, 200.0f}), &later);
}

TEST_F(LootManagerGroups, BindingGoesThroughTheLocationsOfTheGroupsDefinition) {
  WRLoot_GroupDef& definition = loot_.AddGroupDef("House", 7);
  definition.usageFlags = 0x4;
  auto shelfDef = std::make_unique<WRLoot_ContainerDef>();
  shelfDef->lootmax = 3;
  shelfDef->AddCategory(2);
  auto location = std::make_unique<WRLoot_Location>();
  location->name = "shelf";
  // The definition owns its location, and the location points back without owning; it is this
  // pointer that leads a group's container to its definition.
  location->container = shelfDef.get();
  shelfDef->locations.push_back(std::move(location));
  // Taken before the move below empties shelfDef; the object itself stays where it is.
  WRLoot_ContainerDef* const shelf = shelfDef.get();
  definition.containers.push_back(std::move(shelfDef));
  // The container is pushed in directly, so the group definition's own category range has to be
  // widened by hand.
  definition.categoryRange.Widen(2);

  WRLoot_Group& house = Static({1.0f, 0.0f, 1.0f}, 2.0f, "House");
  house.usageFlags = 0x1;
  WRLoot_Container& onShelf = house.AddContainer(loot_.LocationNames().FindOrAddIndex("shelf"));
  AddPointAt(onShelf, {1.0f, 0.0f, 1.0f});
  WRLoot_Container& unknown = house.AddContainer(loot_.LocationNames().FindOrAddIndex("attic"));
  WRLoot_Group& shed = Static({9.0f, 0.0f, 9.0f}, 2.0f, "Shed");

  loot_.SetDataMode(EconomyDataMode::kUsageValue);
  loot_.BindDefinitions();
  EXPECT_EQ(house.definition, &definition);
  EXPECT_EQ(house.slots, 7);
  // The definition's flags are merged into the group's own: 0x1 | 0x4 = 0x5.
  EXPECT_EQ(house.usageFlags, 0x5);
  EXPECT_EQ(onShelf.definition, shelf);
  EXPECT_EQ(onShelf.lootmax, 3);
  // No location of the definition is called attic, so this container stays unbound although its
  // group is bound.
  EXPECT_EQ(unknown.definition, nullptr);
  EXPECT_EQ(shed.definition, nullptr);
  EXPECT_TRUE(WRLoot::IsAbandoned(shed));
  EXPECT_FALSE(WRLoot::IsAbandoned(house));

  LootCategoryCount count;
  // Only the shelf accepts category 2. The unbound attic container and the unbound Shed add
  // nothing to the counts.
  EXPECT_TRUE(loot_.CountGroupsWithCategory(2, count));
  EXPECT_EQ(count.groups, 1);
  EXPECT_EQ(count.containers, 1);
  EXPECT_EQ(count.points, 1);
  EXPECT_FALSE(loot_.CountGroupsWithCategory(3, count));

  // Changed on purpose: collecting the statistics also sets the slots back to the definition's 7.
  house.slots = 1;
  loot_.CollectDefinitionStatistics();
  EXPECT_EQ(definition.instances, 1);
  // Unbound containers count here too, so shelf and attic make 2.
  EXPECT_EQ(definition.lastContainers, 2);
  EXPECT_EQ(definition.sumMemoryPoints, 1);
  EXPECT_EQ(house.slots, 7);
}

TEST_F(LootManagerGroups, NameTableEntriesOutsideTheTableAreNone) {
  loot_.GroupNames().FindOrAdd("House");
  // The table holds one name, so 0 is the only valid index and both neighbours give null instead
  // of reading outside.
  EXPECT_EQ(WRLoot::Entry(loot_.GroupNames(), -1), nullptr);
  EXPECT_EQ(WRLoot::Entry(loot_.GroupNames(), 1), nullptr);
  ASSERT_NE(WRLoot::Entry(loot_.GroupNames(), 0), nullptr);
  EXPECT_EQ(*WRLoot::Entry(loot_.GroupNames(), 0), "House");
}

}  // namespace
