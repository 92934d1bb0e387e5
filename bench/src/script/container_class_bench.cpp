// The cost of reaching container storage through the container classes'
// virtual operations, as the script method handlers do, beside calling the
// storage directly: Get and Set on array<int>, Get on map<string,int>. Each
// iteration performs kOps operations; items per second give ns per
// operation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace {

// Measures what the virtual Get and Set of the container classes add over calling the storage
// beneath them. FilledArray and FilledMap build a container from the classes in Fixture. One
// benchmark of a pair then goes through a base class pointer and the other through the storage
// that Elements returns, over the same indexes or keys. Both count kOps items per iteration, so
// the gap between their times per item is the cost of the extra layer.
constexpr int32_t kOps = 1024;

struct Fixture {
  // Both classes are created with this context's address, so it stands first: it is built before
  // them and destroyed after them.
  zrn::ScriptContext context{zrn::CreateStaticBuffer(1 << 16, false)};
  std::unique_ptr<zrn::Class> arrayClass{
      zrn::NewContainerClass(1, "array<int>", &context, nullptr)};
  std::unique_ptr<zrn::Class> mapClass{
      zrn::NewContainerClass(21, "map<string,int>", &context, nullptr)};
  std::vector<std::string> keys;
  std::vector<const char*> keyTexts;

  Fixture() {
    for (int32_t i = 0; i < kOps; ++i) keys.push_back("key-" + std::to_string(i * 7919));
    // Pointers are taken only once keys is complete. A push_back that grows the vector moves its
    // strings, and a short text such as "key-7919" may be stored inside the string object, so an
    // earlier pointer could be left dangling. Adding keys later would have the same effect.
    for (const std::string& key : keys) keyTexts.push_back(key.c_str());
  }
};

std::unique_ptr<zrn::ScriptArrayOfInt> FilledArray(Fixture& fixture) {
  // The array is given a bare pointer to a class the fixture owns, so the fixture has to outlive
  // it. The benchmarks ensure this by declaring the fixture first.
  auto array = std::make_unique<zrn::ScriptArrayOfInt>(fixture.arrayClass.get());
  for (int32_t i = 0; i < kOps; ++i) array->Elements().Append(i);
  return array;
}

std::unique_ptr<zrn::ScriptMapOfStringInt> FilledMap(Fixture& fixture) {
  auto map = std::make_unique<zrn::ScriptMapOfStringInt>(fixture.mapClass.get());
  // Key i maps to value i, so every lookup in the benchmarks finds an entry.
  for (int32_t i = 0; i < kOps; ++i) map->Elements().Insert(fixture.keyTexts[i], i);
  return map;
}

void BM_ArrayIntGetVirtual(benchmark::State& state) {
  Fixture fixture;
  auto array = FilledArray(fixture);
  zrn::BaseScriptedArray* container = array.get();
  zrn::Variable result;
  for (auto _ : state) {
    // The pointer may have changed: no devirtualization.
    benchmark::DoNotOptimize(container);
    for (int32_t i = 0; i < kOps; ++i) {
      // The virtual Get writes into a Variable instead of returning the value. The storage version
      // stores into the same field, so both loops end with the same write.
      container->Get(result, i);
      benchmark::DoNotOptimize(result.value.i);
    }
  }
  state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_ArrayIntGetVirtual);

void BM_ArrayIntGetStorage(benchmark::State& state) {
  Fixture fixture;
  auto array = FilledArray(fixture);
  zrn::Array<zrn::IntTrait>* storage = &array->Elements();
  zrn::Variable result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(storage);
    for (int32_t i = 0; i < kOps; ++i) {
      result.value.i = storage->Get(i);
      benchmark::DoNotOptimize(result.value.i);
    }
  }
  state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_ArrayIntGetStorage);

void BM_ArrayIntSetVirtual(benchmark::State& state) {
  Fixture fixture;
  auto array = FilledArray(fixture);
  zrn::BaseScriptedArray* container = array.get();
  for (auto _ : state) {
    benchmark::DoNotOptimize(container);
    // Set takes the address of the new value, here the loop counter, so element i is overwritten
    // with i and the contents stay the same from round to round.
    for (int32_t i = 0; i < kOps; ++i) container->Set(i, &i);
    // The writes yield no result to hand over, so memory as a whole is declared observed;
    // otherwise the stores could be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_ArrayIntSetVirtual);

void BM_ArrayIntSetStorage(benchmark::State& state) {
  Fixture fixture;
  auto array = FilledArray(fixture);
  zrn::Array<zrn::IntTrait>* storage = &array->Elements();
  for (auto _ : state) {
    benchmark::DoNotOptimize(storage);
    for (int32_t i = 0; i < kOps; ++i) storage->Overwrite(i, i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_ArrayIntSetStorage);

void BM_MapStringIntGetVirtual(benchmark::State& state) {
  Fixture fixture;
  auto map = FilledMap(fixture);
  zrn::BaseScriptedMap* container = map.get();
  zrn::Variable result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(container);
    for (int32_t i = 0; i < kOps; ++i) {
      // The key is passed by address, so this is a pointer to the const char* and not the text
      // itself. The storage version below takes the const char* directly.
      container->Get(result, &fixture.keyTexts[i]);
      benchmark::DoNotOptimize(result.value.i);
    }
  }
  state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_MapStringIntGetVirtual);

void BM_MapStringIntGetStorage(benchmark::State& state) {
  Fixture fixture;
  auto map = FilledMap(fixture);
  zrn::HashMap<zrn::StringTrait, zrn::IntTrait>* storage = &map->Elements();
  zrn::Variable result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(storage);
    for (int32_t i = 0; i < kOps; ++i) {
      result.value.i = storage->Get(fixture.keyTexts[i]);
      benchmark::DoNotOptimize(result.value.i);
    }
  }
  state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_MapStringIntGetStorage);

}  // namespace
