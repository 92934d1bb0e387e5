// The agent AI's brains of the light AI characters: an infected made while
// they are installed gets its controller, template and agent, keeps the
// zone it is given, turns through its graph where it is told, and outlives
// its agent safely when the world takes it.

#include "ai/agent/light_ai_brains.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/agent/entity_controller.h"
#include "ai/agent/light_ai_agent_link.h"
#include "ai/behaviours/zombie_behaviour_hl.h"
#include "ai/behaviours/zombie_calm_behaviour.h"
#include "game/characters/man/man_visual_state.h"
#include "tests/ai/behaviours/zombie_behaviour_fixture.h"
#include "tests/game/characters/light_ai/light_ai_graph_scene.h"

namespace zombie_behaviour_test {
namespace {

// Runs each test with the agent AI's brains installed as the current ones and tied to the
// fixture's world, so that characters made in the test get their controllers and agents from them.
// The constructor keeps whichever brains were installed before, and the destructor cuts the tie to
// the world and puts them back while brains_ still exists. The tests follow one chain: making a
// character gives it a controller, CreateAIAgent adds a link to an agent in the world, and
// dropping the last reference takes both away. Zones, hits and animation steps are sent down that
// chain.
class LightAIBrainsTest : public ZombieBehaviourTest {
 protected:
  LightAIBrainsTest() : previous_(InstallLightAIBrains(&brains_)) { brains_.SetWorld(world_.get()); }
  ~LightAIBrainsTest() override {
    brains_.SetWorld(nullptr);
    InstallLightAIBrains(previous_);
  }
  // Null has two causes: the character has no link at all, or it has one whose agent the world has
  // already taken. The downcast holds because the links here come from brains_.
  static zrn::AIAgent* AgentOf(const LightAI& infected) {
    return infected.Agent() != nullptr ? static_cast<const zrn::LightAIAgentLink*>(infected.Agent())->Agent()
                                       : nullptr;
  }

  // Must stay declared before previous_: members are built in declaration order, and the
  // initialiser of previous_ installs the address of this one.
  zrn::LightAIBrains brains_;
  ILightAIBrains* previous_;
};

TEST_F(LightAIBrainsTest, AnInfectedGetsItsControllerTemplateAndAgentAndLeavesWithThem) {
  Ref<LightAI> infected = Make("Hunting");
  ASSERT_NE(infected->Controller(), nullptr);
  ASSERT_NE(TypeOf("Hunting").agentTemplate, nullptr);
  infected->CreateAIAgent();
  ASSERT_NE(AgentOf(*infected), nullptr);
  // The agent's character and the infected have to be the same object, so addresses are compared
  // after converting to the global Entity base.
  EXPECT_EQ(AgentOf(*infected)->Character().AsEntity(), static_cast<::Entity*>(infected.Get()));
  EXPECT_EQ(AgentOf(*infected)->Character().Controller(),
            static_cast<zrn::EntityController*>(infected->Controller()));
  EXPECT_EQ(world_->AgentList().size(), 1u);
  EXPECT_EQ(brains_.ControllerCount(), 1u);
  // Placed where it was made, it stands calm at once.
  ASSERT_NE(AgentOf(*infected)->CurrentBehaviour(), nullptr);
  // Factory entries are compared by address, which tells the behaviour's class without a cast.
  EXPECT_EQ(AgentOf(*infected)->CurrentBehaviour()->GetFactoryEntry(), &zrn::AIBehaviourZombieCalm::FactoryEntry());

  // A character without template stands with a controller and no agent.
  Ref<LightAI> standing = Make("Standing");
  standing->CreateAIAgent();
  EXPECT_EQ(standing->Agent(), nullptr);
  EXPECT_NE(standing->Controller(), nullptr);

  // Both references go before the counts are read, since a character still held would keep its
  // controller counted.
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
  // Empty before the call, so the zone found below can only have come through SetHomeZone.
  EXPECT_FALSE(hl.SpawnZone().has_value());
  infected->Agent()->SetHomeZone(Vector3(560.0f, 0.0f, 480.0f), 25.0f);
  ASSERT_TRUE(hl.SpawnZone().has_value());
  EXPECT_EQ(hl.SpawnZone()->radius, 25.0f);
}

TEST_F(LightAIBrainsTest, AnInfectedWhoseWorldTookItsAgentGoesOnSafely) {
  Ref<LightAI> infected = Make("Hunting");
  infected->CreateAIAgent();
  ASSERT_NE(AgentOf(*infected), nullptr);
  // Empties the world's agent list while the character still holds its link. The link then has to
  // report no agent, and the calls below have to do nothing.
  world_->ResetForWorld(1000.0f);
  EXPECT_TRUE(world_->AgentList().empty());
  EXPECT_EQ(AgentOf(*infected), nullptr);
  infected->Agent()->Simulate(0.1f);
  infected->Agent()->OnHit(0.5f, nullptr);
  infected->Agent()->SetHomeZone(Vector3(), 10.0f);
  EXPECT_FALSE(infected->Agent()->PathAgentPosition().has_value());
  // The link is released after its agent is gone, and the count must still come down to 0.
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
  // 2.5 is well apart from the heading of 1.57, so a mix-up of the two cannot pass the check.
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

TEST_F(LightAIBrainsTest, AnInfectedToldToTurnTurnsAtItsRateUntilItFacesTheWayItWasTold) {
  Ref<light_ai_graph_scene::InfectedGraph> graph{new light_ai_graph_scene::InfectedGraph};
  ASSERT_TRUE(graph->Loaded());
  TypeOf("Standing").animGraph = graph;
  Ref<LightAI> infected = Make("Standing");
  ASSERT_NE(infected->Controller(), nullptr);
  const auto headingOf = [](const ManVisualState& state) {
    const Vector3 facing = state.Orientation().Direction();
    // Zero is +z and a quarter turn is +x, the same convention the start transform uses with sin
    // for x and cos for z.
    return std::atan2(facing.x, facing.z);
  };
  struct Case {
    float start;
    float wanted;
    float speed;
  };
  // Standing and walking, each way round; 0.2 rad per 0.1 s step at rate 2.
  for (const Case turn : {Case{1.5708f, 0.0f, 0.0f}, Case{-1.0f, 0.5f, 0.0f}, Case{0.0f, 1.2f, 1.0f}}) {
    Matrix4 transform = kIdentityMatrix4;
    transform.SetDirectionAndUpAt(Vector3(std::sin(turn.start), 0, std::cos(turn.start)), Vector3(0, 1, 0));
    infected->SetTransform(transform);
    ManVisualState state(infected->ManState());
    state.SetTransform(transform);
    infected->Controller()->SetMovement(turn.wanted, turn.speed);
    infected->Controller()->SetTurn(turn.wanted, 2.0f);
    // The controller measures the character, which takes each step's pose.
    const auto step = [&] {
      infected->StepAnimation(0.1f, state);
      infected->SetTransform(state.Transform());
    };
    step();
    // A plain difference is enough because no case turns across the jump at plus or minus pi.
    const float firstStep = headingOf(state) - turn.start;
    EXPECT_NEAR(std::abs(firstStep), 0.2f, 0.02f) << turn.start << " to " << turn.wanted;
    // The product is positive when both have the same sign: from 1.5708 to 0 the step is about
    // -0.2 and the way to go -1.57, giving about 0.31.
    EXPECT_GT(firstStep * (turn.wanted - turn.start), 0.0f) << "towards the wanted heading";
    // The longest way, 1.57 rad, takes 8 steps of 0.2. The steps left over would show a turn that
    // runs past the wanted heading.
    for (int more = 0; more < 20; ++more) step();
    EXPECT_NEAR(headingOf(state), turn.wanted, 0.02f) << turn.start << " to " << turn.wanted;
    // Turned about the vertical only: still upright, nothing scaled.
    EXPECT_NEAR(state.Orientation().Up().y, 1.0f, 1e-3f);
    EXPECT_NEAR(state.Orientation().Direction().Size(), 1.0f, 1e-3f);
  }
  // The infected goes first, then its type gives up the graph set for this test.
  infected = nullptr;
  TypeOf("Standing").animGraph = nullptr;
}

}  // namespace
}  // namespace zombie_behaviour_test
