#pragma once
// An AI world with the ambient-life classes, a hen's template and the
// group template "Hens", animals the test places and turns, and a
// navigation mesh the test shapes: walkable within a square around the
// origin, a wall where the test puts one, paths of a length the test gives.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_world.h"
#include "config/param_file.h"
#include "core/math/vector3.h"
#include "navmesh/agents/path_graph_agent.h"
#include "tests/ai/agent/ai_agent_fixture.h"
#include "tests/ai/agent/ai_perception_fixture.h"
#include "tests/support/temp_dir.h"

namespace ambient_life_test {

class AnimalStandIn final : public zrn::AgentCharacter {
 public:
  ::Entity* AsEntity() override { return nullptr; }
  Matrix4 Transform() const override;
  bool IsDead() const override { return dead; }
  void SetSimplifiedSimulation(bool) override {}
  bool SimplifiedSimulation() const override { return false; }
  int32_t BoneIndex(std::string_view) const override { return -1; }
  Matrix4 BoneTransform(int32_t) const override { return Transform(); }
  void SetHeadLook(int32_t, const Matrix4&) override {}
  void SetLookAtEntity(::Entity*) override {}
  void SetLookDirection(const Vector3&) override {}
  void StopLooking() override {}
  void SetDeath() override {}
  // Recorded only: the animal stays where the test put it.
  void PlaceAt(const Vector3& at) override { placedAt.push_back(at); }

  Vector3 position;
  Vector3 forward{0.0f, 0.0f, 1.0f};
  bool dead = false;
  std::vector<Vector3> placedAt;
};

class ShapedMesh final : public zrn::AIPathGraphWorld {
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
  // The point itself inside the walkable square; none outside it.
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float, uint16_t, uint16_t) const override;
  std::optional<Vector3> RaycastNavMesh(const Vector3& from, const Vector3& to, uint16_t, uint16_t) const override;
  std::optional<float> CompletePathLength(const Vector3& from, const Vector3& to, uint16_t, uint16_t) const override;
  // A straight complete path.
  zrn::AIPathAnswer FindPath(const Vector3& from, const Vector3& to, uint16_t, uint16_t) const override {
    return {0, {from, to}};
  }
  std::vector<zrn::AIMeshEdge> WaterEdges(const Vector3&, float, uint16_t, uint16_t, size_t) const override {
    return waterEdges;
  }

  float walkableHalfSize = 1.0e6f;
  // Where every ray stops; none: rays get through.
  std::optional<Vector3> wallAt;
  // The walk between two points; none: no complete path. Straight lines
  // when unset.
  std::function<std::optional<float>(const Vector3&, const Vector3&)> pathLength;
  mutable int rays = 0;
  std::vector<zrn::AIMeshEdge> waterEdges;
};

class TestDayClock final : public zrn::AIDayClock {
 public:
  float TimeOfDay() const override { return time; }
  float time = 0.5f;
};

struct HenLines {
  std::string hl = {};
  std::string calmClass = "AmbientLifeCalm";
  std::string calm = {};
  std::string alertedClass = "GoToTarget";
  bool alertSystem = true;
};

class AmbientLifeTest : public ::testing::Test {
 protected:
  AmbientLifeTest();
  ~AmbientLifeTest() override;

  // The group templates (class bodies inside "GroupBehaviourTemplates").
  void LoadGroupTemplates(const std::string& templates);
  zrn::AIAgentTemplate& HenTemplate(const HenLines& lines = {});
  // A herd animal's template ("Deer", every slot filled, four alert levels
  // that fall fast) of that team.
  zrn::AIAgentTemplate& HerbivoreTemplate(const std::string& team = "Animals");
  // Placed in the group (a group of its own when none), facing +z.
  zrn::AIAgent& Hen(zrn::AIAgentTemplate& agentTemplate, const Vector3& position = {}, zrn::AIGroup* group = nullptr);
  AnimalStandIn& StandInOf(const zrn::AIAgent& agent);
  void Step(zrn::AIAgent& agent, float dt);
  // Something the agent hears now at the position (a stand-in entity of
  // the players' team).
  void HeardThreat(zrn::AIAgent& agent, const Vector3& position);
  static zrn::PathGraphAgent* NavOf(const zrn::AIAgent& agent);

  ai_agent_test::TestClock clock_;
  TestDayClock day_;
  ShapedMesh mesh_;
  ai_perception_test::FakePerception perception_;
  std::unique_ptr<zrn::AIWorld> world_;
  std::vector<std::unique_ptr<AnimalStandIn>> standIns_;
  vorn::test::TempDir dir_;
  std::vector<std::unique_ptr<ParamFile>> configs_;
  int parsed_ = 0;
};

}  // namespace ambient_life_test
