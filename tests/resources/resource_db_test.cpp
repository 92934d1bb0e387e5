/*
 * Covers the resource database and the sorted and reference-counted arrays beside it. The search
 * tests fix what is returned for absent, null and extreme keys. The database tests follow the
 * count of overlapping accesses, the way file events become lists of added, changed and removed
 * entries, and the ownership of listeners. Entries are counted by reference and handed over by
 * Adopt or AdoptChild, while a listener is owned only if it was given as a unique_ptr.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/resource_db.h"

namespace zrn {
namespace {

TEST(SortedArrays, FindIndexGivesTheInsertionPlaceWhenAbsent) {
  const std::vector<uint64_t> values{1, 3, 7};
  struct Case {
    uint64_t key;
    bool found;
    uint32_t index;
  };
  // In {1, 3, 7} the key 5 belongs before 7, so the index is 2. For 9 it is 3, one past the last
  // element, so the index must not be used to read when the result is false.
  for (const Case& c : {Case{5, false, 2}, Case{9, false, 3}, Case{0, false, 0},
                        Case{1, true, 0}, Case{7, true, 2}}) {
    // Set to a value no case expects, which shows that the index is written on a miss too.
    uint32_t index = 99;
    EXPECT_EQ(SortedArrayFindIndex64(values, c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  uint32_t index = 99;
  EXPECT_FALSE(SortedArrayFindIndex64({}, 4, index));
  EXPECT_EQ(index, 0u);
  // Unsigned: the top half of the range sorts above the bottom half.
  const std::vector<uint64_t> wide{1, 0x8000000000000000};
  EXPECT_TRUE(SortedArrayFindIndex64(wide, 0x8000000000000000, index));
}

TEST(SortedArrays, FindByNameComparesBytesWithNullFirst) {
  const int a = 1, b = 2, c = 3, d = 4;
  // The search relies on this order. Bytes are compared, so "Beta" stands before "alpha" because
  // 'B' is 0x42 and 'a' is 0x61, and the null name comes before both.
  const NamedValue pairs[] = {{nullptr, &a}, {"Beta", &b}, {"alpha", &c}, {"beta", &d}};
  EXPECT_EQ(SortedFindByName(pairs, "alpha"), 2);
  EXPECT_EQ(SortedFindByName(pairs, "beta"), 3);
  EXPECT_EQ(SortedFindByName(pairs, "Beta"), 1);
  EXPECT_EQ(SortedFindByName(pairs, nullptr), 0);
  EXPECT_EQ(SortedFindByName(pairs, "zeta"), -1);
  // Case counts: "Alpha" is not "alpha", and a miss gives -1 rather than an insertion place.
  EXPECT_EQ(SortedFindByName(pairs, "Alpha"), -1);
}

TEST(SortedArrays, RefArrayClearDropsOneReferenceOfEachAndFreesTheStorage) {
  auto* kept = new RDBTreeEntry("kept", 1, 0);
  // The test's own reference. Adopt takes over the one the entry was created with and adds none,
  // so the count is 2 until Clear brings it back to 1.
  kept->AddRef();
  RefArray<RDBTreeEntry> array;
  array.Adopt(kept);
  // A null element is allowed, and Clear has to pass over it to reach the entry behind it.
  array.Adopt(nullptr);
  array.Adopt(new RDBTreeEntry("gone", 2, 0));
  array.Clear();
  EXPECT_EQ(array.Size(), 0u);
  EXPECT_EQ(array.Capacity(), 0u);
  EXPECT_EQ(kept->RefCount(), 1);
  kept->Release();
}

// Accesses are counted, not paired: the count goes 2, 1, 0, and the signal is given only on
// reaching 0, whichever access ends first.
TEST(ResourceDatabase, AccessEndedIsSignalledWhenTheLastOverlappingAccessEnds) {
  ResourceDBWithTree database;
  database.BeginAccess(false);
  database.BeginAccess(true);  // no worker: returns at once
  EXPECT_EQ(database.AccessCount(), 2);
  database.EndAccess();
  EXPECT_FALSE(database.AccessEndedSignalled()) << "one access still runs";
  database.EndAccess();
  EXPECT_TRUE(database.AccessEndedSignalled());
  EXPECT_EQ(database.AccessCount(), 0);
  EXPECT_FALSE(database.IsBusy());

  database.BeginAccess(false);
  EXPECT_FALSE(database.AccessEndedSignalled()) << "a new access clears the signal";
  database.EndAccess();
  database.EndAccess();  // one more end than begins changes nothing
  EXPECT_EQ(database.AccessCount(), 0);
}

TEST(ResourceDatabase, RootIsAnUnnamedFolderWithGuidMinusOne) {
  ResourceDBWithTree database;
  EXPECT_EQ(database.Root().Name(), "");
  // All 64 bits set, which is what -1 becomes in an unsigned GUID.
  EXPECT_EQ(database.Root().Guid(), ~uint64_t{0});
  EXPECT_TRUE(database.Root().IsFolder());
  EXPECT_EQ(database.TreeListenerCount(), 1u) << "the tree listens to itself";
}

// The tree holds only the GUIDs 10 and 11. Changes and removals look up their entry there, so 99
// and 98 leave no trace, while additions bring new GUIDs and are recorded without one.
TEST(ResourceDatabase, FileEventsAreRecordedOnlyForKnownGuids) {
  ResourceDBWithTree database;
  auto* const folder = new RDBTreeEntry("fx", 10, RDBTreeEntry::kFolder);
  // The child keeps its full path as its name, not just the part below the folder.
  folder->AdoptChild(new RDBTreeEntry("fx/smoke.ptc", 11, 0));
  database.Root().AdoptChild(folder);

  FindData info;
  info.size = 42;
  database.OnEvent(OnFileAddedEvent("fx/new.ptc", 12, info));
  database.OnEvent(OnFileAddedEvent("fx/sub", 13, info));
  database.OnEvent(OnFileChangedEvent("fx/smoke.ptc", 11, info));
  database.OnEvent(OnFileChangedEvent("fx/unknown.ptc", 99, info));
  // Removing the folder records one entry, the folder itself; the child inside it gets no entry of
  // its own.
  database.OnEvent(OnFileRemovedEvent("fx", 10));
  database.OnEvent(OnFileRemovedEvent("x", 98));

  const auto added = database.AddedEntries();
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0]->Name(), "fx/new.ptc");
  EXPECT_FALSE(added[0]->IsFolder());
  EXPECT_TRUE(added[1]->IsFolder()) << "a path without an extension is a folder";
  EXPECT_EQ(added[0]->Info().size, 42u);

  const auto changed = database.ChangedEntries();
  ASSERT_EQ(changed.size(), 1u) << "an unknown GUID adds nothing";
  EXPECT_EQ(changed[0].first->Guid(), 11u);
  EXPECT_EQ(changed[0].second.size, 42u);

  const auto removed = database.RemovedEntries();
  ASSERT_EQ(removed.size(), 1u);
  // Compared by address: the list refers to the very entry that was in the tree, not to a copy.
  EXPECT_EQ(removed[0].Get(), folder);
}

// Reports its own destruction through a counter it does not own, so the counter must outlive the
// handler.
class CountingHandler final : public EventHandler {
 public:
  explicit CountingHandler(int& deleted) : deleted_(deleted) {}
  ~CountingHandler() override { ++deleted_; }
  int32_t OnEvent(const Event&) override { return 0; }

 private:
  int& deleted_;
};

TEST(ResourceDatabase, OwnedListenersAreDeletedOnRemovalAndWithTheDatabase) {
  int deleted = 0;
  // Declared outside the block, so it outlives the database that refers to it without owning it,
  // and declared after the counter that its destructor increments.
  CountingHandler known(deleted);
  {
    ResourceDB database;
    auto owned = std::make_unique<CountingHandler>(deleted);
    // Taken before the move, which leaves the unique_ptr null. The address is the only handle for
    // removing the listener later.
    const EventHandler* const ownedAddress = owned.get();
    database.AddListener(std::move(owned));
    database.AddListener(known);
    database.AddListener(std::make_unique<CountingHandler>(deleted));
    database.RemoveListener(ownedAddress);
    EXPECT_EQ(deleted, 1);
    // Three were added and one removed. Unlike the database with a tree, this one does not count
    // itself as a listener.
    EXPECT_EQ(database.ListenerCount(), 2u);
    database.RemoveListener(&known);
    EXPECT_EQ(deleted, 1) << "a listener not owned stays";
  }
  EXPECT_EQ(deleted, 2) << "the owned one left goes with the database";
}

}  // namespace
}  // namespace zrn
