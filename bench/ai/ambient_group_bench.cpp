// One AI step of ambient life: 2,000 hens in 200 zones, each zone an
// "AmbientLifeGroup" with its hens under the real "AmbientLife" high-level
// behaviour and "AmbientLifeCalm", on a mesh that is walkable everywhere;
// the step is zrn::AIWorld::Simulate plus every agent's Simulate. Beside it
// a plain loop that draws one random point in its zone per agent and step.
// Items are agents.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/ambient_life_group.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "navmesh/agents/path_graph_agent.h"
#include "network/messages/network_object.h"
#include "tests/support/temp_dir.h"

namespace ambient_group_bench {
namespace {

// Seconds handed to the world and to each agent per step; Frame pairs it with 16 whole
// milliseconds on the clock.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kAgents = 2000;
// 2,000 agents over 200 zones make 10 hens per group. Both benchmarks spread agents with i %
// kZones, so they cover the same zones equally.
constexpr int kZones = 200;
constexpr float kZoneRadius = 15.0f;

// The transform is fixed in the constructor, so a hen's body stays at its spawn point wherever its
// path agent goes. Requests for simplified simulation are dropped and the answer stays false, in
// line with Frame, which steps each agent without asking.
class StillCharacter final : public zrn::AgentCharacter {
 public:
  explicit StillCharacter(const Vector3& position) {
    transform_.SetIdentity();
    transform_.position = position;
  }
  ::Entity* AsEntity() override { return nullptr; }
  Matrix4 Transform() const override { return transform_; }
  bool IsDead() const override { return false; }
  void SetSimplifiedSimulation(bool) override {}
  bool SimplifiedSimulation() const override { return false; }
  // No name finds a bone, and BoneTransform answers any index with the body's own transform, so
  // the scene needs no skeleton.
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return transform_; }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override {}

 private:
  Matrix4 transform_;
};

// Walkable everywhere; path agents without a graph.
class OpenMesh final : public zrn::AIPathGraphWorld {
 public:
  class Handle final : public zrn::AIPathAgent {
   public:
    explicit Handle(const Vector3& at) { agent.Init(0.3f, 1.0f, 1.8f, at); }
    void SetLevelOfDetail(int32_t level) override { agent.SetLevelOfDetail(level); }
    int32_t LevelOfDetail() const override { return agent.LevelOfDetail(); }
    zrn::PathGraphAgent* NavAgent() const override { return &agent; }
    // Mutable because NavAgent is const but has to hand out a pointer through which the agent can
    // be changed.
    mutable zrn::PathGraphAgent agent;
  };
  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams&, const Vector3& at) override {
    return std::make_unique<Handle>(at);
  }
  // The handle arrives by value, so it is destroyed with the parameter and nothing is pooled for
  // reuse.
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent>) override {}
  // Gives back the queried point itself and ignores the other arguments, so a lookup cannot fail
  // here and costs no search.
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float, uint16_t, uint16_t) const override {
    return point;
  }
};

class PlayersEverywhere final : public zrn::AIPlayerFinder {
 public:
  // True for any position and distance, so no group is ever told that players are far away.
  bool IsPlayerNear(const Vector3&, float) override { return true; }
};

// Time stands still between frames: only AmbientScene::Frame changes now, so everything stepped
// within one frame reads the same time.
class FixedClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 0;
};

// Lays the zones out in rows of 20, 100 m apart: zone 37 has column 37 % 20 = 17 and row 37 / 20 =
// 1, so its centre is (1700, 0, 100). With a radius of 15 m, neighbouring zones do not overlap.
Vector3 ZoneCentre(int zone) {
  return {static_cast<float>(zone % 20) * 100.0f, 0.0f, static_cast<float>(zone / 20) * 100.0f};
}

struct AmbientScene {
  AmbientScene() {
    // The benchmark function may be entered several times and builds a new scene each time;
    // seeding first gives each scene the same starting sequence.
    GlobalRandomGenerator().SetSeed(283);
    zrn::AIWorldLinks links;
    // The links carry addresses of this scene's own members, so the scene must stay where it was
    // built for as long as the world lives.
    links.clock = &clock;
    links.players = &players;
    links.paths = &mesh;
    world = std::make_unique<zrn::AIWorld>(links);
    for (const char* activity : {"IdleStand", "Path"}) world->RegisterType(AiRegistry::kActivity, activity);
    // The config text below uses these type names with a prefix: "GoToTarget" appears there as
    // class BehaviourGoToTarget. A type added to the text needs its registration here as well.
    world->RegisterType(AiRegistry::kBehaviour, "AmbientLifeCalm");
    world->RegisterType(AiRegistry::kBehaviour, "GoToTarget");
    world->RegisterType(AiRegistry::kHighLevelBehaviour, "AmbientLife");
    world->RegisterType(AiRegistry::kGroupBehaviour, "AmbientLifeGroup");
    world->RegisterType(AiRegistry::kTargetSystem, "Simple");
    const std::string path = dir.Write("ai.cpp", R"(
class GroupBehaviourTemplates { class Hens { type = "AmbientLifeGroup"; groupMinCount = 2; groupMaxCount = 4; }; };
class Hen { class AIAgentTemplate {
  name = "Hen"; teamName = "Animals"; HeadLookBoneName = "";
  class BehaviourHLAmbientLife {
    class SlotCalm { class BehaviourAmbientLifeCalm { class WalkingMovement { maxSpeed = 1; optimalSpeed = 1; }; }; };
    class SlotNonSpecificThreat { class BehaviourAmbientLifeCalm {}; };
    class SlotAlerted { class BehaviourGoToTarget {}; };
    class AlertSystem { class Calm { maxAlertValue = 10; }; class NonSpecificThreat { maxAlertValue = 20; };
      class Alerted { maxAlertValue = 30; }; };
  };
  class TargetSystemSimple {};
}; };
)").string();
    config.Parse(path.c_str());
    // Group templates are loaded before the zone loop, which creates its groups from the template
    // named "Hens".
    world->LoadGroupTemplates(*config.FindEntry("GroupBehaviourTemplates"));
    world->ResetForWorld(15360.0f);
    const zrn::AIAgentTemplate& agentTemplate =
        *world->Templates().FromConfig(*config.FindClassByPath("Hen/AIAgentTemplate"));
    std::vector<zrn::AIGroup*> groups;
    for (int zone = 0; zone < kZones; ++zone) {
      zrn::AIGroup& group = world->CreateGroupOfTemplate(zrn::AINameId("Hens"));
      Ref<Territory> territory(new Territory);
      Ref<Territory::Zone> made(new Territory::Zone);
      made->centre = ZoneCentre(zone);
      made->radius = kZoneRadius;
      territory->zones.push_back(made);
      world->Spawnable(group)->SetTerritory(territory);
      group.SetPosition(made->centre);
      groups.push_back(&group);
    }
    for (int i = 0; i < kAgents; ++i) {
      zrn::AIGroup& group = *groups[static_cast<size_t>(i % kZones)];
      // The spawn position is optional; without one the hen starts at the group's position, which
      // the loop above has set to the zone centre.
      const std::optional<Vector3> at = world->Spawnable(group)->GetSpawnPosition();
      // Each character has its own heap allocation, so the reference given to the agent stays
      // valid when the vector grows.
      auto& character = *characters.emplace_back(std::make_unique<StillCharacter>(at.value_or(group.Position())));
      zrn::AIAgent* const agent = world->CreateAgentInGroup(group, agentTemplate, character);
      agent->OnPlaced(character.Transform());
      list.push_back(agent);
    }
  }

  // The clock moves first, so the groups and then the agents already see the new time.
  void Frame() {
    clock.now += 16;
    world->Simulate(kFrame);
    for (zrn::AIAgent* const agent : list) agent->Simulate(kFrame);
  }

  vorn::test::TempDir dir;
  ParamFile config;
  FixedClock clock;
  PlayersEverywhere players;
  OpenMesh mesh;
  // Members are destroyed in reverse order: the world goes before the characters, mesh, players
  // and clock it was given. Moving it above them would leave it with dangling references during
  // its own destruction.
  std::vector<std::unique_ptr<StillCharacter>> characters;
  std::unique_ptr<zrn::AIWorld> world;
  std::vector<zrn::AIAgent*> list;
};

void BM_AmbientLifeStep(benchmark::State& state) {
  // Built outside the timed loop, so parsing and spawning do not count towards the step.
  AmbientScene scene;
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations() * kAgents);
}
BENCHMARK(BM_AmbientLifeStep);

// The peer: every agent draws a point of its zone's square each step.
void BM_RandomPointPerAgent(benchmark::State& state) {
  std::vector<Vector3> centres;
  std::vector<Vector3> targets(kAgents);
  for (int i = 0; i < kAgents; ++i) centres.push_back(ZoneCentre(i % kZones));
  for (auto _ : state) {
    for (int i = 0; i < kAgents; ++i) {
      const Vector3& centre = centres[static_cast<size_t>(i)];
      // Shifts to the square's low corner, then adds a share of its 30 m side: for centre.x =
      // 1700, a draw of 0.25 gives 1700 - 15 + 7.5 = 1692.5. Each axis takes its own draw.
      targets[static_cast<size_t>(i)] = Vector3(centre.x - kZoneRadius + RandomFloat() * 2.0f * kZoneRadius, 0.0f,
                                                centre.z - kZoneRadius + RandomFloat() * 2.0f * kZoneRadius);
    }
    // Nothing reads the targets, so the pointer is exposed and memory clobbered to keep the
    // compiler from dropping the stores.
    benchmark::DoNotOptimize(targets.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kAgents);
}
BENCHMARK(BM_RandomPointPerAgent);

}  // namespace
}  // namespace ambient_group_bench
