/*
 * Checks the Polyline helpers and the observers of PathResult on small paths built by hand without
 * a graph. The polyline tests use L-shaped paths, whose corner makes a walk or a nearest point
 * choose between two segments, and single points, which have no segment at all.
 */
#include "navmesh/path_result.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zrn::PathResult;

Ref<PathResult> ResultThrough(std::vector<Vector3> points, uint8_t status = 0) {
  Ref<PathResult> result(new PathResult(nullptr));
  std::vector<zrn::PathPoint> pathPoints;
  for (const Vector3& p : points) pathPoints.push_back({p, 1});
  result->SetPoints(std::move(pathPoints));
  // A new result says kNoPath, so without this the points would not count as a path and its length
  // would be 0.
  result->SetStatus(status);
  return result;
}

TEST(PolylineTest, LengthIsZeroWithoutAPathAndSumsSegmentsOtherwise) {
  // The first segment is the 3-4-5 triangle's long side and the second is 2 long: 5 + 2 = 7.
  const std::vector<Vector3> lShape = {Vector3(0, 0, 0), Vector3(3, 4, 0), Vector3(3, 4, 2)};
  EXPECT_FLOAT_EQ(zrn::Polyline::Length(*ResultThrough(lShape)), 7.0f);
  EXPECT_FLOAT_EQ(zrn::Polyline::Length(*ResultThrough(lShape, PathResult::kNoPath)), 0.0f);
  EXPECT_FLOAT_EQ(zrn::Polyline::Length(*ResultThrough({Vector3(1, 1, 1)})), 0.0f);
  EXPECT_EQ(PathResult(nullptr).Status(), PathResult::kNoPath);
}

TEST(PolylineTest, NearestPointClampsToSegmentsAndTheFirstOfEqualsWins) {
  const auto path = ResultThrough({Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10)});
  struct Case {
    Vector3 position;
    Vector3 nearest;
    uint32_t segment;
  };
  // The first position is 3 from the first segment and 5 from the second. The second lies before
  // the start and is clamped to it. The third is 2 from the second segment. The last is clamped to
  // the shared corner by both.
  const Case cases[] = {
      {Vector3(5, 0, 3), Vector3(5, 0, 0), 0},
      {Vector3(-4, 0, 0), Vector3(0, 0, 0), 0},
      {Vector3(12, 0, 6), Vector3(10, 0, 6), 1},
      // At equal distance from both segments the first one is kept.
      {Vector3(12, 0, -2), Vector3(10, 0, 0), 0},
  };
  for (const Case& c : cases) {
    Vector3 nearest;
    // No path here has a segment 99, so an output that was never written would show.
    uint32_t segment = 99;
    ASSERT_TRUE(zrn::Polyline::NearestPoint(*path, c.position, nearest, segment));
    EXPECT_FLOAT_EQ(nearest.x, c.nearest.x);
    EXPECT_FLOAT_EQ(nearest.z, c.nearest.z);
    EXPECT_EQ(segment, c.segment);
  }
  // A single point has no segment, so the call fails and must leave both outputs as they were.
  Vector3 untouched(1, 2, 3);
  uint32_t segment = 5;
  EXPECT_FALSE(zrn::Polyline::NearestPoint(*ResultThrough({Vector3(0, 0, 0)}), Vector3(), untouched,
                                           segment));
  EXPECT_FLOAT_EQ(untouched.y, 2.0f);
  EXPECT_EQ(segment, 5u);
}

TEST(PolylineTest, PointAheadWalksAlongAndStopsAtTheLastPoint) {
  const auto path = ResultThrough({Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10)});
  struct Case {
    Vector3 start;
    uint32_t segment;
    float distance;
    Vector3 expected;
  };
  // From x = 2 the corner is 8 away, so 12 ahead leaves 4 for the second segment. Only 18 remain
  // in all, so 100 stops at the end. A distance of 0 gives back the start.
  const Case cases[] = {
      {Vector3(2, 0, 0), 0, 3.0f, Vector3(5, 0, 0)},
      {Vector3(2, 0, 0), 0, 12.0f, Vector3(10, 0, 4)},
      {Vector3(2, 0, 0), 0, 100.0f, Vector3(10, 0, 10)},
      {Vector3(10, 0, 5), 1, 0.0f, Vector3(10, 0, 5)},
  };
  for (const Case& c : cases) {
    const Vector3 ahead = zrn::Polyline::PointAhead(*path, c.start, c.segment, c.distance);
    EXPECT_FLOAT_EQ(ahead.x, c.expected.x) << c.distance;
    EXPECT_FLOAT_EQ(ahead.z, c.expected.z) << c.distance;
  }
}

TEST(PathResultTest, ObserversAreToldAndAResultWithoutAGraphIsNeverValid) {
  auto path = ResultThrough({Vector3(0, 0, 0), Vector3(1, 0, 0)});
  int invalidated = 0, changed = 0;
  path->SetInvalidatedObserver(&invalidated, [](void* user, PathResult&) { ++*static_cast<int*>(user); });
  path->SetChangedObserver(&changed, [](void* user, PathResult&) { ++*static_cast<int*>(user); });
  path->NotifyInvalidated();
  path->NotifyChanged();
  path->NotifyChanged();
  EXPECT_EQ(invalidated, 1);
  EXPECT_EQ(changed, 2);
  // A null function takes the observer off, so the next notice leaves the count at 2.
  path->SetChangedObserver(nullptr, nullptr);
  path->NotifyChanged();
  EXPECT_EQ(changed, 2);
  EXPECT_FALSE(path->IsValidFrom(zrn::PathGraphPosition{}));
  // The result was built with status 0; after the notices and the failed check it no longer counts
  // as a path.
  EXPECT_EQ(path->Status(), PathResult::kNoPath);
}

}  // namespace
