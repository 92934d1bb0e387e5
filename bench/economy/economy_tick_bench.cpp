// The central economy's tick, which walks the World's entities on its
// estimate turns, beside a bare loop that visits the same entities once per
// tick; and the tick over an empty world, its own cost.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_world.h"
#include "economy/world_res_scheduler.h"

namespace {

constexpr float kWorldSize = 15360.0f;

struct TrackedEntity {
  Vector3 position;
};

class BenchWorld final : public IEconomyWorld {
 public:
  explicit BenchWorld(size_t count) {
    std::mt19937 random(127);
    std::uniform_real_distribution<float> coordinate(0.0f, kWorldSize);
    entities_.resize(count);
    for (TrackedEntity& entity : entities_) {
      entity.position = Vector3(coordinate(random), 0.0f, coordinate(random));
    }
  }
  float TerrainWorldSize() const override { return kWorldSize; }
  void VisitEntities(EconomyEntityVisitor& visitor) override {
    for (TrackedEntity& entity : entities_) {
      visitor.Visit(*reinterpret_cast<Entity*>(&entity), entity.position);
    }
  }
  // The World's census walk: the strip's entities handed to the economy
  // through its scheduler, as the World hands them.
  void CensusInStrip(float value, float lower, float upper) override {
    for (TrackedEntity& entity : entities_) {
      if (entity.position.x >= lower && entity.position.x < upper)
        scheduler_.CountType(*reinterpret_cast<Entity*>(&entity), 1, value);
    }
  }
  const std::vector<TrackedEntity>& Entities() const { return entities_; }

 private:
  std::vector<TrackedEntity> entities_;
  WorldResScheduler scheduler_;
};

// The economy over a world of count entities, ticked past its first pending
// jobs, while it lives.
class BenchEconomy {
 public:
  explicit BenchEconomy(size_t count) : world_(count), previous_(InstallEconomyWorld(&world_)) {
    economy_ = &CentralEconomy::Create();
    for (int i = 0; i < 40; ++i) economy_->Tick(0.1f);
  }
  ~BenchEconomy() {
    CentralEconomy::Destroy();
    InstallEconomyWorld(previous_);
  }
  CentralEconomy& Economy() { return *economy_; }
  const BenchWorld& World() const { return world_; }

 private:
  BenchWorld world_;
  IEconomyWorld* previous_;
  CentralEconomy* economy_ = nullptr;
};

// Ticks over whole passes of the root's children; the time per tick is the
// time per iteration.
void BM_EconomyTick(benchmark::State& state) {
  BenchEconomy bench(static_cast<size_t>(state.range(0)));
  for (auto _ : state) bench.Economy().Tick(0.1f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EconomyTick)->Arg(1000)->Arg(10000)->Arg(50000);

// Only estimate turns: a third of the world each, every entity walked.
void BM_EconomyEstimateTurn(benchmark::State& state) {
  BenchEconomy bench(static_cast<size_t>(state.range(0)));
  CentralEconomy& economy = bench.Economy();
  int step = 0;
  for (auto _ : state) {
    const float start = static_cast<float>(step) / 3.0f;
    economy.EstimateStep(0.1f, start, start + 1.0f / 3.0f);
    step = step == 2 ? 0 : step + 1;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EconomyEstimateTurn)->Arg(1000)->Arg(10000)->Arg(50000);

// The peer: one visit of every entity per tick, counting those of a band.
void BM_BareEntityLoop(benchmark::State& state) {
  const BenchWorld world(static_cast<size_t>(state.range(0)));
  int step = 0;
  for (auto _ : state) {
    const float start = kWorldSize * static_cast<float>(step) / 3.0f;
    const float end = start + kWorldSize / 3.0f;
    int32_t counted = 0;
    for (const TrackedEntity& entity : world.Entities()) {
      counted += entity.position.x >= start && entity.position.x < end ? 1 : 0;
    }
    benchmark::DoNotOptimize(counted);
    step = step == 2 ? 0 : step + 1;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareEntityLoop)->Arg(1000)->Arg(10000)->Arg(50000);

// The tick's own cost: an empty world, so its estimate turns walk nothing.
void BM_EconomyTickEmptyWorld(benchmark::State& state) {
  BenchEconomy bench(0);
  for (auto _ : state) bench.Economy().Tick(0.1f);
}
BENCHMARK(BM_EconomyTickEmptyWorld);

}  // namespace
