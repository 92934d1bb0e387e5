// One world step of 1,000 parked vehicles without crew (the shared
// vehicle step and its AI step) beside the same steps of as many plain
// entities: the vehicle's own part of the step should stay within twice
// the entity's. The plain entity skips the weapon-bearing step every
// vehicle inherits, so that step's own figure stands beside both: the
// vehicle's part is what it adds over that one.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/vehicles/transport_bench_scene.h"
#include "vehicles/transport/transport.h"

namespace transport_step_bench {

using transport_bench::StepScene;
using transport_bench::TheStepScene;

constexpr int kCount = 1000;
constexpr float kFrame = 0.02f;

void BM_TransportStepParked(benchmark::State& state) {
  StepScene& scene = TheStepScene();
  std::vector<Ref<Transport>> vehicles;
  vehicles.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    Ref<Object> made(NewVehicle("BenchCar", "", false, &scene.bank));
    if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) {
      state.SkipWithError("no vehicle made");
      return;
    }
    vehicles.emplace_back(static_cast<Transport*>(made.Get()));
  }
  for (auto _ : state) {
    for (const Ref<Transport>& vehicle : vehicles) {
      vehicle->Simulate(kFrame, 0);
      vehicle->SimulateAI(kFrame, 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TransportStepParked);

void BM_PlainEntityStep(benchmark::State& state) {
  StepScene& scene = TheStepScene();
  std::vector<Ref<Entity>> entities;
  entities.reserve(kCount);
  for (int i = 0; i < kCount; ++i) entities.emplace_back(new Entity(nullptr, scene.plainType.Get(), CreationRecord{}));
  for (auto _ : state) {
    for (const Ref<Entity>& entity : entities) {
      entity->Simulate(kFrame, 0);
      entity->SimulateAI(kFrame, 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainEntityStep);

void BM_WeaponBearingEntityStep(benchmark::State& state) {
  StepScene& scene = TheStepScene();
  std::vector<Ref<EntityAIFull>> entities;
  entities.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    entities.emplace_back(
        new EntityAIFull(nullptr, scene.weaponBearingType.Get(), CreationRecord{}));
  }
  for (auto _ : state) {
    for (const Ref<EntityAIFull>& entity : entities) {
      entity->Simulate(kFrame, 0);
      entity->SimulateAI(kFrame, 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_WeaponBearingEntityStep);

}  // namespace transport_step_bench
