// The power step of 10,000 switched-on items paying from their own
// resource variable, beside a loop of the same float updates over an
// array, and beside the same updates over records as scattered in memory
// as the items and their variables are.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "exprscript/game_value.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "objects/object_network.h"

namespace item_power_bench {

constexpr int32_t kItems = 10000;
constexpr float kStep = 1e-6f;

class Server final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

struct Scene {
  ParamFile config;
  Ref<InventoryItemType> type;
  std::vector<Ref<InventoryItem>> items;
};

Scene& TheScene() {
  static Scene* const scene = [] {
    auto* made = new Scene();
    const std::string text = R"(class CfgVehicles {
      class Lamp { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0;
                   internalResources[] = {{"oil", 1}}; };
    };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    made->config.ParseStream(in);
    const ParamEntryPtr lamp = made->config.FindEntry("CfgVehicles")->FindEntry("Lamp");
    made->type = Ref<InventoryItemType>(new InventoryItemType(lamp));
    made->type->Load(lamp, nullptr);
    made->items.reserve(kItems);
    static Server server;
    InstallObjectNetwork(&server);
    for (int32_t i = 0; i < kItems; ++i) {
      made->items.emplace_back(new InventoryItem(made->type.Get()));
      made->items.back()->Variables().VarSet("oil", GameValue(1e6f), false);
      made->items.back()->SwitchOn(true);
    }
    return made;
  }();
  return *scene;
}

void BM_ItemPowerStep(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    for (const Ref<InventoryItem>& item : scene.items) item->PowerStep(kStep);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemPowerStep)->Unit(benchmark::kMicrosecond);

// The peer: the same drain of each resource, a float array in place of
// the items' variables.
void BM_FloatDrainLoop(benchmark::State& state) {
  std::vector<float> levels(kItems, 1e6f);
  const float rate = 1.0f;
  for (auto _ : state) {
    for (float& level : levels) level = std::max(0.0f, level - kStep * rate);
    benchmark::DoNotOptimize(levels.data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_FloatDrainLoop)->Unit(benchmark::kMicrosecond);

// The same updates where each item keeps them: a record of its own per
// item holding the switch, the failing time and a link to its level in a
// block of its own, apart from the other items' as an item's variable is.
// The power step beside it shows the cost of the step itself, the memory
// reads of scattered items apart.
struct ScatteredLevel {
  float level = 1e6f;
  char rest[60] = {};
};
struct ScatteredItem {
  bool on = true;
  float failing = 0.0f;
  ScatteredLevel* level = nullptr;
  char rest[3000] = {};
};

void BM_ScatteredFloatDrainLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<ScatteredItem>> items;
  std::vector<std::unique_ptr<ScatteredLevel>> levels;
  items.reserve(kItems);
  levels.reserve(kItems);
  for (int32_t i = 0; i < kItems; ++i) {
    items.push_back(std::make_unique<ScatteredItem>());
    levels.push_back(std::make_unique<ScatteredLevel>());
    items.back()->level = levels.back().get();
  }
  const float rate = 1.0f;
  for (auto _ : state) {
    for (const std::unique_ptr<ScatteredItem>& item : items) {
      if (item->on) item->level->level = std::max(0.0f, item->level->level - kStep * rate);
      item->failing = item->failing > 0.0f ? item->failing - kStep : 0.0f;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ScatteredFloatDrainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace item_power_bench
