// A pack in its world: three wolves see deer grazing near their den, hunt
// them, kill one, eat it and go back to their day. The wolves walk towards
// wherever their path agents are sent; a bite kills the nearest deer within
// reach; the deer walk away from the nearest wolf. The pack's report lines
// tell the story in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/agent/entity_controller.h"
#include "core/math/vector3.h"
#include "tests/ai/behaviours/predator_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace predator_test {
namespace {

// One world step lasts 0.1 s, so a wolf covers at most 0.6 m in it and a walking deer 0.2 m; the
// pack can therefore close in on deer that walk away.
constexpr float kStep = 0.1f;
constexpr float kWolfSpeed = 6.0f;
constexpr float kDeerSpeed = 2.0f;
constexpr float kBiteReach = 4.0f;

class PackSceneTest : public PredatorBehaviourTest {
 protected:
  PackSceneTest() {
    paths_.straightPaths = true;
    packWolfLines_.alertLevels =
        " class Calm { maxAlertValue = 10; dropSpeed = 1; dropDelay = 5; };"
        " class Alerted { maxAlertValue = 20; dropSpeed = 1; dropDelay = 10; };"
        " class AlertedExtra { maxAlertValue = 30; dropSpeed = 1; dropDelay = 10; };";
    LoadPackTemplates("eatingTime = 30; maxHuntingTime = 120;");
  }

  // The world's step: wolves walk, bite, deer walk away, then the AI.
  void WorldStep(zrn::BehaviourGroupPredators& pack, std::vector<::Entity*>& deer) {
    // The bodies move before the pack is stepped, so the AI decides on positions of this step and
    // its new path targets are walked in the next one.
    for (zrn::AIAgent* const wolf : pack.Agents()) {
      zombie_behaviour_test::InfectedStandIn& body = StandInOf(*wolf);
      if (const zrn::PathGraphAgent* const nav = NavOf(*wolf)) {
        const Vector3 goal = nav->TargetPosition();
        const float away = HorizontalDistance(goal, body.position);
        if (away > 0.1f) {
          // The step is capped at the remaining distance, so a wolf 0.4 m from its goal lands on
          // it instead of passing it. The 0.1 m test above also keeps the division by away clear
          // of zero.
          const float step = std::min(away, kWolfSpeed * kStep);
          body.position = body.position + (goal - body.position) * (step / away);
          body.position.y = 0.0f;
        }
      }
      if (body.controller->Attack() != 0) {
        // The attack request is cleared as soon as it is read, so one request makes one bite. A
        // bite counts in bites_ even when no deer is in reach.
        body.controller->SetAttack(0);
        ++bites_;
        for (::Entity* const animal : deer) {
          ai_perception_test::FakeBody& seen = perception_.Body(*animal);
          // The first living deer in list order within 4 m dies, and the break holds a bite to one
          // kill. Its velocity is zeroed because the deer loop below skips the dead.
          if (!seen.dead && HorizontalDistance(seen.position, body.position) < kBiteReach) {
            seen.dead = true;
            seen.velocity = {};
            ++kills_;
            break;
          }
        }
      }
    }
    for (::Entity* const animal : deer) {
      ai_perception_test::FakeBody& seen = perception_.Body(*animal);
      if (seen.dead) continue;
      // The pack must still hold a wolf here, since nearest is dereferenced after the scan.
      const zrn::AIAgent* nearest = nullptr;
      for (zrn::AIAgent* const wolf : pack.Agents()) {
        if (nearest == nullptr || HorizontalDistance(wolf->GetPosition(), seen.position) <
                                      HorizontalDistance(nearest->GetPosition(), seen.position))
          nearest = wolf;
      }
      Vector3 away = seen.position - nearest->GetPosition();
      away.y = 0.0f;
      const float length = away.Size();
      // Deer walk while the nearest wolf is under 30 m away and stand otherwise. With the wolf 10
      // m off, away is scaled by 0.2 to a speed of 2; a length of zero gives no direction and must
      // not be divided by.
      seen.velocity = length > 0.0f && length < 30.0f ? away * (kDeerSpeed / length) : Vector3();
      seen.position = seen.position + seen.velocity * kStep;
    }
    StepPack(pack, kStep);
  }

  int bites_ = 0;
  int kills_ = 0;
};

TEST_F(PackSceneTest, APackHuntsDeerKillsOneEatsItAndGoesBackToItsDay) {
  vorn::test::RecordingFrameFunctions frames;
  vorn::test::ReportLogOpen open;
  zrn::BehaviourGroupPredators& pack = Pack(3);
  std::vector<::Entity*> deer{&Creature({20, 0, 25}), &Creature({24, 0, 27}), &Creature({18, 0, 29})};
  bool hunted = false;
  bool ate = false;
  int step = 0;
  // The loop gives the story at most 3000 steps, or 300 simulated seconds, and stops early once
  // the pack has eaten and is back in its life cycle.
  for (; step < 3000 && !(ate && pack.currentState == &pack.lifeCycle); ++step) {
    WorldStep(pack, deer);
    // The states pass while the loop runs, so both flags latch what was seen after a step.
    hunted = hunted || pack.currentState == &pack.alerted;
    ate = ate || pack.currentState == &pack.eating;
  }
  std::string story;
  for (const std::string& line : frames.Texts(vorn::test::Slot::LstF)) story += line + "\n";
  ASSERT_TRUE(hunted) << story;
  EXPECT_GE(kills_, 1) << "bites: " << bites_ << "\n" << story;
  ASSERT_TRUE(ate) << story;
  EXPECT_EQ(pack.currentState, &pack.lifeCycle) << story;
  // Each search finds the first occurrence, so the comparisons below order the first appearance of
  // these lines even if the pack hunts again.
  const size_t hunts = story.find("hunts its prey");
  const size_t over = story.find("the hunt is over, its prey is dead");
  const size_t eats = story.find("eats at");
  const size_t eaten = story.find("has eaten, back to its day");
  ASSERT_NE(hunts, std::string::npos) << story;
  EXPECT_LT(hunts, over) << story;
  EXPECT_LT(over, eats) << story;
  EXPECT_LT(eats, eaten) << story;
  EXPECT_GT(pack.lifeCycle.huntingCooldown, 0.0f) << "a meal starts the hunting cooldown";
}

}  // namespace
}  // namespace predator_test
