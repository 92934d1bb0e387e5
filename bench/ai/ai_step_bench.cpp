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
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/ai_world_links.h"
#include "ai/behaviours/zombie_behaviour_hl.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "navmesh/agents/path_graph_agent.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_world.h"
#include "network/messages/network_object.h"
#include "tests/navmesh/agents/island_mesh.h"

namespace ai_step_bench {
namespace {

constexpr float kFrame = 0.01f;
constexpr int kWarmUpFrames = 1000;
constexpr int kPlayers = 100;
constexpr float kTrackRadius = 25.0f;
constexpr float kWalkSpeed = 1.5f;
constexpr float kChaseRange = 50.0f;
// The sample island's land: 16 cells of 50 m.
constexpr float kIslandSize = 800.0f;

std::mt19937 gStepBenchRandom(282);
float StepBenchUnit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gStepBenchRandom); }

// The island's mesh in a path-graph world with the sample's path filters.
struct Island {
  explicit Island(const ParamEntry* filters) {
    world.Init();
    world.LoadFilters(filters);
    auto owned = std::make_unique<zrn::PathGraphNavMesh>(&world, nullptr);
    loaded = agent_test::LoadIslandMesh(*owned, VORN_SAMPLE_ISLAND_NAVMESH);
    mesh = owned.get();
    world.SetPathGraph(std::move(owned));
  }

  Vector3 RandomPoint() const {
    const zrn::NavmeshQueryFilter filter(zrn::PathGraphFilter::AgentDefault(), mesh);
    dtPolyRef ref = 0;
    float point[3] = {0, 0, 0};
    mesh->Query().Detour().findRandomPoint(&filter, &StepBenchUnit, &ref, point);
    return Vector3(point[0], point[1], point[2]);
  }

  zrn::PathGraphWorld world;
  zrn::PathGraphNavMesh* mesh = nullptr;
  bool loaded = false;
};

// The agent AI's hold on the island's path agents, as the server's
// navigation gives them: the agents' filter, the template's size.
class IslandPaths final : public zrn::AIPathGraphWorld {
 public:
  class Handle final : public zrn::AIPathAgent {
   public:
    explicit Handle(zrn::PathGraphAgent& agent) : agent_(agent) {}
    void SetLevelOfDetail(int32_t level) override { agent_.SetLevelOfDetail(level); }
    int32_t LevelOfDetail() const override { return agent_.LevelOfDetail(); }
    zrn::PathGraphAgent* NavAgent() const override { return &agent_; }

   private:
    zrn::PathGraphAgent& agent_;
  };

  explicit IslandPaths(Island& island) : island_(island) {}

  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams& params,
                                                const Vector3& position) override {
    zrn::PathGraphAgent* const agent = island_.world.CreateAgent();
    if (agent == nullptr) return nullptr;
    zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
    filter.includeFlags = zrn::kAgentPathIncludeFlags;
    filter.excludeFlags = zrn::kAgentPathExcludeFlags;
    agent->SetFilter(filter);
    agent->Init(params.radius, std::max(params.lengthRatio, 1.0f), params.height, position);
    return std::make_unique<Handle>(*agent);
  }
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent> agent) override {
    if (agent != nullptr) island_.world.DestroyAgent(agent->NavAgent());
  }
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float radius, uint16_t includeFlags,
                                             uint16_t excludeFlags) const override {
    zrn::NavmeshFreePoint free;
    if (!island_.mesh->Query().FindNearestFreePoint(point, radius, FilterOf(includeFlags, excludeFlags), free)) {
      return std::nullopt;
    }
    return free.position;
  }
  std::optional<Vector3> RaycastNavMesh(const Vector3& from, const Vector3& to, uint16_t includeFlags,
                                        uint16_t excludeFlags) const override {
    zrn::NavmeshRaycastHit hit;
    if (!island_.mesh->Query().RaycastFromPosition(from, to, FilterOf(includeFlags, excludeFlags), hit)) {
      return std::nullopt;
    }
    return hit.position;
  }
  const zrn::PathGraphFilters* Filters() const override { return &island_.world.Filters(); }

 private:
  static zrn::PathGraphFilter FilterOf(uint16_t includeFlags, uint16_t excludeFlags) {
    zrn::PathGraphFilter filter;
    filter.includeFlags = includeFlags;
    filter.excludeFlags = excludeFlags;
    return filter;
  }
  Island& island_;
};

// A player's body: a real entity, since a chase holds a link to it.
class PlayerBody final : public Entity {
 public:
  PlayerBody(EntityType* type, size_t index) : Entity(nullptr, type, CreationRecord{}), index_(index) {}
  size_t Index() const { return index_; }

 private:
  size_t index_;
};

// Players walking fixed circles over the island.
class PlayerTracks final : public zrn::AIPerception, public zrn::AIPlayerFinder {
 public:
  explicit PlayerTracks(const Island& island) : type_(new EntityType(ParamEntryPtr(), 0)) {
    for (int i = 0; i < kPlayers; ++i) {
      centres_.push_back(island.RandomPoint());
      phases_.push_back(StepBenchUnit() * 6.2831853f);
      owned_.emplace_back(new PlayerBody(type_.Get(), static_cast<size_t>(i)));
      bodies_.push_back(owned_.back().Get());
    }
    positions_.resize(kPlayers);
    velocities_.resize(kPlayers);
    Walk(0.0f);
  }

  // Each player a metre and a half a second further round its circle.
  void Walk(float seconds) {
    time_ += seconds;
    const float rate = kWalkSpeed / kTrackRadius;
    for (size_t i = 0; i < positions_.size(); ++i) {
      const float angle = phases_[i] + time_ * rate;
      positions_[i] = centres_[i] + Vector3(std::cos(angle), 0.0f, std::sin(angle)) * kTrackRadius;
      velocities_[i] = Vector3(-std::sin(angle), 0.0f, std::cos(angle)) * kWalkSpeed;
      // A chase's path agent follows the entity's own place.
      owned_[i]->SetWorldOrigin(positions_[i]);
    }
  }
  const std::vector<Vector3>& Positions() const { return positions_; }

  Vector3 Position(const ::Entity& e) const override { return positions_[IndexOf(e)]; }
  Vector3 Velocity(const ::Entity& e) const override { return velocities_[IndexOf(e)]; }
  bool IsPerson(const ::Entity&) const override { return true; }
  bool IsPlayingPlayerBody(const ::Entity&) const override { return true; }
  bool ServerRunning() const override { return true; }
  int32_t AITeam(const ::Entity&) const override { return 2; }
  zrn::AIEntityView Describe(const ::Entity& e) const override {
    zrn::AIEntityView view;
    view.position = Position(e);
    view.velocity = Velocity(e);
    view.team = 2;
    view.person = true;
    view.playingPlayer = true;
    return view;
  }
  void ForEachPlayingBody(const std::function<bool(::Entity&)>& visit) const override {
    for (::Entity* const body : bodies_) {
      if (!visit(*body)) return;
    }
  }
  const std::vector<::Entity*>* PlayingBodyList() const override { return &bodies_; }
  bool IsPlayerNear(const Vector3& point, float radius) override {
    return std::any_of(positions_.begin(), positions_.end(),
                       [&](const Vector3& at) { return (at - point).SquaredSize() < radius * radius; });
  }

 private:
  // Only the players are perceived: the infected have no entity.
  static size_t IndexOf(const ::Entity& e) { return static_cast<const PlayerBody&>(e).Index(); }
  Ref<EntityType> type_;
  std::vector<Ref<PlayerBody>> owned_;
  std::vector<::Entity*> bodies_;
  std::vector<Vector3> centres_;
  std::vector<float> phases_;
  std::vector<Vector3> positions_;
  std::vector<Vector3> velocities_;
  float time_ = 0.0f;
};

// An infected's body: it stands where its path agent goes, facing its walk.
class InfectedBody final : public zrn::AgentCharacter {
 public:
  explicit InfectedBody(const Vector3& at) : position_(at) {}
  ::Entity* AsEntity() override { return nullptr; }
  Matrix4 Transform() const override {
    Matrix4 transform = kIdentityMatrix4;
    transform.SetDirectionAndUpAt(forward_, Vector3(0.0f, 1.0f, 0.0f));
    transform.position = position_;
    return transform;
  }
  bool IsDead() const override { return false; }
  void SetSimplifiedSimulation(bool simplified) override { simplified_ = simplified; }
  bool SimplifiedSimulation() const override { return simplified_; }
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return Transform(); }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override {}

  void Follow(zrn::PathGraphAgent& nav, float dt) {
    nav.Update(dt);
    const Vector3 velocity = nav.Velocity();
    if (velocity.SquaredSize() < 1e-6f) return;
    position_ = nav.Position() + velocity * dt;
    forward_ = Vector3(velocity.x, 0.0f, velocity.z).Normalized();
    nav.SetPosition(position_);
  }

 private:
  Vector3 position_;
  Vector3 forward_{0.0f, 0.0f, 1.0f};
  bool simplified_ = false;
};

class FrameClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 1000;
};

ParamEntryPtr ParsedClass(ParamFile& file, const char* path, const char* classPath) {
  if (file.Parse(path) != LSOK) return {};
  return file.FindClassByPath(classPath);
}

struct InfectedScene {
  explicit InfectedScene(int count)
      : filters(ParsedClass(gameConfig, VORN_SAMPLE_GAME_CONFIG, "PathGraphFilters")),
        island(filters ? &*filters : nullptr),
        paths(island),
        players(island) {
    if (!island.loaded || !filters) return;
    GlobalRandomGenerator().SetSeed(282);
    const ParamEntryPtr templateClass =
        ParsedClass(modelConfig, VORN_SAMPLE_MODEL_CONFIG, "CfgVehicles/ZombieM_Sample/AIAgentTemplate");
    if (!templateClass) return;
    zrn::AIWorldLinks links;
    links.clock = &clock;
    links.players = &players;
    links.paths = &paths;
    links.perception = &players;
    world = std::make_unique<zrn::AIWorld>(links);
    for (const char* activity : {"IdleStand", "Path"}) world->RegisterType(AiRegistry::kActivity, activity);
    for (const char* behaviour : {"ZombieCalm", "ZombieAlerted"}) {
      world->RegisterType(AiRegistry::kBehaviour, behaviour);
    }
    world->RegisterType(AiRegistry::kHighLevelBehaviour, "Zombie");
    world->RegisterType(AiRegistry::kTargetSystem, "VXBase");
    world->LoadAIParams(gameConfig);
    world->ResetForWorld(kIslandSize);
    zrn::AIAgentTemplate* const agentTemplate = world->Templates().FromConfig(*templateClass);
    if (agentTemplate == nullptr || !agentTemplate->valid) return;
    for (int i = 0; i < count; ++i) {
      const Vector3 at = island.RandomPoint();
      InfectedBody& body = *bodies.emplace_back(std::make_unique<InfectedBody>(at));
      zrn::AIAgent* const agent = world->CreateAgent(*agentTemplate, body);
      agent->OnPlaced(body.Transform());
      // The zone the economy would have spawned it in.
      zrn::AIBehaviourHL* const hl = agent->HighLevelBehaviour();
      if (hl != nullptr && hl->GetFactoryEntry() == &zrn::AIBehaviourHLZombie::FactoryEntry()) {
        static_cast<zrn::AIBehaviourHLZombie*>(hl)->SetSpawnZone(at, 30.0f);
      }
      agents.push_back(agent);
    }
    ready = true;
  }

  ~InfectedScene() {
    world.reset();
    bodies.clear();
  }

  void Frame() {
    clock.now += static_cast<int64_t>(kFrame * 1000.0f);
    players.Walk(kFrame);
    world->Simulate(kFrame);
    for (size_t i = 0; i < agents.size(); ++i) {
      zrn::AIAgent& agent = *agents[i];
      agent.Simulate(kFrame);
      zrn::PathGraphAgent* const nav = agent.PathAgent() != nullptr ? agent.PathAgent()->NavAgent() : nullptr;
      if (nav != nullptr) bodies[i]->Follow(*nav, kFrame);
    }
    island.world.Simulate(kFrame);
  }

  ParamFile gameConfig;
  ParamFile modelConfig;
  ParamEntryPtr filters;
  Island island;
  IslandPaths paths;
  PlayerTracks players;
  FrameClock clock;
  // The bodies outlive the world, which tells them when it takes their agents.
  std::vector<std::unique_ptr<InfectedBody>> bodies;
  std::unique_ptr<zrn::AIWorld> world;
  std::vector<zrn::AIAgent*> agents;
  bool ready = false;
};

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
