// The int-keyed map beside std::unordered_map on the same keys.

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "economy/int_key_hash_map.h"

namespace {

// The 4,096 keys that all four benchmarks share, drawn once from a fixed seed, so both maps see
// the same keys in the same order on every run. A draw may repeat, and the upper bound of 1 << 30
// leaves room for the k + 1 probes below without overflow.
const std::vector<int32_t>& Keys() {
  static const std::vector<int32_t> keys = [] {
    std::mt19937 random(24);
    std::uniform_int_distribution<int32_t> key(0, 1 << 30);
    std::vector<int32_t> out(4096);
    for (int32_t& k : out) k = key(random);
    return out;
  }();
  return keys;
}

int gValue = 0;

// The map is built and destroyed inside the timed loop, so its allocation and teardown count
// towards the insert time. Every key points at gValue, as only the pointer matters here.
void BM_IntKeyHashMapInsert(benchmark::State& state) {
  for (auto _ : state) {
    IntKeyHashMap<int> map(1024);
    for (const int32_t k : Keys()) map.Insert(k, &gValue);
    benchmark::DoNotOptimize(map.Find(Keys()[0]));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Keys().size()));
}
BENCHMARK(BM_IntKeyHashMapInsert);

void BM_UnorderedMapInsert(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_map<int32_t, int*> map(1024);
    for (const int32_t k : Keys()) map.emplace(k, &gValue);
    benchmark::DoNotOptimize(map.find(Keys()[0]));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Keys().size()));
}
BENCHMARK(BM_UnorderedMapInsert);

void BM_IntKeyHashMapFind(benchmark::State& state) {
  IntKeyHashMap<int> map(1024);
  for (const int32_t k : Keys()) map.Insert(k, &gValue);
  for (auto _ : state) {
    size_t found = 0;
    for (const int32_t k : Keys()) found += map.Find(k) != nullptr;
    // Key + 1 is almost never a key itself: 4,096 keys among 2^30 values make about one chance hit
    // in 64 key sets. This half therefore times misses, and an iteration counts 2 * 4,096 = 8,192
    // lookups.
    for (const int32_t k : Keys()) found += map.Find(k + 1) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(Keys().size()));
}
BENCHMARK(BM_IntKeyHashMapFind);

void BM_UnorderedMapFind(benchmark::State& state) {
  std::unordered_map<int32_t, int*> map(1024);
  for (const int32_t k : Keys()) map.emplace(k, &gValue);
  for (auto _ : state) {
    size_t found = 0;
    for (const int32_t k : Keys()) found += map.find(k) != map.end();
    for (const int32_t k : Keys()) found += map.find(k + 1) != map.end();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(Keys().size()));
}
BENCHMARK(BM_UnorderedMapFind);

}  // namespace
