// setMarkerPosLocal on the middle one of 1,000 markers beside setting a
// field of the middle one of 1,000 entries of a Lua 5.4 table by key: a
// loop of 10^5 in each, each step giving a new two-number position.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

#include "bench/exprscript/commands/registry/expression_loop.h"
#include "exprscript/commands/registry/script_command_registration.h"
#include "missions/records/mission_marker.h"
#include "world/mission_markers.h"

namespace marker_commands_bench {
namespace {

// Fills the shared marker list and a Lua table with equally many entries, then times rewriting the
// position of one middle entry in each. A single iteration runs a whole script loop, so the counts
// in the program texts must agree with these constants.
constexpr int kMarkers = 1000;
constexpr int kSteps = 100000;

GameState& MarkerCommandsState() {
  static const bool registered = [] {
    RegisterGameScriptCommands();
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}

// The marker list is shared and outlives a run, so it is emptied first; otherwise a repeated run
// would add the same names again.
void FillMarkers() {
  MissionMarkers& markers = TheMissionMarkers();
  markers.Clear();
  for (int i = 0; i < kMarkers; ++i) {
    MissionMarker marker;
    marker.name = ("Marker_" + std::to_string(i)).c_str();
    markers.Add(marker);
  }
}

void OursSetMarkerPosLocal(benchmark::State& state) {
  FillMarkers();
  // The markers are stored as "Marker_500", while the script writes through "marker_500" and reads
  // through "MARKER_500", so the expected answer also depends on lookups that ignore case.
  ExpressionLoop loop(MarkerCommandsState(),
                      "for \"_i\" from 1 to 100000 do {\"marker_500\" setMarkerPosLocal [_i, 2]};"
                      "markerPos \"MARKER_500\"");
  const std::string first = loop.Run().CStr();
  // The last step sets x to 100000 and y to 2, and the third number reads back as 0.
  if (first != "[100000,2,0]") {
    state.SkipWithError(("unexpected answer " + first).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(loop.Run());
  state.SetItemsProcessed(state.iterations() * kSteps);
  TheMissionMarkers().Clear();
}
BENCHMARK(OursSetMarkerPosLocal)->Unit(benchmark::kMillisecond);

void LuaTableFieldByKey(benchmark::State& state) {
  lua_State* const lua = luaL_newstate();
  luaL_openlibs(lua);
  const char* const setup =
      "markers = {}\n"
      "for i = 0, 999 do markers[\"Marker_\" .. i] = {pos = {0, 0, 0}} end\n";
  const char* const program =
      "for i = 1, 100000 do markers[\"Marker_500\"].pos = {i, 2} end\n"
      "return markers[\"Marker_500\"].pos[1]";
  // The setup runs at once, while the second call only compiles its program and leaves the chunk
  // on the stack. If the setup fails, the program is not loaded at all.
  if (luaL_dostring(lua, setup) != LUA_OK || luaL_loadstring(lua, program) != LUA_OK) {
    state.SkipWithError("the Lua program failed to load");
    lua_close(lua);
    return;
  }
  const int chunk = luaL_ref(lua, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(lua, 0, 1, 0) != LUA_OK) {
      state.SkipWithError("the Lua program failed");
      // Leaves the loop rather than the function, so the Lua state is still closed below.
      break;
    }
    lua_pop(lua, 1);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  lua_close(lua);
}
BENCHMARK(LuaTableFieldByKey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marker_commands_bench
