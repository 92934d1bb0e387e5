// Draw-item reservation beside its plain peer, in one run. One iteration is
// a frame: each of the threads reserves 4096 items of 0 to 255 bytes, then
// the memory is given back for the next frame (the render list's arena is
// reset; the monotonic resource releases).
//  - BM_RenderListAllocItem/threads: RenderList::AllocItem;
//  - BM_MonotonicUnderMutexAllocItem/threads: the same items, 16-byte
//    aligned, from a std::pmr::monotonic_buffer_resource behind a std::mutex
//    over a buffer that holds a whole frame, their value word set to 0 as
//    the arena sets it.
// Items per second of each pair at the same thread count (1 and 8) is the
// figure to read.

#include <benchmark/benchmark.h>

#include <barrier>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <mutex>
#include <thread>
#include <vector>

#include "src/base_world/render_list.h"

namespace zrn {
namespace render_list_bench {

constexpr int kItemsPerThread = 4096;

uint32_t ItemSize(int n) {
  return static_cast<uint32_t>((n * 37) & 255);
}

// Runs frames on a fixed set of threads: all threads reserve, then the
// frame ends on the benchmark's thread.
void RunFrames(benchmark::State& state, const std::function<void()>& reserveFrame,
               const std::function<void()>& endFrame) {
  const auto threads = static_cast<int>(state.range(0));
  bool stop = false;
  std::barrier start(threads);
  std::barrier done(threads);
  std::vector<std::jthread> workers;
  for (int t = 1; t < threads; ++t) {
    workers.emplace_back([&] {
      for (;;) {
        start.arrive_and_wait();
        if (stop) return;
        reserveFrame();
        done.arrive_and_wait();
      }
    });
  }
  for (auto _ : state) {
    start.arrive_and_wait();
    reserveFrame();
    done.arrive_and_wait();
    endFrame();
  }
  stop = true;
  start.arrive_and_wait();
  workers.clear();
  state.SetItemsProcessed(state.iterations() * threads * kItemsPerThread);
}

void BM_RenderListAllocItem(benchmark::State& state) {
  RenderList list(1);
  RunFrames(
      state,
      [&list] {
        for (int n = 0; n < kItemsPerThread; ++n) benchmark::DoNotOptimize(list.AllocItem(ItemSize(n)));
      },
      [&list] { list.Reset(); });
}
BENCHMARK(BM_RenderListAllocItem)->Arg(1)->Arg(8)->UseRealTime();

void BM_MonotonicUnderMutexAllocItem(benchmark::State& state) {
  // A frame's worth of memory up front, so that, like the arena's blocks,
  // it is reused by every frame after release.
  std::vector<std::byte> frame(static_cast<size_t>(state.range(0)) * kItemsPerThread * 384);
  std::pmr::monotonic_buffer_resource resource(frame.data(), frame.size());
  std::mutex lock;
  RunFrames(
      state,
      [&resource, &lock] {
        for (int n = 0; n < kItemsPerThread; ++n) {
          void* item = nullptr;
          {
            const std::lock_guard<std::mutex> held(lock);
            item = resource.allocate(ItemSize(n) + 96, 16);
          }
          // The item's value word starts at 0, as the arena's does.
          static_cast<RenderItem*>(item)->value = 0;
          benchmark::DoNotOptimize(item);
        }
      },
      [&resource] { resource.release(); });
}
BENCHMARK(BM_MonotonicUnderMutexAllocItem)->Arg(1)->Arg(8)->UseRealTime();

}  // namespace render_list_bench
}  // namespace zrn
