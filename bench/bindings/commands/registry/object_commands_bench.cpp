// The object commands beside Lua 5.4 on the same work, each a script loop
// of 10^5 compiled once outside the timed loop. (1) getPos then setPos of
// one entity, beside a Lua loop that reads three fields of a table through
// one C function and writes them back through another. (2) "#+" of two
// 3-element arrays, beside the same element-wise sum into a new table in
// Lua. (3) distance of two positions, beside math.sqrt of the squared
// difference in Lua.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "bench/bindings/commands/registry/script_loops.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "bindings/commands/handlers/landscape_script_heights.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"

namespace {

constexpr int kIterations = 100000;

// The interpreter as the server has it: the game's vocabulary, and the
// surface heights read from the Landscape (none here: height 0).
GameState& ObjectCommandsState() {
  static const bool registered = [] {
    RegisterGameScriptCommands();
    static LandscapeScriptHeights heights;
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}


void RunLua(benchmark::State& state, const char* setup, const char* program, double expected,
            void (*extend)(lua_State*) = nullptr) {
  script_loops::LuaOptions options;
  options.setup = setup;
  options.extend = extend;
  options.expected = expected;
  script_loops::RunLua(state, program, kIterations, options);
}

void RunOurs(benchmark::State& state, const char* program, const char* expected) {
  script_loops::RunOurs(state, ObjectCommandsState(), program, expected, kIterations);
}

void OursGetPosSetPos(benchmark::State& state) {
  WorldScriptObjects objects;
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> crate(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  Matrix4 transform = kIdentityMatrix4;
  transform.position = {1, 0, 2};
  crate->SetTransform(transform);
  GameState& interpreter = ObjectCommandsState();
  interpreter.VarSet("benchCrate", GameValueFromWorldObject(crate.Get()), false, false, &DefaultNamespace());
  RunOurs(state,
          "for \"_i\" from 1 to 100000 do {_p = getPos benchCrate; benchCrate setPos _p};"
          "(getPos benchCrate) select 1",
          "2");
  interpreter.VarSet("benchCrate", GameValue(), false, false, &DefaultNamespace());
}
BENCHMARK(OursGetPosSetPos)->Unit(benchmark::kMillisecond);

// getPos and setPos as C functions over a table with the fields x, y, z.
int LuaGetPos(lua_State* lua) {
  lua_createtable(lua, 3, 0);
  for (int i = 0; i < 3; ++i) {
    lua_getfield(lua, 1, i == 0 ? "x" : i == 1 ? "y" : "z");
    lua_rawseti(lua, -2, i + 1);
  }
  return 1;
}

int LuaSetPos(lua_State* lua) {
  for (int i = 0; i < 3; ++i) {
    lua_rawgeti(lua, 2, i + 1);
    lua_setfield(lua, 1, i == 0 ? "x" : i == 1 ? "y" : "z");
  }
  return 0;
}

void ExtendWithPositions(lua_State* lua) {
  lua_register(lua, "getPos", LuaGetPos);
  lua_register(lua, "setPos", LuaSetPos);
}

void LuaGetPosSetPos(benchmark::State& state) {
  RunLua(state, "crate = {x = 1, y = 2, z = 0}",
         "for i = 1, 100000 do local p = getPos(crate); setPos(crate, p) end\n"
         "return crate.y",
         2.0, &ExtendWithPositions);
}
BENCHMARK(LuaGetPosSetPos)->Unit(benchmark::kMillisecond);

void OursVectorAdd(benchmark::State& state) {
  RunOurs(state,
          "_a = [1, 2, 3]; _b = [10, 20, 30]; _r = [];"
          "for \"_i\" from 1 to 100000 do {_r = _a #+ _b};"
          "_r select 2",
          "33");
}
BENCHMARK(OursVectorAdd)->Unit(benchmark::kMillisecond);

void LuaVectorAdd(benchmark::State& state) {
  RunLua(state, "",
         "local a, b, r = {1, 2, 3}, {10, 20, 30}, nil\n"
         "for i = 1, 100000 do\n"
         "  local s = {}\n"
         "  for k = 1, #a do s[k] = a[k] + b[k] end\n"
         "  r = s\n"
         "end\n"
         "return r[3]",
         33.0);
}
BENCHMARK(LuaVectorAdd)->Unit(benchmark::kMillisecond);

void OursDistance(benchmark::State& state) {
  RunOurs(state,
          "_a = [0, 0, 0]; _b = [3, 4, 0]; _d = 0;"
          "for \"_i\" from 1 to 100000 do {_d = _a distance _b};"
          "_d",
          "5");
}
BENCHMARK(OursDistance)->Unit(benchmark::kMillisecond);

void LuaDistance(benchmark::State& state) {
  RunLua(state, "",
         "local a, b, d = {0, 0, 0}, {3, 4, 0}, 0\n"
         "for i = 1, 100000 do\n"
         "  local dx, dy, dz = a[1] - b[1], a[2] - b[2], a[3] - b[3]\n"
         "  d = math.sqrt(dx * dx + dy * dy + dz * dz)\n"
         "end\n"
         "return d",
         5.0);
}
BENCHMARK(LuaDistance)->Unit(benchmark::kMillisecond);

}  // namespace
