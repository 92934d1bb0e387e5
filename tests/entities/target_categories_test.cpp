// The world's target categories and the tracking distance limits between
// them: how the matrix grows as names are registered and what the script
// forms of a limit set.

#include "entities/target_categories.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

constexpr float kNoLimit = TargetCategories::kNoLimit;

TEST(TargetCategories, ANewTableHoldsTheEmptyCategoryAtIndexZero) {
  TargetCategories table;
  EXPECT_EQ(table.Size(), 1);
  EXPECT_EQ(table.Register(""), 0);
  EXPECT_EQ(table.Register(nullptr), TargetCategories::kNone);
  EXPECT_EQ(table.Limit(0, 0), kNoLimit);
  EXPECT_EQ(kNoLimit, 3.4028235e38f);
}

// A new column copies each row's limit for the empty category; a new row
// has no limit anywhere.
TEST(TargetCategories, ANewCategoryInheritsEachRowsLimitForTheEmptyCategory) {
  TargetCategories table;
  const int32_t a = table.Register("A");
  table.SetLimit("", "A", 500.0f);  // row A, column of the empty category
  const int32_t b = table.Register("B");
  EXPECT_EQ(table.Limit(a, b), 500.0f);
  EXPECT_EQ(table.Limit(a, a), kNoLimit) << "old cells keep their values";
  EXPECT_EQ(table.Limit(a, 0), 500.0f);
  for (int32_t column = 0; column < table.Size(); ++column) EXPECT_EQ(table.Limit(b, column), kNoLimit) << column;
  EXPECT_EQ(table.Limit(0, b), kNoLimit);
}

// "['player','vehicle'] setTargetDistanceLimit 500": a player tracks
// vehicles up to 500 m, and nothing else changes. "'player'
// setTargetDistanceLimit 300": a player tracks every category up to 300 m.
TEST(TargetCategories, APairSetsOneCellAndOneNameSetsTheObserversColumn) {
  TargetCategories table;
  table.SetLimit("player", "vehicle", 500.0f);
  const int32_t player = table.Find("player");
  const int32_t vehicle = table.Find("vehicle");
  ASSERT_EQ(player, 1);
  ASSERT_EQ(vehicle, 2);
  EXPECT_EQ(table.Limit(vehicle, player), 500.0f);
  EXPECT_EQ(table.Limit(player, vehicle), kNoLimit);
  EXPECT_EQ(table.Limit(player, player), kNoLimit);

  table.SetLimitForAll("player", 300.0f);
  for (int32_t row = 0; row < table.Size(); ++row) EXPECT_EQ(table.Limit(row, player), 300.0f) << row;
  EXPECT_EQ(table.Limit(player, vehicle), kNoLimit);

  EXPECT_EQ(table.Limit(99, player), kNoLimit) << "an index outside the table has no limit";
  EXPECT_EQ(table.Limit(vehicle, -1), kNoLimit);
}

TEST(TargetCategories, AClearedTableStartsOverFromTheEmptyCategory) {
  TargetCategories table;
  table.SetLimitForAll("animal", 50.0f);
  table.Clear();
  EXPECT_EQ(table.Size(), 1);
  EXPECT_EQ(table.Find("animal"), TargetCategories::kNone);
  EXPECT_EQ(table.Register("infected"), 1);
  EXPECT_EQ(table.Limit(1, 0), kNoLimit);
}

}  // namespace
}  // namespace vorn::test
