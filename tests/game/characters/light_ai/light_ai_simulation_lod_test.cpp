// The characters' side of the World's level-of-detail and corpse passes:
// which entities each takes, what a light AI character's distance does to
// its sleep, and a human corpse's age.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/profiler/profiler.h"
#include "core/time.h"
#include "game/characters/light_ai/light_ai_simulation_lod.h"
#include "game/characters/man/man_corpse.h"
#include "game/characters/soldier/soldier.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"

namespace {

using light_ai_test::LightAITest;

// A light AI class of a "Static" type, and a human one.
constexpr const char* kOtherClasses = R"(
  class Static : ManBase { simulation = "zombie"; };
  class Post : Static {};
  class Human : ManBase {};
)";

class LightAISchedulingTest : public LightAITest {
 protected:
  Ref<::Man> MakeHuman() {
    auto* const type = dynamic_cast<ManType*>(BoundType("Human"));
    EXPECT_NE(type, nullptr);
    return Ref<::Man>(type != nullptr ? static_cast<::Man*>(CreateSoldier(*type, true, CreationRecord{})) : nullptr);
  }
};

TEST_F(LightAISchedulingTest, ThePassSchedulesLightAICharactersOnlyAndNoneTheAgentLeavesAlone) {
  UseLightAIClasses(kOtherClasses);
  const Ref<LightAI> infected = Make("Driven");
  const Ref<LightAI> standing = Make("Standing");
  EXPECT_EQ(ScheduledLightAI(*infected), infected.Get());
  EXPECT_EQ(ScheduledLightAI(*standing), standing.Get()) << "without an agent it is scheduled all the same";

  infected->CreateAIAgent();
  ASSERT_FALSE(brains_.agents.empty());
  brains_.agents.back()->leavesAlone = true;
  EXPECT_EQ(ScheduledLightAI(*infected), nullptr);
  brains_.agents.back()->leavesAlone = false;
  EXPECT_EQ(ScheduledLightAI(*infected), infected.Get());

  const Ref<LightAI> post = Make("Post");
  EXPECT_EQ(ScheduledLightAI(*post), nullptr) << "a type of the Static kind";
  const Ref<::Man> human = MakeHuman();
  ASSERT_TRUE(human);
  EXPECT_EQ(ScheduledLightAI(*human), nullptr);
}

TEST_F(LightAISchedulingTest, BeyondOneKilometreACharacterSleepsAndNearerItWakesWithItsController) {
  UseLightAIClasses();
  const Ref<LightAI> infected = Make("Driven");
  struct Case {
    float distance2;
    bool awake;
    float simulation;
  };
  for (const Case c : {Case{1000000.1f, false, 0.1f}, Case{40000.0f, true, 0.5f}, Case{1000000.0f, true, 0.1f},
                       Case{4000000.0f, false, 0.1f}}) {
    const bool wasAsleep = infected->IsAsleep();
    EXPECT_EQ(ApplySimulationLOD(*infected, c.distance2), c.awake) << c.distance2;
    EXPECT_FLOAT_EQ(infected->SimulationPrecision(), c.simulation) << c.distance2;
    // Outside every list a switch-off takes effect at once; a switch-on
    // waits for the World's next frame.
    EXPECT_EQ(infected->EnablePending(), c.awake && wasAsleep) << c.distance2;
    if (infected->EnablePending()) infected->CompleteEnable();
    EXPECT_EQ(infected->IsAsleep(), !c.awake) << c.distance2;
  }
  // A dead character sleeps wherever it is.
  infected->SetDead(true);
  EXPECT_FALSE(ApplySimulationLOD(*infected, 10.0f));
  EXPECT_TRUE(infected->IsAsleep());
}

TEST_F(LightAISchedulingTest, OnlyADeadOrDestroyedHumanIsARemovableCorpseAndItsClockStartsWhenFirstAsked) {
  UseLightAIClasses(kOtherClasses);
  const Ref<::Man> human = MakeHuman();
  ASSERT_TRUE(human);
  const Ref<LightAI> infected = Make("Driven");
  EXPECT_FALSE(RemovableCorpseAge(*human).has_value()) << "alive";
  infected->SetDead(true);
  EXPECT_FALSE(RemovableCorpseAge(*infected).has_value()) << "infected are never the pass's";

  const Time before = GlobalGameTime;
  GlobalGameTime = Time(20'000);
  human->SetDead(true);
  human->deathTime = Time();
  EXPECT_EQ(RemovableCorpseAge(*human), std::optional<float>(0.0f));
  GlobalGameTime = Time(20'000 + 601'500);
  EXPECT_EQ(RemovableCorpseAge(*human), std::optional<float>(601.5f));
  GlobalGameTime = before;
}

TEST_F(LightAISchedulingTest, APassCountsEachCharacterAtTheBandOfThePeriodsItIsLeftWith) {
  UseLightAIClasses();
  // One character a distance: 50, 150, 400 and 800 m, then asleep beyond
  // 1,000 m (the nearest periods), and a dead one that keeps what it had.
  struct Case {
    float distance;
    size_t band;
  };
  const Case cases[] = {{50.0f, 0}, {150.0f, 1}, {400.0f, 2}, {800.0f, 3}, {1500.0f, 0}};
  LightAIPeriodTally tally;
  std::vector<Ref<LightAI>> characters;
  for (const Case& c : cases) {
    characters.push_back(Make("Driven"));
    ApplySimulationLOD(*characters.back(), c.distance * c.distance);
    tally.Count(*characters.back());
  }
  const Ref<LightAI> dead = Make("Driven");
  dead->SetSimulationPrecisions(0.3f, 0.7f);
  dead->SetDead(true);
  ApplySimulationLOD(*dead, 100.0f);
  tally.Count(*dead);
  EXPECT_EQ(tally.InBand(0), 2) << "50 m, and 1,500 m asleep";
  EXPECT_EQ(tally.InBand(1), 1);
  EXPECT_EQ(tally.InBand(2), 1);
  EXPECT_EQ(tally.InBand(3), 1);
  EXPECT_EQ(tally.Other(), 1) << "the dead one's own periods";
  // Reported, the next pass counts afresh.
  tally.Report(TheProfiler());
  for (size_t band = 0; band < kLightAIStepBands; ++band) EXPECT_EQ(tally.InBand(band), 0);
  EXPECT_EQ(tally.Other(), 0);
}

}  // namespace
