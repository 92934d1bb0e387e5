// Groups: the 5 s level-of-detail decision, simplified mode and the
// characters' switch, the relays, friendship and the two agent lists.

#include "ai/agent/ai_group.h"

#include "tests/ai/agent/ai_agent_fixture.h"

namespace ai_agent_test {
namespace {

class AiGroupTest : public AiAgentFixture {
 protected:
  // The team names must be loaded before a test builds a template with a teamName or asks for a
  // TeamIndex.
  AiGroupTest() { world_->LoadAIParams(Parse(kTeamsConfig)); }

  // Builds one group with an agent at each position. The first agent brings the group and the
  // others are put into it, so the list needs at least one position.
  zrn::AIGroup& HerdOf(std::initializer_list<Vector3> positions) {
    zrn::AIAgentTemplate& herd = Template("Herd" + std::to_string(parsed_), "defaultGroupTemplateName = \"Herd\";");
    zrn::AIGroup* group = nullptr;
    for (const Vector3& position : positions) {
      if (group == nullptr) {
        group = Agent(herd, position).Group();
        continue;
      }
      // Held by pointer, so the reference passed on below stays good when characters_ grows.
      TestCharacter& character = *characters_.emplace_back(std::make_unique<TestCharacter>());
      character.position = position;
      world_->CreateAgentInGroup(*group, herd, character);
    }
    return *group;
  }

  // The step on which the group switched to simplified mode; 0 if never.
  int StepsUntilSimple(zrn::AIGroup& group, float dt, int limit) {
    for (int step = 1; step <= limit; ++step) {
      group.Simulate(dt);
      if (group.Behaviour()->SimpleMode()) return step;
    }
    return 0;
  }
};

TEST_F(AiGroupTest, TheModeIsDecidedAfterFiveSecondsOfStepsAndALongStepCountsAsSix) {
  struct Case {
    float dt;
    int decidingStep;
  };
  // The decision falls on the step that brings the timer to 5 s or more: 20 x 0.25 = 5 and 5 x 1 =
  // 5 just reach it, while 4.9 falls short and needs a second step. The 10 s step is over the
  // limit at once.
  for (const Case c : {Case{0.25f, 20}, Case{1.0f, 5}, Case{10.0f, 1}, Case{5.0f, 1}, Case{4.9f, 2}}) {
    SCOPED_TRACE(c.dt);
    zrn::AIGroup& group = HerdOf({{100.0f, 0.0f, 100.0f}});
    EXPECT_EQ(StepsUntilSimple(group, c.dt, 100), c.decidingStep);
    // The timer restarts from zero and keeps no surplus: two steps of 4.9 s do not leave 4.8 s for
    // the next decision.
    EXPECT_FLOAT_EQ(group.LodTimer(), 0.0f);
  }
}

TEST_F(AiGroupTest, SimplifiedModeSwitchesEveryCharacterAndAPlayerNearAnyAgentSwitchesBack) {
  zrn::AIGroup& group = HerdOf({{0.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, 0.0f}});
  Calls().clear();
  group.Simulate(5.0f);
  // The step still runs in the old mode and the switch comes after it; the same order shows on the
  // way back to full mode.
  EXPECT_EQ(Calls(), (CallLog{"group.simulate", "group.mode.simple"}));
  for (const zrn::AIAgent* agent : group.Agents()) EXPECT_TRUE(CharacterOf(*agent).simplified);
  Calls().clear();
  // 499 m from the second agent but about 1118 m from the first, so one near agent is enough.
  players_.positions = {{1000.0f, 0.0f, 499.0f}};
  group.Simulate(5.0f);
  EXPECT_EQ(Calls(), (CallLog{"group.simple", "group.mode.full"}));
  for (const zrn::AIAgent* agent : group.Agents()) EXPECT_FALSE(CharacterOf(*agent).simplified);
  // The distance is strictly below groupLODDistance.
  players_.positions = {{1000.0f, 0.0f, 500.0f}};
  group.Simulate(5.0f);
  EXPECT_TRUE(group.Behaviour()->SimpleMode());
}

TEST_F(AiGroupTest, AGroupWhoseFirstAgentIsNearAPlayerStaysFull) {
  zrn::AIGroup& group = HerdOf({{0.0f, 0.0f, 0.0f}, {5000.0f, 0.0f, 0.0f}, {9000.0f, 0.0f, 0.0f}});
  players_.positions = {{10.0f, 0.0f, 0.0f}};
  // Four steps of 5 s make four decisions, and the two distant agents must not tip any of them.
  for (int i = 0; i < 4; ++i) group.Simulate(5.0f);
  EXPECT_FALSE(group.Behaviour()->SimpleMode());
  for (const zrn::AIAgent* agent : group.Agents()) EXPECT_FALSE(CharacterOf(*agent).simplified);
}

TEST_F(AiGroupTest, AGroupWithoutBehaviourOrActiveStateDoesNothing) {
  zrn::AIAgent& loner = Agent(Template("Loner"));
  zrn::AIGroup& group = *loner.Group();
  EXPECT_EQ(group.Behaviour(), nullptr);
  // Long enough to force a decision, yet the timer stays at 0: without a behaviour the time is not
  // even counted.
  group.Simulate(10.0f);
  EXPECT_FLOAT_EQ(group.LodTimer(), 0.0f);
  EXPECT_FALSE(CharacterOf(loner).simplified);
  // Messages to a group without behaviour are dropped.
  loner.SendToGroup(TestMessage(1));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(AiGroupTest, FriendshipIsThatOfTheFirstAgentsAndAnEmptyGroupIsEveryonesFriend) {
  zrn::AIAgent& infected = Agent(Template("Inf"));
  Parse(R"(class BeastType { class AIAgentTemplate { name = "Beast"; teamName = "animals"; HeadLookBoneName = "";
    class BehaviourHLZombie { class SlotIdle { class BehaviourIdle {}; }; class SlotCalm { class BehaviourCalm {}; }; };
  }; };)");
  zrn::AIAgent& beast = Agent(*world_->Templates().FromConfig(ClassAt("BeastType/AIAgentTemplate")));
  zrn::AIAgent& otherInfected = Agent(Template("Inf2"));
  EXPECT_FALSE(infected.Group()->IsFriendOf(*beast.Group()));
  EXPECT_TRUE(infected.Group()->IsFriendOf(*otherInfected.Group()));
  // The template writes "animals" and the lookup "Animals"; the names match whatever their case.
  EXPECT_TRUE(beast.IsFriendOfTeam(world_->TeamIndex("Animals")));
  EXPECT_FALSE(beast.IsFriendOfTeam(-1));
  // A group with no agents has no first agent to take a team from, so it is tried on both sides of
  // the question.
  zrn::AIGroup& empty = world_->CreateGroupOfTemplate(-1);
  EXPECT_TRUE(infected.Group()->IsFriendOf(empty));
  EXPECT_TRUE(empty.IsFriendOf(*beast.Group()));
}

}  // namespace
}  // namespace ai_agent_test
