// The whole AI step of a server frame with infected hunting players: the AI
// world (groups and grid), every agent's Simulate (target system
// "VXBase", the sample infected's high-level, calm and alerted behaviours
// with their activities) and every path agent's update on the sample
// island's mesh, with the bodies moved where their path agents go, then the
// path-graph world's query queue. The infected template and path filters
// are the sample's own. 100 players walk fixed circles over the island.
// Beside it a plain loop that does per agent one nearest-player test and
// one Detour crowd agent update (dtCrowd::update over the same agents,
// chasing the nearest player within 50 m) on the same mesh.
// Counts of 100, 500, 1,000 and 5,000 infected; "us_per_agent" is one
// agent's share of the step. Both sides walk 10 s (1,000 frames) before
// they are measured, so that the infected have seen players, turned alert
// and found paths; the counters "walking" and "running" show how many.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/ai/infected_ai_scene.h"

namespace ai_step_bench {
namespace {

void SetPerAgentCounter(benchmark::State& state, int count) {
  state.counters["us_per_agent"] = benchmark::Counter(
      static_cast<double>(count) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InfectedAIStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  gStepBenchRandom.seed(282);
  InfectedScene scene(count);
  if (!scene.ready) {
    state.SkipWithError("the sample island's mesh or the sample infected's template is missing");
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) scene.Frame();
  for (auto _ : state) scene.Frame();
  // How many walk and how many run, to show the scene is the hunt it means.
  size_t walking = 0;
  size_t running = 0;
  for (const zrn::AIAgent* const agent : scene.agents) {
    const zrn::PathGraphAgent* const nav =
        agent->PathAgent() != nullptr ? agent->PathAgent()->NavAgent() : nullptr;
    const float speed = nav != nullptr ? nav->Velocity().Size() : 0.0f;
    if (speed > 2.0f) {
      ++running;
    } else if (speed > 0.1f) {
      ++walking;
    }
  }
  state.counters["walking"] = static_cast<double>(walking);
  state.counters["running"] = static_cast<double>(running);
  SetPerAgentCounter(state, count);
}
BENCHMARK(BM_InfectedAIStep)->Arg(100)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

struct CrowdFree {
  void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

// The peer: each agent finds its nearest player and, when that one is
// within reach and has moved a metre from the agent's last target, asks the
// crowd to go there; then the crowd steps every agent.
struct CrowdScene {
  explicit CrowdScene(int count) : island(nullptr), players(island), targets(static_cast<size_t>(count)) {
    if (!island.loaded) return;
    crowd.reset(dtAllocCrowd());
    crowd->init(count, 0.3f, island.mesh->DetourMesh());
    crowd->getEditableFilter(0)->setIncludeFlags(zrn::kAgentPathIncludeFlags);
    crowd->getEditableFilter(0)->setExcludeFlags(zrn::kAgentPathExcludeFlags);
    dtCrowdAgentParams params{};
    params.radius = 0.3f;
    params.height = 1.8f;
    params.maxAcceleration = 10.0f;
    params.maxSpeed = 5.0f;
    params.collisionQueryRange = 7.0f;
    params.pathOptimizationRange = 30.0f;
    params.separationWeight = 0.5f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    for (int i = 0; i < count; ++i) {
      const Vector3 start = island.RandomPoint();
      const float position[3] = {start.x, start.y, start.z};
      crowd->addAgent(position, &params);
      targets[static_cast<size_t>(i)] = Vector3(1e9f, 0.0f, 1e9f);
    }
    ready = true;
  }

  void Frame() {
    players.Walk(kFrame);
    const std::vector<Vector3>& at = players.Positions();
    const int count = crowd->getAgentCount();
    for (int i = 0; i < count; ++i) {
      const dtCrowdAgent* const agent = crowd->getAgent(i);
      const Vector3 position(agent->npos[0], agent->npos[1], agent->npos[2]);
      size_t nearest = 0;
      float nearestDistance = 1e30f;
      for (size_t p = 0; p < at.size(); ++p) {
        const float distance = (at[p] - position).SquaredSize();
        if (distance < nearestDistance) {
          nearestDistance = distance;
          nearest = p;
        }
      }
      Vector3& target = targets[static_cast<size_t>(i)];
      if (nearestDistance > kChaseRange * kChaseRange || (at[nearest] - target).SquaredSize() < 1.0f) continue;
      target = at[nearest];
      const float point[3] = {target.x, target.y, target.z};
      const float extents[3] = {2.0f, 4.0f, 2.0f};
      dtPolyRef ref = 0;
      float onMesh[3];
      crowd->getNavMeshQuery()->findNearestPoly(point, extents, crowd->getFilter(0), &ref, onMesh);
      if (ref != 0) crowd->requestMoveTarget(i, ref, onMesh);
    }
    crowd->update(kFrame, nullptr);
  }

  Island island;
  PlayerTracks players;
  std::unique_ptr<dtCrowd, CrowdFree> crowd;
  std::vector<Vector3> targets;
  bool ready = false;
};

void BM_NearestPlayerAndCrowdUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  gStepBenchRandom.seed(282);
  CrowdScene scene(count);
  if (!scene.ready) {
    state.SkipWithError("the sample island's mesh is missing");
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) scene.Frame();
  for (auto _ : state) scene.Frame();
  SetPerAgentCounter(state, count);
}
BENCHMARK(BM_NearestPlayerAndCrowdUpdate)->Arg(100)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ai_step_bench
