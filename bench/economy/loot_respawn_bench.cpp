// The loot spawner's respawn turn on a map where every group refuses every
// type (20,000 groups, 5,000 types): the search through the per-type lists
// of the groups that could take a type beside the walk over every group.
// Then the clean-up's lifetime pass over a third of 50,000 objects beside a
// bare loop that ages the same objects, and the player avoidance test over
// 60 players beside a bare distance loop.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/random/random_generator.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_tracker.h"
#include "economy/economy_world.h"
#include "economy/event_spawner.h"
#include "economy/loot_manager.h"
#include "economy/world_res_scheduler.h"

// Named, as the economy's benchmarks are built as one unit.
namespace loot_respawn_bench {

constexpr float kWorldSize = 15360.0f;
constexpr int kGroups = 20000;
constexpr int kTypes = 5000;
constexpr size_t kObjects = 50000;

// An object of the bench world: where it stands and its economy link.
struct BenchObject {
  Vector3 position;
  EconomyLink link;
};

BenchObject& AsObject(Entity& entity) { return *reinterpret_cast<BenchObject*>(&entity); }
const BenchObject& AsObject(const Entity& entity) { return *reinterpret_cast<const BenchObject*>(&entity); }

class BenchWorld final : public IEconomyWorld {
 public:
  float TerrainWorldSize() const override { return kWorldSize; }
  void VisitEntities(EconomyEntityVisitor& visitor) override {
    for (BenchObject& object : objects) visitor.Visit(*reinterpret_cast<Entity*>(&object), object.position);
  }
  void VisitLandscapeObjects(EconomyEntityVisitor&) override {}
  // The World's lifetime walk: the strip's objects handed to the economy
  // through its scheduler, as the World hands them.
  void CleanupLifetimesInStrip(float lower, float upper) override {
    for (BenchObject& object : objects) {
      if (object.position.x >= lower && object.position.x < upper)
        scheduler_.CleanupLifetimes(*reinterpret_cast<Entity*>(&object));
    }
  }
  Vector3 Position(const Entity& entity) const override { return AsObject(entity).position; }
  bool IsKindOf(const Entity&, EconomyEntityClass kind) const override {
    return kind == EconomyEntityClass::kEntityAI;
  }
  bool IsServer() const override { return true; }
  std::vector<BenchObject> objects;

 private:
  WorldResScheduler scheduler_;
};

class BenchStore final : public IEconomyEntityStore {
 public:
  EconomyLink* Link(Entity& entity) override { return &AsObject(entity).link; }
  EconomyLink* EnsureLink(Entity& entity) override { return &AsObject(entity).link; }
  bool IsRuined(const Entity&) const override { return false; }
};

// The economy over the bench world and store while it lives.
class BenchEconomy {
 public:
  BenchEconomy()
      : previousWorld_(InstallEconomyWorld(&world_)), previousStore_(InstallEconomyEntityStore(&store_)) {
    economy_ = &CentralEconomy::Create();
  }
  ~BenchEconomy() {
    CentralEconomy::Destroy();
    InstallEconomyEntityStore(previousStore_);
    InstallEconomyWorld(previousWorld_);
  }
  CentralEconomy& Economy() { return *economy_; }
  BenchWorld& World() { return world_; }

 private:
  BenchWorld world_;
  BenchStore store_;
  IEconomyWorld* previousWorld_;
  IEconomyEntityStore* previousStore_;
  CentralEconomy* economy_ = nullptr;
};

// Groups that take category 0 only and types of the other categories, all
// missing: every search of the turn walks the whole map and finds nothing.
void BuildRefusingMap(CentralEconomy& economy) {
  WRLoot& loot = economy.Loot();
  loot.SetDataMode(EconomyDataMode::kUsageValue);
  WRLoot_GroupDef& definition = loot.AddGroupDef("house", 4);
  auto container = std::make_unique<WRLoot_ContainerDef>();
  container->AddCategory(0);
  definition.categoryRange.Widen(0);
  auto location = std::make_unique<WRLoot_Location>();
  location->name = "shelves";
  location->container = container.get();
  container->locations.push_back(std::move(location));
  definition.containers.push_back(std::move(container));
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(0.0f, kWorldSize);
  const int32_t name = loot.GroupNames().FindOrAddIndex("house");
  const int32_t shelves = loot.LocationNames().FindOrAddIndex("shelves");
  for (int i = 0; i < kGroups; ++i) {
    auto group = std::make_unique<WRLoot_Group>(name);
    group->position = Vector3(place(random), 0.0f, place(random));
    group->AddContainer(shelves).AddPoint(std::make_unique<WRLoot_Point>());
    loot.BindDefinitions(loot.AddStaticGroup(std::move(group)));
  }
  WRClass& root = economy.CreateRootClass();
  for (int i = 0; i < kTypes; ++i) {
    auto record = std::make_unique<WRClass>();
    record->name = "type" + std::to_string(i);
    record->flags = WRClass::kPublic;
    record->category = 1 + i % 40;
    record->parent = &root;
    WRClass& added = *record;
    root.children.push_back(&added);
    economy.AddClass(std::move(record));
    added.statItem->nominal = 100;
    added.statItem->flags = WRStatItem::kClassExists | WRStatItem::kHasLootGroups | WRStatItem::kMissing;
  }
}

void RespawnTurn(benchmark::State& state, bool indexed) {
  BenchEconomy bench;
  CentralEconomy& economy = bench.Economy();
  BuildRefusingMap(economy);
  WRSpawnerLoot spawner(&GetCentralEconomySettings());
  spawner.indexedSearch = indexed;
  DynamicEventType event;
  GlobalRandomGenerator().SetSeed(11);
  int64_t placed = 0;
  for (auto _ : state) {
    spawner.Respawn(event);
    state.PauseTiming();
    placed += spawner.respawnedCount;
    // The turn's candidates are offered again next turn.
    economy.ClassHierarchy().ForEachType([](WRStatItem& type) { type.flags &= ~WRStatItem::kTouched; });
    state.ResumeTiming();
  }
  state.counters["placed"] = static_cast<double>(placed);
}

void BM_LootRespawnTurnPerTypeLists(benchmark::State& state) { RespawnTurn(state, true); }
BENCHMARK(BM_LootRespawnTurnPerTypeLists)->Unit(benchmark::kMicrosecond);

void BM_LootRespawnTurnFullWalk(benchmark::State& state) { RespawnTurn(state, false); }
BENCHMARK(BM_LootRespawnTurnFullWalk)->Unit(benchmark::kMicrosecond);

// Objects with long lifetimes over the whole map, so that the pass only
// ages them.
void FillObjects(BenchWorld& world) {
  std::mt19937 random(127);
  std::uniform_real_distribution<float> coordinate(0.0f, kWorldSize);
  world.objects.resize(kObjects);
  for (BenchObject& object : world.objects) {
    object.position = Vector3(coordinate(random), 0.0f, coordinate(random));
    object.link.lifetime = 1.0e9f;
  }
}

void BM_LifetimePassThird(benchmark::State& state) {
  BenchEconomy bench;
  FillObjects(bench.World());
  CleanupQueue& queue = bench.Economy().Cleanup();
  for (auto _ : state) {
    queue.SetTimeSlice(1.0f / 3.0f, 2.0f / 3.0f);
    queue.PushPass(CleanupQueue::kLifetime, 0.1f);
    queue.Process();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kObjects));
}
BENCHMARK(BM_LifetimePassThird)->Unit(benchmark::kMicrosecond);

void BM_LifetimeBareLoopThird(benchmark::State& state) {
  BenchEconomy bench;
  FillObjects(bench.World());
  std::vector<BenchObject>& objects = bench.World().objects;
  const float start = kWorldSize / 3.0f;
  const float end = 2.0f * kWorldSize / 3.0f;
  for (auto _ : state) {
    for (BenchObject& object : objects) {
      if (object.position.x < start || object.position.x >= end) continue;
      if (object.link.lifetime > 0.0f) object.link.lifetime -= 0.1f;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kObjects));
}
BENCHMARK(BM_LifetimeBareLoopThird)->Unit(benchmark::kMicrosecond);

// 60 players over the map; the points are all clear, so every player is
// looked at.
std::vector<Vector3> Points() {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(0.0f, 10.0f);
  std::vector<Vector3> points(256);
  for (Vector3& point : points) point = Vector3(coordinate(random), 0.0f, coordinate(random));
  return points;
}

void BM_IsClearOfPlayers60(benchmark::State& state) {
  EconomyTracker tracker;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(1000.0f, kWorldSize);
  for (int32_t id = 1; id <= 60; ++id) {
    tracker.AddPlayer(id);
    tracker.FindPlayer(id)->x = coordinate(random);
    tracker.FindPlayer(id)->z = coordinate(random);
  }
  const std::vector<Vector3> points = Points();
  for (auto _ : state)
    for (const Vector3& point : points) benchmark::DoNotOptimize(tracker.IsClearOfPlayers(point, 50.0f));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_IsClearOfPlayers60);

void BM_BareDistanceLoop60(benchmark::State& state) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(1000.0f, kWorldSize);
  struct Spot {
    float x;
    float z;
  };
  std::vector<Spot> players(60);
  for (Spot& spot : players) {
    spot.x = coordinate(random);
    spot.z = coordinate(random);
  }
  const std::vector<Vector3> points = Points();
  for (auto _ : state) {
    for (const Vector3& point : points) {
      bool clear = true;
      for (const Spot& spot : players) {
        const float dx = spot.x - point.x;
        const float dz = spot.z - point.z;
        if (dx * dx + dz * dz < 2500.0f) {
          clear = false;
          break;
        }
      }
      benchmark::DoNotOptimize(clear);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_BareDistanceLoop60);

}  // namespace loot_respawn_bench
