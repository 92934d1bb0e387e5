#include "src/script/containers/script_map.h"

#include <memory>
#include <string>
#include <vector>

#include "src/script/vm/script_types.h"
#include "src/script/vm/weak_ptr.h"
#include "tests/src/script/containers/container_fixture.h"

namespace zrn {
namespace {

using IntMap = HashMap<IntTrait, IntTrait>;
using StringMap = HashMap<StringTrait, StringTrait>;

struct MapStorage : ContainerFixture {
  template <typename Map>
  static std::vector<uint32_t> UsedEntries(const Map& map) {
    std::vector<uint32_t> used;
    for (uint32_t it = map.Begin(); it != map.End(); it = map.Next(it)) used.push_back(it);
    return used;
  }
};

TEST_F(MapStorage, GrowsAtHalfLoad) {
  IntMap map;
  EXPECT_EQ(map.Capacity(), 0u);
  EXPECT_TRUE(map.Insert(1, 10));
  EXPECT_EQ(map.Capacity(), 8u);
  for (int32_t key : {2, 3, 4}) map.Insert(key, key * 10);
  EXPECT_EQ(map.Capacity(), 8u);
  map.Insert(5, 50);
  EXPECT_EQ(map.Capacity(), 16u);
  for (int32_t key = 1; key <= 5; ++key) EXPECT_EQ(map.Get(key), key * 10) << key;
  EXPECT_EQ(map.Count(), 5u);
}

TEST_F(MapStorage, InsertKeepsAssignReplacesInPlace) {
  IntMap map;
  map.Insert(7, 1);
  EXPECT_FALSE(map.Insert(7, 2));
  EXPECT_EQ(map.Get(7), 1);
  const uint32_t entry = map.FindEntry(7);
  map.Assign(7, 3);
  EXPECT_EQ(map.Get(7), 3);
  EXPECT_EQ(map.FindEntry(7), entry);
  map.Assign(8, 4);
  EXPECT_EQ(map.Count(), 2u);
  EXPECT_EQ(map.Get(8), 4);
}

TEST_F(MapStorage, TombstonesCleanedBySameSizeRehash) {
  IntMap map;
  for (int32_t key : {1, 2, 3, 4}) map.Insert(key, key);
  for (int32_t key : {1, 2, 3}) EXPECT_TRUE(map.Remove(key));
  EXPECT_FALSE(map.Remove(3));
  EXPECT_EQ(map.Count(), 1u);
  EXPECT_EQ(map.RemovedCount(), 3u);
  map.Insert(9, 9);
  EXPECT_EQ(map.Capacity(), 8u);
  EXPECT_EQ(map.RemovedCount(), 0u);
  EXPECT_EQ(map.Get(4), 4);
  EXPECT_EQ(map.Get(9), 9);
}

TEST_F(MapStorage, ProbeStartsAtHashAndStepsByTwoHPlusOne) {
  IntMap map;
  map.Insert(8, 0);
  EXPECT_EQ(map.FindEntry(8), 0u);  // 8 mod 8
  map.Insert(16, 0);                // also starts at 0; step 33 mod 8 = 1
  EXPECT_EQ(map.FindEntry(16), 1u);
  map.Insert(0, 0);  // starts at 0, step 1: 0, 1 taken, lands on 2
  EXPECT_EQ(map.FindEntry(0), 2u);
  // A key behind a tombstone is still found and not inserted twice.
  map.Remove(8);
  EXPECT_FALSE(map.Insert(16, 5));
  EXPECT_TRUE(map.Insert(8, 1));
  EXPECT_EQ(map.FindEntry(8), 0u);
}

TEST_F(MapStorage, StringHashUsesSignedBytes) {
  struct Case {
    const char* text;
    uint32_t hash;
  };
  const Case cases[] = {
      {"", 0u},
      {"ab", 97u * 37u + 98u},
      {"\xE9", static_cast<uint32_t>(0xE9 - 256)},
      {"a\xFF", 97u * 37u - 1u},
  };
  for (const Case& c : cases) EXPECT_EQ(StringTrait::Hash(c.text), c.hash) << c.text;
  // The probe of "ab" in a table of 8 starts at its hash modulo 8.
  StringMap map;
  map.Insert("ab", "x");
  EXPECT_EQ(map.FindEntry("ab"), (97u * 37u + 98u) % 8u);
}

TEST_F(MapStorage, AbsentKeysGiveDefaults) {
  StringMap strings;
  EXPECT_EQ(strings.Get("absent"), context.EmptyString());
  strings.Insert("present", "value");
  EXPECT_EQ(strings.Get("absent"), context.EmptyString());
  EXPECT_FALSE(strings.Contains("absent"));
  EXPECT_FALSE(strings.Remove("absent"));

  HashMap<IntTrait, VectorTrait> vectors;
  vectors.Insert(1, Vector3(1, 2, 3));
  const Vector3 absent = vectors.Get(2);
  EXPECT_EQ(absent.x + absent.y + absent.z, 0.0f);
  EXPECT_EQ(vectors.Get(1).z, 3.0f);
  EXPECT_EQ((HashMap<IntTrait, FloatTrait>().Get(1)), 0.0f);
  EXPECT_EQ((HashMap<IntTrait, InstanceTrait>().Get(1)), nullptr);
}

TEST_F(MapStorage, IterationBoundsAndInvalidIterator) {
  IntMap map;
  EXPECT_EQ(map.Begin(), map.End());
  EXPECT_EQ(map.Begin(), 0u);
  for (int32_t key : {3, 1, 2}) map.Insert(key, key);
  EXPECT_EQ(UsedEntries(map).size(), 3u);
  EXPECT_EQ(TakeError(), "");
  EXPECT_EQ(map.Next(map.End()), map.End());
  EXPECT_EQ(TakeError(), "Invalid iterator.");
  map.Clear();
  EXPECT_EQ(map.Capacity(), 8u);
  EXPECT_EQ(map.Begin(), map.End());
  EXPECT_EQ(map.Count(), 0u);
}

TEST_F(MapStorage, PositionalAccessPastCountChangesNothing) {
  IntMap map;
  int32_t value = -1;
  int32_t key = -1;
  EXPECT_FALSE(map.GetElement(0, &value));
  for (int32_t k : {10, 20, 30}) map.Insert(k, k + 1);
  EXPECT_FALSE(map.GetElement(3, &value));
  EXPECT_FALSE(map.GetKey(3, &key));
  EXPECT_FALSE(map.RemoveElement(3));
  EXPECT_EQ(value, -1);
  EXPECT_EQ(key, -1);
  EXPECT_EQ(map.Count(), 3u);
  EXPECT_EQ(TakeError(), "");

  // In range: the n-th used entry in entry order.
  const std::vector<uint32_t> order = UsedEntries(map);
  ASSERT_TRUE(map.GetKey(1, &key));
  EXPECT_EQ(key, map.KeyAt(order[1]));
  ASSERT_TRUE(map.GetElement(1, &value));
  EXPECT_EQ(value, key + 1);
  EXPECT_TRUE(map.RemoveElement(1));
  EXPECT_FALSE(map.Contains(key));
}

TEST_F(MapStorage, RemovingStringKeyDuringIterationContinues) {
  StringMap map;
  for (const char* key : {"one", "two", "three", "four"}) map.Insert(key, key);
  std::vector<std::string> seen;
  const uint32_t before = FreeListTotal();
  for (uint32_t it = map.Begin(); it != map.End(); it = map.Next(it)) {
    const std::string key = map.KeyAt(it);
    seen.push_back(key);
    if (key == "two" || key == "one") {
      EXPECT_TRUE(map.Remove(key.c_str()));
    }
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(map.Count(), 2u);
  EXPECT_EQ(FreeListTotal(), before + 4);  // both keys and both values
  EXPECT_EQ(TakeError(), "");
}

// Iterators that name no used entry are the script's error.
TEST_F(MapStorage, IteratorsOutsideUsedEntriesReport) {
  StringMap map;
  map.Insert("k", "v");
  map.Insert("gone", "x");
  const uint32_t removed = map.FindEntry("gone");
  map.Remove("gone");
  const uint32_t empty = [&] {
    for (uint32_t i = 0; i < map.Capacity(); ++i) {
      if (map.StateAt(i) == StringMap::kEmpty) return i;
    }
    return 0u;
  }();
  struct Case {
    const char* name;
    uint32_t it;
  };
  const Case cases[] = {
      {"end", map.End()}, {"past end", map.End() + 5}, {"removed", removed}, {"empty", empty}};
  for (const Case& c : cases) {
    EXPECT_EQ(map.KeyAt(c.it), context.EmptyString()) << c.name;
    EXPECT_EQ(TakeError(), "Wrong parameter value") << c.name;
    EXPECT_EQ(map.ValueAt(c.it), context.EmptyString()) << c.name;
    EXPECT_EQ(TakeError(), "Wrong parameter value") << c.name;
  }
  EXPECT_EQ(map.Next(map.End() + 5), map.End() + 5);
  EXPECT_EQ(TakeError(), "Wrong parameter value");
  EXPECT_EQ(map.Count(), 1u);
  EXPECT_STREQ(map.ValueAt(map.FindEntry("k")), "v");
}

TEST_F(MapStorage, CopyFromItselfAndAnother) {
  StringMap map;
  map.Insert("a", "1");
  map.Insert("b", "2");
  EXPECT_EQ(map.CopyFrom(map), 2u);
  EXPECT_STREQ(map.Get("b"), "2");

  StringMap copy;
  for (const char* key : {"x", "y", "z", "w", "v"}) copy.Insert(key, key);
  EXPECT_EQ(copy.Capacity(), 16u);
  EXPECT_EQ(copy.CopyFrom(map), 2u);
  EXPECT_EQ(copy.Capacity(), 16u);
  EXPECT_FALSE(copy.Contains("x"));
  map.Assign("a", "changed");
  map.Destroy();
  EXPECT_STREQ(copy.Get("a"), "1");
  EXPECT_STREQ(copy.Get("b"), "2");
}

TEST_F(MapStorage, ManagedKeysAndValuesHoldTrackers) {
  auto key = std::make_unique<ManagedInstance>(nullptr);
  auto value = std::make_unique<ManagedInstance>(nullptr);
  {
    HashMap<ManagedInstanceTrait, ManagedInstanceTrait> map;
    WeakInstancePtr k = WeakInstancePtr::Acquire(key.get());
    WeakInstancePtr v = WeakInstancePtr::Acquire(value.get());
    map.Insert(k, v);
    EXPECT_EQ(map.Get(k), value.get());
    EXPECT_EQ(map.FindEntry(k), ManagedInstanceTrait::Hash(k) % 8u);
    v.Release();
    value.reset();
    EXPECT_EQ(map.Get(k), nullptr);  // dead value reads null
    EXPECT_TRUE(map.Contains(k));
    EXPECT_EQ(key->Tracker()->Count(), 3);
    k.Release();
  }
  EXPECT_EQ(key->Tracker()->Count(), 1);
}

}  // namespace
}  // namespace zrn
