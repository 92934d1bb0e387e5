// The scheduling of idle entities (10,000 model-less entities handed a
// slice by SimulateOptimized with no step due) beside a plain loop adding
// the slice to 10,000 records of the entity's size and comparing each with
// its period; and one entity step beside malloc and free of one visual
// state with a copy of it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "entities/entity.h"
#include "entities/entity_type.h"

namespace {

constexpr int kEntities = 10000;

Ref<EntityType> PlainType() {
  static Ref<EntityType> type(new EntityType(ParamEntryPtr(), 0));
  return type;
}

void EntitySimulateOptimizedIdle(benchmark::State& state) {
  std::vector<Ref<Entity>> entities;
  entities.reserve(kEntities);
  for (int i = 0; i < kEntities; ++i) {
    entities.emplace_back(new Entity(nullptr, PlainType().Get(), CreationRecord{}));
    // A long period: the slice never makes a step due.
    entities.back()->SetSimulationPrecision(1e30f);
  }
  for (auto _ : state) {
    for (const Ref<Entity>& entity : entities) entity->SimulateOptimized(0.0f, 0);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(EntitySimulateOptimizedIdle);

// A record of the entity's size whose accumulator and period sit where an
// entity keeps them, apart from one another.
struct IdleRecord {
  float skipped = 0.0f;
  float period = 1e30f;
  bool disabled = false;
  bool now = false;
  char rest[sizeof(Entity) - 2 * sizeof(float) - 2];
};

void PlainAccumulateLoop(benchmark::State& state) {
  std::vector<IdleRecord*> records;
  records.reserve(kEntities);
  for (int i = 0; i < kEntities; ++i) records.push_back(new IdleRecord);
  int due = 0;
  for (auto _ : state) {
    for (IdleRecord* record : records) {
      if (record->disabled) continue;
      record->skipped += 0.0f;
      if ((record->skipped >= record->period || record->now) && record->skipped > 0.0f) ++due;
    }
    benchmark::DoNotOptimize(due);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
  for (IdleRecord* record : records) delete record;
}
BENCHMARK(PlainAccumulateLoop);

// The step as the World's remainder slice makes it: the slice accumulated,
// then one step of it (the active-area test included).
void EntitySimulateStep(benchmark::State& state) {
  const Ref<Entity> entity(new Entity(nullptr, PlainType().Get(), CreationRecord{}));
  for (auto _ : state) entity->SimulateRest(1.0f / 15.0f, 0);
  state.counters["history"] = entity->HistoryCount();
}
BENCHMARK(EntitySimulateStep);

void MallocFreeVisualStateCopy(benchmark::State& state) {
  const EntityVisualState source;
  for (auto _ : state) {
    void* const memory = std::malloc(sizeof(EntityVisualState));
    benchmark::DoNotOptimize(memory);
    std::memcpy(memory, static_cast<const void*>(&source), sizeof(EntityVisualState));
    benchmark::ClobberMemory();
    std::free(memory);
  }
}
BENCHMARK(MallocFreeVisualStateCopy);

}  // namespace
