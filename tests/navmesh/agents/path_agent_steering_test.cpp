/*
 * Checks the steering arithmetic of the base agent on its own, with no mesh, world or search.
 * Paths are polylines made by hand and handed over with AdoptPath, after which single stages are
 * called directly: PrepareSteering collects the corners ahead, the turn radii and the slow-down
 * ramp limit the speed, neighbours add a push, and the acceleration limit comes last.
 * PrepareSteering fills the state that the turn functions read, so it has to run before them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "navmesh/agents/path_graph_agent.h"

namespace {

using zrn::PathGraphAgent;
using zrn::SteeringState;

// A stand-alone agent (no graph) following a straight polyline of points.
Ref<zrn::PathResult> PolylineOf(const std::vector<Vector3>& points) {
  Ref<zrn::PathResult> path(new zrn::PathResult(nullptr));
  std::vector<zrn::PathPoint> pathPoints;
  // No mesh stands behind these points, so they all carry polygon 0.
  for (const Vector3& point : points) pathPoints.push_back(zrn::PathPoint{point, 0});
  path->SetPoints(std::move(pathPoints));
  path->SetStatus(0);
  return path;
}

struct SpeedCase {
  const char* name;
  float remaining;
  int32_t speedLimitMode;
  float expected;
};

TEST(PathAgentSteeringTest, TheSpeedRampsDownFromTheSlowDownToTheStopDistance) {
  // floor = max(arrivalSpeed, 0.7 x maxSpeed) = 4.2; half way is 4.2 + 0.5 x 1.8.
  const SpeedCase cases[] = {
      {"cruising", 3.0f, 2, 6.0f},
      {"half way down the ramp", 0.85f, 2, 5.1f},
      {"half way, speed limits off", 0.85f, 0, 5.1f},
      {"just inside the stop distance", 0.6f, 2, 0.0f},
  };
  // Ramp from 1.0 m down to 0.7 m: with 0.85 m left, (0.85 - 0.7) / 0.3 = 0.5, hence 4.2 + 0.9 =
  // 5.1. At 0.6 m the speed drops to 0 instead of following the ramp down. The ramp also holds
  // with the speed limits off, as the third case shows.
  for (const SpeedCase& c : cases) {
    PathGraphAgent agent;
    agent.Motion().speedLimitMode = c.speedLimitMode;
    agent.SetPosition(Vector3(0, 0, 0));
    // Facing along the path, so that no turn lowers the speed and the ramp is measured alone.
    agent.SetHeading(Vector3(1, 0, 0));
    const Ref<zrn::PathResult> path = PolylineOf({Vector3(0, 0, 0), Vector3(c.remaining, 0, 0)});
    agent.AdoptPath(path.Get());
    SteeringState steering;
    agent.CalculateSteering(steering);
    EXPECT_NEAR(steering.desiredSpeed, c.expected, 1e-4f) << c.name;
    EXPECT_NEAR(steering.desiredVelocity.x, c.expected, 1e-4f) << c.name;
    EXPECT_EQ(steering.arrived, c.remaining < 0.7f) << c.name;
    EXPECT_EQ(steering.cruising, c.remaining >= 1.0f) << c.name;
  }
}

TEST(PathAgentSteeringTest, ATurnAtTheAgentCountsOnlyWhenTheHeadingDiffersFromTheSteerDirection) {
  PathGraphAgent agent;
  agent.SetPosition(Vector3(0, 0, 0));
  const Ref<zrn::PathResult> path = PolylineOf({Vector3(0, 0, 0), Vector3(10, 0, 0)});
  agent.AdoptPath(path.Get());
  // Room for four entries, the same number as is passed as the last argument below.
  float distances[4], radii[4];

  agent.SetHeading(Vector3(1, 0, 0));
  SteeringState parallel;
  agent.PrepareSteering(parallel);
  const int32_t straight = agent.GetMaxTurnRadius(parallel, agent.Heading(), 0.25f, 100.0f, distances, radii, 4);
  // Only the corner's entry: away from the agent, with no turn there.
  ASSERT_EQ(straight, 1);
  EXPECT_GT(distances[0], 0.0f);
  // FLT_MAX stands for no turn, so this entry puts no cap on the speed.
  EXPECT_EQ(radii[0], FLT_MAX);

  agent.SetHeading(Vector3(0, 0, 1));
  // A fresh state prepared again after the heading changed; the path and its corners are the same
  // as before.
  SteeringState across;
  agent.PrepareSteering(across);
  const int32_t turning = agent.GetMaxTurnRadius(across, agent.Heading(), 0.25f, 100.0f, distances, radii, 4);
  ASSERT_GE(turning, 1);
  EXPECT_FLOAT_EQ(distances[0], 0.0f);
  // A quarter turn on the spot gets the 0.25 passed in as its radius.
  EXPECT_NEAR(radii[0], 0.25f, 1e-4f);
  // That radius caps the speed at 0.25 x pi, unless the speed limits are off.
  EXPECT_NEAR(agent.LimitSpeedByTurns(across, agent.Heading(), 6.0f, 1.0f), 0.25f * kPi, 1e-4f);
  agent.Motion().speedLimitMode = 0;
  // With the limits off the 6.0 comes back unchanged instead of about 0.79.
  EXPECT_FLOAT_EQ(agent.LimitSpeedByTurns(across, agent.Heading(), 6.0f, 1.0f), 6.0f);
}

// Opens the protected path index to the test. AdoptPath sets the index itself, so SetPathIndex has
// to come after it.
class IndexedAgent final : public PathGraphAgent {
 public:
  void SetPathIndex(int32_t index) { pathIndex_ = index; }
};

TEST(PathAgentSteeringTest, TheCornersAreCappedByTheWholePointCount) {
  struct CornerCase {
    int32_t points;
    int32_t pathIndex;
    int32_t cornerCount;
  };
  // a = min(points, 4) - pathIndex, at least 2.
  const CornerCase cases[] = {{10, 3, 2}, {10, 1, 3}, {10, 0, 4}, {3, 1, 2}, {2, 1, 2}};
  // The cap of four counts from the start of the path, not from the index. Ten points at index 3
  // give 4 - 3 = 1, raised to 2, although seven points are left; at index 0 they give all 4.
  for (const CornerCase& c : cases) {
    std::vector<Vector3> points;
    // Zigzags between z = 0 and 1, so that each inner point is a real corner and no two points are
    // equal.
    for (int32_t i = 0; i < c.points; ++i) points.emplace_back(static_cast<float>(i), 0.0f, static_cast<float>(i % 2));
    IndexedAgent agent;
    const Ref<zrn::PathResult> path = PolylineOf(points);
    agent.AdoptPath(path.Get());
    agent.SetPathIndex(c.pathIndex);
    SteeringState steering;
    agent.PrepareSteering(steering);
    EXPECT_EQ(steering.cornerCount, c.cornerCount) << c.points << " points from index " << c.pathIndex;
    // The first two corners are left out of this comparison. From the third on they are the path's
    // own points: at index 1, corner 2 is point 3.
    for (int32_t i = 2; i < steering.cornerCount; ++i) {
      EXPECT_EQ(steering.corners[i], points[static_cast<size_t>(c.pathIndex + i)]);
    }
  }
}

TEST(PathAgentSteeringTest, NeighboursPushOnlyBetweenTheNearAndFarLimits) {
  struct PushCase {
    float distanceSq;
    bool pushes;
  };
  // The range is open at both ends: squared distances of exactly 1.0 and 0.0001 do not push, 0.99
  // does.
  const PushCase cases[] = {{1.0f, false}, {1.5f, false}, {0.0001f, false}, {0.00005f, false}, {0.25f, true},
                            {0.99f, true}};
  for (const PushCase& c : cases) {
    PathGraphAgent agent;
    agent.SetPosition(Vector3(0, 0, 0));
    zrn::AvoidanceCircle neighbour;
    neighbour.position = Vector3(0.5f, 0, 0);
    // Set apart from the position, which stays 0.5 m away in all cases; it is the stored squared
    // distance that decides.
    neighbour.distanceSq = c.distanceSq;
    agent.MutableNeighbours().push_back(neighbour);
    const Vector3 push = agent.GetSeparationDisplacement(Vector3(0, 0, 1), 0.5f);
    EXPECT_EQ(push.SquaredSize() > 0.0f, c.pushes) << c.distanceSq;
    // Very small distances must not turn into a division that blows up.
    EXPECT_TRUE(push.IsFinite()) << c.distanceSq;
    if (c.pushes) {
      EXPECT_LT(push.x, 0.0f) << "away from the neighbour";
    }
  }
  // Nobody pushing: nothing, and no division by a zero count.
  PathGraphAgent alone;
  EXPECT_EQ(alone.GetSeparationDisplacement(Vector3(1, 0, 0), 0.5f), Vector3(0, 0, 0));
}

TEST(PathAgentSteeringTest, SpeedChangesAreLimitedByTheAccelerationsUnlessSwitchedOff) {
  struct AccelerationCase {
    const char* name;
    float currentSpeed;
    float wantedSpeed;
    bool slowing;
    int32_t speedLimitMode;
    bool freeStart;
    float expected;
  };
  // In 0.05 s the speed may change by 0.3, that is 6 m/s per second: 1.0 becomes 1.3 and 5.0
  // becomes 4.7. Slowing for the path's end drops the limit, so 5.0 goes to 0 at once. A free
  // start likewise jumps from rest to 6.0, and without it the first step gives 0.3.
  const AccelerationCase cases[] = {
      {"speeding up", 1.0f, 6.0f, false, 2, true, 1.3f},
      {"braking", 5.0f, 0.0f, false, 2, true, 4.7f},
      {"braking for the end", 5.0f, 0.0f, true, 2, true, 0.0f},
      {"limits off", 1.0f, 6.0f, false, 0, true, 6.0f},
      {"free start from rest", 0.0f, 6.0f, false, 2, true, 6.0f},
      {"no free start", 0.0f, 6.0f, false, 2, false, 0.3f},
  };
  for (const AccelerationCase& c : cases) {
    PathGraphAgent agent;
    agent.Motion().speedLimitMode = c.speedLimitMode;
    agent.Motion().freeStartEnabled = c.freeStart;
    agent.SetVelocity(Vector3(c.currentSpeed, 0, 0));
    SteeringState steering;
    steering.slowing = c.slowing;
    const Vector3 wanted = c.wantedSpeed > 0.0f ? Vector3(c.wantedSpeed, 0, 0) : Vector3(0, 0, 0);
    const Vector3 limited = agent.ApplyAccelerationLimit(steering, wanted, 0.05f);
    EXPECT_NEAR(limited.Size(), c.expected, 1e-4f) << c.name;
  }
}

}  // namespace
