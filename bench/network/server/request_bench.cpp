// The replay of one input message of 60 records on an entity that only
// counts its steps, beside copying the 60 received records and stepping a
// state through them (what any replay must at least do); and the item access
// check through a 5-level hierarchy, beside walking the same parent links
// in a std::unordered_map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "network/manager/network_input.h"
#include "network/server/inventory_access.h"
#include "tests/network/server/request_inventory_fake.h"

namespace {

constexpr int32_t kRequestBenchPlayer = 3;
constexpr size_t kRequestBenchRecords = 60;

// 60 records of a player who moves, turns and presses keys in turn.
InputBatch RequestBenchBatch() {
  InputBatch batch;
  batch.step = static_cast<int32_t>(kRequestBenchRecords);
  for (size_t i = 0; i < kRequestBenchRecords; ++i) {
    InputRecord record;
    record.time = static_cast<int32_t>(kRequestBenchRecords - i);
    record.analog[1] = 0.25f * static_cast<float>(i % 4);
    record.digital[2 + static_cast<int32_t>(i % 3)] = static_cast<uint8_t>(i % 2);
    record.quantized[9] = static_cast<float>(i % 8) / 256.0f;
    batch.records.push_back(record);
  }
  return batch;
}

void BM_InputReplay60Records(benchmark::State& state) {
  const InputBatch batch = RequestBenchBatch();
  vorn::test::RequestSteppedEntity entity;
  for (auto _ : state) {
    NetworkInputRemote remote;
    entity.counter = 0;
    remote.Receive(batch);
    remote.Replay(entity, kRequestBenchPlayer, 0);
    benchmark::DoNotOptimize(entity.counter);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRequestBenchRecords));
}
BENCHMARK(BM_InputReplay60Records);

void BM_Peer_CopyComplete60States(benchmark::State& state) {
  const InputBatch batch = RequestBenchBatch();
  for (auto _ : state) {
    // The replay takes its own copy of the received records, as here.
    const std::vector<InputRecord> complete = batch.records;
    InputRecord current;
    for (const InputRecord& record : complete) {
      current = record;
      benchmark::DoNotOptimize(current.analog.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRequestBenchRecords));
}
BENCHMARK(BM_Peer_CopyComplete60States);

using vorn::test::RequestInventoryWorld;

struct RequestBenchHierarchy {
  RequestBenchHierarchy() {
    me = world.Add(1, RequestInventoryWorld::Kind::Person, {0, 0, 0});
    NetworkId parent = world.Add(2, RequestInventoryWorld::Kind::Container, {1, 0, 0});
    box = parent;
    for (int64_t level = 3; level <= 6; ++level)
      parent = world.Add(level, RequestInventoryWorld::Kind::Item, {1, 0, 0}, parent);
    item = parent;  // four levels below the box: five in all
    for (const auto& [id, object] : world.objects) parents[id] = object.parent.id;
  }
  RequestInventoryWorld world;
  NetworkId me, box, item;
  std::unordered_map<int64_t, int64_t> parents;
};

void BM_CanAccessItem5Levels(benchmark::State& state) {
  RequestBenchHierarchy setup;
  const InventoryAccessChecks checks(
      setup.world, [&](int32_t) { return setup.me; },
      [](const NetworkId&) { return std::optional<int32_t>(); });
  for (auto _ : state) {
    benchmark::DoNotOptimize(checks.CanAccessItem(kRequestBenchPlayer, setup.item, setup.me));
  }
}
BENCHMARK(BM_CanAccessItem5Levels);

void BM_Peer_WalkParents5Levels(benchmark::State& state) {
  RequestBenchHierarchy setup;
  for (auto _ : state) {
    int64_t at = setup.item.id;
    while (setup.parents.at(at) != 0) at = setup.parents.at(at);
    int64_t own = setup.me.id;
    while (setup.parents.at(own) != 0) own = setup.parents.at(own);
    benchmark::DoNotOptimize(at != own);
  }
}
BENCHMARK(BM_Peer_WalkParents5Levels);

}  // namespace
