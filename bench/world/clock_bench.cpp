// A million frames of 1/60 s advancing a clock, beside adding the same
// steps to a double: what keeping whole ticks and a pending change costs
// over the plainest running sum.

#include <benchmark/benchmark.h>

#include "world/clock.h"

namespace {

constexpr int kFrames = 1'000'000;
constexpr float kFrameStep = kClockOneSecond / 60.0f;

void BM_ClockAdvanceTime(benchmark::State& state) {
  for (auto _ : state) {
    Clock clock;
    clock.SetTime(8.0f * kClockOneHour, 130.0f / 365.0f, 1985);
    for (int frame = 0; frame < kFrames; ++frame) {
      benchmark::DoNotOptimize(clock.AdvanceTime(kFrameStep));
    }
    benchmark::DoNotOptimize(clock.TimeOfDay());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ClockAdvanceTime)->Unit(benchmark::kMillisecond);

void BM_DoubleAccumulation(benchmark::State& state) {
  for (auto _ : state) {
    double time = 130.0 / 365.0 + 8.0 * kClockOneHour;
    for (int frame = 0; frame < kFrames; ++frame) {
      time += kFrameStep;
      benchmark::DoNotOptimize(time);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_DoubleAccumulation)->Unit(benchmark::kMillisecond);

}  // namespace
