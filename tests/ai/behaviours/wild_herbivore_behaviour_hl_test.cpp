/*
 * Checks how a wild herbivore's high-level behaviour turns alert, herd messages and arrivals into
 * the behaviour it runs, and how grazing reacts to a rising alert. Each herbivore joins a new
 * group whose behaviour counts the messages it receives, so what an animal tells its herd can be
 * read back as numbers. Messages in the other direction go through SendToHL, and a change of
 * behaviour shows after the next step. The grazing tests leave the herd out and put the grazing
 * behaviour straight into a hen's calm slot.
 */
#include "ai/behaviours/wild_herbivore_behaviour_hl.h"

#include <gtest/gtest.h>

#include "ai/agent/ai_group.h"
#include "ai/agent/ai_names.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/graze_behaviour.h"
#include "ai/behaviours/graze_rest_behaviour.h"
#include "ai/behaviours/threat_behaviours.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "tests/ai/behaviours/ambient_life_fixture.h"

namespace ambient_life_test {
namespace {

// A herd that counts what its animals tell it.
class CountingHerd final : public zrn::AIGroupBehaviour {
 public:
  // The entry is a function-local static, so it is built on the first call and keeps one address,
  // which lets callers identify the class by comparing pointers.
  static const Entry& FactoryEntry() {
    static const Entry entry =
        Entry::Init("CountingHerd", zrn::MakeAIClass<zrn::AIGroupBehaviourData, zrn::AIGroupBehaviourData>,
                    zrn::MakeAIClass<zrn::AIGroupBehaviour, CountingHerd>);
    return entry;
  }
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }
  // The message is counted and goes no further: no target or alert is sent back, so an animal's
  // later actions are not answers from the herd.
  void HandleMessage(const zrn::AIMessage& message) override {
    const zrn::AIMessageIds& ids = zrn::TheAINames().messages;
    if (message.GetId() == ids.hlNeedsTarget) ++askedForTargets;
    if (message.GetId() == ids.distributeAlert) ++sharedAlerts;
  }
  int askedForTargets = 0;
  int sharedAlerts = 0;
};

class WildHerbivoreHLTest : public AmbientLifeTest {
 protected:
  WildHerbivoreHLTest() {
    // The class must be registered before the template is loaded, because the template names it as
    // its type.
    world_->GroupBehaviours().Register(CountingHerd::FactoryEntry());
    LoadGroupTemplates("class Counting { type = \"CountingHerd\"; };");
    template_ = &HerbivoreTemplate();
  }
  zrn::AIAgent& Herbivore(const Vector3& at = {}) {
    // A new group for every animal keeps the counts apart: messages of one animal never show up in
    // another's herd.
    zrn::AIGroup& group = world_->CreateGroupOfTemplate(zrn::AINameId("Counting"));
    return Hen(*template_, at, &group);
  }
  static zrn::AIBehaviourHLWildHerbivore& HLOf(const zrn::AIAgent& agent) {
    return static_cast<zrn::AIBehaviourHLWildHerbivore&>(*agent.HighLevelBehaviour());
  }
  static CountingHerd& HerdOf(const zrn::AIAgent& agent) {
    return static_cast<CountingHerd&>(*agent.Group()->Behaviour());
  }
  static const zrn::AIBehaviour::Entry* Running(const zrn::AIAgent& agent) {
    // The factory entry stands for the class of the running behaviour and allows comparison
    // without a cast; null means that nothing is running.
    return agent.CurrentBehaviour() != nullptr ? agent.CurrentBehaviour()->GetFactoryEntry() : nullptr;
  }

  zrn::AIAgentTemplate* template_ = nullptr;
};

TEST_F(WildHerbivoreHLTest, WhatStandsCloseAddsAlertByItsDistance) {
  struct Case {
    float distance;
    float speed;
  };
  // The rows show a speed of 7 at 4 m that has dropped to half at 7.5 m and to nothing at 10 m.
  for (const Case row : {Case{7.5f, 3.5f}, Case{4.0f, 7.0f}, Case{10.0f, 0.0f}}) {
    zrn::AIAgent& animal = Herbivore();
    HeardThreat(animal, {row.distance, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(HLOf(animal).PresenceAlertSpeed(), row.speed) << row.distance;
  }
}

TEST_F(WildHerbivoreHLTest, TheLevelAndItsDirectionPickTheThreatSlots) {
  zrn::AIAgent& animal = Herbivore();
  zrn::AIBehaviourHLWildHerbivore& hl = HLOf(animal);
  // Calm, resting at first.
  EXPECT_EQ(Running(animal), &zrn::AIBehaviourGrazeRest::FactoryEntry());
  // An alert of 25 gives level 2 and the further 10 give level 3. The level is followed by the
  // step, which also changes the behaviour.
  hl.AlertSystem().AddAlert(25.0f);
  Step(animal, 0.01f);
  EXPECT_EQ(hl.StateIndex(), 2);
  EXPECT_EQ(Running(animal), &zrn::AIBehaviourSpecificThreat::FactoryEntry()) << "a rise to 2";
  hl.AlertSystem().AddAlert(10.0f);
  Step(animal, 0.01f);
  EXPECT_EQ(hl.StateIndex(), 3);
  // Falling fast from 35: back at level 2 after a tenth of a second.
  for (int i = 0; i < 3 && hl.StateIndex() == 3; ++i) Step(animal, 0.1f);
  EXPECT_EQ(hl.StateIndex(), 2);
  EXPECT_EQ(Running(animal), &zrn::AIBehaviourNonSpecificThreat::FactoryEntry()) << "a fall to 2";
}

TEST_F(WildHerbivoreHLTest, TheCalmModePicksTheCalmSlotAndARepeatedModeStartsItAgain) {
  zrn::AIAgent& animal = Herbivore();
  struct Case {
    int32_t mode;
    const zrn::AIBehaviour::Entry* behaviour;
  };
  // Modes 1, 2 and 3 share one behaviour class, so these rows tell grazing from resting but not
  // the three resting modes from each other.
  const Case cases[] = {{0, &zrn::AIBehaviourGraze::FactoryEntry()},
                        {1, &zrn::AIBehaviourGrazeRest::FactoryEntry()},
                        {2, &zrn::AIBehaviourGrazeRest::FactoryEntry()},
                        {3, &zrn::AIBehaviourGrazeRest::FactoryEntry()}};
  for (const Case& row : cases) {
    animal.SendToHL(zrn::AIMsgHerbivoreSetCalmMode(row.mode));
    Step(animal, 0.01f);
    EXPECT_EQ(Running(animal), row.behaviour) << row.mode;
  }
  // The pointer is compared because the factory entry would be the same before and after; a new
  // object proves the restart.
  const zrn::AIBehaviour* const before = animal.CurrentBehaviour();
  animal.SendToHL(zrn::AIMsgHerbivoreSetCalmMode(3));
  Step(animal, 0.01f);
  EXPECT_NE(animal.CurrentBehaviour(), before) << "the same mode makes a new behaviour";
}

TEST_F(WildHerbivoreHLTest, ADrinkingAnimalKeepsItsSpotWhileOthersAskTheHerdOnArrival) {
  zrn::AIAgent& drinker = Herbivore();
  drinker.SendToHL(zrn::AIMsgHerbivoreSetCalmMode(3));
  Step(drinker, 0.01f);
  // The first step starts the resting behaviour and the second lets it reach the drinking mode,
  // which has to hold before the target is sent.
  Step(drinker, 0.01f);
  ASSERT_EQ(static_cast<const zrn::AIBehaviourGrazeRest&>(*drinker.CurrentBehaviour()).Mode(),
            zrn::AIBehaviourGrazeRest::kDrinking);
  // The spot is 0.2 m away, so the animal has as good as arrived. Five seconds of standing there
  // must not make a drinking animal ask for another target.
  drinker.SendToHL(zrn::AIMsgSetTarget({0.2f, 0.0f, 0.0f}));
  const int before = HerdOf(drinker).askedForTargets;
  for (int i = 0; i < 50; ++i) Step(drinker, 0.1f);
  EXPECT_EQ(HerdOf(drinker).askedForTargets, before) << "at its spot and drinking";

  zrn::AIAgent& walker = Herbivore();
  walker.SendToHL(zrn::AIMsgSetTarget({0.2f, 0.0f, 0.0f}));
  // The count is taken after the target is sent, so the one extra request comes from the arrival
  // in the next step.
  const int asked = HerdOf(walker).askedForTargets;
  Step(walker, 0.1f);
  EXPECT_EQ(HerdOf(walker).askedForTargets, asked + 1) << "arrived, not drinking";
}

TEST_F(WildHerbivoreHLTest, EveryNoiseAndHitSharesTheAlertAtOnceAndTheHerdsAlertIsTaken) {
  zrn::AIAgent& animal = Herbivore();
  const int before = HerdOf(animal).sharedAlerts;
  zrn::AINoiseEvent noise;
  noise.strength = 0.5f;
  animal.HighLevelBehaviour()->OnNoise(noise, nullptr);
  // The damage is tiny and neither event has a source, yet both must be shared at once, without a
  // step in between.
  animal.HighLevelBehaviour()->OnDamage(0.0001f, nullptr);
  EXPECT_EQ(HerdOf(animal).sharedAlerts, before + 2);

  zrn::AIAgent& other = Herbivore();
  // The two messages feed different values: the shared level becomes the continuous alert of 25,
  // while the increase adds to the ordinary alert, which is 5 and not 30.
  other.SendToHL(zrn::AIBehaviourHLWildHerbivore::AIMsgDistributeAlert(25.0f));
  EXPECT_FLOAT_EQ(HLOf(other).AlertSystem().ContinuousAlert(), 25.0f);
  other.SendToHL(zrn::AIMsgDistributeAlertIncrease(5.0f));
  EXPECT_FLOAT_EQ(HLOf(other).AlertSystem().Alert(), 5.0f);
}

TEST_F(WildHerbivoreHLTest, TheHerdLocksTheAlertAtALevelAndReleasesIt) {
  zrn::AIAgent& animal = Herbivore();
  zrn::AIBehaviourHLWildHerbivore& hl = HLOf(animal);
  animal.SendToHL(zrn::AIMsgLockAlertSystem(3));
  // One second passes under the lock without the level falling. After the release, the same time
  // is enough to bring it back to 0.
  for (int i = 0; i < 10; ++i) Step(animal, 0.1f);
  EXPECT_EQ(hl.StateIndex(), 3) << "held at the lock's level";
  animal.SendToHL(zrn::AIMsgUnlockAlertSystem());
  for (int i = 0; i < 10; ++i) Step(animal, 0.1f);
  EXPECT_EQ(hl.StateIndex(), 0);
  // Setting the level works inside the message, so the state index is right before any step.
  animal.SendToHL(zrn::AIMsgSetAlertLevel(3));
  EXPECT_EQ(hl.StateIndex(), 3);
}

class GrazeTest : public AmbientLifeTest {
 protected:
  // The lines given here override the grazing settings, which lets a test shut out modes by a
  // weight of zero.
  zrn::AIAgent& Grazer(const std::string& lines) { return Hen(HenTemplate({.calmClass = "Graze", .calm = lines}), {}); }
  static zrn::AIBehaviourGraze& GrazeOf(const zrn::AIAgent& agent) {
    return static_cast<zrn::AIBehaviourGraze&>(*agent.CurrentBehaviour());
  }
};

TEST_F(GrazeTest, ASharpRiseOfTheAlertMayTurnGrazingIntoLookingAround) {
  struct Case {
    float to;
    int lowest;
    int highest;
  };
  // 59 of 100 draws are above 40.
  for (const Case row : {Case{0.35f, 480, 700}, Case{0.25f, 0, 0}}) {
    // Without looking or walking weights and with a graze time of 1000 s, nothing but the alert
    // jump can end the grazing in the two seconds or so that are simulated.
    zrn::AIAgent& grazer = Grazer("minLookWeight = 0; maxLookWeight = 0; walkWeight = 0; grazeDuration = 1000;");
    zrn::AIBehaviourGraze& graze = GrazeOf(grazer);
    int looked = 0;
    for (int i = 0; i < 1000; ++i) {
      // Each round lowers the alert to 0.1 first, because the jump is measured from the last value
      // given. If the previous round ended in looking around, the behaviour is then started again
      // to graze.
      graze.OnAlertFraction(0.1f);
      Step(grazer, 0.001f);
      if (graze.GrazeMode() != zrn::AIBehaviourGraze::kGraze) {
        graze.Start(grazer);
        Step(grazer, 0.001f);
      }
      ASSERT_EQ(graze.GrazeMode(), zrn::AIBehaviourGraze::kGraze);
      graze.OnAlertFraction(row.to);
      if (graze.GrazeMode() == zrn::AIBehaviourGraze::kLookAround) ++looked;
    }
    EXPECT_GE(looked, row.lowest) << row.to;
    EXPECT_LE(looked, row.highest) << row.to;
  }
}

TEST_F(GrazeTest, WithoutGrazingAndWalkingItKeepsLookingAroundForAFreshTime) {
  zrn::AIAgent& grazer = Grazer("grazeWeight = 0; walkWeight = 0; lookDuration = 2;");
  const zrn::AIBehaviourGraze& graze = GrazeOf(grazer);
  for (int i = 0; i < 5; ++i) {
    // A look lasts 1.4 to 2.6 s here, the duration of 2 spread by 30 percent. A step of 2.7 s
    // therefore always outlasts it, and at least 1.4 s left shows that a new look was begun.
    Step(grazer, 2.7f);
    EXPECT_EQ(graze.GrazeMode(), zrn::AIBehaviourGraze::kLookAround);
    EXPECT_GE(graze.ModeTimeLeft(), 1.4f);
  }
}

}  // namespace
}  // namespace ambient_life_test
