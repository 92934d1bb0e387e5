// Raising ItemAttached on 10,000 entities: with no receiver (only the
// receiver test runs) beside a plain virtual call per entity, and with one
// run-time handler, where the raise builds its argument array and queues
// it for the postponed pass (the pass itself is not run).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "entities/entity_ai.h"
#include "objects/object_world.h"

namespace event_raise_bench {

constexpr int32_t kEntities = 10000;
constexpr int32_t kItemAttached = 33;

// Keeps what is posted until the benchmark drops it.
class HoldingWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { held.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  std::vector<Ref<PostponedObjectEvent>> held;
};

std::vector<Ref<EntityAI>>& Entities() {
  static std::vector<Ref<EntityAI>>* const entities = [] {
    auto* made = new std::vector<Ref<EntityAI>>();
    made->reserve(kEntities);
    for (int32_t i = 0; i < kEntities; ++i) made->emplace_back(new EntityAI(nullptr, nullptr, CreationRecord{}));
    return made;
  }();
  return *entities;
}

void BM_RaiseWithoutReceiver(benchmark::State& state) {
  const std::vector<Ref<EntityAI>>& entities = Entities();
  for (auto _ : state) {
    for (const Ref<EntityAI>& entity : entities) entity->OnEventWithObjectAndText(kItemAttached, nullptr, "Battery");
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_RaiseWithoutReceiver);

// The peer: one virtual call on each of the same entities.
void BM_PlainVirtualCall(benchmark::State& state) {
  const std::vector<Ref<EntityAI>>& entities = Entities();
  for (auto _ : state) {
    for (const Ref<EntityAI>& entity : entities) benchmark::DoNotOptimize(entity->IsEntityAI());
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_PlainVirtualCall);

void BM_RaiseWithRunTimeHandler(benchmark::State& state) {
  HoldingWorld world;
  InstallObjectWorld(&world);
  std::vector<Ref<EntityAI>> entities;
  entities.reserve(kEntities);
  for (int32_t i = 0; i < kEntities; ++i) {
    entities.emplace_back(new EntityAI(nullptr, nullptr, CreationRecord{}));
    entities.back()->AddEventHandler(kItemAttached, "attached = true");
  }
  world.held.reserve(kEntities);
  for (auto _ : state) {
    for (const Ref<EntityAI>& entity : entities) entity->OnEventWithObjectAndText(kItemAttached, nullptr, "Battery");
    state.PauseTiming();
    world.held.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
  InstallObjectWorld(nullptr);
}
BENCHMARK(BM_RaiseWithRunTimeHandler)->Unit(benchmark::kMillisecond);

}  // namespace event_raise_bench
