// Member lookup in a configuration class, scanned linearly and through the
// index that OptimizeFind builds, against a standard hash map of the same
// keys; and the memory a class spends per member.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "config/param_file.h"
#include "config/param_value.h"

namespace {

std::vector<std::string> MemberNames(int n) {
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) names.push_back("memberName" + std::to_string(i));
  return names;
}

void Fill(ParamFile& file, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) file.AddInt(names[i].c_str(), static_cast<int32_t>(i));
}

// Every lookup hits; the keys are visited in a fixed scattered order.
void RunLookups(benchmark::State& state, const ParamFile& file,
                const std::vector<std::string>& names) {
  size_t next = 0;
  for (auto _ : state) {
    const ParamEntryPtr found = file.FindEntry(names[next].c_str());
    benchmark::DoNotOptimize(found.GetPointer());
    next = (next + 7919) % names.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LookupLinear(benchmark::State& state) {
  const std::vector<std::string> names = MemberNames(static_cast<int>(state.range(0)));
  ParamFile file("bench.cpp");
  Fill(file, names);
  RunLookups(state, file, names);
}
BENCHMARK(BM_LookupLinear)->Arg(10)->Arg(100)->Arg(1000);

void BM_LookupIndexed(benchmark::State& state) {
  const std::vector<std::string> names = MemberNames(static_cast<int>(state.range(0)));
  ParamFile file("bench.cpp");
  Fill(file, names);
  file.OptimizeFind();
  RunLookups(state, file, names);
}
BENCHMARK(BM_LookupIndexed)->Arg(10)->Arg(100)->Arg(1000);

void BM_LookupStdHashMap(benchmark::State& state) {
  const std::vector<std::string> names = MemberNames(static_cast<int>(state.range(0)));
  std::unordered_map<std::string, int> map;
  for (size_t i = 0; i < names.size(); ++i) map.emplace(names[i], static_cast<int>(i));
  size_t next = 0;
  for (auto _ : state) {
    // Built from a C string like the tree's lookups are.
    const auto found = map.find(std::string(names[next].c_str()));
    benchmark::DoNotOptimize(found);
    next = (next + 7919) % names.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupStdHashMap)->Arg(10)->Arg(100)->Arg(1000);

// Bytes per member: the tree's own estimate (member slots, nodes) and the
// name strings beside it.
void BM_MemoryPerEntry(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> names = MemberNames(n);
  size_t tree = 0;
  size_t strings = 0;
  for (auto _ : state) {
    ParamFile file("bench.cpp");
    Fill(file, names);
    file.Compact();
    tree = file.GetMemoryUsed();
    strings = 0;
    for (int i = 0; i < file.GetEntryCount(); ++i)
      strings += file.GetEntryByIndex(i)->GetName().BlockSize();
    benchmark::DoNotOptimize(tree);
  }
  state.counters["tree_bytes_per_entry"] = static_cast<double>(tree) / n;
  state.counters["name_bytes_per_entry"] = static_cast<double>(strings) / n;
}
BENCHMARK(BM_MemoryPerEntry)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
