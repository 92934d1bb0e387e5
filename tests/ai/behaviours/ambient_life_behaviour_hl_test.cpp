#include "ai/behaviours/ambient_life_behaviour_hl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_group.h"
#include "ai/behaviours/ambient_life_calm_behaviour.h"
#include "ai/behaviours/go_to_target_behaviour.h"
#include "tests/ai/behaviours/ambient_life_fixture.h"

namespace ambient_life_test {
namespace {

// The zone is held by reference count, so it can be handed on in a message without the test
// keeping it.
Ref<Territory::Zone> ZoneAt(const Vector3& centre, float radius) {
  Ref<Territory::Zone> zone(new Territory::Zone);
  zone->centre = centre;
  zone->radius = radius;
  return zone;
}

class AmbientLifeHLTest : public AmbientLifeTest {
 protected:
  // The cast holds for agents made from hen templates, whose high-level behaviour is this class.
  zrn::AIBehaviourHLAmbientLife& HLOf(const zrn::AIAgent& agent) {
    return static_cast<zrn::AIBehaviourHLAmbientLife&>(*agent.HighLevelBehaviour());
  }
  // Into "Alerted" at the next step.
  void Alert(zrn::AIAgent& agent) { HLOf(agent).AlertSystem().AddAlert(25.0f); }
  void SetZone(zrn::AIAgent& agent, const Ref<Territory::Zone>& zone) {
    agent.SendToHL(zrn::AIBehaviourHLAmbientLife::AIMsgSetZone(zone));
  }
  // The step after the one that chose a target, once the time to follow it
  // passed.
  void StepPastUpdateDelta(zrn::AIAgent& agent) { Step(agent, 3.5f); }
};

TEST_F(AmbientLifeHLTest, ATemplateWithoutAnAlertSystemIsRefused) {
  const zrn::AIAgentTemplate& refused = HenTemplate({.alertSystem = false});
  // A refused template is still returned, with its reasons in errors, so the list is checked
  // before its front is read.
  ASSERT_FALSE(refused.errors.empty());
  EXPECT_NE(refused.errors.front().find("Missing 'AlertSystem'"), std::string::npos) << refused.errors.front();
}

TEST_F(AmbientLifeHLTest, CalmTargetsAreWalkablePointsOfTheZoneAndANewZoneClearsTheTarget) {
  zrn::AIAgent& hen = Hen(HenTemplate(), {100.0f, 0.0f, 100.0f});
  zrn::AIBehaviourHLAmbientLife& hl = HLOf(hen);
  EXPECT_EQ(hl.StateIndex(), 0);
  ASSERT_NE(hen.CurrentBehaviour(), nullptr);
  EXPECT_EQ(hen.CurrentBehaviour()->GetFactoryEntry(), &zrn::AIBehaviourAmbientLifeCalm::FactoryEntry());

  // The zone begins 12 m from the hen, so a target within 8 m of this centre was drawn from the
  // zone and not around the animal.
  const Vector3 first(100.0f, 0.0f, 120.0f);
  SetZone(hen, ZoneAt(first, 8.0f));
  Step(hen, 0.1f);
  ASSERT_TRUE(hl.HasTarget());
  EXPECT_LE(std::fabs(hl.Target().x - first.x), 8.0f);
  EXPECT_LE(std::fabs(hl.Target().z - first.z), 8.0f);
  const auto& calm = static_cast<const zrn::AIBehaviourAmbientLifeCalm&>(*hen.CurrentBehaviour());
  EXPECT_EQ(calm.Target().x, hl.Target().x) << "the target goes to the low-level behaviour";

  // Not yet there: the target is kept.
  const Vector3 kept = hl.Target();
  Step(hen, 0.1f);
  EXPECT_EQ(hl.Target().x, kept.x);

  const Vector3 second(-300.0f, 0.0f, 40.0f);
  SetZone(hen, ZoneAt(second, 5.0f));
  // The message itself clears the target, before any step. The next step then draws one from the
  // new zone.
  EXPECT_FALSE(hl.HasTarget());
  Step(hen, 0.1f);
  ASSERT_TRUE(hl.HasTarget());
  EXPECT_LE(std::fabs(hl.Target().x - second.x), 5.0f);
  EXPECT_LE(std::fabs(hl.Target().z - second.z), 5.0f);
}

TEST_F(AmbientLifeHLTest, AWalkThatArrivesGetsANewCalmTargetAndOneUnderWayKeepsItsTarget) {
  HenLines walker;
  // With walking as the one positive weight the calm behaviour cannot idle, so a path activity is
  // sure to run.
  walker.calm = "walkWeight = 1; idle1Weight = 0; idle2Weight = 0; idle3Weight = 0;";
  zrn::AIAgent& hen = Hen(HenTemplate(walker), {100.0f, 0.0f, 100.0f});
  zrn::AIBehaviourHLAmbientLife& hl = HLOf(hen);
  const Vector3 centre(100.0f, 0.0f, 120.0f);
  SetZone(hen, ZoneAt(centre, 8.0f));
  Step(hen, 0.1f);
  Step(hen, 0.1f);
  const zrn::AIActivity* const walk = hen.CurrentActivity();
  ASSERT_NE(walk, nullptr);
  ASSERT_EQ(walk->GetFactoryEntry(), &zrn::AIActivityPath::FactoryEntry());
  ASSERT_TRUE(hl.HasTarget());
  const Vector3 walkingTo = hl.Target();
  Step(hen, 0.1f);
  EXPECT_EQ(hl.Target().x, walkingTo.x) << "under way";
  EXPECT_EQ(hl.Target().z, walkingTo.z) << "under way";

  zrn::PathGraphAgent* const nav = NavOf(hen);
  ASSERT_NE(nav, nullptr);
  // Fires the path agent's arrival event by hand, without moving the hen.
  nav->OnArrived().Fire(*nav);
  Step(hen, 0.1f);
  // One changed coordinate is enough, as a random point may share the other with the old target.
  EXPECT_TRUE(hl.Target().x != walkingTo.x || hl.Target().z != walkingTo.z) << "arrived: a new target";
  EXPECT_LE(std::fabs(hl.Target().x - centre.x), 8.0f);
  EXPECT_LE(std::fabs(hl.Target().z - centre.z), 8.0f);
}

TEST_F(AmbientLifeHLTest, WithoutAZoneCalmTargetsAreDrawnAroundTheAnimal) {
  // The path length of 4 bounds the draw: x lies within 26 to 34 and z within -34 to -26.
  zrn::AIAgent& hen = Hen(HenTemplate({.hl = "agentPathLength = 4;"}), {30.0f, 0.0f, -30.0f});
  Step(hen, 0.1f);
  const zrn::AIBehaviourHLAmbientLife& hl = HLOf(hen);
  ASSERT_TRUE(hl.HasTarget());
  EXPECT_LE(std::fabs(hl.Target().x - 30.0f), 4.0f);
  EXPECT_LE(std::fabs(hl.Target().z + 30.0f), 4.0f);
}

TEST_F(AmbientLifeHLTest, AnAlertedAnimalFleesStraightAwayFromWhatItHeard) {
  const Vector3 at(0.0f, 0.0f, 0.0f);
  zrn::AIAgent& hen = Hen(HenTemplate(), at);
  // The threat is 5 m to the west, so flight goes east for the path length of 10 m and ends at x =
  // 10.
  HeardThreat(hen, {-5.0f, 0.0f, 0.0f});
  Alert(hen);
  Step(hen, 0.1f);
  zrn::AIBehaviourHLAmbientLife& hl = HLOf(hen);
  ASSERT_EQ(hl.StateIndex(), 2);
  ASSERT_NE(hen.CurrentBehaviour(), nullptr);
  EXPECT_EQ(hen.CurrentBehaviour()->GetFactoryEntry(), &zrn::AIBehaviourGoToTarget::FactoryEntry());
  ASSERT_TRUE(hl.HasTarget());
  EXPECT_NEAR(hl.Target().x, 10.0f, 1e-4f);
  EXPECT_NEAR(hl.Target().z, 0.0f, 1e-4f);
  const auto& goTo = static_cast<const zrn::AIBehaviourGoToTarget&>(*hen.CurrentBehaviour());
  EXPECT_TRUE(goTo.Going()) << "the behaviour taking over was given the target";
}

TEST_F(AmbientLifeHLTest, AnAlertedTargetIsKeptUntilItsTimeRunsOutWhileThePathIsSearched) {
  zrn::AIAgent& hen = Hen(HenTemplate(), {});
  HeardThreat(hen, {-5.0f, 0.0f, 0.0f});
  Alert(hen);
  Step(hen, 0.1f);
  zrn::AIBehaviourHLAmbientLife& hl = HLOf(hen);
  ASSERT_TRUE(hl.HasTarget());
  // Choosing a flight target casts a ray, so an unchanged count shows that no new one was chosen.
  const int raysBefore = mesh_.rays;
  // The path agent still waits for its path: nothing new before 3 s.
  for (int i = 0; i < 20; ++i) Step(hen, 0.1f);
  EXPECT_EQ(mesh_.rays, raysBefore);
  // The loop took 2 s, and these 1.5 s bring the total to 3.5 s, past the 3 s limit.
  Step(hen, 1.5f);
  EXPECT_EQ(mesh_.rays, raysBefore + 1) << "past agentPathUpdateDelta a new flight target";
}

// No threat is known: the first flight targets are the animal's own place,
// and a ray blocked at once is shorter than agentPathMinLength.
TEST_F(AmbientLifeHLTest, TwoShortBlockedRaysTurnFlightToRandomDirectionsAndALongerOneBack) {
  const Vector3 at(50.0f, 0.0f, 50.0f);
  zrn::AIAgent& hen = Hen(HenTemplate(), at);
  zrn::AIBehaviourHLAmbientLife& hl = HLOf(hen);
  // A wall at the animal's own place gives a ray of length 0. The first such ray leaves the mode
  // as it is and the second changes it to random.
  mesh_.wallAt = at;
  Alert(hen);
  Step(hen, 0.1f);
  EXPECT_EQ(hl.AwayMode(), zrn::AIBehaviourHLAmbientLife::kAwayFar);
  StepPastUpdateDelta(hen);
  EXPECT_EQ(hl.AwayMode(), zrn::AIBehaviourHLAmbientLife::kAwayRandom);

  // With the wall gone the rays run their full 10 m. Four flights in a row show that success alone
  // does not end the random mode.
  mesh_.wallAt.reset();
  for (int flight = 0; flight < 4; ++flight) {
    StepPastUpdateDelta(hen);
    EXPECT_NEAR(HorizontalDistance(hl.Target(), at), 10.0f, 1e-3f)
        << "a random direction of agentPathLength";
    EXPECT_EQ(hl.AwayMode(), zrn::AIBehaviourHLAmbientLife::kAwayRandom) << "rays that get through change nothing";
  }

  // A hit 3 m out is blocked too, but long enough to count as a way out, so the mode goes back to
  // straight. The hit point becomes the target, at x = 50 + 3 = 53.
  mesh_.wallAt = at + Vector3(3.0f, 0.0f, 0.0f);
  StepPastUpdateDelta(hen);
  EXPECT_EQ(hl.AwayMode(), zrn::AIBehaviourHLAmbientLife::kAwayStraight);
  EXPECT_NEAR(hl.Target().x, at.x + 3.0f, 1e-4f) << "the flight stops at the wall";
}

TEST_F(AmbientLifeHLTest, FlightStaysInTheZoneAndRunsAlongItsEdgeWhenTheEdgeIsAtHand) {
  const Vector3 centre(0.0f, 0.0f, 0.0f);
  // Fleeing east from the middle: cut back to the edge 6 m out.
  {
    zrn::AIAgent& hen = Hen(HenTemplate(), centre);
    SetZone(hen, ZoneAt(centre, 6.0f));
    HeardThreat(hen, {-5.0f, 0.0f, 0.0f});
    Alert(hen);
    Step(hen, 0.1f);
    const zrn::AIBehaviourHLAmbientLife& hl = HLOf(hen);
    // Ten metres east would be x = 10, outside the zone of radius 6, so the target is pulled back
    // to x = 6.
    EXPECT_NEAR(hl.Target().x, 6.0f, 1e-4f);
    EXPECT_NEAR(hl.Target().z, 0.0f, 1e-4f);
  }
  // Standing on the east edge, fleeing east: the clamped point is under the
  // animal's feet, so it runs a quarter turn aside, onto the edge.
  {
    // Half a metre inside the edge: the point straight ahead, clamped to x = 6, would be only 0.5
    // m away.
    const Vector3 edge(5.5f, 0.0f, 0.0f);
    zrn::AIAgent& hen = Hen(HenTemplate(), edge);
    SetZone(hen, ZoneAt(centre, 6.0f));
    HeardThreat(hen, {0.0f, 0.0f, 0.0f});
    Alert(hen);
    Step(hen, 0.1f);
    const zrn::AIBehaviourHLAmbientLife& hl = HLOf(hen);
    EXPECT_NEAR(HorizontalDistance(hl.Target(), centre), 6.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(hl.AwayDirection().z), 1.0f, 1e-4f) << "turned north or south";
    EXPECT_NEAR(hl.AwayDirection().x, 0.0f, 1e-4f);
    // Rules out the clamped point straight ahead, which also lies on the edge but has z = 0.
    EXPECT_GT(std::fabs(hl.Target().z), 1.0f);
  }
}

TEST_F(AmbientLifeHLTest, DamageRaisesTheAlert) {
  zrn::AIAgent& hen = Hen(HenTemplate(), {});
  // The damage adds the alert at once, and the state follows in the next step.
  hen.HighLevelBehaviour()->OnDamage(0.01f, nullptr);
  Step(hen, 0.1f);
  EXPECT_EQ(HLOf(hen).StateIndex(), 2) << "0.01 damage is 20 alert: past the second level";
}

}  // namespace
}  // namespace ambient_life_test
