// Script container storage beside the standard containers on the same data:
// array append, indexed get and linear find of ints and strings; set insert
// and find of 100,000 ints; map insert, find and iteration with 100,000 int
// and 100,000 string keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/script/containers/script_array.h"
#include "src/script/containers/script_map.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace {

// Runs the same work on a script container and on its standard counterpart, one benchmark for
// each, so the figures can be read in pairs. Both of a pair take their data from the same loop or
// from ShuffledInts and Texts, which give the same values at each call. Append, set and map
// benchmarks build and destroy the container inside the timed loop, so growth and freeing count.
// Get and find benchmarks fill it once beforehand and time the reads alone. Each result goes to
// DoNotOptimize so that the work is kept.
constexpr int32_t kElements = 100000;
// A linear find visits the elements one by one, so these runs use a shorter array than the others.
constexpr int32_t kFindElements = 1000;

// The benchmarks never name the context after building it. Being declared before any script
// container, it exists before the first one and is destroyed after the last.
struct BenchContext {
  zrn::ScriptContext context{zrn::CreateStaticBuffer(1 << 16, false)};
};

std::vector<int32_t> ShuffledInts(int32_t count) {
  std::vector<int32_t> values(count);
  // The values are distinct. The largest, 99,999 * 7919 = 791,892,081, fits int32_t; a count above
  // 271,182 would overflow the product.
  for (int32_t i = 0; i < count; ++i) values[i] = i * 7919;
  // The fixed seed gives the same order at each call, so paired benchmarks insert and look up in
  // the same sequence.
  std::shuffle(values.begin(), values.end(), std::mt19937(42));
  return values;
}

std::vector<std::string> Texts(int32_t count) {
  std::vector<std::string> texts;
  texts.reserve(count);
  // The texts are as distinct as the integers behind them, and all share the prefix "key-", so a
  // comparison has to get past four equal characters before two keys can differ.
  for (int32_t value : ShuffledInts(count)) texts.push_back("key-" + std::to_string(value));
  return texts;
}

// Arrays.

void BM_ArrayAppendInt(benchmark::State& state) {
  BenchContext bench;
  for (auto _ : state) {
    // Starts empty in every iteration and no size is reserved, so the time includes each growth on
    // the way to 100,000 elements. The std::vector version does the same.
    zrn::Array<zrn::IntTrait> array;
    for (int32_t i = 0; i < kElements; ++i) array.Append(i);
    benchmark::DoNotOptimize(array.Items());
  }
}
BENCHMARK(BM_ArrayAppendInt);

void BM_StdVectorAppendInt(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int32_t> array;
    for (int32_t i = 0; i < kElements; ++i) array.push_back(i);
    benchmark::DoNotOptimize(array.data());
  }
}
BENCHMARK(BM_StdVectorAppendInt);

void BM_ArrayAppendString(benchmark::State& state) {
  BenchContext bench;
  const std::vector<std::string> texts = Texts(kElements);
  for (auto _ : state) {
    zrn::Array<zrn::StringTrait> array;
    for (const std::string& text : texts) array.Append(text.c_str());
    benchmark::DoNotOptimize(array.Items());
  }
}
BENCHMARK(BM_ArrayAppendString);

void BM_StdVectorAppendString(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(kElements);
  for (auto _ : state) {
    std::vector<std::string> array;
    for (const std::string& text : texts) array.push_back(text);
    benchmark::DoNotOptimize(array.data());
  }
}
BENCHMARK(BM_StdVectorAppendString);

void BM_ArrayGetInt(benchmark::State& state) {
  BenchContext bench;
  zrn::Array<zrn::IntTrait> array;
  for (int32_t i = 0; i < kElements; ++i) array.Append(i);
  for (auto _ : state) {
    int64_t sum = 0;
    // The sum needs 64 bits: 0 to 99,999 add up to 4,999,950,000, which is more than int32_t
    // holds.
    for (int32_t i = 0; i < kElements; ++i) sum += array.Get(i);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ArrayGetInt);

void BM_StdVectorGetInt(benchmark::State& state) {
  std::vector<int32_t> array;
  for (int32_t i = 0; i < kElements; ++i) array.push_back(i);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t i = 0; i < kElements; ++i) sum += array[i];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_StdVectorGetInt);

void BM_ArrayGetString(benchmark::State& state) {
  BenchContext bench;
  zrn::Array<zrn::StringTrait> array;
  // The vector from Texts lives only until this loop ends, so the timed reads below run after the
  // source strings are gone.
  for (const std::string& text : Texts(kElements)) array.Append(text.c_str());
  for (auto _ : state) {
    size_t sum = 0;
    // Character 4 is the first digit after "key-", and the shortest text, "key-0", still has it.
    // Reading it makes the loop touch the text itself and not only the pointer.
    for (int32_t i = 0; i < kElements; ++i) sum += static_cast<unsigned char>(array.Get(i)[4]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ArrayGetString);

void BM_StdVectorGetString(benchmark::State& state) {
  const std::vector<std::string> array = Texts(kElements);
  for (auto _ : state) {
    size_t sum = 0;
    for (int32_t i = 0; i < kElements; ++i) sum += static_cast<unsigned char>(array[i][4]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_StdVectorGetString);

void BM_ArrayFindInt(benchmark::State& state) {
  BenchContext bench;
  zrn::Array<zrn::IntTrait> array;
  for (int32_t i = 0; i < kFindElements; ++i) array.Append(i);
  int32_t wanted = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(array.FindIndex(wanted));
    // 97 shares no factor with 1,000, so the search visits every position once before it repeats:
    // 0, 97, 194, up to 970, then 67. Near and far hits are mixed, and a scan passes about 500
    // elements on average.
    wanted = (wanted + 97) % kFindElements;
  }
}
BENCHMARK(BM_ArrayFindInt);

void BM_StdFindInt(benchmark::State& state) {
  std::vector<int32_t> array;
  for (int32_t i = 0; i < kFindElements; ++i) array.push_back(i);
  int32_t wanted = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::find(array.begin(), array.end(), wanted));
    wanted = (wanted + 97) % kFindElements;
  }
}
BENCHMARK(BM_StdFindInt);

void BM_ArrayFindString(benchmark::State& state) {
  BenchContext bench;
  const std::vector<std::string> texts = Texts(kFindElements);
  zrn::Array<zrn::StringTrait> array;
  for (const std::string& text : texts) array.Append(text.c_str());
  int32_t wanted = 0;
  for (auto _ : state) {
    // The texts are distinct, so the match is at index wanted and the scan length follows the same
    // steps as for integers.
    benchmark::DoNotOptimize(array.FindIndex(texts[wanted].c_str()));
    wanted = (wanted + 97) % kFindElements;
  }
}
BENCHMARK(BM_ArrayFindString);

void BM_StdFindString(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(kFindElements);
  // A copy, so the wanted string and the matching element are separate objects and the comparison
  // has to read their characters.
  const std::vector<std::string> array = texts;
  int32_t wanted = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::find(array.begin(), array.end(), texts[wanted]));
    wanted = (wanted + 97) % kFindElements;
  }
}
BENCHMARK(BM_StdFindString);

// Sets.

void BM_SetInsertFindInt(benchmark::State& state) {
  BenchContext bench;
  const std::vector<int32_t> values = ShuffledInts(kElements);
  for (auto _ : state) {
    zrn::Set<zrn::IntTrait> set;
    for (int32_t value : values) set.SetInsert(value);
    int32_t found = 0;
    // A negative index means not found. Each value was inserted just before, so found ends at
    // 100,000.
    for (int32_t value : values) found += set.FindIndex(value) >= 0;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SetInsertFindInt)->Unit(benchmark::kMillisecond);

void BM_StdSetInsertFindInt(benchmark::State& state) {
  const std::vector<int32_t> values = ShuffledInts(kElements);
  for (auto _ : state) {
    std::set<int32_t> set;
    for (int32_t value : values) set.insert(value);
    int32_t found = 0;
    for (int32_t value : values) found += set.count(value) != 0;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_StdSetInsertFindInt)->Unit(benchmark::kMillisecond);

// Maps: insert every key, find every key, iterate once.

void BM_MapInt(benchmark::State& state) {
  BenchContext bench;
  const std::vector<int32_t> keys = ShuffledInts(kElements);
  for (auto _ : state) {
    zrn::HashMap<zrn::IntTrait, zrn::IntTrait> map;
    // Each key is its own value, so the lookups and the walk below add the same total to the sum.
    for (int32_t key : keys) map.Insert(key, key);
    int64_t sum = 0;
    for (int32_t key : keys) sum += map.Get(key);
    // Positions are plain uint32_t values that only the map can advance, through Next, until End
    // is reached. The walk reads values and no keys.
    for (uint32_t it = map.Begin(); it != map.End(); it = map.Next(it)) sum += map.ValueAt(it);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MapInt)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMapInt(benchmark::State& state) {
  const std::vector<int32_t> keys = ShuffledInts(kElements);
  for (auto _ : state) {
    std::unordered_map<int32_t, int32_t> map;
    for (int32_t key : keys) map.emplace(key, key);
    int64_t sum = 0;
    // The iterator is used without a check against end(), which holds only because every key was
    // inserted above.
    for (int32_t key : keys) sum += map.find(key)->second;
    for (const auto& pair : map) sum += pair.second;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_StdUnorderedMapInt)->Unit(benchmark::kMillisecond);

void BM_MapString(benchmark::State& state) {
  BenchContext bench;
  const std::vector<std::string> keys = Texts(kElements);
  for (auto _ : state) {
    zrn::HashMap<zrn::StringTrait, zrn::IntTrait> map;
    // The value is the key's index, so summing the values needs no text, while Insert and Get take
    // the key as a C string.
    for (size_t i = 0; i < keys.size(); ++i) map.Insert(keys[i].c_str(), static_cast<int32_t>(i));
    int64_t sum = 0;
    for (const std::string& key : keys) sum += map.Get(key.c_str());
    for (uint32_t it = map.Begin(); it != map.End(); it = map.Next(it)) sum += map.ValueAt(it);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MapString)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMapString(benchmark::State& state) {
  const std::vector<std::string> keys = Texts(kElements);
  for (auto _ : state) {
    std::unordered_map<std::string, int32_t> map;
    for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int32_t>(i));
    int64_t sum = 0;
    for (const std::string& key : keys) sum += map.find(key)->second;
    for (const auto& pair : map) sum += pair.second;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_StdUnorderedMapString)->Unit(benchmark::kMillisecond);

}  // namespace
