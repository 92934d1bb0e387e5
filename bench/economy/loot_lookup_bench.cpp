// The group at a position and the links between groups on a synthetic map
// of 20,000 groups: through the grid over the groups' cylinders beside the
// walk of the whole list, on the same map and positions.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "economy/loot_manager.h"

namespace {

constexpr int kGroups = 20000;

// Villages of overlapping houses over a 15 km map, as a map's buildings lie.
std::unique_ptr<WRLoot> SyntheticMap() {
  auto loot = std::make_unique<WRLoot>(15000.0f);
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> place(0.0f, 15000.0f);
  std::uniform_real_distribution<float> height(0.0f, 60.0f);
  std::uniform_real_distribution<float> size(0.5f, 20.0f);
  for (int i = 0; i < kGroups; ++i) {
    auto group = std::make_unique<WRLoot_Group>(i);
    const float villageX = std::floor(place(random) / 600.0f) * 600.0f;
    const float villageZ = std::floor(place(random) / 600.0f) * 600.0f;
    group->position = {villageX + size(random) * 10.0f, height(random), villageZ + size(random) * 10.0f};
    group->radius = size(random);
    group->height = size(random);
    loot->AddStaticGroup(std::move(group));
  }
  return loot;
}

WRLoot& Map() {
  static const std::unique_ptr<WRLoot> loot = SyntheticMap();
  return *loot;
}

// Half the positions fall on a group, half anywhere.
const std::vector<Vector3>& Positions() {
  static const std::vector<Vector3> positions = [] {
    std::mt19937 random(99);
    std::uniform_real_distribution<float> place(0.0f, 15000.0f);
    std::uniform_real_distribution<float> height(0.0f, 60.0f);
    std::vector<Vector3> out;
    for (int i = 0; i < 1024; ++i) {
      if (i % 2 == 0) {
        const WRLoot_Group& group = *Map().StaticGroups()[static_cast<size_t>(i * 19) % kGroups];
        out.push_back(group.position);
      } else {
        out.emplace_back(place(random), height(random), place(random));
      }
    }
    return out;
  }();
  return positions;
}

void BM_FindGroupAtGrid(benchmark::State& state) {
  WRLoot& loot = Map();
  (void)loot.FindGroupAt(Positions()[0]);  // the grid is built before timing
  for (auto _ : state)
    for (const Vector3& at : Positions()) benchmark::DoNotOptimize(loot.FindGroupAt(at));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Positions().size()));
}
BENCHMARK(BM_FindGroupAtGrid);

void BM_FindGroupAtLinear(benchmark::State& state) {
  const WRLoot& loot = Map();
  for (auto _ : state)
    for (const Vector3& at : Positions()) benchmark::DoNotOptimize(loot.FindGroupAtLinear(at));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Positions().size()));
}
BENCHMARK(BM_FindGroupAtLinear);

void BM_LinkGroupsGrid(benchmark::State& state) {
  WRLoot& loot = Map();
  for (auto _ : state) benchmark::DoNotOptimize(loot.LinkGroups());
}
BENCHMARK(BM_LinkGroupsGrid)->Unit(benchmark::kMillisecond);

void BM_LinkGroupsLinear(benchmark::State& state) {
  WRLoot& loot = Map();
  for (auto _ : state) benchmark::DoNotOptimize(loot.LinkGroupsLinear());
}
BENCHMARK(BM_LinkGroupsLinear)->Unit(benchmark::kMillisecond);

}  // namespace
