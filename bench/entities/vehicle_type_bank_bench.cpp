// Finding a cached type by name beside an unordered_map lookup with a key
// lowered beforehand, and releasing a cache of 10,000 unused types beside
// deleting the same number of objects of the same size.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"

namespace {

constexpr int kTypes = 1000;

std::string NameOf(int i) { return "#Type_" + std::to_string(i * 7919 % 100003); }

void BankNewCached(benchmark::State& state) {
  VehicleTypeBank bank;
  std::vector<Ref<EntityType>> held;
  std::vector<std::string> names;
  for (int i = 0; i < kTypes; ++i) {
    names.push_back(NameOf(i));
    held.emplace_back(bank.New(names.back().c_str()));
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bank.New(names[i].c_str()));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BankNewCached);

void UnorderedMapLowered(benchmark::State& state) {
  std::unordered_map<std::string, EntityType*> map;
  std::vector<std::string> names;
  for (int i = 0; i < kTypes; ++i) {
    std::string name = NameOf(i);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    map.emplace(name, nullptr);
    names.push_back(NameOf(i));
  }
  size_t i = 0;
  for (auto _ : state) {
    // The caller's key is lowered before each lookup, as a key from outside would be.
    std::string key = names[i];
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    benchmark::DoNotOptimize(map.find(key));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(UnorderedMapLowered);

constexpr int kCached = 10000;

void BankReleaseCache(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kCached; ++i) names.push_back("#c" + std::to_string(i));
  for (auto _ : state) {
    state.PauseTiming();
    VehicleTypeBank bank;
    for (const std::string& name : names) Ref<EntityType> type(bank.New(name.c_str()));
    state.ResumeTiming();
    bank.ReleaseCache();
  }
}
BENCHMARK(BankReleaseCache)->Unit(benchmark::kMillisecond);

struct SameSize {
  char bytes[sizeof(EntityInternalType)];
  virtual ~SameSize() = default;
};

void DeleteSameSizeObjects(benchmark::State& state) {
  std::vector<SameSize*> objects(kCached);
  for (auto _ : state) {
    state.PauseTiming();
    for (SameSize*& object : objects) object = new SameSize;
    state.ResumeTiming();
    for (SameSize* object : objects) delete object;
  }
}
BENCHMARK(DeleteSameSizeObjects)->Unit(benchmark::kMillisecond);

}  // namespace
