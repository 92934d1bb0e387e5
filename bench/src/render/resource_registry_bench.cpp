// Creating and releasing device resources through the renderer's
// registry: 100,000 vertex buffers made and released (registration, last
// reference and unlinking included) among 10,000 live ones, on the
// server's device-less renderer. Beside it the same pointers inserted into
// and erased from a std::unordered_set, the bound the registry is held to
// (at most 1.5 times its time).

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_set>
#include <vector>

#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendvertexbuffer.h"

namespace {

constexpr int kLive = 10000;
constexpr int kTurns = 100000;

void BM_RegistryCreateRelease(benchmark::State& state) {
  zrn::IRenderer renderer;
  std::vector<zrn::VertexBuffer*> live;
  for (int i = 0; i < kLive; ++i) live.push_back(renderer.CreateVertexBuffer(nullptr, 0, 4, 16));
  std::mt19937 random(344);
  for (auto _ : state) {
    for (int turn = 0; turn < kTurns; ++turn) {
      const size_t slot = random() % live.size();
      live[slot]->Release();
      live[slot] = renderer.CreateVertexBuffer(nullptr, 0, 4, 16);
    }
  }
  for (zrn::VertexBuffer* buffer : live) buffer->Release();
  state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_RegistryCreateRelease)->Unit(benchmark::kMillisecond);

// The same allocations, with the set in place of the registry.
void BM_UnorderedSetInsertErase(benchmark::State& state) {
  zrn::IRenderer renderer;
  std::unordered_set<zrn::VertexBuffer*> set;
  std::vector<zrn::VertexBuffer*> live;
  for (int i = 0; i < kLive; ++i) {
    auto* const buffer = new zrn::VertexBuffer(renderer, nullptr, 0, 4, 16);
    live.push_back(buffer);
    set.insert(buffer);
  }
  std::mt19937 random(344);
  for (auto _ : state) {
    for (int turn = 0; turn < kTurns; ++turn) {
      const size_t slot = random() % live.size();
      set.erase(live[slot]);
      live[slot]->Release();
      live[slot] = new zrn::VertexBuffer(renderer, nullptr, 0, 4, 16);
      set.insert(live[slot]);
    }
  }
  for (zrn::VertexBuffer* buffer : live) buffer->Release();
  state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_UnorderedSetInsertErase)->Unit(benchmark::kMillisecond);

}  // namespace
