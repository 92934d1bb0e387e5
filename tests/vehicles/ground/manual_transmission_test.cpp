/*
 * Checks a manual transmission from its configuration class to the finished shift. Load reads
 * ratios, rpm range, speed ranges and clutch times into a template, and CopyFrom gives a car its
 * own copy, which starts in neutral. Command stores a wish, and the next Step turns it into a
 * target gear and moves the clutch forward in time, so the current gear trails the target until
 * the clutch has finished. Gears are numbered 0 for neutral, 1 and up for forward and 9 for
 * reverse, although reverse comes first in the configuration arrays.
 */
#include "vehicles/ground/manual_transmission.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/vehicles/ground/ground_config_fixture.h"

namespace {

using ground_test::GroundConfigTest;
using Range = ManualTransmission::SpeedRange;

// The two times differ, so a test can tell from the timing which of the two movements is running.
constexpr const char* kClutch = "timeToCoupleClutch = 0.5; timeToUncoupleClutch = 0.25;";
// The values are out of order on purpose: the rpm range falls, reverse has negative numbers and
// the range of gear 2 is written as {30, 10}. Load has to bring them into order.
constexpr const char* kFiveGears =
    "finalGearRatios[] = {-4, 4, 3, 2, 1.5, 1}; rpmRange[] = {4000, 1000};"
    " speedRanges[] = {{-5, 0}, {0, 20}, {30, 10}, {25, 45}, {40, 70}, {60, 120}};";

class ManualTransmissionTest : public GroundConfigTest {
 protected:
  // Without a wheel radius the class must bring its own speed ranges. The answer of Load is left
  // in loadAnswer_ and stands for the latest call.
  ManualTransmission Loaded(const std::string& members,
                            std::optional<float> wheelRadius = std::nullopt) {
    ManualTransmission transmission;
    loadAnswer_ = transmission.Load(TestClass(members), wheelRadius);
    return transmission;
  }
  // A car's copy of a usable five-gear template.
  ManualTransmission FiveGears(const std::string& clutch = kClutch) {
    // The template is a local that ends with this function, so the copy must not depend on it
    // afterwards.
    const ManualTransmission templ = Loaded(clutch + kFiveGears);
    EXPECT_TRUE(loadAnswer_);
    ManualTransmission copy;
    copy.CopyFrom(&templ);
    return copy;
  }
  bool loadAnswer_ = false;
};

TEST_F(ManualTransmissionTest, AUsableClassGivesRatiosRangesAndTheRpmRangeSorted) {
  const ManualTransmission t = Loaded(std::string(kClutch) + kFiveGears);
  EXPECT_TRUE(loadAnswer_) << Reports();
  EXPECT_EQ(t.ForwardGearCount(), 5);
  // Neutral has ratio 0, and so has gear 6, which this five-gear class does not define. Reverse is
  // asked for as gear 9, and its -4 is given back as 4.
  EXPECT_FLOAT_EQ(t.GearRatio(0), 0.0f);
  EXPECT_FLOAT_EQ(t.GearRatio(1), 4.0f);
  EXPECT_FLOAT_EQ(t.GearRatio(5), 1.0f);
  EXPECT_FLOAT_EQ(t.GearRatio(6), 0.0f);
  EXPECT_FLOAT_EQ(t.GearRatio(9), 4.0f);
  EXPECT_FLOAT_EQ(t.RpmLow(), 1000.0f);
  EXPECT_FLOAT_EQ(t.RpmHigh(), 4000.0f);
  // The share runs from the low to the high limit: 1000 + 0.5 * 3000 is 2500.
  EXPECT_FLOAT_EQ(t.RpmAt(0.5f), 2500.0f);
  EXPECT_FLOAT_EQ(t.TimeToCoupleClutch(), 0.5f);
  EXPECT_FLOAT_EQ(t.TimeToUncoupleClutch(), 0.25f);
  // Entry 0 is reverse; magnitudes, sorted; neutral gets (0, 100).
  EXPECT_EQ(t.GearSpeedRange(9), (Range{0.0f, 5.0f}));
  EXPECT_EQ(t.GearSpeedRange(0), (Range{0.0f, 100.0f}));
  EXPECT_EQ(t.GearSpeedRange(2), (Range{10.0f, 30.0f}));
  EXPECT_EQ(t.GearSpeedRange(5), (Range{60.0f, 120.0f}));
}

// The number of forward gears is checked besides the refusal, because it shows how far the reading
// got.
struct RefusedCase {
  const char* name;
  std::string members;
  int32_t forwardGears;
};

TEST_F(ManualTransmissionTest, BadCountsRangesOrMissingRatiosMakeTheClassUnusable) {
  // Bad ratios leave 0 forward gears. When the rpm range or the speed ranges are at fault the
  // ratios have already been taken, so {-4, 4} still counts as 1 gear. The speed ranges must cover
  // every ratio, reverse included: three ratios with two ranges are refused.
  const RefusedCase cases[] = {
      {"one ratio", "finalGearRatios[] = {-4}; speedRanges[] = {{0, 5}, {0, 20}};", 0},
      {"ten ratios",
       "finalGearRatios[] = {-4, 9, 8, 7, 6, 5, 4, 3, 2, 1}; speedRanges[] = {{0, 5}, {0, 20}};",
       0},
      {"no ratios", "speedRanges[] = {{0, 5}, {0, 20}};", 0},
      {"rpm range of one",
       "finalGearRatios[] = {-4, 4}; rpmRange[] = {1000}; speedRanges[] = {{0, 5}, {0, 20}};", 1},
      {"rpm range no array",
       "finalGearRatios[] = {-4, 4}; rpmRange = 1000; speedRanges[] = {{0, 5}, {0, 20}};", 1},
      {"range no pair", "finalGearRatios[] = {-4, 4}; speedRanges[] = {{0, 5}, 20};", 1},
      {"range of text", "finalGearRatios[] = {-4, 4}; speedRanges[] = {{0, 5}, {\"a\", 20}};", 1},
      {"too few ranges", "finalGearRatios[] = {-4, 4, 3}; speedRanges[] = {{0, 5}, {0, 20}};", 2},
      {"ten ranges",
       "finalGearRatios[] = {-4, 4}; speedRanges[] = "
       "{{0,1},{0,1},{0,1},{0,1},{0,1},{0,1},{0,1},{0,1},{0,1},{0,1}};",
       1},
      {"no ranges, no wheel", "finalGearRatios[] = {-4, 4};", 1},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ManualTransmission t = Loaded(kClutch + c.members);
    EXPECT_FALSE(loadAnswer_);
    EXPECT_EQ(t.ForwardGearCount(), c.forwardGears);
  }
  // The bands of a refused class are the marker band, never empty ones.
  const ManualTransmission missing =
      Loaded(std::string(kClutch) + "speedRanges[] = {{0, 5}, {0, 20}};");
  for (int32_t gear = 0; gear < ManualTransmission::kGearCount; ++gear) {
    EXPECT_EQ(missing.GearSpeedRange(gear), (Range{1000.0f, 1100.0f})) << gear;
  }
  // The third ratio belongs to gear 2, which has no range of its own here and therefore shows the
  // marker band.
  const ManualTransmission shortRanges = Loaded(
      std::string(kClutch) + "finalGearRatios[] = {-4, 4, 3}; speedRanges[] = {{0, 5}, {0, 20}};");
  EXPECT_EQ(shortRanges.GearSpeedRange(2), (Range{1000.0f, 1100.0f}));
  // A class that is not a class, and the missing clutch times are reported.
  ManualTransmission none;
  EXPECT_FALSE(none.Load(ParamEntryPtr(), std::nullopt));
  // Missing clutch times are reported and read as 0, but unlike a bad ratio table they do not make
  // the class unusable.
  const ManualTransmission noClutch =
      Loaded("finalGearRatios[] = {-4, 4}; speedRanges[] = {{0, 5}, {0, 20}};");
  EXPECT_TRUE(loadAnswer_);
  // AnyReport searches every recorded call, while ReportCount looks at a single kind, so this
  // check does not depend on the way the message took.
  EXPECT_TRUE(AnyReport("timeToCoupleClutch"));
  EXPECT_EQ(noClutch.TimeToCoupleClutch(), 0.0f);
}

TEST_F(ManualTransmissionTest, WithoutSpeedRangesTheWheelTurnsTheRpmRangeIntoSpeeds) {
  const ManualTransmission t = Loaded(
      std::string(kClutch) + "finalGearRatios[] = {-4, 4, 2}; rpmRange[] = {1000, 5000};", 0.5f);
  EXPECT_TRUE(loadAnswer_);
  // One turn of a wheel of radius r covers 2 pi r metres, and 60 turns an hour for each rpm over
  // 1000 m give the factor 2 pi * 0.06. For 0.5 m this is about 0.1885 km/h for each rpm at ratio
  // 1.
  const float kmhPerRpm = 0.5f * 0.37699112892150877f;
  // The wheel turns slower than the engine by the ratio: 0.1885 / 4 * 1000 is about 47.1 km/h.
  EXPECT_FLOAT_EQ(t.GearSpeedRange(1).low, kmhPerRpm / 4.0f * 1000.0f);
  EXPECT_FLOAT_EQ(t.GearSpeedRange(2).high, kmhPerRpm / 2.0f * 5000.0f);
  // Reverse uses the size of its ratio, so its speeds are positive like those of the other gears.
  EXPECT_FLOAT_EQ(t.GearSpeedRange(9).high, kmhPerRpm / 4.0f * 5000.0f);
  // A gear of ratio 0 (neutral, unused gears) takes the rpm range as it is.
  EXPECT_EQ(t.GearSpeedRange(0), (Range{1000.0f, 5000.0f}));
  EXPECT_EQ(t.GearSpeedRange(3), (Range{1000.0f, 5000.0f}));
}

// The gears form one line, reverse, neutral, 1 to 5, and a command moves the target one place
// along it. At both ends a further command changes nothing.
TEST_F(ManualTransmissionTest, UpAndDownWalkTheGearsThroughNeutralAndReverse) {
  struct Walk {
    const char* name;
    std::vector<int32_t> commands;
    int32_t target;
  };
  const Walk walks[] = {
      {"down from neutral is reverse", {2}, 9},
      {"down in reverse stays", {2, 2}, 9},
      {"up from reverse is neutral", {2, 1}, 0},
      {"up to the top and beyond", {1, 1, 1, 1, 1, 1, 1}, 5},
      {"down from first is neutral", {1, 2}, 0},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    ManualTransmission t = FiveGears();
    // Command 1 is up and 2 is down. A Step follows each command so that it reaches the target
    // before the next one comes. The steps are far too short for the clutch, so the target moves
    // on without waiting for the current gear.
    for (const int32_t command : walk.commands) {
      t.Command(command);
      t.Step(0.01f);
    }
    EXPECT_EQ(t.TargetGear(), walk.target);
  }
}

TEST_F(ManualTransmissionTest, AnEngageCommandSurvivesLaterUpOrDownAndAGearItLacksIsRefused) {
  ManualTransmission t = FiveGears();
  // Three commands arrive before a single Step. The engage command is the one that counts, so the
  // target is 3, as if up and down had not been given.
  t.Command(ManualTransmission::kEngage, 3);
  t.Command(ManualTransmission::kShiftUp);
  t.Command(ManualTransmission::kShiftDown);
  t.Step(0.01f);
  EXPECT_EQ(t.TargetGear(), 3);
  // Gears 6 and 8 are valid numbers that a five-gear class does not have, and the others lie
  // outside the range of gears. The old target stays in each case.
  for (const int32_t gear : {-1, 6, 8, 10, 1'000'000}) {
    t.Command(ManualTransmission::kEngage, gear);
    t.Step(0.01f);
    EXPECT_EQ(t.TargetGear(), 3) << gear;
  }
  t.Command(ManualTransmission::kEngage, 9);
  t.Step(0.01f);
  EXPECT_EQ(t.TargetGear(), 9);
}

TEST_F(ManualTransmissionTest, AShiftOpensTheClutchGoesThroughNeutralAndClosesIt) {
  ManualTransmission t = FiveGears();
  // From neutral: only the coupling, 0.5 s.
  t.Command(ManualTransmission::kEngage, 1);
  // Step answers true when it starts a clutch movement. The 0.1 s of this first call is not
  // counted, so the engagement is still 0.
  EXPECT_TRUE(t.Step(0.1f));
  EXPECT_EQ(t.CurrentGear(), 0);
  EXPECT_NEAR(t.ClutchEngagement(), 0.0f, 1e-6f);
  // 0.25 s of the 0.5 s have passed, which makes the engagement 0.5. The movement is already
  // running, so the answer is false.
  EXPECT_FALSE(t.Step(0.25f));
  EXPECT_NEAR(t.ClutchEngagement(), 0.5f, 1e-6f);
  // Near its end the engagement stops at 0.95.
  t.Step(0.24f);
  EXPECT_NEAR(t.ClutchEngagement(), 0.95f, 1e-6f);
  // At 0.51 s the coupling time is over: now the gear becomes current and the engagement goes to
  // 1.
  t.Step(0.02f);
  EXPECT_EQ(t.CurrentGear(), 1);
  EXPECT_FLOAT_EQ(t.ClutchEngagement(), 1.0f);
  EXPECT_EQ(t.ClutchTimer(), ManualTransmission::kNoClutchMovement);
  EXPECT_EQ(t.GetDirection(), 1);

  // From first to second: uncouple 0.25 s, neutral, couple 0.5 s.
  t.Command(ManualTransmission::kShiftUp);
  EXPECT_TRUE(t.Step(0.01f));
  EXPECT_EQ(t.CurrentGear(), 1);
  EXPECT_FLOAT_EQ(t.ClutchEngagement(), 1.0f);
  // After 0.2 of the 0.25 s the clutch is four fifths open, which leaves an engagement of 0.2. The
  // old gear stays in until the opening is complete.
  t.Step(0.2f);
  EXPECT_NEAR(t.ClutchEngagement(), 0.2f, 1e-5f);
  // The opening ends 0.05 s before this step does, and the rest is not carried over: the coupling
  // starts from 0, where the leftover time would have given 0.1.
  t.Step(0.1f);
  EXPECT_EQ(t.CurrentGear(), 0);
  EXPECT_EQ(t.GetDirection(), 0);
  EXPECT_TRUE(t.IsNeutral());
  EXPECT_NEAR(t.ClutchEngagement(), 0.0f, 1e-6f);
  t.Step(0.6f);
  EXPECT_EQ(t.CurrentGear(), 2);
  EXPECT_FLOAT_EQ(t.GetCurrentRatio(), 3.0f);
}

// With both times at 0 there is no movement to start, so Step answers false throughout, yet the
// shift is still spread over several steps.
TEST_F(ManualTransmissionTest, WithoutClutchTimesAShiftTakesTwoStepsAndStartsNoMovement) {
  ManualTransmission t = FiveGears("timeToCoupleClutch = 0; timeToUncoupleClutch = 0;");
  t.Command(ManualTransmission::kEngage, 2);
  EXPECT_FALSE(t.Step(0.01f));
  EXPECT_FALSE(t.Step(0.01f));
  EXPECT_EQ(t.CurrentGear(), 2);
  // From gear to gear the way leads through neutral: the old gear is still in after the first
  // Step, neutral after the second and the new gear after the third. Code that steps the
  // transmission must expect a neutral step even with an instant clutch.
  t.Command(ManualTransmission::kShiftDown);
  EXPECT_FALSE(t.Step(0.01f));
  EXPECT_EQ(t.CurrentGear(), 2);
  EXPECT_FALSE(t.Step(0.01f));
  EXPECT_EQ(t.CurrentGear(), 0);
  EXPECT_FALSE(t.Step(0.01f));
  EXPECT_EQ(t.CurrentGear(), 1);
}

// The coefficient is the ratio of the target gear over that of first gear, and it follows the
// target before the clutch has moved. Neutral answers 1 although its ratio is 0.
TEST_F(ManualTransmissionTest, TheTorqueFallsWithTheGearAndARisingRatioIsReportedOnce) {
  ManualTransmission t = FiveGears();
  EXPECT_FLOAT_EQ(t.GetTorqueCoef(), 1.0f);
  t.Command(ManualTransmission::kEngage, 9);
  t.Step(0.01f);
  EXPECT_FLOAT_EQ(t.GetTorqueCoef(), 1.0f);
  t.Command(ManualTransmission::kEngage, 4);
  t.Step(0.01f);
  // Gear 4 has ratio 1.5 and first has 4, so the coefficient is 0.375.
  EXPECT_FLOAT_EQ(t.GetTorqueCoef(), 0.375f);
  EXPECT_EQ(Reports(), "");

  const ManualTransmission templ =
      Loaded(std::string(kClutch) +
             "finalGearRatios[] = {-4, 2, 3}; speedRanges[] = {{0, 5}, {0, 20}, {10, 40}};");
  ASSERT_TRUE(loadAnswer_);
  ManualTransmission rising;
  rising.CopyFrom(&templ);
  rising.Command(ManualTransmission::kEngage, 2);
  rising.Step(0.01f);
  // 3 over 2 gives 1.5, above the expected limit of 1. The value is returned as it is, and the
  // second call checks that the report is not written again.
  EXPECT_FLOAT_EQ(rising.GetTorqueCoef(), 1.5f);
  EXPECT_FLOAT_EQ(rising.GetTorqueCoef(), 1.5f);
  EXPECT_EQ(
      ReportCount(
          "manualTransmission(396) : Assertion failed '0.f < torqueCoef && torqueCoef <= 1.f'"),
      1)
      << Reports();
}

TEST_F(ManualTransmissionTest, ACopyStartsInNeutralAndNoTemplateChangesNothing) {
  ManualTransmission t = FiveGears();
  t.Command(ManualTransmission::kEngage, 3);
  // The first Step starts the coupling without counting its time, so it takes a second one to
  // reach gear 3.
  t.Step(1.0f);
  t.Step(1.0f);
  ASSERT_EQ(t.CurrentGear(), 3);
  // A null template is accepted and leaves the gears and any shift as they were.
  t.CopyFrom(nullptr);
  EXPECT_EQ(t.CurrentGear(), 3);
  const ManualTransmission templ = Loaded(std::string(kClutch) + kFiveGears);
  // A real template resets the running state as well as the data: current gear, target and clutch
  // timer all return to their starting values.
  t.CopyFrom(&templ);
  EXPECT_EQ(t.CurrentGear(), 0);
  EXPECT_EQ(t.TargetGear(), 0);
  EXPECT_EQ(t.ClutchTimer(), ManualTransmission::kNoClutchMovement);
  EXPECT_EQ(t.ForwardGearCount(), 5);
}

}  // namespace
