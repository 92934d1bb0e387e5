/*
 * Builds a scene of agents on a navigation mesh and steps it frame by frame. InfectedScene's
 * constructor parses the configs, loads the mesh, places the players and links them with the clock
 * and the paths into an AI world before it creates any agent; ready must be true before Frame is
 * called. In a frame the clock and the players move first, then the AI world and each agent, whose
 * path agent in turn moves its body. IslandPaths answers the AI's requests for path agents with
 * agents of Island's own path-graph world, so both sides step the same objects. The agents and
 * bodies arrays run in parallel.
 */
#pragma once
// The infected's AI on the sample island, as the AI benchmarks step it: the
// AI world (groups and grid), every agent's Simulate with the sample
// infected's template and every path agent's update on the island's mesh,
// the bodies moved where their path agents go, then the path-graph world's
// query queue; 100 players walk fixed circles over the island.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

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

inline constexpr float kFrame = 0.01f;
// At kFrame a thousand frames make ten simulated seconds.
inline constexpr int kWarmUpFrames = 1000;
inline constexpr int kPlayers = 100;
// Together with kWalkSpeed this turns a player by 1.5 / 25 = 0.06 radians a second, so a full
// circle takes about 105 seconds.
inline constexpr float kTrackRadius = 25.0f;
inline constexpr float kWalkSpeed = 1.5f;
inline constexpr float kChaseRange = 50.0f;
// The sample island's land: 16 cells of 50 m.
inline constexpr float kIslandSize = 800.0f;

// One generator with a fixed seed serves both the mesh points and the phases, so the order of the
// draws decides where everything stands: a draw added or moved changes each place drawn after it.
inline std::mt19937 gStepBenchRandom(282);
// Detour wants a plain function without arguments as its random source, so the generator has to
// live outside any scene.
inline float StepBenchUnit() {
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(gStepBenchRandom);
}

// The island's mesh in a path-graph world with the sample's path filters.
struct Island {
  // A null filters is what the scene passes when the config class could not be found; loaded then
  // still tells only whether the mesh was read.
  explicit Island(const ParamEntry* filters) {
    world.Init();
    world.LoadFilters(filters);
    auto owned = std::make_unique<zrn::PathGraphNavMesh>(&world, nullptr);
    loaded = agent_test::LoadIslandMesh(*owned, VORN_SAMPLE_ISLAND_NAVMESH);
    // Taken before the move below: from SetPathGraph on the world owns the mesh and this stays a
    // plain pointer into it.
    mesh = owned.get();
    world.SetPathGraph(std::move(owned));
  }

  Vector3 RandomPoint() const {
    const zrn::NavmeshQueryFilter filter(zrn::PathGraphFilter::AgentDefault(), mesh);
    // Both results start at zero, so a query that finds no polygon gives the origin.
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
  // Refers to an agent that the path-graph world owns. Dropping a handle does not destroy that
  // agent; ReleaseAgent has to do it.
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
    // Keeps the agents' default filter and replaces just its two flag masks.
    zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
    filter.includeFlags = zrn::kAgentPathIncludeFlags;
    filter.excludeFlags = zrn::kAgentPathExcludeFlags;
    agent->SetFilter(filter);
    // A length ratio below 1 is raised to 1: 0.5 becomes 1, while 1.8 stays as it is.
    agent->Init(params.radius, std::max(params.lengthRatio, 1.0f), params.height, position);
    return std::make_unique<Handle>(*agent);
  }
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent> agent) override {
    // The agent is destroyed while the handle can still name it; the handle itself goes when the
    // parameter dies.
    if (agent != nullptr) island_.world.DestroyAgent(agent->NavAgent());
  }
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float radius,
                                             uint16_t includeFlags,
                                             uint16_t excludeFlags) const override {
    zrn::NavmeshFreePoint free;
    if (!island_.mesh->Query().FindNearestFreePoint(point, radius,
                                                    FilterOf(includeFlags, excludeFlags), free)) {
      return std::nullopt;
    }
    return free.position;
  }
  std::optional<Vector3> RaycastNavMesh(const Vector3& from, const Vector3& to,
                                        uint16_t includeFlags,
                                        uint16_t excludeFlags) const override {
    zrn::NavmeshRaycastHit hit;
    if (!island_.mesh->Query().RaycastFromPosition(from, to, FilterOf(includeFlags, excludeFlags),
                                                   hit)) {
      return std::nullopt;
    }
    return hit.position;
  }
  const zrn::PathGraphFilters* Filters() const override { return &island_.world.Filters(); }

 private:
  static zrn::PathGraphFilter FilterOf(uint16_t includeFlags, uint16_t excludeFlags) {
    // Unlike CreateAgent this starts from a plain PathGraphFilter, so everything but the caller's
    // flags has that type's own defaults.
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
  PlayerBody(EntityType* type, size_t index)
      : Entity(nullptr, type, CreationRecord{}), index_(index) {}
  // The player's place in the arrays of PlayerTracks, which is how an entity is led back to its
  // position and velocity.
  size_t Index() const { return index_; }

 private:
  size_t index_;
};

// Players walking fixed circles over the island.
class PlayerTracks final : public zrn::AIPerception, public zrn::AIPlayerFinder {
 public:
  explicit PlayerTracks(const Island& island) : type_(new EntityType(ParamEntryPtr(), 0)) {
    // Each turn adds one centre, one phase and one body, so index i means the same player in every
    // array and matches the body's Index.
    for (int i = 0; i < kPlayers; ++i) {
      centres_.push_back(island.RandomPoint());
      phases_.push_back(StepBenchUnit() * 6.2831853f);
      owned_.emplace_back(new PlayerBody(type_.Get(), static_cast<size_t>(i)));
      bodies_.push_back(owned_.back().Get());
    }
    // Walk loops over the size of positions_, so both arrays need their full length before the
    // first call. The step of zero then puts each player at its starting phase.
    positions_.resize(kPlayers);
    velocities_.resize(kPlayers);
    Walk(0.0f);
  }

  // Each player a metre and a half a second further round its circle.
  void Walk(float seconds) {
    // Places come from the total time and not from the previous place, so rounding in one step
    // does not push a player off its circle in the next.
    time_ += seconds;
    const float rate = kWalkSpeed / kTrackRadius;
    for (size_t i = 0; i < positions_.size(); ++i) {
      const float angle = phases_[i] + time_ * rate;
      positions_[i] = centres_[i] + Vector3(std::cos(angle), 0.0f, std::sin(angle)) * kTrackRadius;
      // The derivative of the position: at angle 0 a player stands 25 m from its centre along x
      // and walks along z at 1.5 m a second.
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
    // Must agree with the single answers above, such as AITeam's 2, since the same player can be
    // asked about either way.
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
      // A visitor that returns false ends the walk at once.
      if (!visit(*body)) return;
    }
  }
  const std::vector<::Entity*>* PlayingBodyList() const override { return &bodies_; }
  bool IsPlayerNear(const Vector3& point, float radius) override {
    return std::any_of(positions_.begin(), positions_.end(), [&](const Vector3& at) {
      // Comparing squares saves a root. Height counts in the distance, and a player exactly at the
      // radius is not near.
      return (at - point).SquaredSize() < radius * radius;
    });
  }

 private:
  // Only the players are perceived: the infected have no entity.
  static size_t IndexOf(const ::Entity& e) { return static_cast<const PlayerBody&>(e).Index(); }
  Ref<EntityType> type_;
  std::vector<Ref<PlayerBody>> owned_;
  // The same bodies as owned_, as the plain pointers PlayingBodyList has to hand out; owned_ keeps
  // them alive.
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
  // There is no skeleton: no name finds a bone, and any bone's transform is the body's own.
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return Transform(); }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override {}

  // Updates the path agent, then carries the body along by its velocity and writes the new place
  // back, so that the agent's next update starts from where the body stands.
  void Follow(zrn::PathGraphAgent& nav, float dt) {
    nav.Update(dt);
    const Vector3 velocity = nav.Velocity();
    // Below a millimetre a second the body counts as standing. It keeps its place and heading, as
    // so short a vector would give no useful direction.
    if (velocity.SquaredSize() < 1e-6f) return;
    position_ = nav.Position() + velocity * dt;
    forward_ = Vector3(velocity.x, 0.0f, velocity.z).Normalized();
    nav.SetPosition(position_);
  }

 private:
  Vector3 position_;
  // Has no vertical part, here or after Follow, so the up vector in Transform stays at right
  // angles to it.
  Vector3 forward_{0.0f, 0.0f, 1.0f};
  bool simplified_ = false;
};

class FrameClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 1000;
};

inline ParamEntryPtr ParsedClass(ParamFile& file, const char* path, const char* classPath) {
  // A file that fails to parse gives an empty pointer, which the scene tests before it goes on.
  if (file.Parse(path) != LSOK) return {};
  return file.FindClassByPath(classPath);
}

struct InfectedScene {
  explicit InfectedScene(int count)
      : filters(ParsedClass(gameConfig, VORN_SAMPLE_GAME_CONFIG, "PathGraphFilters")),
        island(filters ? &*filters : nullptr),
        paths(island),
        players(island) {
    // Each early return leaves ready false, and the first ones also leave world null.
    if (!island.loaded || !filters) return;
    // Restarts the global generator for each scene; the places and phases come from
    // gStepBenchRandom instead.
    GlobalRandomGenerator().SetSeed(282);
    const ParamEntryPtr templateClass = ParsedClass(modelConfig, VORN_SAMPLE_MODEL_CONFIG,
                                                    "CfgVehicles/ZombieM_Sample/AIAgentTemplate");
    if (!templateClass) return;
    zrn::AIWorldLinks links;
    links.clock = &clock;
    // The one PlayerTracks object fills two links, so finding players and perceiving them use the
    // same positions.
    links.players = &players;
    links.paths = &paths;
    links.perception = &players;
    world = std::make_unique<zrn::AIWorld>(links);
    for (const char* activity : {"IdleStand", "Path"})
      world->RegisterType(AiRegistry::kActivity, activity);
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
      // The world is given a reference to the body, so each body is allocated on its own and does
      // not move when the vector grows.
      InfectedBody& body = *bodies.emplace_back(std::make_unique<InfectedBody>(at));
      zrn::AIAgent* const agent = world->CreateAgent(*agentTemplate, body);
      agent->OnPlaced(body.Transform());
      // The zone the economy would have spawned it in.
      zrn::AIBehaviourHL* const hl = agent->HighLevelBehaviour();
      // Comparing factory entries proves the type before the downcast; a template with another
      // high-level behaviour just gets no zone.
      if (hl != nullptr && hl->GetFactoryEntry() == &zrn::AIBehaviourHLZombie::FactoryEntry()) {
        static_cast<zrn::AIBehaviourHLZombie*>(hl)->SetSpawnZone(at, 30.0f);
      }
      agents.push_back(agent);
    }
    ready = true;
  }

  ~InfectedScene() {
    // The world goes while everything its links point to, the clock, players and paths, is still
    // alive, and before the bodies its agents use.
    world.reset();
    bodies.clear();
  }

  void Frame(float seconds = kFrame) {
    // The clock counts whole milliseconds: the default frame adds 10, and a step shorter than one
    // millisecond adds nothing.
    clock.now += static_cast<int64_t>(seconds * 1000.0f);
    // Players move before the AI runs, so the agents see this frame's places and not the last
    // one's.
    players.Walk(seconds);
    world->Simulate(seconds);
    for (size_t i = 0; i < agents.size(); ++i) {
      zrn::AIAgent& agent = *agents[i];
      agent.Simulate(seconds);
      zrn::PathGraphAgent* const nav =
          agent.PathAgent() != nullptr ? agent.PathAgent()->NavAgent() : nullptr;
      // An agent may have no path agent; its body then stays where it is for this frame.
      if (nav != nullptr) bodies[i]->Follow(*nav, seconds);
    }
    island.world.Simulate(seconds);
  }

  // Members are built in this order and the constructor relies on it: gameConfig is parsed for
  // filters, filters go into island, and island serves paths and players.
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

}  // namespace ai_step_bench
