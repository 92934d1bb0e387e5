#include "src/script/compiler/name_maps.h"

#include <gtest/gtest.h>

#include <string>

namespace zrn {
namespace {

TEST(StringHashMap, SecondInsertOfAKeyKeepsTheFirstValue) {
  StringIntMap numbers;
  EXPECT_TRUE(StringHashMapInsert(numbers, "if", 1));
  EXPECT_FALSE(StringHashMapInsert(numbers, "if", 2));
  int32_t value = 0;
  ASSERT_TRUE(NameHashMapFind(numbers, "if", value));
  EXPECT_EQ(value, 1);

  int first = 0;
  int second = 0;
  StringPointerMap<int> nodes;
  EXPECT_TRUE(StringHashMapInsertB(nodes, "Door", &first));
  EXPECT_FALSE(StringHashMapInsertB(nodes, "Door", &second));
  int* node = nullptr;
  ASSERT_TRUE(StringHashMapFind(nodes, "Door", node));
  EXPECT_EQ(node, &first);
}

TEST(StringHashMap, NeverUsedMapAnswersAbsentWithoutProbing) {
  const StringIntMap empty;
  int32_t value = 7;
  EXPECT_FALSE(NameHashMapFind(empty, "anything", value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(StringHashMapContains(empty, "anything"));
  EXPECT_FALSE(StringHashMapContains(empty, nullptr));
  EXPECT_EQ(StringHashMapFindEntry(empty, "anything"), 0u) << "the end position of capacity 0";
}

TEST(StringHashMap, FifthInsertIntoCapacityEightRehashesToSixteen) {
  StringIntMap map;
  const char* const keys[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 4; ++i) StringHashMapInsert(map, keys[i], i);
  EXPECT_EQ(map.SlotCount(), 8u);
  StringHashMapInsert(map, keys[4], 4);
  EXPECT_EQ(map.SlotCount(), 16u);
  for (int i = 0; i < 5; ++i) {
    int32_t value = -1;
    ASSERT_TRUE(NameHashMapFind(map, keys[i], value)) << keys[i];
    EXPECT_EQ(value, i);
  }
}

TEST(StringHashMap, KeysAreTextsAndNullEqualsOnlyNull) {
  StringIntMap map;
  const std::string stored = "Shape";
  const std::string lookedUp = "Shape";
  ASSERT_NE(stored.c_str(), lookedUp.c_str());
  StringHashMapInsert(map, stored.c_str(), 3);
  EXPECT_TRUE(StringHashMapContains(map, lookedUp.c_str()));
  EXPECT_FALSE(StringHashMapInsert(map, lookedUp.c_str(), 4)) << "one key, two addresses";

  EXPECT_FALSE(StringHashMapContains(map, nullptr));
  EXPECT_TRUE(StringHashMapInsert(map, nullptr, 5));
  EXPECT_TRUE(StringHashMapInsert(map, "", 6)) << "the empty text is not null";
  int32_t value = 0;
  ASSERT_TRUE(NameHashMapFind(map, nullptr, value));
  EXPECT_EQ(value, 5);
  ASSERT_TRUE(NameHashMapFind(map, "", value));
  EXPECT_EQ(value, 6);
}

TEST(StringHashMap, FoundEntryCanBeOverwrittenInPlace) {
  int door = 0;
  int moddedDoor = 0;
  StringPointerMap<int> classes;
  StringHashMapInsertB(classes, "Door", &door);
  const uint32_t position = StringHashMapFindEntry(classes, "Door");
  ASSERT_LT(position, classes.SlotCount());
  StringHashMapValueAt(classes, position) = &moddedDoor;
  int* found = nullptr;
  ASSERT_TRUE(StringHashMapFind(classes, "Door", found));
  EXPECT_EQ(found, &moddedDoor);
  EXPECT_EQ(StringHashMapFindEntry(classes, "Window"), classes.SlotCount());
}

}  // namespace
}  // namespace zrn
