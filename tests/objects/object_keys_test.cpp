/*
 * Checks the name tables that turn enum values into texts and back, the fixed interned keys, and
 * the map keyed by interned names. The tests lean on one property throughout: interning equal
 * texts yields handles to the same block, so a freshly interned literal can stand in for a table's
 * or key set's own handle. The map tests then cover the keys it refuses and how lookups survive
 * removals.
 */
#include "objects/object_keys.h"

#include <string>

#include <gtest/gtest.h>

#include "objects/interned_name_map.h"

namespace {

InternedString Interned(const char* text) {
  InternedString handle;
  InternString(handle, text);
  return handle;
}

TEST(SideNames, ConvertBothWaysInTableOrder) {
  const EnumName* sides = GetSideNames();
  // Lookup goes by value, not by row: EAST has value 0, although row 0 holds WEST with value 1.
  EXPECT_STREQ(EnumNameTable::GetName(sides, 0).CStr(), "EAST");
  EXPECT_EQ(EnumNameTable::GetValue(sides, "WEST"), 1);
  EXPECT_EQ(EnumNameTable::GetValue(sides, "ambient life"), 9);
  // No row carries 10, so the name is null.
  EXPECT_TRUE(EnumNameTable::GetName(sides, 10).IsNull());
  EXPECT_EQ(EnumNameTable::GetValue(sides, "NORTH"), EnumNameTable::kNotFound);
  // "WEST" comes first and the table ends with -1 after its ten rows.
  EXPECT_EQ(sides[0].value, 1);
  EXPECT_EQ(sides[10].value, -1);
  EXPECT_TRUE(sides[10].name.IsNull());
}

TEST(SideNames, NamesAreInterned) {
  const InternedString west = Interned("WEST");
  // Compares the storage block, not the characters, so an equal but separately stored text would
  // fail here.
  EXPECT_TRUE(GetSideNames()[0].name.SharesBlockWith(west.GetRString()));
  EXPECT_TRUE(GetDestructTypeNames()[3].name.SharesBlockWith(Interned("TREE").GetRString()));
}

TEST(DestructTypeNames, EightValuesThenTheEnd) {
  const EnumName* types = GetDestructTypeNames();
  EXPECT_STREQ(EnumNameTable::GetName(types, 0).CStr(), "NO_DESTRUCT");
  EXPECT_EQ(EnumNameTable::GetValue(types, "wreck"), 7);
  EXPECT_EQ(types[8].value, -1);
  EXPECT_TRUE(EnumNameTable::GetName(types, 8).IsNull());
}

TEST(ObjectKeysTest, KeysShareTheBlocksOfEqualTexts) {
  const ObjectKeys& keys = GetObjectKeys();
  EXPECT_TRUE(keys.classBuilding == Interned("building"));
  EXPECT_TRUE(keys.typeTreeHard == keys.simulationTreeHard);
  EXPECT_FALSE(keys.classTree == keys.classTent);
  EXPECT_STREQ(keys.saveDammage.CStr(), "dammage");
  EXPECT_STREQ(keys.placementSlopeLandContact.CStr(), "slopelandcontact");
}

TEST(InternedNameMapTest, MarkersAreNeverKeys) {
  InternedNameMap<int> map;
  EXPECT_TRUE(map.Add(Interned("open"), 1));
  EXPECT_FALSE(map.Add(GetObjectKeys().nullMarker, 2));
  EXPECT_FALSE(map.Add(Interned("::ZOMBIE::"), 3));
  EXPECT_EQ(map.Find(Interned("::NULL::")), nullptr);
  EXPECT_EQ(map.Find(GetObjectKeys().zombieMarker), nullptr);
  EXPECT_EQ(map.Size(), 1u);
}

TEST(InternedNameMapTest, RemovedSlotsKeepLaterKeysReachable) {
  InternedNameMap<int> map;
  std::vector<InternedString> names;
  for (int i = 0; i < 40; ++i) names.push_back(Interned(("action" + std::to_string(i)).c_str()));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(map.Add(names[i], i));
  // Frees 20 of 40 slots. An odd key may have been placed past one of them, so a search must carry
  // on over a removed slot.
  for (int i = 0; i < 40; i += 2) EXPECT_TRUE(map.Remove(names[i]));
  EXPECT_FALSE(map.Remove(names[0]));
  for (int i = 0; i < 40; ++i) {
    const int* found = map.Find(names[i]);
    if (i % 2 == 0) {
      EXPECT_EQ(found, nullptr) << i;
    } else {
      ASSERT_NE(found, nullptr) << i;
      EXPECT_EQ(*found, i);
    }
  }
  // Removed slots are used again and the table does not fill up with them.
  for (int round = 0; round < 100; ++round) {
    // A hundred add and remove rounds leave the size at 20.
    ASSERT_TRUE(map.Add(names[0], round));
    ASSERT_TRUE(map.Remove(names[0]));
  }
  EXPECT_EQ(map.Size(), 20u);
  ASSERT_NE(map.Find(names[39]), nullptr);
}

}  // namespace
