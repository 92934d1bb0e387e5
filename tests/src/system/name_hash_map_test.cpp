/*
 * Tests the name hash functions and the open-addressing hash table built on them, with exact and
 * with case-folding keys. A hash gives a key its first slot and a step, and a lookup follows that
 * path until it meets the key or a slot never used; removal leaves a tombstone so that paths
 * through the slot stay whole. Inserting rebuilds the table before live entries and tombstones
 * together pass half of the slots. The table stores key pointers, not copies, so the tests keep
 * each key's text in place while its entry is in use.
 */
#include "src/system/name_hash_map.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace zrn {
namespace {

// Keys whose probe paths start at the same slot of an 8-slot table.
std::vector<std::string> KeysWithHomeSlot(uint32_t home, size_t wanted) {
  std::vector<std::string> keys;
  // The loop ends only when enough keys are found, so home has to be below 8.
  for (int i = 0; keys.size() < wanted; ++i) {
    std::string key = "key" + std::to_string(i);
    if (NameHash(key.c_str()) % 8 == home) keys.push_back(key);
  }
  return keys;
}

TEST(NameHash, IsTimes37OverSignedBytes) {
  // The hash is h * 37 + c from the first character on, so "ab" gives 97 * 37 + 98 = 3687. Null
  // and the empty text both give 0.
  EXPECT_EQ(NameHash(nullptr), 0u);
  EXPECT_EQ(NameHash(""), 0u);
  EXPECT_EQ(NameHash("ab"), 97u * 37u + 98u);
  // A byte above 0x7F counts as negative.
  EXPECT_EQ(NameHash("a\xE9"), 97u * 37u - 23u);
  // Every length, so that texts ending inside and after a four-byte step agree
  // with the plain character loop.
  const std::string text = "Vehicle\xC3\xA9Turret\xFF_01";
  for (size_t length = 0; length <= text.size(); ++length) {
    uint32_t expected = 0;
    for (size_t i = 0; i < length; ++i)
      expected = expected * 37 + static_cast<uint32_t>(static_cast<signed char>(text[i]));
    EXPECT_EQ(NameHash(text.substr(0, length).c_str()), expected) << length;
    // The text continues behind this length, so NameHashN has to stop by the count and not by a
    // closing null.
    EXPECT_EQ(NameHashN(text.data(), static_cast<uint32_t>(length)), expected) << length;
  }
}

// One table operation and its expected return value. The value has no meaning for removals and for
// finds that should fail.
struct Step {
  enum Kind { kInsert, kFind, kRemove } kind;
  const char* key;
  uint32_t value;  // inserted, or expected from a find
  bool result;
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct Script {
  const char* name;
  std::vector<Step> steps;
};

class NameHashMapScript : public ::testing::TestWithParam<Script> {};

TEST_P(NameHashMapScript, Runs) {
  NameHashMap map;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE(std::string(step.key));
    // A fresh copy of the key: entries are matched by bytes, not only by address.
    const std::string key = step.key;
    switch (step.kind) {
      case Step::kInsert:
        // Inserts the literal and not the local copy: the table keeps the pointer, and the copy is
        // gone at the end of this pass.
        EXPECT_EQ(NameHashMapInsert(map, step.key, step.value), step.result);
        break;
      case Step::kFind: {
        // A marker value shows that a failed find leaves the caller's variable untouched.
        uint32_t found = 0xDEAD;
        EXPECT_EQ(NameHashMapFind(map, key.c_str(), found), step.result);
        EXPECT_EQ(found, step.result ? step.value : 0xDEADu);
        break;
      }
      case Step::kRemove:
        EXPECT_EQ(NameHashMapRemove(map, key.c_str()), step.result);
        break;
    }
  }
}

// The duplicate script expects the first value, 1, after a refused insert of 3: inserting never
// overwrites. "Alpha" is not found because this table compares case exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameHashMapScript,
    ::testing::Values(
        Script{"EmptyTable", {{Step::kFind, "a", 0, false}, {Step::kRemove, "a", 0, false}}},
        Script{"InsertFindDuplicate",
               {{Step::kInsert, "alpha", 1, true},
                {Step::kInsert, "beta", 2, true},
                {Step::kInsert, "alpha", 3, false},
                {Step::kFind, "alpha", 1, true},
                {Step::kFind, "beta", 2, true},
                {Step::kFind, "Alpha", 0, false},
                {Step::kFind, "gamma", 0, false}}},
        Script{"RemoveThenReinsert",
               {{Step::kInsert, "alpha", 1, true},
                {Step::kRemove, "alpha", 0, true},
                {Step::kRemove, "alpha", 0, false},
                {Step::kFind, "alpha", 0, false},
                {Step::kInsert, "alpha", 7, true},
                {Step::kFind, "alpha", 7, true}}},
        Script{"EmptyKey", {{Step::kInsert, "", 5, true}, {Step::kFind, "", 5, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NameHashMap, LookupInNeverFilledTableTouchesNoSlots) {
  // A new table has no slot array at all, so Find must answer before it divides by a slot count of
  // zero.
  NameHashMap map;
  uint32_t value = 0;
  EXPECT_FALSE(map.Find("x", value));
  EXPECT_EQ(map.Slots(), nullptr);
  EXPECT_EQ(map.SlotCount(), 0u);
}

TEST(NameHashMap, TombstonesAreWalkedOverAndReused) {
  // All three keys start at slot 3, so the second has to step past the first and depends on slot 3
  // not becoming empty.
  const std::vector<std::string> keys = KeysWithHomeSlot(3, 3);
  NameHashMap map;
  ASSERT_TRUE(map.Insert(keys[0].c_str(), 0));
  ASSERT_TRUE(map.Insert(keys[1].c_str(), 1));
  ASSERT_EQ(map.SlotCount(), 8u);
  // This compares addresses, which also shows that the table keeps the caller's pointer.
  ASSERT_EQ(map.Slots()[3].key, keys[0].c_str());

  ASSERT_TRUE(map.Remove(keys[0].c_str()));
  EXPECT_EQ(map.Slots()[3].state, NameHashMap::kDeleted);
  EXPECT_EQ(map.DeletedCount(), 1u);
  uint32_t value = 0;
  EXPECT_TRUE(map.Find(keys[1].c_str(), value)) << "the tombstone must not end the probe";
  EXPECT_EQ(value, 1u);
  // A duplicate behind the tombstone is still refused.
  EXPECT_FALSE(map.Insert(keys[1].c_str(), 9));

  // The new key takes over the tombstone in slot 3, so the live count rises from 1 to 2 and the
  // tombstone count falls to 0.
  ASSERT_TRUE(map.Insert(keys[2].c_str(), 2));
  EXPECT_EQ(map.Slots()[3].key, keys[2].c_str()) << "the first free slot on the path is reused";
  EXPECT_EQ(map.DeletedCount(), 0u);
  EXPECT_EQ(map.UsedCount(), 2u);
}

TEST(NameHashMap, RemovingAFoundSlotLeavesTheSameTombstone) {
  const std::vector<std::string> keys = KeysWithHomeSlot(3, 2);
  NameHashMap map;
  ASSERT_TRUE(map.Insert(keys[0].c_str(), 0));
  ASSERT_TRUE(map.Insert(keys[1].c_str(), 1));
  // A slot number stays valid only until the next rebuild; nothing is inserted between finding and
  // removing.
  const uint32_t slot = map.FindSlot(keys[0].c_str());
  ASSERT_EQ(slot, 3u);
  EXPECT_TRUE(map.RemoveAt(slot));
  EXPECT_EQ(map.Slots()[3].state, NameHashMap::kDeleted);
  EXPECT_EQ(map.DeletedCount(), 1u);
  EXPECT_EQ(map.UsedCount(), 1u);
  // An absent key is answered with the slot count, one past the last slot. RemoveAt refuses that
  // number, so a caller can pass the answer on unchecked.
  EXPECT_EQ(map.FindSlot(keys[0].c_str()), map.SlotCount());
  uint32_t value = 0;
  EXPECT_TRUE(map.Find(keys[1].c_str(), value)) << "the tombstone must not end the probe";
  EXPECT_FALSE(map.RemoveAt(slot)) << "a tombstone";
  EXPECT_FALSE(map.RemoveAt(map.SlotCount())) << "the answer for an absent key";
  EXPECT_EQ(map.UsedCount(), 1u);
}

TEST(NameHashMap, RehashClearsTombstonesAndKeepsEntries) {
  NameHashMap map;
  const char* const names[] = {"a", "b", "c"};
  for (uint32_t i = 0; i < 3; ++i) map.Insert(names[i], i);
  map.Remove("b");
  ASSERT_EQ(map.DeletedCount(), 1u);
  // Rebuilding at the same size adds no room; it only enters the live keys again and drops the
  // tombstone of "b".
  NameHashMapRehash(map, 8);
  EXPECT_EQ(map.DeletedCount(), 0u);
  EXPECT_EQ(map.UsedCount(), 2u);
  for (uint32_t i = 0; i < map.SlotCount(); ++i)
    EXPECT_NE(map.Slots()[i].state, NameHashMap::kDeleted);
  uint32_t value = 0;
  EXPECT_TRUE(map.Find("c", value));
  EXPECT_EQ(value, 2u);
  EXPECT_FALSE(map.Find("b", value));
}

TEST(NameHashMap, GrowthPurgesTombstonesBeforeDoubling) {
  NameHashMap map;
  const char* const names[] = {"a", "b", "c", "d", "e", "f"};
  for (int i = 0; i < 4; ++i) map.Insert(names[i], 0);
  EXPECT_EQ(map.SlotCount(), 8u);
  // Four live entries fill half of the 8 slots and there is no tombstone to drop, so the fifth
  // needs 16.
  map.Insert(names[4], 0);  // 4 of 8 used: doubles
  EXPECT_EQ(map.SlotCount(), 16u);

  NameHashMap purged;
  for (int i = 0; i < 4; ++i) purged.Insert(names[i], 0);
  purged.Remove("a");  // 3 used + 1 tombstone: only the tombstone goes
  // Half of the slots are taken again, but a rebuild at 8 leaves 3 live entries, and "f" becomes
  // the fourth without doubling.
  purged.Insert(names[5], 0);
  EXPECT_EQ(purged.SlotCount(), 8u);
  EXPECT_EQ(purged.DeletedCount(), 0u);
  EXPECT_EQ(purged.UsedCount(), 4u);
}

TEST(NameHashMap, GrowsFromEmptyThroughManyRehashes) {
  std::vector<std::string> keys;
  // All names are made before the first insert: a vector that grows later could move the short
  // texts the table points to.
  for (int i = 0; i < 3000; ++i) keys.push_back("name_" + std::to_string(i * 7919));
  NameHashMap map;
  std::map<std::string, uint32_t> reference;
  std::vector<uint32_t> slotCounts;
  for (uint32_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(map.Insert(keys[i].c_str(), i));
    reference[keys[i]] = i;
    // Notes each new size once, in order, for the doubling check after the loop.
    if (slotCounts.empty() || slotCounts.back() != map.SlotCount())
      slotCounts.push_back(map.SlotCount());
    if (i % 3 == 0) {  // churn leaves tombstones between the rebuilds
      ASSERT_TRUE(map.Remove(keys[i].c_str()));
      reference.erase(keys[i]);
    }
    // At least half of the slots are therefore unused, which gives the probe for an absent key a
    // place to stop.
    ASSERT_LE(map.UsedCount() + map.DeletedCount(), map.SlotCount() / 2);
  }
  EXPECT_EQ(slotCounts.front(), 8u);
  // A third of the names is removed, so 2000 remain. At half load they need at least 4096 slots,
  // well over five doublings from 8.
  EXPECT_GT(slotCounts.size(), 5u);
  // Each size is twice the one before, so rebuilds that only clear tombstones neither grow nor
  // shrink the table.
  for (size_t i = 1; i < slotCounts.size(); ++i) EXPECT_EQ(slotCounts[i], slotCounts[i - 1] * 2);
  EXPECT_EQ(map.UsedCount(), reference.size());
  for (uint32_t i = 0; i < keys.size(); ++i) {
    uint32_t value = 0;
    const auto expected = reference.find(keys[i]);
    ASSERT_EQ(map.Find(keys[i].c_str(), value), expected != reference.end()) << keys[i];
    if (expected != reference.end()) {
      EXPECT_EQ(value, expected->second);
    }
  }
}

// Counts byte comparisons. The table calls Equal without an object, so the counter has to be
// static and be reset by its user.
struct CountingCompare {
  static inline int calls = 0;
  static bool Equal(const char* a, const char* b) {
    ++calls;
    return ExactNameCompare::Equal(a, b);
  }
};

TEST(NameHashMap, KeysMatchByPointerBeforeBytes) {
  NameHashTable<uint32_t, CountingCompare> map;
  const char* const stored = "shared";
  map.Insert(stored, 4);
  // Starts from zero so that only the lookups below are counted.
  CountingCompare::calls = 0;
  uint32_t value = 0;
  EXPECT_TRUE(map.Find(stored, value));
  EXPECT_EQ(CountingCompare::calls, 0);
  // The same bytes at another address: the pointer test fails and exactly one byte comparison
  // settles the match.
  const std::string copy = stored;
  EXPECT_TRUE(map.Find(copy.c_str(), value));
  EXPECT_EQ(CountingCompare::calls, 1);
}

// A caller that keeps a key's hash files and finds it through the same
// slots as one that lets the table hash: the case-folding table of
// materials finds "Data/A.emat" under any case either way, and growth
// between the insert and the removal keeps the slot found.
TEST(NameHashMap, KeptHashesReachTheSameSlotsAsTheTablesOwn) {
  NameHashTable<int, AsciiCaseNameCompare, CaseFoldNameHash> map;
  const std::vector<std::string> keys = {"Data/A.emat", "data/b.emat", "C", ""};
  // The caller's hash must come from the same folding function as the table's own, or the entry
  // would lie on a path that Find never walks.
  for (size_t i = 0; i < keys.size(); ++i)
    ASSERT_TRUE(map.Insert(keys[i].c_str(), HashNameNoCase(keys[i].c_str()), static_cast<int>(i)));
  EXPECT_FALSE(map.Insert("DATA/a.EMAT", HashNameNoCase("DATA/a.EMAT"), 9)) << "held already";
  // The table keeps the keys' pointers: the filler's texts stay in place.
  std::vector<std::string> filler(40);
  // Each text is written into its final place before its pointer is inserted. With 44 entries the
  // table must grow beyond 8 slots, which moves the earlier keys.
  for (size_t i = 0; i < filler.size(); ++i) {
    filler[i] = "filler" + std::to_string(i);
    map.Insert(filler[i].c_str(), static_cast<int>(i));
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string other = keys[i];
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : other) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int byTable = -1;
    int byKept = -1;
    EXPECT_TRUE(map.Find(other.c_str(), byTable)) << other;
    EXPECT_TRUE(map.Find(other.c_str(), HashNameNoCase(other.c_str()), byKept)) << other;
    EXPECT_EQ(byTable, static_cast<int>(i));
    EXPECT_EQ(byKept, static_cast<int>(i));
    // Equal slot numbers show more than two successful finds: both calls follow one path to one
    // entry.
    EXPECT_EQ(map.FindSlot(keys[i].c_str(), HashNameNoCase(keys[i].c_str())),
              map.FindSlot(keys[i].c_str()));
  }
  // The slot is looked up after all the inserts, since a rebuild would have given the key another
  // number.
  const uint32_t slot = map.FindSlot("c", HashNameNoCase("c"));
  ASSERT_LT(slot, map.SlotCount());
  EXPECT_TRUE(map.RemoveAt(slot));
  int value = 0;
  EXPECT_FALSE(map.Find("C", value));
}

TEST(NameHashMap, OddSlotCountsAreRoundedSoEveryProbeTerminates) {
  NameHashMap map;
  map.Insert("a", 1);
  map.Rehash(3);  // an odd count would give probe steps that skip slots
  EXPECT_EQ(map.SlotCount(), 4u);
  // One key in 4 slots leaves most of them empty. A probe path that kept missing the empty ones
  // would never return, so finishing the loop is the test.
  for (int i = 0; i < 50; ++i) {
    const std::string key = "k" + std::to_string(i);
    uint32_t value = 0;
    EXPECT_FALSE(map.Find(key.c_str(), value));
  }
}

// A table moved from had kept its counts without its slots, so a lookup in it
// read through a null slot array.
TEST(NameHashMap, TableMovedFromIsEmptyAndUsable) {
  NameHashMap source;
  source.Insert("kept", 7);
  NameHashMap moved(std::move(source));
  NameHashMap assigned;
  // The entry has now moved twice, which leaves both source and moved to be checked as emptied
  // tables.
  assigned = std::move(moved);
  uint32_t value = 0;
  for (NameHashMap* const emptied : {&source, &moved}) {
    EXPECT_EQ(emptied->UsedCount(), 0u);
    EXPECT_FALSE(emptied->Find("kept", value));
    EXPECT_FALSE(emptied->Remove("kept"));
    // Inserting has to allocate slots anew, just as in a table that was never filled.
    EXPECT_TRUE(emptied->Insert("again", 1));
    EXPECT_TRUE(emptied->Find("again", value));
  }
  // The loop wrote 1 into value, so the 7 can only come from the entry that was moved.
  EXPECT_TRUE(assigned.Find("kept", value));
  EXPECT_EQ(value, 7u);
}

TEST(AsciiCaseNameCompare, IgnoresOnlyAsciiLetterCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // "[" and "{" differ by 0x20 just as "A" and "a" do, and so do the bytes C9 and E9. A comparison
  // that merely ignored that bit would wrongly call them equal.
  const Case cases[] = {{"Speed", "sPEED", true}, {"a", "ab", false},      {"", "", true},
                        {"[", "{", false},        {"\xC9", "\xE9", false}, {"x1", "X1", true}};
  for (const Case& c : cases)
    EXPECT_EQ(AsciiCaseNameCompare::Equal(c.a, c.b), c.equal) << c.a << " " << c.b;
}

// hash * 37 + lowered character, one at a time, at every length around the
// four-character steps, bytes above 127 and letters of both cases included.
TEST(CaseFoldNameHash, HashesAsOneCharacterAtATimeAtEveryLength) {
  const auto byCharacter = [](const std::string& text) {
    uint32_t hash = 0;
    for (const char ch : text) {
      const auto c = static_cast<signed char>(ch);
      hash = hash * 37u + static_cast<uint32_t>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    }
    return hash;
  };
  // "@" and "[" stand next to A and Z, "`" and "{" next to a and z, so a range wrong by one at
  // either end changes a hash.
  const std::string alphabet = "@AMZ[`amz{09/._\xC9\xE9\xFF\x80";
  for (size_t length = 0; length <= 19; ++length) {
    for (size_t start = 0; start < alphabet.size(); ++start) {
      std::string text;
      // Steps of 7 through 19 characters mix the kinds and reach every character before repeating.
      // From start 0 the text begins "@m_M".
      for (size_t i = 0; i < length; ++i) text += alphabet[(start + i * 7) % alphabet.size()];
      EXPECT_EQ(HashNameNoCase(text.c_str()), byCharacter(text)) << length << " " << start;
    }
  }
}

TEST(CaseFoldNameHash, FindsAKeyInAnySpellingAndHashesLoweredBytes) {
  EXPECT_EQ(HashNameNoCase("AbC"), HashNameNoCase("abc"));
  EXPECT_EQ(HashNameNoCase("ab"), static_cast<uint32_t>('a' * 37 + 'b'));
  EXPECT_EQ(HashNameNoCase(nullptr), 0u);
  // Bytes above 127 are signed characters, left as they are.
  EXPECT_EQ(HashNameNoCase("\xC9"),
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>('\xC9'))));
  // The first slot is the hash and the step is twice the hash plus one, both modulo the slot
  // count. In a table of 8 that step is odd, so the walk passes all eight slots before it repeats.
  const NameProbe probe = HashNameNoCase("Rock", 13);
  EXPECT_EQ(probe.first, HashNameNoCase("rock") % 13);
  EXPECT_EQ(probe.step, (2 * HashNameNoCase("rock") + 1) % 13);

  NameHashTable<uint32_t, AsciiCaseNameCompare, CaseFoldNameHash> table;
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back("Data/Rock" + std::to_string(i) + ".EMAT");
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(table.Insert(keys[i].c_str(), static_cast<uint32_t>(i)));
  EXPECT_FALSE(table.Insert("data/rock7.emat", 1000u)) << "the key is present in another spelling";
  uint32_t value = 0;
  ASSERT_TRUE(table.Find("DATA/ROCK42.emat", value));
  EXPECT_EQ(value, 42u);
  // Found, removed and looked up in three different spellings, so each operation has to fold the
  // case by itself.
  EXPECT_TRUE(table.Remove("data/rock42.EMAT"));
  EXPECT_FALSE(table.Find("Data/Rock42.EMAT", value));
}

}  // namespace
}  // namespace zrn
