// A light AI character's step periods by its distance to the observers,
// and the smoothed value's step limit.

#include "game/characters/light_ai/light_ai_step_periods.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace light_ai_step_periods_test {

// Checks two functions without any character: one turns a squared distance to the observers into
// step periods and an awake flag, the other limits how far a smoothed value moves. The inputs sit
// on both sides of each threshold, 75, 200, 600 and 1,000 m squared.
TEST(LightAIStepPeriodsTest, PeriodsGrowWithDistanceAndBeyondAThousandMetresItSleeps) {
  struct Case {
    float distance2;
    float simulation;
    float ai;
    bool awake;
  };
  // The next float after the limit, 1000000.0625: the limit itself is still awake, the smallest
  // step beyond it is not.
  const float justAboveLimit = std::nextafter(1000000.0f, 2000000.0f);
  const Case cases[] = {
      {0.0f, 0.1f, 0.2f, true},         {5624.9f, 0.1f, 0.2f, true},     {5625.0f, 0.2f, 0.5f, true},
      {39999.0f, 0.2f, 0.5f, true},     {40000.0f, 0.5f, 1.0f, true},    {359999.0f, 0.5f, 1.0f, true},
      {360000.0f, 1.0f, 2.0f, true},    {999999.9f, 1.0f, 2.0f, true},   {1000000.0f, 0.1f, 0.2f, true},
      {justAboveLimit, 0.1f, 0.2f, false}, {1.0e12f, 0.1f, 0.2f, false},
      {std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.2f, false},
  };
  for (const Case& c : cases) {
    const LightAIStepPeriods periods = LightAIStepPeriodsAt(c.distance2);
    EXPECT_FLOAT_EQ(periods.simulation, c.simulation) << c.distance2;
    EXPECT_FLOAT_EQ(periods.ai, c.ai) << c.distance2;
    EXPECT_EQ(periods.awake, c.awake) << c.distance2;
  }
}

TEST(LightAIStepPeriodsTest, TheSmoothedValueMovesAtMostSevenHundredthsAStep) {
  struct Case {
    float value, target, deltaT, expected;
  };
  // The move is the time step, capped at 0.07: 0.05 passes whole, 0.1 and even an infinite step
  // give 0.07.
  const Case cases[] = {
      {0.0f, 1.0f, 0.05f, 0.05f}, {0.0f, 1.0f, 0.1f, 0.07f},   {0.0f, 1.0f, 60.0f, 0.07f},
      {1.0f, 0.0f, 5.0f, 0.93f},  {0.5f, 0.5f, 1.0f, 0.5f},    {0.0f, 1.0f, std::numeric_limits<float>::infinity(), 0.07f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(LightAISmoothedStep(c.value, c.target, c.deltaT), c.expected) << c.value << " " << c.deltaT;
  }
  // A NaN target leaves the value where it was.
  EXPECT_FLOAT_EQ(LightAISmoothedStep(0.3f, std::numeric_limits<float>::quiet_NaN(), 0.1f), 0.3f);
}

}  // namespace light_ai_step_periods_test
