/*
 * Pins down the storage rules of the script hash map: when it grows, where a key lands, what a
 * removal leaves behind and what iterators answer. The small tests on MapStorage state a rule at a
 * time, with keys whose entries can be worked out by hand. The last test runs long fixed sequences
 * of operations on a map and on MapModel, a second implementation of the same rules, and compares
 * capacity and used entries after each step. Entry numbers are compared too, so a changed probe or
 * rehash order fails even if lookups still work.
 */
#include "src/script/containers/script_map.h"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "src/script/vm/script_types.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/name_hash_map.h"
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

// The table is rebuilt before an insert once used plus removed entries reach half its capacity.
// Keys 1 to 4 fit in 8 entries because the fourth insert still sees 3; the fifth sees 4, which is
// 8 / 2, and doubles the table to 16.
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
  // The entry number is noted before Assign so that the test can tell an overwrite in place from a
  // removal followed by a new insert.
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
  // One used and three removed entries add up to 4, half of 8, so this insert rehashes. The single
  // used entry is below half, so the new table keeps 8 entries and just drops the tombstones.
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
  // Key 16 starts at the tombstone on 0. The search has to go on past it to entry 1, or the key
  // would be stored a second time.
  EXPECT_FALSE(map.Insert(16, 5));
  // Key 8 steps by 17 mod 8 = 1 over 0, 1 and 2 to the empty entry 3 before it counts as absent;
  // it then goes into the first reusable entry it passed, the tombstone on 0.
  EXPECT_TRUE(map.Insert(8, 1));
  EXPECT_EQ(map.FindEntry(8), 0u);
}

// Each step is hash * 37 + byte, with the byte taken as signed and the sum wrapping in 32 bits:
// "\xE9" adds 233 - 256 = -23, and "a\xFF" gives 97 * 37 - 1 = 3588. Unsigned bytes would give
// other hashes for non-ASCII keys.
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
  // The same hash as the name indexes, over texts long enough for theirs to
  // take several bytes at a time.
  for (const char* text :
       {"a longer key of thirty-two bytes", "\xC3\xA9t\xC3\xA9 \xFF\x80 mixed 0123456789"}) {
    EXPECT_EQ(StringTrait::Hash(text), NameHash(text)) << text;
  }
  EXPECT_EQ(StringTrait::Hash(nullptr), 0u);
  // The probe of "ab" in a table of 8 starts at its hash modulo 8.
  StringMap map;
  map.Insert("ab", "x");
  EXPECT_EQ(map.FindEntry("ab"), (97u * 37u + 98u) % 8u);
}

// Text lookups try the entry of the key last found first; once another key
// sits in that entry it must answer for that key only.
TEST_F(MapStorage, ReusedEntryAnswersOnlyForItsOwnKey) {
  StringMap map;
  map.Insert("b", "kept");
  map.Insert("a", "first");  // "a" and "i" both start at entry 1 of 8
  EXPECT_STREQ(map.Get("a"), "first");
  map.Remove("a");
  EXPECT_FALSE(map.Contains(""));  // the removed entry holds the empty text
  // Hash 105 mod 8 = 1 leads to the tombstone that "a" left, while "b" sits at 98 mod 8 = 2, so
  // the entry last found for "a" now belongs to "i".
  map.Insert("i", "second");
  EXPECT_EQ(map.FindEntry("i"), 1u);
  EXPECT_FALSE(map.Contains("a"));
  EXPECT_EQ(map.Get("a"), context.EmptyString());
  map.Assign("a", "third");
  EXPECT_EQ(map.Count(), 3u);
  EXPECT_STREQ(map.Get("i"), "second");
  EXPECT_STREQ(map.Get("a"), "third");
  map.Clear();
  EXPECT_FALSE(map.Contains("a"));
  map.Assign("a", "fourth");
  EXPECT_EQ(map.Count(), 1u);
  EXPECT_STREQ(map.Get("a"), "fourth");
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
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument. These maps never had an insert, so Get is asked while there is no table.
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
  // Stepping on from End is an error and answers End again, so a loop that overshoots stays at the
  // end.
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
  // Values were stored as key + 1, so this shows that GetKey(1) and GetElement(1) name the same
  // entry, whatever order the hash gave.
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
    // Copied out because Remove gives the map's own key text back to the free list, while this
    // text is in use as its argument.
    const std::string key = map.KeyAt(it);
    seen.push_back(key);
    if (key == "two" || key == "one") {
      // Removal marks the entry without moving the others, so Next can go on from it and no key is
      // skipped or seen twice.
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
  // Changing and then destroying the source shows that the copy's texts do not depend on it.
  map.Destroy();
  EXPECT_STREQ(copy.Get("a"), "1");
  EXPECT_STREQ(copy.Get("b"), "2");
}

TEST_F(MapStorage, ManagedKeysAndValuesHoldTrackers) {
  auto key = std::make_unique<ManagedInstance>(nullptr);
  auto value = std::make_unique<ManagedInstance>(nullptr);
  {
    // The inner scope ends the map before the last count is read, so that the reference held by
    // its key must be gone by then.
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
    // The three references are the one still there at the end of the test, the one in k and the
    // one in the map's key.
    EXPECT_EQ(key->Tracker()->Count(), 3);
    k.Release();
  }
  EXPECT_EQ(key->Tracker()->Count(), 1);
}

namespace script_map_test {

// The entry order is what scripts see when they walk a map, so it must follow
// the probe, tombstone and rehash rules exactly. A plain model of those rules
// replays a long run of mixed operations beside the map.
template <typename Key>
class MapModel {
 public:
  explicit MapModel(uint32_t (*hash)(Key)) : hash_(hash) {}

  bool Insert(Key key, int32_t value) {
    const uint32_t capacity = static_cast<uint32_t>(states_.size());
    // The load check comes before the search, so at half load even an insert that turns out to be
    // a duplicate rebuilds the table. It also creates the first table of 8 and keeps empty entries
    // around, without which the loop below would not end for a new key.
    if (used_ + removed_ >= capacity / 2) {
      Rehash(used_ < capacity / 2 ? capacity : std::max(capacity * 2, 8u));
    }
    uint32_t index = Start(key);
    int64_t candidate = -1;
    for (;; index = Advance(index, key)) {
      if (states_[index] == 1) {
        if (keys_[index] == key) return false;
      } else {
        if (candidate < 0) candidate = index;
        if (states_[index] == 0) break;
      }
    }
    // Reusing a tombstone turns it from removed to used, so the sum that decides the next rehash
    // stays the same.
    if (states_[candidate] == 2) --removed_;
    Fill(static_cast<uint32_t>(candidate), key, value);
    ++used_;
    return true;
  }
  void Assign(Key key, int32_t value) {
    // A key already present is overwritten without the load check, so Assign can rehash only for a
    // new key.
    const int64_t found = Find(key);
    if (found < 0) {
      Insert(key, value);
    } else {
      values_[found] = value;
    }
  }
  bool Remove(Key key) {
    const int64_t found = Find(key);
    if (found < 0) return false;
    // State 2 rather than 0, because a search stops at the first 0 and would miss keys whose probe
    // went through this entry.
    states_[found] = 2;
    --used_;
    ++removed_;
    return true;
  }
  void Clear() {
    std::fill(states_.begin(), states_.end(), 0);
    used_ = removed_ = 0;
  }
  // (entry, key, value) of every used entry in entry order.
  std::vector<std::tuple<uint32_t, Key, int32_t>> Walk() const {
    std::vector<std::tuple<uint32_t, Key, int32_t>> walk;
    for (uint32_t i = 0; i < states_.size(); ++i) {
      if (states_[i] == 1) walk.emplace_back(i, keys_[i], values_[i]);
    }
    return walk;
  }
  uint32_t Capacity() const { return static_cast<uint32_t>(states_.size()); }

 private:
  uint32_t Mask() const { return static_cast<uint32_t>(states_.size()) - 1; }
  uint32_t Start(Key key) const { return hash_(key) & Mask(); }
  // The step is odd and capacities are powers of two, so a probe visits every entry before it
  // repeats. In a table of 8 a hash of 16 steps by 33 & 7 = 1, and a hash of 97 by 195 & 7 = 3.
  uint32_t Advance(uint32_t index, Key key) const {
    return (index + ((2 * hash_(key) + 1) & Mask())) & Mask();
  }
  int64_t Find(Key key) const {
    // Also covers the model before its first insert, when there is no table and Mask would wrap
    // around.
    if (used_ == 0) return -1;
    for (uint32_t index = Start(key);; index = Advance(index, key)) {
      if (states_[index] == 0) return -1;
      if (states_[index] == 1 && keys_[index] == key) return index;
    }
  }
  void Fill(uint32_t index, Key key, int32_t value) {
    states_[index] = 1;
    keys_[index] = key;
    values_[index] = value;
  }
  void Rehash(uint32_t capacity) {
    // Taken before the vectors are reset. Entries go back in their old order, which settles who
    // gets the earlier place when two keys collide; used_ stays as it is, since the same keys
    // return.
    const std::vector<std::tuple<uint32_t, Key, int32_t>> old = Walk();
    states_.assign(capacity, 0);
    keys_.assign(capacity, Key{});
    values_.assign(capacity, 0);
    removed_ = 0;
    for (const auto& [entry, key, value] : old) {
      uint32_t index = Start(key);
      while (states_[index] == 1) index = Advance(index, key);
      Fill(index, key, value);
    }
  }

  uint32_t (*hash_)(Key);
  // 0 is empty, 1 used and 2 removed; keys_ and values_ count only where the state is 1.
  std::vector<uint8_t> states_;
  std::vector<Key> keys_;
  std::vector<int32_t> values_;
  uint32_t used_ = 0;
  uint32_t removed_ = 0;
};

// Replays `steps` operations chosen by a fixed generator on map and model,
// comparing the walks after each; keyOf maps a small number to a key.
template <typename Map, typename Key, typename KeyOf>
void ReplayBesideModel(Map& map, MapModel<Key>& model, KeyOf keyOf, int steps) {
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after few steps, so the lowest eight are dropped;
    // results lie between 0 and 65535.
    return (seed >> 8) & 0xFFFF;
  };
  for (int step = 0; step < steps; ++step) {
    const uint32_t choice = next() % 100;
    // Keys spread over a range that grows with the run, many of them
    // colliding modulo the small capacities.
    const auto key = keyOf(static_cast<int32_t>(next() % (64 + step / 4)));
    const int32_t value = static_cast<int32_t>(next());
    if (choice < 45) {
      ASSERT_EQ(map.Insert(key, value), model.Insert(key, value)) << step;
    } else if (choice < 65) {
      map.Assign(key, value);
      model.Assign(key, value);
    } else if (choice < 70) {
      // Lookups between writes must not disturb later placements.
      ASSERT_EQ(map.Contains(key), map.FindEntry(key) != map.End()) << step;
      map.Get(key);
    } else if (choice < 99) {
      ASSERT_EQ(map.Remove(key), model.Remove(key)) << step;
    } else {
      map.Clear();
      model.Clear();
    }
    ASSERT_EQ(map.Capacity(), model.Capacity()) << step;
    std::vector<std::tuple<uint32_t, Key, int32_t>> walk;
    for (uint32_t it = map.Begin(); it != map.End(); it = map.Next(it)) {
      walk.emplace_back(it, map.KeyAt(it), map.ValueAt(it));
    }
    ASSERT_EQ(walk, model.Walk()) << step;
  }
}

}  // namespace script_map_test

TEST_F(MapStorage, EntryOrderFollowsProbeAndRehashRules) {
  using script_map_test::MapModel;
  using script_map_test::ReplayBesideModel;
  IntMap ints;
  MapModel<int32_t> intModel([](int32_t key) { return IntTrait::Hash(key); });
  // Multiples of 8 start on the same entry of small tables.
  ReplayBesideModel(
      ints, intModel, [](int32_t n) { return n % 3 == 0 ? n * 8 : n - 20; }, 4000);

  // Text keys go by their content: each lookup uses a fresh copy.
  std::vector<std::string> texts;
  // The text replay runs 3000 steps, so its numbers stay below 64 + 2999 / 4 = 813 and inside
  // these 1200 texts. TextKeys does not check the index, so a much longer run needs more texts.
  for (int n = 0; n < 1200; ++n) texts.push_back("k" + std::to_string(n * 7));
  HashMap<StringTrait, IntTrait> strings;
  MapModel<std::string> stringModel([](std::string key) { return StringTrait::Hash(key.c_str()); });
  struct TextKeys {
    std::vector<std::string>* texts;
    std::string operator()(int32_t n) const { return (*texts)[static_cast<size_t>(n)]; }
  };
  // Gives the text map the std::string interface that ReplayBesideModel expects; KeyAt copies the
  // text, so the walks compare by content and not by pointer.
  struct StringMapView {
    HashMap<StringTrait, IntTrait>& map;
    bool Insert(const std::string& k, int32_t v) { return map.Insert(k.c_str(), v); }
    void Assign(const std::string& k, int32_t v) { map.Assign(k.c_str(), v); }
    bool Contains(const std::string& k) const { return map.Contains(k.c_str()); }
    uint32_t FindEntry(const std::string& k) const { return map.FindEntry(k.c_str()); }
    int32_t Get(const std::string& k) const { return map.Get(k.c_str()); }
    bool Remove(const std::string& k) { return map.Remove(k.c_str()); }
    void Clear() { map.Clear(); }
    uint32_t Capacity() const { return map.Capacity(); }
    uint32_t Begin() const { return map.Begin(); }
    uint32_t End() const { return map.End(); }
    uint32_t Next(uint32_t it) const { return map.Next(it); }
    std::string KeyAt(uint32_t it) const { return map.KeyAt(it); }
    int32_t ValueAt(uint32_t it) const { return map.ValueAt(it); }
  };
  StringMapView view{strings};
  ReplayBesideModel(view, stringModel, TextKeys{&texts}, 3000);
  EXPECT_EQ(TakeError(), "");
}

}  // namespace
}  // namespace zrn
