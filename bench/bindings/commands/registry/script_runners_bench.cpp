// Script values as message bytes and idle line scripts, beside Lua 5.4 on
// the same work. (1) A nested array of 100 numbers and texts encoded and
// decoded by the transfer encoding, beside string.pack and string.unpack of
// the same numbers and texts in Lua. (2) One step of 100 line scripts that
// wait on "@false", beside resuming 100 Lua coroutines that yield at once.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "bindings/commands/handlers/line_script.h"
#include "bindings/commands/handlers/value_transfer.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"

namespace {

constexpr int kElements = 100;
constexpr int kScripts = 100;

// [[0, "text 0"], [1, "text 1"], ...]: 50 pairs of a number and a text.
GameValue NestedArray() {
  GameArrayType outer;
  for (int i = 0; i < kElements / 2; ++i) {
    GameArrayType pair;
    pair.Add(GameValue(static_cast<float>(i)));
    pair.Add(GameValue(("text " + std::to_string(i)).c_str()));
    outer.Add(GameValue(pair));
  }
  return GameValue(outer);
}

void BM_TransferEncodeDecode(benchmark::State& state) {
  const GameValue value = NestedArray();
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    bytes.clear();
    SerializeGameValueForTransfer(value, bytes);
    GameValue back;
    const uint8_t* position = bytes.data();
    size_t remaining = bytes.size();
    benchmark::DoNotOptimize(DeserializeGameValueForTransfer(back, position, remaining, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_TransferEncodeDecode);

constexpr const char* kLuaPack = R"(
local pack, unpack = string.pack, string.unpack
local numbers, texts = {}, {}
for i = 0, 49 do numbers[i + 1] = i; texts[i + 1] = "text " .. i end
function run()
  local parts = {pack("<i4i4", -5, 50)}
  for i = 1, 50 do
    parts[#parts + 1] = pack("<i4i4i4fi4z", -5, 2, -3, numbers[i], -6, texts[i])
  end
  local bytes = table.concat(parts)
  local position = 9
  local sum = 0
  for i = 1, 50 do
    local _, _, _, number, _, text, next = unpack("<i4i4i4fi4z", bytes, position)
    sum = sum + number + #text
    position = next
  end
  return sum
end
)";

void BM_LuaPackUnpack(benchmark::State& state) {
  lua_State* const lua = luaL_newstate();
  luaL_openlibs(lua);
  luaL_dostring(lua, kLuaPack);
  for (auto _ : state) {
    lua_getglobal(lua, "run");
    lua_call(lua, 0, 1);
    benchmark::DoNotOptimize(lua_tonumber(lua, -1));
    lua_pop(lua, 1);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
  lua_close(lua);
}
BENCHMARK(BM_LuaPackUnpack);

void BM_IdleLineScripts(benchmark::State& state) {
  std::vector<Ref<LineScript>> scripts;
  for (int i = 0; i < kScripts; ++i) {
    scripts.emplace_back(new LineScript("idle.sqs", GameValue(), &DefaultNamespace(), -1));
    scripts.back()->LoadText("@false\n");
  }
  for (auto _ : state) {
    for (const Ref<LineScript>& script : scripts) benchmark::DoNotOptimize(script->Simulate());
  }
  state.SetItemsProcessed(state.iterations() * kScripts);
}
BENCHMARK(BM_IdleLineScripts);

void BM_LuaIdleCoroutines(benchmark::State& state) {
  lua_State* const lua = luaL_newstate();
  luaL_openlibs(lua);
  luaL_dostring(lua, "function idle() while true do coroutine.yield() end end");
  std::vector<lua_State*> threads;
  for (int i = 0; i < kScripts; ++i) {
    lua_State* const thread = lua_newthread(lua);
    luaL_ref(lua, LUA_REGISTRYINDEX);
    lua_getglobal(thread, "idle");
    threads.push_back(thread);
  }
  for (auto _ : state) {
    for (lua_State* const thread : threads) {
      int results = 0;
      benchmark::DoNotOptimize(lua_resume(thread, lua, 0, &results));
    }
  }
  state.SetItemsProcessed(state.iterations() * kScripts);
  lua_close(lua);
}
BENCHMARK(BM_LuaIdleCoroutines);

}  // namespace
