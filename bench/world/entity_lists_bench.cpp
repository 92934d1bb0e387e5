// The World's entity lists beside the plain containers that do the same
// work: a frame of list work over idle entities beside a vector loop calling
// the same step, the search by id beside a hash map, the deferred removal of
// a tenth of a list beside erase_if, and the redistribution against 60
// observers beside the bare distance loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/world/no_network.h"
#include "core/time.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_network.h"

namespace {

constexpr int kEntities = 10000;
constexpr int kObservers = 60;

// The one plain type of the idle entities.
EntityType* IdleType() {
  static EntityType* const type = [] {
    auto* made = new EntityType(ParamEntryPtr(), 0);
    made->AddRef();
    return made;
  }();
  return type;
}

// An entity with a long period: no step falls due.
class IdleEntity final : public Entity {
 public:
  IdleEntity() : Entity(nullptr, IdleType(), CreationRecord{}) { SetSimulationPrecisions(1e9f, 1e9f); }
};

// The players' persons at fixed places, the positions the redistribution
// measures against.
class ObserverNetwork final : public vorn::bench::NoNetwork {
 public:
  ObserverNetwork() {
    for (int i = 0; i < kObservers; ++i) {
      persons_.emplace_back(new IdleEntity);
      persons_.back()->SetWorldOrigin(Vector3(static_cast<float>(i * 100), 0, static_cast<float>(i * 37 % 500)));
    }
  }
  bool HasServer() override { return true; }
  void MarkObjectDirty(NetworkObject&, int32_t) override {}
  void CollectPlayerPersons(std::vector<NetworkObject*>& persons) override {
    for (const Ref<IdleEntity>& person : persons_) persons.push_back(person.Get());
  }
  std::vector<Vector3> Positions() const {
    std::vector<Vector3> positions;
    for (const Ref<IdleEntity>& person : persons_) positions.push_back(person->GetVisualState().Position());
    return positions;
  }

 private:
  std::vector<Ref<IdleEntity>> persons_;
};

// A process World with the observer network installed for its life.
class BenchWorld {
 public:
  BenchWorld() : previous_(InstallWorldNetwork(&network_)), world_(nullptr, false) {
    world_.SetMode(World::kModeNetware);
  }
  ~BenchWorld() { InstallWorldNetwork(previous_); }
  World& Get() { return world_; }
  const ObserverNetwork& Network() const { return network_; }

  // Entities over the vehicles, the characters and the slow list, placed in
  // a square of 2 km.
  std::vector<Ref<IdleEntity>> Populate(int count) {
    std::mt19937 random(148);
    std::uniform_real_distribution<float> place(0.0f, 2000.0f);
    std::vector<Ref<IdleEntity>> entities;
    entities.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      entities.emplace_back(new IdleEntity);
      IdleEntity& entity = *entities.back();
      entity.SetId(i);
      entity.SetWorldOrigin(Vector3(place(random), 0, place(random)));
      switch (i % 3) {
        case 0: world_.AddVehicle(entity); break;
        case 1: world_.AddAnimal(entity); break;
        default:
          entity.SetSimulationPrecision(5.0f);
          world_.AddSlowVehicle(entity);
          break;
      }
    }
    return entities;
  }

 private:
  ObserverNetwork network_;
  WorldNetwork* previous_;
  World world_;
};

void BM_ListFrame(benchmark::State& state) {
  BenchWorld bench;
  World& world = bench.Get();
  const std::vector<Ref<IdleEntity>> entities = bench.Populate(kEntities);
  const Time start = GlobalGameTime;
  for (auto _ : state) {
    GlobalGameTime += 0.05f;
    world.SimulateAllVehicles(0.05f);
  }
  GlobalGameTime = start;
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_ListFrame)->Unit(benchmark::kMicrosecond);

void BM_ListFramePeerVectorLoop(benchmark::State& state) {
  std::vector<Ref<IdleEntity>> entities;
  for (int i = 0; i < kEntities; ++i) entities.emplace_back(new IdleEntity);
  EntityStep step = &Entity::SimulateOptimized;
  benchmark::DoNotOptimize(step);
  for (auto _ : state) {
    for (const Ref<IdleEntity>& entity : entities) (entity.Get()->*step)(0.05f, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_ListFramePeerVectorLoop)->Unit(benchmark::kMicrosecond);

// The same loop over the World's entities in the order its lists hold them
// after a few seconds of redistribution: the same objects reached in the
// same memory order as the frame reaches them.
void BM_ListFramePeerVectorLoopInListOrder(benchmark::State& state) {
  BenchWorld bench;
  World& world = bench.Get();
  const std::vector<Ref<IdleEntity>> entities = bench.Populate(kEntities);
  const Time start = GlobalGameTime;
  for (int frame = 0; frame < 100; ++frame) {
    GlobalGameTime += 0.05f;
    world.SimulateAllVehicles(0.05f);
  }
  GlobalGameTime = start;
  std::vector<Entity*> ordered;
  world.ForEachEntity(World::kListedEntities, [&ordered](Entity& entity) { ordered.push_back(&entity); });
  EntityStep step = &Entity::SimulateOptimized;
  benchmark::DoNotOptimize(step);
  for (auto _ : state) {
    for (Entity* entity : ordered) (entity->*step)(0.05f, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_ListFramePeerVectorLoopInListOrder)->Unit(benchmark::kMicrosecond);

void BM_FindObjectById(benchmark::State& state) {
  BenchWorld bench;
  World& world = bench.Get();
  const std::vector<Ref<IdleEntity>> entities = bench.Populate(kEntities);
  int64_t id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.FindObjectById(id).Get());
    id = id % kEntities + 1;
  }
}
BENCHMARK(BM_FindObjectById);

void BM_FindObjectByIdPeerUnorderedMap(benchmark::State& state) {
  std::vector<Ref<IdleEntity>> entities;
  std::unordered_map<int64_t, Ref<IdleEntity>> byId;
  for (int i = 0; i < kEntities; ++i) {
    entities.emplace_back(new IdleEntity);
    entities.back()->SetId(i);
    byId.emplace(entities.back()->GetObjectIdValue(), entities.back());
  }
  int64_t id = 1;
  for (auto _ : state) {
    const auto found = byId.find(id);
    benchmark::DoNotOptimize(found != byId.end() ? found->second.Get() : nullptr);
    id = id % kEntities + 1;
  }
}
BENCHMARK(BM_FindObjectByIdPeerUnorderedMap);

// The same map answering the same locked link the World answers.
void BM_FindObjectByIdPeerUnorderedMapWithLink(benchmark::State& state) {
  std::vector<Ref<IdleEntity>> entities;
  std::unordered_map<int64_t, Ref<IdleEntity>> byId;
  for (int i = 0; i < kEntities; ++i) {
    entities.emplace_back(new IdleEntity);
    entities.back()->SetId(i);
    byId.emplace(entities.back()->GetObjectIdValue(), entities.back());
  }
  int64_t id = 1;
  for (auto _ : state) {
    const auto found = byId.find(id);
    const ObjectLink link(found != byId.end() ? found->second.Get() : nullptr);
    benchmark::DoNotOptimize(link.Get());
    id = id % kEntities + 1;
  }
}
BENCHMARK(BM_FindObjectByIdPeerUnorderedMapWithLink);

// A tenth of the list deleted, then one clean-up. The same entities join
// the list before each clean-up (a deleted one is queued as it joins), and
// all are held outside the list as well, so that neither side pays for
// their making or their end.
void BM_DeferredRemoval(benchmark::State& state) {
  BenchWorld bench;
  World& world = bench.Get();
  EntityList& list = world.VerySlowVehicles();
  std::vector<Ref<IdleEntity>> entities;
  for (int i = 0; i < kEntities; ++i) {
    entities.emplace_back(new IdleEntity);
    entities.back()->SetId(i);
    if (i % 10 == 0) entities.back()->SetDelete();
  }
  for (auto _ : state) {
    state.PauseTiming();
    list.Clear();
    for (const Ref<IdleEntity>& entity : entities) list.AddEntity(*entity);
    state.ResumeTiming();
    world.CleanUpList(list);
  }
  list.Clear();
}
BENCHMARK(BM_DeferredRemoval)->Unit(benchmark::kMicrosecond);

// The same list in a vector, the same tenth deleted, taken out by their
// delete flag.
void BM_DeferredRemovalPeerEraseIf(benchmark::State& state) {
  std::vector<Ref<IdleEntity>> entities;
  for (int i = 0; i < kEntities; ++i) {
    entities.emplace_back(new IdleEntity);
    if (i % 10 == 0) entities.back()->SetDelete();
  }
  std::vector<Ref<IdleEntity>> list;
  for (auto _ : state) {
    state.PauseTiming();
    list = entities;
    state.ResumeTiming();
    std::erase_if(list, [](const Ref<IdleEntity>& entity) { return entity->IsDeleted(); });
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_DeferredRemovalPeerEraseIf)->Unit(benchmark::kMicrosecond);

void BM_Redistribution(benchmark::State& state) {
  BenchWorld bench;
  World& world = bench.Get();
  EntitiesDistributed& vehicles = world.Vehicles();
  std::vector<Ref<IdleEntity>> entities;
  for (int i = 0; i < kEntities; ++i) {
    entities.emplace_back(new IdleEntity);
    entities.back()->SetWorldOrigin(Vector3(static_cast<float>(i % 100) * 20, 0, static_cast<float>(i / 100) * 20));
    vehicles.AddToList(0, *entities.back());
  }
  const std::vector<Vector3> observers = bench.Network().Positions();
  // Once, so that every entity sits in its class and stays there.
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
    world.RedistributeList(vehicles, precision, observers);
  }
  for (auto _ : state) {
    for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
      world.RedistributeList(vehicles, precision, observers);
    }
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_Redistribution)->Unit(benchmark::kMicrosecond);

void BM_RedistributionPeerDistanceLoop(benchmark::State& state) {
  std::vector<Vector3> positions;
  for (int i = 0; i < kEntities; ++i) {
    positions.emplace_back(static_cast<float>(i % 100) * 20, 0, static_cast<float>(i / 100) * 20);
  }
  ObserverNetwork network;
  const std::vector<Vector3> observers = network.Positions();
  std::vector<float> nearest(kEntities);
  for (auto _ : state) {
    for (size_t i = 0; i < positions.size(); ++i) {
      float best = 1e20f;
      for (const Vector3& observer : observers) best = std::min(best, (observer - positions[i]).SquaredSize());
      nearest[i] = best;
    }
    benchmark::DoNotOptimize(nearest.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_RedistributionPeerDistanceLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
