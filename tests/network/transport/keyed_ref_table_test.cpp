/*
 * Checks a hash table of counted references that reads the key from the element itself. Small
 * tests with known contents pin down slot counts, reuse of deleted slots, replacement, key
 * comparison, iteration and reference counts. A longer random run applies the same operations to
 * the table and to a std::unordered_map and compares the two after every step. Each test builds
 * its own table, so none depends on another's order.
 */
#include "network/transport/keyed_ref_table.inl"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

struct Item : RefCountSafe {
  explicit Item(uint64_t k) : key(k) {}
  uint64_t key;
};

// Gives the table its key for an element, which is why Insert takes only a reference and no
// separate key.
struct ItemKey {
  static uint64_t Key(const Item& item) { return item.key; }
};

using Table = KeyedRefTable<Item, ItemKey>;

Ref<Item> Make(uint64_t key) {
  return Ref<Item>(new Item(key));
}

// No slots exist before the first insert. With 5 slots and a load factor of 0.5 the limit is 3,
// and reaching it is enough to grow: two entries stay at 5 slots, the third moves the table to 13.
TEST(KeyedRefTableTest, GrowsFromFiveSlotsToThirteenAtTheThirdInsert) {
  Table table(0.5f);
  EXPECT_EQ(table.Size(), 0);
  EXPECT_EQ(table.Insert(Make(1)), TableInsert::kAdded);
  EXPECT_EQ(table.Size(), 5);
  EXPECT_EQ(table.GrowthLimit(), 3);
  table.Insert(Make(2));
  EXPECT_EQ(table.Size(), 5);
  table.Insert(Make(3));
  EXPECT_EQ(table.Size(), 13);
  EXPECT_EQ(table.Count(), 3);
}

TEST(KeyedRefTableTest, ReusesADeletedSlotWithoutGrowing) {
  Table table(0.5f);
  table.Insert(Make(7));
  table.Insert(Make(8));
  ASSERT_TRUE(table.Remove(7));
  EXPECT_EQ(table.DeletedCount(), 1);
  EXPECT_EQ(table.Insert(Make(7)), TableInsert::kAdded);
  EXPECT_EQ(table.Size(), 5);
  // The deleted count falls from 1 to 0 only if the insert took over the slot that 7 had left; a
  // fresh slot would have kept it at 1.
  EXPECT_EQ(table.DeletedCount(), 0);
  EXPECT_EQ(table.Count(), 2);
}

TEST(KeyedRefTableTest, ReplacesAnEntryOfTheSameKeyAndHandsBackTheOldOne) {
  Table table(0.5f);
  const Ref<Item> first = Make(42);
  table.Insert(first);
  Ref<Item> previous;
  EXPECT_EQ(table.Insert(Make(42), &previous), TableInsert::kReplaced);
  EXPECT_EQ(previous, first);
  EXPECT_EQ(table.Count(), 1);
  // An empty reference has no element to read a key from, so it is refused with kFull and the
  // count stays as it was.
  EXPECT_EQ(table.Insert(Ref<Item>()), TableInsert::kFull);
  EXPECT_EQ(table.Count(), 1);
}

TEST(KeyedRefTableTest, RemoveIfSameLeavesAnotherElementOfTheSameKey) {
  Table table(0.5f);
  const Ref<Item> held = Make(9);
  const Ref<Item> other = Make(9);
  table.Insert(held);
  // Identity decides here, not the key: both items have key 9, but only the one actually stored
  // may be removed.
  EXPECT_FALSE(table.RemoveIfSame(*other));
  EXPECT_EQ(table.Count(), 1);
  EXPECT_TRUE(table.RemoveIfSame(*held));
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.DeletedCount(), 1);
  // The slot still counts as deleted, yet it no longer holds a reference, so only the test's own
  // remains.
  EXPECT_EQ(held->RefCounter(), 1);
  EXPECT_FALSE(table.RemoveIfSame(*held));
}

TEST(KeyedRefTableTest, KeysAreComparedWholeButBucketedByTheirLowWord) {
  Table table(0.5f);
  const uint64_t low = 0x12345678;
  // Both keys share the low word 0x12345678 and so start at the same bucket. Comparing only that
  // word would make the second insert replace the first.
  const uint64_t high = uint64_t{9} << 32 | low;
  table.Insert(Make(low));
  table.Insert(Make(high));
  Ref<Item> found;
  ASSERT_TRUE(table.Find(high, found));
  EXPECT_EQ(found->key, high);
  ASSERT_TRUE(table.Find(low, found));
  EXPECT_EQ(found->key, low);
  // Keys with the top bit set still land in a valid bucket.
  table.Insert(Make(0xFFFFFFFFu));
  // Read as a signed 32-bit value this key is -1, and a signed remainder would give a negative
  // slot index.
  EXPECT_TRUE(table.Contains(0xFFFFFFFFu));
}

TEST(KeyedRefTableTest, IteratingAroundVisitsEveryEntryOnceFromTheMiddle) {
  Table table(0.5f);
  for (uint64_t key = 0; key < 40; ++key) table.Insert(Make(key * 3));
  const int32_t middle = table.Size() / 2;
  auto cursor = table.BeginAround(middle);
  std::vector<int32_t> slots;
  std::multiset<uint64_t> keys;
  Ref<Item> item;
  int32_t slot = 0;
  while (table.IterateAround(cursor, item, &slot)) {
    slots.push_back(slot);
    keys.insert(item->key);
  }
  // The multiset keeps repeats, so 40 visits together with 40 distinct keys rule out both a
  // skipped and a repeated entry.
  ASSERT_EQ(keys.size(), 40u);
  EXPECT_EQ(std::set<uint64_t>(keys.begin(), keys.end()).size(), 40u);
  // Upper half first, then the lower half.
  size_t wrap = 0;
  while (wrap < slots.size() && slots[wrap] >= middle) ++wrap;
  for (size_t n = wrap; n < slots.size(); ++n) EXPECT_LT(slots[n], middle);
  EXPECT_GT(wrap, 0u);
  EXPECT_LT(wrap, slots.size());

  Table::Cursor plain = 0;
  size_t count = 0;
  while (table.Iterate(plain, item)) ++count;
  EXPECT_EQ(count, 40u);
  // The end of a plain iteration sets the cursor to -1 and empties the item, so no reference to
  // the last entry lingers.
  EXPECT_EQ(plain, -1);
  EXPECT_FALSE(item);
}

// With a load factor of 1 a table may fill every slot; lookups and inserts
// must still end instead of probing round for ever.
TEST(KeyedRefTableTest, AFullTableNeverProbesForEver) {
  Table table(1.0f);
  for (uint64_t key = 0; key < 5; ++key) table.Insert(Make(key));
  EXPECT_EQ(table.Size(), 5);
  // All 5 slots are taken, so no empty slot can end the probe for a missing key; it has to stop by
  // itself.
  EXPECT_FALSE(table.Contains(99));
  Ref<Item> found;
  EXPECT_FALSE(table.Find(1000, found));
  EXPECT_EQ(table.Insert(Make(5)), TableInsert::kAdded);
  EXPECT_GT(table.Size(), 5);
  for (uint64_t key = 0; key < 6; ++key) EXPECT_TRUE(table.Contains(key));
}

TEST(KeyedRefTableTest, RandomOperationsAgreeWithAnUnorderedMap) {
  std::mt19937 random(11);
  for (const float loadFactor : {0.5f, 0.75f}) {
    Table table(loadFactor);
    std::unordered_map<uint64_t, Item*> reference;
    for (int step = 0; step < 20000; ++step) {
      // Keys are 0 to 299, about a quarter of them with bit 40 set as well. 7 and 2^40 + 7, for
      // instance, share a low word but are different keys.
      const uint64_t key = random() % 300 | (random() % 4 == 0 ? uint64_t{1} << 40 : 0);
      switch (random() % 4) {
        case 0:
        case 1: {
          const Ref<Item> item = Make(key);
          const bool existed = reference.count(key) != 0;
          ASSERT_EQ(table.Insert(item), existed ? TableInsert::kReplaced : TableInsert::kAdded);
          // The map keeps a bare pointer; once this case ends, the table's reference is what keeps
          // the element alive.
          reference[key] = item.Get();
          break;
        }
        case 2: {
          Ref<Item> removed;
          const bool existed = reference.erase(key) != 0;
          ASSERT_EQ(table.Remove(key, &removed), existed);
          break;
        }
        default: {
          Ref<Item> found;
          const auto expected = reference.find(key);
          ASSERT_EQ(table.Find(key, found), expected != reference.end());
          if (found) {
            ASSERT_EQ(found.Get(), expected->second);
          }
        }
      }
      ASSERT_EQ(table.Count(), static_cast<int32_t>(reference.size()));
    }
    Table::Cursor cursor = 0;
    Ref<Item> item;
    size_t seen = 0;
    while (table.Iterate(cursor, item)) {
      // at() throws for a key the map lacks, and the count below catches entries the iteration
      // missed; together they show equal contents.
      ASSERT_EQ(reference.at(item->key), item.Get());
      ++seen;
    }
    EXPECT_EQ(seen, reference.size());
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_FALSE(table.Contains(reference.begin()->first));
  }
}

TEST(KeyedRefTableTest, HoldsACountedReferenceUntilRemoved) {
  Table table(0.5f);
  Ref<Item> item = Make(5);
  Item* raw = item.Get();
  table.Insert(item);
  EXPECT_EQ(raw->RefCounter(), 2);
  item.Free();
  EXPECT_EQ(raw->RefCounter(), 1);
  Ref<Item> removed;
  // The table's reference passes to `removed`, so the count stays at 1 and `raw` remains valid.
  table.Remove(5, &removed);
  EXPECT_EQ(removed.Get(), raw);
  EXPECT_EQ(raw->RefCounter(), 1);
}

}  // namespace
