// An alerted infected: what it chases and what it only searches, its
// stamina and chase speed, a target that leaves the world, the height
// within which it fights, and the mesh checks of its attacks.

#include "ai/behaviours/zombie_alerted_behaviour.h"

#include <gtest/gtest.h>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_noise_event.h"
#include "tests/ai/behaviours/zombie_behaviour_fixture.h"

namespace zombie_behaviour_test {
namespace {

using Alerted = zrn::AIBehaviourZombieAlerted;

// Starts alerted (its first slot), chases at 4 m/s, never calms down.
class ZombieAlertedTest : public ZombieBehaviourTest {
 protected:
  zrn::AIAgent& Hunter(const std::string& lines = "") {
    zrn::AIAgent& agent = Infected(Template(
        {.calmClass = "ZombieAlerted",
         .calm = "class ChaseToAttackMovement { maxSpeed = 4; optimalSpeed = 3; }; " + lines}));
    agent.SetDoNotAlert(true);
    return agent;
  }
  static Alerted& Hunt(const zrn::AIAgent& agent) { return static_cast<Alerted&>(*agent.CurrentBehaviour()); }
  // The infected's next alerted behaviour takes over now.
  void StartAgain(zrn::AIAgent& agent) {
    agent.SetNextBehaviour(agent.HighLevelBehaviour()->CreateBehaviourForSlot(zrn::AINameId("Calm")));
    agent.SwitchBehaviourNow();
  }
  ::Entity& Wall() {
    ::Entity& wall = perception_.Make({.position = {0, 0, 10}});
    perception_.walls.push_back(&wall);
    return wall;
  }
  static const zrn::AIActivityPath* Path(const zrn::AIAgent& agent) {
    for (const zrn::AIActivity* activity : {agent.PendingActivity(), agent.CurrentActivity()}) {
      if (activity != nullptr && activity->GetFactoryEntry() == &zrn::AIActivityPath::FactoryEntry()) {
        return static_cast<const zrn::AIActivityPath*>(activity);
      }
    }
    return nullptr;
  }
};

TEST_F(ZombieAlertedTest, ATargetSeenLessThanVisionTimeToChaseAgoIsChasedAnOlderOneSearched) {
  struct Case {
    float hiddenFor;
    int32_t mode;
  };
  for (const Case c : {Case{0.0f, Alerted::kChasing}, Case{4.0f, Alerted::kChasing},
                       Case{6.0f, Alerted::kSearchingPercept}}) {
    perception_.walls.clear();
    zrn::AIAgent& agent = Hunter();
    ::Entity& player = Player(Vector3(0, 0, 20));
    Step(agent, 0.1f);
    ASSERT_EQ(Hunt(agent).Mode(), Alerted::kChasing);
    if (c.hiddenFor > 0.0f) {
      Wall();
      LookAgain(agent, 0.5f);
      LookAgain(agent, c.hiddenFor - 0.5f);
    }
    StartAgain(agent);
    Step(agent, 0.1f);
    EXPECT_EQ(Hunt(agent).Mode(), c.mode) << c.hiddenFor;
    if (c.mode == Alerted::kSearchingPercept) {
      EXPECT_EQ(Hunt(agent).Target(), nullptr);
      EXPECT_NEAR(Hunt(agent).SearchPosition().z, 20.0f, 0.01f);
    }
    Destroy(player);
  }
}

TEST_F(ZombieAlertedTest, ATargetKnownOnlyByItsNoiseIsSearchedWhereItWasHeardNeverChased) {
  zrn::AIAgent& agent = Hunter();
  Wall();
  ::Entity& player = Player(Vector3(4, 0, 30));
  zrn::AINoiseEvent noise;
  noise.position = Vector3(4, 0, 30);
  noise.strength = 50.0f;
  noise.time = clock_.now;
  noise.team = 2;
  agent.OnNoise(noise, &player);
  for (int step = 0; step < 40; ++step) {
    Step(agent, 0.1f);
    EXPECT_NE(Hunt(agent).Mode(), Alerted::kChasing);
    EXPECT_NE(Hunt(agent).Mode(), Alerted::kCombat);
  }
  StartAgain(agent);
  Step(agent, 0.1f);
  EXPECT_EQ(Hunt(agent).Mode(), Alerted::kSearchingPercept);
  EXPECT_NEAR(Hunt(agent).SearchPosition().x, 4.0f, 0.01f);
  EXPECT_NEAR(Hunt(agent).SearchPosition().z, 30.0f, 0.01f);
}

TEST_F(ZombieAlertedTest, ChasingTiresInAboutThirtyThreeSecondsAndHalvesTheSpeedOnlyBelowHalfStamina) {
  zrn::AIAgent& agent = Hunter();
  Player(Vector3(0, 0, 20));
  // The speed is looked at every 3 s; a negative one is not checked.
  struct Check {
    float at;
    float staminaLow, staminaHigh;
    float maxSpeed;
  };
  float t = 0.0f;
  for (const Check c : {Check{10.0f, 69.0f, 71.0f, 4.0f}, Check{16.0f, 51.0f, 53.0f, 4.0f},
                        Check{33.0f, 0.5f, 1.5f, -1.0f}, Check{34.0f, 0.0f, 0.0f, -1.0f},
                        Check{37.5f, 0.0f, 0.0f, 2.0f}}) {
    for (; t < c.at - 0.05f; t += 0.1f) Step(agent, 0.1f);
    ASSERT_EQ(Hunt(agent).Mode(), Alerted::kChasing) << c.at;
    EXPECT_GE(Hunt(agent).Stamina(), c.staminaLow) << c.at;
    EXPECT_LE(Hunt(agent).Stamina(), c.staminaHigh) << c.at;
    ASSERT_NE(Path(agent), nullptr);
    if (c.maxSpeed >= 0.0f) {
      EXPECT_NEAR(Path(agent)->MaxSpeed(), c.maxSpeed, 0.01f) << c.at;
    }
    EXPECT_LE(Path(agent)->OptimalSpeed(), Path(agent)->MaxSpeed()) << c.at;
  }
}

TEST_F(ZombieAlertedTest, ATargetThatLeavesTheWorldSendsItBackToChoosingAtOnce) {
  zrn::AIAgent& agent = Hunter();
  ::Entity& player = Player(Vector3(0, 0, 20));
  Step(agent, 0.1f);
  ASSERT_EQ(Hunt(agent).Mode(), Alerted::kChasing);
  ASSERT_EQ(Hunt(agent).Target(), &player);
  Destroy(player);
  Step(agent, 0.1f);
  EXPECT_EQ(Hunt(agent).Target(), nullptr);
  EXPECT_EQ(Hunt(agent).Mode(), Alerted::kSearchingAround);
}

TEST_F(ZombieAlertedTest, ItFightsOnlyATargetWithinOneAndAHalfMetresOfItsHeight) {
  struct Case {
    float height;
    int32_t mode;
  };
  for (const Case c : {Case{1.4f, Alerted::kCombat}, Case{1.6f, Alerted::kChasing}, Case{-1.6f, Alerted::kChasing}}) {
    zrn::AIAgent& agent = Hunter();
    ::Entity& player = Player(Vector3(0, c.height, 3));
    Step(agent, 0.1f);
    Step(agent, 0.1f);
    EXPECT_EQ(Hunt(agent).Mode(), c.mode) << c.height;
    Destroy(player);
  }
}

// In reach of a target, the attack its character chooses reaches the
// controller only where the mesh leads to it: not where no mesh lies near
// the attack's point, nor where the walk to a point on the mesh meets a
// wall; a wall before a point the mesh only nears does not hold it back.
TEST_F(ZombieAlertedTest, ItAttacksOnlyWhereTheMeshLeadsToTheAttacksPoint) {
  struct Case {
    const char* name;
    bool meshNear;
    std::optional<Vector3> nearestOnMesh;
    std::optional<Vector3> wallAt;
    bool attacks;
  };
  const Vector3 attackPoint(0, 0, 1);
  for (const Case& c : {Case{"open mesh", true, std::nullopt, std::nullopt, true},
                        Case{"no mesh near", false, std::nullopt, std::nullopt, false},
                        Case{"a wall on the way", true, std::nullopt, Vector3(0, 0, 0.5f), false},
                        Case{"the mesh only nears it", true, Vector3(0.2f, 0, 1), Vector3(0, 0, 0.5f), true}}) {
    SCOPED_TRACE(c.name);
    paths_.meshUnderAttacks = c.meshNear;
    paths_.nearestOnMesh = c.nearestOnMesh;
    paths_.wallAt = c.wallAt;
    zrn::AIAgent& agent = Hunter();
    InfectedStandIn& standIn = StandInOf(agent);
    Ref<LightAI> body = Make("Standing");
    standIn.controller = std::make_unique<zrn::EntityController>(*body);
    standIn.attack = zrn::AgentAttackChoice{.kind = 7, .cooldown = 1.0f, .position = attackPoint};
    ::Entity& player = Player(attackPoint);
    // It chooses the target, reaches it, then fights.
    for (int step = 0; step < 3; ++step) Step(agent, 0.1f);
    ASSERT_EQ(Hunt(agent).Mode(), Alerted::kCombat);
    EXPECT_EQ(standIn.controller->Attack(), c.attacks ? 7 : 0);
    Destroy(player);
    standIn.controller = nullptr;
  }
  paths_ = {};
}

}  // namespace
}  // namespace zombie_behaviour_test
