/*
 * Pins the operator table behind boolean conditions: its row order, the flag each row carries, and
 * the byte results of the rows that have a function.
 */
#include "core/zrn/bool_condition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zrn::BoolConditionOperators;
using zrn::FindBoolConditionOperator;

TEST(BoolConditionTable, RowsInOrderWithBracketsWithoutFunctions) {
  const auto rows = BoolConditionOperators();
  std::string symbols;
  for (const auto& row : rows) symbols += row.symbol;
  EXPECT_EQ(symbols, "()&|!");
  EXPECT_EQ(rows[0].function, nullptr);
  EXPECT_EQ(rows[1].function, nullptr);
  EXPECT_EQ(rows[0].flags, zrn::kConditionGroupOpen);
  EXPECT_EQ(rows[1].flags, zrn::kConditionGroupClose);
  EXPECT_EQ(rows[2].flags, zrn::kConditionBinary);
  EXPECT_EQ(rows[3].flags, zrn::kConditionBinary);
  EXPECT_EQ(rows[4].flags, zrn::kConditionUnary);
  EXPECT_EQ(FindBoolConditionOperator('^'), nullptr);
}

TEST(BoolConditionTable, FunctionsTreatAnyNonZeroByteAsTrue) {
  struct Case {
    char symbol;
    uint8_t a;
    uint8_t b;
    uint8_t expected;
  };
  // Results must be exactly 0 or 1: for 2 and 255 a bitwise "and" would give 2, while the table
  // expects 1.
  const Case cases[] = {
      {'&', 0, 0, 0}, {'&', 2, 0, 0}, {'&', 0, 255, 0}, {'&', 2, 255, 1},
      {'|', 0, 0, 0}, {'|', 7, 0, 1}, {'|', 0, 128, 1}, {'|', 1, 1, 1},
      {'!', 0, 9, 1}, {'!', 1, 0, 0}, {'!', 200, 0, 0},
  };
  for (const Case& c : cases) {
    const auto* row = FindBoolConditionOperator(c.symbol);
    ASSERT_NE(row, nullptr);
    // Both operands are passed even for the unary row. The '!' case with b = 9 still expects 1, so
    // the second byte must not affect it.
    const uint8_t operands[2] = {c.a, c.b};
    EXPECT_EQ(row->function(operands), c.expected) << c.symbol << int(c.a) << "," << int(c.b);
  }
}

}  // namespace
