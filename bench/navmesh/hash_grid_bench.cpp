// One step of the agents' neighbour search: every agent moves a little and
// then asks for up to 60 objects overlapping the square 6 m around it, with
// the agents spread at one per 32 square metres. Beside it the same step as
// a scan of every agent for every agent. Items are agents: the time per item
// is one agent's move and query.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "navmesh/hash_grid.h"

namespace {

constexpr uint32_t kNeighbourCapacity = 60;
constexpr float kQueryHalfSize = 6.0f;
constexpr float kAreaPerAgent = 32.0f;
constexpr float kRadius = 0.4f;

class BenchGridAgent final : public zrn::HashGridObject {
 public:
  bool OverlapsRect(float minX, float minZ, float maxX, float maxZ) const override {
    return zrn::SquareOverlapsRect(x, z, kRadius, minX, minZ, maxX, maxZ);
  }
  float x = 0.0f, z = 0.0f, vx = 0.0f, vz = 0.0f;
};

// The same agents each run: a fixed pseudo-random spread and heading.
std::vector<std::unique_ptr<BenchGridAgent>> SpreadBenchAgents(size_t count) {
  const float side = std::sqrt(static_cast<float>(count) * kAreaPerAgent);
  std::vector<std::unique_ptr<BenchGridAgent>> agents;
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (size_t i = 0; i < count; ++i) {
    auto agent = std::make_unique<BenchGridAgent>();
    agent->x = next() * side - side / 2;
    agent->z = next() * side - side / 2;
    const float heading = next() * 6.2831853f;
    agent->vx = std::cos(heading) * 0.05f;
    agent->vz = std::sin(heading) * 0.05f;
    agents.push_back(std::move(agent));
  }
  return agents;
}

void MoveBenchAgent(BenchGridAgent& agent, float side) {
  agent.x += agent.vx;
  agent.z += agent.vz;
  // Turn back at the edge of the area so the density stays the same.
  if (std::fabs(agent.x) > side / 2) agent.vx = -agent.vx;
  if (std::fabs(agent.z) > side / 2) agent.vz = -agent.vz;
}

void BM_HashGridStep(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const float side = std::sqrt(static_cast<float>(count) * kAreaPerAgent);
  auto agents = SpreadBenchAgents(count);
  zrn::HSHashGrid<zrn::HashGridObject> grid(256, 256, 2.0f, 2.0f);
  for (const auto& agent : agents) grid.Insert(*agent, agent->x, agent->z, 2 * kRadius, 0);
  zrn::HashGridObject* neighbours[kNeighbourCapacity];
  size_t found = 0;
  for (auto _ : state) {
    for (const auto& agent : agents) {
      MoveBenchAgent(*agent, side);
      grid.Move(*agent, agent->x, agent->z);
    }
    for (const auto& agent : agents) {
      found += grid.QueryObjects(agent->x - kQueryHalfSize, agent->z - kQueryHalfSize,
                                 agent->x + kQueryHalfSize, agent->z + kQueryHalfSize, neighbours,
                                 kNeighbourCapacity);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
  state.counters["neighbours"] =
      static_cast<double>(found) / static_cast<double>(state.iterations() * count);
}

void BM_BruteForceNeighbourStep(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const float side = std::sqrt(static_cast<float>(count) * kAreaPerAgent);
  auto agents = SpreadBenchAgents(count);
  zrn::HashGridObject* neighbours[kNeighbourCapacity];
  size_t found = 0;
  for (auto _ : state) {
    for (const auto& agent : agents) MoveBenchAgent(*agent, side);
    for (const auto& agent : agents) {
      const float minX = agent->x - kQueryHalfSize, maxX = agent->x + kQueryHalfSize;
      const float minZ = agent->z - kQueryHalfSize, maxZ = agent->z + kQueryHalfSize;
      uint32_t n = 0;
      for (const auto& other : agents) {
        if (!other->OverlapsRect(minX, minZ, maxX, maxZ)) continue;
        neighbours[n++] = other.get();
        if (n == kNeighbourCapacity) break;
      }
      found += n;
    }
    benchmark::DoNotOptimize(neighbours);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
  state.counters["neighbours"] =
      static_cast<double>(found) / static_cast<double>(state.iterations() * count);
}

BENCHMARK(BM_HashGridStep)->Arg(100)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceNeighbourStep)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
