// The drawing entry point of a server frame (the old interface step, the
// network's fast updates, the scene step with the lists' clean-up and the
// sound pass) alone, with every seam at its stand-in: what it adds to the
// empty frame measured beside it by the frame benchmark.

#include <benchmark/benchmark.h>

#include "bench/world/no_network.h"
#include "world/world.h"
#include "world/world_network.h"

namespace world_render_bench {
namespace {

using vorn::bench::NoNetwork;

void BM_WorldRenderAllOnServer(benchmark::State& state) {
  NoNetwork network;
  WorldNetwork* const previous = InstallWorldNetwork(&network);
  {
    World world(nullptr, false);
    world.SetMode(World::kModeNetware);
    for (auto _ : state) world.RenderAll(false, false, 0.05f, true);
  }
  InstallWorldNetwork(previous);
}
BENCHMARK(BM_WorldRenderAllOnServer);

void BM_WorldFrameOnServer(benchmark::State& state) {
  NoNetwork network;
  WorldNetwork* const previous = InstallWorldNetwork(&network);
  {
    World world(nullptr, false);
    world.SetMode(World::kModeNetware);
    for (auto _ : state) {
      bool draw = false;
      bool drawScene = false;
      world.Simulate(0.05f, draw, drawScene);
    }
  }
  InstallWorldNetwork(previous);
}
BENCHMARK(BM_WorldFrameOnServer);

}  // namespace
}  // namespace world_render_bench
