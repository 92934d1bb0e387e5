#pragma once
// An AI world with the infected's real behaviour classes, an infected
// stand-in the test places and turns, path agents without a mesh whose
// targets the test reads, and players that are real world entities (so
// that links to them notice their destruction) seen through a perception
// the test fills. The light AI class "Hunting" has an infected's
// template.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/entity_controller.h"
#include "config/param_file.h"
#include "navmesh/agents/path_graph_agent.h"
#include "tests/ai/agent/ai_agent_fixture.h"
#include "tests/ai/agent/ai_perception_fixture.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/support/temp_dir.h"

namespace zombie_behaviour_test {

class InfectedStandIn final : public zrn::AgentCharacter {
 public:
  ::Entity* AsEntity() override { return nullptr; }
  Matrix4 Transform() const override;
  bool IsDead() const override { return false; }
  void SetSimplifiedSimulation(bool) override {}
  bool SimplifiedSimulation() const override { return false; }
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return Transform(); }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3& direction) override { looks.push_back(direction); }
  void StopLooking() override { ++lookStops; }
  void SetDeath() override {}
  std::optional<zrn::AgentAttackChoice> ChooseAttack(::Entity&) override { return attack; }
  void StartCrawling() override { ++crawlStarts; }
  zrn::EntityController* Controller() const override { return controller.get(); }

  Vector3 position;
  Vector3 forward{0.0f, 0.0f, 1.0f};
  std::optional<zrn::AgentAttackChoice> attack;
  std::vector<Vector3> looks;
  int lookStops = 0;
  int crawlStarts = 0;
  // Where a test reads the attacks the behaviour asks for; none unless set.
  std::unique_ptr<zrn::EntityController> controller;
};

// Path agents without a mesh: a target is kept, no path is ever found.
class MeshlessPaths final : public zrn::AIPathGraphWorld {
 public:
  class Handle final : public zrn::AIPathAgent {
   public:
    explicit Handle(const Vector3& at) { agent.Init(0.3f, 1.0f, 1.8f, at); }
    void SetLevelOfDetail(int32_t level) override { agent.SetLevelOfDetail(level); }
    int32_t LevelOfDetail() const override { return agent.LevelOfDetail(); }
    zrn::PathGraphAgent* NavAgent() const override { return &agent; }
    mutable zrn::PathGraphAgent agent;
  };
  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams&, const Vector3& at) override {
    return std::make_unique<Handle>(at);
  }
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent>) override {}
  // The attack point itself, when the test says the mesh reaches it, or
  // the point the test gives.
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float, uint16_t, uint16_t) const override {
    if (!meshUnderAttacks) return std::nullopt;
    return nearestOnMesh.value_or(point);
  }
  // The walk along the mesh stops where the test put a wall.
  std::optional<Vector3> RaycastNavMesh(const Vector3&, const Vector3&, uint16_t, uint16_t) const override {
    return wallAt;
  }
  // Straight complete paths while set; none otherwise.
  zrn::AIPathAnswer FindPath(const Vector3& from, const Vector3& to, uint16_t, uint16_t) const override {
    if (!straightPaths) return {};
    return {0, {from, to}};
  }
  bool meshUnderAttacks = true;
  bool straightPaths = false;
  std::optional<Vector3> nearestOnMesh;
  std::optional<Vector3> wallAt;
};

// The behaviours of an infected's template, each a class body.
struct InfectedLines {
  std::string hl = {};
  std::string calmClass = "ZombieCalm";
  std::string calm = {};
  std::string alerted = {};
  bool alertSystem = true;
};

class ZombieBehaviourTest : public light_ai_test::LightAITest {
 protected:
  ZombieBehaviourTest();
  ~ZombieBehaviourTest() override;

  zrn::AIAgentTemplate& Template(const InfectedLines& lines = {});
  // Placed (its first behaviour started) facing +z at the position.
  zrn::AIAgent& Infected(zrn::AIAgentTemplate& agentTemplate, const Vector3& position = {});
  InfectedStandIn& StandInOf(const zrn::AIAgent& agent);
  // A playing player's body there, a real entity.
  ::Entity& Player(const Vector3& position);
  // Out of the world: the perception and the agents' target systems
  // forget it, then it is destroyed.
  void Destroy(::Entity& player);
  void Step(zrn::AIAgent& agent, float dt);
  // The clock moves, the agent's target system looks again.
  void LookAgain(zrn::AIAgent& agent, float seconds);
  // The data of the template's slot.
  const zrn::AIBehaviourData* SlotData(const zrn::AIAgentTemplate& agentTemplate, const char* slot) const;
  static zrn::PathGraphAgent* NavOf(const zrn::AIAgent& agent);

  ai_agent_test::TestClock clock_;
  ai_agent_test::TestPlayers players_;
  ai_agent_test::RecordingSounds sounds_;
  MeshlessPaths paths_;
  ai_perception_test::FakePerception perception_;
  std::unique_ptr<zrn::AIWorld> world_;
  std::vector<std::unique_ptr<InfectedStandIn>> standIns_;
  std::vector<Ref<LightAI>> bodies_;
  vorn::test::TempDir dir_;
  std::vector<std::unique_ptr<ParamFile>> configs_;
  int parsed_ = 0;
};

}  // namespace zombie_behaviour_test
