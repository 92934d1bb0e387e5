/*
 * Checks how far and how strongly a target system sees, for infected and for animals. Most tests
 * place a fake body around an eye at the origin that looks along +z, describe it through the
 * perception fixture into a target record, and ask the target system directly for range and
 * strength. One test lets the agent step instead, so that the target is found and rated on the
 * normal path. Fog, rain and night are shared fields of the fixture and stay as set until a test
 * changes them.
 */
#include "ai/behaviours/ai_target_system_vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/ai/agent/ai_perception_fixture.h"

namespace {

using ai_perception_test::FakeBody;

// Radians in one degree.
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// The angle is measured from +z towards +x, so 0 degrees is straight ahead, 90 is to the side at
// +x and 180 is behind the eye.
Vector3 Ahead(float distance, float degreesOff) {
  return {distance * std::sin(degreesOff * kDegree), 0.0f, distance * std::cos(degreesOff * kDegree)};
}

class AIVisionTest : public ai_perception_test::PerceptionFixture {
 protected:
  // An agent at the origin looking along +z whose eye is at the origin.
  zrn::AITargetSystem& Sight(const std::string& targetClass, const std::string& lines = "") {
    // The running number gives each template its own name, so a test can load several with
    // different lines.
    zrn::AIAgent& agent = Agent(TemplateWith("Watcher" + std::to_string(++made_), targetClass, lines));
    return *agent.TargetSystem();
  }
  // Rates the record without asking for the range first, which is why a body behind the eye can
  // have range 0 and still strength 1.
  float Strength(const zrn::AITargetSystem& sight, const FakeBody& body) {
    zrn::AITargetRecord record;
    record.entity = &perception_.Make(body);
    record.view = perception_.Describe(*record.entity);
    return sight.CalcVisionStrength(record);
  }
  // The sight pass's shortcut against the range, at distances either side
  // of each of the two cones' ranges.
  void ExpectRangeTestAgreesWithRange(const zrn::AITargetSystem& sight, const FakeBody& body, const char* what) {
    zrn::AITargetRecord record;
    record.entity = &perception_.Make(body);
    record.view = perception_.Describe(*record.entity);
    const float range = sight.GetVisionRange(record, {}, {0, 0, 1});
    for (const float distance : {10.0f, 49.0f, 51.0f, 149.0f, 151.0f}) {
      // InVisionRange takes the squared distance, while GetVisionRange answers in plain metres.
      // With a range of 50 just 10 and 49 are inside; with a range of 0 none of the five is.
      EXPECT_EQ(sight.InVisionRange(record, {}, {0, 0, 1}, distance * distance), distance < range)
          << what << " at " << distance;
    }
  }
  float Range(const zrn::AITargetSystem& sight, const FakeBody& body) {
    zrn::AITargetRecord record;
    record.entity = &perception_.Make(body);
    record.view = perception_.Describe(*record.entity);
    return sight.GetVisionRange(record, {}, {0, 0, 1});
  }
  int made_ = 0;
};

// The rows change one thing at a time against two plain cases, strength 0.6 at 120 m and 1.0 at 20
// m. A crouched person at 120 m thus gives 0.6 * 0.6 = 0.36. A body moving sideways at 40 m/s from
// 20 m away crosses at 40 / 20 = 2 rad/s and gains a quarter, while the same speed straight at the
// eye crosses nothing and gains nothing.
TEST_F(AIVisionTest, InfectedSightByCase) {
  const struct {
    const char* what;
    const char* lines;
    FakeBody body;
    float range;
    float strength;
  } cases[] = {
      {"straight ahead at 120 m", "", {.position = Ahead(120, 0)}, 150.0f, 0.6f},
      {"40 degrees off beyond 50 m", "", {.position = Ahead(60, 40)}, 50.0f, 0.0f},
      {"40 degrees off within 30 m", "", {.position = Ahead(25, 40)}, 50.0f, 1.0f},
      {"behind", "", {.position = Ahead(20, 180)}, 0.0f, 1.0f},
      {"all round, behind at 120 m", "visionFov = 6.2832;", {.position = Ahead(120, 180)}, 150.0f, 0.6f},
      {"crouched person", "", {.position = Ahead(120, 0), .person = true, .stance = zrn::AIStance::kCrouch}, 150.0f,
       0.36f},
      {"prone person", "", {.position = Ahead(20, 0), .person = true, .stance = zrn::AIStance::kProne}, 150.0f, 0.2f},
      {"not a person stands", "", {.position = Ahead(120, 0), .stance = zrn::AIStance::kCrouch}, 150.0f, 0.6f},
      {"boosted", "", {.position = Ahead(20, 0), .boosts = 2.5f}, 150.0f, 2.5f},
      {"crossing at 2 rad/s", "", {.position = Ahead(20, 0), .velocity = {40, 0, 0}}, 150.0f, 1.25f},
      {"running straight at the eye", "", {.position = Ahead(20, 0), .velocity = {0, 0, -40}}, 150.0f, 1.0f},
      {"team multiplier", "class VisionTeamMultipliers { Players = 0.5; };", {.position = Ahead(20, 0), .team = 2},
       150.0f, 0.5f},
  };
  for (const auto& c : cases) {
    zrn::AITargetSystem& sight = Sight("VXBase", c.lines);
    EXPECT_NEAR(Range(sight, c.body), c.range, 1e-4f) << c.what;
    EXPECT_NEAR(Strength(sight, c.body), c.strength, 1e-4f) << c.what;
    ExpectRangeTestAgreesWithRange(sight, c.body, c.what);
  }
}

TEST_F(AIVisionTest, FogRainAndNightEachWeakenSight) {
  zrn::AITargetSystem& sight = Sight("VXBase");
  // At 20 m in clear daylight the strength is 1, so the results below are the weather's factors
  // themselves.
  const FakeBody near{.position = Ahead(20, 0)};
  perception_.fog = 1.0f;
  EXPECT_NEAR(Strength(sight, near), 0.1f, 1e-5f);
  // Each influence is set back before the next one is raised, otherwise the factors would mix.
  perception_.fog = 0.0f;
  perception_.rain = 0.5f;
  EXPECT_NEAR(Strength(sight, near), 0.65f, 1e-5f);
  perception_.rain = 0.0f;
  perception_.night = 1.0f;
  EXPECT_NEAR(Strength(sight, near), 0.3f, 1e-5f);
}

TEST_F(AIVisionTest, LoadingRepairsRangesAndIgnoresTeamsTheWorldDoesNotKnow) {
  zrn::AIAgent& agent = Agent(TemplateWith(
      "Odd", "VXBase", "visionRangeMin = 200; class VisionTeamMultipliers { Players = 0.5; Martians = 3; };"));
  const auto& data = static_cast<const zrn::AITargetSystemBaseData&>(*agent.Template().targetSystemData);
  // A minimum of 200 lies above the maximum, which is then moved to one metre beyond it.
  EXPECT_EQ(data.visionRangeMax, 201.0f);
  // Martians is dropped at loading. Team 2 is the one named Players, and a team without an entry
  // gets the neutral 1.
  ASSERT_EQ(data.teamMultipliers.size(), 1u);
  EXPECT_EQ(data.TeamMultiplier(2), 0.5f);
  EXPECT_EQ(data.TeamMultiplier(1), 1.0f);
}

TEST_F(AIVisionTest, AnInfectedSeesAPlayerAheadThroughItsStep) {
  zrn::AIAgent& agent = Agent(TemplateWith("Hunter", "VXBase"));
  perception_.Make({.position = Ahead(120, 0), .team = 2, .person = true, .player = true});
  Step(agent, 0.1f);
  ASSERT_EQ(agent.TargetSystem()->Targets().size(), 1u);
  EXPECT_NEAR(agent.TargetSystem()->Targets()[0].visionStrength, 0.6f, 1e-4f);
  // The fog that rises before the next sight (and line test) is seen.
  perception_.fog = 1.0f;
  Step(agent, 2.5f);
  // Full fog leaves a tenth, so 0.6 becomes 0.06.
  EXPECT_NEAR(agent.TargetSystem()->Targets()[0].visionStrength, 0.06f, 1e-4f);
}

// The range stays 40 m whatever the direction, and strength alone falls with distance: 1 at 5 m,
// 0.5 at 25 m, 0 at 41 m. Crouching at 25 m gives 0.5 * 0.6 = 0.3, and full night halves the 1 at
// 5 m.
TEST_F(AIVisionTest, AnimalsSeeAllRoundWithinTheirOneRangePair) {
  const struct {
    FakeBody body;
    float night;
    float strength;
  } cases[] = {
      {{.position = Ahead(5, 180)}, 0.0f, 1.0f},
      {{.position = Ahead(25, 90)}, 0.0f, 0.5f},
      {{.position = Ahead(41, 0)}, 0.0f, 0.0f},
      {{.position = Ahead(25, 0), .person = true, .stance = zrn::AIStance::kCrouch}, 0.0f, 0.3f},
      {{.position = Ahead(5, 0)}, 1.0f, 0.5f},
  };
  zrn::AITargetSystem& sight = Sight("AmbientLife");
  EXPECT_EQ(sight.GetCandidateRadius(), 60.0f);
  for (const auto& c : cases) {
    // Set for each row, because the rows share one target system and one perception.
    perception_.night = c.night;
    EXPECT_NEAR(Range(sight, c.body), 40.0f, 1e-5f);
    EXPECT_NEAR(Strength(sight, c.body), c.strength, 1e-4f);
  }
}

}  // namespace
