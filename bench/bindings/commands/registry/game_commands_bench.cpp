// The game's commands beside Lua 5.4 on the same work. (1) A binary game
// command dispatched through the full game table: 10^5 two-level lookups
// in the game's configuration, configFile >> "CfgVehicles" >> "Car", beside
// the same two-level indexing of nested Lua tables in a Lua loop. (2) A
// three-number position read by the shared conversion, beside a C function
// reading three fields of a Lua table. Each side prepares its program or
// value once, outside the timed loop. (3) The text commands in script
// loops of 10^5 (format with two arguments, substr, strstr, strlen) beside
// string.format, string.sub, string.find with plain matching and # in Lua
// loops; strlen's loop is also the unary dispatch through the full table,
// beside a Lua loop calling a C function. (4) diag_log of a short text in
// a script loop of 10^5 into a report file, beside a Lua loop writing the
// same line with its line end through io.write to a file opened for
// appending.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <string>

#include "app/frame_functions.h"
#include "app/report_log.h"
#include "bench/bindings/commands/registry/script_loops.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_var_space.h"

namespace {

constexpr int kLookups = 100000;

// The global interpreter with the game's vocabulary, once for the program,
// and the configuration the lookups walk.
GameState& GameCommandsState() {
  static const bool registered = [] {
    RegisterGameScriptCommands();
    ParamClass* const vehicles = GlobalConfig().AddClass("CfgVehicles");
    for (const char* name : {"Bicycle", "Car", "Truck", "Tank"}) {
      ParamClass* const vehicle = vehicles->AddClass(name);
      vehicle->AddInt("maxSpeed", 100);
    }
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}

void OursConfigLookup(benchmark::State& state) {
  ExpressionLoop loop(GameCommandsState(),
                      "_c = configFile;"
                      "for \"_i\" from 1 to 100000 do {_c = configFile >> \"CfgVehicles\" >> \"Car\"};"
                      "configName _c");
  if (std::string(loop.Run().CStr()) != "\"Car\"") {
    state.SkipWithError("the lookup failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(loop.Run());
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(OursConfigLookup)->Unit(benchmark::kMillisecond);

void LuaTableLookup(benchmark::State& state) {
  lua_State* const lua = luaL_newstate();
  luaL_openlibs(lua);
  const char* const setup =
      "configFile = {CfgVehicles = {Bicycle = {maxSpeed = 100}, Car = {maxSpeed = 100},"
      " Truck = {maxSpeed = 100}, Tank = {maxSpeed = 100}}}";
  const char* const program =
      "local c = configFile\n"
      "for i = 1, 100000 do c = configFile[\"CfgVehicles\"][\"Car\"] end\n"
      "return c.maxSpeed";
  if (luaL_dostring(lua, setup) != LUA_OK || luaL_loadstring(lua, program) != LUA_OK) {
    state.SkipWithError("the Lua program failed to load");
    lua_close(lua);
    return;
  }
  const int chunk = luaL_ref(lua, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(lua, 0, 1, 0) != LUA_OK || lua_tonumber(lua, -1) != 100) {
      state.SkipWithError("the Lua program failed");
      break;
    }
    lua_pop(lua, 1);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  lua_close(lua);
}
BENCHMARK(LuaTableLookup)->Unit(benchmark::kMillisecond);

void OursPositionRead(benchmark::State& state) {
  GameState& interpreter = GameCommandsState();
  GameArrayType numbers;
  for (float n : {1.0f, 2.0f, 3.0f}) numbers.Add(GameValue(n));
  const GameValue position(numbers);
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < kLookups; ++i) {
      Vector3 point;
      if (GetPosFromValue(&interpreter, point, position)) sum += point.x + point.y + point.z;
    }
    benchmark::DoNotOptimize(sum);
    if (sum != 6.0f * kLookups) state.SkipWithError("wrong positions");
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(OursPositionRead);

// What a C function does to read [x, y, z] from its first argument.
bool ReadLuaPosition(lua_State* lua, int index, float& x, float& y, float& z) {
  if (!lua_istable(lua, index) || lua_rawlen(lua, index) != 3) return false;
  float* const out[3] = {&x, &z, &y};
  for (int i = 0; i < 3; ++i) {
    int isNumber = 0;
    lua_geti(lua, index, i + 1);
    *out[i] = static_cast<float>(lua_tonumberx(lua, -1, &isNumber));
    lua_pop(lua, 1);
    if (isNumber == 0) return false;
  }
  return true;
}

void LuaPositionRead(benchmark::State& state) {
  lua_State* const lua = luaL_newstate();
  lua_createtable(lua, 3, 0);
  for (int i = 1; i <= 3; ++i) {
    lua_pushnumber(lua, i);
    lua_rawseti(lua, -2, i);
  }
  const int table = lua_gettop(lua);
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < kLookups; ++i) {
      float x = 0.0f, y = 0.0f, z = 0.0f;
      if (ReadLuaPosition(lua, table, x, y, z)) sum += x + y + z;
    }
    benchmark::DoNotOptimize(sum);
    if (sum != 6.0f * kLookups) state.SkipWithError("wrong positions");
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  lua_close(lua);
}
BENCHMARK(LuaPositionRead);

// The text commands, each a script loop of 10^5 beside the Lua loop doing
// the same with its built-ins.
struct TextPair {
  const char* ours;
  const char* lua;
  const char* oursResult;
};

const TextPair kTextPairs[] = {
    {"_r = \"\"; for \"_i\" from 1 to 100000 do {_r = format [\"%1 - %2\", 12, \"text\"]}; _r",
     "local r\nfor i = 1, 100000 do r = string.format(\"%d - %s\", 12, \"text\") end\nreturn r",
     "\"12 - text\""},
    {"_r = \"\"; for \"_i\" from 1 to 100000 do {_r = \"abcdefghij\" substr [2, 5]}; _r",
     "local r\nlocal s = \"abcdefghij\"\nfor i = 1, 100000 do r = string.sub(s, 3, 7) end\n"
     "return r",
     "\"cdefg\""},
    {"_r = 0; for \"_i\" from 1 to 100000 do {_r = \"fgh\" strstr \"abcdefghij\"}; _r",
     "local r\nlocal s = \"abcdefghij\"\nfor i = 1, 100000 do r = string.find(s, \"fgh\", 1, "
     "true) end\nreturn r",
     "5"},
    {"_r = 0; for \"_i\" from 1 to 100000 do {_r = strlen \"abcdefghij\"}; _r",
     "local r\nlocal s = \"abcdefghij\"\nfor i = 1, 100000 do r = #s end\nreturn r", "10"},
};

void OursText(benchmark::State& state) {
  const TextPair& pair = kTextPairs[state.range(0)];
  ExpressionLoop loop(GameCommandsState(), pair.ours);
  if (std::string(loop.Run().CStr()) != pair.oursResult) {
    state.SkipWithError("the script failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(loop.Run());
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(OursText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

int LuaLength(lua_State* lua) {
  size_t length = 0;
  luaL_checklstring(lua, 1, &length);
  lua_pushinteger(lua, static_cast<lua_Integer>(length));
  return 1;
}

void WithLength(lua_State* lua) { lua_register(lua, "strlen", &LuaLength); }

void RunLuaLoop(benchmark::State& state, const char* program) {
  script_loops::LuaOptions options;
  options.extend = &WithLength;
  script_loops::RunLua(state, program, kLookups, options);
}

void LuaText(benchmark::State& state) {
  RunLuaLoop(state, kTextPairs[state.range(0)].lua);
}
BENCHMARK(LuaText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The unary dispatch's peer: a Lua loop calling a C function.
void LuaCFunctionCall(benchmark::State& state) {
  RunLuaLoop(state,
             "local r\nlocal s = \"abcdefghij\"\nfor i = 1, 100000 do r = strlen(s) end\n"
             "return r");
}
BENCHMARK(LuaCFunctionCall)->Unit(benchmark::kMillisecond);

// The report file and the Lua file lie in the temporary folder.
std::string ScratchFile(const char* name) {
  return std::string("/tmp/vorn_bench_") + name;
}

void OursDiagLog(benchmark::State& state) {
  const std::string path = ScratchFile("diag_log.RPT");
  std::remove(path.c_str());
  ReportFile report;
  ZklFrameFunctions frame(report);
  AppFrameFunctions* const previous = InstallFrameFunctions(&frame);
  if (!frame.SetReportPath(path)) {
    InstallFrameFunctions(previous);
    state.SkipWithError("the report file did not open");
    return;
  }
  // As in the server loop: the lines gather during the pass and reach the
  // file at its end, beside Lua's flush at the end of its loop.
  report.GatherLinesBetweenPasses(true);
  {
    ExpressionLoop loop(GameCommandsState(), "for \"_i\" from 1 to 100000 do {diag_log \"player joined\"}; 0");
    for (auto _ : state) {
      benchmark::DoNotOptimize(loop.Run());
      report.EndPass();
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  InstallFrameFunctions(previous);
  report.Close();
  std::remove(path.c_str());
}
BENCHMARK(OursDiagLog)->Unit(benchmark::kMillisecond);

void LuaFileWrite(benchmark::State& state) {
  const std::string path = ScratchFile("io_write.log");
  std::remove(path.c_str());
  const std::string program = "local f = io.open(\"" + path +
                              "\", \"ab\")\nio.output(f)\nfor i = 1, 100000 do "
                              "io.write(\"player joined\", \"\\r\\n\") end\nio.output():flush()\n"
                              "io.output(io.stdout)\nf:close()\nreturn 0";
  RunLuaLoop(state, program.c_str());
  std::remove(path.c_str());
}
BENCHMARK(LuaFileWrite)->Unit(benchmark::kMillisecond);

}  // namespace
