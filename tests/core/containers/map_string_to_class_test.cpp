/*
 * Tests a hash table whose items carry their own string key, from the hash functions up to random
 * operations checked against a standard map. Add hashes the key to a bucket, replaces an item with
 * an equal key or appends, and enlarges the table once buckets average more than 16 items. Get
 * answers a null item for a missing key, which callers recognise with IsNull. Storage appears with
 * the first Add and goes with the last Remove.
 */
#include "core/containers/map_string_to_class.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The table reads the key through GetKey, so Add takes just the item and no separate key.
struct Named {
  RString name;
  int value = 0;
  const char* GetKey() const { return name.CStr(); }
};

using Map = MapStringToClass<Named>;
using MapNoCase = MapStringToClass<Named, AutoArray<Named>, MapClassTraitsNoCase<Named>>;

std::string Key(int i) { return "item" + std::to_string(i); }

// The four-bytes-a-step hashes against the plain byte loop, over every
// length around the step and bytes above 0x7F (taken unsigned).
TEST(MapStringToClassTest, KeyHashesAreTimes33OverUnsignedBytes) {
  // Plain form of the hash: start at 0, then multiply by 33 and add the byte. Folding adds 32 to
  // the bytes A to Z alone, after the conversion to unsigned.
  auto reference = [](const std::string& key, bool fold) {
    uint32_t hash = 0;
    for (const char c : key) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (fold && byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + 32);
      hash = hash * 33 + byte;
    }
    return hash;
  };
  // The last characters are the neighbours of A to Z and a to z in ASCII, which a fold with a
  // range wrong by one would change. The two bytes above 0x7F would alter the hash if read as
  // signed.
  const std::string source = "CfgVehicles\xE9\x80Zz@[`{";
  for (size_t length = 0; length <= source.size(); ++length) {
    const std::string key = source.substr(0, length);
    EXPECT_EQ(HashKeyExact(key.c_str()), reference(key, false)) << length;
    EXPECT_EQ(HashKeyFolded(key.c_str()), reference(key, true)) << length;
  }
  EXPECT_EQ(HashKeyExact("ab"), 97u * 33 + 98);
}

TEST(MapStringToClassTest, NewTableHasNoStorageAndAnswersTheNullItem) {
  const Map map;
  EXPECT_FALSE(map.HasBucketArray());
  EXPECT_EQ(map.NBuckets(), 15);
  for (const char* key : {"a", "", static_cast<const char*>(nullptr)}) EXPECT_TRUE(Map::IsNull(map.Get(key)));
}

TEST(MapStringToClassTest, FirstAddAllocatesFifteenBucketsAndBucketsDouble) {
  Map map;
  const int bucket = map.Add({"first", 1});
  ASSERT_TRUE(map.HasBucketArray());
  EXPECT_EQ(map.NBuckets(), 15);
  EXPECT_EQ(bucket, map.HashKey("first"));
  EXPECT_EQ(map.Bucket(bucket).MaxSize(), 1);

  // More keys that land in the same bucket.
  std::vector<int> capacities;
  for (int i = 0; capacities.size() < 4; ++i) {
    // Five items stay far below the 240 that make the table grow, so the bucket number remains
    // valid throughout the loop.
    if (map.HashKey(Key(i).c_str()) != bucket) continue;
    map.Add({Key(i).c_str(), i});
    capacities.push_back(map.Bucket(bucket).MaxSize());
  }
  // Room in a bucket doubles when it is full: the second item makes 2, the third 4, the fourth
  // still fits and the fifth makes 8.
  EXPECT_EQ(capacities, (std::vector<int>{2, 4, 4, 8}));
  EXPECT_EQ(map.Bucket(bucket)[0].value, 1);  // insertion order kept
}

TEST(MapStringToClassTest, BucketCountGrowsAtSixteenItemsPerBucket) {
  Map map;
  std::map<int, int> bucketsAfterItems;  // items -> bucket count, where it changed
  int last = map.NBuckets();
  for (int i = 1; i <= 1100; ++i) {
    map.Add({Key(i).c_str(), i});
    if (map.NBuckets() != last) bucketsAfterItems[i] = last = map.NBuckets();
  }
  // 15 buckets hold 15*16 = 240 items, so the 241st makes 2*15+1 = 31. In the same way 31*16 = 496
  // and 63*16 = 1008 are the last counts before the next steps.
  EXPECT_EQ(bucketsAfterItems, (std::map<int, int>{{241, 31}, {497, 63}, {1009, 127}}));
  for (int i = 1; i <= 1100; ++i) ASSERT_EQ(map.Get(Key(i).c_str()).value, i);

  Map reserved;
  reserved.Reserve(16384);
  // 1023 buckets would hold 16368 items, just short of 16384, so the next size is taken. Reserving
  // sets the count and leaves the allocation to the first Add.
  EXPECT_EQ(reserved.NBuckets(), 2047);
  EXPECT_FALSE(reserved.HasBucketArray());
  reserved.Reserve(10);  // never shrinks
  EXPECT_EQ(reserved.NBuckets(), 2047);
}

TEST(MapStringToClassTest, AddingAPresentKeyReplacesTheItem) {
  Map map;
  map.Add({"key", 1});
  map.Add({"other", 2});
  EXPECT_EQ(map.Add({"key", 3}), map.HashKey("key"));
  EXPECT_EQ(map.NItems(), 2);
  EXPECT_EQ(map.Get("key").value, 3);
}

TEST(MapStringToClassTest, RemovingTheLastItemResetsTheStorage) {
  Map map;
  for (int i = 0; i < 300; ++i) map.Add({Key(i).c_str(), i});
  // The 241st item has already made the table grow from 15 to 31.
  ASSERT_EQ(map.NBuckets(), 31);
  EXPECT_FALSE(map.Remove("absent"));
  EXPECT_EQ(map.NItems(), 300);
  for (int i = 0; i < 299; ++i) ASSERT_TRUE(map.Remove(Key(i).c_str()));
  EXPECT_TRUE(map.HasBucketArray());
  EXPECT_EQ(map.NBuckets(), 31);  // no shrinking while items remain
  EXPECT_TRUE(map.Remove(Key(299).c_str()));
  EXPECT_FALSE(map.HasBucketArray());
  EXPECT_EQ(map.NBuckets(), 15);
  EXPECT_FALSE(map.Remove(Key(299).c_str()));
}

TEST(MapStringToClassTest, CaseFoldingTraitsFoldOnlyAtoZ) {
  MapNoCase map;
  map.Add({"CfgVehicles", 1});
  map.Add({"\xC4rger", 2});
  EXPECT_EQ(map.HashKey("CFGVEHICLES"), map.HashKey("cfgvehicles"));
  EXPECT_EQ(map.Get("cFGvEHICLES").value, 1);
  EXPECT_EQ(map.Get("\xC4RGER").value, 2);
  // 0xC4 and 0xE4 lie 32 apart, just as A and a do, so a fold by bit alone would wrongly match
  // them.
  EXPECT_TRUE(MapNoCase::IsNull(map.Get("\xE4rger")));  // bytes above 127 are not folded
  map.Add({"CFGVEHICLES", 3});
  EXPECT_EQ(map.NItems(), 2);

  Map exact;
  exact.Add({"CfgVehicles", 1});
  EXPECT_TRUE(Map::IsNull(exact.Get("cfgvehicles")));
}

TEST(MapStringToClassTest, TableWithoutBucketsRefusesItems) {
  Map map;
  // With zero buckets there is nowhere to put an item, so Add answers -1 instead of a bucket
  // number. Clear(true) makes the table usable again.
  map.Rehash(0);
  EXPECT_EQ(map.Add({"a", 1}), -1);
  EXPECT_EQ(map.NItems(), 0);
  map.Clear(true);
  EXPECT_GE(map.Add({"a", 1}), 0);
  map.Rehash(0);  // a table holding items keeps its buckets
  EXPECT_EQ(map.Get("a").value, 1);
}

TEST(MapStringToClassTest, ForEachVisitsEveryItemAndSurvivesRemoval) {
  Map map;
  for (int i = 0; i < 100; ++i) map.Add({Key(i).c_str(), i});
  int sum = 0;
  map.ForEach([&](Named& item) { sum += item.value; });
  EXPECT_EQ(sum, 4950);

  // Removing the odd items while walking; the walk goes over what is left.
  std::multiset<int> visited;
  map.ForEach([&](Named& item) {
    // Copied first, because item refers into the table and must not be used after Remove.
    const int value = item.value;
    visited.insert(value);
    if (value % 2 == 1) map.Remove(Key(value).c_str());
  });
  EXPECT_EQ(map.NItems(), 50);
  // A removal during the walk may cause an item to be visited twice, which is allowed; skipping
  // one is not.
  for (int i = 0; i < 100; ++i) EXPECT_GE(visited.count(i), 1u) << i;

  int calls = 0;
  map.ForEach([&](Named& item) {  // removing everything ends the walk
    ++calls;
    map.Remove(item.name.CStr());
  });
  EXPECT_EQ(map.NItems(), 0);
  // The 50 items left are visited once each, as every call removes its own.
  EXPECT_EQ(calls, 50);
}

class Shape : public RefCount {
 public:
  explicit Shape(const char* name) : name_(name) {}
  const char* GetKey() const { return name_.CStr(); }

 private:
  RString name_;
};

TEST(MapStringToClassTest, ReferenceItemsAreReleasedWhenReplacedOrRemoved) {
  MapStringToClass<Ref<Shape>> map;
  Ref<Shape> first = new Shape("box");
  Ref<Shape> second = new Shape("box");
  map.Add(first);
  // One reference is the local variable and the other the table's; replacing the item by key moves
  // the table's reference to second.
  EXPECT_EQ(first->RefCounter(), 2);
  map.Add(second);
  EXPECT_EQ(first->RefCounter(), 1);
  EXPECT_EQ(map.Get("box").Get(), second.Get());
  map.Remove("box");
  EXPECT_EQ(second->RefCounter(), 1);
}

TEST(MapStringToClassTest, MatchesUnorderedMapOverRandomOperations) {
  std::mt19937 random(99);
  MapNoCase map;
  std::unordered_map<std::string, int> expected;  // keyed by the folded text
  auto fold = [](std::string text) {
    for (char& c : text) c = FoldAsciiCase(c);
    return text;
  };
  for (int step = 0; step < 20000; ++step) {
    std::string key = "k" + std::to_string(random() % 1500);
    // Half of the keys start with a capital, so the same item is often reached through both
    // spellings. Adds are twice as likely as removals, which lets the table fill.
    if (random() % 2) key[0] = 'K';
    const int value = static_cast<int>(random() % 100000);
    switch (random() % 4) {
      case 0:
      case 1:
        map.Add({key.c_str(), value});
        expected[fold(key)] = value;
        break;
      case 2:
        EXPECT_EQ(map.Remove(key.c_str()), expected.erase(fold(key)) == 1);
        break;
      case 3: {
        const Named& found = map.Get(key.c_str());
        const auto it = expected.find(fold(key));
        ASSERT_EQ(MapNoCase::IsNull(found), it == expected.end()) << key;
        if (it != expected.end()) {
          ASSERT_EQ(found.value, it->second);
        }
        break;
      }
    }
    ASSERT_EQ(map.NItems(), static_cast<int>(expected.size()));
  }
  int walked = 0;
  map.ForEach([&](Named& item) {
    ++walked;
    // at throws for an item that was not expected, and that fails the test; the count below then
    // catches items that were missed.
    EXPECT_EQ(expected.at(fold(item.name.CStr())), item.value);
  });
  EXPECT_EQ(walked, static_cast<int>(expected.size()));
}

}  // namespace
