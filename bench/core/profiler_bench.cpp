#include <benchmark/benchmark.h>

#include "core/profiler/profiler.h"

namespace {

// A recording profiler without a viewer: each pass drops its frame, which
// keeps the sample arrays from growing without bound.
void BM_ProfilerScopePairRecording(benchmark::State& state) {
  Profiler profiler;
  profiler.SetEnabled(true);
  ProfilerSetRecording(profiler, true);
  int64_t pairs = 0;
  for (auto _ : state) {
    ProfilerScopeBegin(profiler, "bench", "Bench::Scope", false);
    ProfilerScopeEnd(profiler);
    if (++pairs % 4096 == 0) ProfilerService(profiler);
  }
  ProfilerThreadExit(profiler);
}
BENCHMARK(BM_ProfilerScopePairRecording);

void BM_ProfilerScopePairDisabled(benchmark::State& state) {
  Profiler profiler;
  for (auto _ : state) {
    ProfilerScopeBegin(profiler, "bench", "Bench::Scope", false);
    ProfilerScopeEnd(profiler);
  }
}
BENCHMARK(BM_ProfilerScopePairDisabled);

}  // namespace
