// One AI step of 100 herds of 8: the real "WildHerbivores" herds with their
// animals' "Deer" high-level behaviour and calm behaviours, on a mesh that
// is walkable everywhere. In full mode the step is zrn::AIWorld::Simulate
// (the herds) plus every animal's Simulate; in simplified mode (no player
// near, the animals not stepped) only the herds' step runs. Beside them the
// same 800 agents under a high-level behaviour that keeps an idle
// behaviour, in plain groups. Items are herds.

#include <benchmark/benchmark.h>

#include "bench/ai/herd_scene.h"

namespace herd_bench {
namespace {

void Run(benchmark::State& state, bool herds, bool playersNear) {
  HerdScene scene(herds, playersNear);
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations() * kHerds);
}

void BM_HerdsFullMode(benchmark::State& state) { Run(state, true, true); }
void BM_HerdsSimplifiedMode(benchmark::State& state) { Run(state, true, false); }
void BM_IdleAgentsInGroups(benchmark::State& state) { Run(state, false, true); }
BENCHMARK(BM_HerdsFullMode);
BENCHMARK(BM_HerdsSimplifiedMode);
BENCHMARK(BM_IdleAgentsInGroups);

}  // namespace
}  // namespace herd_bench
