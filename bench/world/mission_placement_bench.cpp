// A mission vehicle's random placement within 50 m, beside drawing the same
// count of numbers from a plain uniform distribution: what the tries, the
// candidate list and the final pick cost over the draws themselves.

#include <benchmark/benchmark.h>

#include <random>

#include "core/math/vector3.h"
#include "world/mission_vehicles.h"

namespace {

constexpr float kRadius = 50.0f;
// Two numbers for each of the 100 tries, and one for the pick.
constexpr int kDraws = 201;

void BM_RandomPlacement(benchmark::State& state) {
  const Vector3 position(1200.0f, 30.0f, 3400.0f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MissionTemplate::RandomPlacement(position, kRadius));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomPlacement);

void BM_UniformDraws(benchmark::State& state) {
  std::minstd_rand engine(12345);
  std::uniform_real_distribution<float> draw(-kRadius, kRadius);
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < kDraws; ++i) sum += draw(engine);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UniformDraws);

}  // namespace
