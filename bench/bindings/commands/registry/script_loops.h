#pragma once
// Both sides of the script command benchmarks: a script of ours compiled
// once and run as often as the benchmark asks, its first answer checked,
// and a Lua 5.4 chunk loaded once and run the same way.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "bench/bindings/commands/registry/expression_loop.h"

namespace script_loops {

// Runs the script per iteration; its first answer must be the expected text.
inline void RunOurs(benchmark::State& state, GameState& interpreter, const char* script, const char* expected,
                    int64_t itemsPerRun) {
  ExpressionLoop loop(interpreter, script);
  const std::string first = loop.Run().CStr();
  if (first != expected) {
    state.SkipWithError(("the script answered " + first).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(loop.Run());
  state.SetItemsProcessed(state.iterations() * itemsPerRun);
}

struct LuaOptions {
  // Run once before the chunk is loaded.
  const char* setup = "";
  // Registers the C functions the chunk calls.
  void (*extend)(lua_State*) = nullptr;
  // The number the chunk must answer every run, when it is checked.
  std::optional<double> expected;
};

inline void RunLua(benchmark::State& state, const char* program, int64_t itemsPerRun, const LuaOptions& options = {}) {
  lua_State* const lua = luaL_newstate();
  luaL_openlibs(lua);
  if (options.extend != nullptr) options.extend(lua);
  if (luaL_dostring(lua, options.setup) != LUA_OK || luaL_loadstring(lua, program) != LUA_OK) {
    state.SkipWithError("the Lua program failed to load");
    lua_close(lua);
    return;
  }
  const int chunk = luaL_ref(lua, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(lua, 0, 1, 0) != LUA_OK ||
        (options.expected && std::fabs(lua_tonumber(lua, -1) - *options.expected) > 1e-3)) {
      state.SkipWithError("the Lua program failed");
      break;
    }
    lua_pop(lua, 1);
  }
  state.SetItemsProcessed(state.iterations() * itemsPerRun);
  lua_close(lua);
}

}  // namespace script_loops
