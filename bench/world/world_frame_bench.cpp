// One World frame with every seam at its stand-in (no client, no server,
// nothing simulated), beside opening and closing the profiler scopes such a
// frame opens, in the same nesting, with the profiler recording: what the
// frame costs beyond its scopes. The memory passes the frame starts with
// are the core's and are measured alone as well, so that the frame's own
// cost is the first result less the third.

#include <benchmark/benchmark.h>

#include "bench/world/no_network.h"
#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "world/world.h"
#include "world/world_network.h"

namespace {

using vorn::bench::NoNetwork;

// The profiler recording for the benchmark's run; its frames are dropped
// every few thousand scopes, so that its arrays stay bounded.
class RecordingProfiler {
 public:
  RecordingProfiler() {
    TheProfiler().SetEnabled(true);
    ProfilerSetRecording(TheProfiler(), true);
  }
  ~RecordingProfiler() {
    ProfilerSetRecording(TheProfiler(), false);
    TheProfiler().SetEnabled(false);
  }
  RecordingProfiler(const RecordingProfiler&) = delete;
  RecordingProfiler& operator=(const RecordingProfiler&) = delete;

  void Service(int64_t pass) {
    if (pass % 256 == 0) ProfilerService(TheProfiler());
  }
};

void BM_WorldFrameWithNullSeams(benchmark::State& state) {
  NoNetwork network;
  WorldNetwork* const previous = InstallWorldNetwork(&network);
  {
    World world(nullptr, false);
    world.SetMode(World::kModeNetware);
    RecordingProfiler profiler;
    int64_t pass = 0;
    for (auto _ : state) {
      bool draw = false;
      bool drawScene = false;
      world.Simulate(0.05f, draw, drawScene);
      profiler.Service(++pass);
    }
  }
  InstallWorldNetwork(previous);
}
BENCHMARK(BM_WorldFrameWithNullSeams);

void BM_WorldFrameScopesOnly(benchmark::State& state) {
  RecordingProfiler profiler;
  const char* const frame = "World::Simulate";
  int64_t pass = 0;
  for (auto _ : state) {
    {
      const ProfilerScope whole("wSimu", frame);
      for (const char* tag : {"FreeOnDemand", "FrameDurationPrediction", "Input", "FreeOnDemand",
                              "SimulateDisplays", "ZrnUi", "SimulateOldUI"}) {
        const ProfilerScope step(tag, frame);
      }
      { const ProfilerScope events("WorldEvalPostponedEvents", "World::EvalPostponedEvents"); }
      {
        const ProfilerScope scripts("WorldSimulateScripts", "World::SimulateScripts");
        { const ProfilerScope handler("siFEH", "World::SimulateScripts"); }
        { const ProfilerScope gather("siScr", "World::SimulateScripts"); }
      }
      for (const char* tag : {"WorldResScheduler", "autoSaveRequest", "loadAutoSaveRequest", "wsSet",
                              "postprocessUpdate"}) {
        const ProfilerScope step(tag, frame);
      }
    }
    profiler.Service(++pass);
  }
}
BENCHMARK(BM_WorldFrameScopesOnly);

void BM_WorldFrameMemoryPassesOnly(benchmark::State& state) {
  RecordingProfiler profiler;
  int64_t pass = 0;
  for (auto _ : state) {
    FreeOnDemandGarbageCollectMain();
    FreeOnDemandFrame();
    profiler.Service(++pass);
  }
}
BENCHMARK(BM_WorldFrameMemoryPassesOnly);

}  // namespace
