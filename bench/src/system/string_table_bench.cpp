// Lookup by key in the read-only string table beside std::unordered_map
// from key to 16-bit text, over the same keys: once as the plain map finds
// exact keys, once folding each key to lower case as the table does.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/system/string_table.h"

namespace {

struct Keys {
  explicit Keys(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const std::string key = "STR_UI_" + std::to_string(i * 2654435761u);
      keys.push_back(key);
      table->AddRow(key, u"Some display text", u"");
      map.emplace(key, u"Some display text");
      std::string lower = key;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      foldedMap.emplace(lower, u"Some display text");
    }
    std::mt19937 random(3);
    std::shuffle(keys.begin(), keys.end(), random);
  }
  ~Keys() { table->Release(); }

  std::vector<std::string> keys;
  zrn::StringTable* table = zrn::CreateStringTable(true);
  std::unordered_map<std::string, std::u16string> map;
  std::unordered_map<std::string, std::u16string> foldedMap;
};

const Keys& KeysOf(size_t count) {
  static const Keys small(1000);
  static const Keys large(50000);
  return count <= 1000 ? small : large;
}

void BM_StringTableLookup_Engine(benchmark::State& state) {
  const Keys& keys = KeysOf(static_cast<size_t>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(keys.table->GetTextByKey(keys.keys[i]));
    i = (i + 1) % keys.keys.size();
  }
}
BENCHMARK(BM_StringTableLookup_Engine)->Arg(1000)->Arg(50000);

void BM_StringTableLookup_UnorderedMap(benchmark::State& state) {
  const Keys& keys = KeysOf(static_cast<size_t>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    const auto found = keys.map.find(keys.keys[i]);
    benchmark::DoNotOptimize(found != keys.map.end() ? found->second.c_str() : nullptr);
    i = (i + 1) % keys.keys.size();
  }
}
BENCHMARK(BM_StringTableLookup_UnorderedMap)->Arg(1000)->Arg(50000);

// The peer doing the table's work: the map holds lower-case keys and each
// looked-up key is folded first, so that "str_ui_1" and "STR_UI_1" meet.
void BM_StringTableLookup_UnorderedMapFolded(benchmark::State& state) {
  const Keys& keys = KeysOf(static_cast<size_t>(state.range(0)));
  std::string folded;
  size_t i = 0;
  for (auto _ : state) {
    folded.assign(keys.keys[i]);
    for (char& c : folded)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const auto found = keys.foldedMap.find(folded);
    benchmark::DoNotOptimize(found != keys.foldedMap.end() ? found->second.c_str() : nullptr);
    i = (i + 1) % keys.keys.size();
  }
}
BENCHMARK(BM_StringTableLookup_UnorderedMapFolded)->Arg(1000)->Arg(50000);

}  // namespace

namespace {

// Keys numbered in order, as tables usually name them, filled in one go.
void BM_StringTableFillSequential_Engine(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int64_t i = 0; i < state.range(0); ++i) keys.push_back("STR_" + std::to_string(i));
  for (auto _ : state) {
    zrn::StringTable* const table = zrn::CreateStringTable(true);
    for (const std::string& key : keys) table->AddRow(key, u"Text", u"");
    benchmark::DoNotOptimize(table->GetRowCount());
    table->Release();
  }
}
BENCHMARK(BM_StringTableFillSequential_Engine)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_StringTableFillSequential_UnorderedMap(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int64_t i = 0; i < state.range(0); ++i) keys.push_back("STR_" + std::to_string(i));
  for (auto _ : state) {
    std::unordered_map<std::string, std::u16string> map;
    for (const std::string& key : keys) map.emplace(key, u"Text");
    benchmark::DoNotOptimize(map.size());
  }
}
BENCHMARK(BM_StringTableFillSequential_UnorderedMap)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
