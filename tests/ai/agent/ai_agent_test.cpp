// The agent: its step order, behaviour and activity switches, the event
// fan-out, "SetKeepInIdle", and the behaviours' sounds.

#include "ai/agent/ai_agent.h"

#include "ai/agent/ai_noise_event.h"
#include "ai/agent/ai_path_agent.h"
#include "tests/ai/agent/ai_agent_fixture.h"

namespace ai_agent_test {
namespace {

// Tests read a shared call log: the fixture's test classes append a line such as "hl.start" for
// each call, and a test compares the whole log, so an extra or reordered call fails as surely as a
// missing one.
class AiAgentTest : public AiAgentFixture {
 protected:
  // A placed agent of a fresh template; the calls of its placing cleared.
  zrn::AIAgent& Placed(const std::string& extra = "", const std::string& idleBehaviour = "") {
    // The name carries parsed_, so it need not be passed in; extra goes to the template and
    // idleBehaviour to the body of its Idle behaviour.
    zrn::AIAgent& agent = Agent(Template("T" + std::to_string(parsed_), extra, idleBehaviour));
    agent.OnPlaced(agent.Character().Transform());
    // Placing itself logs "hl.start", "idle.start" and "hl.changed.idle"; without the clearing
    // each expected log would have to begin with them.
    Calls().clear();
    return agent;
  }
  // Needs an agent with a high-level behaviour made by the fixture: the pointer is dereferenced
  // unchecked, and it is null for an agent of an invalid template.
  TestHL& HL(zrn::AIAgent& agent) { return static_cast<TestHL&>(*agent.HighLevelBehaviour()); }
};

TEST_F(AiAgentTest, PlacingStartsTheHighLevelBehaviourWhichSwitchesAtOnce) {
  zrn::AIAgent& agent = Agent(Template("Zed"));
  // Being active does not depend on placing; it holds from creation, before any behaviour has
  // started.
  EXPECT_TRUE(agent.IsActive());
  EXPECT_EQ(agent.HeadLookBone(), 3);
  EXPECT_EQ(CharacterOf(agent).headLookBone, 3);
  agent.OnPlaced(agent.Character().Transform());
  // The first switch is carried out inside OnPlaced, without waiting for a step, and the
  // high-level behaviour hears of the change only after the new behaviour has started.
  EXPECT_EQ(Calls(), (CallLog{"hl.start", "idle.start", "hl.changed.idle"}));
  ASSERT_NE(agent.CurrentBehaviour(), nullptr);
  EXPECT_EQ(agent.CurrentBehaviour()->SlotId(), zrn::AINameId("Idle"));
}

TEST_F(AiAgentTest, AStepRunsTheHighLevelBehaviourThenTheSwitchThenTheBehaviourThenTheActivity) {
  zrn::AIAgent& agent = Placed();
  // An activity logs its start at the request, not at the switch, so the clearing below must come
  // after this line to keep "Path.start" out of the step's log.
  agent.RequestActivity(zrn::AINameId("Path"));
  HL(agent).Request("Calm");
  Calls().clear();
  Step(agent, 0.1f);
  // The switch lies between the high-level behaviour and the behaviour, so Calm is simulated in
  // the very step that starts it and Idle gets no last simulate. The requested activity likewise
  // runs in this same step.
  EXPECT_EQ(Calls(), (CallLog{"hl.simulate", "idle.end", "calm.start", "hl.changed.calm", "calm.simulate",
                              "Path.simulate"}));
  EXPECT_EQ(agent.PendingBehaviour(), nullptr);
  EXPECT_EQ(agent.PendingActivity(), nullptr);
}

TEST_F(AiAgentTest, APendingBehaviourWaitsUntilTheCurrentOneMayExit) {
  // refuseExit sits in the Idle behaviour's own class, so Idle runs but does not let go.
  zrn::AIAgent& agent = Placed("", "refuseExit = 1;");
  HL(agent).Request("Calm");
  Step(agent, 0.1f);
  // The second step shows that a refused switch is tried again later and the request is not lost.
  Step(agent, 0.1f);
  EXPECT_EQ(agent.CurrentBehaviour()->SlotId(), zrn::AINameId("Idle"));
  ASSERT_NE(agent.PendingBehaviour(), nullptr);
  // A newer request replaces the waiting one.
  HL(agent).Request("Idle");
  // The waiting request may even name the slot that is already running.
  EXPECT_EQ(agent.PendingBehaviour()->SlotId(), zrn::AINameId("Idle"));
}

TEST_F(AiAgentTest, RequestingTheRunningActivityReturnsItAndAJumpHoldsTheSwitch) {
  zrn::AIAgent& agent = Placed();
  zrn::AIActivity* const path = agent.RequestActivity(zrn::AINameId("Path"));
  ASSERT_NE(path, nullptr);
  // The whole log is compared before any step, which proves that the request alone starts the
  // activity.
  EXPECT_EQ(Calls(), CallLog{"Path.start"});
  Step(agent, 0.1f);
  EXPECT_EQ(agent.CurrentActivity(), path);
  // Path is now current rather than pending, and asking for it again gives the same object, not a
  // new one.
  EXPECT_EQ(agent.RequestActivity(zrn::AINameId("Path")), path);
  // While this flag is set the current activity may not be replaced; the request for IdleStand
  // then stays pending across the step.
  static_cast<TestActivity*>(path)->jumping = true;
  zrn::AIActivity* const idle = agent.RequestActivity(zrn::AINameId("IdleStand"));
  Step(agent, 0.1f);
  EXPECT_EQ(agent.CurrentActivity(), path);
  EXPECT_EQ(agent.PendingActivity(), idle);
  static_cast<TestActivity*>(path)->jumping = false;
  // IdleStand logged its start when it was requested, so that entry is dropped here and the log
  // below shows the switch alone.
  Calls().clear();
  Step(agent, 0.1f);
  EXPECT_EQ(agent.CurrentActivity(), idle);
  // Unlike the behaviour switch, the activity switch comes after the behaviour's simulate: Path
  // ends there, and IdleStand is simulated in the same step.
  EXPECT_EQ(Calls(), (CallLog{"hl.simulate", "idle.simulate", "Path.end", "IdleStand.simulate"}));
  // A name without a registered activity gives null, so callers have to check the result.
  EXPECT_EQ(agent.RequestActivity(zrn::AINameId("Fly")), nullptr);
}

TEST_F(AiAgentTest, KeepInIdleFreezesTheAgentAndClearingItResumes) {
  zrn::AIAgent& agent = Placed();
  agent.RequestActivity(zrn::AINameId("Path"));
  // Both a behaviour and an activity are left waiting before the freeze, so that the test can see
  // whether either slips through.
  HL(agent).Request("Calm");
  agent.SetKeepInIdle(true);
  Calls().clear();
  // These 2.5 s would be ample for both switches; the empty log shows that not even the high-level
  // behaviour is simulated.
  for (int i = 0; i < 5; ++i) Step(agent, 0.5f);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(agent.CurrentBehaviour()->SlotId(), zrn::AINameId("Idle"));
  // Freezing keeps the requests instead of dropping them, which is why a single step after the
  // release completes both.
  EXPECT_NE(agent.PendingActivity(), nullptr);
  agent.SetKeepInIdle(false);
  Step(agent, 0.5f);
  EXPECT_EQ(agent.CurrentBehaviour()->SlotId(), zrn::AINameId("Calm"));
  EXPECT_NE(agent.CurrentActivity(), nullptr);
}

TEST_F(AiAgentTest, EventsReachTheirReceiversInOrderAndOnlyWhileActive) {
  world_->LoadAIParams(Parse(kTeamsConfig));
  // The group template gives the agent's group a behaviour, without which there would be no
  // "group." entries to order.
  zrn::AIAgent& agent = Placed("defaultGroupTemplateName = \"Herd\";");
  agent.OnAnimEvent(7);
  agent.OnDamage(0.5f, nullptr);
  zrn::AINoiseEvent noise;
  // The threshold is exclusive: a strength of exactly 0.1 reaches nobody, while 0.11 reaches the
  // group and the high-level behaviour. The log therefore holds one noise, not two.
  noise.strength = 0.1f;
  agent.OnNoise(noise, nullptr);
  noise.strength = 0.11f;
  agent.OnNoise(noise, nullptr);
  agent.SendToHL(TestMessage(1));
  agent.SendToGroup(TestMessage(2));
  agent.CurrentBehaviour()->HandleMessage(TestMessage(3));
  // The order depends on the event. An animation event goes from the behaviour up to the group,
  // while damage and noise reach the group before the high-level behaviour. Each message goes to
  // its one addressee.
  EXPECT_EQ(Calls(), (CallLog{"behaviour.anim", "hl.anim", "group.anim", "group.damage", "hl.damage", "group.noise",
                              "hl.noise", "hl.message", "group.message", "behaviour.message"}));
}

TEST_F(AiAgentTest, AttackHitsReachTheHighLevelBehaviourOfAnInactiveGroup) {
  zrn::AIAgent& agent = Placed();
  zrn::AIAgentTemplate invalid(world_->Templates());
  TestCharacter other;
  // One member with an invalid template makes the whole group inactive, and with it the valid
  // agent.
  world_->CreateAgentInGroup(*agent.Group(), invalid, other);
  ASSERT_FALSE(agent.Group()->IsActive());
  ASSERT_FALSE(agent.IsActive());
  Calls().clear();
  agent.OnAttackHit();
  agent.OnDamage(1.0f, nullptr);
  agent.OnAnimEvent(1);
  Step(agent, 0.1f);
  // Damage, the animation event and the step leave no trace; the attack hit is the one call that
  // gets past the inactive group.
  EXPECT_EQ(Calls(), CallLog{"hl.attackHit"});
  // The added agent is the last in the list. It has to go before the end of the test, because its
  // character and template are locals that die before the fixture's world.
  world_->RemoveAgent(*world_->AgentList().back());
}

TEST_F(AiAgentTest, DeathMovesTheAgentToTheRemovedListAndTearsItDown) {
  world_->LoadAIParams(Parse(kTeamsConfig));
  zrn::AIAgent& agent = Placed("defaultGroupTemplateName = \"Herd\";");
  // No step follows, so Path is still pending when the agent dies.
  agent.RequestActivity(zrn::AINameId("Path"));
  zrn::AIGroup& group = *agent.Group();
  agent.OnDeath();
  // Neither "idle.end" nor "Path.end" appears: death drops the behaviour and the pending activity
  // without calling their ends.
  EXPECT_EQ(Calls(), (CallLog{"Path.start", "group.removed"}));
  EXPECT_TRUE(group.Agents().empty());
  // The group still points to the dead agent, so the agent has to stay alive until RemoveAgent.
  EXPECT_EQ(group.RemovedAgents(), std::vector<zrn::AIAgent*>{&agent});
  EXPECT_TRUE(CharacterOf(agent).deathShown);
  EXPECT_EQ(agent.CurrentBehaviour(), nullptr);
  EXPECT_EQ(agent.PendingActivity(), nullptr);
  // The group stays while it holds the dead agent.
  EXPECT_EQ(world_->GroupList().size(), 1u);
  // With its last dead member gone the group leaves the world's list too, so the reference taken
  // above is not used again.
  world_->RemoveAgent(agent);
  EXPECT_TRUE(world_->GroupList().empty());
}

TEST_F(AiAgentTest, OnTheServerABehavioursEnteringAndExitingSoundsGoToTheClients) {
  zrn::AIAgent& agent = Agent(Template("Loud", "", "class SoundsEntering { sounds[] = {\"in.wav\"}; };"
                                                   "class SoundsExiting { sounds[] = {\"out.wav\"}; };"));
  // Placing enters Idle, which plays the entering sound without a step.
  agent.OnPlaced(agent.Character().Transform());
  // The server's scene made no sound, yet the clients get one.
  EXPECT_EQ(sounds_.local, std::vector<std::string>{"in.wav"});
  EXPECT_EQ(sounds_.sent, std::vector<std::string>{"in.wav"});
  static_cast<TestHL&>(*agent.HighLevelBehaviour()).Request("Calm");
  Step(agent, 0.1f);
  // Leaving Idle for Calm adds the exiting sound; Calm has no sounds of its own here, so the list
  // ends there.
  EXPECT_EQ(sounds_.sent, (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(AiAgentTest, ADuringSoundWithoutRepeatKeysRepeatsEverySecondOnlyWhenEnabled) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    // The sounds of the first round would otherwise still be in the list during the second.
    sounds_.sent.clear();
    zrn::AIAgent& agent = Placed("", std::string("class SoundsDuring { sounds[] = {\"hum.wav\"}; repeatEnabled = ") +
                                         (enabled ? "1" : "0") + "; };");
    std::vector<int64_t> played;
    for (int i = 0; i < 40; ++i) {
      // Comparing the count before and after a step finds the steps that made a sound; the clock,
      // in milliseconds, is noted for each.
      const size_t before = sounds_.sent.size();
      Step(agent, 0.1f);
      if (sounds_.sent.size() > before) played.push_back(clock_.now);
    }
    ASSERT_FALSE(played.empty());
    if (!enabled) {
      // Without repeating, the sound is still heard once, and then not again in the 4 s of steps.
      EXPECT_EQ(played.size(), 1u);
      continue;
    }
    // Forty steps of 0.1 s make 4 s, which leaves room for at least three sounds 1.1 s apart.
    ASSERT_GE(played.size(), 3u);
    // Strictly later than the delay: the step after each full second.
    for (size_t i = 1; i < played.size(); ++i) EXPECT_EQ(played[i] - played[i - 1], 1100) << i;
  }
}

TEST_F(AiAgentTest, AnAgentOfAnInvalidTemplateIsNeverActive) {
  zrn::AIAgentTemplate invalid(world_->Templates());
  TestCharacter character;
  zrn::AIAgent& agent = *world_->CreateAgent(invalid, character);
  EXPECT_FALSE(agent.IsActive());
  // Callers must allow for null here, and placing and simulating such an agent must do nothing.
  EXPECT_EQ(agent.HighLevelBehaviour(), nullptr);
  agent.OnPlaced(character.Transform());
  agent.Simulate(0.1f);
  EXPECT_TRUE(Calls().empty());
  EXPECT_FALSE(agent.Group()->IsActive());
  // The template and the character are locals, so the agent is removed before they are destroyed.
  world_->RemoveAgent(agent);
}

// The navigation's side of path agents: what was made, asked and given back.
class PathAgentLedger final : public zrn::AIPathGraphWorld {
 public:
  // Levels are written to the ledger's list and not kept in the agent, so the record survives when
  // one path agent is replaced by the next. The ledger must outlive the agents it makes.
  class LedgerAgent final : public zrn::AIPathAgent {
   public:
    explicit LedgerAgent(std::vector<int32_t>& levels) : levels_(levels) {}
    void SetLevelOfDetail(int32_t level) override { levels_.push_back(level); }
    // Gives the last level set on any agent of this ledger, so a new agent reports that of its
    // predecessor; 0 when none was set.
    int32_t LevelOfDetail() const override { return levels_.empty() ? 0 : levels_.back(); }

   private:
    std::vector<int32_t>& levels_;
  };
  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams& params, const Vector3& at) override {
    made.push_back(at);
    radius = params.radius;
    return std::make_unique<LedgerAgent>(levels);
  }
  // Takes ownership: the agent is destroyed on return, and a null one is not counted.
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent> agent) override { released += agent != nullptr ? 1 : 0; }
  std::optional<Vector3> NearestNavMeshPoint(const Vector3&, float, uint16_t, uint16_t) const override {
    return std::nullopt;
  }
  std::vector<Vector3> made;
  std::vector<int32_t> levels;
  float radius = 0.0f;
  int released = 0;
};

TEST_F(AiAgentTest, ThePathAgentComesFromTheNavigationAndTakesItsLevelOfDetailFromNearPlayers) {
  PathAgentLedger paths;
  // Must come before the agent is placed, as placing is when the navigation is asked for a path
  // agent.
  world_->SetPathGraphWorld(&paths);
  zrn::AIAgent& agent = Placed();
  ASSERT_NE(agent.PathAgent(), nullptr);
  ASSERT_EQ(paths.made.size(), 1u);
  EXPECT_EQ(paths.made[0], agent.Character().Transform().position);
  // Each change of level is given once: an unchanged one is not set again.
  Step(agent, 0.1f);
  Step(agent, 0.1f);
  // With no player near the level is 1. A player 20 away raises it to 2, and one 30 away brings it
  // back to 1, so five steps give just three entries.
  players_.positions.push_back(agent.Character().Transform().position + Vector3(20, 0, 0));
  Step(agent, 0.1f);
  Step(agent, 0.1f);
  players_.positions.back() = agent.Character().Transform().position + Vector3(30, 0, 0);
  Step(agent, 0.1f);
  EXPECT_EQ(paths.levels, (std::vector<int32_t>{1, 2, 1}));
  // Placed again: the old path agent goes back first, and the new one gets
  // its level at the next step though the level is the same.
  agent.OnPlaced(agent.Character().Transform());
  EXPECT_EQ(paths.released, 1);
  EXPECT_EQ(paths.made.size(), 2u);
  Step(agent, 0.1f);
  EXPECT_EQ(paths.levels, (std::vector<int32_t>{1, 2, 1, 1}));
  // The ledger is a local and the world belongs to the fixture, so the world must let go of it
  // first.
  world_->SetPathGraphWorld(nullptr);
}

}  // namespace
}  // namespace ai_agent_test
