// A 100 x 100 cargo filled with 10,000 1 x 1 items by first fit and emptied
// one by one in the order they went in, beside a plain std::vector<bool>
// occupancy scan doing the same placements; and the test whether an item
// lies in the cargo at 100 and at 10,000 items.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/cargo.h"
#include "entities/cargo_config.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"

namespace cargo_bench {

constexpr int32_t kSide = 100;
constexpr int32_t kItems = kSide * kSide;

struct Scene {
  ParamFile config;
  Ref<EntityAIType> itemType;
  Ref<EntityAIType> ownerType;
  Ref<EntityAI> owner;
  std::vector<Ref<EntityAI>> items;
};

Scene& TheScene() {
  static Scene* const scene = [] {
    auto* made = new Scene();
    const std::string text = R"(class CfgVehicles {
      class Small { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; };
      class Crate { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {100, 100}; };
    };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    made->config.ParseStream(in);
    const ParamEntryPtr vehicles = made->config.FindEntry("CfgVehicles");
    const ParamEntryPtr small = vehicles->FindEntry("Small");
    made->itemType = Ref<EntityAIType>(new EntityAIType(small));
    made->itemType->Load(small, nullptr);
    const ParamEntryPtr crate = vehicles->FindEntry("Crate");
    made->ownerType = Ref<EntityAIType>(new EntityAIType(crate));
    made->ownerType->Load(crate, nullptr);
    made->owner = Ref<EntityAI>(new EntityAI(nullptr, made->ownerType.Get(), CreationRecord{}));
    made->items.reserve(kItems);
    for (int32_t i = 0; i < kItems; ++i) {
      made->items.emplace_back(new EntityAI(nullptr, made->itemType.Get(), CreationRecord{}));
    }
    return made;
  }();
  return *scene;
}

CargoConfig Crate() {
  CargoConfig config;
  config.width = kSide;
  config.height = kSide;
  return config;
}

void BM_CargoFillAndEmpty(benchmark::State& state) {
  Scene& scene = TheScene();
  Cargo cargo(Crate(), scene.owner.Get());
  for (auto _ : state) {
    for (const Ref<EntityAI>& item : scene.items) {
      if (!cargo.AddEntity(scene.owner.Get(), *item)) state.SkipWithError("no place");
    }
    for (const Ref<EntityAI>& item : scene.items) cargo.RemoveEntity(scene.owner.Get(), *item);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_CargoFillAndEmpty)->Unit(benchmark::kMillisecond);

// The peer: the same first fit over a bit per cell, and each cell freed.
void BM_VectorBoolFillAndEmpty(benchmark::State& state) {
  std::vector<bool> cells(kItems, false);
  std::vector<int32_t> placed(kItems, -1);
  for (auto _ : state) {
    for (int32_t i = 0; i < kItems; ++i) {
      int32_t at = 0;
      while (at < kItems && cells[static_cast<size_t>(at)]) ++at;
      if (at == kItems) state.SkipWithError("no place");
      cells[static_cast<size_t>(at)] = true;
      placed[static_cast<size_t>(i)] = at;
    }
    for (int32_t i = 0; i < kItems; ++i) cells[static_cast<size_t>(placed[static_cast<size_t>(i)])] = false;
    benchmark::DoNotOptimize(placed.data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_VectorBoolFillAndEmpty)->Unit(benchmark::kMillisecond);

// Per call: the test by item of a cargo holding state.range(0) items.
void BM_CargoHasEntity(benchmark::State& state) {
  Scene& scene = TheScene();
  Cargo cargo(Crate(), scene.owner.Get());
  const auto count = static_cast<size_t>(state.range(0));
  for (size_t i = 0; i < count; ++i) cargo.AddEntity(scene.owner.Get(), *scene.items[i]);
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cargo.HasEntity(scene.items[next].Get()));
    next = next + 1 == count ? 0 : next + 1;
  }
  cargo.Clear();
}
BENCHMARK(BM_CargoHasEntity)->Arg(100)->Arg(kItems);

}  // namespace cargo_bench
