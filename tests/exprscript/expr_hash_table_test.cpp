#include "exprscript/expr_hash_table.h"

#include <gtest/gtest.h>

#include <string>

#include "exprscript/game_variable.h"

namespace {

GameVariable Variable(const char* name, float value = 0.0f) {
  return GameVariable(name, GameValue(value), false);
}

void Fill(GameVarTable& table, int count) {
  for (int i = 0; i < count; ++i) table.Add(Variable(("v" + std::to_string(i)).c_str()));
}

TEST(ExprHashTableTest, BucketOfKeyIsHashTimes33PlusUnsignedByteModuloBuckets) {
  struct Case {
    const char* key;
    int bucket;
  };
  // "_foreachindex" passes 2^31 (unsigned arithmetic); "\xff" is a byte
  // above 127 (taken as unsigned).
  const Case cases[] = {{"", 0},    {"a", 7}, {"ab", 14}, {"count", 5}, {"_foreachindex", 8},
                        {"\xff", 0}};
  GameVarTable table;
  for (const Case& c : cases) EXPECT_EQ(table.BucketOf(c.key), c.bucket) << c.key;
  EXPECT_EQ(ExactKeyTraits::Hash("_foreachindex"), 3459598223u);

  // The same remainder at other bucket counts (the saved "slots" may be any).
  for (const int buckets : {1, 2, 31, 127, 1000, 65536}) {
    table.Reset(buckets);
    for (const char* key :
         {"", "a", "_foreachindex", "\xff\xff\xff\xff\xff\xff\xff", "zzzzzzzzzzzz"}) {
      EXPECT_EQ(table.BucketOf(key),
                static_cast<int>(FoldedKeyTraits::Hash(key) % static_cast<uint32_t>(buckets)))
          << key << " " << buckets;
    }
  }
}

TEST(ExprHashTableTest, RebuildsBeforeExceedingSixteenEntriesPerBucket) {
  struct Case {
    int entries;
    int buckets;
  };
  const Case cases[] = {{0, 15},   {240, 15},  {241, 31},  {496, 31},
                        {497, 63}, {1008, 63}, {1009, 127}};
  for (const Case& c : cases) {
    GameVarTable table;
    Fill(table, c.entries);
    EXPECT_EQ(table.BucketCount(), c.buckets) << c.entries;
    EXPECT_EQ(table.Size(), c.entries);
    // Every entry is still found after the rebuilds.
    for (int i = 0; i < c.entries; ++i)
      ASSERT_NE(table.Find(("v" + std::to_string(i)).c_str()), nullptr) << i;
  }
}

TEST(ExprHashTableTest, BucketArraysGrowToPowersOfTwo) {
  GameVarTable table;
  table.Reset(1);  // every key in one bucket
  const int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 9; ++i) {
    table.Add(Variable(("k" + std::to_string(i)).c_str()));
    EXPECT_EQ(table.BucketAt(0).MaxSize(), expected[i]) << i;
  }
}

TEST(ExprHashTableTest, EqualKeyReplacesTheEntry) {
  GameVarTable table;
  table.Add(Variable("a", 1.0f));
  table.Add(Variable("b", 2.0f));
  table.Add(Variable("a", 3.0f));
  EXPECT_EQ(table.Size(), 2);
  EXPECT_EQ(table.Find("a")->value.GetScalar(), 3.0f);
  EXPECT_EQ(table.BucketAt(table.BucketOf("a")).Size(), 1);
}

TEST(ExprHashTableTest, RemovingTheLastEntryResetsToFifteenEmptyBuckets) {
  GameVarTable table;
  Fill(table, 300);
  ASSERT_EQ(table.BucketCount(), 31);
  for (int i = 0; i < 299; ++i) ASSERT_TRUE(table.Remove(("v" + std::to_string(i)).c_str()));
  EXPECT_EQ(table.BucketCount(), 31);  // shrinking happens only when empty
  EXPECT_FALSE(table.Remove("missing"));
  EXPECT_TRUE(table.Remove("v299"));
  EXPECT_EQ(table.BucketCount(), 15);
  EXPECT_EQ(table.Size(), 0);
  for (int b = 0; b < table.BucketCount(); ++b) EXPECT_EQ(table.BucketAt(b).MaxSize(), 0);
}

TEST(ExprHashTableTest, VariableKeysIgnoreAsciiCaseAndCommandKeysDoNot) {
  GameVarTable variables;
  variables.Add(Variable("Foo", 1.0f));
  ASSERT_NE(variables.Find("FOO"), nullptr);
  EXPECT_NE(variables.Find("foo"), nullptr);
  variables.Add(Variable("fOO", 2.0f));
  EXPECT_EQ(variables.Size(), 1);
  EXPECT_EQ(variables.Find("foo")->value.GetScalar(), 2.0f);
  // Only ASCII letters fold.
  variables.Add(Variable("\xc4", 3.0f));
  EXPECT_EQ(variables.Find("\xe4"), nullptr);

  EXPECT_TRUE(ExactKeyTraits::Equal("count", "count"));
  EXPECT_FALSE(ExactKeyTraits::Equal("count", "Count"));
}

}  // namespace
