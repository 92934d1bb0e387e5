// The two open-addressing tables keyed by network id: growth along the
// primes, the deleted markers that keep probe chains intact, rehashing and
// iteration.

#include <gtest/gtest.h>

#include <set>

#include "network/server/object_info_map.h"
#include "network/server/server_records.h"

namespace network_id_maps_test {

using Entry = NetworkIdHashMap::Entry;

// Sets the id before the record goes into a map. The map's Insert takes no separate key, so the
// record's own id is what later lookups have to match.
Ref<NetworkObjectInfo> Record(int32_t creator, int64_t id) {
  Ref<NetworkObjectInfo> record(new NetworkObjectInfo);
  record->id = NetworkId(creator, id);
  return record;
}

TEST(NetworkIdHashMap, GrowsFromFiveToThirteenSlotsAtTheThirdEntry) {
  NetworkIdHashMap map;
  // A new map has no slots at all. A lookup must answer null here without reducing the hash by a
  // capacity of zero.
  EXPECT_EQ(map.Capacity(), 0u);
  EXPECT_EQ(map.Find(NetworkId(2, 1)), nullptr);
  map.Insert({NetworkId(2, 1), 10, 20});
  EXPECT_EQ(map.Capacity(), 5u);
  // The threshold is half the slots rounded up: 3 of 5, and 7 of 13 after growth. Two entries fit
  // in five slots, but a third would make the table more than half full.
  EXPECT_EQ(map.Threshold(), 3u);
  map.Insert({NetworkId(2, 2), 11, 21});
  EXPECT_EQ(map.Capacity(), 5u);
  map.Insert({NetworkId(2, 3), 12, 22});
  EXPECT_EQ(map.Capacity(), 13u);
  EXPECT_EQ(map.Threshold(), 7u);
  // Growth moves the entries to new slots, so each is looked up again. Id 1 was stored with 10 and
  // 20, which gives the offsets 9 and 19.
  for (int64_t id = 1; id <= 3; ++id) {
    const Entry* entry = map.Find(NetworkId(2, id));
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_EQ(entry->first, 9 + id);
    EXPECT_EQ(entry->second, 19 + id);
  }
}

TEST(NetworkIdHashMap, MarkerKeysAreRefused) {
  NetworkIdHashMap map;
  // These two keys mark empty and deleted slots inside the table. A stored entry with such a key
  // could not be told from a free slot, so Insert, Find and Remove all turn them away.
  for (const NetworkId key : {NetworkIdHashMap::kEmptyKey, NetworkIdHashMap::kDeletedKey}) {
    // Starts with an ordinary key, so the check below shows that a refused insert resets the old
    // entry.
    Entry old{NetworkId(5, 5), 1, 1};
    EXPECT_FALSE(map.Insert({key, 1, 2}, &old));
    EXPECT_EQ(old.key, NetworkIdHashMap::kEmptyKey);
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.Find(key), nullptr);
    EXPECT_FALSE(map.Remove(key));
  }
}

TEST(NetworkIdHashMap, InsertReplacesAndHandsBackTheOldEntry) {
  NetworkIdHashMap map;
  // The result says whether an entry was replaced, not whether one was stored: a new key gives
  // false.
  EXPECT_FALSE(map.Insert({NetworkId(3, 7), 1, 2}));
  Entry old;
  EXPECT_TRUE(map.Insert({NetworkId(3, 7), 5, 6}, &old));
  EXPECT_EQ(old.first, 1);
  EXPECT_EQ(old.second, 2);
  EXPECT_EQ(map.Size(), 1u);
  EXPECT_EQ(map.Find(NetworkId(3, 7))->first, 5);
}

TEST(NetworkIdHashMap, DeletedMarkerKeepsTheProbeChainAndIsReused) {
  NetworkIdHashMap map;
  // Six entries at no more than half full need at least 12 slots, and the table takes 13.
  map.Rehash(6);
  ASSERT_EQ(map.Capacity(), 13u);
  // Two ids with the same home slot.
  const NetworkId first(2, 1);
  const NetworkId second(2, 14);
  // The ids differ by 13, the slot count. The test needs a real collision, so it checks the hash
  // instead of relying on that difference.
  ASSERT_EQ(NetworkIdHash(first) % 13, NetworkIdHash(second) % 13);
  map.Insert({first, 1, 1});
  map.Insert({second, 2, 2});

  Entry removed;
  // The first entry sits ahead of the second on the same probe chain. If its slot became plainly
  // empty, the search for the second would stop there and miss it.
  EXPECT_TRUE(map.Remove(first, &removed));
  EXPECT_EQ(removed.first, 1);
  EXPECT_EQ(map.DeletedSlots(), 1u);
  EXPECT_EQ(map.Find(first), nullptr);
  ASSERT_NE(map.Find(second), nullptr);
  EXPECT_EQ(map.Find(second)->first, 2);
  EXPECT_FALSE(map.Remove(first));

  // Re-inserting takes the deleted slot: no growth, no marker left.
  const uint32_t capacity = map.Capacity();
  map.Insert({first, 3, 3});
  EXPECT_EQ(map.Capacity(), capacity);
  EXPECT_EQ(map.DeletedSlots(), 0u);
  EXPECT_EQ(map.Find(first)->first, 3);
}

TEST(NetworkIdHashMap, RehashKeepsEveryEntryAndDropsTheMarkers) {
  NetworkIdHashMap map;
  for (int64_t id = 1; id <= 200; ++id) {
    map.Insert({NetworkId(4, id), static_cast<int32_t>(id), 0});
  }
  // Removes the odd ids, which leaves 100 entries and some deleted markers for the rehash to
  // clear.
  for (int64_t id = 1; id <= 200; id += 2) map.Remove(NetworkId(4, id));
  EXPECT_GT(map.DeletedSlots(), 0u);
  map.Rehash(5000);
  EXPECT_EQ(map.DeletedSlots(), 0u);
  EXPECT_EQ(map.Size(), 100u);
  // Room for 5000 entries at half full means at least 10000 slots.
  EXPECT_GE(map.Capacity(), 10000u);
  for (int64_t id = 1; id <= 200; ++id) {
    const Entry* entry = map.Find(NetworkId(4, id));
    ASSERT_EQ(entry != nullptr, id % 2 == 0) << id;
    if (entry != nullptr) {
      EXPECT_EQ(entry->first, id);
    }
  }
  // Asking for fewer than are held changes nothing.
  const uint32_t capacity = map.Capacity();
  // The map holds 100 entries, so a table sized for 10 could not take them.
  map.Rehash(10);
  EXPECT_EQ(map.Capacity(), capacity);
}

TEST(NetworkIdHashMap, StaysAtMostHalfFullUnderChurn) {
  NetworkIdHashMap map;
  // Each round adds 40 fresh keys and removes 14 of them (0, 3, up to 39), so 26 stay and the map
  // ends with 1300 entries.
  for (int64_t round = 0; round < 50; ++round) {
    for (int64_t id = 0; id < 40; ++id) map.Insert({NetworkId(7, round * 40 + id), 1, 1});
    for (int64_t id = 0; id < 40; id += 3) map.Remove(NetworkId(7, round * 40 + id));
    ASSERT_LE(map.Size() * 2, map.Capacity());
    // Markers count here too. At least one slot must be truly empty, or a search for an absent key
    // would have nothing to stop at.
    ASSERT_LT(map.Size() + map.DeletedSlots(), map.Capacity());
  }
  for (int64_t id = 0; id < 2000; ++id) {
    // The remainder by 40 gives back the number within its round. Key 43 was number 3 of round 1
    // and is gone, while key 44 was number 4 and stays.
    EXPECT_EQ(map.Find(NetworkId(7, id)) != nullptr, id % 40 % 3 != 0) << id;
  }
}

TEST(NetworkIdRefMap, HoldsOneReferencePerSlotAndReleasesOnRemove) {
  NetworkObjectInfoMap map;
  Ref<NetworkObjectInfo> record = Record(2, 9);
  EXPECT_FALSE(map.Insert(record));
  // One reference is the test's own and one is the map's.
  EXPECT_EQ(record->RefCounter(), 2);
  Ref<NetworkObjectInfo> found;
  EXPECT_TRUE(map.Get(NetworkId(2, 9), found));
  EXPECT_EQ(found.Get(), record.Get());
  // Given back so that the counts below show only the test's and the map's references.
  found.Free();

  Ref<NetworkObjectInfo> replacement = Record(2, 9);
  Ref<NetworkObjectInfo> old;
  // The map's reference to the replaced record passes out through old. Once that is freed, only
  // the test's own is left.
  EXPECT_TRUE(map.Insert(replacement, &old));
  EXPECT_EQ(old.Get(), record.Get());
  old.Free();
  EXPECT_EQ(record->RefCounter(), 1);
  EXPECT_EQ(replacement->RefCounter(), 2);

  Ref<NetworkObjectInfo> removed;
  EXPECT_TRUE(map.Remove(NetworkId(2, 9), &removed));
  EXPECT_EQ(removed.Get(), replacement.Get());
  removed.Free();
  EXPECT_EQ(replacement->RefCounter(), 1);
  EXPECT_FALSE(map.Get(NetworkId(2, 9), found));
  EXPECT_TRUE(found.IsNull());
}

TEST(NetworkIdRefMap, IterationVisitsEveryRecordOnceAndEndsAtMinusOne) {
  NetworkObjectInfoMap map;
  for (int64_t id = 1; id <= 30; ++id) map.Insert(Record(3, id));
  // Removes 8 of the 30 records (1, 5, up to 29), which leaves deleted slots that the iteration
  // has to step over.
  for (int64_t id = 1; id <= 30; id += 4) map.Remove(NetworkId(3, id));
  // A multiset, so that a record visited twice would show as a count of two.
  std::multiset<int64_t> seen;
  // The index is the position of the walk: it starts at 0, Next moves it on, and -1 with a null
  // record marks the end.
  int32_t index = 0;
  Ref<NetworkObjectInfo> record;
  while (map.Next(index, record)) seen.insert(record->id.id);
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(record.IsNull());
  EXPECT_EQ(seen.size(), map.Size());
  for (int64_t id = 1; id <= 30; ++id) EXPECT_EQ(seen.count(id), id % 4 == 1 ? 0u : 1u) << id;
}

TEST(NetworkIdRefMap, ClearReleasesEveryRecordAndKeepsTheCapacity) {
  NetworkObjectInfoMap map;
  // Held outside the map as well, so its count shows whether Clear gave the map's reference back.
  Ref<NetworkObjectInfo> kept = Record(2, 1);
  map.Insert(kept);
  for (int64_t id = 2; id <= 10; ++id) map.Insert(Record(2, id));
  const uint32_t capacity = map.Capacity();
  map.Clear();
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_EQ(map.Capacity(), capacity);
  EXPECT_EQ(kept->RefCounter(), 1);
  EXPECT_EQ(map.Find(NetworkId(2, 1)), nullptr);
  // A cleared map still has its slots, but none is filled, so the first call already ends the
  // walk.
  int32_t index = 0;
  Ref<NetworkObjectInfo> record;
  EXPECT_FALSE(map.Next(index, record));
  EXPECT_EQ(index, -1);
}

}  // namespace network_id_maps_test
