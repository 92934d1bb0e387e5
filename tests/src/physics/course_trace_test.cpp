#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/physics_trace/course.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

using course::TracePoint;

constexpr int32_t kFrames = 400;

std::vector<TracePoint> Golden(const char* name) {
  std::vector<TracePoint> points;
  const std::string text = vorn::test::ReadSourceFile(std::filesystem::path("tests/src/physics/data") / name);
  EXPECT_TRUE(course::ParseTrace(text, points)) << name;
  return points;
}

std::vector<TracePoint> Walk(bool ray) {
  course::Course walk(1, 1, ray);
  return walk.Walk(kFrames);
}

// The traces physics_trace printed when the walks were right; they catch
// any later change of a walk.
TEST(CourseTraceTest, BothControllersWalkTheCourseAsTraced) {
  struct Case {
    bool ray;
    const char* golden;
  };
  for (const Case& c : {Case{false, "course_sweep.trace"}, Case{true, "course_simple.trace"}}) {
    SCOPED_TRACE(c.golden);
    const std::vector<TracePoint> golden = Golden(c.golden);
    const std::vector<TracePoint> walked = Walk(c.ray);
    ASSERT_EQ(walked.size(), golden.size());
    for (size_t i = 0; i < walked.size(); ++i) {
      SCOPED_TRACE(walked[i].frame);
      ASSERT_EQ(walked[i].frame, golden[i].frame);
      ASSERT_NEAR(walked[i].feet.x, golden[i].feet.x, 1e-4f);
      ASSERT_NEAR(walked[i].feet.y, golden[i].feet.y, 1e-4f);
      ASSERT_NEAR(walked[i].feet.z, golden[i].feet.z, 1e-4f);
      ASSERT_EQ(walked[i].falling, golden[i].falling);
    }
  }
}

const TracePoint& AtFrame(const std::vector<TracePoint>& points, int32_t frame) { return points[size_t(frame - 1)]; }

// Frames worked out from the controllers' rules. The sweep shape rests on
// the terrain's margin less the sweep allowance (0.0125 - 0.0005); the ray
// controller's feet rest the clearance (0.04) above the surface.
TEST(CourseTraceTest, StepUpFramesFollowTheRules) {
  const std::vector<TracePoint> sweep = Walk(false);
  const std::vector<TracePoint> simple = Walk(true);
  // Frame 70 is at x = 9, frame 80 at x = 10, on the step.
  EXPECT_NEAR(AtFrame(sweep, 70).feet.y, 0.012f, 1e-4f);
  EXPECT_NEAR(AtFrame(sweep, 80).feet.y, 0.3f + 0.012f, 1e-4f);
  EXPECT_NEAR(AtFrame(simple, 70).feet.y, 0.04f, 1e-4f);
  EXPECT_NEAR(AtFrame(simple, 80).feet.y, 0.3f + 0.04f, 1e-4f);
  EXPECT_NEAR(AtFrame(sweep, 80).feet.x, 10.0f, 1e-4f);
  EXPECT_NEAR(AtFrame(simple, 80).feet.x, 10.0f, 1e-4f);
}

// Off the ledge: the sweep controller's fall moves by its velocity once a
// frame, the world's gravity (9.8) adding 9.8 * 0.025 / 16 downwards each
// step and the sideways part kept at 0.999 a step; the ray controller's
// fall step drops by its fall time * 9.81 / 16, so each frame's drop
// grows by 9.81 * 0.025 / 16.
TEST(CourseTraceTest, LedgeFallFramesFollowTheRules) {
  struct Case {
    bool ray;
    float growth;
  };
  for (const Case& c : {Case{false, 9.8f * 0.025f / 16.0f}, Case{true, 9.81f * 0.025f / 16.0f}}) {
    SCOPED_TRACE(c.ray);
    const std::vector<TracePoint> walked = Walk(c.ray);
    int32_t falls = 0;
    for (size_t i = 2; i < walked.size(); ++i) {
      if (!walked[i].falling || !walked[i - 1].falling || !walked[i - 2].falling) continue;
      // Three falling frames in a row, none at the landing.
      if (i + 1 >= walked.size() || !walked[i + 1].falling) continue;
      const float drop = walked[i - 1].feet.y - walked[i].feet.y;
      const float before = walked[i - 2].feet.y - walked[i - 1].feet.y;
      EXPECT_NEAR(drop - before, c.growth, 1e-4f) << walked[i].frame;
      if (!c.ray) {
        const float dx = walked[i].feet.x - walked[i - 1].feet.x;
        const float dxBefore = walked[i - 1].feet.x - walked[i - 2].feet.x;
        EXPECT_NEAR(dx, dxBefore * 0.999f, 1e-5f) << walked[i].frame;
      }
      ++falls;
    }
    EXPECT_GE(falls, 5);
  }
}

// The wall's face meets the walkers' lane at x = 30 - 0.2 / cos(30): the
// sweep controller slides along it by the part of each 0.1 step along
// the face, (0.1, 0, 0) less its part along the normal (-cos 30, 0, -sin
// 30); the ray controller stops its lead (the radius) short of the face.
TEST(CourseTraceTest, WallFramesFollowTheRules) {
  const std::vector<TracePoint> sweep = Walk(false);
  const float n[2] = {-std::cos(course::kWallYaw), -std::sin(course::kWallYaw)};
  const float along = 0.1f * n[0];
  const float slide[2] = {0.1f - n[0] * along, -n[1] * along};
  const TracePoint& from = AtFrame(sweep, 280);
  const TracePoint& to = AtFrame(sweep, 285);
  EXPECT_NEAR((to.feet.x - from.feet.x) / 5.0f, slide[0], 1e-4f);
  EXPECT_NEAR((to.feet.z - from.feet.z) / 5.0f, slide[1], 1e-4f);
  EXPECT_NEAR(to.feet.y, 0.012f, 1e-4f);

  const std::vector<TracePoint> simple = Walk(true);
  const float face = course::kWallX - 0.2f / std::cos(course::kWallYaw);
  EXPECT_NEAR(AtFrame(simple, 300).feet.x, face - 0.3f, 1e-4f);
  EXPECT_NEAR(AtFrame(simple, 400).feet.x, face - 0.3f, 1e-4f);
  EXPECT_NEAR(AtFrame(simple, 400).feet.z, AtFrame(simple, 1).feet.z, 1e-6f);
}

TEST(CourseTraceTest, TraceTextReadsBack) {
  const std::vector<TracePoint> points = {{1, 0, Vector3(1.5f, 0.25f, -2.0f), false},
                                          {2, 1, Vector3(3.0f, 1.0f, 0.5f), true}};
  std::vector<TracePoint> read;
  ASSERT_TRUE(course::ParseTrace(course::FormatTrace(points), read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].character, 1);
  EXPECT_FLOAT_EQ(read[0].feet.z, -2.0f);
  EXPECT_TRUE(read[1].falling);
  std::vector<TracePoint> bad;
  EXPECT_FALSE(course::ParseTrace("1 0 1.0 x 2.0 0\n", bad));
}

}  // namespace
}  // namespace zrn
