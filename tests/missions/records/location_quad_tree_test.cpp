/*
 * Checks a quad tree that files locations under whole-number cells, both through its queries and
 * through the raw slots of its index. The fixture reads two location types from a small
 * configuration, and its helper adds a location and expects the tree to take it. Some tests pin
 * down how blocks grow and split, others which cells are accepted, how strict the limits are and
 * which location wins a tie. The last two compare the searches with plain scans over pseudo-random
 * points. Search limits are squared distances measured on x and z.
 */
#include "missions/records/location_quad_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "config/global_config.h"
#include "tests/missions/records/archive_text_support.h"

namespace location_quad_tree_test {

// Hill inherits every value from Name, so the two types differ only in which class they were read
// from. A search that tells them apart must compare the types themselves, not their properties.
constexpr const char* kTypes = R"(
class CfgLocationTypes {
  class Name { drawStyle = "name"; texture = ""; color[] = {1, 1, 1, 1}; size = 0; shadow = 0; font = ""; textSize = 0; };
  class Hill : Name {};
};
)";

class LocationQuadTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration has to be in place before the bank is asked for a type, because the types
    // are read from its classes.
    vorn::test::UseConfig(kTypes);
    name = GLocationTypeBank().FindOrLoad("Name");
    hill = GLocationTypeBank().FindOrLoad("Hill");
  }
  void TearDown() override {
    // The tree lets go of its locations first, then the fixture drops its own type references, and
    // the configuration is cleared last.
    tree.Clear();
    name.Free();
    hill.Free();
    GlobalConfig().Clear();
  }

  // Adds a location and hands back a second reference to it, so that a test can compare pointers
  // with what a search returns. A null type stands for Name. The height is 7 while the searches
  // are centred at other heights, which shows that height does not count.
  Ref<Location> Put(float x, float z, const Ref<LocationType>& type = Ref<LocationType>()) {
    Ref<Location> location(new Location(type.IsNull() ? name : type, Vector3(x, 7, z), 0, 0));
    EXPECT_TRUE(tree.Add(location));
    return location;
  }

  LocationQuadTree tree;
  Ref<LocationType> name;
  Ref<LocationType> hill;
};

TEST_F(LocationQuadTreeTest, LocationsOfOneCellShareItsItemAndAreNumberedInOrder) {
  const Ref<Location> first = Put(10.2f, 20.4f);
  // 9.6 rounds to 10, and 19.5 is a tie that goes to the even 20, so this lands in cell (10, 20)
  // like the first location.
  const Ref<Location> second = Put(9.6f, 19.5f);
  EXPECT_EQ(first->id, 0);
  EXPECT_EQ(second->id, 1);
  EXPECT_EQ(tree.FindByCell(10, 20, 0), first.Get());
  // The lookup rounds its coordinates as well: 9.9 and 20.1 lead to cell (10, 20). The last
  // argument is the location's number within the cell.
  EXPECT_EQ(tree.FindByCell(9.9f, 20.1f, 1), second.Get());
  // Outside the cell's list, an empty cell, a cell outside the index.
  EXPECT_EQ(tree.FindByCell(10, 20, 2), nullptr);
  EXPECT_EQ(tree.FindByCell(10, 20, -1), nullptr);
  EXPECT_EQ(tree.FindByCell(11, 20, 0), nullptr);
  EXPECT_EQ(tree.FindByCell(-10, 20, 0), nullptr);
  EXPECT_EQ(tree.FindByCell(1.0e12f, 20, 0), nullptr);
}

TEST_F(LocationQuadTreeTest, CellsAreTheNearestIntegersTiesToEven) {
  const Ref<Location> low = Put(2.5f, 0);
  const Ref<Location> high = Put(3.5f, 0);
  // 2.5 and 3.5 both lie next to 3, yet each goes to its even neighbour, 2 and 4, which leaves
  // cell 3 empty.
  EXPECT_EQ(tree.FindByCell(2, 0, 0), low.Get());
  EXPECT_EQ(tree.FindByCell(4, 0, 0), high.Get());
  EXPECT_EQ(tree.FindByCell(3, 0, 0), nullptr);
  EXPECT_EQ(LocationCellOf(-0.5f), 0);
  EXPECT_EQ(LocationCellOf(1.5f), 2);
}

TEST_F(LocationQuadTreeTest, GrowsByNewRootBlocksTakingTheOldRootAsTheirFirstChild) {
  Put(0, 0);
  // A single cell at the origin needs no block at all: slot 0 holds the item itself.
  EXPECT_EQ(tree.Depth(), 0);
  ASSERT_NE(tree.ItemOfSlot(0), nullptr);
  // Cell 5 needs a square of side 8, which is 2 to the power 3, hence the depth of 3.
  Put(5, 3);
  EXPECT_EQ(tree.Depth(), 3);
  const auto slots = tree.Slots();
  // One root slot and three blocks of four children make 13.
  ASSERT_EQ(slots.size(), 13u);
  const int32_t root = slots[0];
  // A child's number is twice the x half plus the z half. In the square of side 8, x = 5 is in the
  // upper half and z = 3 in the lower, which gives child 2. The item stays at this level because
  // nothing else shares its square.
  const LocationsItem* placed = tree.ItemOfSlot(root + 2);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->x, 5);
  EXPECT_EQ(placed->z, 3);
  // The old origin leaf is reached through first children: the root block leads to child0, that
  // one to child00, and the first slot of that block holds the item.
  const int32_t child0 = slots[static_cast<size_t>(root)];
  const int32_t child00 = slots[static_cast<size_t>(child0)];
  const LocationsItem* origin = tree.ItemOfSlot(child00);
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->x, 0);
  EXPECT_EQ(origin->z, 0);
  // A slot with nothing below it holds -1.
  for (int32_t child = 1; child < 4; ++child) EXPECT_EQ(slots[static_cast<size_t>(child0 + child)], -1);
}

TEST_F(LocationQuadTreeTest, ASecondCellSplitsTheLeafUntilTheyPart) {
  Put(5, 3);
  EXPECT_EQ(tree.Depth(), 3);
  // Cell (4, 3) falls in the same square of side 4 as (5, 3), so the leaf becomes a block. The
  // root already covers both cells and the depth stays 3.
  Put(4, 3);
  EXPECT_EQ(tree.Depth(), 3);
  // The leaf was child 2 of the root (side 4); its square splits into
  // sides 2, then 1, where the two cells part.
  const int32_t leaf = tree.Slots()[0] + 2;
  const int32_t sideTwo = tree.Slots()[static_cast<size_t>(leaf)];
  ASSERT_GE(sideTwo, 0);
  // Within x 4 to 7 and z 0 to 3, both cells lie in the lower x half and the upper z half, which
  // is child 1.
  const int32_t slot = sideTwo + 1;
  const int32_t last = tree.Slots()[static_cast<size_t>(slot)];
  ASSERT_GE(last, 0);
  // In the square of side 2 both have the upper z. x = 4 is in the lower half, giving child 1, and
  // x = 5 in the upper half, giving child 3.
  EXPECT_EQ(tree.ItemOfSlot(last + 1)->x, 4);
  EXPECT_EQ(tree.ItemOfSlot(last + 3)->x, 5);
  EXPECT_EQ(tree.FindByCell(4, 3, 0)->position.x, 4);
  EXPECT_EQ(tree.FindByCell(5, 3, 0)->position.x, 5);
}

TEST_F(LocationQuadTreeTest, CellsOutsideTheIndexAreLeftOut) {
  // -0.6 rounds to cell -1, and 1.0737418e9f is exactly 2 to the power 30 as a float, the first
  // cell past the end. NaN and infinity have no cell.
  for (const Vector3 at : {Vector3(-1, 0, 3), Vector3(3, 0, -0.6f), Vector3(1.0737418e9f, 0, 0),
                           Vector3(NAN, 0, 0), Vector3(3, 0, INFINITY)}) {
    Ref<Location> location(new Location(name, at, 0, 0));
    EXPECT_FALSE(tree.Add(location));
  }
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_EQ(tree.FindNearest(Vector3(0, 0, 0), nullptr, 1e30f), nullptr);
  // The highest cell the index takes.
  const Ref<Location> far = Put(1.0737417e9f, 0);
  // The cell lies between 2 to the power 29 and 2 to the power 30, so 30 levels are needed to
  // reach it.
  EXPECT_EQ(tree.Depth(), 30);
  EXPECT_EQ(tree.FindByCell(far->position.x, 0, 0), far.Get());
}

TEST_F(LocationQuadTreeTest, NearestIsStrictlyNearerThanTheLimitAndTheFirstMetWinsATie) {
  const Ref<Location> west = Put(97, 100);
  const Ref<Location> east = Put(103, 100);
  // Both locations are 3 away on x, a squared distance of 9. The height of 500 would put them far
  // beyond the limit of 9.01 if it were counted.
  const Vector3 center(100, 500, 100);
  EXPECT_EQ(tree.FindNearest(center, nullptr, 9.0f), nullptr);
  // Equal distances: the west cell is met first (child order 0 to 3).
  EXPECT_EQ(tree.FindNearest(center, nullptr, 9.01f), west.Get());
  EXPECT_EQ(tree.FindNearest(center, name.Get(), 1e30f), west.Get());
  EXPECT_EQ(tree.FindNearest(center, hill.Get(), 1e30f), nullptr);
  // One step away on both axes gives a squared distance of 2, nearer than the 9 of the other two.
  const Ref<Location> top = Put(101, 101, hill);
  EXPECT_EQ(tree.FindNearest(center, hill.Get(), 1e30f), top.Get());
  EXPECT_EQ(tree.FindNearest(center, nullptr, 1e30f), top.Get());
}

TEST_F(LocationQuadTreeTest, RadiusFindsEveryLocationOfTheTypesInTheCircle) {
  const Ref<Location> a = Put(50, 50);
  const Ref<Location> b = Put(50.2f, 49.9f);
  const Ref<Location> top = Put(52, 50, hill);
  Put(70, 50);
  const Ref<LocationType> names[] = {name};
  // The limit is squared here too: 100 means a radius of 10, so the location 20 away, at 400,
  // stays out.
  const auto found = tree.FindInRadius(Vector3(50, 0, 50), names, 100.0f);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], a.Get());
  EXPECT_EQ(found[1], b.Get());
  // A null entry in the list does no harm and the types may come in any order. An empty list, in
  // contrast, matches nothing.
  const Ref<LocationType> both[] = {Ref<LocationType>(), hill, name};
  EXPECT_EQ(tree.FindInRadius(Vector3(50, 0, 50), both, 100.0f).size(), 3u);
  EXPECT_TRUE(tree.FindInRadius(Vector3(50, 0, 50), {}, 100.0f).empty());
  // Strictly within: the distance 2 itself is out.
  const Ref<LocationType> hills[] = {hill};
  EXPECT_TRUE(tree.FindInRadius(Vector3(50, 0, 50), hills, 4.0f).empty());
}

TEST_F(LocationQuadTreeTest, SpeechSearchSkipsLocationsWithoutWords) {
  Put(10, 10);
  Put(40, 40);
  EXPECT_EQ(tree.FindNearestWithSpeech(Vector3(10, 0, 10), 1e30f), nullptr);
  // The words are added before the location goes into the tree. It rounds to cell (40, 40), behind
  // the silent location already there, so the search has to look past the first entry of a cell.
  Ref<Location> spoken(new Location(name, Vector3(40.2f, 0, 40.1f), 0, 0));
  spoken->speech.push_back("Hill");
  ASSERT_TRUE(tree.Add(spoken));
  Ref<Location> alsoSpoken(new Location(name, Vector3(80, 0, 80), 0, 0));
  alsoSpoken->speech.push_back("Far");
  ASSERT_TRUE(tree.Add(alsoSpoken));
  // The spoken one shares its cell with a silent one.
  EXPECT_EQ(spoken->id, 1);
  EXPECT_EQ(tree.FindNearestWithSpeech(Vector3(10, 0, 10), 1e30f), spoken.Get());
  EXPECT_EQ(tree.FindNearestWithSpeech(Vector3(79, 0, 79), 1e30f), alsoSpoken.Get());
  // The nearest spoken location is about 30 away on each axis, a squared distance near 1818, well
  // over 100.
  EXPECT_EQ(tree.FindNearestWithSpeech(Vector3(10, 0, 10), 100.0f), nullptr);
}

TEST_F(LocationQuadTreeTest, TiesGoToTheLocationTheWalkMeetsFirst) {
  // Whole-metre points, so that many lie at one distance from a centre.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> coordinate(0, 40);
  for (int i = 0; i < 300; ++i) Put(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)));
  for (int q = 0; q < 200; ++q) {
    const Vector3 center(static_cast<float>(coordinate(random)), 0, static_cast<float>(coordinate(random)));
    const Location* expected = nullptr;
    float best = 1e30f;
    // The reference answer comes from the tree's own walk with no square rejected, and the strict
    // comparison keeps the first location met at the best distance. The searches may skip squares,
    // but must not change that winner.
    tree.ForEachCell([](const LocationQuadTree::Square&) { return true; },
                     [&](const LocationsItem& item) {
                       for (const Ref<Location>& location : item.locations) {
                         const float dx = location->position.x - center.x;
                         const float dz = location->position.z - center.z;
                         if (dx * dx + dz * dz < best) {
                           best = dx * dx + dz * dz;
                           expected = location.Get();
                         }
                       }
                       return false;
                     });
    EXPECT_EQ(tree.FindNearest(center, nullptr, 1e30f), expected) << center.x << ", " << center.z;
    // Squared distances between whole-number points are whole, so adding 0.5 admits the best
    // distance and nothing farther. With the limit at the best distance itself, nothing is left.
    EXPECT_EQ(tree.FindNearest(center, name.Get(), best + 0.5f), expected);
    EXPECT_EQ(tree.FindNearest(center, nullptr, best), nullptr);
  }
}

TEST_F(LocationQuadTreeTest, QueriesAgreeWithAScanOverScatteredLocations) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(0, 2000);
  std::vector<Ref<Location>> all;
  for (int i = 0; i < 500; ++i) all.push_back(Put(coordinate(random), coordinate(random), i % 3 == 0 ? hill : name));
  const Ref<LocationType> hills[] = {hill};
  for (int q = 0; q < 200; ++q) {
    const Vector3 center(coordinate(random), 0, coordinate(random));
    const float limit = 150.0f * 150.0f;
    Location* expected = nullptr;
    float best = limit;
    size_t inRadius = 0;
    for (const Ref<Location>& location : all) {
      const float dx = location->position.x - center.x;
      const float dz = location->position.z - center.z;
      const float d = dx * dx + dz * dz;
      if (d < best) {
        best = d;
        expected = location.Get();
      }
      if (location->type == hill && d < limit) ++inRadius;
    }
    Location* const nearest = tree.FindNearest(center, nullptr, limit);
    if (expected == nullptr) {
      EXPECT_EQ(nearest, nullptr);
    } else {
      ASSERT_NE(nearest, nullptr);
      const float dx = nearest->position.x - center.x;
      const float dz = nearest->position.z - center.z;
      // Distances are compared, not pointers: the scan goes by insertion and the tree by cell, so
      // at equal distances they may choose different locations. Exact equality works because both
      // sides use the same float expression.
      EXPECT_EQ(dx * dx + dz * dz, best);
    }
    EXPECT_EQ(tree.FindInRadius(center, hills, limit).size(), inRadius);
  }
  tree.Clear();
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_EQ(tree.Depth(), 0);
  // The tree no longer holds them.
  EXPECT_EQ(all.front()->RefCounter(), 1);
}

}  // namespace location_quad_tree_test
