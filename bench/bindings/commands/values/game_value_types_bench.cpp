// Game script values made, compared and dropped in bulk, as scripts do with
// objects and sides, beside Lua 5.4 doing the same with full userdata that
// compare through an __eq metamethod. Each batch makes 10^5 values, compares
// each with a reference value and drops it; Lua's batch ends with a full
// collection, so that what it made is freed in the batch as ours is.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "bindings/commands/values/game_value_types.h"

namespace {

constexpr int kValues = 100000;

class BenchObject final : public ScriptObject {
 public:
  RString GetDebugName() const override { return "bench object"; }
  ScriptNetworkId GetNetworkId() const override { return {1, 1}; }
};

void OursObjects(benchmark::State& state) {
  Ref<BenchObject> objects[2] = {new BenchObject(), new BenchObject()};
  const GameValue reference = GameValueExt(objects[0].Get());
  for (auto _ : state) {
    int equal = 0;
    for (int i = 0; i < kValues; ++i) {
      const GameValue value = GameValueExt(objects[i & 1].Get());
      equal += value.IsEqualTo(reference) ? 1 : 0;
    }
    benchmark::DoNotOptimize(equal);
    if (equal != kValues / 2) state.SkipWithError("wrong comparison count");
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(OursObjects);

void OursSides(benchmark::State& state) {
  const GameValue reference = GameValueExt(TWest);
  for (auto _ : state) {
    int equal = 0;
    for (int i = 0; i < kValues; ++i) {
      const GameValue value = GameValueExt(static_cast<TargetSide>(i & 1));
      equal += value.IsEqualTo(reference) ? 1 : 0;
    }
    benchmark::DoNotOptimize(equal);
    if (equal != kValues / 2) state.SkipWithError("wrong comparison count");
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(OursSides);

// A userdata holding one pointer-sized word, equal when the words are.
int WordsEqual(lua_State* lua) {
  const auto* a = static_cast<const intptr_t*>(lua_touserdata(lua, 1));
  const auto* b = static_cast<const intptr_t*>(lua_touserdata(lua, 2));
  lua_pushboolean(lua, a != nullptr && b != nullptr && *a == *b);
  return 1;
}

void PushWord(lua_State* lua, intptr_t word) {
  *static_cast<intptr_t*>(lua_newuserdatauv(lua, sizeof(intptr_t), 0)) = word;
  luaL_setmetatable(lua, "bench.word");
}

void LuaUserdata(benchmark::State& state) {
  lua_State* const lua = luaL_newstate();
  luaL_newmetatable(lua, "bench.word");
  lua_pushcfunction(lua, &WordsEqual);
  lua_setfield(lua, -2, "__eq");
  lua_pop(lua, 1);
  PushWord(lua, 0);
  const int reference = lua_gettop(lua);
  for (auto _ : state) {
    int equal = 0;
    for (int i = 0; i < kValues; ++i) {
      PushWord(lua, i & 1);
      equal += lua_compare(lua, -1, reference, LUA_OPEQ);
      lua_pop(lua, 1);
    }
    lua_gc(lua, LUA_GCCOLLECT);
    benchmark::DoNotOptimize(equal);
    if (equal != kValues / 2) state.SkipWithError("wrong comparison count");
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  lua_close(lua);
}
BENCHMARK(LuaUserdata);

}  // namespace
