// The entity update and the world's registration beside their plain peers,
// in one run:
//  - BM_EntityUpdateFrame: 10,000 entities of a world, 1 % of them moved a
//    frame, then Update on every one of them (a clean entity returns at
//    once); BM_FlatUpdateFrame: the same moves and a pass over a flat
//    std::vector of the same 10,000 matrices with a dirty mark each.
//  - BM_WorldAddRemoveChurn: 10,000 active entities with ids registered and
//    then removed again; BM_SetInsertEraseChurn: the same pointers inserted
//    into and erased from a std::set; BM_SetIndexesChurn: the same
//    registration kept in standard sets (the active entities by address and
//    the entities by id), as the world keeps it.
// The ratio of each pair is the figure to read.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "src/base_world/base_world.h"
#include "tests/src/base_world/support/placed_entity.h"

namespace zrn {
namespace {

constexpr int kEntities = 10000;
// Entities moved per frame: 1 %.
constexpr int kMovedPerFrame = kEntities / 100;

class NoEntities final : public EntityIterator {
 public:
  Entity* Next() override { return nullptr; }
};

class BenchWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override {
    return std::make_unique<NoEntities>();
  }
};

// Which entity a frame moves: a fixed stride through the table, so both
// sides move the same ones.
int Moved(int frame, int n) {
  return (frame * 7919 + n * 97) % kEntities;
}

void BM_EntityUpdateFrame(benchmark::State& state) {
  BenchWorld world;
  std::vector<std::unique_ptr<test::PlacedEntity>> entities;
  for (int n = 0; n < kEntities; ++n) {
    entities.push_back(std::make_unique<test::PlacedEntity>());
    world.AddEntity(*entities.back(), {});
    entities.back()->Update();
  }
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int n = 0; n < kMovedPerFrame; ++n) {
      entities[static_cast<size_t>(Moved(frame, n))]->SetOrigin(
          {static_cast<float>(frame), static_cast<float>(n), 0});
    }
    uint32_t result = 0;
    for (const auto& entity : entities) result |= entity->Update();
    benchmark::DoNotOptimize(result);
  }
  for (const auto& entity : entities) world.RemoveEntity(*entity);
}
BENCHMARK(BM_EntityUpdateFrame);

void BM_FlatUpdateFrame(benchmark::State& state) {
  struct Placed {
    Matrix4 world = kIdentityMatrix4;
    Matrix4 shown = kIdentityMatrix4;
    bool dirty = false;
  };
  std::vector<Placed> placed(kEntities);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int n = 0; n < kMovedPerFrame; ++n) {
      Placed& moved = placed[static_cast<size_t>(Moved(frame, n))];
      const Vector3 origin{static_cast<float>(frame), static_cast<float>(n), 0};
      if (moved.world.position == origin) continue;
      moved.world.position = origin;
      moved.dirty = true;
    }
    uint32_t result = 0;
    for (Placed& each : placed) {
      if (!each.dirty) continue;
      each.shown = each.world;
      each.dirty = false;
      result |= 1;
    }
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(placed.data());
  }
}
BENCHMARK(BM_FlatUpdateFrame);

std::vector<std::unique_ptr<test::PlacedEntity>> ActiveEntities() {
  std::vector<std::unique_ptr<test::PlacedEntity>> entities;
  for (int n = 0; n < kEntities; ++n) {
    entities.push_back(std::make_unique<test::PlacedEntity>());
    entities.back()->SetId((n * 7919) % kEntities + 1);
    entities.back()->SetFlags(EntityFlags::kActive, false);
  }
  return entities;
}

void BM_WorldAddRemoveChurn(benchmark::State& state) {
  const auto entities = ActiveEntities();
  BenchWorld world;
  for (auto _ : state) {
    for (const auto& entity : entities) world.AddEntity(*entity, {});
    for (const auto& entity : entities) world.RemoveEntity(*entity);
    benchmark::DoNotOptimize(world.EntityCount());
  }
}
BENCHMARK(BM_WorldAddRemoveChurn);

void BM_SetInsertEraseChurn(benchmark::State& state) {
  const auto entities = ActiveEntities();
  std::set<const Entity*> registered;
  for (auto _ : state) {
    for (const auto& entity : entities) registered.insert(entity.get());
    for (const auto& entity : entities) registered.erase(entity.get());
    benchmark::DoNotOptimize(registered.size());
  }
}
BENCHMARK(BM_SetInsertEraseChurn);

void BM_SetIndexesChurn(benchmark::State& state) {
  const auto entities = ActiveEntities();
  std::set<const Entity*> active;
  std::set<std::pair<int64_t, const Entity*>> byId;
  int32_t count = 0;
  for (auto _ : state) {
    for (const auto& entity : entities) {
      if ((entity->Flags() & EntityFlags::kActive) != 0) active.insert(entity.get());
      if (entity->Id() != 0) byId.emplace(entity->Id(), entity.get());
      ++count;
    }
    for (const auto& entity : entities) {
      active.erase(entity.get());
      byId.erase({entity->Id(), entity.get()});
      --count;
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_SetIndexesChurn);

}  // namespace
}  // namespace zrn
