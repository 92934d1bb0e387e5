// The point tree (quadratic split, removal with reinsertion, the square
// query) and the registry that files object records in three trees and two
// lists by their object's kind and placement flag.

#include "network/server/object_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "support/replicated_test_object.h"

namespace object_registry_test {

using vorn::test::ReplicatedTestObject;
using Filing = NetworkObjectInfo::Filing;

// Ids run from 1 while indexes run from 0, so records[i] has id i + 1. The records have no object
// set, which is enough for the tree tests, where the caller gives the coordinates.
std::vector<Ref<NetworkObjectInfo>> MakeRecords(size_t count) {
  std::vector<Ref<NetworkObjectInfo>> records;
  for (size_t i = 0; i < count; ++i) {
    records.emplace_back(new NetworkObjectInfo);
    records.back()->id = NetworkId(2, static_cast<int64_t>(i + 1));
  }
  return records;
}

// The set lets callers compare results without depending on the order the tree reports them in. It
// would also swallow a record reported twice, so its size is checked against the raw result first.
std::set<const NetworkObjectInfo*> Query(const RTree& tree, float x, float z, float half) {
  std::vector<RTree::Point> found;
  tree.QuerySquare(x, z, half, found);
  std::set<const NetworkObjectInfo*> records;
  for (const RTree::Point& point : found) records.insert(point.record);
  EXPECT_EQ(records.size(), found.size()) << "a point was reported twice";
  return records;
}

TEST(RTree, NinthEntrySplitsTheRootIntoTwoGroupsOfAtLeastFour) {
  RTree tree;
  auto records = MakeRecords(9);
  // Two clusters far apart: the split must keep each cluster together.
  for (int i = 0; i < 9; ++i) {
    // The index is added to x on top of the base, so the clusters lie at x 0 to 4 with z 0, and at
    // x 1005 to 1008 with z 1000.
    const float base = i < 5 ? 0.0f : 1000.0f;
    tree.Insert(base + static_cast<float>(i), base, records[static_cast<size_t>(i)].Get());
    // Height counts the levels above the leaves: eight entries still fit in the root leaf, and the
    // ninth puts a new root over two leaves.
    EXPECT_EQ(tree.Height(), i < 8 ? 0 : 1) << i;
  }
  EXPECT_TRUE(tree.CheckStructure());
  EXPECT_EQ(Query(tree, 2.0f, 0.0f, 10.0f).size(), 5u);
  EXPECT_EQ(Query(tree, 1006.0f, 1000.0f, 10.0f).size(), 4u);
}

TEST(RTree, SquareQueryMatchesALinearScan) {
  RTree tree;
  auto records = MakeRecords(2000);
  // A fixed seed gives the engine the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f);
  std::vector<RTree::Point> points;
  for (const Ref<NetworkObjectInfo>& record : records) {
    const RTree::Point point{coordinate(random), coordinate(random), record.Get()};
    // The points are also kept outside the tree, so the expected result below owes nothing to the
    // tree's own code.
    points.push_back(point);
    tree.Insert(point.x, point.z, point.record);
  }
  ASSERT_TRUE(tree.CheckStructure());
  struct Case {
    float x, z, half;
  };
  // The squares are a large central one, a small one off centre, one in the corner that reaches
  // from 4998 to 5000, and one wider than the whole field, which must return all 2000 points.
  for (const Case c :
       {Case{0, 0, 1000}, Case{-4000, 3000, 150}, Case{4999, 4999, 1}, Case{0, 0, 6000}}) {
    std::set<const NetworkObjectInfo*> expected;
    for (const RTree::Point& point : points) {
      if (point.x >= c.x - c.half && point.x <= c.x + c.half && point.z >= c.z - c.half &&
          point.z <= c.z + c.half) {
        expected.insert(point.record);
      }
    }
    EXPECT_EQ(Query(tree, c.x, c.z, c.half), expected) << c.x << "," << c.z << " " << c.half;
  }
  // A point exactly on the square's edge is inside.
  RTree edge;
  // The point is the square's corner, so one query tests the upper edge in x (0 + 10) and the
  // lower edge in z (0 - 10).
  edge.Insert(10.0f, -10.0f, records[0].Get());
  EXPECT_EQ(Query(edge, 0.0f, 0.0f, 10.0f).size(), 1u);
}

TEST(RTree, RemovalReinsertsTheEntriesOfUnderfullNodes) {
  RTree tree;
  auto records = MakeRecords(300);
  for (size_t i = 0; i < records.size(); ++i) {
    // Seventeen columns, 10 apart: index 20 goes to x 30, z 10. No two records share a place, and
    // removal below must work out the same coordinates, since Remove matches both place and
    // record.
    tree.Insert(static_cast<float>(i % 17) * 10.0f, static_cast<float>(i / 17) * 10.0f,
                records[i].Get());
  }
  // At height 2 there is a level of nodes between the root and the leaves, so the removals can
  // leave inner nodes underfull too.
  ASSERT_GE(tree.Height(), 2);
  // Removing a point not there (wrong record or wrong place) fails.
  EXPECT_FALSE(tree.Remove(0.0f, 0.0f, records[1].Get()));
  EXPECT_FALSE(tree.Remove(5.0f, 0.0f, records[0].Get()));
  std::set<const NetworkObjectInfo*> left;
  for (const Ref<NetworkObjectInfo>& record : records) left.insert(record.Get());
  // The step depends on the index: 0, 1, 3, 4, 6, 7 and so on. Each index with remainder 2 by 3 is
  // skipped, so 200 records go and 100 stay, spread over the whole grid.
  for (size_t i = 0; i < records.size(); i += 1 + i % 3) {
    ASSERT_TRUE(tree.Remove(static_cast<float>(i % 17) * 10.0f, static_cast<float>(i / 17) * 10.0f,
                            records[i].Get()));
    left.erase(records[i].Get());
    // Checking after each removal names the one that broke the tree, which a single check at the
    // end could not.
    ASSERT_TRUE(tree.CheckStructure()) << "after removing " << i;
  }
  EXPECT_EQ(tree.Size(), left.size());
  // The grid spans x 0 to 160 and z 0 to 170, well inside this square, so the query must return
  // exactly the records left.
  EXPECT_EQ(Query(tree, 80.0f, 90.0f, 1000.0f), left);
  // Emptying it leaves a usable tree of one leaf.
  for (size_t i = 0; i < records.size(); ++i) {
    if (left.count(records[i].Get()) == 0) continue;
    tree.Remove(static_cast<float>(i % 17) * 10.0f, static_cast<float>(i / 17) * 10.0f,
                records[i].Get());
  }
  // The results of the removals above are not looked at; a size of zero shows that they all
  // succeeded.
  EXPECT_EQ(tree.Size(), 0u);
  EXPECT_EQ(tree.Height(), 0);
  EXPECT_TRUE(Query(tree, 0.0f, 0.0f, 1e6f).empty());
}

class ObjectRegistryTest : public ::testing::Test {
 protected:
  // The record takes the object's position, radius and flag as they are at this call, so a test
  // must set tracked or radius on the object beforehand. A null object gives a record with only an
  // id.
  Ref<NetworkObjectInfo> RecordFor(ReplicatedTestObject* object, int64_t id) {
    Ref<NetworkObjectInfo> record(new NetworkObjectInfo);
    record->id = NetworkId(2, id);
    if (object != nullptr) {
      record->SetObject(object);
      record->position = object->ReplicationPosition();
      record->bubbleRadius = object->BubbleRadius();
      record->flag = object->Tracked();
    }
    return record;
  }
  bool InTree(const RTree& tree, const NetworkObjectInfo& record) {
    // The search is centred on the record's present position, so it fails if the record moved and
    // its point in the tree did not. Other records may lie in the square; only this one is
    // counted.
    return Query(tree, record.position.x, record.position.z, 0.5f).count(&record) == 1;
  }
  template <class List>
  bool InList(const List& list, const NetworkObjectInfo& record) {
    // Records are compared by address, so another record with an equal id would not count.
    return std::any_of(list.begin(), list.end(), [&](const Ref<NetworkObjectInfo>& listed) {
      return listed.Get() == &record;
    });
  }

  NetworkObjectRegistry registry_;
};

TEST_F(ObjectRegistryTest, AddFilesByKindAndPlacementFlag) {
  struct Case {
    ReplicationKind kind;
    bool tracked;
    Filing expected;
  };
  const Case cases[] = {
      {ReplicationKind::InventoryItem, true, Filing::ItemTree},
      {ReplicationKind::InventoryItem, false, Filing::Unplaced},
      {ReplicationKind::Entity, true, Filing::EntityTree},
      {ReplicationKind::InventoryEntity, true, Filing::EntityTree},
      {ReplicationKind::Entity, false, Filing::Unplaced},
      {ReplicationKind::Object, true, Filing::ObjectTree},
      // A map object: clients keep it, but a player coming near must
      // find it to be sent what changed.
      {ReplicationKind::Object, false, Filing::ObjectTree},
      {ReplicationKind::None, true, Filing::Global},
  };
  std::vector<Ref<ReplicatedTestObject>> objects;
  int64_t id = 1;
  for (const Case& c : cases) {
    objects.emplace_back(new ReplicatedTestObject(c.kind, {static_cast<float>(id), 0, 5}));
    objects.back()->tracked = c.tracked;
    // The id also served as the object's x above, so it may only advance here, after both uses.
    Ref<NetworkObjectInfo> record = RecordFor(objects.back().Get(), id++);
    registry_.Add(record);
    EXPECT_EQ(record->filing, c.expected) << static_cast<int>(c.kind) << c.tracked;
    EXPECT_EQ(registry_.Find(record->id), record.Get());
  }
  Ref<NetworkObjectInfo> bare = RecordFor(nullptr, id);
  registry_.Add(bare);
  EXPECT_EQ(bare->filing, Filing::Global);
  EXPECT_EQ(registry_.Items().Size(), 1u);
  EXPECT_EQ(registry_.Entities().Size(), 2u);
  EXPECT_EQ(registry_.Objects().Size(), 2u);
  EXPECT_EQ(registry_.Unplaced().size(), 2u);
  EXPECT_EQ(registry_.Global().size(), 2u);
  // Eight cases and the bare record make nine: 1 item, 2 entities, 2 objects, 2 unplaced and 2
  // global.
  EXPECT_EQ(registry_.Size(), 9u);
}

TEST_F(ObjectRegistryTest, MoveRefilesWhenPlacementChangesAndRemoveFindsIt) {
  Ref<ReplicatedTestObject> object(new ReplicatedTestObject(ReplicationKind::Entity, {10, 0, 20}));
  Ref<NetworkObjectInfo> record = RecordFor(object.Get(), 1);
  registry_.Add(record);
  ASSERT_TRUE(InTree(registry_.Entities(), *record));

  // A new position: out of the old point, into the new one.
  RegistryPlacement old = RegistryPlacement::Of(*record);
  // The old placement has to be read before this change, because Of reads the record as it stands
  // and Move needs to know where the point was.
  record->position = {500.0f, 0.0f, -300.0f};
  registry_.Move(*record, old, RegistryPlacement::Of(*record));
  EXPECT_TRUE(Query(registry_.Entities(), 10.0f, 20.0f, 1.0f).empty());
  EXPECT_TRUE(InTree(registry_.Entities(), *record));

  // The placement flag turns false: from the tree to the unplaced list.
  old = RegistryPlacement::Of(*record);
  record->flag = false;
  registry_.Move(*record, old, RegistryPlacement::Of(*record));
  EXPECT_EQ(registry_.Entities().Size(), 0u);
  EXPECT_TRUE(InList(registry_.Unplaced(), *record));

  // The same placement again changes nothing.
  old = RegistryPlacement::Of(*record);
  registry_.Move(*record, old, old);
  EXPECT_EQ(registry_.Unplaced().size(), 1u);

  // A record filed in a tree with the largest range is still found.
  Ref<ReplicatedTestObject> far(new ReplicatedTestObject(ReplicationKind::Object, {1, 0, 1}));
  // Set before RecordFor, which copies the radius into the record.
  far->radius = 3.40282347e38f;
  Ref<NetworkObjectInfo> farRecord = RecordFor(far.Get(), 2);
  registry_.Add(farRecord);
  ASSERT_EQ(farRecord->filing, Filing::ObjectTree);
  EXPECT_TRUE(registry_.Remove(farRecord->id, RegistryPlacement::Of(*farRecord)));
  EXPECT_EQ(registry_.Objects().Size(), 0u);

  EXPECT_TRUE(registry_.Remove(record->id, RegistryPlacement::Of(*record)));
  // The first removal took the record out, so the same id is no longer found.
  EXPECT_FALSE(registry_.Remove(record->id, RegistryPlacement::Of(*record)));
  EXPECT_TRUE(registry_.Unplaced().empty());
  // Only the test's own reference is left, so the registry gave up its hold on removal.
  EXPECT_EQ(record->RefCounter(), 1);
}

TEST_F(ObjectRegistryTest, ListRemovalKeepsTheOtherRecordsFindable) {
  std::vector<Ref<NetworkObjectInfo>> records;
  for (int64_t id = 1; id <= 6; ++id) {
    records.push_back(RecordFor(nullptr, id));
    registry_.Add(records.back());
  }
  // An empty placement is enough here, since records without an object are filed in the global
  // list and not at a point in a tree. The removals take one from the middle, then the last, then
  // the first.
  registry_.Remove(NetworkId(2, 2), {});
  registry_.Remove(NetworkId(2, 6), {});
  registry_.Remove(NetworkId(2, 1), {});
  ASSERT_EQ(registry_.Global().size(), 3u);
  for (int64_t id : {3, 4, 5}) {
    EXPECT_TRUE(InList(registry_.Global(), *records[static_cast<size_t>(id - 1)]));
    // Removing the survivors by id shows that the registry can still locate them after the list
    // changed around them.
    EXPECT_TRUE(registry_.Remove(NetworkId(2, id), {})) << id;
  }
  EXPECT_TRUE(registry_.Global().empty());
}

TEST_F(ObjectRegistryTest, ClearEmptiesEverything) {
  Ref<ReplicatedTestObject> item(new ReplicatedTestObject(ReplicationKind::InventoryItem));
  Ref<NetworkObjectInfo> record = RecordFor(item.Get(), 1);
  registry_.Add(record);
  // The test keeps no reference to this record.
  registry_.Add(RecordFor(nullptr, 2));
  registry_.Clear();
  EXPECT_EQ(registry_.Size(), 0u);
  EXPECT_EQ(registry_.Items().Size(), 0u);
  EXPECT_TRUE(registry_.Global().empty());
  EXPECT_EQ(record->RefCounter(), 1);
  // Filed again after the clear without a trace of the old filing.
  registry_.Add(record);
  // Being found at its position shows that the second Add really put it in the tree.
  EXPECT_TRUE(InTree(registry_.Items(), *record));
}

}  // namespace object_registry_test
