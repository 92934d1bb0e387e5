// The flares' time average: what a curve keeps of its samples and how a
// hidden sun fades over the window.

#include "scene/flare_curve.h"

#include <gtest/gtest.h>

namespace {

TEST(FlareCurveTest, ACurveKeepsTheWindowAndOneSampleAtItsStart) {
  FlareCurve curve;
  // The clock ends at 1.0 s, so with a quarter-second window everything before about 0.75 s must
  // have been dropped.
  for (int frame = 1; frame <= 100; ++frame) curve.Advance(1.0f, 0.01f);
  const std::vector<FlareCurve::Sample>& samples = curve.Samples();
  ASSERT_GE(samples.size(), 2u);
  EXPECT_NEAR(samples.front().time, curve.Clock() - FlareCurve::kWindow, 1e-4f)
      << "interpolated at the start";
  EXPECT_LE(samples.size(), 27u) << "25 frames of the window and its start";
  EXPECT_NEAR(curve.Average(), 1.0f, 1e-3f);
}

TEST(FlareCurveTest, AHiddenSunFadesWithinAQuarterSecond) {
  FlareCurve curve;
  for (int frame = 0; frame < 50; ++frame) curve.Advance(1.0f, 0.02f);
  const float seen = curve.Advance(0.0f, 0.02f);
  EXPECT_GT(seen, 0.8f) << "not at once";
  float last = seen;
  // With the dark frame above, these make twelve, so the clock stands 0.24 s past the last lit
  // sample.
  for (int frame = 0; frame < 11; ++frame) {
    const float now = curve.Advance(0.0f, 0.02f);
    EXPECT_LT(now, last) << frame;
    last = now;
  }
  EXPECT_GT(last, 0.0f) << "0.24 s: one sample of light left in the window";
  // The window now starts halfway between the last lit and the first dark sample, so interpolation
  // leaves about 0.5 there. Averaged along straight lines, that is roughly 0.01.
  EXPECT_LT(curve.Advance(0.0f, 0.02f), 0.02f) << "0.26 s: the last light leaves the window";
  EXPECT_NEAR(curve.Advance(0.0f, 0.02f), 0.0f, 1e-4f) << "0.28 s: gone";
}

TEST(FlareCurveTest, OneSampleAveragesToNothingAndAResetEmpties) {
  FlareCurve curve;
  curve.Add(1.0f, 0.0f);
  EXPECT_EQ(curve.Average(), 0.0f);
  // This moves the clock off zero, so the check after the reset means something.
  curve.Advance(1.0f, 0.1f);
  curve.Reset();
  EXPECT_TRUE(curve.Samples().empty());
  EXPECT_EQ(curve.Clock(), 0.0f);
}

}  // namespace
