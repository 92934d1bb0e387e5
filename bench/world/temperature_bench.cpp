// The temperature table's full rebuild (ten days in 2,400 six-minute steps
// over the 13 smoothing scales) beside 2,400 calls of std::pow: the rebuild
// costs little more than one power per step. Both run in the simulation's
// floating-point mode, as the server's main thread does: the smoothed values
// fall towards their targets into the range flushed to zero.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/world/no_network.h"
#include "platform/fpu_mode.h"
#include "world/world.h"
#include "world/world_network.h"

namespace {

constexpr int kSteps = 2400;

using vorn::bench::NoNetwork;

void BM_TemperatureTableRebuild(benchmark::State& state) {
  platform::SetSimulationFpuMode();
  NoNetwork network;
  WorldNetwork* const previous = InstallWorldNetwork(&network);
  {
    World world(nullptr, false);
    for (auto _ : state) {
      // Two minutes in one step is a jump: every pass rebuilds.
      world.SimulateTemperature(120.0f, false);
      benchmark::DoNotOptimize(world.TemperatureTable()[1][1][12]);
    }
  }
  InstallWorldNetwork(previous);
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_TemperatureTableRebuild)->Unit(benchmark::kMicrosecond);

void BM_PowCalls(benchmark::State& state) {
  platform::SetSimulationFpuMode();
  for (auto _ : state) {
    double sum = 0.0;
    for (int step = 0; step < kSteps; ++step) {
      double exponent = 360.0 / (1.0 + step * 0.01);
      benchmark::DoNotOptimize(exponent);
      sum += std::pow(0.5, exponent);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_PowCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
