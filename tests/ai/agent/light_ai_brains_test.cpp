// The agent AI's brains of the light AI characters: an infected made while
// they are installed gets its controller, template and agent, keeps the
// zone it is given, and outlives its agent safely when the world takes it.

#include "ai/agent/light_ai_brains.h"

#include <gtest/gtest.h>

#include "ai/agent/entity_controller.h"
#include "ai/agent/light_ai_agent_link.h"
#include "ai/behaviours/zombie_behaviour_hl.h"
#include "ai/behaviours/zombie_calm_behaviour.h"
#include "game/characters/man/man_visual_state.h"
#include "tests/ai/behaviours/zombie_behaviour_fixture.h"
#include "tests/game/characters/light_ai/light_ai_graph_scene.h"

namespace zombie_behaviour_test {
namespace {

class LightAIBrainsTest : public ZombieBehaviourTest {
 protected:
  LightAIBrainsTest() : previous_(InstallLightAIBrains(&brains_)) { brains_.SetWorld(world_.get()); }
  ~LightAIBrainsTest() override {
    brains_.SetWorld(nullptr);
    InstallLightAIBrains(previous_);
  }
  static zrn::AIAgent* AgentOf(const LightAI& infected) {
    return infected.Agent() != nullptr ? static_cast<const zrn::LightAIAgentLink*>(infected.Agent())->Agent()
                                       : nullptr;
  }

  zrn::LightAIBrains brains_;
  ILightAIBrains* previous_;
};

TEST_F(LightAIBrainsTest, AnInfectedGetsItsControllerTemplateAndAgentAndLeavesWithThem) {
  Ref<LightAI> infected = Make("Hunting");
  ASSERT_NE(infected->Controller(), nullptr);
  ASSERT_NE(TypeOf("Hunting").agentTemplate, nullptr);
  infected->CreateAIAgent();
  ASSERT_NE(AgentOf(*infected), nullptr);
  EXPECT_EQ(AgentOf(*infected)->Character().AsEntity(), static_cast<::Entity*>(infected.Get()));
  EXPECT_EQ(AgentOf(*infected)->Character().Controller(),
            static_cast<zrn::EntityController*>(infected->Controller()));
  EXPECT_EQ(world_->AgentList().size(), 1u);
  EXPECT_EQ(brains_.ControllerCount(), 1u);
  // Placed where it was made, it stands calm at once.
  ASSERT_NE(AgentOf(*infected)->CurrentBehaviour(), nullptr);
  EXPECT_EQ(AgentOf(*infected)->CurrentBehaviour()->GetFactoryEntry(), &zrn::AIBehaviourZombieCalm::FactoryEntry());

  // A character without template stands with a controller and no agent.
  Ref<LightAI> standing = Make("Standing");
  standing->CreateAIAgent();
  EXPECT_EQ(standing->Agent(), nullptr);
  EXPECT_NE(standing->Controller(), nullptr);

  infected = nullptr;
  standing = nullptr;
  EXPECT_TRUE(world_->AgentList().empty());
  EXPECT_EQ(brains_.AgentCount(), 0u);
  EXPECT_EQ(brains_.ControllerCount(), 0u);
}

TEST_F(LightAIBrainsTest, TheEconomysZoneGoesToTheInfectedBehaviour) {
  Ref<LightAI> infected = Make("Hunting");
  infected->CreateAIAgent();
  ASSERT_NE(AgentOf(*infected), nullptr);
  const auto& hl = static_cast<const zrn::AIBehaviourHLZombie&>(*AgentOf(*infected)->HighLevelBehaviour());
  EXPECT_FALSE(hl.SpawnZone().has_value());
  infected->Agent()->SetHomeZone(Vector3(560.0f, 0.0f, 480.0f), 25.0f);
  ASSERT_TRUE(hl.SpawnZone().has_value());
  EXPECT_EQ(hl.SpawnZone()->radius, 25.0f);
}

TEST_F(LightAIBrainsTest, AnInfectedWhoseWorldTookItsAgentGoesOnSafely) {
  Ref<LightAI> infected = Make("Hunting");
  infected->CreateAIAgent();
  ASSERT_NE(AgentOf(*infected), nullptr);
  world_->ResetForWorld(1000.0f);
  EXPECT_TRUE(world_->AgentList().empty());
  EXPECT_EQ(AgentOf(*infected), nullptr);
  infected->Agent()->Simulate(0.1f);
  infected->Agent()->OnHit(0.5f, nullptr);
  infected->Agent()->SetHomeZone(Vector3(), 10.0f);
  EXPECT_FALSE(infected->Agent()->PathAgentPosition().has_value());
  infected = nullptr;
  EXPECT_EQ(brains_.AgentCount(), 0u);
}

TEST_F(LightAIBrainsTest, TheGraphStepTurnsAtThePathAgentsTurnRateNotItsHeading) {
  Ref<light_ai_graph_scene::InfectedGraph> graph{new light_ai_graph_scene::InfectedGraph};
  ASSERT_TRUE(graph->Loaded());
  TypeOf("Hunting").animGraph = graph;
  Ref<LightAI> infected = Make("Hunting");
  infected->CreateAIAgent();
  ASSERT_NE(NavOf(*AgentOf(*infected)), nullptr);
  zrn::PathGraphAgent& nav = *NavOf(*AgentOf(*infected));
  nav.Motion().maxTurnRate = 2.5f;
  // Facing +x: a heading of about 1.57 rad, which is no turn rate.
  Matrix4 transform = kIdentityMatrix4;
  transform.SetDirectionAndUpAt(Vector3(1, 0, 0), Vector3(0, 1, 0));
  ManVisualState state(infected->ManState());
  state.SetTransform(transform);
  infected->StepAnimation(0.1f, state);
  EXPECT_FLOAT_EQ(infected->Controller()->TurnRate(), 2.5f);
  infected = nullptr;
  TypeOf("Hunting").animGraph = nullptr;
}

}  // namespace
}  // namespace zombie_behaviour_test
