#include "exprscript/array_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/exprscript/machine_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using ArrayCommandTest = MachineFixture;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct ArrayCase {
  const char* text;
  const char* result;
};

TEST_F(ArrayCommandTest, JoinSubtractCountAndSearch) {
  const ArrayCase cases[] = {
      {"[1, 2] + [3]", "[1,2,3]"},
      {"[] + []", "[]"},
      {"[0,1,2,4,0,1,2,3,4,5] - [1,2,3]", "[0,4,0,4,5]"},
      {"[[1], 'a', 2] - [[1], 'A']", "[\"a\",2]"},
      {"count [1, 2, 3]", "3"},
      {"count []", "0"},
      {"2 in [1, 2]", "true"},
      {"'a' in ['A']", "false"},
      {"[1, 2, 2] find 2", "1"},
      {"[1, 2] find 5", "-1"},
      {"[[1, 2]] find [1, 2]", "0"},
  };
  for (const ArrayCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(ArrayCommandTest, JoinSharesElements) {
  Run("a = [[1]]; b = a + []");
  ASSERT_EQ(state_.GetLastErrorCode(), EvalOK);
  EXPECT_NE(Global("a").GetData(), Global("b").GetData());
  EXPECT_EQ(Global("a").GetArray()[0].GetData(), Global("b").GetArray()[0].GetData());
}

TEST_F(ArrayCommandTest, SelectIndexRules) {
  const ArrayCase cases[] = {
      {"[1, 2, 3] select 0", "1"},
      {"[1, 2, 3] select 2", "3"},
      // One past the end is nothing, without an error.
      {"[1, 2, 3] select 3", "<null>"},
      {"[1, 2, 3] select 4", "error 6"},
      {"[1, 2, 3] select -1", "error 6"},
      // Rounded to nearest, ties to even.
      {"[1, 2, 3] select 0.6", "2"},
      {"[1, 2, 3] select 0.5", "1"},
      {"[1, 2, 3] select 1.5", "3"},
      {"[1, 2] select true", "2"},
      {"[1, 2] select false", "1"},
      {"[] select (sqrt -1)", "error 6"},
      {"[1] select 1e30", "error 6"},
  };
  for (const ArrayCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(ArrayCommandTest, ResizeChangesTheArrayInPlace) {
  const ArrayCase cases[] = {
      {"a = [1, 2, 3]; b = a; a resize 1; b", "[1]"},
      {"a = [1]; a resize 3; a", "[1,<null>,<null>]"},
      {"a = [1]; a resize 2.5; count a", "2"},
      {"a = [1]; a resize -1", "error 6"},
      // A size from a script cannot make the server allocate without bound.
      {"a = []; a resize 1e9", "error 22"},
      {"a = []; a resize 1e30", "error 22"},
  };
  for (const ArrayCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(ArrayCommandTest, SetStoresAndGrows) {
  const ArrayCase cases[] = {
      {"a = [1, 2]; a set [1, 5]; a", "[1,5]"},
      {"a = []; a set [5, 1]; a", "[<null>,<null>,<null>,<null>,<null>,1]"},
      {"a = [1]; a set [0]", "error 22"},
      {"a = [1]; a set [0, 1, 2]", "error 22"},
      {"a = [1]; a set ['0', 1]", "error 20"},
      {"a = [1]; a set [-1, 1]", "error 6"},
      {"a = []; a set [1e9, 1]; count a", "error 22"},
      // Storing a copy is fine; only the array itself is refused.
      {"a = [1]; a set [0, + a]; a", "[[1]]"},
  };
  for (const ArrayCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

// A pair written as a literal is taken element by element, without an
// array made for it: every result and error is that of a pair held in a
// variable.
TEST_F(ArrayCommandTest, ALiteralPairSetsAsAHeldPairDoes) {
  const char* const pairs[] = {
      "[1, 5]",  "[3, 'x']", "[0.5, 2]", "['0', 1]", "[true, 1]", "[-1, 1]",
      "[1e9, 1]", "[0, b]",  "[0, + a]", "[0, a]",   "[2, nil]",  "[(sqrt -1), 1]",
  };
  const char* const lefts[] = {"a", "undefinedName", "1", "'text'"};
  for (const char* left : lefts) {
    for (const char* pair : pairs) {
      const std::string prefix = "a = [7]; b = [[1]]; ";
      const std::string literal = prefix + left + " set " + pair + "; a";
      const std::string held = prefix + "p = " + pair + "; " + left + " set p; a";
      EXPECT_EQ(Result(literal.c_str()), Result(held.c_str())) << literal;
    }
  }
  // The value of the command itself, and the pair being the array.
  EXPECT_EQ(Result("a = [1]; [a set [0, 2], a]"), Result("a = [1]; p = [0, 2]; [a set p, a]"));
  EXPECT_EQ(Result("a = [3, 7]; a set a; a"), "[3,7,<null>,7]");
}

// A literal gives an array of its own on every run: a change to one shows
// neither in what the literal gives later nor in another run's array,
// whether the changed array is still held or was let go.
TEST_F(ArrayCommandTest, ALiteralGivesAnArrayOfItsOwnEveryRun) {
  const ArrayCase cases[] = {
      // Changed, then let go: the next run has the literal's elements.
      {"r = []; for '_i' from 1 to 3 do {a = [1, 'x']; r = r + [+a]; a set [0, 9]; a = 0}; r",
       "[[1,\"x\"],[1,\"x\"],[1,\"x\"]]"},
      {"r = []; for '_i' from 1 to 3 do {a = [1, 'x']; r = r + [+a]; a resize 5; a = 0}; r",
       "[[1,\"x\"],[1,\"x\"],[1,\"x\"]]"},
      {"r = []; for '_i' from 1 to 3 do {a = [1, 'x']; r = r + [+a]; a resize 1; a = 0}; r",
       "[[1,\"x\"],[1,\"x\"],[1,\"x\"]]"},
      {"r = []; for '_i' from 1 to 3 do {a = []; r = r + [+a]; a set [0, 1]; a = 0}; r", "[[],[],[]]"},
      // An element replaced by an equal one, or by an array.
      {"r = []; for '_i' from 1 to 3 do {a = ['x']; r = r + [+a]; a set [0, 'x']; a = 0}; r",
       "[[\"x\"],[\"x\"],[\"x\"]]"},
      {"r = []; for '_i' from 1 to 3 do {a = [1]; r = r + [+a]; a set [0, [1]]; a = 0}; r", "[[1],[1],[1]]"},
      // A literal inside another, changed through the outer array.
      {"r = []; for '_i' from 1 to 3 do {a = [[1], 2]; r = r + [+a]; (a select 0) set [0, 9]; a = 0}; r",
       "[[[1],2],[[1],2],[[1],2]]"},
      // Still held: every run's array is another one.
      {"l = []; for '_i' from 1 to 3 do {l set [_i - 1, [1, 2]]}; (l select 0) set [0, 9]; l",
       "[[9,2],[1,2],[1,2]]"},
      {"f = {[1, 2]}; a = call f; b = call f; a set [0, 9]; [a, b]", "[[9,2],[1,2]]"},
      {"f = {[1, 2]}; a = call f; a set [0, 9]; a = 0; call f", "[1,2]"},
      {"f = {[1, 2]}; a = call f; a resize 0; a = nil; call f", "[1,2]"},
      // Elements that are no constants are made each run.
      {"r = []; for '_i' from 1 to 3 do {r = r + [[_i, 'x']]}; r", "[[1,\"x\"],[2,\"x\"],[3,\"x\"]]"},
  };
  for (const ArrayCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(ArrayCommandTest, SetRefusesRecursiveArrays) {
  const char* const texts[] = {
      "a = []; a set [0, a]",
      "a = [1]; b = [[a]]; a set [0, b]",
  };
  for (const char* text : texts) {
    RecordingFrameFunctions recorded;
    EXPECT_EQ(Result(text), "error 22") << text;
    EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Recursive array")) << text;
    // The growth stays; the array is still printable (no cycle was made).
    EXPECT_GE(Global("a").GetArray().Size(), 1) << text;
    EXPECT_FALSE(Global("a").GetText().IsEmpty()) << text;
  }
}

TEST_F(ArrayCommandTest, ReadOnlyArraysRefuseResizeAndSet) {
  GameValue readOnly(GameArrayType{});
  readOnly.GetArray().Add(GameValue(1.0f));
  readOnly.GetData()->SetReadOnly(true);
  space_->VarSet("fixed", readOnly, false);
  const char* const texts[] = {
      "fixed resize 3",
      "fixed resize 0",
      "fixed set [0, 2]",
      "fixed set [4, 2]",
  };
  for (const char* text : texts) {
    EXPECT_EQ(Result(text), "error 5") << text;
    // Neither the size nor the element changed.
    EXPECT_EQ(readOnly.GetText(), "[1]") << text;
  }
}

}  // namespace
