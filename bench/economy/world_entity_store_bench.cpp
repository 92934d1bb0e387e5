// The economy's store over the World's entities: the lifetime pass's link
// look-up and ageing over 10,000 linked items beside a plain loop over the
// same entities, and the storage payloads of 10,000 items beside writing
// the same bytes.

#include <benchmark/benchmark.h>

#include <vector>

#include "config/param_file.h"
#include "core/value_pack.h"
#include "economy/world_entity_store.h"
#include "entities/economy_link.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"

namespace {

constexpr int kItems = 10000;

class LinkedItems {
 public:
  LinkedItems() : type_(new EntityAIType(ParamEntryPtr())) {
    items_.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
      items_.emplace_back(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
      store_.EnsureLink(*items_.back())->lifetime = 3600.0f + static_cast<float>(i);
    }
  }
  WorldEconomyEntityStore& Store() { return store_; }
  const std::vector<Ref<EntityAI>>& Items() const { return items_; }

 private:
  Ref<EntityAIType> type_;
  std::vector<Ref<EntityAI>> items_;
  WorldEconomyEntityStore store_;
};

LinkedItems& Items() {
  static LinkedItems items;
  return items;
}

void BM_StoreLifetimePass(benchmark::State& state) {
  LinkedItems& items = Items();
  WorldEconomyEntityStore& store = items.Store();
  for (auto _ : state) {
    for (const Ref<EntityAI>& item : items.Items()) {
      EconomyLink* const link = store.Link(*item);
      if (link != nullptr && link->lifetime > 0.0f) link->lifetime -= 1e-6f;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StoreLifetimePass);

// The same entities, each visited for a value of its own.
void BM_PlainLoopOverTheItems(benchmark::State& state) {
  LinkedItems& items = Items();
  for (auto _ : state) {
    for (const Ref<EntityAI>& item : items.Items()) benchmark::DoNotOptimize(item->GetVisualState().Position().x);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainLoopOverTheItems);

void BM_StoreSavePayloads(benchmark::State& state) {
  LinkedItems& items = Items();
  WorldEconomyEntityStore& store = items.Store();
  size_t bytes = 0;
  for (auto _ : state) {
    ValuePackWriter out;
    for (const Ref<EntityAI>& item : items.Items()) store.WritePayload(*item, out);
    bytes = out.Size();
    benchmark::DoNotOptimize(out.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_StoreSavePayloads)->Unit(benchmark::kMillisecond);

// The bytes of the same payloads, written as they are, one item at a time.
void BM_WriteTheSameBytes(benchmark::State& state) {
  LinkedItems& items = Items();
  ValuePackWriter one;
  items.Store().WritePayload(*items.Items().front(), one);
  const std::vector<uint8_t> payload(one.Data(), one.Data() + one.Size());
  for (auto _ : state) {
    ValuePackWriter out;
    for (int i = 0; i < kItems; ++i) out.WriteRawBytes(payload.data(), payload.size());
    benchmark::DoNotOptimize(out.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kItems * payload.size()));
}
BENCHMARK(BM_WriteTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
