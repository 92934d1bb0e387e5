// Bit-mask searches and counts over sparse and dense sets of serial numbers.

#include <benchmark/benchmark.h>

#include <random>

#include "core/containers/bit_mask.h"

namespace {

BitMask MakeMask(int bits, int everyNth) {
  BitMask mask;
  mask.EnsureBit(0);
  mask.EnsureBit(bits - 1);
  std::mt19937 random(1);
  for (int b = 0; b < bits; ++b) {
    if (random() % everyNth == 0) mask.Set(b);
  }
  return mask;
}

void BM_BitMaskFindNextWalk(benchmark::State& state) {
  const BitMask mask = MakeMask(65536, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int visited = 0;
    for (int b = mask.FirstSet(); b != BitMask::kNoBit; b = mask.FindNext(b)) ++visited;
    benchmark::DoNotOptimize(visited);
  }
  state.SetItemsProcessed(state.iterations() * mask.CountSet());
}
BENCHMARK(BM_BitMaskFindNextWalk)->Arg(2)->Arg(64)->Arg(4096);

void BM_BitMaskCountSet(benchmark::State& state) {
  const BitMask mask = MakeMask(static_cast<int>(state.range(0)), 3);
  for (auto _ : state) benchmark::DoNotOptimize(mask.CountSet());
  state.SetBytesProcessed(state.iterations() * state.range(0) / 8);
}
BENCHMARK(BM_BitMaskCountSet)->Arg(1024)->Arg(65536);

// A transport window: set the newest serial, drop acknowledged ones in front.
void BM_BitMaskSlidingWindow(benchmark::State& state) {
  BitMask mask;
  int serial = 0;
  for (auto _ : state) {
    mask.Set(serial);
    if (serial >= 256) mask.Reset(serial - 256);
    if ((serial & 63) == 0) mask.Compact(true, BitMask::kNoBit);
    ++serial;
  }
  benchmark::DoNotOptimize(mask.CountSet());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BitMaskSlidingWindow);

}  // namespace
