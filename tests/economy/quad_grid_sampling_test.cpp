#include "economy/quad_grid_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

// The unit square with x = u and z = v, so each sample shows its (u, v).
const GroundQuad kUnitSquare{GroundCorner{0.0f, 0.0f}, GroundCorner{1.0f, 0.0f},
                             GroundCorner{1.0f, 1.0f}, GroundCorner{0.0f, 1.0f}};

TEST(QuadGridSampling, StepsAccumulateInSinglePrecision) {
  struct Case {
    float step;
    size_t values;
    bool reachesOne;
  };
  // 0.2 summed five times in floats comes to 1 exactly; 0.1 ten times just
  // passes it, so 0.9 is its last value.
  for (const Case c : {Case{0.2f, 6, true}, Case{0.1f, 10, false}, Case{0.5f, 3, true},
                       Case{0.25f, 5, true}}) {
    SCOPED_TRACE(c.step);
    std::vector<GroundCorner> samples;
    SampleQuadGrid(kUnitSquare, c.step, 4096, samples);
    std::set<float> us;
    for (const GroundCorner& s : samples) us.insert(s.x);
    EXPECT_EQ(us.size(), c.values);
    EXPECT_EQ(samples.size(), c.values * c.values);
    EXPECT_EQ(*us.begin(), 0.0f);
    EXPECT_EQ(*us.rbegin() == 1.0f, c.reachesOne);
  }
}

TEST(QuadGridSampling, PointsComeByUThenVOnTheBilinearPatch) {
  // A trapezoid: the far edge is twice as wide as the near one.
  const GroundQuad quad{GroundCorner{0.0f, 0.0f}, GroundCorner{0.0f, 10.0f},
                        GroundCorner{20.0f, 10.0f}, GroundCorner{10.0f, 0.0f}};
  std::vector<GroundCorner> samples;
  SampleQuadGrid(quad, 0.5f, 4096, samples);
  ASSERT_EQ(samples.size(), 9u);
  // u walks from the first corner to the second (z here), v to the fourth.
  EXPECT_FLOAT_EQ(samples[1].x, 5.0f);
  EXPECT_FLOAT_EQ(samples[1].z, 0.0f);
  EXPECT_FLOAT_EQ(samples[3].x, 0.0f);
  EXPECT_FLOAT_EQ(samples[3].z, 5.0f);
  // The centre of the patch lies midway between the edges' midpoints.
  EXPECT_FLOAT_EQ(samples[4].x, 7.5f);
  EXPECT_FLOAT_EQ(samples[4].z, 5.0f);
  EXPECT_FLOAT_EQ(samples[8].x, 20.0f);
  EXPECT_FLOAT_EQ(samples[8].z, 10.0f);
}

TEST(QuadGridSampling, TheLimitEndsSamplingAndABadStepGivesNothing) {
  std::vector<GroundCorner> samples;
  SampleQuadGrid(kUnitSquare, 0.01f, 4096, samples);
  EXPECT_EQ(samples.size(), 4096u);
  // The first 101 samples are the whole first column, in order.
  EXPECT_EQ(samples[100].x, 0.0f);
  EXPECT_EQ(samples[101].x, 0.01f);
  // A step too small to move the parameter in floats still ends.
  SampleQuadGrid(kUnitSquare, 1e-12f, 50, samples);
  EXPECT_EQ(samples.size(), 50u);
  for (const float step : {0.0f, -0.2f, NAN, INFINITY}) {
    SampleQuadGrid(kUnitSquare, step, 4096, samples);
    EXPECT_TRUE(samples.empty()) << step;
  }
}

}  // namespace
