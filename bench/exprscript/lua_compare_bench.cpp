// The expression language beside Lua 5.4 on the same small programs: scalar
// arithmetic in a counted loop, string building with case-insensitive
// comparison, and array work (build, select, find, forEach summation, set);
// then one more program of each kind, written as a script author would
// (nested loops over locals, a text built piece by piece, an array filled
// and summed by index), so that no figure rests on one program's shape.
// Each side compiles its program once, outside the timed loop, runs the
// same algorithm, and its result is checked against the other's before
// timing starts.

#include <benchmark/benchmark.h>

#include <cmath>
#include <lua.hpp>
#include <string>

#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"

namespace {

struct Program {
  const char* expression;
  const char* lua;
};

// 10^6 passes of float arithmetic on a local (every value stays exact in
// single precision, so both sides agree to the last digit).
const Program kArithmetic = {
    "_s = 0; for \"_i\" from 1 to 1000000 do {_s = (_s + _i * 3) % 1009}; _s",
    "local s = 0.0\n"
    "for i = 1, 1000000 do s = (s + i * 3) % 1009 end\n"
    "return s",
};

// 10^4 passes: a name built from a number, compared ignoring case with a
// fixed one, and a text grown by one character.
const Program kStrings = {
    "_text = \"\"; _hits = 0;"
    "for \"_i\" from 1 to 10000 do {"
    "  _name = \"Item\" + str _i;"
    "  if (_name == \"ITEM500\") then {_hits = _hits + 1};"
    "  _text = _text + \"x\""
    "};"
    "_hits + count toArray _text",
    "local text = ''\n"
    "local hits = 0\n"
    "local wanted = string.lower('ITEM500')\n"
    "for i = 1, 10000 do\n"
    "  local name = 'Item' .. tostring(i)\n"
    "  if string.lower(name) == wanted then hits = hits + 1 end\n"
    "  text = text .. 'x'\n"
    "end\n"
    "return hits + #text",
};

// An array of 10^5 small numbers built with set, a marker set near its
// end, summed with forEach, the marker found, the first element set, and
// two selects.
const Program kArrays = {
    "_a = [];"
    "for \"_i\" from 0 to 99999 do {_a set [_i, _i % 16]};"
    "_a set [99990, -1];"
    "_sum = 0;"
    "{_sum = _sum + _x} forEach _a;"
    "_found = _a find -1;"
    "_a set [0, _found];"
    "_sum + (_a select 50000) + (_a select 0)",
    "local a = {}\n"
    "for i = 0, 99999 do a[i + 1] = i % 16 end\n"
    "a[99991] = -1\n"
    "local sum = 0\n"
    "for _, x in ipairs(a) do sum = sum + x end\n"
    "local found = -1\n"
    "for i = 1, #a do if a[i] == -1 then found = i - 1 break end end\n"
    "a[1] = found\n"
    "return sum + a[50001] + a[1]",
};

// 1,000 x 1,000 passes of two nested loops, each level with locals of its
// own (values stay below 2^24, so exact in single precision).
const Program kNestedArithmetic = {
    "_t = 0;"
    "for \"_i\" from 1 to 1000 do {"
    "  _a = _i % 7;"
    "  for \"_j\" from 1 to 1000 do {_b = _j % 5; _t = (_t + _a * _b + 1) % 1009}"
    "};"
    "_t",
    "local t = 0\n"
    "for i = 1, 1000 do\n"
    "  local a = i % 7\n"
    "  for j = 1, 1000 do local b = j % 5 t = (t + a * b + 1) % 1009 end\n"
    "end\n"
    "return t",
};

// A text of 5,000 pieces, each a digit and a comma, grown one piece at a
// time.
const Program kStringBuilding = {
    "_text = \"\";"
    "for \"_i\" from 1 to 5000 do {_text = _text + str (_i % 10) + \",\"};"
    "count toArray _text",
    "local text = ''\n"
    "for i = 1, 5000 do text = text .. tostring(i % 10) .. ',' end\n"
    "return #text",
};

// An array of 50,000 sized once, filled by index and summed by index.
const Program kArrayFillSum = {
    "_a = [];"
    "_a resize 50000;"
    "for \"_i\" from 0 to 49999 do {_a set [_i, _i % 100]};"
    "_s = 0;"
    "for \"_i\" from 0 to 49999 do {_s = _s + (_a select _i)};"
    "_s",
    "local a = {}\n"
    "for i = 0, 49999 do a[i + 1] = i % 100 end\n"
    "local s = 0\n"
    "for i = 0, 49999 do s = s + a[i + 1] end\n"
    "return s",
};

class ExpressionSide {
 public:
  explicit ExpressionSide(const char* text)
      : text_(text), space_(new GameDataNamespace(&state_, "bench")) {
    handle_ = state_.BeginContext(&locals_);
    const SourceDoc doc(text);
    SourceDocPos position(doc);
    state_.CompileStatements(doc, position, code_, false, space_.Get());
  }
  ~ExpressionSide() { state_.EndContext(handle_); }

  // False on an error.
  bool Run(double& result) {
    const GameValue value = state_.Evaluate(text_, code_, false, true, space_.Get(), "", "");
    result = value.GetScalar();
    return state_.GetLastErrorCode() == EvalOK;
  }

 private:
  const char* text_;
  GameState state_;
  Ref<GameDataNamespace> space_;
  GameVarSpace locals_;
  GameInstructionList code_;
  uint32_t handle_ = 0;
};

class LuaSide {
 public:
  explicit LuaSide(const char* text) : lua_(luaL_newstate()) {
    luaL_openlibs(lua_);
    loaded_ = luaL_loadstring(lua_, text) == LUA_OK;
    chunk_ = luaL_ref(lua_, LUA_REGISTRYINDEX);
  }
  ~LuaSide() { lua_close(lua_); }
  LuaSide(const LuaSide&) = delete;
  LuaSide& operator=(const LuaSide&) = delete;

  bool Run(double& result) {
    if (!loaded_) return false;
    lua_rawgeti(lua_, LUA_REGISTRYINDEX, chunk_);
    if (lua_pcall(lua_, 0, 1, 0) != LUA_OK) {
      lua_pop(lua_, 1);
      return false;
    }
    result = lua_tonumber(lua_, -1);
    lua_pop(lua_, 1);
    return true;
  }

 private:
  lua_State* lua_;
  bool loaded_ = false;
  int chunk_ = LUA_NOREF;
};

// Both sides give the same result (the expression side counts in single
// precision).
bool SameResult(const Program& program) {
  ExpressionSide expression(program.expression);
  LuaSide lua(program.lua);
  double ours = 0.0;
  double theirs = 0.0;
  if (!expression.Run(ours) || !lua.Run(theirs)) return false;
  return std::fabs(ours - theirs) <= 1e-6 * std::fabs(theirs) + 1e-9;
}

template <class Side>
void TimeSide(benchmark::State& state, const char* text) {
  Side side(text);
  double result = 0.0;
  for (auto _ : state) {
    if (!side.Run(result)) {
      state.SkipWithError("the program failed");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

enum class Language { kExpression, kLua };

void RunProgram(benchmark::State& state, const Program* program, Language language) {
  if (!SameResult(*program)) {
    state.SkipWithError("the two programs disagree");
    return;
  }
  if (language == Language::kExpression) {
    TimeSide<ExpressionSide>(state, program->expression);
  } else {
    TimeSide<LuaSide>(state, program->lua);
  }
}

BENCHMARK_CAPTURE(RunProgram, ArithmeticLoop_Expression, &kArithmetic, Language::kExpression)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, ArithmeticLoop_Lua, &kArithmetic, Language::kLua)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, Strings_Expression, &kStrings, Language::kExpression)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, Strings_Lua, &kStrings, Language::kLua)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, Arrays_Expression, &kArrays, Language::kExpression)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, Arrays_Lua, &kArrays, Language::kLua)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, NestedArithmetic_Expression, &kNestedArithmetic,
                  Language::kExpression)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, NestedArithmetic_Lua, &kNestedArithmetic, Language::kLua)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, StringBuilding_Expression, &kStringBuilding, Language::kExpression)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, StringBuilding_Lua, &kStringBuilding, Language::kLua)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, ArrayFillSum_Expression, &kArrayFillSum, Language::kExpression)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, ArrayFillSum_Lua, &kArrayFillSum, Language::kLua)
    ->Unit(benchmark::kMillisecond);

}  // namespace
