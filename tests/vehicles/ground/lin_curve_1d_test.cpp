/*
 * Checks a curve of straight pieces that is read from a flat array of x and y pairs. Load drops
 * unusable pairs, scales y, sorts the points and limits their number, and Evaluate then
 * interpolates between neighbours and holds the end values outside the range. Whatever the input,
 * a loaded curve has at least one point here, so Evaluate has an answer even for a missing key.
 */
#include "vehicles/ground/lin_curve_1d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/vehicles/ground/ground_config_fixture.h"

namespace {

using ground_test::GroundConfigTest;

class LinCurve1DTest : public GroundConfigTest {
 protected:
  // The default goes to the constructor and the scale to Load. With members that lack the key,
  // Member passes on the result of a failed lookup, which Load must accept.
  LinCurve1D Loaded(const std::string& members, float defaultY = 0.0f, float yScale = 1.0f) {
    LinCurve1D curve(defaultY);
    curve.Load(Member(members, "curve"), yScale);
    return curve;
  }
};

struct Sample {
  float x;
  float y;
};

struct CurveCase {
  const char* name;
  std::string members;
  float defaultY;
  float yScale;
  std::vector<Sample> samples;
};

TEST_F(LinCurve1DTest, ItInterpolatesBetweenPointsAndKeepsTheEndsOutsideTheRange) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  // With y scale 2 the points (0, 1) and (1, 3) become (0, 2) and (1, 6), so x 0.5 gives 4. An
  // entry that is not a number drops its whole pair: in the case of skipped items (0.5, 2) and (1,
  // 4) remain, and 0.75 gives 3.
  const CurveCase cases[] = {
      {"two points",
       "curve[] = {0, 0, 1, 10};",
       0.0f,
       1.0f,
       {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 2.5f}, {1.0f, 10.0f}, {5.0f, 10.0f}}},
      {"three points",
       "curve[] = {0, 1, 0.5, 0, 1, 4};",
       0.0f,
       1.0f,
       {{0.25f, 0.5f}, {0.5f, 0.0f}, {0.75f, 2.0f}, {2.0f, 4.0f}}},
      {"y scale", "curve[] = {0, 1, 1, 3};", 0.0f, 2.0f, {{0.5f, 4.0f}, {-1.0f, 2.0f}}},
      {"one point", "curve[] = {0.5, 7};", 0.0f, 1.0f, {{0.0f, 7.0f}, {1.0f, 7.0f}}},
      {"non-numbers skipped",
       "curve[] = {0, \"a\", 0.5, 2, {1}, 3, 1, 4};",
       0.0f,
       1.0f,
       {{0.0f, 2.0f}, {0.75f, 3.0f}}},
      {"odd item ignored", "curve[] = {0, 0, 1, 1, 2};", 0.0f, 1.0f, {{2.0f, 1.0f}}},
      {"absent key answers the default", "other = 1;", 1.0f, 1.0f, {{0.0f, 1.0f}, {0.9f, 1.0f}}},
      {"no usable pair", "curve[] = {\"a\", \"b\"};", 1.0f, 1.0f, {{-3.0f, 1.0f}, {3.0f, 1.0f}}},
      {"no array", "curve = 3;", 0.0f, 1.0f, {{0.5f, 0.0f}}},
      {"not a number in", "curve[] = {0, 0, 1, 10};", 0.0f, 1.0f, {{kNan, 0.0f}}},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LinCurve1D curve = Loaded(c.members, c.defaultY, c.yScale);
    for (const Sample& sample : c.samples)
      EXPECT_FLOAT_EQ(curve.Evaluate(sample.x), sample.y) << sample.x;
  }
  // The reports are not cleared between the cases, so this covers them all: odd, missing or
  // unusable items are passed over in silence.
  EXPECT_EQ(Reports(), "");
  // The fallback is a point, so the type's readers see a curve of one.
  const LinCurve1D fallback = Loaded("other = 1;", 1.0f);
  ASSERT_EQ(fallback.Xs().size(), 1u);
  EXPECT_EQ(fallback.Xs()[0], 0.0f);
  EXPECT_EQ(fallback.Ys()[0], 1.0f);
}

// The sort must keep points of equal x in their written order. Here it gives (0, 0), (0.5, 5),
// (0.5, 6), (1, 10).
TEST_F(LinCurve1DTest, PointsOutOfOrderAreReportedOnceAndSorted) {
  const LinCurve1D curve = Loaded("curve[] = {1, 10, 0, 0, 0.5, 5, 0.5, 6};");
  EXPECT_EQ(ReportCount("Test.curve: the x of the points do not rise"), 1) << Reports();
  EXPECT_EQ(curve.Xs(), (std::vector<float>{0.0f, 0.5f, 0.5f, 1.0f}));
  // Halfway from (0, 0) to (0.5, 5). Had the two points at 0.5 changed places, this would be 3.
  EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 2.5f);
  // At and beyond the repeated x no division by their zero difference.
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5.0f);
  // Beyond the repeated x the second of its points counts: halfway from (0.5, 6) to (1, 10) is 8.
  EXPECT_FLOAT_EQ(curve.Evaluate(0.75f), 8.0f);
  for (const float x : {0.0f, 0.4999f, 0.5f, 0.5001f, 1.0f})
    EXPECT_TRUE(std::isfinite(curve.Evaluate(x))) << x;
}

TEST_F(LinCurve1DTest, ALongArrayIsCutAtSixtyFourPoints) {
  std::string items;
  for (int i = 0; i < 70; ++i)
    items += (i == 0 ? "" : ", ") + std::to_string(i) + ", " + std::to_string(i * 2);
  const LinCurve1D curve = Loaded("curve[] = {" + items + "};");
  EXPECT_EQ(curve.Xs().size(), static_cast<size_t>(LinCurve1D::kMaxPoints));
  // Of the points (i, 2i) those from 0 to 63 are kept, so the curve ends at 63 * 2 = 126 and holds
  // that value at x 100.
  EXPECT_FLOAT_EQ(curve.Evaluate(100.0f), 126.0f);
  EXPECT_EQ(ReportCount("Test.curve: 70 points, only the first 64 are used"), 1) << Reports();
}

}  // namespace
