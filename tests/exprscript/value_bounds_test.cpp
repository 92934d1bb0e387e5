// Scripts building values without bound: arrays nested ever deeper and
// strings doubled again and again stop with an error and an empty result.

#include <gtest/gtest.h>

#include <string>

#include "exprscript/nested_arrays.h"
#include "tests/exprscript/game_value_literals.h"
#include "tests/exprscript/machine_fixture.h"
#include "tests/exprscript/small_stack.h"

namespace {

using NestedArrayCommandTest = MachineFixture;
using StringLengthTest = MachineFixture;
using vorn::test::ArrayValue;

// The expected text is a std::string because one case builds it at run time from kMaxValueNesting.
struct ScriptCase {
  const char* text;
  std::string result;
};

// Globals a and b: two equal chains `depth` arrays deep, 1 innermost.
std::string Chains(int depth) {
  // The innermost array is written out, so the loop starts at 2 and wraps depth - 1 times: for
  // depth 3 it runs for 2 and 3 and leaves a as [[[1]]].
  const std::string to = std::to_string(depth);
  return "a = [1]; b = [1]; for \"_i\" from 2 to " + to + " do {a = [a]; b = [b]}";
}

// Picks the overload whose two operand types match exactly, so that a test can call its handler
// directly. The key must be one the state knows, since the search result is dereferenced at once.
// ADD_FAILURE marks the test failed without leaving the function, and the first overload is
// returned because a reference has to refer to something.
const BinaryOperatorInfo& OperatorRow(GameState& state, const char* key, const GameType& left,
                                      const GameType& right) {
  for (const BinaryOperatorInfo* row : state.FindOperator(key)->overloads) {
    if (row->leftType == left && row->rightType == right) return *row;
  }
  ADD_FAILURE() << key;
  return *state.FindOperator(key)->overloads[0];
}

const UnaryOperatorInfo& FunctionRow(GameState& state, const char* key, const GameType& type) {
  for (const UnaryOperatorInfo* row : state.FindFunction(key)->overloads) {
    if (row->argumentType == type) return *row;
  }
  ADD_FAILURE() << key;
  return *state.FindFunction(key)->overloads[0];
}

TEST_F(NestedArrayCommandTest, CommandsHoldAtTheLimitOnASmallStack) {
  vorn::test::RunOnSmallStack([this] {
    Run(Chains(kMaxValueNesting).c_str());
    // A failed ASSERT leaves only this lambda, which is enough here because the whole test body is
    // inside it.
    ASSERT_EQ(state_.GetLastErrorCode(), EvalOK);
    const std::string text =
        std::string(kMaxValueNesting, '[') + "1" + std::string(kMaxValueNesting, ']');
    // The chains a and b are equal but separate arrays, so finding or removing one by the other
    // has to compare them down to the innermost 1. In the count case a is removed and only 2 is
    // left.
    const ScriptCase cases[] = {
        {"str a", "\"" + text + "\""},
        {"(+a) in [b]", "true"},
        {"a in [b]", "true"},
        {"[0, b] find a", "1"},
        {"count ([a, 2] - [b])", "1"},
        {"switch a do {case b: {7}}", "7"},
    };
    for (const ScriptCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
  });
}

TEST_F(NestedArrayCommandTest, CommandsStopBeyondTheLimitWithDim) {
  vorn::test::RunOnSmallStack([this] {
    Run(Chains(kMaxValueNesting + 1).c_str());
    // Building the deeper chains is no error: the limit binds the commands that walk a value, not
    // the assignments that wrap it.
    ASSERT_EQ(state_.GetLastErrorCode(), EvalOK);
    const char* const texts[] = {
        "str a", "+a", "a in [b]", "[0, b] find a", "[a] - [b]", "switch a do {case b: {7}}",
    };
    for (const char* text : texts) EXPECT_EQ(Result(text), "error 22") << text;

    // Freeing a chain far deeper than any walk goes needs no stack either.
    Run("a = 0; b = 0; c = []; for \"_i\" from 1 to 20000 do {c = [c]}; c = 0");
    EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
  });
}

TEST_F(NestedArrayCommandTest, HandlersGiveAnEmptyResultBeyondTheLimit) {
  Run(Chains(kMaxValueNesting + 1).c_str());
  const GameValue a = Global("a");
  const GameValue b = Global("b");
  const GameValue inArray = ArrayValue({b});

  // The error code outlasts a call, so it is cleared first and the code read below comes from this
  // handler.
  state_.SetError(EvalOK);
  const GameValue text = FunctionRow(state_, "str", GameAny).handler(&state_, a);
  EXPECT_EQ(state_.GetLastErrorCode(), EvalDim);
  EXPECT_EQ(text.GetType(), GameString);
  EXPECT_EQ(text.GetString(), "");

  struct Case {
    const char* name;
    GameValue result;
  };
  state_.SetError(EvalOK);
  // The handlers run while this table is filled, each called directly and not through a script.
  // Unlike str, which gives an empty string, these four give a null value.
  const Case cases[] = {
      {"+", FunctionRow(state_, "+", GameArray).handler(&state_, a)},
      {"in", OperatorRow(state_, "in", GameAny, GameArray).handler(&state_, a, inArray)},
      {"find", OperatorRow(state_, "find", GameArray, GameAny).handler(&state_, inArray, a)},
      {"-", OperatorRow(state_, "-", GameArray, GameArray)
                .handler(&state_, ArrayValue({a}), inArray)},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.result.IsNull()) << c.name;
  EXPECT_EQ(state_.GetLastErrorCode(), EvalDim);
}

// Strings.

TEST_F(StringLengthTest, StringsStopAtTheLengthCapWithGen) {
  // Doubling one character 25 times gives 2^25 characters in half, and whole is 2^26, exactly the
  // cap. The text of [half] is four characters longer than half, for two brackets and two quotes.
  Run("half = \"x\"; for \"_i\" from 1 to 25 do {half = half + half};"
      "whole = half + half; shown = str [half]");
  ASSERT_EQ(state_.GetLastErrorCode(), EvalOK);
  EXPECT_EQ(Global("whole").GetString().GetLength(), kMaxStringLength);
  EXPECT_EQ(Global("shown").GetString().GetLength(), kMaxStringLength / 2 + 4);
  // Some of these pass the cap by very little: adding "y" exceeds it by 1, and the quotes around
  // whole by 2. Two halves in an array come to 2^26 plus four quotes, two brackets and a comma.
  const char* const texts[] = {
      "whole + \"y\"",
      "\"y\" + whole",
      "str whole",
      "str [half, half]",
      "toUpper (whole + whole)",
  };
  for (const char* text : texts) EXPECT_EQ(Result(text), "error 1") << text;
}

TEST_F(StringLengthTest, ConcatenationBeyondTheCapGivesAnEmptyString) {
  // After 26 doublings s is exactly as long as the cap allows, so the single "y" added below is
  // the first character too many.
  Run("s = \"x\"; for \"_i\" from 1 to 26 do {s = s + s}");
  const GameValue s = Global("s");
  state_.SetError(EvalOK);
  const GameValue result =
      OperatorRow(state_, "+", GameString, GameString).handler(&state_, s, GameValue("y"));
  EXPECT_EQ(state_.GetLastErrorCode(), EvalGen);
  EXPECT_EQ(result.GetType(), GameString);
  EXPECT_EQ(result.GetString(), "");
}

}  // namespace
