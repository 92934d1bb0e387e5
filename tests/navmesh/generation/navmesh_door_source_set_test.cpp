// The door set of one object: records by source index in an open-addressing
// table, each door's components sorted and once.

#include "navmesh/generation/navmesh_door_source_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace navmesh_door_source_set_test {

TEST(NavMeshDoorSourceSetTest, ComponentsOfOneSourceGatherSortedAndOnce) {
  zrn::NavMeshDoorSourceSet doors;
  doors.Insert(7, 0.25f, false, 9);
  for (const int32_t component : {3, 9, 5, 3}) {
    zrn::NavMeshDoorSourceRecord* const record = doors.Find(7);
    ASSERT_NE(record, nullptr);
    zrn::NavMeshDoorSourceSet::AddComponent(*record, component);
  }
  EXPECT_EQ(doors.Find(7)->components, (std::vector<int32_t>{3, 5, 9}));
  EXPECT_FLOAT_EQ(doors.Find(7)->phase, 0.25f);
  EXPECT_TRUE(doors.HoldsComponent(5));
  EXPECT_FALSE(doors.HoldsComponent(4));
  // A second insert of a held key only adds its component.
  doors.Insert(7, 0.9f, true, 4);
  EXPECT_EQ(doors.Count(), 1);
  EXPECT_EQ(doors.Find(7)->components, (std::vector<int32_t>{3, 4, 5, 9}));
  EXPECT_FLOAT_EQ(doors.Find(7)->phase, 0.25f);
  EXPECT_EQ(doors.Find(8), nullptr);
}

// Keys that share a start slot, a table that grows past half full, and
// removed keys whose slots are reused: every live key is still found.
TEST(NavMeshDoorSourceSetTest, GrowthAndRemovalKeepEveryLiveKeyFound) {
  zrn::NavMeshDoorSourceSet doors;
  for (int32_t key = 0; key < 40; ++key) doors.Insert(key * 8, 0.0f, false, key);
  EXPECT_EQ(doors.Count(), 40);
  EXPECT_GE(doors.TableSize(), 80);
  for (int32_t key = 0; key < 40; key += 2) EXPECT_TRUE(doors.Remove(key * 8));
  EXPECT_FALSE(doors.Remove(0));
  for (int32_t key = 0; key < 40; ++key) {
    zrn::NavMeshDoorSourceRecord* const record = doors.Find(key * 8);
    if (key % 2 == 0) {
      EXPECT_EQ(record, nullptr) << key;
    } else {
      ASSERT_NE(record, nullptr) << key;
      EXPECT_EQ(record->components, (std::vector<int32_t>{key}));
    }
  }
  for (int32_t key = 1001; key < 1120; key += 2) doors.Insert(key, 1.0f, true, key);
  int32_t visited = 0;
  doors.ForEach([&](const zrn::NavMeshDoorSourceRecord&) { ++visited; });
  EXPECT_EQ(visited, 80);
  EXPECT_NE(doors.Find(1119), nullptr);
  EXPECT_NE(doors.Find(8), nullptr);
}

}  // namespace navmesh_door_source_set_test
