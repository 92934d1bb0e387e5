// The pack animals' low-level behaviours: the hunt, the siege and the
// circling around a fire.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_target_system.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/fireplace_behaviour.h"
#include "ai/behaviours/hunt_behaviour.h"
#include "ai/behaviours/siege_behaviour.h"
#include "core/math/vector3.h"
#include "tests/ai/behaviours/predator_fixture.h"

namespace predator_test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The helpers below send an order and then make one step, so the behaviour they return is already
// running and has left its first state where that takes one step.
class PackBehavioursTest : public PredatorBehaviourTest {
 protected:
  // A wrong class is reported, but the cast is made all the same. The reference serves only while
  // this behaviour is the running one; an order that changes the slot ends its use.
  template <typename Behaviour>
  static Behaviour& Running(const zrn::AIAgent& agent) {
    EXPECT_EQ(agent.CurrentBehaviour()->GetFactoryEntry(), &Behaviour::FactoryEntry());
    return static_cast<Behaviour&>(*agent.CurrentBehaviour());
  }
  zrn::AIBehaviourHunt& Hunting(zrn::AIAgent& wolf, ::Entity& prey, float speed = 0.0f,
                                const Vector3& direction = {1, 0, 0}) {
    wolf.SendToHL(zrn::AIMsgStartHunting(&prey, speed, direction));
    Step(wolf, 0.1f);
    return Running<zrn::AIBehaviourHunt>(wolf);
  }
  zrn::AIBehaviourSiege& Besieging(zrn::AIAgent& wolf, ::Entity& prey, bool inner, float outerIndex = 0.0f) {
    wolf.SendToHL(zrn::AIMsgStartSiege(&prey, inner, outerIndex));
    Step(wolf, 0.1f);
    return Running<zrn::AIBehaviourSiege>(wolf);
  }
};

TEST_F(PackBehavioursTest, AHuntFollowsAtItsRadiusLookingAheadAtMostTheLeastDistance) {
  struct Case {
    float speed;
    float lookAhead;
  };
  // The look-ahead grows with the speed up to 1 m: 0.5 gives 0.5 m, but 8 gives only 1 m. For the
  // last row the wolf therefore heads for a point 10 m from (1, 0, 0), in the direction of its own
  // offset.
  for (const Case row : {Case{0.0f, 0.0f}, Case{0.5f, 0.5f}, Case{8.0f, 1.0f}}) {
    zrn::AIAgent& wolf = Wolf(WolfTemplate(), {30, 0, 0});
    ::Entity& prey = Player({0, 0, 0});
    zrn::AIBehaviourHunt& hunt = Hunting(wolf, prey, row.speed, {1, 0, 0});
    EXPECT_EQ(hunt.HuntState(), zrn::AIBehaviourHunt::kFollowing);
    const Vector3 expected = Vector3(row.lookAhead, 0, 0) + hunt.OffsetDirection() * 10.0f;
    EXPECT_NEAR(HorizontalDistance(hunt.MoveTarget(), expected), 0.0f, 1e-4f) << row.speed;
    EXPECT_NEAR(hunt.OffsetDirection().Size(), 1.0f, 1e-5f);
    Destroy(prey);
  }
}

TEST_F(PackBehavioursTest, AHuntsArrivalDistanceIsAFifthOfTheWayAndAtLeastAMetre) {
  zrn::AIAgent& wolf = Wolf(WolfTemplate(), {0, 0, 0});
  ::Entity& prey = Player({0, 0, 5});
  zrn::AIBehaviourHunt& hunt = Hunting(wolf, prey);
  struct Case {
    float away;
    float arrival;
  };
  for (const Case row : {Case{3.0f, 1.0f}, Case{20.0f, 4.0f}}) {
    // A fifth of 3 m would be 0.6 m, so the least distance of 1 m holds; a fifth of 20 m is 4 m.
    // The message repeats the speed of 0 from the start of the hunt, so no look-ahead shifts the
    // point measured from.
    StandInOf(wolf).position = hunt.FollowPoint() + Vector3(0, 0, row.away);
    // Told of a new velocity, a follower retargets at once.
    wolf.SendToHL(zrn::AIMsgSetTargetVelocity(0.0f, {1, 0, 0}));
    EXPECT_NEAR(hunt.ArrivalDistance(), row.arrival, 1e-4f) << row.away;
  }
}

TEST_F(PackBehavioursTest, AHuntStrikesWithinReachOfItsMeetingPointAndFollowsAgainOnceTheCooldownRunsOut) {
  // With a proximity range of 0 the high-level behaviour does not bite by itself, so the attack
  // and the cooldown read below come from the hunt.
  zrn::AIAgent& wolf = Wolf(WolfTemplate({.hl = "proximityAttackRange = 0;"}), {0, 0, 0});
  ::Entity& prey = Player({0, 0, 5});
  zrn::AIBehaviourHunt& hunt = Hunting(wolf, prey);
  wolf.SendToHL(zrn::AIMsgAttack());
  EXPECT_TRUE(HLOf(wolf).AttackInProgress());
  EXPECT_EQ(hunt.HuntState(), zrn::AIBehaviourHunt::kAttackRun);
  // Within twice the range of the target: in range, the meeting point set.
  Step(wolf, 0.1f);
  ASSERT_EQ(hunt.HuntState(), zrn::AIBehaviourHunt::kInRange);
  // The target itself is within reach, but the meeting point is not.
  perception_.Body(prey).velocity = {0, 0, 0};
  // The wolf is now 1.5 m from the target, but the meeting point was set while the target stood at
  // z = 5. One step moves the point to the target, and only the step after it finds the wolf
  // within reach and strikes.
  StandInOf(wolf).position = {0, 0, 1.5f};
  perception_.Body(prey).position = {0, 0, 0};
  Step(wolf, 0.1f);
  EXPECT_EQ(hunt.HuntState(), zrn::AIBehaviourHunt::kInRange) << "the meeting point moved with the target";
  Step(wolf, 0.1f);
  ASSERT_EQ(hunt.HuntState(), zrn::AIBehaviourHunt::kAttackMade);
  EXPECT_EQ(StandInOf(wolf).controller->Attack(), zrn::AIBehaviourHunt::kChargingAttack);
  EXPECT_FLOAT_EQ(HLOf(wolf).AttackCooldownLeft(), 5.0f);
  // Counted down in whole seconds the cooldown lands on 0 exactly: the hunt
  // follows again instead of waiting for ever.
  perception_.Body(prey).position = {0, 0, 40};
  // The cooldown goes from 5 to 0 in these five steps. The state is read after one more, which is
  // the step that finds the cooldown at 0.
  for (int second = 0; second < 5; ++second) Step(wolf, 1.0f);
  EXPECT_EQ(HLOf(wolf).AttackCooldownLeft(), 0.0f);
  Step(wolf, 1.0f);
  EXPECT_EQ(hunt.HuntState(), zrn::AIBehaviourHunt::kFollowing);
}

TEST_F(PackBehavioursTest, AnArcGoesAroundTheCentreInThirtyDegreeStepsToTheFarSide) {
  const Vector3 centre(10, 0, 10);
  const float radius = 4.0f;
  // Entry a quarter turn from the destination: two steps, then the end.
  const Vector3 entry = centre + Vector3(0, 0, radius);
  const Vector3 destination = centre + Vector3(-radius, 0, 0);
  // Seen from the centre the entry is at 90° and the destination at 180°. A positive direction
  // raises the angle, so the points are at 90°, 120°, 150° and 180°: four in all.
  const std::vector<Vector3> arc = zrn::ArcAround(centre, entry, destination, radius, 1.0f);
  ASSERT_EQ(arc.size(), 4u);
  for (const Vector3& point : arc) EXPECT_NEAR(HorizontalDistance(point, centre), radius, 1e-4f);
  // The last pair is left out: the end point lies at 180°, where a rounding error could make atan2
  // return minus pi instead of pi.
  for (size_t i = 1; i + 1 < arc.size(); ++i) {
    const float a = std::atan2(arc[i - 1].z - centre.z, arc[i - 1].x - centre.x);
    const float b = std::atan2(arc[i].z - centre.z, arc[i].x - centre.x);
    EXPECT_NEAR(b - a, kPi / 6.0f, 1e-4f);
  }
  // At most twelve steps, whatever the way.
  EXPECT_LE(zrn::ArcAround(centre, entry, destination, radius, -1.0f).size(), 14u);
}

TEST_F(PackBehavioursTest, ASiegesCircleIsTheOuterRadiusPlusThePlaceAndAChangeOfCircleStartsAgain) {
  zrn::AIAgent& wolf = Wolf(WolfTemplate(), {20, 0, 0});
  ::Entity& prey = Player({0, 0, 0});
  // Place 2 adds 2 m to an outer radius of 8 m, hence a circle of 10 m.
  zrn::AIBehaviourSiege& siege = Besieging(wolf, prey, false, 2.0f);
  EXPECT_TRUE(siege.Outer());
  EXPECT_FLOAT_EQ(siege.CircleRadius(), 10.0f);
  EXPECT_EQ(siege.SiegeState(), zrn::AIBehaviourSiege::kCircling);
  EXPECT_NEAR(HorizontalDistance(siege.MoveTarget(), {0, 0, 0}), 10.0f, 1e-3f)
      << "its first point is on its circle";

  // Here the place comes first and the inner flag second, the other way round from the message
  // that starts a siege. The change acts at once: the state is back at the start before any step.
  siege.HandleMessage(zrn::AIMsgChangeCircle(0.0f, true));
  EXPECT_FALSE(siege.Outer());
  // Place 0 gives 8 m. That is still the outer circle's radius, although the animal is now an
  // inner one and is sent to a place 4 m from the target.
  EXPECT_FLOAT_EQ(siege.CircleRadius(), 8.0f);
  EXPECT_EQ(siege.SiegeState(), zrn::AIBehaviourSiege::kStart);
  Step(wolf, 0.1f);
  // The inner place lies 4 m in front of the target (it faces +z).
  EXPECT_NEAR(HorizontalDistance(siege.MoveTarget(), {0, 0, 0}), 4.0f, 1e-3f);
  EXPECT_GT(siege.MoveTarget().z, 0.0f);
}

TEST_F(PackBehavioursTest, AnInnerAnimalTooCloseStepsBackAlongItsBearing) {
  zrn::AIAgent& wolf = Wolf(WolfTemplate(), {0, 0, 4});
  ::Entity& prey = Player({0, 0, 0});
  zrn::AIBehaviourSiege& siege = Besieging(wolf, prey, true);
  ASSERT_FALSE(siege.Outer());
  // It now stands (no path walked) 1.5 m off the target's right.
  wolf.RequestActivity(zrn::AIActivityIdleStand::FactoryEntry().id);
  // The step makes the stand current, so no earlier path is being walked when the wolf is moved
  // close to the target.
  Step(wolf, 0.1f);
  StandInOf(wolf).position = {1.5f, 0, 0};
  Step(wolf, 0.1f);
  // The wolf stands at 1.5 m along x and is sent out to 4 m along x. It keeps its own side and is
  // not sent to the place in front, which would be (0, 0, 4).
  EXPECT_NEAR(siege.MoveTarget().x, 4.0f, 1e-3f);
  EXPECT_NEAR(siege.MoveTarget().z, 0.0f, 1e-3f);
}

TEST_F(PackBehavioursTest, AnInnerPlaceOffTheMeshOrCutOffFromTheTargetIsNotUsed) {
  struct Case {
    const char* name;
    std::optional<Vector3> nearest;
    std::optional<Vector3> wall;
    bool reachable;
  };
  // The inner place is at (0, 0, 4). A nearest mesh point at z = 6.5 is 2.5 m away from it, too
  // far to count as that place. A wall 2.5 m from the target cuts the place off, while one only
  // 0.5 m from the target does not.
  for (const Case& row : {Case{"open", std::nullopt, std::nullopt, true},
                          Case{"off the mesh", Vector3(0, 0, 6.5f), std::nullopt, false},
                          Case{"blocked short of it", std::nullopt, Vector3(0, 0, 2.5f), false},
                          Case{"blocked beside it", std::nullopt, Vector3(0, 0, 0.5f), true}}) {
    SCOPED_TRACE(row.name);
    // Set before the siege begins, because its first step already judges whether the place can be
    // used.
    paths_.nearestOnMesh = row.nearest;
    paths_.wallAt = row.wall;
    zrn::AIAgent& wolf = Wolf(WolfTemplate(), {0, 0, 10});
    ::Entity& prey = Player({0, 0, 0});
    zrn::AIBehaviourSiege& siege = Besieging(wolf, prey, true);
    EXPECT_EQ(siege.InnerReachable(), row.reachable);
    Destroy(prey);
  }
  paths_ = {};
}

TEST_F(PackBehavioursTest, ASiegeAttackStrikesByTheTargetsHeightAndWaitsForTheCooldown) {
  struct Case {
    float overEye;
    int32_t kind;
  };
  // The same limits as for a bite at close range are tried, with a target exactly at eye height as
  // the medium case.
  for (const Case row : {Case{0.6f, zrn::AIBehaviourSiege::kAttacks.high},
                         Case{-0.3f, zrn::AIBehaviourSiege::kAttacks.low},
                         Case{0.0f, zrn::AIBehaviourSiege::kAttacks.medium}}) {
    zrn::AIAgent& wolf = Wolf(WolfTemplate({.hl = "proximityAttackRange = 0;"}), {0, 0, 8});
    ::Entity& prey = Player({0, 0, 0});
    zrn::AIBehaviourSiege& siege = Besieging(wolf, prey, true);
    const float eye = wolf.TargetSystem()->EyePosition().y;
    // Only the height changes; the target stays above the same spot, so the 8 m and 4 m below are
    // still distances along the ground.
    perception_.Body(prey).position = {0, eye + row.overEye, 0};
    wolf.SendToHL(zrn::AIMsgAttack());
    EXPECT_EQ(siege.SiegeState(), zrn::AIBehaviourSiege::kAttackRun);
    Step(wolf, 0.1f);
    EXPECT_EQ(siege.SiegeState(), zrn::AIBehaviourSiege::kAttackRun) << "8 m is beyond the attack distance";
    // 4 m is within the attack distance and 8 m was not, so the strike comes in the first step
    // after the wolf is moved.
    StandInOf(wolf).position = {0, 0, 4};
    Step(wolf, 0.1f);
    ASSERT_EQ(siege.SiegeState(), zrn::AIBehaviourSiege::kAttackMade);
    EXPECT_EQ(StandInOf(wolf).controller->Attack(), row.kind) << row.overEye;
    // Five steps use up the cooldown of 5 s, and the sixth lets the siege leave the state of the
    // attack made.
    for (int second = 0; second < 6; ++second) Step(wolf, 1.0f);
    EXPECT_NE(siege.SiegeState(), zrn::AIBehaviourSiege::kAttackMade);
    Destroy(prey);
  }
}

TEST_F(PackBehavioursTest, TheFireCircleIsTheRadiusPlusThePlaceAndTheFirstStepTurnsBack) {
  zrn::AIAgent& wolf = Wolf(WolfTemplate(), {30, 0, 0});
  ::Entity& fire = Player({0, 0, 0});
  wolf.SendToHL(zrn::AIMsgSetFireplace(&fire, 2.0f));
  Step(wolf, 0.1f);
  zrn::AIBehaviourFireplace& circling = Running<zrn::AIBehaviourFireplace>(wolf);
  // Place 2 adds 2 m to the fire's radius of 20 m.
  EXPECT_FLOAT_EQ(circling.CircleRadius(), 22.0f);
  EXPECT_EQ(circling.CirclingState(), 1);
  EXPECT_EQ(circling.CircleDirection(), 1.0f);
  // The direction is still 1 after the step that began the circling; it is this second step that
  // turns it to -1.
  Step(wolf, 0.1f);
  EXPECT_EQ(circling.CircleDirection(), -1.0f);
}

TEST_F(PackBehavioursTest, FromTheFarSideOfTheFireTheWayEntersAQuarterTurnFromTheAnimalsBearing) {
  zrn::AIAgent& wolf = Wolf(WolfTemplate(), {30, 0, 0});
  ::Entity& fire = Player({0, 0, 0});
  wolf.SendToHL(zrn::AIMsgSetFireplace(&fire, 0.0f));
  Step(wolf, 0.1f);
  zrn::AIBehaviourFireplace& circling = Running<zrn::AIBehaviourFireplace>(wolf);
  // The wolf's bearing from the fire is 0°, so an angle of pi puts its place exactly opposite, at
  // (-20, 0, 0). A straight way there would lead through the fire.
  circling.SetCircleAngle(kPi);
  const std::vector<Vector3> way = circling.ApproachPath();
  ASSERT_GE(way.size(), 2u);
  EXPECT_LE(way.size(), 12u);
  EXPECT_NEAR(way.front().x, 0.0f, 1e-3f);
  // The entry may lie on either side of the fire, at z = 20 or z = -20, so only its distance is
  // checked.
  EXPECT_NEAR(std::fabs(way.front().z), 20.0f, 1e-3f);
  EXPECT_NEAR(way.back().x, -20.0f, 1e-3f);
  // Along the circle in 36° steps after the entry.
  const float step = 20.0f * 2.0f * std::sin(kPi / 10.0f);
  for (size_t i = 1; i < way.size(); ++i) {
    EXPECT_NEAR(HorizontalDistance(way[i], {0, 0, 0}), 20.0f, 1e-3f);
    // The quarter turn is no multiple of 36°, so the first stretch may be shorter and is not
    // measured. Counted back from 180°, whole steps fall on 144° and 108°, which leaves 18° to an
    // entry at 90°.
    if (i >= 2) {
      EXPECT_NEAR(HorizontalDistance(way[i], way[i - 1]), step, 1e-3f) << i;
    }
  }
}

}  // namespace
}  // namespace predator_test
