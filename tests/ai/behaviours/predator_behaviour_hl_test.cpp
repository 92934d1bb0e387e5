/*
 * Exercises what a pack animal decides above its slots: which slot runs for a calm mode or an
 * order, which entity is its target, and when it bites of its own accord. Orders go in through
 * SendToHL and change the high-level mode at once, but the slot's behaviour stays pending until
 * the next Step makes it the running one. Alert comes in through damage and noise, and
 * GetCurrentTarget chooses among the entities remembered from them. Bites are read back from the
 * controller that the fixture gives each wolf and from the cooldown.
 */
#include "ai/behaviours/predator_behaviour_hl.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ai/agent/ai_names.h"
#include "ai/agent/ai_target_system.h"
#include "ai/behaviours/animal_messages.h"
#include "tests/ai/behaviours/predator_fixture.h"

namespace predator_test {
namespace {

using zrn::AIBehaviourHLPredator;

class PredatorHLTest : public PredatorBehaviourTest {
 protected:
  // Made once per test, so the wolves a test places share slots and alert levels, while each has
  // its own cooldown and memory.
  PredatorHLTest() : template_(&WolfTemplate()) {}
  zrn::AIAgent& PlacedWolf(const Vector3& at = {}) { return Wolf(*template_, at); }
  zrn::AIAgentTemplate* template_;
};

TEST_F(PredatorHLTest, TheCalmModeChoosesTheSlotAndARepeatOrAMissingSlotChangesNothing) {
  zrn::AIAgent& wolf = PlacedWolf();
  EXPECT_EQ(RunningSlot(wolf), zrn::AINameId("CalmResting"));

  wolf.SendToHL(zrn::AIMsgPredatorSetCalmMode(2));
  ASSERT_NE(wolf.PendingBehaviour(), nullptr);
  // The address is kept so that a second behaviour for the same slot could be told from the first.
  const zrn::AIBehaviour* const pending = wolf.PendingBehaviour();
  EXPECT_EQ(pending->SlotId(), zrn::AINameId("CalmTravelling"));
  // The same mode again while calm makes no second behaviour.
  wolf.SendToHL(zrn::AIMsgPredatorSetCalmMode(2));
  EXPECT_EQ(wolf.PendingBehaviour(), pending);

  // Grazing has no slot in a pack animal: the pending one is dropped and
  // the running one stays.
  wolf.SendToHL(zrn::AIMsgPredatorSetCalmMode(0));
  EXPECT_EQ(wolf.PendingBehaviour(), nullptr);
  Step(wolf, 0.1f);
  EXPECT_EQ(RunningSlot(wolf), zrn::AINameId("CalmResting"));
  // The mode is stored even though no slot answers to it, so the calm mode and the running slot
  // can differ.
  EXPECT_EQ(HLOf(wolf).CalmMode(), 0);

  struct Case {
    int32_t calmMode;
    const char* slot;
  };
  for (const Case row : {Case{1, "CalmResting"}, Case{3, "Attracted"}, Case{4, "Eating"}}) {
    wolf.SendToHL(zrn::AIMsgPredatorSetCalmMode(row.calmMode));
    Step(wolf, 0.1f);
    EXPECT_EQ(RunningSlot(wolf), zrn::AINameId(row.slot)) << row.calmMode;
  }
  // An unknown mode changes no slot.
  wolf.SendToHL(zrn::AIMsgPredatorSetCalmMode(9));
  EXPECT_EQ(wolf.PendingBehaviour(), nullptr);
}

TEST_F(PredatorHLTest, ThePacksOrdersEngageOrScareAndACalmModeEndsEither) {
  zrn::AIAgent& wolf = PlacedWolf();
  ::Entity& prey = Player({20, 0, 0});
  struct Case {
    const char* name;
    std::function<void()> send;
    const char* slot;
    int32_t mode;
  };
  const Case rows[] = {
      {"hunt", [&] { wolf.SendToHL(zrn::AIMsgStartHunting(&prey, 1.0f, {1, 0, 0})); }, "Hunting",
       AIBehaviourHLPredator::kModeEngaged},
      {"siege", [&] { wolf.SendToHL(zrn::AIMsgStartSiege(&prey, true, 0.0f)); }, "Siege",
       AIBehaviourHLPredator::kModeEngaged},
      {"fire", [&] { wolf.SendToHL(zrn::AIMsgSetFireplace(&prey, 1.0f)); }, "Fireplace",
       AIBehaviourHLPredator::kModeEngaged},
      {"scare", [&] { wolf.SendToHL(zrn::AIMsgScare()); }, "Scared", AIBehaviourHLPredator::kModeScared},
  };
  for (const Case& row : rows) {
    SCOPED_TRACE(row.name);
    // Set anew in each row, so there is a target to forget when the scare comes. The check after
    // the loop needs the scare to be the last row, since a later row would set a target again.
    wolf.SendToHL(zrn::AIMsgSetTarget({5, 0, 0}));
    row.send();
    EXPECT_EQ(HLOf(wolf).Mode(), row.mode);
    Step(wolf, 0.1f);
    EXPECT_EQ(RunningSlot(wolf), zrn::AINameId(row.slot));
    // Back to calm: the same calm mode as before is taken again.
    wolf.SendToHL(zrn::AIMsgPredatorSetCalmMode(HLOf(wolf).CalmMode()));
    EXPECT_EQ(HLOf(wolf).Mode(), AIBehaviourHLPredator::kModeCalm);
    Step(wolf, 0.1f);
  }
  EXPECT_FALSE(HLOf(wolf).HasTarget()) << "a scare forgets the target";
}

TEST_F(PredatorHLTest, APersonWithinReachIsBittenOnceAndTheNextBiteWaitsForTheCooldown) {
  zrn::AIAgent& wolf = PlacedWolf();
  ::Entity& person = SeenPerson(wolf, {2.9f, 0, 0});
  zrn::EntityController& controller = *StandInOf(wolf).controller;
  std::vector<int> biteSteps;
  float before = HLOf(wolf).AttackCooldownLeft();
  // The bite in step 0 sets the cooldown to 5 s, and steps 1 to 5 bring it to 4, 3, 2, 1 and 0.
  // The person is back within reach in step 5, but step 6 is the first to start with the cooldown
  // at 0, so the second bite falls there.
  for (int step = 0; step < 8; ++step) {
    if (step == 2) perception_.Body(person).position = {40, 0, 0};
    if (step == 5) perception_.Body(person).position = {1, 0, 0};
    Step(wolf, 1.0f);
    const float after = HLOf(wolf).AttackCooldownLeft();
    // Time only lowers the cooldown, so a rise marks a bite.
    if (after > before) biteSteps.push_back(step);
    before = after;
  }
  // The cooldown of 5 s runs out whatever the distance meanwhile.
  EXPECT_EQ(biteSteps, (std::vector<int>{0, 6}));
  EXPECT_NE(controller.Attack(), 0);
  EXPECT_FALSE(HLOf(wolf).AttackInProgress()) << "only the pack's order marks an attack in progress";
}

TEST_F(PredatorHLTest, NothingBeyondReachNorAnythingDeadIsBitten) {
  struct Case {
    const char* name;
    Vector3 at;
    bool dead;
  };
  // 3.1 m here and 2.9 m in the test before enclose the reach. The dead person lies at 1 m, so
  // distance cannot be what prevents that bite.
  for (const Case row : {Case{"beyond reach", {3.1f, 0, 0}, false}, Case{"dead", {1, 0, 0}, true}}) {
    SCOPED_TRACE(row.name);
    zrn::AIAgent& wolf = PlacedWolf();
    ::Entity& person = SeenPerson(wolf, row.at);
    perception_.Body(person).dead = row.dead;
    Step(wolf, 0.1f);
    EXPECT_EQ(HLOf(wolf).AttackCooldownLeft(), 0.0f);
    EXPECT_EQ(StandInOf(wolf).controller->Attack(), 0);
    Destroy(person);
  }
}

TEST_F(PredatorHLTest, TheBiteGoesHighMediumOrLowByTheTargetsHeightOverTheEye) {
  struct Case {
    float overEye;
    int32_t kind;
  };
  // 0.6 m over the eye is high and 0.3 m under it is low, while 0.1 m over it is still medium: the
  // limit for a high bite lies above the eye, not at it.
  for (const Case row : {Case{0.6f, AIBehaviourHLPredator::kCloseAttacks.high},
                         Case{-0.3f, AIBehaviourHLPredator::kCloseAttacks.low},
                         Case{0.1f, AIBehaviourHLPredator::kCloseAttacks.medium}}) {
    zrn::AIAgent& wolf = PlacedWolf();
    Step(wolf, 0.1f);
    // The eye's height is read before the person exists, because the person is placed relative to
    // it.
    const float eye = wolf.TargetSystem()->EyePosition().y;
    ::Entity& person = SeenPerson(wolf, {1, eye + row.overEye, 0});
    Step(wolf, 0.1f);
    EXPECT_EQ(StandInOf(wolf).controller->Attack(), row.kind) << row.overEye;
    Destroy(person);
  }
}

TEST_F(PredatorHLTest, TheCurrentTargetIsTheLivingEntityOfTheHighestAlert) {
  zrn::AIAgent& wolf = PlacedWolf();
  AIBehaviourHLPredator& hl = HLOf(wolf);
  ::Entity& near = Player({30, 0, 0});
  ::Entity& far = Player({60, 0, 0});
  // The farther entity hits harder, so a choice by distance would name the wrong one. The step
  // that follows is only 0.01 s long because the fixture's alert levels drop fast and without
  // delay.
  wolf.OnDamage(0.01f, &near);
  wolf.OnDamage(0.02f, &far);
  Step(wolf, 0.01f);
  ASSERT_EQ(hl.RememberedCount(), 2u);
  ::Entity* current = nullptr;
  float alert = 0.0f;
  ASSERT_TRUE(hl.GetCurrentTarget(current, alert));
  EXPECT_EQ(current, &far);
  EXPECT_FLOAT_EQ(alert, hl.GetTargetAlert(&far));
  EXPECT_TRUE(hl.IsAlerted());

  // No step lies between the death and the question, so the target has to be chosen when asked for
  // and not taken from the last step.
  perception_.Body(far).dead = true;
  ASSERT_TRUE(hl.GetCurrentTarget(current, alert));
  EXPECT_EQ(current, &near) << "a dead entity never becomes the target";
  perception_.Body(near).dead = true;
  EXPECT_FALSE(hl.GetCurrentTarget(current, alert));
  EXPECT_FALSE(hl.IsAlerted());
}

TEST_F(PredatorHLTest, AHitFromBeyond100MetresMovesTheHitInputButRaisesNoAlert) {
  struct Case {
    float distance;
    size_t remembered;
  };
  for (const Case row : {Case{101.0f, 0u}, Case{99.0f, 1u}}) {
    zrn::AIAgent& wolf = PlacedWolf();
    ::Entity& shooter = Player({row.distance, 0, 0});
    wolf.OnDamage(0.05f, &shooter);
    EXPECT_EQ(HLOf(wolf).RememberedCount(), row.remembered) << row.distance;
    // Damage of 0.05 gives a hit input of 5 at both distances; the limit of 100 m concerns the
    // alert alone.
    EXPECT_FLOAT_EQ(StandInOf(wolf).controller->HitDelta(), 5.0f);
    zrn::AINoiseEvent noise;
    noise.position = {row.distance, 0, 0};
    noise.strength = 1.0f;
    noise.time = clock_.now;
    HLOf(wolf).OnNoise(noise, &shooter);
    // At 99 m the noise comes from an entity already remembered, so the count stays 1. At 101 m
    // even a noise of strength 1 leaves it at 0.
    EXPECT_EQ(HLOf(wolf).RememberedCount(), row.remembered) << row.distance;
    Destroy(shooter);
  }
}

TEST_F(PredatorHLTest, ARememberedEntityGoesWhenDestroyedAndAQuietOneWithinTheSameStep) {
  zrn::AIAgent& wolf = PlacedWolf();
  AIBehaviourHLPredator& hl = HLOf(wolf);
  ::Entity& shooter = Player({10, 0, 0});
  wolf.OnDamage(0.05f, &shooter);
  ASSERT_EQ(hl.RememberedCount(), 1u);
  world_->OnEntityDestroyed(shooter);
  EXPECT_EQ(hl.RememberedCount(), 0u);
  EXPECT_EQ(hl.GetTargetAlert(&shooter), 0.0f);

  // Known to the target system, raising no alert: kept for the step only.
  ::Entity& quiet = Player({50, 0, 0});
  zrn::AINoiseEvent faint;
  faint.position = {50, 0, 0};
  faint.time = clock_.now;
  wolf.TargetSystem()->AddNoise(faint, &quiet);
  // Without this check, a count of 0 after the step could also mean that the entity had never been
  // known.
  ASSERT_TRUE(wolf.TargetSystem()->Find(quiet) != nullptr);
  Step(wolf, 0.1f);
  EXPECT_EQ(hl.RememberedCount(), 0u);
  EXPECT_EQ(hl.GetTargetAlert(&quiet), 0.0f);
}

TEST_F(PredatorHLTest, TheArrivalDistanceIsATenthOfTheWayBetweenOneAndTenMetres) {
  zrn::AIAgent& wolf = PlacedWolf();
  struct Case {
    float distance;
    float arrival;
  };
  // A tenth of 5 m is 0.5, raised to 1; 50 m gives 5; 200 m gives 20, cut to 10. A target at the
  // wolf's own place gives 1 and not 0.
  for (const Case row : {Case{5, 1}, Case{50, 5}, Case{200, 10}, Case{0, 1}}) {
    wolf.SendToHL(zrn::AIMsgSetTarget({row.distance, 0, 0}));
    EXPECT_FLOAT_EQ(HLOf(wolf).ArrivalDistance(), row.arrival) << row.distance;
  }
}

}  // namespace
}  // namespace predator_test
