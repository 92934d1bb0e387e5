// The measures a character's steps are judged by: the depth of its worst
// contact group, the bounded push-out, the transform check, the impact
// damage of a fall, the free-fall clock and the walk speed factor.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/characters/simulation/man_fall_rules.h"
#include "game/characters/simulation/man_potential_state.h"

namespace man_simulation_rules_test {
namespace {

TEST(ManPenetration, TheResultIsTheLargestOfTheGroupsSmallestDepths) {
  const int a = 0;
  const int b = 0;
  EXPECT_EQ(PenetrationOfGroups({}), 0.0f);
  const std::vector<ManContact> twoGroups = {
      {&a, 0, 0.3f}, {&a, 0, 0.2f}, {&b, 0, 0.05f}, {&b, 0, 0.4f}};
  EXPECT_FLOAT_EQ(PenetrationOfGroups(twoGroups), 0.2f);
  // Another component of the same object is a group of its own.
  const std::vector<ManContact> components = {{&a, 0, 0.1f}, {&a, 1, 0.7f}};
  EXPECT_FLOAT_EQ(PenetrationOfGroups(components), 0.7f);
}

TEST(ManPushOutSearch, TheShortestMoveOutOfOnePlaneOfEveryGroupIsFound) {
  struct Case {
    const char* name;
    std::vector<PushOutPlane> planes;
    std::vector<int32_t> groupStarts;
    int32_t budget;
    Vector3 push;
  };
  const Vector3 x(1, 0, 0);
  const Vector3 z(0, 0, 1);
  const Case cases[] = {
      {"a corner", {{x, 0.3f}, {z, 0.2f}}, {0, 1, 2}, 100, Vector3(0.3f, 0, 0.2f)},
      {"the nearer face of one box", {{x, 0.5f}, {x * -1.0f, 0.2f}}, {0, 2}, 100, Vector3(-0.2f, 0, 0)},
      {"a group the first move already clears", {{x, 0.3f}, {x, 0.1f}}, {0, 1, 2}, 100, Vector3(0.3f, 0, 0)},
      {"opposite walls", {{x, 0.3f}, {x * -1.0f, 0.3f}}, {0, 1, 2}, 100, Vector3()},
      {"a search past its budget", {{x, 0.3f}, {z, 0.2f}}, {0, 1, 2}, 1, Vector3()},
  };
  for (const Case& c : cases) {
    const Vector3 push = FindShortestPushOut(c.planes, c.groupStarts, c.budget);
    EXPECT_NEAR(push.x, c.push.x, 1e-6f) << c.name;
    EXPECT_NEAR(push.y, c.push.y, 1e-6f) << c.name;
    EXPECT_NEAR(push.z, c.push.z, 1e-6f) << c.name;
  }
}

TEST(ManPushOut, OneRepairIsBoundedByTheSpeedAlongIt) {
  struct Case {
    Vector3 speed;
    float length;
  };
  // A push-out of 3 m up the x axis in a step of 0.1 s.
  const Case cases[] = {
      {Vector3(2, 0, 0), 1.4f},   // along it: (15 - 1) x 0.1
      {Vector3(12, 0, 0), 0.5f},  // fast along it: (15 - 10) x 0.1
      {Vector3(-2, 0, 0), 1.6f},  // against it: 16 x the step
      {Vector3(-12, 0, 0), 2.5f},  // fast against it: 25 x the step
      {Vector3(), 1.5f},          // standing: 15 x the step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed.x);
    const Vector3 limited = LimitPushOut(Vector3(3, 0, 0), c.speed, 0.1f);
    EXPECT_NEAR(limited.x, c.length, 0.01f);
    EXPECT_EQ(limited.y, 0.0f);
  }
  EXPECT_EQ(LimitPushOut(Vector3(0.2f, 0, 0), Vector3(12, 0, 0), 0.1f).x, 0.2f) << "a short push stays";
}

TEST(ManTransform, TheFirstFaultInTestingOrderIsNamed) {
  const float inf = std::numeric_limits<float>::infinity();
  Matrix4 sane = kIdentityMatrix4;
  sane.position = Vector3(10, 2, 30);
  EXPECT_EQ(ManTransformFault(sane), nullptr);

  struct Case {
    int column;
    Vector3 value;
    bool position;
    const char* fault;
  };
  const Case cases[] = {
      {0, Vector3(), false, "DirectionAside zero"},
      {1, Vector3(0.05f, 0, 0), false, "DirectionUp zero"},
      {2, Vector3(), false, "Direction zero"},
      {0, Vector3(inf, 0, 0), false, "DirectionAside inf"},
      {2, Vector3(0, 0, inf), false, "Direction inf"},
      {0, Vector3(1, 0, 0), true, "Position inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Matrix4 frame = sane;
    if (c.position) {
      frame.position.x = inf;
    } else {
      frame.orientation.SetColumn(c.column, c.value);
    }
    const char* const fault = ManTransformFault(frame);
    ASSERT_NE(fault, nullptr);
    EXPECT_STREQ(fault, c.fault);
  }
  Matrix4 both = sane;
  both.orientation.SetColumn(0, Vector3());
  both.position.x = inf;
  EXPECT_STREQ(ManTransformFault(both), "DirectionAside zero") << "a zero aside is found before the position";
}

TEST(ManFallDamage, ImpactsAboveTheirThresholdsScaleWithArmor) {
  const Vector3 up(0, 1, 0);
  struct Case {
    Vector3 speed;
    float armor;
    float vertical;
    float sliding;
  };
  const Case cases[] = {
      {Vector3(0, -9, 0), 1.0f, 1.8f, 0.0f},   // (9 - 7) x 0.3 x 3
      {Vector3(0, -9, 0), 2.0f, 3.6f, 0.0f},
      {Vector3(0, -6.9f, 0), 1.0f, 0.0f, 0.0f},
      {Vector3(12, 0, 0), 1.0f, 0.0f, 0.9f},   // (12 - 10) x 0.15 x 3
      {Vector3(9.9f, 0, 0), 1.0f, 0.0f, 0.0f},
      {Vector3(0, 9, 0), 1.0f, 0.0f, 0.0f},    // moving away from the ground
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed.x << "," << c.speed.y << " armor " << c.armor);
    const GroundImpactDamage damage = GroundImpactOf(c.speed, up, c.armor);
    EXPECT_NEAR(damage.vertical, c.vertical, 1e-5f);
    EXPECT_NEAR(damage.sliding, c.sliding, 1e-5f);
  }
  EXPECT_NEAR(WaterImpactOf(Vector3(0, -25, 0), 1.0f), 1.5f, 1e-5f);
  EXPECT_EQ(WaterImpactOf(Vector3(0, -19, 0), 1.0f), 0.0f);
}

TEST(ManFreeFallClock, LandingWithinTheWindowEndsTheFallAtOnce) {
  float time = 0.3f;
  float mark = 1.0f;
  EXPECT_TRUE(AdvanceFreeFallClock(time, mark, true, 0.1f));
  EXPECT_EQ(time, 0.0f);
  EXPECT_EQ(mark, 0.0f);

  time = 0.55f;
  mark = 2.0f;
  EXPECT_FALSE(AdvanceFreeFallClock(time, mark, true, 0.1f)) << "past 0.6 s the fall runs its course";
  EXPECT_NEAR(time, 0.65f, 1e-6f);
  EXPECT_EQ(mark, 2.0f);

  time = 0.1f;
  EXPECT_FALSE(AdvanceFreeFallClock(time, mark, false, 0.1f));
  EXPECT_NEAR(time, 0.2f, 1e-6f);
}

TEST(ManFreeFallGravity, APushOutStraightUpCancelsTheGravityOfTheFallItUndoes) {
  struct Case {
    float pushUp;
    float fallen;
    float fraction;
  };
  const Case cases[] = {
      {0.0f, 0.3f, 1.0f},     // nothing holds the body up
      {0.1f, 0.1f, 0.5f},     // half of the fall undone
      {0.1f, -0.1f, 0.0f},    // the push and the rise cancel
      {0.2f, -0.05f, 0.0f},   // pushed up beyond where it stood
      {-0.1f, 0.3f, 1.0f},    // pushed down: at most all of it
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(GravityFractionOf(c.pushUp, c.fallen), c.fraction, 1e-6f) << c.pushUp << " " << c.fallen;
  }
}

TEST(ManMoveSpeed, TheWantedSpeedIsLimitedByTirednessAndTheFactorByTheMove) {
  EXPECT_FLOAT_EQ(MaxWantedSpeed(0.0f), 7.2f);
  EXPECT_FLOAT_EQ(MaxWantedSpeed(1.0f), 4.9f);
  struct Case {
    float walk, side, tired, forward, sideSpeed, minFactor, maxFactor, factor;
  };
  const Case cases[] = {
      {3, 0, 0, 1.5f, 0, 0, 10, 2.0f},
      {20, 0, 1, 4.9f, 0, 0, 10, 1.0f},   // fully tired: 4.9 m/s at most
      {20, 0, 0, 3.6f, 0, 0, 10, 2.0f},   // rested: 7.2 m/s at most
      {3, 4, 0, 2.5f, 0, 0, 10, 2.0f},    // forward and sideways together
      {3, 0, 0, 0, 0, 0, 10, 1.0f},       // a move without speed
      {3, 0, 0, 0, 0, 1.5f, 10, 1.5f},    // then raised to the minimum
      {3, 0, 0, 1, 0, 0, 2, 2.0f},        // and lowered to the maximum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.walk << "," << c.side << " tired " << c.tired);
    EXPECT_NEAR(MoveSpeedFactor(c.walk, c.side, c.tired, c.forward, c.sideSpeed, c.minFactor, c.maxFactor),
                c.factor, 1e-4f);
  }
}

TEST(ManMoveSpeed, ARangeBoundAboveAHundredIsBad) {
  EXPECT_FALSE(SpeedRangeIsBad(-100, 100, 0, 1));
  EXPECT_TRUE(SpeedRangeIsBad(0, 100.5f, 0, 1));
  EXPECT_TRUE(SpeedRangeIsBad(0, 1, -100.5f, 1));
  EXPECT_TRUE(SpeedRangeIsBad(0, std::nanf(""), 0, 1));
}

}  // namespace
}  // namespace man_simulation_rules_test

namespace man_simulation_rules_test {
namespace {

TEST(ManDrowning, DeepWaterDamagesByDepthAboveTheBodysThreshold) {
  struct Case {
    float depth;
    bool lying;
    float damage;
  };
  const Case cases[] = {
      {1.5f, false, 0.05f * 0.1f * 0.6f},  // 2 x (1.5 - 1.2)
      {1.2f, false, 0.0f},
      {0.9f, true, 0.05f * 0.1f * 0.6f},   // lying, the threshold is 0.6 m
      {0.6f, true, 0.0f},
      {5.0f, false, 0.05f * 0.1f * 2.0f},  // at most 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << (c.lying ? " lying" : ""));
    EXPECT_NEAR(DrowningDamageOf(c.depth, c.lying, 0.1f), c.damage, 1e-7f);
  }
}

}  // namespace
}  // namespace man_simulation_rules_test
