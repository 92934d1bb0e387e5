/*
 * Checks the number operators and functions of the script language on two paths: by calling
 * handlers from the operator table directly, and by evaluating script text and comparing the
 * printed result. The direct path serves where single bits matter, since printed text shortens a
 * float. A handler reports failure through the interpreter state's error code and not through its
 * return value. That code stays set between calls, so the tests set it to EvalOK before calling a
 * handler and read it straight after.
 */
#include "exprscript/number_commands.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "tests/exprscript/machine_fixture.h"

namespace {

// Picks operator rows out of the interpreter's own table, so a test runs the handler the language
// itself has registered.
class NumberCommandTest : public MachineFixture {
 protected:
  // The handler of the scalar overload of an operator, called directly.
  GameValue OperatorHandler(const char* key, float left, float right) {
    // One key can have several overloads. Both operand types must equal GameScalar exactly, so a
    // row that takes a wider type is passed over.
    for (const BinaryOperatorInfo* row : state_.FindOperator(key)->overloads) {
      if (row->leftType == GameScalar && row->rightType == GameScalar) {
        return row->handler(&state_, GameValue(left), GameValue(right));
      }
    }
    // Records a failure without ending the test: the caller goes on with an empty value, and the
    // key tells which operator had no scalar row.
    ADD_FAILURE() << key;
    return {};
  }
};

// A script text and the text expected from evaluating it; a text that fails gives "error" and the
// number of its error code.
struct TextCase {
  const char* text;
  const char* result;
};

// The remainder is the C library's fmod of the two floats, bit for bit,
// the sign of a zero result included.
TEST_F(NumberCommandTest, RemainderIsFmodOfTheOperands) {
  // Covers the sign combinations, exact multiples, values around 2^24, where floats stop holding
  // every integer, and quotients far beyond int32 such as 1e30 / 3. No divisor is zero, because
  // the loop requires EvalOK for each pair.
  const float pairs[][2] = {
      {5, 3},          {-5, 3},        {5, -3},         {-5, -3},       {-4, 2},
      {4, -2},         {0, 7},         {-0.0f, 7},      {5.5f, 2},      {-7.25f, 0.5f},
      {16777215, 7},   {16777216, 7},  {-16777215, 16777215}, {3e7f, 7}, {1e30f, 3},
      {7, 16777215},   {1, 1e-3f},     {-1009, 1009},   {2147483520, 3}, {123456, -789},
  };
  for (const auto& pair : pairs) {
    const float expected = std::fmod(pair[0], pair[1]);
    state_.SetError(EvalOK);
    const GameValue result = OperatorHandler("%", pair[0], pair[1]);
    ASSERT_EQ(state_.GetLastErrorCode(), EvalOK);
    // A float comparison takes 0 and -0 as equal. fmod(-4, 2) is -0, and only the bits tell it
    // from 0.
    EXPECT_EQ(std::bit_cast<uint32_t>(result.GetScalar()), std::bit_cast<uint32_t>(expected))
        << pair[0] << " % " << pair[1];
  }
}

// The machine runs an operator on two numbers through the row's form for
// numbers: it gives what the handler gives, bit for bit, truth values and
// errors included.
TEST_F(NumberCommandTest, NumberFormsOfOperatorsAgreeWithTheirHandlers) {
  const float pairs[][2] = {
      {7, 2},     {-7, 2},         {2.5f, -0.5f}, {1, 0},     {0, 0},      {-0.0f, 3},
      {1e30f, 3}, {16777216, 7},   {3, 3},        {NAN, 1},   {1, NAN},    {INFINITY, 2},
  };
  int rowsWithNumbers = 0;
  for (const BinaryOperatorInfo& row : NumberBinaryRows()) {
    // The form for numbers is optional; a row without one has nothing to compare.
    if (row.numbers == nullptr) continue;
    ++rowsWithNumbers;
    EXPECT_TRUE(row.leftType == GameScalar && row.rightType == GameScalar) << row.name.CStr();
    // The form returns a float for comparisons too. This flag tells the caller to read it as a
    // truth value, so it must be set exactly where the result type is bool.
    EXPECT_EQ(row.numbersGiveTruth, row.resultType == GameBool) << row.name.CStr();
    for (const auto& pair : pairs) {
      state_.SetError(EvalOK);
      const GameValue handled = row.handler(&state_, GameValue(pair[0]), GameValue(pair[1]));
      const EvalError handlerError = state_.GetLastErrorCode();
      state_.SetError(EvalOK);
      const float number = row.numbers(&state_, pair[0], pair[1]);
      EXPECT_EQ(state_.GetLastErrorCode(), handlerError) << row.name.CStr() << " " << pair[0];
      if (row.numbersGiveTruth) {
        EXPECT_EQ(number != 0.0f, handled.GetBool()) << row.name.CStr() << " " << pair[0];
      } else {
        // Comparing bits also works for the NAN pairs, since a NaN is unequal to itself as a
        // float.
        EXPECT_EQ(std::bit_cast<uint32_t>(number), std::bit_cast<uint32_t>(handled.GetScalar()))
            << row.name.CStr() << " " << pair[0] << " " << pair[1];
      }
    }
  }
  // Without this the test would pass with nothing checked if no row had a form for numbers.
  EXPECT_GT(rowsWithNumbers, 0);
  state_.SetError(EvalOK);
  // The first pass of a loop chooses the row, the later ones take its form
  // for numbers: every pass gives the same.
  EXPECT_EQ(Result("_r = []; {_r set [count _r, [_x % 3, _x / 4, _x < 2, _x max 1]]} forEach "
                   "[1, 1, -5, -5]; _r"),
            "[[1,0.25,true,1],[1,0.25,true,1],[-2,-1.25,true,1],[-2,-1.25,true,1]]");
  // The first pass succeeds and settles the row, so the 1 / 0 of the second pass meets the form
  // for numbers and must still raise the error.
  EXPECT_EQ(Result("_n = 0; {_n = _n + 1 / _x} forEach [1, 0, 1]; _n"), "error 6");
}

TEST_F(NumberCommandTest, AnglesAreInDegrees) {
  const TextCase cases[] = {
      {"acos 0.5", "60"},   {"asin 1", "90"},     {"atan 1", "45"},    {"atg 1", "45"},
      {"5 atan2 3", "59.0362"}, {"deg 1", "57.2958"}, {"rad 180", "3.14159"},
      {"sin 90", "1"},      {"cos 180", "-1"},    {"tan 45", "1"},     {"tg 45", "1"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(NumberCommandTest, RoundingTruncatesWithinIntegerRangeOnly) {
  // "round" adds one half and takes the floor, so halves go up: 2.5 gives floor(3.0) = 3, and -5.5
  // gives floor(-5.0) = -5.
  const TextCase cases[] = {
      {"floor -5.25", "-6"}, {"ceil -5.25", "-5"}, {"round -5.25", "-5"},
      {"floor 5.25", "5"},   {"ceil 5.25", "6"},   {"round 5.25", "5"},
      {"round 2.5", "3"},    {"round -5.5", "-5"}, {"floor 2", "2"},
      // Above 2^31 the value is left as it is ("round" adds one half).
      {"floor 3e9 == 3e9", "true"}, {"ceil -3e9 == -3e9", "true"},
      {"round 3e9 == 3e9 + 0.5", "true"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(NumberCommandTest, ArithmeticAndItsErrors) {
  // The remainder keeps the sign of its left operand: -5 % 3 is -2 and 5 mod -3 is 2.
  // "parseNumber" skips the leading blank and stops at the first character that cannot belong to
  // the number, so ' 12.5e1x' is 125.
  const TextCase cases[] = {
      {"1 / 0", "error 6"},   {"6 / 4", "1.5"},     {"5 % 3", "2"},      {"-5 % 3", "-2"},
      {"5 mod -3", "2"},      {"5 % 0", "error 6"}, {"2 ^ 10", "1024"},  {"3 min 2", "2"},
      {"3 max 2", "3"},       {"abs -2", "2"},      {"sqrt 16", "4"},    {"exp 0", "1"},
      {"ln 1", "0"},          {"log 100", "2"},     {"- 4", "-4"},       {"finite (1 / 1)", "true"},
      {"finite (sqrt -1)", "false"},                {"parseNumber ' 12.5e1x'", "125"},
      {"parseNumber 'x'", "0"}, {"random 0", "0"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(NumberCommandTest, BitOperationsWorkOnInt32) {
  // The shift count wraps at 32, so 1 << 33 shifts by 1 and gives 2. A right shift keeps the sign,
  // and 1 << 31 lands on the sign bit.
  const TextCase cases[] = {
      {"-1 >> 1", "-1"}, {"1 << 33", "2"}, {"1 << 31", "-2147483648"},
      {"6 & 3", "2"},    {"6 | 3", "7"},   {"~5", "-6"},
      {"(5.9 & 7) == 5", "error 20"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(NumberCommandTest, ComparisonsAndLogic) {
  const TextCase cases[] = {
      {"1 < 2", "true"},  {"2 <= 2", "true"},   {"1 > 2", "false"},    {"2 >= 3", "false"},
      {"2 == 2", "true"}, {"2 != 2", "false"},  {"true && false", "false"},
      {"true and true", "true"}, {"false || true", "true"}, {"false or false", "false"},
      {"!true", "false"}, {"not false", "true"},
      // Logic evaluates both sides.
      {"n = 0; false && (call {n = 1; true}); n", "1"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(NumberCommandTest, UnaryPlusCopies) {
  Run("a = [1, [2]]; b = + a");
  ASSERT_EQ(state_.GetLastErrorCode(), EvalOK);
  EXPECT_NE(Global("a").GetData(), Global("b").GetData());
  // The inner array must be a new one as well: with a shared [2], a change made through b would
  // show in a.
  EXPECT_NE(Global("a").GetArray()[1].GetData(), Global("b").GetArray()[1].GetData());
  EXPECT_EQ(Global("b").GetText(), "[1,[2]]");
  EXPECT_EQ(Result("+ 3"), "3");
}

}  // namespace
