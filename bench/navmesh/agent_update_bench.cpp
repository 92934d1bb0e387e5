// One step (0.1 s) of 100, 1,000 and 5,000 path agents walking to random
// targets on the sample island's mesh: the navigation mesh's agents (Update,
// then Move by the chosen velocity, then the world's query queue) beside
// Detour's own crowd (dtCrowd::update) with the same agents, radius, speeds
// and obstacle-avoidance sampling (7 divisions, 2 rings, depth 1). An agent
// that arrives is given the next random target in both. Both crowds walk
// 100 steps before they are measured, so that every agent has its path.
// The counter "us_per_agent" is one agent's share of a step.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "navmesh/agents/nm_path_graph_agent.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_world.h"
#include "tests/navmesh/agents/island_mesh.h"

namespace {

// Runs two crowds over the same island mesh, taking start and target points from one seeded
// generator through IslandWorld::RandomPoint. Both runs load the island, place their agents, walk
// the warm-up steps untimed and then time one step per iteration. StepOurAgents drives agents one
// by one and then the world, while StepCrowd lets Detour move the whole crowd in a single call.
// Arrivals get new targets inside the timed step, so finding a random point is part of the cost in
// both.
constexpr float kAgentStep = 0.1f;
constexpr int kWarmUpSteps = 100;

// Global because findRandomPoint takes a plain function pointer, which cannot carry a generator of
// its own.
std::mt19937 gAgentBenchRandom(264);
float AgentBenchUnit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gAgentBenchRandom); }

struct IslandWorld {
  zrn::PathGraphWorld world;
  zrn::PathGraphNavMesh* mesh = nullptr;
  bool loaded = false;

  IslandWorld() {
    world.Init();
    auto owned = std::make_unique<zrn::PathGraphNavMesh>(&world, nullptr);
    loaded = agent_test::LoadIslandMesh(*owned, VORN_SAMPLE_ISLAND_NAVMESH);
    // The raw pointer is taken before ownership moves to the world, and stays usable as long as
    // the world keeps the mesh. It is set even if loading failed, so callers check loaded first.
    mesh = owned.get();
    world.SetPathGraph(std::move(owned));
  }

  Vector3 RandomPoint() {
    const zrn::NavmeshQueryFilter filter(zrn::PathGraphFilter::AgentDefault(), mesh);
    dtPolyRef ref = 0;
    float point[3] = {0, 0, 0};
    mesh->Query().Detour().findRandomPoint(&filter, &AgentBenchUnit, &ref, point);
    return Vector3(point[0], point[1], point[2]);
  }
};

void StepOurAgents(IslandWorld& island, std::vector<zrn::NMPathGraphAgent*>& agents) {
  for (zrn::NMPathGraphAgent* const agent : agents) {
    // Update comes before Move, which turns the velocity into this step's displacement: 6 m/s
    // gives 0.6 m.
    agent->Update(kAgentStep);
    agent->Move(agent->Velocity() * kAgentStep, agent->Heading(), 0.0f, kAgentStep);
    if (agent->MovementState() == zrn::PathGraphAgent::kStateArrived ||
        agent->PathRequestState() == zrn::PathGraphAgent::kRequestNoPath) {
      agent->SetTargetPosition(island.RandomPoint());
    }
  }
  // Runs once per step, after all agents have moved and any new targets have been set.
  island.world.Simulate(kAgentStep);
}

void BM_PathAgentUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // Reseeding makes a run independent of those before it and starts both crowds on the same random
  // sequence.
  gAgentBenchRandom.seed(264);
  IslandWorld island;
  if (!island.loaded) {
    state.SkipWithError("the sample island's mesh is missing");
    return;
  }
  std::vector<zrn::NMPathGraphAgent*> agents;
  for (int i = 0; i < count; ++i) {
    auto* const agent = static_cast<zrn::NMPathGraphAgent*>(island.world.CreateAgent());
    agent->Init(0.3f, 1.0f, 1.8f, island.RandomPoint());
    agent->SetLevelOfDetail(1);
    agent->SetTargetPosition(island.RandomPoint());
    agents.push_back(agent);
  }
  for (int i = 0; i < kWarmUpSteps; ++i) StepOurAgents(island, agents);
  for (auto _ : state) StepOurAgents(island, agents);
  // The rate is count / 1e6 times iterations per second, and kInvert turns it into microseconds
  // per agent: 1,000 agents at 5 ms a step give 0.001 / 0.005 = 0.2, inverted to 5.
  state.counters["us_per_agent"] =
      benchmark::Counter(static_cast<double>(count) / 1e6, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
  for (zrn::NMPathGraphAgent* const agent : agents) island.world.DestroyAgent(agent);
}
BENCHMARK(BM_PathAgentUpdate)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

struct CrowdFree {
  // Detour allocates the crowd with its own allocator, so it has to go back through dtFreeCrowd
  // and not delete.
  void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

void RequestCrowdTarget(dtCrowd& crowd, int index, IslandWorld& island) {
  const Vector3 target = island.RandomPoint();
  const float point[3] = {target.x, target.y, target.z};
  const float extents[3] = {30.0f, 30.0f, 3.0f};
  dtPolyRef ref = 0;
  float nearest[3];
  // RandomPoint returns just a position, while requestMoveTarget also needs the polygon, so it is
  // looked up here with the crowd's own filter. The extents are half sizes of the search box.
  crowd.getNavMeshQuery()->findNearestPoly(point, extents, crowd.getFilter(0), &ref, nearest);
  crowd.requestMoveTarget(index, ref, nearest);
}

void StepCrowd(dtCrowd& crowd, int count, IslandWorld& island) {
  crowd.update(kAgentStep, nullptr);
  for (int i = 0; i < count; ++i) {
    const dtCrowdAgent* const agent = crowd.getAgent(i);
    const bool failed = agent->targetState == DT_CROWDAGENT_TARGET_FAILED;
    const float dx = agent->targetPos[0] - agent->npos[0], dz = agent->targetPos[2] - agent->npos[2];
    // Compares squares to avoid a root, and ignores height: offsets of 0.5 and 0.4 give 0.41,
    // below 0.49, so the agent counts as arrived.
    if (failed || dx * dx + dz * dz < 0.7f * 0.7f) RequestCrowdTarget(crowd, i, island);
  }
}

void BM_DetourCrowdUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  gAgentBenchRandom.seed(264);
  IslandWorld island;
  if (!island.loaded) {
    state.SkipWithError("the sample island's mesh is missing");
    return;
  }
  // Declared after island, so the crowd is freed while the mesh it walks on still exists.
  std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
  // init comes first because it resets the filters and avoidance settings that the lines below
  // change. Its radius is the largest an agent may have, and equals params.radius.
  crowd->init(count, 0.3f, island.mesh->DetourMesh());
  crowd->getEditableFilter(0)->setIncludeFlags(0xFFFF);
  // Exclusion wins over inclusion: a polygon with the 0x8000 flag is refused whatever its other
  // flags.
  crowd->getEditableFilter(0)->setExcludeFlags(0x8000);
  // Our preset 1: 7 divisions, 2 rings, depth 1, the same weights.
  dtObstacleAvoidanceParams avoidance{};
  avoidance.velBias = 0.5f;
  avoidance.weightDesVel = 2.0f;
  avoidance.weightCurVel = 0.75f;
  avoidance.weightSide = 0.75f;
  avoidance.weightToi = 2.5f;
  avoidance.horizTime = 2.5f;
  avoidance.gridSize = 33;
  avoidance.adaptiveDivs = 7;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 1;
  // Stored in slot 0, the one that obstacleAvoidanceType selects below.
  crowd->setObstacleAvoidanceParams(0, &avoidance);
  dtCrowdAgentParams params{};
  params.radius = 0.3f;
  params.height = 1.8f;
  params.maxAcceleration = 6.0f;
  params.maxSpeed = 6.0f;
  params.collisionQueryRange = 7.0f;
  params.pathOptimizationRange = 30.0f;
  params.separationWeight = 0.5f;
  // separationWeight has an effect just through DT_CROWD_SEPARATION, and pathOptimizationRange
  // through DT_CROWD_OPTIMIZE_VIS.
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                       DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  params.obstacleAvoidanceType = 0;
  for (int i = 0; i < count; ++i) {
    // Start, then target, is the order in which the other run draws its points too.
    const Vector3 start = island.RandomPoint();
    const float position[3] = {start.x, start.y, start.z};
    const int index = crowd->addAgent(position, &params);
    // addAgent returns -1 when it has no free slot, and that is no index to request a target for.
    if (index >= 0) RequestCrowdTarget(*crowd, index, island);
  }
  for (int i = 0; i < kWarmUpSteps; ++i) StepCrowd(*crowd, count, island);
  for (auto _ : state) StepCrowd(*crowd, count, island);
  state.counters["us_per_agent"] =
      benchmark::Counter(static_cast<double>(count) / 1e6, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_DetourCrowdUpdate)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
