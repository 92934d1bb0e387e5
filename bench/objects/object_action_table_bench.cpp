// Lookups of model names in the object action table beside a
// std::unordered_map of the same keys: 500 models, every lookup a hit
// except one in four.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "objects/object_actions.h"

namespace object_action_table_bench {

namespace {

constexpr int kModels = 500;

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kModels; ++i)
    keys.push_back("dz\\structures\\residential\\house_" + std::to_string(i) + ".p3d");
  return keys;
}

// What is looked up: the keys, and one in four missing.
std::vector<std::string> Probes() {
  std::vector<std::string> probes = Keys();
  for (size_t i = 0; i < probes.size(); i += 4) probes[i] += "x";
  return probes;
}

void ObjectActionTableFind(benchmark::State& state) {
  ObjectActionTable table;
  for (const std::string& key : Keys())
    table.Insert(RString(key.c_str()), std::make_unique<ObjectActionList>());
  const std::vector<std::string> probes = Probes();
  for (auto _ : state) {
    for (const std::string& probe : probes) benchmark::DoNotOptimize(table.Find(probe.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * kModels);
}
BENCHMARK(ObjectActionTableFind);

void UnorderedMapFind(benchmark::State& state) {
  std::unordered_map<std::string, std::unique_ptr<ObjectActionList>> table;
  for (const std::string& key : Keys()) table.emplace(key, std::make_unique<ObjectActionList>());
  const std::vector<std::string> probes = Probes();
  for (auto _ : state) {
    for (const std::string& probe : probes) {
      const auto found = table.find(probe);
      benchmark::DoNotOptimize(found == table.end() ? nullptr : found->second.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * kModels);
}
BENCHMARK(UnorderedMapFind);

}  // namespace

}  // namespace object_action_table_bench
