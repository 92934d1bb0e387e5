// Lookups in the locked id map against a mutex-guarded std::unordered_map of
// reference-counted items, the obvious alternative.

#include <benchmark/benchmark.h>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/containers/locked_id_map.h"

namespace {

class Item : public LockedIdMapItem {
 public:
  explicit Item(uint32_t id) : id_(id) {}
  uint32_t GetMapId() const override { return id_; }

 private:
  uint32_t id_;
};

// The stride is odd, so multiplying by it modulo 2^32 sends different indexes to different ids.
// Index 2, for example, wraps round to id 1013904226.
constexpr uint32_t kStride = 2654435761u;  // spreads ids like message serials

void BM_LockedIdMapFind(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  LockedIdMap map;
  map.Rebuild(static_cast<int>(n));
  LockedIdMapRef out;
  for (uint32_t i = 0; i < n; ++i) map.Add(new Item(i * kStride), out);
  uint32_t i = 0;
  for (auto _ : state) {
    // For n = 12 the index runs from 0 to 23: twelve lookups of ids that were added, then twelve
    // of ids that were not, and so on in turn.
    benchmark::DoNotOptimize(map.Find((i++ % (2 * n)) * kStride, out));  // half hit, half miss
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockedIdMapFind)->Arg(12)->Arg(400)->Arg(10000);

void BM_UnorderedMapWithMutexFind(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  std::mutex mutex;
  std::unordered_map<uint32_t, Ref<Item>> map;
  map.reserve(n);
  for (uint32_t i = 0; i < n; ++i) map.emplace(i * kStride, new Item(i * kStride));
  Ref<Item> out;
  uint32_t i = 0;
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = map.find((i++ % (2 * n)) * kStride);
    // The reference is copied while the lock is still held, since the guard lasts until the end of
    // the loop body. A miss stores an empty Ref, which also lets go of the item from an earlier
    // hit.
    out = found != map.end() ? found->second : Ref<Item>();
    benchmark::DoNotOptimize(out.Get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapWithMutexFind)->Arg(12)->Arg(400)->Arg(10000);

void BM_LockedIdMapAddRemove(benchmark::State& state) {
  LockedIdMap map;
  map.Rebuild(400);
  // These references keep the items alive after Remove, so the timed loop neither creates nor
  // destroys an item.
  std::vector<Ref<Item>> items;
  for (uint32_t i = 0; i < 1024; ++i) items.emplace_back(new Item(i * kStride));
  LockedIdMapRef out;
  uint32_t i = 0;
  for (auto _ : state) {
    map.Add(items[i % 1024].Get(), out);
    // From pass 300 on, each pass removes the item added 300 passes before, so 300 stay in the
    // map. Item 0 leaves at pass 300, long before pass 1024 adds it again.
    if (i >= 300) map.Remove(items[(i - 300) % 1024]->GetMapId(), out);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockedIdMapAddRemove);

}  // namespace
