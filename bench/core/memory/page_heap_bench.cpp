// The page heap, the fixed-size allocators and the free-on-demand balancing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/memory/fast_alloc.h"
#include "core/memory/free_on_demand.h"
#include "core/memory/mem_heap.h"
#include "core/memory/memory_free_on_demand.h"

namespace {

constexpr int kBlocksPerBatch = 256;

// Many live elements at once, freed in allocation order.
void BM_FastCAllocAllocFree(benchmark::State& state) {
  // The allocator outlives the passes, so its construction is not timed and later passes can reuse
  // what earlier ones freed.
  FastCAlloc allocator(static_cast<size_t>(state.range(0)), "Bench");
  void* elements[kBlocksPerBatch];
  for (auto _ : state) {
    for (void*& element : elements) element = allocator.Alloc();
    benchmark::DoNotOptimize(elements);
    for (void* element : elements) allocator.Free(element);
  }
  state.SetItemsProcessed(state.iterations() * kBlocksPerBatch);
}
BENCHMARK(BM_FastCAllocAllocFree)->Arg(16)->Arg(40)->Arg(128);

void BM_MallocFreeBatch(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  void* blocks[kBlocksPerBatch];
  for (auto _ : state) {
    // All 256 blocks are live before the first is freed, as in BM_FastCAllocAllocFree, so malloc
    // cannot serve the batch by handing out one block again and again.
    for (void*& block : blocks) block = std::malloc(size);
    benchmark::DoNotOptimize(blocks);
    for (void* block : blocks) std::free(block);
  }
  state.SetItemsProcessed(state.iterations() * kBlocksPerBatch);
}
BENCHMARK(BM_MallocFreeBatch)->Arg(16)->Arg(40)->Arg(128);

void BM_AllocFreePages(benchmark::State& state) {
  Ref<MemHeap> heap(new MemHeap("Bench", 256u << 20, 0, nullptr));
  // Sizes are whole pages. The largest case keeps 32 blocks of 256 pages live, 8192 pages in all,
  // which is 32 MiB if a page is 4 KiB.
  const size_t size = heap->PageSize() * static_cast<size_t>(state.range(0));
  constexpr int kLive = 32;
  void* blocks[kLive];
  for (auto _ : state) {
    for (void*& block : blocks) block = heap->AllocPages(size, 0);
    benchmark::DoNotOptimize(blocks);
    // FreePages is told the size as well, so it gets the same value that AllocPages did.
    for (void* block : blocks) heap->FreePages(block, size);
  }
  state.SetItemsProcessed(state.iterations() * kLive);
}
BENCHMARK(BM_AllocFreePages)->Arg(1)->Arg(16)->Arg(256);

// Stands in for a cache by keeping only a byte count. No memory is released, so the benchmark
// times the balancing and not the freeing.
class BenchCache final : public MemoryFreeOnDemandHelper {
 public:
  BenchCache(size_t bytes, float priority) : bytes_(bytes), priority_(priority) {}
  // Gives up at most 64 KiB a call and returns the amount taken. From 100000 bytes the calls
  // return 65536, then 34464, then 0, so the count cannot fall below zero.
  size_t FreeOneItem() override {
    const size_t item = bytes_ < kItem ? bytes_ : kItem;
    bytes_ -= item;
    return item;
  }
  float Priority() const override { return priority_; }
  void GetName(RString& out) const override { out = "bench"; }
  size_t MemoryControlled() const override { return bytes_; }
  void Refill(size_t bytes) { bytes_ = bytes; }

 private:
  static constexpr size_t kItem = 64 * 1024;
  size_t bytes_;
  float priority_;
};

void BM_BalanceList128(benchmark::State& state) {
  constexpr size_t kCaches = 128;
  constexpr size_t kCacheBytes = 8u << 20;
  // Owns the caches; the items hold plain pointers to them. Each cache is allocated separately, so
  // those pointers survive the growth of this vector.
  std::vector<std::unique_ptr<BenchCache>> caches;
  std::vector<MemoryFreeOnDemandList::Item> items(kCaches);
  for (size_t i = 0; i < kCaches; ++i) {
    // Priorities cycle through 1, 2, 3 and 4, with 32 caches at each.
    caches.push_back(std::make_unique<BenchCache>(kCacheBytes, 1.0f + static_cast<float>(i % 4)));
    items[i].cache = caches.back().get();
  }
  // A quarter of the 1 GiB held in all, so 256 MiB, which takes at least 4096 calls of
  // FreeOneItem.
  const int64_t amount = static_cast<int64_t>(kCaches * kCacheBytes / 4);
  for (auto _ : state) {
    // Balancing lowers the byte counts, so they are restored before each pass; otherwise later
    // passes would start with emptier caches. The clock is stopped so that the refill is not
    // counted.
    state.PauseTiming();
    for (auto& cache : caches) cache->Refill(kCacheBytes);
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        MemoryFreeOnDemandList::BalanceList(amount, items.data(), items.size(), nullptr));
  }
}
BENCHMARK(BM_BalanceList128);

}  // namespace
