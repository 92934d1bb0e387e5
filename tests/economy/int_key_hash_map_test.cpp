/*
 * Checks a map from 32-bit keys to caller-owned pointers: what a repeated insert does, when the
 * slot table grows, and whether look-ups agree with std::unordered_map. The map hands back the
 * very addresses it was given, so the tests keep the pointed-to ints alive beside it.
 */
#include "economy/int_key_hash_map.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

TEST(IntKeyHashMapTest, AKeyIsStoredOnceAndTheFirstValueStays) {
  int first = 1;
  int second = 2;
  IntKeyHashMap<int> map;
  EXPECT_EQ(map.Find(5), nullptr);
  EXPECT_EQ(map.SlotCount(), 0u);
  EXPECT_TRUE(map.Insert(5, &first));
  EXPECT_EQ(map.SlotCount(), 8u);
  EXPECT_FALSE(map.Insert(5, &second));
  EXPECT_EQ(map.Find(5), &first);
  EXPECT_EQ(map.Find(13), nullptr);  // the same home slot in 8
}

TEST(IntKeyHashMapTest, SizesFollowTheRebuildRule) {
  struct Case {
    uint32_t wanted;
    int inserts;
    uint32_t slots;
  };
  // At most half of the slots are filled: 8 slots take 4 keys and the fifth makes 16. A wanted
  // count is rounded up to a power of two, so 3 gives 4 and 100 gives 128.
  const Case cases[] = {
      {0, 1, 8},    {0, 4, 8},    {0, 5, 16},  {3, 2, 4},
      {3, 3, 8},    {100, 0, 128}, {128, 64, 128}, {128, 65, 256},
  };
  for (const Case& c : cases) {
    IntKeyHashMap<int> map = c.wanted == 0 ? IntKeyHashMap<int>() : IntKeyHashMap<int>(c.wanted);
    std::vector<int> values(static_cast<size_t>(c.inserts));
    for (int i = 0; i < c.inserts; ++i) EXPECT_TRUE(map.Insert(i * 7919, &values[i]));
    EXPECT_EQ(map.SlotCount(), c.slots) << c.wanted << " " << c.inserts;
  }
}

TEST(IntKeyHashMapTest, AgreesWithAStandardMapOnRandomKeys) {
  std::mt19937 random(167);
  std::uniform_int_distribution<int32_t> key(INT32_MIN, INT32_MAX);
  std::vector<int> values(5000);
  IntKeyHashMap<int> map(1024);
  std::unordered_map<int32_t, int*> reference;
  for (size_t i = 0; i < values.size(); ++i) {
    // Every fifth key repeats an earlier one.
    const int32_t k = i % 5 == 4 && !reference.empty() ? reference.begin()->first : key(random);
    // emplace leaves an existing entry alone and returns false, the same first-value rule as
    // Insert.
    const bool fresh = reference.emplace(k, &values[i]).second;
    EXPECT_EQ(map.Insert(k, &values[i]), fresh) << k;
  }
  // About 4000 distinct keys outgrow 1024 slots, so this pass also proves that keys survive the
  // rebuilds.
  for (const auto& [k, value] : reference) EXPECT_EQ(map.Find(k), value) << k;
  for (int probe = 0; probe < 1000; ++probe) {
    const int32_t k = key(random);
    if (reference.count(k) == 0) {
      EXPECT_EQ(map.Find(k), nullptr) << k;
    }
  }
}

}  // namespace
