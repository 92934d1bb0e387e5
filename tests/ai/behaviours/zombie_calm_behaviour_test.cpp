// A calm infected: standing and walking by its bounds, and the walk back
// into its spawn zone.

#include "ai/behaviours/zombie_calm_behaviour.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/behaviours/zombie_behaviour_hl.h"
#include "tests/ai/behaviours/zombie_behaviour_fixture.h"

namespace zombie_behaviour_test {
namespace {

class ZombieCalmTest : public ZombieBehaviourTest {
 protected:
  static zrn::AIBehaviourZombieCalm& Calm(const zrn::AIAgent& agent) {
    return static_cast<zrn::AIBehaviourZombieCalm&>(*agent.CurrentBehaviour());
  }
  // Steps until the calm infected walks; false when it does not within
  // the time.
  bool StepUntilWalking(zrn::AIAgent& agent, float seconds) {
    for (float t = 0.0f; t < seconds; t += 0.1f) {
      Step(agent, 0.1f);
      if (Calm(agent).Walking()) return true;
    }
    return false;
  }
};

TEST_F(ZombieCalmTest, EqualWalkingBoundsNeverWalk) {
  zrn::AIAgent& agent = Infected(Template({.calm = "walkingDurationMin = 4; walkingDurationMax = 4;"}));
  EXPECT_FALSE(StepUntilWalking(agent, 30.0f));
}

TEST_F(ZombieCalmTest, EqualStandingBoundsWalkAgainOnTheNextStep) {
  zrn::AIAgent& agent = Infected(Template({.calm = "standingDurationMin = 2; standingDurationMax = 2;"
                                                   " walkingDurationMin = 1; walkingDurationMax = 2;"}));
  ASSERT_TRUE(StepUntilWalking(agent, 2.0f));
  for (int step = 0; step < 30 && Calm(agent).Walking(); ++step) Step(agent, 0.1f);
  ASSERT_FALSE(Calm(agent).Walking());
  Step(agent, 0.1f);
  EXPECT_TRUE(Calm(agent).Walking());
}

TEST_F(ZombieCalmTest, AWalkGoesAFewMetresAheadOrTenMetresBackTowardsItsZone) {
  struct Case {
    bool outsideZone;
    Vector3 centre;
    float spread;
  };
  // Facing +z from the origin: 3 m ahead, scattered 3 m; out of the zone
  // 10 m towards its centre (+x), scattered 8 m.
  for (const Case c : {Case{false, Vector3(0, 0, 3), 3.0f}, Case{true, Vector3(10, 0, 0), 8.0f}}) {
    zrn::AIAgent& agent = Infected(Template());
    if (c.outsideZone) {
      static_cast<zrn::AIBehaviourHLZombie&>(*agent.HighLevelBehaviour()).SetSpawnZone(Vector3(100, 0, 0), 20.0f);
    }
    ASSERT_TRUE(StepUntilWalking(agent, 8.0f));
    const zrn::PathGraphAgent* const nav = NavOf(agent);
    ASSERT_NE(nav, nullptr);
    const Vector3 target = nav->TargetPosition();
    EXPECT_LE(std::fabs(target.x - c.centre.x), c.spread) << c.outsideZone;
    EXPECT_LE(std::fabs(target.z - c.centre.z), c.spread) << c.outsideZone;
  }
}

}  // namespace
}  // namespace zombie_behaviour_test
