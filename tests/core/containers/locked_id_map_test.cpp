/*
 * Tests a hash map from 32-bit ids to reference-counted items that several threads use at once.
 * Add, Find, Remove and Next hand an item back through the caller's reference, which holds the
 * EmptyItem sentinel when there is none. Collisions probe on to further buckets, so a removed item
 * leaves a deleted mark that keeps later ones reachable. Marks count towards the fill limit until
 * a slot is reused or a rebuild drops them.
 */
#include "core/containers/locked_id_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "core/containers/hash_prime.h"

namespace {

// Item that counts its live instances, so a test can see when the map lets go of one. The counter
// is atomic because worker threads create and destroy messages.
class Message : public LockedIdMapItem {
 public:
  explicit Message(uint32_t id) : id_(id) { ++live; }
  ~Message() override { --live; }
  uint32_t GetMapId() const override { return id_; }

  static inline std::atomic<int> live{0};

 private:
  uint32_t id_;
};

TEST(NextHashPrimeTest, AnswersTheFirstTablePrimeNotBelow) {
  struct Case {
    int64_t n;
    int32_t prime;
  };
  // Small and negative requests get the first prime, 5, and a table prime answers itself. Past the
  // last prime the answer stays at 66507787, so it can be lower than n. The 1 << 40 case would
  // give 5 if n were cut to 32 bits.
  for (const Case c : {Case{-7, 5}, Case{0, 5}, Case{5, 5}, Case{6, 13}, Case{801, 1021},
                       Case{1021, 1021}, Case{1022, 2039}, Case{66507787, 66507787},
                       Case{66507788, 66507787}, Case{int64_t{1} << 40, 66507787}}) {
    EXPECT_EQ(NextHashPrime(c.n), c.prime) << c.n;
  }
}

TEST(LockedIdMapTest, BuildsForACapacityAtItsLoadFactor) {
  LockedIdMap map(0.5f);
  EXPECT_EQ(map.BucketCount(), 0);
  // 400 items at load factor 0.5 ask for 800 buckets, and the next table prime is 1021. Half of
  // that is 510.5, cut to 510, plus one gives the limit of 511.
  map.Rebuild(400);
  EXPECT_EQ(map.BucketCount(), 1021);
  EXPECT_EQ(map.FillLimit(), 511);

  LockedIdMap small(0.5f);
  small.Rebuild(12);
  EXPECT_EQ(small.BucketCount(), 31);
  EXPECT_EQ(small.FillLimit(), 16);
}

TEST(LockedIdMapTest, AddFindReplaceAndRemove) {
  LockedIdMap map;
  LockedIdMapRef out;
  EXPECT_FALSE(map.Find(7, out));  // no buckets yet
  EXPECT_EQ(out.Get(), LockedIdMap::EmptyItem());

  const Ref<Message> first = new Message(7);
  // False means that no item was replaced, not that the add failed.
  EXPECT_FALSE(map.Add(first.Get(), out));
  EXPECT_EQ(out.Get(), LockedIdMap::EmptyItem());
  EXPECT_GT(map.BucketCount(), 0);
  ASSERT_TRUE(map.Find(7, out));
  EXPECT_EQ(out.Get(), first.Get());

  const Ref<Message> second = new Message(7);
  EXPECT_TRUE(map.Add(second.Get(), out));  // replaced, the old one handed back
  EXPECT_EQ(out.Get(), first.Get());
  EXPECT_EQ(map.Count(), 1);
  ASSERT_TRUE(map.Find(7, out));
  EXPECT_EQ(out.Get(), second.Get());

  EXPECT_TRUE(map.Remove(7, out));
  EXPECT_EQ(out.Get(), second.Get());
  EXPECT_FALSE(map.Remove(7, out));
  EXPECT_EQ(out.Get(), LockedIdMap::EmptyItem());
  EXPECT_FALSE(map.Find(7, out));
  EXPECT_EQ(map.Count(), 0);
  // The removed slot is marked rather than emptied, so it is counted here although the map holds
  // no items.
  EXPECT_EQ(map.DeletedCount(), 1);

  // Sentinels and null are never stored.
  EXPECT_FALSE(map.Add(LockedIdMap::DeletedItem(), out));
  EXPECT_FALSE(map.Add(nullptr, out));
  EXPECT_FALSE(map.RemoveItem(LockedIdMap::EmptyItem()));
  EXPECT_EQ(map.Count(), 0);
}

TEST(LockedIdMapTest, CollidingIdsProbeOnAndReuseDeletedSlots) {
  LockedIdMap map;
  map.Rebuild(12);  // 31 buckets
  LockedIdMapRef out;
  const Ref<Message> a = new Message(3);
  // Ids 31 apart share a home bucket in a table of 31, so b and c have to probe past a.
  const Ref<Message> b = new Message(3 + 31);
  const Ref<Message> c = new Message(3 + 62);
  map.Add(a.Get(), out);
  map.Add(b.Get(), out);
  map.Add(c.Get(), out);
  EXPECT_TRUE(map.RemoveItem(a.Get()));
  // b and c stay reachable past the deleted slot.
  ASSERT_TRUE(map.Find(3 + 62, out));
  EXPECT_EQ(out.Get(), c.Get());
  EXPECT_EQ(map.DeletedCount(), 1);

  const Ref<Message> d = new Message(3 + 93);
  map.Add(d.Get(), out);
  EXPECT_EQ(map.DeletedCount(), 0);  // took the deleted slot it passed
  for (const uint32_t id : {34u, 65u, 96u}) EXPECT_TRUE(map.Find(id, out)) << id;
}

TEST(LockedIdMapTest, RebuildAtTheFillLimitForgetsDeletedSlots) {
  LockedIdMap map;
  map.Rebuild(400);
  LockedIdMapRef out;
  // The map holds its own reference to the raw pointer, so no other owner is needed. Ids below
  // 1021 do not collide here, and 300 items stay under the limit of 511.
  for (uint32_t id = 0; id < 300; ++id) map.Add(new Message(id), out);
  for (uint32_t id = 0; id < 250; ++id) ASSERT_TRUE(map.Remove(id, out));
  EXPECT_EQ(map.DeletedCount(), 250);
  EXPECT_EQ(map.Count(), 50);

  // New ids land in empty buckets beyond the deleted ones.
  uint32_t id = 500;
  // A rebuild is what brings the deleted count to 0; the assert ends the loop if none happens.
  while (map.DeletedCount() != 0) {
    ASSERT_LT(id, 800u);
    map.Add(new Message(id++), out);
  }
  // count 260 + 1 + 250 deleted reached 511: rebuilt for 386 items.
  EXPECT_EQ(id, 711u);
  // 386 items at 0.5 ask for 772 buckets, so the size stays 1021 and just the deleted marks go.
  EXPECT_EQ(map.BucketCount(), 1021);
  EXPECT_EQ(map.Count(), 261);
  for (uint32_t live = 250; live < 300; ++live) EXPECT_TRUE(map.Find(live, out));
  for (uint32_t live = 500; live < id; ++live) EXPECT_TRUE(map.Find(live, out));
  EXPECT_FALSE(map.Find(10, out));
}

TEST(LockedIdMapTest, GrowsAsItemsArrive) {
  LockedIdMap map;
  LockedIdMapRef out;
  for (uint32_t id = 0; id < 5000; ++id) map.Add(new Message(id * 7919), out);
  EXPECT_EQ(map.Count(), 5000);
  EXPECT_LT(map.Count(), map.FillLimit());
  for (uint32_t id = 0; id < 5000; ++id) ASSERT_TRUE(map.Find(id * 7919, out));
}

TEST(LockedIdMapTest, NextVisitsEveryLiveItemOnce) {
  LockedIdMap map;
  LockedIdMapRef out;
  std::set<uint32_t> expected;
  for (uint32_t id = 1; id <= 40; ++id) {
    map.Add(new Message(id), out);
    expected.insert(id);
  }
  for (uint32_t id = 1; id <= 40; id += 3) {
    map.Remove(id, out);
    expected.erase(id);
  }
  std::set<uint32_t> seen;
  int index = 0;
  // index is the place to resume from: past the item just found, and -1 once the walk is over.
  while (map.Next(index, out)) {
    EXPECT_TRUE(seen.insert(out->GetMapId()).second);
    EXPECT_GT(index, 0);
  }
  EXPECT_EQ(index, -1);
  EXPECT_EQ(out.Get(), LockedIdMap::EmptyItem());
  EXPECT_EQ(seen, expected);
}

TEST(LockedIdMapTest, AFullTableStillAnswersMissingIds) {
  LockedIdMap map(1.0f);
  map.Rebuild(4);  // 5 buckets, fill limit 6: every bucket may fill
  LockedIdMapRef out;
  for (uint32_t id = 0; id < 5; ++id) map.Add(new Message(id), out);
  EXPECT_EQ(map.BucketCount(), 5);
  // With no empty bucket left to stop the probe, the search for a missing id has to end by itself
  // after going round the table.
  EXPECT_FALSE(map.Find(99, out));
  EXPECT_FALSE(map.Remove(99, out));
  // A sixth item reaches the limit of 6, which makes the table rebuild with more buckets.
  map.Add(new Message(99), out);  // grows
  EXPECT_TRUE(map.Find(99, out));
}

TEST(LockedIdMapTest, ItemsAreReleasedWithTheMap) {
  const int before = Message::live.load();
  {
    LockedIdMap map;
    LockedIdMapRef out;
    for (uint32_t id = 0; id < 100; ++id) map.Add(new Message(id), out);
    map.Add(new Message(5), out);  // the replaced one dies with out
    // 100 messages sit in the map, and the replaced one is still held by out.
    EXPECT_EQ(Message::live.load(), before + 101);
  }
  EXPECT_EQ(Message::live.load(), before);
}

// Eight threads find, add and remove overlapping ids; the sanitizers watch
// the locking, the counts must agree at the end.
TEST(LockedIdMapTest, ThreadsShareOneMap) {
  LockedIdMap map;
  constexpr uint32_t kIds = 512;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&map, t] {
      std::mt19937 random(1000 + t);
      // A reference per thread keeps a found item alive while another thread removes it from the
      // map.
      LockedIdMapRef out;
      for (int i = 0; i < 4000; ++i) {
        const uint32_t id = random() % kIds;
        switch (random() % 3) {
          case 0:
            if (map.Find(id, out)) {
              EXPECT_EQ(out->GetMapId(), id);
            }
            break;
          case 1:
            map.Add(new Message(id), out);
            break;
          default:
            map.Remove(id, out);
            break;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  int walked = 0;
  int index = 0;
  LockedIdMapRef out;
  while (map.Next(index, out)) ++walked;
  // The walk comes after the joins, so the map no longer changes between walking and counting.
  EXPECT_EQ(walked, map.Count());
  EXPECT_LE(walked, static_cast<int>(kIds));
}

}  // namespace
