#include "exprscript/control_commands.h"

#include <gtest/gtest.h>

#include "exprscript/game_data_code.h"
#include "tests/exprscript/machine_fixture.h"

namespace {

using ControlCommandTest = MachineFixture;

TEST_F(ControlCommandTest, ConditionsChooseTheirBranch) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"if (false) then {1}", "<null>"},
      {"if (true) then {1}", "1"},
      {"if (true) then {1} else {2}", "1"},
      {"if (false) then {1} else {2}", "2"},
      {"if (false) then [{1}, {2}]", "2"},
      {"if (true) then [{1}]", "error 22"},
      {"if (true) then [{1}, 2]", "error 20"},
      {"{1} else {2}", "[{1},{2}]"},
      {"if (1 < 2) exitWith {3}; 4", "<null>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

// A branch taken again, in the same pass of a loop or the next, starts as
// a new frame: none of the names, variables or scope names of the time
// before are left in it.
TEST_F(ControlCommandTest, ABranchTakenAgainStartsAfresh) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      // Each pass's branch declares _y anew.
      {"_c = 0; for '_i' from 1 to 3 do {if (true) then {if (isNil '_y') then {_c = _c + 1}; _y = 1}}; _c", "3"},
      // The second branch runs where the first ran, without its _z.
      {"_r = ''; if (true) then {_z = 5}; if (true) then {_r = if (isNil '_z') then {'gone'} else {'kept'}}; _r",
       "\"gone\""},
      {"_r = ''; if (true) then {private '_z'; _z = 5}; if (false) then {} else {_r = isNil '_z'}; _r", "true"},
      // Another scope name each pass, none defined twice.
      {"_n = 0; for '_i' from 1 to 3 do {if (true) then {scopeName str _i; _n = _n + 1}}; _n", "3"},
      // A branch left by a break, then taken again.
      {"_n = 0; for '_i' from 1 to 3 do {if (true) then {scopeName 'b'; _n = _n + 1; breakOut 'b'; _n = 100}}; _n",
       "3"},
      // The enclosing variables a branch sets stay set.
      {"_n = 0; for '_i' from 1 to 4 do {if (_i > 2) then {_n = _n + _i} else {_n = _n + 10}}; _n", "27"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(ControlCommandTest, ForTakesANameOrThreeCodes) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"n = 0; for '_i' from 1 to 4 step 2 do {n = n + _i}; n", "4"},
      {"n = 0; for [{_i = 0}, {_i < 3}, {_i = _i + 1}] do {n = n + 1}; n", "3"},
      {"for [{}, {}] do {}", "error 22"},
      {"for [{}, 1, {}] do {}", "error 20"},
      // An empty update part makes a counted loop (of an unnamed variable,
      // from 0 to 0): it runs once.
      {"n = 0; for [{}, {false}, {}] do {n = n + 1}; n", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(ControlCommandTest, CallsAndCompiledCode) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"[1, 2] call {_this}", "[1,2]"},
      {"_this = 4; call {_this}", "4"},
      {"call compile '1 + 2'", "3"},
      {"c = compile 'a ='; call c; a", "any"},
      {"try {throw 'x'} catch {_exception}", "\"x\""},
      {"comment 'nothing happens'", "<null>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
  const GameValue code = Run("compile 'a ='");
  ASSERT_TRUE(code.GetType() == GameCode);
  EXPECT_FALSE(static_cast<const GameDataCode&>(*code.GetData()).IsCompiled());
}

TEST_F(ControlCommandTest, PrivateDeclaresLocalNamesOnly) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      // The inner _a is the code's own: the outer one is untouched.
      {"_a = 1; call {private '_a'; _a = 2}; _a", "1"},
      {"_a = 1; call {private ['_a', '_b']; _a = 2}; _a", "1"},
      {"_a = 1; call {_a = 2}; _a", "2"},
      {"private 'a'", "error 21"},
      {"private ['_a', 1]", "error 20"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(ControlCommandTest, ScriptControlNulars) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"pi", "3.14159"},
      {"true", "true"},
      {"assert (1 < 2)", "true"},
      {"assert false", "error 24"},
      {"halt", "error 25"},
      {"nil", "any"},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(ControlCommandTest, DisableSerializationClearsEveryFrame) {
  space_->VarSet("go", GameValue(false), false);
  EvalDoNotInterrupt never;
  VMContext saved(true);
  Prepare(saved, "call {waitUntil {go}}");
  ASSERT_FALSE(Slice(saved, never));
  for (int i = 0; i < saved.CallStackSize(); ++i) EXPECT_TRUE(saved.ItemAt(i).Variables().Serializes());

  VMContext vm(true);
  Prepare(vm, "call {disableSerialization; waitUntil {go}}");
  ASSERT_FALSE(Slice(vm, never));
  EXPECT_FALSE(vm.Serializes());
  ASSERT_EQ(vm.CallStackSize(), saved.CallStackSize());
  for (int i = 0; i < vm.CallStackSize(); ++i) EXPECT_FALSE(vm.ItemAt(i).Variables().Serializes());
}

TEST_F(ControlCommandTest, CoreTablesHoldTheControlRows) {
  for (const char* key : {"then", "do", "call", "count", "foreach", ":", "catch", "else"}) {
    EXPECT_NE(state_.FindOperator(key), nullptr) << key;
  }
  for (const char* key : {"if", "while", "for", "switch", "try", "throw", "waituntil", "compile"}) {
    EXPECT_NE(state_.FindFunction(key), nullptr) << key;
  }
  EXPECT_EQ(state_.FindOperator("else")->priority, 7);
  EXPECT_EQ(state_.FindOperator("do")->overloads.Size(), 4);
}

}  // namespace
