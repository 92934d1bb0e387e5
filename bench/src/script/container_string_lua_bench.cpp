// Strings, arrays and maps in Quillon programs compiled from source and run,
// side by side with the same work in Lua 5.4 (bench/src/script/programs/):
// appending 100,000 number texts, joining them through an array, filling,
// summing and searching 1,000,000 ints, counting words with map<string,int>,
// and inserting, looking up and walking map<int,int>. Compiling stays
// outside the timed region; each side's checksum must agree first.
#include <benchmark/benchmark.h>

#include "bench/src/script/program_runner.h"

namespace {

using zrn::bench::LuaRun;
using zrn::bench::QuillonRun;

BENCHMARK_CAPTURE(QuillonRun, string_append, "string_append")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, string_append, "string_append")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, string_join, "string_join")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, string_join, "string_join")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, arrays, "arrays")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, arrays, "arrays")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, word_count, "word_count")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, word_count, "word_count")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, int_map, "int_map")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, int_map, "int_map")->Unit(benchmark::kMillisecond);

}  // namespace
