// setMarkerPosLocal on the middle one of 1,000 markers beside setting a
// field of the middle one of 1,000 entries of a Lua 5.4 table by key: a
// loop of 10^5 in each, each step giving a new two-number position.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bindings/commands/registry/script_loops.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "missions/records/mission_marker.h"
#include "world/mission_markers.h"

namespace marker_commands_bench {
namespace {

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
  script_loops::RunOurs(state, MarkerCommandsState(),
                        "for \"_i\" from 1 to 100000 do {\"marker_500\" setMarkerPosLocal [_i, 2]};"
                        "markerPos \"MARKER_500\"",
                        "[100000,2,0]", kSteps);
  TheMissionMarkers().Clear();
}
BENCHMARK(OursSetMarkerPosLocal)->Unit(benchmark::kMillisecond);

void LuaTableFieldByKey(benchmark::State& state) {
  script_loops::LuaOptions options;
  options.setup =
      "markers = {}\n"
      "for i = 0, 999 do markers[\"Marker_\" .. i] = {pos = {0, 0, 0}} end\n";
  script_loops::RunLua(state,
                       "for i = 1, 100000 do markers[\"Marker_500\"].pos = {i, 2} end\n"
                       "return markers[\"Marker_500\"].pos[1]",
                       kSteps, options);
}
BENCHMARK(LuaTableFieldByKey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marker_commands_bench
