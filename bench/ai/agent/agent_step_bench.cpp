// The AI part of a server frame for the agents: zrn::AIWorld::Simulate (the
// groups' steps and the grid) plus every agent's own Simulate, each agent
// running an idle behaviour under a high-level behaviour that keeps it, for
// 100, 1,000 and 5,000 agents in (at most) 1,000 groups; beside a plain loop
// of one virtual call per agent. Items are agents: the time per item is the
// cost of one agent in one frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_group_behaviour.h"
#include "ai/agent/ai_world.h"
#include "bench/ai/idle_behaviours.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "network/messages/network_object.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr float kFrame = 0.01f;

using ai_bench::IdleBehaviour;
using ai_bench::KeepIdle;

class Herd final : public zrn::AIGroupBehaviour {
 public:
  const Entry* GetFactoryEntry() const override { return &Self(); }
  void Simulate(float dt) override { time_ += dt; }
  static const Entry& Self() {
    static const Entry entry =
        Entry::Init("WildHerbivores", &zrn::MakeAIClass<zrn::AIGroupBehaviourData, zrn::AIGroupBehaviourData>,
                                      &zrn::MakeAIClass<zrn::AIGroupBehaviour, Herd>);
    return entry;
  }

 private:
  float time_ = 0.0f;
};

class StillCharacter final : public zrn::AgentCharacter {
 public:
  explicit StillCharacter(const Vector3& position) {
    transform_.SetIdentity();
    transform_.position = position;
  }
  ::Entity* AsEntity() override { return nullptr; }
  Matrix4 Transform() const override { return transform_; }
  bool IsDead() const override { return false; }
  void SetSimplifiedSimulation(bool simplified) override { simplified_ = simplified; }
  bool SimplifiedSimulation() const override { return simplified_; }
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return transform_; }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override {}

 private:
  Matrix4 transform_;
  bool simplified_ = false;
};

// Every group has a player near it: groups stay in full mode.
class PlayersEverywhere final : public zrn::AIPlayerFinder {
 public:
  bool IsPlayerNear(const Vector3&, float) override { return true; }
};

class FixedClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 0;
};

struct AgentScene {
  explicit AgentScene(int agents) {
    zrn::AIWorldLinks links;
    links.clock = &clock;
    links.players = &players;
    world = std::make_unique<zrn::AIWorld>(links);
    world->Behaviours().Register(IdleBehaviour::Self());
    world->HighLevelBehaviours().Register(KeepIdle::Self());
    world->GroupBehaviours().Register(Herd::Self());
    const std::string path = dir.Write("ai.cpp", R"(
class GroupBehaviourTemplates { class Herd { type = "WildHerbivores"; }; };
class Creature { class AIAgentTemplate {
  name = "Grazer"; teamName = "Animals"; HeadLookBoneName = ""; defaultGroupTemplateName = "Herd";
  class BehaviourHLBenchKeepIdle { class SlotIdle { class BehaviourBenchIdle {}; }; };
}; };
)").string();
    config.Parse(path.c_str());
    world->LoadGroupTemplates(*config.FindEntry("GroupBehaviourTemplates"));
    world->ResetForWorld(15360.0f);
    const zrn::AIAgentTemplate& agentTemplate =
        *world->Templates().FromConfig(*config.FindClassByPath("Creature/AIAgentTemplate"));
    const int groups = std::min(agents, 1000);
    std::vector<zrn::AIGroup*> made;
    for (int i = 0; i < agents; ++i) {
      const Vector3 position{static_cast<float>(i % 100) * 150.0f, 0.0f, static_cast<float>(i / 100) * 150.0f};
      auto& character = *characters.emplace_back(std::make_unique<StillCharacter>(position));
      zrn::AIAgent* const agent =
          i < groups ? world->CreateAgent(agentTemplate, character)
                     : world->CreateAgentInGroup(*made[static_cast<size_t>(i % groups)], agentTemplate, character);
      if (i < groups) made.push_back(agent->Group());
      agent->Group()->SetPosition(position);
      agent->OnPlaced(character.Transform());
      list.push_back(agent);
    }
  }

  void Frame() {
    clock.now += 10;
    world->Simulate(kFrame);
    for (zrn::AIAgent* const agent : list) agent->Simulate(kFrame);
  }

  vorn::test::TempDir dir;
  ParamFile config;
  FixedClock clock;
  PlayersEverywhere players;
  // The characters outlive the world, which tells them when it takes their agents.
  std::vector<std::unique_ptr<StillCharacter>> characters;
  std::unique_ptr<zrn::AIWorld> world;
  std::vector<zrn::AIAgent*> list;
};

void BM_AgentStep(benchmark::State& state) {
  AgentScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AgentStep)->Arg(100)->Arg(1000)->Arg(5000);

// The peer: one virtual call per agent, each adding the frame to a float.
class Stepped {
 public:
  virtual ~Stepped() = default;
  virtual void Step(float dt) = 0;
};

class SteppedAgent final : public Stepped {
 public:
  void Step(float dt) override { time_ += dt; }

 private:
  float time_ = 0.0f;
};

// A second kind among the agents keeps the call a real virtual call.
class SteppedAnimal final : public Stepped {
 public:
  void Step(float dt) override { time_ -= dt; }

 private:
  float time_ = 0.0f;
};

void BM_VirtualCallPerAgent(benchmark::State& state) {
  std::vector<std::unique_ptr<Stepped>> agents;
  for (int64_t i = 0; i < state.range(0); ++i) {
    if (i % 3 == 0) {
      agents.push_back(std::make_unique<SteppedAnimal>());
    } else {
      agents.push_back(std::make_unique<SteppedAgent>());
    }
  }
  for (auto _ : state) {
    for (const std::unique_ptr<Stepped>& agent : agents) agent->Step(kFrame);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VirtualCallPerAgent)->Arg(100)->Arg(1000)->Arg(5000);

}  // namespace
