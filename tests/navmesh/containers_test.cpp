#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "navmesh/open_address_map.h"
#include "src/script/compiler/script_utilities.h"
#include "navmesh/tracker_array.h"
#include "navmesh/transform_math.h"

namespace {

TEST(IntHashMapTest, GrowsOnTheFifthKeyAndReusesDeletedSlots) {
  zrn::IntHashMap<uint32_t, int> map;
  for (uint32_t key = 1; key <= 4; ++key) ASSERT_TRUE(map.Insert(key, static_cast<int>(key) * 10));
  EXPECT_EQ(map.Capacity(), 8u);
  ASSERT_TRUE(map.Insert(5, 50));
  EXPECT_EQ(map.Capacity(), 16u);
  EXPECT_EQ(map.Used(), 5u);

  EXPECT_FALSE(map.Insert(3, 99));
  EXPECT_EQ(*map.Find(3), 30);

  ASSERT_TRUE(map.Remove(3));
  EXPECT_EQ(map.Find(3), nullptr);
  EXPECT_EQ(map.Deleted(), 1u);
  ASSERT_TRUE(map.Insert(3, 31));
  EXPECT_EQ(map.Deleted(), 0u);
  EXPECT_EQ(map.Used(), 5u);
  EXPECT_EQ(*map.Find(3), 31);
  EXPECT_FALSE(map.Remove(77));
}

TEST(IntHashMapTest, KeysPastADeletedSlotOfTheirChainStayFoundAndUnique) {
  // Keys 0, 8 and 16 share the first slot of a capacity-8 table.
  zrn::IntHashMap<uint64_t, std::unique_ptr<int>> map;
  ASSERT_TRUE(map.Insert(0, std::make_unique<int>(0)));
  ASSERT_TRUE(map.Insert(8, std::make_unique<int>(8)));
  ASSERT_TRUE(map.Insert(16, std::make_unique<int>(16)));
  ASSERT_EQ(map.Capacity(), 8u);
  ASSERT_TRUE(map.Remove(0));
  ASSERT_NE(map.Find(16), nullptr);
  EXPECT_EQ(**map.Find(16), 16);
  EXPECT_FALSE(map.Insert(16, std::make_unique<int>(-1)));
  EXPECT_EQ(**map.Find(16), 16);
  // The probe uses the low 32 bits of a 64-bit key.
  ASSERT_TRUE(map.Insert(uint64_t{1} << 32, std::make_unique<int>(7)));
  EXPECT_EQ(**map.Find(uint64_t{1} << 32), 7);
}

TEST(FilterNameMapTest, HashesByThirtySevenAndFindsByText) {
  EXPECT_EQ(zrn::NameKeyHash::Hash("ab"), 97u * 37u + 98u);
  zrn::FilterNameMap<int> map;
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(map.Insert("filter" + std::to_string(i), i));
  EXPECT_EQ(map.Capacity(), 256u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(*map.Find("filter" + std::to_string(i)), i);
  EXPECT_EQ(map.Find("filter100"), nullptr);
  EXPECT_FALSE(map.Insert("filter7", -1));
}

TEST(SortedArraySearchTest, TheSharedSearchGivesTheInsertionIndexTheGraphExpects) {
  const uint32_t tiles[] = {1, 3, 7};
  struct Case {
    uint32_t value;
    bool found;
    uint32_t index;
  };
  const Case cases[] = {{5, false, 2}, {9, false, 3}, {0, false, 0}, {3, true, 1}, {7, true, 2}};
  for (const Case& c : cases) {
    uint32_t index = 99;
    EXPECT_EQ(zrn::SortedArrayFindIndex(tiles, 3, c.value, index), c.found) << c.value;
    EXPECT_EQ(index, c.index) << c.value;
  }
  uint32_t index = 99;
  EXPECT_FALSE(zrn::SortedArrayFindIndex(tiles, 0, 4, index));
  EXPECT_EQ(index, 0u);
}

TEST(TransformMathTest, ComposesFirstThroughBThenThroughA) {
  // a: a quarter turn about y (x -> -z) moved by (10, 0, 0); b: moved by (1, 2, 3).
  const zrn::Transform3x4 a{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {10, 0, 0}};
  const zrn::Transform3x4 b{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2, 3}};
  zrn::Transform3x4 out;
  zrn::TransformMultiply(out, a, b);
  // The origin goes to (1, 2, 3) through b, then to (13, 2, -1) through a.
  EXPECT_FLOAT_EQ(out.position.x, 13.0f);
  EXPECT_FLOAT_EQ(out.position.y, 2.0f);
  EXPECT_FLOAT_EQ(out.position.z, -1.0f);
  EXPECT_FLOAT_EQ(out.rows[0].z, -1.0f);

  zrn::Transform3x4 inPlace = b;
  zrn::TransformMultiply(inPlace, a, inPlace);
  EXPECT_FLOAT_EQ(inPlace.position.x, 13.0f);
  EXPECT_FLOAT_EQ(inPlace.position.z, -1.0f);
  EXPECT_FLOAT_EQ(inPlace.rows[2].x, 1.0f);

  EXPECT_FLOAT_EQ(zrn::LengthSq(Vector3(1, 2, 3)), 14.0f);
}

}  // namespace

namespace {

// Objects laid out in one array so their addresses are ordered.
struct TrackedObjects {
  zrn::WeakPtrBase objects[4];
  std::vector<std::unique_ptr<zrn::WeakPtrTracker>> trackers;
  std::vector<const zrn::WeakPtrTracker*> sorted;

  TrackedObjects() {
    for (zrn::WeakPtrBase& object : objects) trackers.push_back(std::make_unique<zrn::WeakPtrTracker>(&object));
    // The first three objects are in the array; the fourth lies past its end.
    for (int i = 0; i < 3; ++i) sorted.push_back(trackers[static_cast<size_t>(i)].get());
  }
};

TEST(TrackerArrayFindTest, FindsOnlyTheSameTrackerInsideTheRange) {
  TrackedObjects fixture;
  const auto find = [&](const zrn::WeakPtrTracker* tracker) {
    return zrn::TrackerArrayFind(fixture.sorted.data(), static_cast<uint32_t>(fixture.sorted.size()), tracker);
  };
  EXPECT_EQ(find(fixture.sorted[0]), 0);
  EXPECT_EQ(find(fixture.sorted[1]), 1);
  EXPECT_EQ(find(fixture.sorted[2]), 2);
  // Past the last element's object.
  EXPECT_EQ(find(fixture.trackers[3].get()), -1);
  // Another tracker of an object in the array is not that object's entry.
  zrn::WeakPtrTracker other(&fixture.objects[1]);
  EXPECT_EQ(find(&other), -1);
  EXPECT_EQ(zrn::TrackerArrayFind(fixture.sorted.data(), 0, fixture.sorted[0]), -1);
}

}  // namespace
