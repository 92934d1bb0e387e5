// The infected's high-level behaviour: the slot its alert level picks, the
// one-way fall to crawling, the spawn zone its low-level behaviours keep
// to, and a template without alert system.

#include "ai/behaviours/zombie_behaviour_hl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ai/agent/ai_names.h"
#include "ai/behaviours/zombie_alerted_behaviour.h"
#include "ai/behaviours/zombie_calm_behaviour.h"
#include "core/random/random_generator.h"
#include "tests/ai/behaviours/zombie_behaviour_fixture.h"

namespace zombie_behaviour_test {
namespace {

// HL() casts without a check, so it may be used only on agents whose high-level behaviour exists
// and is the zombie one. Calm() can check, because the running behaviour changes class during a
// test.
class ZombieHLTest : public ZombieBehaviourTest {
 protected:
  static zrn::AIBehaviourHLZombie& HL(const zrn::AIAgent& agent) {
    return static_cast<zrn::AIBehaviourHLZombie&>(*agent.HighLevelBehaviour());
  }
  // Comparing factory entries stands in for a type check: the result is null when nothing runs or
  // another class does. The Calm and Attracted slots both run this class, so a non-null answer
  // does not tell which of the two is active; tests compare the slot id for that.
  static zrn::AIBehaviourZombieCalm* Calm(const zrn::AIAgent& agent) {
    zrn::AIBehaviour* const current = agent.CurrentBehaviour();
    if (current == nullptr || current->GetFactoryEntry() != &zrn::AIBehaviourZombieCalm::FactoryEntry()) return nullptr;
    return static_cast<zrn::AIBehaviourZombieCalm*>(current);
  }
};

TEST_F(ZombieHLTest, TheAlertLevelPicksTheSlotsBehaviourAndTheFirstIsCalm) {
  struct Case {
    float alert;
    const char* slot;
    const zrn::AIBehaviour::Entry* entry;
  };
  // Levels 5, 15 and 25 land in three different slots. The first two expect the same factory
  // entry, so only the slot id tells them apart. Each round makes a new agent, so no alert carries
  // over.
  for (const Case c : {Case{5.0f, "Calm", &zrn::AIBehaviourZombieCalm::FactoryEntry()},
                       Case{15.0f, "Attracted", &zrn::AIBehaviourZombieCalm::FactoryEntry()},
                       Case{25.0f, "Alerted", &zrn::AIBehaviourZombieAlerted::FactoryEntry()}}) {
    zrn::AIAgent& agent = Infected(Template());
    ASSERT_NE(agent.CurrentBehaviour(), nullptr);
    EXPECT_EQ(agent.CurrentBehaviour()->SlotId(), zrn::AINameId("Calm"));
    HL(agent).AlertSystem().AddAlert(c.alert);
    Step(agent, 0.1f);
    ASSERT_NE(agent.CurrentBehaviour(), nullptr) << c.slot;
    EXPECT_EQ(agent.CurrentBehaviour()->SlotId(), zrn::AINameId(c.slot)) << c.slot;
    EXPECT_EQ(agent.CurrentBehaviour()->GetFactoryEntry(), c.entry) << c.slot;
  }
}

TEST_F(ZombieHLTest, OnlyHitsOfAtLeastDamageToCrawlMayDropTheInfectedToCrawl) {
  struct Case {
    float damage;
    const char* probability;
    int crawls;
  };
  // The template sets only the probability, so the damage threshold is the default one: 0.039
  // stays below it even with probability 1, while 0.04 already counts. With probability 0 even a
  // hit of 0.5 changes nothing.
  for (const Case c : {Case{0.039f, "1", 0}, Case{0.04f, "1", 1}, Case{0.5f, "0", 0}}) {
    zrn::AIAgent& agent = Infected(Template({.hl = std::string("crawlProbability = ") + c.probability + ";"}));
    // Fifty hits on one agent check two things: probability 0 does not fire by chance, and with
    // probability 1 the crawl starts once, not fifty times.
    for (int hit = 0; hit < 50; ++hit) agent.OnDamage(c.damage, nullptr);
    EXPECT_EQ(StandInOf(agent).crawlStarts, c.crawls) << c.damage;
    EXPECT_EQ(HL(agent).Stance(), c.crawls > 0 ? zrn::TheAINames().stances.crawl : zrn::TheAINames().stances.erect);
  }
}

TEST_F(ZombieHLTest, ACrawlerHitAgainDrawsNoNumberAndNeverStandsUp) {
  zrn::AIAgent& agent = Infected(Template({.hl = "crawlProbability = 1;"}));
  agent.OnDamage(0.2f, nullptr);
  ASSERT_EQ(StandInOf(agent).crawlStarts, 1);
  // A draw would move the global generator's seed on, so an equal seed after the second hit shows
  // that no number was drawn.
  const uint32_t seed = GlobalRandomGenerator().Seed();
  agent.OnDamage(0.2f, nullptr);
  EXPECT_EQ(GlobalRandomGenerator().Seed(), seed);
  EXPECT_EQ(StandInOf(agent).crawlStarts, 1);
  // A new behaviour still moves crawling.
  HL(agent).AlertSystem().AddAlert(25.0f);
  // The alert of 25 makes the agent change its behaviour here, and the crawl stance has to outlive
  // that change.
  Step(agent, 0.1f);
  EXPECT_EQ(HL(agent).Stance(), zrn::TheAINames().stances.crawl);
}

TEST_F(ZombieHLTest, TheSpawnZoneReachesTheRunningAndEveryLaterBehaviourAndWithoutOneNoneIsTold) {
  for (const bool zoned : {false, true}) {
    zrn::AIAgent& agent = Infected(Template());
    ASSERT_NE(Calm(agent), nullptr);
    // The zone is set while the first behaviour already runs, so it has to be passed on at once;
    // the step into Attracted then checks the behaviour started later. The round without a zone
    // shows that HasZone is not simply true from the start.
    if (zoned) HL(agent).SetSpawnZone(Vector3(100.0f, 0.0f, 0.0f), 25.0f);
    EXPECT_EQ(Calm(agent)->HasZone(), zoned);
    HL(agent).AlertSystem().AddAlert(15.0f);
    Step(agent, 0.1f);
    ASSERT_NE(Calm(agent), nullptr);
    ASSERT_EQ(agent.CurrentBehaviour()->SlotId(), zrn::AINameId("Attracted"));
    EXPECT_EQ(Calm(agent)->HasZone(), zoned);
  }
}

TEST_F(ZombieHLTest, WithoutAlertSystemTheTemplateSaysSoAndMakesNoWorkingAgent) {
  zrn::AIAgentTemplate& agentTemplate = Template({.alertSystem = false});
  EXPECT_NE(std::find(agentTemplate.errors.begin(), agentTemplate.errors.end(),
                      "  Error loading AI Template - Missing 'AlertSystem'."),
            agentTemplate.errors.end());
  EXPECT_FALSE(agentTemplate.valid);
  zrn::AIAgent& agent = Infected(agentTemplate);
  EXPECT_FALSE(agent.IsActive());
  Step(agent, 0.1f);
  EXPECT_EQ(agent.CurrentBehaviour(), nullptr);

  // This behaviour was never attached to an agent. Nothing is asserted: the three calls only have
  // to return without touching the agent they lack.
  zrn::AIBehaviourHLZombie unbound;
  unbound.Start();
  unbound.OnDamage(1.0f, nullptr);
  unbound.Simulate(0.1f);
}

}  // namespace
}  // namespace zombie_behaviour_test
