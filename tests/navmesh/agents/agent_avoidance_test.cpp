/*
 * Tests how an agent picks a velocity that avoids its neighbours. The first tests feed an
 * AvoidanceSet by hand and check its ordering, geometry and sampling. The later ones run agents in
 * a small world, where UpdateNeighbourhood gathers nearby agents into the walker's set and
 * UpdateMovement then chooses the velocity from it. That order matters, since the movement step
 * works from the obstacles gathered before it.
 */
#include "navmesh/agents/agent_avoidance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "navmesh/agents/path_graph_agent.h"
#include "tests/navmesh/agents/agent_world.h"

namespace {

using zrn::AvoidanceParams;
using zrn::AvoidanceSet;

TEST(AvoidanceSetTest, TheEightNearestCirclesAndSegmentsAreKeptInOrder) {
  AvoidanceSet set;
  // Circles go in farthest first, so the set has to sort them. It sorts by the distance passed in
  // and does not compute one: the circle at (8, 0, 0) is given 8, not 64.
  for (int i = 8; i >= 1; --i) set.AddCircle(Vector3(static_cast<float>(i), 0, 0), Vector3(), 2, 0.5f, static_cast<float>(i));
  ASSERT_EQ(set.CircleCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(set.Circle(i).distanceSq, static_cast<float>(i + 1));
  // A ninth farther than all is dropped.
  set.AddCircle(Vector3(9, 0, 0), Vector3(), 2, 0.5f, 9.0f);
  EXPECT_EQ(set.CircleCount(), 8);
  EXPECT_FLOAT_EQ(set.Circle(7).distanceSq, 8.0f);
  // A nearer one pushes the farthest out.
  set.AddCircle(Vector3(0.5f, 0, 0), Vector3(), 2, 0.5f, 0.25f);
  EXPECT_EQ(set.CircleCount(), 8);
  EXPECT_FLOAT_EQ(set.Circle(0).distanceSq, 0.25f);
  EXPECT_FLOAT_EQ(set.Circle(1).distanceSq, 1.0f);
  EXPECT_FLOAT_EQ(set.Circle(7).distanceSq, 7.0f);
  // An equal distance goes before the one already there.
  set.AddCircle(Vector3(0, 0, 3), Vector3(), 2, 0.7f, 3.0f);
  EXPECT_FLOAT_EQ(set.Circle(3).radius, 0.7f);
  // The older circle with distance 3 moves from index 3 to 4, and the one at 7 drops off the end.
  EXPECT_FLOAT_EQ(set.Circle(4).radius, 0.5f);

  // Distances run from 10 down to 1, so the first two segments are pushed out and 1 to 8 remain.
  for (int i = 0; i < 10; ++i) set.AddSegment(Vector3(), Vector3(1, 0, 0), static_cast<float>(10 - i));
  EXPECT_EQ(set.SegmentCount(), 8);
  EXPECT_FLOAT_EQ(set.Segment(0).distanceSq, 1.0f);
  EXPECT_FLOAT_EQ(set.Segment(7).distanceSq, 8.0f);
  set.ClearCircles();
  set.ClearSegments();
  EXPECT_EQ(set.CircleCount(), 0);
  EXPECT_EQ(set.SegmentCount(), 0);
}

TEST(AvoidanceGeometryTest, SweepsRaysAndSegmentDistances) {
  struct SweepCase {
    Vector3 velocity;
    Vector3 other;
    bool hit;
    float tmin;
  };
  // Head on, a gap of 5 less the radii of 0.5 + 0.5 leaves 4 units at speed 1, so contact comes at
  // 4. For circles already overlapping, the same sum gives 0.5 - 1 = -0.5: contact began in the
  // past, yet it counts as a hit.
  const SweepCase sweeps[] = {
      {Vector3(1, 0, 0), Vector3(5, 0, 0), true, 4.0f},     // head on, radii 0.5 each
      {Vector3(1, 0, 0), Vector3(5, 0, 3), false, 0.0f},    // passes beside
      {Vector3(0.001f, 0, 0), Vector3(5, 0, 0), false, 0},  // too slow to count
      {Vector3(1, 0, 0), Vector3(0.5f, 0, 0), true, -0.5f}, // already overlapping
  };
  for (const SweepCase& c : sweeps) {
    const zrn::SweepHit hit = zrn::SweepCircles(Vector3(), 0.5f, c.velocity, c.other, 0.5f);
    EXPECT_EQ(hit.hit, c.hit);
    if (c.hit) {
      EXPECT_NEAR(hit.tmin, c.tmin, 1e-4f);
    }
  }
  float t = 0.0f;
  EXPECT_TRUE(zrn::IntersectRaySegment(Vector3(), Vector3(2, 0, 0), Vector3(1, 0, -1), Vector3(1, 0, 1), t));
  // t is a fraction of the direction vector, not a distance: the wall at x = 1 is halfway along
  // (2, 0, 0).
  EXPECT_NEAR(t, 0.5f, 1e-5f);
  // Beyond one unit of the direction, or parallel: no hit.
  EXPECT_FALSE(zrn::IntersectRaySegment(Vector3(), Vector3(0.5f, 0, 0), Vector3(1, 0, -1), Vector3(1, 0, 1), t));
  EXPECT_FALSE(zrn::IntersectRaySegment(Vector3(), Vector3(0, 0, 1), Vector3(1, 0, -1), Vector3(1, 0, 1), t));

  // Height is ignored: the point is 5 above the segment, yet the result is 1, from z alone.
  EXPECT_NEAR(zrn::SegmentDistanceSq(Vector3(0, 5, 1), Vector3(-1, 0, 0), Vector3(1, 0, 0)), 1.0f, 1e-6f);
  // Past an end, the distance is taken to that end: from x = 3 to x = 1 is 2, squared 4.
  EXPECT_NEAR(zrn::SegmentDistanceSq(Vector3(3, 0, 0), Vector3(-1, 0, 0), Vector3(1, 0, 0)), 4.0f, 1e-6f);
  EXPECT_NEAR(zrn::SegmentDistanceSq(Vector3(-3, 0, 0), Vector3(-1, 0, 0), Vector3(1, 0, 0)), 4.0f, 1e-6f);
  // A segment of zero length acts as a point and must not cause a division by zero.
  EXPECT_NEAR(zrn::SegmentDistanceSq(Vector3(2, 0, 2), Vector3(1, 0, 1), Vector3(1, 0, 1)), 2.0f, 1e-6f);
}

TEST(AvoidanceSamplingTest, WallsAloneNeverTriggerSamplingButACircleAheadIsPassedAside) {
  const AvoidanceParams& preset = zrn::AvoidancePreset(2);
  AvoidanceSet walls;
  walls.SetAgent(Vector3(), Vector3(3, 0, 0));
  walls.AddSegment(Vector3(1, 0, -5), Vector3(1, 0, 5), 1.0f);
  // Straight into the wall, still the desired velocity.
  EXPECT_EQ(walls.SampleBestVelocity(3.0f, Vector3(3, 0, 0), Vector3(3, 0, 0), 0.3f, preset), Vector3(3, 0, 0));
  // The wall does block the desired velocity by this check, yet SampleBestVelocity above returned
  // it unchanged. With no circles in the set, a blocked velocity is not enough to start sampling.
  EXPECT_FALSE(walls.ProcessDesiredSample(Vector3(3, 0, 0), 0.3f, preset));

  AvoidanceSet ahead;
  ahead.SetAgent(Vector3(), Vector3(3, 0, 0));
  ahead.AddCircle(Vector3(3, 0, 0), Vector3(), 2, 0.5f, 9.0f);
  const Vector3 desired(3, 0, 0);
  EXPECT_FALSE(ahead.ProcessDesiredSample(desired, 0.3f, preset));
  const Vector3 chosen = ahead.SampleBestVelocity(3.0f, desired, desired, 0.3f, preset);
  // The circle is dead ahead with no offset in z, so any sideways speed must come from the
  // sampling.
  EXPECT_GT(std::fabs(chosen.z), 0.1f) << "steers aside";
  EXPECT_LE(chosen.x * chosen.x + chosen.z * chosen.z, 3.001f * 3.001f);
  EXPECT_EQ(chosen.y, 0.0f);
  // No speed to give: standing still.
  EXPECT_EQ(ahead.SampleBestVelocity(0.0f, desired, desired, 0.3f, preset), Vector3(0, 0, 0));
  // A free desired velocity is kept.
  AvoidanceSet beside;
  beside.SetAgent(Vector3(), Vector3(3, 0, 0));
  beside.AddCircle(Vector3(0, 0, 5), Vector3(), 2, 0.5f, 25.0f);
  EXPECT_EQ(beside.SampleBestVelocity(3.0f, desired, desired, 0.3f, preset), desired);
}

TEST(AvoidanceSamplingTest, AnOverlapBlocksTheDesiredVelocityButAddsNoTimeToHit) {
  const AvoidanceParams& preset = zrn::AvoidancePreset(1);
  AvoidanceSet overlapping;
  overlapping.SetAgent(Vector3(), Vector3());
  // The centres are 0.4 apart, less than the radii of 0.3 and 0.5 together, and the distance
  // passed is 0.4 squared.
  overlapping.AddCircle(Vector3(0.4f, 0, 0), Vector3(), 2, 0.5f, 0.16f);
  EXPECT_FALSE(overlapping.ProcessDesiredSample(Vector3(0, 0, 2), 0.3f, preset));
  overlapping.Prepare(Vector3(), Vector3(0, 0, 2));
  // Moving away: only the side term; the time to hit stays the horizon.
  const float away = overlapping.ProcessSample(Vector3(-2, 0, 0), 0.3f, 0.5f, Vector3(-2, 0, 0), Vector3(-2, 0, 0), 1e9f,
                                                 preset);
  // The whole cost is weightToi / 1.1, about 0.91 of the weight, so the overlap adds no further
  // penalty.
  EXPECT_NEAR(away, preset.weightToi * (1.0f / 1.1f), 1e-4f);
}

TEST(AvoidancePresetTest, TheTableAndItsClamp) {
  EXPECT_FALSE(zrn::AvoidancePreset(0).enabled);
  EXPECT_TRUE(zrn::AvoidancePreset(1).enabled);
  EXPECT_EQ(zrn::AvoidancePreset(1).divisions, 7);
  EXPECT_EQ(zrn::AvoidancePreset(2).divisions, 9);
  EXPECT_EQ(zrn::AvoidancePreset(2).depth, 2);
  // Addresses are compared, so an index out of range must yield the very same entry: below 0 the
  // first, above 2 the last.
  EXPECT_EQ(&zrn::AvoidancePreset(-4), &zrn::AvoidancePreset(0));
  EXPECT_EQ(&zrn::AvoidancePreset(9), &zrn::AvoidancePreset(2));
  // Divisions and rings out of range are clamped: a pattern of 1 + 8 x 32 points fits.
  AvoidanceParams wide = zrn::AvoidancePreset(2);
  wide.divisions = 200;
  wide.rings = 40;
  AvoidanceSet ahead;
  ahead.SetAgent(Vector3(), Vector3(3, 0, 0));
  ahead.AddCircle(Vector3(3, 0, 0), Vector3(), 2, 0.5f, 9.0f);
  EXPECT_TRUE(ahead.SampleBestVelocity(3.0f, Vector3(3, 0, 0), Vector3(3, 0, 0), 0.3f, wide).IsFinite());
  // The clamp has a lower end too: zero divisions and rings must still give a finite velocity.
  wide.divisions = 0;
  wide.rings = 0;
  EXPECT_TRUE(ahead.SampleBestVelocity(3.0f, Vector3(3, 0, 0), Vector3(3, 0, 0), 0.3f, wide).IsFinite());
}

// An agent whose height the test sets, standing in the world's grid.
class PerchedAgent final : public zrn::PathGraphAgent {
 public:
  explicit PerchedAgent(zrn::PathGraph* graph) : zrn::PathGraphAgent(graph) {}
  // Replaces the point alone and leaves the rest of position_ as Init set it.
  void PerchAt(const Vector3& point) { position_.point = point; }
};

TEST(AgentNeighbourhoodTest, NeighboursCountOnlyInsideTheHeightWindowAndPresetZeroNeverSamples) {
  agent_test::AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  zrn::NMPathGraphAgent& walker = scene.Spawn(Vector3(2, 0, 8));
  // The ground height is read from the spawned agent, as the mesh may not lie exactly at the y
  // passed in.
  const float ground = walker.Position().y;
  struct HeightCase {
    float dy;
    bool counted;
  };
  // Window: -(other's height 1.8 + 0.5) < dy < own height 1.8 + 0.5.
  const HeightCase cases[] = {{0.0f, true}, {2.2f, true}, {2.4f, false}, {-2.2f, true}, {-2.4f, false}};
  for (const HeightCase& c : cases) {
    // Each case has its own agent, destroyed at the end of the pass; the next case relies on it
    // being gone, since it expects at most one neighbour.
    PerchedAgent other(scene.mesh);
    other.Init(0.3f, 1.0f, 1.8f, Vector3(4, 0, 8));
    other.PerchAt(Vector3(4, ground + c.dy, 8));
    walker.UpdateNeighbourhood();
    EXPECT_EQ(walker.Neighbours().size(), c.counted ? 1u : 0u) << c.dy;
    EXPECT_EQ(walker.Obstacles().CircleCount(), c.counted ? 1 : 0) << c.dy;
  }

  // Head on with a standing agent: preset 0 walks straight, preset 1 samples aside.
  PerchedAgent blocker(scene.mesh);
  // The blocker stands 1.5 units ahead on the line to the target, so the straight path runs into
  // it.
  blocker.Init(0.3f, 1.0f, 1.8f, Vector3(3.5f, 0, 8));
  ASSERT_TRUE(walker.SetTargetPosition(Vector3(13, 0, 8)));
  walker.SetHeading(Vector3(1, 0, 0));
  walker.SetVelocity(Vector3(6, 0, 0));
  for (const int32_t quality : {0, 1}) {
    walker.SetAvoidanceQuality(quality);
    walker.UpdateNeighbourhood();
    zrn::SteeringState steering;
    walker.UpdateMovement(steering, 0.05f);
    if (quality == 0) {
      // Exact equality shows that preset 0 passes the steering velocity through untouched.
      EXPECT_EQ(walker.Velocity(), steering.desiredVelocity);
    } else {
      EXPECT_GT(std::fabs(walker.Velocity().z), 0.05f);
    }
  }
}

}  // namespace

namespace {

TEST(AgentNeighbourhoodTest, AtMostSixtyGridObjectsAreLookedAtAndTheNearestEightAvoided) {
  agent_test::AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  zrn::NMPathGraphAgent& centre = scene.Spawn(Vector3(8, 0, 8));
  for (int i = 0; i < 80; ++i) {
    // Rows of nine, one unit apart, surround the centre agent, with 81 agents in all, more than
    // the limit of sixty.
    scene.Spawn(Vector3(4.0f + static_cast<float>(i % 9), 0.0f, 4.0f + static_cast<float>(i / 9)));
  }
  centre.UpdateNeighbourhood();
  EXPECT_LE(centre.Neighbours().size(), 60u);
  // The centre agent may itself use up one of the sixty places, which leaves 59 neighbours.
  EXPECT_GE(centre.Neighbours().size(), 59u);
  EXPECT_EQ(centre.Obstacles().CircleCount(), 8);
  for (int32_t i = 1; i < 8; ++i) {
    EXPECT_LE(centre.Obstacles().Circle(i - 1).distanceSq, centre.Obstacles().Circle(i).distanceSq);
  }
}

}  // namespace
