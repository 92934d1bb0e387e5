// Remote-state playback: 100,000 evaluations over one run of 32 received
// states through the engine's interpolator, as the network's factory makes
// it, beside the same evaluations through the network's own linear one.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/engine_state_interpolator.h"

namespace {

// Both benchmarks go through Evaluate and differ only in the factory they pass. States builds the
// same run of states and the same query times from a fixed seed, ahead of the timed loop, so
// neither random numbers nor construction are measured.
constexpr int kEvaluations = 100'000;
constexpr int kStates = 32;

struct States {
  States() {
    std::mt19937 random(342);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < kStates; ++i) {
      // The fourth component is 1 before normalising, so the length is at least 1 and never a
      // division by zero.
      orientations.push_back(
          Quaternion(unit(random), unit(random), unit(random), 1.0f).Normalize());
      positions.emplace_back(unit(random) * 100.0f, unit(random), unit(random) * 100.0f);
      times.push_back(1000 + i * 50);
    }
    // States cover times 1000 to 2550, while queries run from 950 to 2649, so some fall before the
    // first state and some after the last.
    for (int i = 0; i < kEvaluations; ++i)
      asked.push_back(950 + static_cast<int32_t>(random() % 1700));
  }
  std::vector<Quaternion> orientations;
  std::vector<Vector3> positions;
  std::vector<int32_t> times;
  std::vector<int32_t> asked;
};

void Evaluate(benchmark::State& state, const StateInterpolatorFactory& make) {
  // Declared before the interpolator, so the arrays outlive it.
  const States states;
  const std::unique_ptr<StateInterpolator> interpolator =
      make(states.orientations, states.positions, states.times);
  Matrix3 orientation;
  Vector3 position;
  for (auto _ : state) {
    for (const int32_t time : states.asked) {
      interpolator->Evaluate(time, orientation, position);
      benchmark::DoNotOptimize(orientation);
      benchmark::DoNotOptimize(position);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvaluations);
}

void BM_EngineStateInterpolator(benchmark::State& state) {
  Evaluate(state, MakeEngineStateInterpolator);
}
BENCHMARK(BM_EngineStateInterpolator);

void BM_LinearStateInterpolator(benchmark::State& state) {
  Evaluate(state, MakeLinearStateInterpolator);
}
BENCHMARK(BM_LinearStateInterpolator);

}  // namespace
