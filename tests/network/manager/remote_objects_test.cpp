// The client's table of objects by network id: the table's marker ids are
// refused instead of being filed, entries keep their place while the table
// grows, and a departing player's objects leave it.
#include "network/manager/remote_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/network/manager/fixed_id_object.h"

namespace remote_objects_test {

Ref<NetworkObject> Object(const NetworkId& id) {
  return Ref<NetworkObject>(new FixedIdObject(id));
}

TEST(RemoteObjectsTest, MarkerIdsAreRefusedAndOthersFiled) {
  struct Case {
    NetworkId id;
    bool filed;
  } cases[] = {
      {{0, 0}, false}, {{-1, -1}, false}, {{0, 7}, true}, {{3, 0}, true}, {{3, 1LL << 40}, true}};
  RemoteObjects table;
  for (const Case& c : cases) {
    RemoteObjects::Entry* const entry = table.Add(c.id, Object(c.id), false);
    EXPECT_EQ(entry != nullptr, c.filed) << c.id.ToString();
    EXPECT_EQ(table.Find(c.id) != nullptr, c.filed) << c.id.ToString();
  }
}

TEST(RemoteObjectsTest, EntriesKeepTheirPlaceWhileTheTableGrowsAndAnAddReplaces) {
  RemoteObjects table;
  RemoteObjects::Entry* const first = table.Add({3, 1}, Object({3, 1}), false);
  ASSERT_NE(first, nullptr);
  for (int64_t id = 2; id < 2000; ++id) table.Add({3, id}, Object({3, id}), false);
  EXPECT_EQ(table.Find({3, 1}), first);
  EXPECT_EQ(table.Size(), 1999u);

  RemoteObjects::Entry* const replaced = table.Add({3, 1}, Object({3, 1}), true);
  ASSERT_NE(replaced, nullptr);
  EXPECT_TRUE(table.Find({3, 1})->local);
  EXPECT_EQ(table.Size(), 1999u);

  RemoteObjects::Entry removed;
  EXPECT_TRUE(table.Remove({3, 1}, &removed));
  EXPECT_TRUE(removed.local);
  EXPECT_FALSE(table.Remove({3, 1}));
}

TEST(RemoteObjectsTest, ADepartingPlayersRemoteObjectsLeaveAndItsLocalOnesStay) {
  RemoteObjects table;
  table.Add({5, 1}, Object({5, 1}), false);
  table.Add({5, 2}, Object({5, 2}), false);
  table.Add({5, 3}, Object({5, 3}), true);
  table.Add({6, 1}, Object({6, 1}), false);
  std::vector<int64_t> gone;
  table.RemoveCreatedBy(5, [&](RemoteObjects::Entry& entry) {
    gone.push_back(entry.object->GetNetworkId().id);
    // The handler may change the table it is called from.
    table.Remove({6, 1});
  });
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(table.Find({5, 1}), nullptr);
  EXPECT_NE(table.Find({5, 3}), nullptr);
  EXPECT_EQ(table.Find({6, 1}), nullptr);
  EXPECT_EQ(table.Size(), 1u);
}

}  // namespace remote_objects_test
