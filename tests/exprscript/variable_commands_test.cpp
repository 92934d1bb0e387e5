#include "exprscript/variable_commands.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/exprscript/machine_fixture.h"
#include "tests/exprscript/small_stack.h"

namespace {

struct VariableCase {
  const char* text;
  const char* result;
};

class VariableCommandTest : public MachineFixture {
 protected:
  VariableCommandTest() : other_(new GameDataNamespace(&state_, "other")) {
    space_->VarSet("ns", GameValue(other_.Get()), false);
  }
  ~VariableCommandTest() override { space_->Reset(); }

  GameValue Other(const char* name) const {
    GameValue value;
    other_->VarGet(name, value);
    return value;
  }

  Ref<GameDataNamespace> other_;
};

// One read or assignment runs again and again, from other callers and in
// other frames: each run finds what a lookup through the current chain of
// local spaces finds.
TEST_F(VariableCommandTest, RepeatedLookupsFollowTheCurrentChain) {
  const VariableCase cases[] = {
      // A called code value sees its caller's locals, the nearest first.
      {"_f = {_x}; _r = []; _x = 1; _r set [0, call _f];"
       "call {private \"_x\"; _x = 2; _r set [1, call _f]}; _r set [2, call _f]; _r",
       "[1,2,1]"},
      {"_f = {_v = _v + 1}; _v = 0; _w = 0; call _f; call {private \"_v\"; _v = 10; call _f; _w = _v};"
       "call _f; [_v, _w]",
       "[2,11]"},
      // A name made in one pass of a loop body is gone in the next.
      {"_out = []; for \"_i\" from 0 to 2 do {_out set [_i, _t]; _t = _i}; _out",
       "[any,any,any]"},
      {"_out = []; _n = 0; while {_n < 3} do {_out set [_n, _t]; _t = _n; _n = _n + 1}; _out",
       "[any,any,any]"},
      // The body may change the loop's counter.
      {"_r = []; for \"_i\" from 0 to 5 do {_i = _i + 1; _r = _r + [_i]}; _r", "[1,3,5]"},
      {"_r = []; {_r = _r + [_x + _forEachIndex]} forEach [10, 20]; _r", "[10,21]"},
  };
  for (const VariableCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(VariableCommandTest, NamespaceVariablesIgnoreCaseAndNilRemoves) {
  EXPECT_EQ(Result("ns setVariable ['Foo', 1]; ns getVariable 'FOO'"), "1");
  EXPECT_EQ(Other("foo").GetText(), "1");
  EXPECT_EQ(Result("ns setVariable ['foo', nil]; isNil {ns getVariable 'foo'}"), "true");
  EXPECT_TRUE(other_->Variables().Size() == 0);

  const VariableCase cases[] = {
      {"ns getVariable ['missing', 7]", "7"},
      {"ns setVariable ['x', 2]; ns getVariable ['X', 7]", "2"},
      {"ns getVariable ['x']", "error 22"},
      {"ns setVariable ['x', 1, 2]", "error 22"},
      {"ns setVariable [1, 2]", "error 20"},
      {"ns getVariable [1, 2]", "error 20"},
  };
  for (const VariableCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(VariableCommandTest, IsNilOnCodeAndOnNames) {
  const VariableCase cases[] = {
      {"isNil 'undefinedName'", "true"},
      {"defined = 1; isNil 'defined'", "false"},
      {"isNil {nil}", "true"},
      {"isNil {1}", "false"},
      {"_local = 1; isNil {_local}", "false"},
      // Variables made inside the tested code stay there.
      {"isNil {_inner = 1; _inner}; isNil '_inner'", "true"},
      {"isNil {1 / 0}", "error 6"},
  };
  for (const VariableCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(VariableCommandTest, NestedIsNilStopsAtTheNestingLimit) {
  std::string text = "1";
  for (int i = 0; i < GameState::kMaxEvaluationNesting + 2; ++i) text = "isNil {" + text + "}";
  Run(text.c_str());
  EXPECT_NE(state_.GetLastErrorCode(), EvalOK);
}

// The limit holds on any stack a script runs on: where the stack runs short
// before the count does, the evaluation stops with the same error.
TEST_F(VariableCommandTest, NestedEvaluationsStopOnSmallStacks) {
  std::string nested = "1";
  for (int i = 0; i < 48; ++i) nested = "isNil {" + nested + "}";
  struct StackCase {
    std::string text;
    // The result when the stack suffices.
    const char* result;
  };
  const StackCase cases[] = {
      // Evaluations without end: only a limit stops them.
      {"_f = {isNil _f}; isNil _f", nullptr},
      {"_f = {_r = isNil _f; isNil {_r}}; isNil _f", nullptr},
      // Text compiled and run at each level.
      {"_s = 'evaluate _s'; evaluate _s", nullptr},
      // As deep as the compiler allows: a small stack runs short first.
      {nested, "false"},
  };
  // The larger stack last: a new thread may get a larger stack kept from
  // one that ended, never a smaller one.
  for (const size_t stackBytes : {size_t{128} * 1024, size_t{256} * 1024}) {
    for (const StackCase& c : cases) {
      std::string result;
      vorn::test::RunOnStackOf(stackBytes, [&] { result = Result(c.text.c_str()); });
      if (c.result == nullptr || result != c.result) {
        EXPECT_EQ(result, "error " + std::to_string(EvalStackOverflow))
            << c.text.substr(0, 40) << " on " << stackBytes << " bytes of stack";
      }
    }
  }
}

TEST_F(VariableCommandTest, TextAndTypeNames) {
  const VariableCase cases[] = {
      // The text form of a string is the string between double quotes.
      {"str 'abc'", "\"\"abc\"\""},
      {"count toArray str 'abc'", "5"},
      {"str 1.5", "\"1.5\""},
      {"str [1, 'a']", "\"[1,\"a\"]\""},
      {"typeName 1", "\"SCALAR\""},
      {"typeName 'a'", "\"STRING\""},
      {"typeName []", "\"ARRAY\""},
      {"typeName {}", "\"CODE\""},
      // The profiling pair works on the program profiler and gives nothing.
      {"ProfileStart 'a'; ProfileStop 'a'; 1", "1"},
  };
  for (const VariableCase& c : cases) EXPECT_EQ(Result(c.text), c.result) << c.text;
}

TEST_F(VariableCommandTest, ScriptNameIsSetOnce) {
  VMContext vm(true);
  Prepare(vm, "scriptName 'a'; scriptName 'b'");
  CountingInterrupt never(1 << 30);
  ASSERT_TRUE(Slice(vm, never));
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
  EXPECT_STREQ(vm.Name().CStr(), "a");
}

}  // namespace
