// The date conversions beside Lua 5.4 on the same dates: DateToNumber in a
// script loop of 10^5 beside os.time of a date table in a Lua loop, and
// NumberToDate beside os.date("*t") of a time stamp. Each side builds its
// date once, outside the loop.

#include <benchmark/benchmark.h>

#include "bench/bindings/commands/registry/script_loops.h"
#include "bindings/commands/registry/script_command_registration.h"

namespace time_commands_bench {
namespace {

constexpr int kConversions = 100000;

GameState& TimeCommandsState() {
  static const bool registered = [] {
    RegisterGameScriptCommands();
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}

void RunOurs(benchmark::State& state, const char* script, const char* expected) {
  script_loops::RunOurs(state, TimeCommandsState(), script, expected, kConversions);
}

void RunLua(benchmark::State& state, const char* program) { script_loops::RunLua(state, program, kConversions); }

void OursDateToNumber(benchmark::State& state) {
  RunOurs(state,
          "_d = [2008, 7, 1, 12, 30]; _n = 0;"
          "for \"_i\" from 1 to 100000 do {_n = DateToNumber _d};"
          "_n > 0.49",
          "true");
}
BENCHMARK(OursDateToNumber)->Unit(benchmark::kMillisecond);

void LuaOsTime(benchmark::State& state) {
  RunLua(state,
         "local d = {year = 2008, month = 7, day = 1, hour = 12, min = 30}\n"
         "local n = 0\n"
         "for i = 1, 100000 do n = os.time(d) end\n"
         "return n");
}
BENCHMARK(LuaOsTime)->Unit(benchmark::kMillisecond);

void OursNumberToDate(benchmark::State& state) {
  RunOurs(state,
          "_y = [2008, 0.5]; _d = [];"
          "for \"_i\" from 1 to 100000 do {_d = NumberToDate _y};"
          "_d",
          "[2008,7,1,12,0]");
}
BENCHMARK(OursNumberToDate)->Unit(benchmark::kMillisecond);

void LuaOsDate(benchmark::State& state) {
  RunLua(state,
         "local t = os.time({year = 2008, month = 7, day = 1, hour = 12, min = 0})\n"
         "local d\n"
         "for i = 1, 100000 do d = os.date(\"*t\", t) end\n"
         "return d.month");
}
BENCHMARK(LuaOsDate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace time_commands_bench
