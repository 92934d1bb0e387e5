// The 4-byte element sort against std::sort on random, sorted and all-equal
// input: std::sort both with its own inlined comparison and, as QSort is
// called, through a comparison function it cannot see into.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/containers/qsort.h"

namespace {

int CompareInts(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// range(1): 0 random, 1 sorted, 2 all equal.
std::vector<int> Input(int n, int shape) {
  std::vector<int> values(static_cast<size_t>(n));
  std::mt19937 random(3);
  for (int i = 0; i < n; ++i)
    values[i] = shape == 0 ? static_cast<int>(random()) : (shape == 1 ? i : 42);
  return values;
}

void BM_QSort(benchmark::State& state) {
  const std::vector<int> input =
      Input(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<int> work;
  for (auto _ : state) {
    work = input;
    QSort(work.data(), static_cast<int>(work.size()), CompareInts);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QSort)->ArgsProduct({{100, 10000, 1000000}, {0, 1, 2}});

void BM_StdSort(benchmark::State& state) {
  const std::vector<int> input =
      Input(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<int> work;
  for (auto _ : state) {
    work = input;
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSort)->ArgsProduct({{100, 10000, 1000000}, {0, 1, 2}});

void BM_StdSortByFunction(benchmark::State& state) {
  const std::vector<int> input =
      Input(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<int> work;
  QSortCompare compare = CompareInts;
  benchmark::DoNotOptimize(compare);  // called through the pointer, as QSort calls it
  for (auto _ : state) {
    work = input;
    std::sort(work.begin(), work.end(),
              [compare](const int& a, const int& b) { return compare(&a, &b) < 0; });
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSortByFunction)->ArgsProduct({{100, 10000, 1000000}, {0, 1, 2}});

}  // namespace
