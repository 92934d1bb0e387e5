/*
 * Feeds small config texts to LoadMovementParams and compares the resulting record with literal
 * values. The expectations separate three sources of a value: the key itself, the default used
 * when the block lacks the key, and the record's own initial value, which survives when the block
 * is missing. A named path filter is looked up in a PathGraphFilters table that the caller may
 * leave null.
 */
#include "ai/agent/ai_movement_params.h"

#include <gtest/gtest.h>

#include <limits>

#include "navmesh/path_graph_filters.h"
#include "tests/ai/agent/ai_agent_fixture.h"

namespace {

class AIMovementParamsTest : public ai_agent_test::AiAgentFixture {
 protected:
  // The block "Move" of a behaviour class holding the lines.
  zrn::AIMovementParams Read(const std::string& lines, const zrn::PathGraphFilters* filters = nullptr) {
    // The lines go in as they stand, so each assignment in them needs its own semicolon.
    const ParamEntry& root = Parse("class Behaviour { class Move { " + lines + " }; };");
    zrn::AIMovementParams params;
    zrn::LoadMovementParams(params, *root.FindEntry("Behaviour"), "Move", filters);
    return params;
  }
};

TEST_F(AIMovementParamsTest, AnEmptyBlockTakesTheDefaultsAndAMissingBlockKeepsTheRecord) {
  const zrn::AIMovementParams empty = Read("");
  EXPECT_EQ(empty.maxSpeed, 3.0f);
  EXPECT_EQ(empty.optimalSpeed, 3.0f);
  EXPECT_EQ(empty.slowRadius, 0.0f);
  EXPECT_EQ(empty.stopRadius, 1.0f);
  EXPECT_EQ(empty.goalSpeed, 3.0f);
  EXPECT_EQ(empty.waypointRadius, 1.0f);
  // The default turn rate is half a turn per second, 180 degrees held as radians.
  EXPECT_NEAR(empty.maxAngleSpeed, 3.1415927f, 1e-5f);
  EXPECT_EQ(empty.optimalSpeedRange, std::numeric_limits<float>::max());
  EXPECT_TRUE(empty.UseStartAnimation() && empty.SlowToTurn() && empty.SmoothAcceleration());
  EXPECT_EQ(empty.pathFilter.excludeFlags, 0x8FB2);
  EXPECT_EQ(empty.pathFilter.includeFlags, 0xFFFF);

  // There is a behaviour class but no "Move" in it, so nothing is written: maxSpeed keeps the 7
  // set here, and slowRadius stays at the record's 1 where an empty block would give 0.
  const ParamEntry& root = Parse("class Behaviour { class Other { maxSpeed = 9; }; };");
  zrn::AIMovementParams kept;
  kept.maxSpeed = 7.0f;
  zrn::LoadMovementParams(kept, *root.FindEntry("Behaviour"), "Move", nullptr);
  EXPECT_EQ(kept.maxSpeed, 7.0f);
  EXPECT_EQ(kept.slowRadius, 1.0f);
  EXPECT_EQ(kept.pathFilter.excludeFlags, 0x8002);
}

TEST_F(AIMovementParamsTest, DefaultsFollowTheKeysTheyDependOn) {
  struct Case {
    const char* lines;
    float stopRadius;
    float goalSpeed;
    float waypointRadius;
    float optimalSpeed;
  };
  // Defaults chain from key to key. With only maxSpeed = 5 and goalRadius = 3, optimalSpeed
  // follows maxSpeed and goalSpeed follows optimalSpeed, both 5, while stopRadius and
  // waypointRadius take the 3. The last case shows that goalSpeed follows optimalSpeed (2) and not
  // maxSpeed (5).
  const Case cases[] = {
      // A stop radius means standing at the goal: its goal speed is ignored.
      {"stopRadius = 2.5; goalSpeed = 4;", 2.5f, 0.0f, 2.5f, 3.0f},
      {"goalRadius = 2; goalSpeed = 1.5;", 2.0f, 1.5f, 2.0f, 3.0f},
      {"maxSpeed = 5; goalRadius = 3;", 3.0f, 5.0f, 3.0f, 5.0f},
      {"maxSpeed = 5; optimalSpeed = 2; waypointRadius = 0.25;", 1.0f, 2.0f, 0.25f, 2.0f},
  };
  for (const Case& c : cases) {
    const zrn::AIMovementParams params = Read(c.lines);
    EXPECT_EQ(params.stopRadius, c.stopRadius) << c.lines;
    EXPECT_EQ(params.goalSpeed, c.goalSpeed) << c.lines;
    EXPECT_EQ(params.waypointRadius, c.waypointRadius) << c.lines;
    EXPECT_EQ(params.optimalSpeed, c.optimalSpeed) << c.lines;
  }
  // maxSpeedRange also serves as the default of optimalSpeedRange, which is unlimited when neither
  // is given.
  const zrn::AIMovementParams ranges = Read("maxSpeedRange = 20;");
  EXPECT_EQ(ranges.optimalSpeedRange, 20.0f);
}

TEST_F(AIMovementParamsTest, TurnRateIsReadInDegreesAndFlagsAsBooleans) {
  // A number and a word both work as a flag, and the flag left out stays on. 90 degrees become pi
  // / 2 = 1.5708.
  const zrn::AIMovementParams params = Read("maxAngleSpeed = 90; slowToTurn = 0; smoothAcceleration = false;");
  EXPECT_NEAR(params.maxAngleSpeed, 1.5708f, 1e-4f);
  EXPECT_TRUE(params.UseStartAnimation());
  EXPECT_FALSE(params.SlowToTurn());
  EXPECT_FALSE(params.SmoothAcceleration());
}

TEST_F(AIMovementParamsTest, ANamedFilterIsCopiedWholeAndAnUnknownOneLeavesTheRecordsFilter) {
  zrn::PathGraphFilters filters;
  zrn::PathGraphFilter infected;
  infected.includeFlags = 0x0009;
  infected.excludeFlags = 0x0400;
  // A cost is changed too, so that copying only the two flag words would not pass.
  infected.costs[1] = 2.5f;
  ASSERT_TRUE(filters.Add("Infected", infected));

  const zrn::AIMovementParams named = Read("pathFilter = \"Infected\";", &filters);
  EXPECT_EQ(named.pathFilter.includeFlags, 0x0009);
  EXPECT_EQ(named.pathFilter.excludeFlags, 0x0400);
  EXPECT_EQ(named.pathFilter.costs[1], 2.5f);

  // Not the default filter's 0x8FB2: the record's own filter stays.
  EXPECT_EQ(Read("pathFilter = \"Missing\";", &filters).pathFilter.excludeFlags, 0x8002);
  // With no filter table the name cannot be found, and the result is the same as for an unknown
  // name.
  EXPECT_EQ(Read("pathFilter = \"Infected\";").pathFilter.excludeFlags, 0x8002);
}

}  // namespace
