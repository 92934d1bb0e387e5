// Allocation speed of the allocator stack against glibc malloc/free. Run
// with "-malloc=mimalloc" to measure MemAlloc over the allocator library.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/memory/allocator_entry_points.h"
#include "core/memory/global_allocator.h"
#include "core/memory/lockless_stack_alloc.h"
#include "core/memory/small_block_allocator.h"

namespace {

// Over the allocator that "-malloc=" chose for this run, which the label names.
void BM_MemAllocFree(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* const block = MemAlloc(size);
    benchmark::DoNotOptimize(block);
    MemFree(block);
  }
  state.SetLabel(ProgramEntryPoints().loaded ? "library" : "system");
}
BENCHMARK(BM_MemAllocFree)->RangeMultiplier(4)->Range(16, 4096)->Threads(1)->Threads(8);

void BM_MallocFree(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* const block = std::malloc(size);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(BM_MallocFree)->RangeMultiplier(4)->Range(16, 4096)->Threads(1)->Threads(8);

// Many live blocks at once, freed in allocation order, as containers do.
constexpr int kBatch = 256;

void BM_SmallBlockAllocFree(benchmark::State& state) {
  zrn::SmallBlockAllocator& allocator = zrn::TheSmallBlockAllocator();
  const auto size = static_cast<size_t>(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& block : blocks) block = allocator.Alloc(size);
    benchmark::DoNotOptimize(blocks);
    for (void* block : blocks) allocator.Free(block);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SmallBlockAllocFree)->RangeMultiplier(4)->Range(8, 512)->Threads(1)->Threads(8);

void BM_SmallMallocFree(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& block : blocks) block = std::malloc(size);
    benchmark::DoNotOptimize(blocks);
    for (void* block : blocks) std::free(block);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SmallMallocFree)->RangeMultiplier(4)->Range(8, 512)->Threads(1)->Threads(8);

void BM_StackAlloc(benchmark::State& state) {
  constexpr uint32_t kBlock = 1 << 20;
  static zrn::LocklessStackAlloc stack(kBlock, 64);
  const auto size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(stack.Alloc(size));
    // The owner resets between frames; here a frame ends when half the
    // blocks are used (nothing is written, so a reset racing an allocation
    // does no harm).
    if (stack.Offset() > 32ull * kBlock) stack.Reset();
  }
}
BENCHMARK(BM_StackAlloc)->Arg(16)->Arg(256)->Threads(1)->Threads(8);

}  // namespace
