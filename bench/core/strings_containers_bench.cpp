#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/containers/map_string_to_class.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"

namespace {

std::vector<std::string> Names(int count, const char* prefix) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i * 7919));
  return names;
}

void BM_RStringCopyRelease(benchmark::State& state) {
  const RString source("CfgVehicles");
  for (auto _ : state) {
    RString copy = source;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_RStringCopyRelease);

void BM_StdStringCopy(benchmark::State& state) {
  const std::string source(40, 'c');  // past the inline buffer, like a long name
  for (auto _ : state) {
    std::string copy = source;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_StdStringCopy);

// Hits: the text is held elsewhere, so interning finds it.
void BM_InternStringHit(benchmark::State& state) {
  const std::vector<std::string> names = Names(1024, "hitName");
  std::vector<InternedString> held;
  for (const std::string& name : names) held.emplace_back(name.c_str());
  size_t i = 0;
  for (auto _ : state) {
    InternedString interned(names[i++ & 1023].c_str());
    benchmark::DoNotOptimize(interned);
  }
}
BENCHMARK(BM_InternStringHit);

// Misses: nobody else holds the text, so each round adds and removes it.
void BM_InternStringMiss(benchmark::State& state) {
  const std::vector<std::string> names = Names(1024, "missName");
  // Other texts stay listed, as in a loaded bank.
  std::vector<InternedString> background;
  for (const std::string& name : Names(4096, "heldName")) background.emplace_back(name.c_str());
  size_t i = 0;
  for (auto _ : state) {
    InternedString interned(names[i++ & 1023].c_str());
    benchmark::DoNotOptimize(interned);
  }
}
BENCHMARK(BM_InternStringMiss);

void BM_StdUnorderedSetInternHit(benchmark::State& state) {
  const std::vector<std::string> names = Names(1024, "hitName");
  std::unordered_set<std::string> bank(names.begin(), names.end());
  std::mutex lock;
  size_t i = 0;
  for (auto _ : state) {
    std::lock_guard<std::mutex> guard(lock);
    const std::string* found = &*bank.insert(names[i++ & 1023]).first;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_StdUnorderedSetInternHit);

void BM_StdUnorderedSetInternMiss(benchmark::State& state) {
  const std::vector<std::string> names = Names(1024, "missName");
  const std::vector<std::string> held = Names(4096, "heldName");
  std::unordered_set<std::string> bank(held.begin(), held.end());
  std::mutex lock;
  size_t i = 0;
  for (auto _ : state) {
    std::lock_guard<std::mutex> guard(lock);
    const auto inserted = bank.insert(names[i++ & 1023]).first;
    benchmark::DoNotOptimize(&*inserted);
    bank.erase(inserted);
  }
}
BENCHMARK(BM_StdUnorderedSetInternMiss);

// The C heap hands blocks above a threshold to the kernel and gives the top
// of the heap back past another; both thresholds rise with the largest block
// freed so far. In a fresh process an array that grows by half lands on
// sizes that keep them low, so each round pays for fresh zeroed pages, while
// doubling happens to raise them: the pair would measure the kernel, not the
// arrays. Both sides run with the thresholds a running server has long had.
void SettleHeapThresholds() {
  static const bool settled = [] {
    void* const large = std::malloc(8 << 20);
    benchmark::DoNotOptimize(large);
    std::free(large);
    return true;
  }();
  benchmark::DoNotOptimize(settled);
}

void BM_AutoArrayAdd(benchmark::State& state) {
  SettleHeapThresholds();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    AutoArray<int> array;
    for (int i = 0; i < count; ++i) array.Add(i);
    benchmark::DoNotOptimize(array.Data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AutoArrayAdd)->Arg(16)->Arg(1024)->Arg(65536);

void BM_StdVectorPushBack(benchmark::State& state) {
  SettleHeapThresholds();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int> array;
    for (int i = 0; i < count; ++i) array.push_back(i);
    benchmark::DoNotOptimize(array.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdVectorPushBack)->Arg(16)->Arg(1024)->Arg(65536);

void BM_AutoArrayAddRString(benchmark::State& state) {
  const RString item("name");
  for (auto _ : state) {
    AutoArray<RString> array;
    for (int i = 0; i < 1024; ++i) array.Add(item);
    benchmark::DoNotOptimize(array.Data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_AutoArrayAddRString);

struct Named {
  RString name;
  int value = 0;
  const char* GetKey() const { return name.CStr(); }
};

void BM_MapStringToClassGet(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> names = Names(count, "entry");
  MapStringToClass<Named> map;
  for (int i = 0; i < count; ++i) map.Add({names[i].c_str(), i});
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(map.Get(names[i++ % names.size()].c_str()).value);
}
BENCHMARK(BM_MapStringToClassGet)->Arg(100)->Arg(10000);

void BM_StdUnorderedMapFind(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> names = Names(count, "entry");
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < count; ++i) map.emplace(names[i], i);
  size_t i = 0;
  // Looked up by C string, as MapStringToClass is, so each lookup makes a key.
  for (auto _ : state)
    benchmark::DoNotOptimize(map.find(names[i++ % names.size()].c_str())->second);
}
BENCHMARK(BM_StdUnorderedMapFind)->Arg(100)->Arg(10000);

}  // namespace
