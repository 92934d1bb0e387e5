// One entity holding 100 or 10,000 items in a 100 x 100 cargo: the owned
// entity test, the cargo admission test and a remove and add pair per call
// at both sizes; and a pre-order walk of its tree beside a walk of the same
// items in a std::vector of pointers.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_tree.h"

namespace inventory_tree_bench {

constexpr int32_t kMostItems = 10000;

struct Scene {
  ParamFile config;
  Ref<EntityAIType> itemType;
  Ref<EntityAIType> crateType;
  std::vector<Ref<EntityAI>> items;
};

Scene& TheScene() {
  static Scene* const scene = [] {
    auto* made = new Scene();
    const std::string text = R"(class CfgVehicles {
      class Nail { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; };
      class Crate { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {100, 100}; };
    };)";
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    made->config.ParseStream(in);
    const ParamEntryPtr vehicles = made->config.FindEntry("CfgVehicles");
    made->itemType = Ref<EntityAIType>(new EntityAIType(vehicles->FindEntry("Nail")));
    made->itemType->Load(vehicles->FindEntry("Nail"), nullptr);
    made->crateType = Ref<EntityAIType>(new EntityAIType(vehicles->FindEntry("Crate")));
    made->crateType->Load(vehicles->FindEntry("Crate"), nullptr);
    for (int32_t i = 0; i <= kMostItems; ++i) {
      made->items.emplace_back(new EntityAI(nullptr, made->itemType.Get(), CreationRecord{}));
    }
    return made;
  }();
  return *scene;
}

// A crate holding the first `count` items.
Ref<EntityAI> FilledCrate(int64_t count) {
  Scene& scene = TheScene();
  Ref<EntityAI> crate(new EntityAI(nullptr, scene.crateType.Get(), CreationRecord{}));
  for (int64_t i = 0; i < count; ++i) crate->AddEntityInCargo(*scene.items[static_cast<size_t>(i)]);
  return crate;
}

void BM_HasOwnedEntity(benchmark::State& state) {
  const Ref<EntityAI> crate = FilledCrate(state.range(0));
  const auto count = static_cast<size_t>(state.range(0));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(crate->HasOwnedEntity(TheScene().items[next].Get()));
    next = next + 1 == count ? 0 : next + 1;
  }
  crate->GetCargo()->Clear();
}
BENCHMARK(BM_HasOwnedEntity)->Arg(100)->Arg(kMostItems);

// The item not yet held; a full cargo refuses it.
void BM_CanAddEntityInCargo(benchmark::State& state) {
  const Ref<EntityAI> crate = FilledCrate(state.range(0));
  EntityAI* const newcomer = TheScene().items[kMostItems].Get();
  for (auto _ : state) benchmark::DoNotOptimize(crate->CanAddEntityInCargo(newcomer));
  crate->GetCargo()->Clear();
}
BENCHMARK(BM_CanAddEntityInCargo)->Arg(100)->Arg(kMostItems);

// The last item put in taken out and put back at the first free place.
void BM_RemoveAddPair(benchmark::State& state) {
  const Ref<EntityAI> crate = FilledCrate(state.range(0));
  EntityAI& item = *TheScene().items[static_cast<size_t>(state.range(0) - 1)];
  for (auto _ : state) {
    crate->RemoveEntityInCargo(item);
    benchmark::DoNotOptimize(crate->AddEntityInCargo(item));
  }
  crate->GetCargo()->Clear();
}
BENCHMARK(BM_RemoveAddPair)->Arg(100)->Arg(kMostItems);

void BM_PreOrderWalk(benchmark::State& state) {
  const Ref<EntityAI> crate = FilledCrate(kMostItems);
  for (auto _ : state) {
    int64_t visited = 0;
    VisitInventoryPreOrder(*crate, [&visited](EntityAI& entity) {
      visited += entity.AttachmentsCount() + 1;
      return false;
    });
    benchmark::DoNotOptimize(visited);
  }
  state.SetItemsProcessed(state.iterations() * (kMostItems + 1));
  crate->GetCargo()->Clear();
}
BENCHMARK(BM_PreOrderWalk)->Unit(benchmark::kMicrosecond);

// The peer: the same entities listed in a vector, the same step on each.
void BM_VectorOfPointersWalk(benchmark::State& state) {
  std::vector<EntityAI*> listed;
  const Ref<EntityAI> crate = FilledCrate(0);
  listed.push_back(crate.Get());
  for (int32_t i = 0; i < kMostItems; ++i) listed.push_back(TheScene().items[static_cast<size_t>(i)].Get());
  for (auto _ : state) {
    int64_t visited = 0;
    for (EntityAI* const entity : listed) visited += entity->AttachmentsCount() + 1;
    benchmark::DoNotOptimize(visited);
  }
  state.SetItemsProcessed(state.iterations() * (kMostItems + 1));
}
BENCHMARK(BM_VectorOfPointersWalk)->Unit(benchmark::kMicrosecond);

}  // namespace inventory_tree_bench
