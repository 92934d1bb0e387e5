/*
 * Tests the hash containers of the relay: a set of ids, a map from ids to counted references and a
 * message cache. They cover growth, removal inside a probe chain, the key values set aside as slot
 * markers, and replacement of a value.
 */
#include "voice/relay/voice_containers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

TEST(VoiceContainers, GrowToTheTablePrimesAtHalfLoad) {
  VoNIdSet set;
  EXPECT_EQ(set.Capacity(), 0u);
  std::vector<size_t> capacities;
  // At half load 5 slots hold two keys, 13 hold six, 31 hold fifteen and 61 hold thirty, so forty
  // keys end in 127. The keys are multiples of 7, so 3 is surely absent.
  for (int32_t id = 0; id < 40; ++id) {
    ASSERT_TRUE(set.Insert(id * 7));
    if (capacities.empty() || capacities.back() != set.Capacity()) capacities.push_back(set.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<size_t>{5, 13, 31, 61, 127}));
  for (int32_t id = 0; id < 40; ++id) EXPECT_TRUE(set.Contains(id * 7)) << id;
  EXPECT_FALSE(set.Contains(3));
  EXPECT_EQ(set.Size(), 40u);
}

TEST(VoiceContainers, RemovedKeysLeaveProbeChainsIntact) {
  VoNIdSet set;
  // 0, 5 and 10 share the home slot of a 5-slot table... until it grows;
  // with 13 slots 1, 14 and 27 do.
  for (const int32_t id : {1, 14, 27}) set.Insert(id);
  ASSERT_EQ(set.Capacity(), 13u);
  // 27 was placed after 14 in the same chain. A removal that simply emptied the slot would end the
  // search for 27 there.
  EXPECT_TRUE(set.Remove(14));
  EXPECT_FALSE(set.Remove(14));
  EXPECT_TRUE(set.Contains(27));
  EXPECT_FALSE(set.Contains(14));
  set.Insert(40);
  EXPECT_TRUE(set.Contains(40));
  EXPECT_TRUE(set.Contains(27));
  std::vector<int32_t> keys = set.Keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int32_t>{1, 27, 40}));
}

TEST(VoiceContainers, ManyRemovalsAndInsertionsKeepEveryLiveKey) {
  VoNIdSet set;
  for (int round = 0; round < 50; ++round) {
    for (int32_t id = 0; id < 10; ++id) set.Insert(round * 100 + id);
    for (int32_t id = 0; id < 10; id += 2) set.Remove(round * 100 + id);
  }
  EXPECT_EQ(set.Size(), 250u);
  for (int round = 0; round < 50; ++round) {
    for (int32_t id = 0; id < 10; ++id) EXPECT_EQ(set.Contains(round * 100 + id), id % 2 == 1);
  }
  // The 250 live keys need at least 500 slots at half load. The bound fails if removed keys make
  // the table grow without end.
  EXPECT_LT(set.Capacity(), 1100u);
}

TEST(VoiceContainers, TheMarkerKeysAreNeverStored) {
  VoNIdSet set;
  EXPECT_FALSE(set.Insert(INT32_MIN));
  EXPECT_FALSE(set.Insert(INT32_MIN + 1));
  // A lookup must turn the marker away as well, or it could match an unused slot.
  EXPECT_FALSE(set.Contains(INT32_MIN));
  EXPECT_TRUE(set.Insert(-5));
  EXPECT_TRUE(set.Contains(-5));

  class Thing : public RefCountSafe {};
  VoNIdMap<Thing> map;
  EXPECT_FALSE(map.Insert(0xFFFFFFFFu, Ref<Thing>(new Thing)));
  EXPECT_FALSE(map.Insert(0xFFFFFFFEu, Ref<Thing>(new Thing)));
  EXPECT_FALSE(map.Find(0xFFFFFFFFu).has_value());
  EXPECT_EQ(map.Size(), 0u);
}

TEST(VoiceContainers, AnInsertionReplacesTheValueOfItsKey) {
  VoNMessageCache cache;
  const Ref<NetMessage> first(new NetMessage(64));
  const Ref<NetMessage> second(new NetMessage(64));
  cache.Insert(7, first);
  cache.Insert(7, second);
  EXPECT_EQ(cache.Size(), 1u);
  // Both messages have the same size, so the pointers are compared to tell which one is held.
  EXPECT_EQ(cache.Find(7)->Get(), second.Get());
  // Any endpoint id is a key of the cache.
  EXPECT_TRUE(cache.Insert(0xFFFFFFFFu, first));
}

}  // namespace
