/*
 * Checks how a frightened animal runs, looks around and turns towards a threat. The behaviour
 * under test is placed in a hen's calm slot, so it starts with the animal and can be fetched from
 * it. The tests then feed it targets by message or threats by hearing, and step either the whole
 * agent or the behaviour alone. The order matters: a threat heard before a behaviour starts shapes
 * its first mode, while one heard later only affects its next choices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ai/agent/ai_activities.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/flee_from_targets_behaviour.h"
#include "ai/behaviours/threat_behaviours.h"
#include "tests/ai/behaviours/ambient_life_fixture.h"

namespace ambient_life_test {
namespace {

class ThreatBehaviourTest : public AmbientLifeTest {
 protected:
  // A hen whose calm slot holds the behaviour under test.
  zrn::AIAgent& Animal(const std::string& behaviour, const std::string& lines, const Vector3& at = {}) {
    return Hen(HenTemplate({.calmClass = behaviour, .calm = lines}), at);
  }
  template <typename Behaviour>
  static Behaviour& BehaviourOf(const zrn::AIAgent& agent) {
    // The cast is unchecked, so the caller must name the type that is really running, and the
    // animal must have a current behaviour.
    return static_cast<Behaviour&>(*agent.CurrentBehaviour());
  }
};

TEST_F(ThreatBehaviourTest, AFleeingAnimalRunsStraightWithin30MetresAndIn30MetreLegsFarther) {
  struct Case {
    Vector3 target;
    bool straight;
  };
  // A target 20 m away is run to directly. One 200 m away is reached in legs, so the first run
  // target lies about 30 m along x, with 10 m of tolerance for its scatter.
  for (const Case row : {Case{{20.0f, 0.0f, 0.0f}, true}, Case{{200.0f, 0.0f, 0.0f}, false}}) {
    zrn::AIAgent& animal = Animal("FleeFromTargets", "class RunMovement { maxSpeed = 10; };");
    auto& flee = BehaviourOf<zrn::AIBehaviourFleeFromTargets>(animal);
    // Stepped alone: the high-level behaviour would send targets of its own.
    flee.HandleMessage(zrn::AIMsgSetTarget(row.target));
    flee.Simulate(0.1f);
    ASSERT_TRUE(flee.Running());
    if (row.straight) {
      EXPECT_EQ(flee.RunTarget().x, row.target.x);
      EXPECT_EQ(flee.RunTarget().z, row.target.z);
    } else {
      EXPECT_NEAR(flee.RunTarget().x, 30.0f, 10.0f);
      EXPECT_NEAR(flee.RunTarget().z, 0.0f, 10.0f);
    }
    // The distance at which a run counts as arrived follows from maxSpeed in the template lines:
    // 10 gives 5.
    EXPECT_FLOAT_EQ(flee.ArrivalDistance(), 5.0f) << "half the run speed of 10 m/s";
    ASSERT_NE(NavOf(animal), nullptr);
    EXPECT_EQ(NavOf(animal)->TargetPosition().x, flee.RunTarget().x);
  }
}

TEST_F(ThreatBehaviourTest, LegsTowardsAThreatBendAsideUntilTenOfThemLeadStraightToTheTarget) {
  zrn::AIAgent& animal = Animal("FleeFromTargets", "");
  auto& flee = BehaviourOf<zrn::AIBehaviourFleeFromTargets>(animal);
  // The target lies beyond the threat.
  flee.HandleMessage(zrn::AIMsgSetTarget({100.0f, 0.0f, 0.0f}));
  // The threat is on the straight line to the target, 10 m ahead of the animal, so running at the
  // target would mean running at the threat.
  HeardThreat(animal, {10.0f, 0.0f, 0.0f});
  // Asking for the direction is not a plain read: each call counts as a new leg and may change the
  // side counter.
  const Vector3 first = flee.RunDirection();
  EXPECT_EQ(flee.SideCounter(), 1);
  // A side part near 0.99 leaves only a small part towards the target. The absolute value accepts
  // either side.
  EXPECT_NEAR(std::fabs(first.z), 0.99f, 0.02f) << "almost straight aside";
  // With the first, this makes twelve calls, yet the counter stops at its limit. The next
  // direction then ignores the threat, which keeps an animal from dodging sideways for ever.
  for (int leg = 2; leg <= 12; ++leg) flee.RunDirection();
  EXPECT_EQ(flee.SideCounter(), zrn::AIBehaviourFleeFromTargets::kMostSideLegs);
  const Vector3 tenth = flee.RunDirection();
  EXPECT_NEAR(tenth.x, 1.0f, 1e-5f) << "after ten legs the run heads for the target";

  // With the target away from the threat, a leg lowers the count by one.
  flee.HandleMessage(zrn::AIMsgSetTarget({-100.0f, 0.0f, 0.0f}));
  const Vector3 away = flee.RunDirection();
  EXPECT_EQ(flee.SideCounter(), zrn::AIBehaviourFleeFromTargets::kMostSideLegs - 1);
  EXPECT_NEAR(away.x, -1.0f, 1e-5f);
}

TEST_F(ThreatBehaviourTest, ANonSpecificThreatLooksAroundOrSniffsByItsWeightsAndTimes) {
  // A weight of zero rules a mode out, so the choice is certain despite the random draw. The time
  // is spread by 30 percent either way: a duration of 4 gives 2.8 to 5.2.
  zrn::AIAgent& looking = Animal("NonSpecificThreat", "lookWeight = 1; sniffWeight = 0; lookDuration = 4;");
  Step(looking, 0.1f);
  const auto& look = BehaviourOf<zrn::AIBehaviourNonSpecificThreat>(looking);
  EXPECT_EQ(look.ThreatMode(), zrn::AIBehaviourNonSpecificThreat::kLookAround);
  EXPECT_GE(look.ModeTimeLeft(), 0.7f * 4.0f);
  EXPECT_LE(look.ModeTimeLeft(), 1.3f * 4.0f);
  zrn::AIAgent& sniffing = Animal("NonSpecificThreat", "lookWeight = 0; sniffWeight = 3; sniffDuration = 2;");
  Step(sniffing, 0.1f);
  EXPECT_EQ(BehaviourOf<zrn::AIBehaviourNonSpecificThreat>(sniffing).ThreatMode(),
            zrn::AIBehaviourNonSpecificThreat::kSniff);
}

// The animal faces +z; the threat stands 30 or 170 degrees to its right.
TEST_F(ThreatBehaviourTest, ASpecificThreatTurnsTheBodyOnlyAsFarAsItMust) {
  struct Case {
    float degrees;
    bool turns;
  };
  // The body may stay up to 1.6 rad off the threat. At 30 degrees, about 0.52 rad, it need not
  // turn; at 170 degrees, about 2.97 rad, it turns by about 1.37.
  for (const Case row : {Case{30.0f, false}, Case{170.0f, true}}) {
    const float angle = row.degrees * std::numbers::pi_v<float> / 180.0f;
    // The animal faces +z, so the sine goes to x and the cosine to z, unlike the usual order.
    const Vector3 threat(20.0f * std::sin(angle), 0.0f, 20.0f * std::cos(angle));
    zrn::AIAgentTemplate& agentTemplate = HenTemplate({.calmClass = "SpecificThreat"});
    // Heard before the behaviour starts: the template's first behaviour is
    // started again once the threat is known.
    zrn::AIAgent& animal = Hen(agentTemplate, {});
    HeardThreat(animal, threat);
    // The behaviour is made anew from the calm slot and switched to at once, so that its start
    // already knows the threat and chooses the initial turn.
    animal.SetNextBehaviour(animal.HighLevelBehaviour()->CreateBehaviourForSlot(zrn::AINameId("Calm")));
    animal.SwitchBehaviourNow();
    const auto& specific = BehaviourOf<zrn::AIBehaviourSpecificThreat>(animal);
    EXPECT_EQ(specific.ThreatMode(), zrn::AIBehaviourSpecificThreat::kInitialTurn);
    Step(animal, 0.01f);
    const auto* const stand = dynamic_cast<const zrn::AIActivityIdleStand*>(animal.CurrentActivity());
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->LookAtEnabled(), row.turns) << row.degrees;
    if (!row.turns) continue;
    // The new facing leaves the threat 1.6 rad off.
    const Vector3 facing = stand->LookAtPoint() - animal.GetPosition();
    // The angle comes from the dot product over both lengths in the ground plane; height plays no
    // part.
    const float off = std::acos((facing.x * threat.x + facing.z * threat.z) /
                                (std::hypot(facing.x, facing.z) * std::hypot(threat.x, threat.z)));
    EXPECT_NEAR(off, 1.6f, 1e-3f);
  }
}

TEST_F(ThreatBehaviourTest, ASpecificThreatWithNothingPerceivedStartsWatchingOrStayingPut) {
  zrn::AIAgent& animal = Animal("SpecificThreat", "lookWeight = 0; walkWeight = 1;");
  const auto& specific = BehaviourOf<zrn::AIBehaviourSpecificThreat>(animal);
  // The weights leave stepping closer as the one choice, but no threat was heard. The mode is
  // therefore set while no path activity may start; having no activity at all passes too.
  EXPECT_EQ(specific.ThreatMode(), zrn::AIBehaviourSpecificThreat::kStepCloser);
  Step(animal, 0.1f);
  EXPECT_FALSE(animal.CurrentActivity() != nullptr &&
               animal.CurrentActivity()->GetFactoryEntry() == &zrn::AIActivityPath::FactoryEntry())
      << "no threat to step towards";
}

}  // namespace
}  // namespace ambient_life_test
