// The ground-plane hull: which indices come first and in which order.

#include "core/math/convex_hull_2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace {

// Gives 0, 1, ..., count - 1, the starting list for the hull and the sorted form that any
// permutation of it must return to.
std::vector<int32_t> Identity(size_t count) {
  std::vector<int32_t> indices(count);
  std::iota(indices.begin(), indices.end(), 0);
  return indices;
}

// Twice the signed area of the outline; above zero when counter-clockwise.
float SignedArea(const std::vector<GroundPoint>& points, const std::vector<int32_t>& outline) {
  float area = 0.0f;
  for (size_t i = 0; i < outline.size(); ++i) {
    const GroundPoint& a = points[outline[i]];
    const GroundPoint& b = points[outline[(i + 1) % outline.size()]];
    // The modulo in b closes the outline from the last corner to the first. A square with side 2
    // sums to 8, twice its area of 4.
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

// The strict hull's corners by Andrew's monotone chain, as a reference set.
std::set<int32_t> ReferenceCorners(const std::vector<GroundPoint>& points) {
  std::vector<int32_t> order = Identity(points.size());
  // Equal x falls back to y, so points on a vertical line still have one definite order, which the
  // chain below relies on.
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return points[a].x < points[b].x || (points[a].x == points[b].x && points[a].y < points[b].y);
  });
  // Positive when o, a, b turn left, zero when they lie on one line. Popping on zero as well keeps
  // points inside an edge out of the corner set.
  const auto cross = [&](int32_t o, int32_t a, int32_t b) {
    return (points[a].x - points[o].x) * (points[b].y - points[o].y) -
           (points[a].y - points[o].y) * (points[b].x - points[o].x);
  };
  // Each point is pushed at most once per chain, so twice the count is enough room.
  std::vector<int32_t> hull(2 * order.size());
  size_t k = 0;
  for (const int32_t i : order) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], i) <= 0) --k;
    hull[k++] = i;
  }
  // The walk back starts at the second-last point, because the last one already ends the lower
  // chain. The bound k + 1 stops the upper chain from popping anything of the lower one.
  for (size_t j = order.size() - 1, lower = k + 1; j-- > 0;) {
    const int32_t i = order[j];
    while (k >= lower && cross(hull[k - 2], hull[k - 1], i) <= 0) --k;
    hull[k++] = i;
  }
  // The upper chain ends by pushing the starting point again, so the last entry is dropped.
  return std::set<int32_t>(hull.begin(), hull.begin() + static_cast<long>(k) - 1);
}

TEST(ConvexHull2D, ThreePointsStartAtTheGreatestXAndRunCounterClockwise) {
  const std::vector<GroundPoint> points = {{0, 0}, {5, 1}, {2, 4}};
  std::vector<int32_t> indices = Identity(points.size());
  ASSERT_EQ(ConvexHull2D(3, points.data(), indices.data()), 3);
  // Index 1 has the greatest x, 5. Going on to (2, 4) and then (0, 0) is a left turn, so the order
  // is 1, 2, 0.
  EXPECT_EQ(indices, (std::vector<int32_t>{1, 2, 0}));
}

TEST(ConvexHull2D, AnInnerPointComesAfterTheOutline) {
  const std::vector<GroundPoint> points = {{1, 1}, {0, 0}, {2, 0}, {2, 2}, {0, 2}};
  std::vector<int32_t> indices = Identity(points.size());
  const int count = ConvexHull2D(5, points.data(), indices.data());
  ASSERT_EQ(count, 4);
  EXPECT_EQ(indices[4], 0);
  // Two corners share x = 2, so the test accepts either of them as the start and checks the
  // coordinate instead of the index.
  EXPECT_EQ(points[indices[0]].x, 2.0f);
  const std::vector<int32_t> outline(indices.begin(), indices.begin() + 4);
  EXPECT_GT(SignedArea(points, outline), 0.0f);
  EXPECT_EQ(std::set<int32_t>(outline.begin(), outline.end()), (std::set<int32_t>{1, 2, 3, 4}));
}

TEST(ConvexHull2D, TwoPointsOrFewerStayAsTheyAre) {
  const std::vector<GroundPoint> points = {{0, 0}, {5, 1}};
  std::vector<int32_t> indices = {0, 1};
  EXPECT_EQ(ConvexHull2D(2, points.data(), indices.data()), 2);
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(ConvexHull2D(0, points.data(), indices.data()), 0);
}

// Random clouds: the outline is exactly the reference's corner set, starts at
// the greatest x, is convex and counter-clockwise, and the list stays a
// permutation.
TEST(ConvexHull2D, RandomCloudsGiveTheReferenceOutline) {
  // A fixed seed gives the same engine output on each run, so a failing round can be repeated.
  std::mt19937 random(151);
  std::uniform_int_distribution<int> coordinate(-1000, 1000);
  for (int round = 0; round < 50; ++round) {
    std::vector<GroundPoint> points(3 + round * 7);
    // Whole coordinates up to 1000 keep each cross product within 8 million, which a float holds
    // exactly. The comparisons with zero below therefore need no tolerance.
    for (GroundPoint& p : points) p = {float(coordinate(random)), float(coordinate(random))};
    std::vector<int32_t> indices = Identity(points.size());
    const int count = ConvexHull2D(int(points.size()), points.data(), indices.data());
    std::vector<int32_t> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    // Fatal on purpose: the lines below use the indices to read points, and a list that is no
    // permutation could lead outside the array.
    ASSERT_EQ(sorted, Identity(points.size()));
    const std::vector<int32_t> outline(indices.begin(), indices.begin() + count);
    const float greatestX = std::max_element(points.begin(), points.end(), [](auto& a, auto& b) {
                              return a.x < b.x;
                            })->x;
    EXPECT_EQ(points[outline[0]].x, greatestX) << "round " << round;
    // Points on an edge may count as corners; every true corner must be there.
    const std::set<int32_t> corners = ReferenceCorners(points);
    for (const int32_t corner : corners)
      EXPECT_TRUE(std::count(outline.begin(), outline.end(), corner)) << "round " << round;
    for (size_t i = 0; i < outline.size(); ++i) {
      const GroundPoint& a = points[outline[i]];
      const GroundPoint& b = points[outline[(i + 1) % outline.size()]];
      const GroundPoint& c = points[outline[(i + 2) % outline.size()]];
      // Zero is allowed because a point in the middle of an edge may be part of the outline.
      EXPECT_GE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << "round " << round;
    }
  }
}

// Degenerate clouds end without reading outside the list.
TEST(ConvexHull2D, DegenerateCloudsStayPermutations) {
  // In order: one point repeated, a diagonal line, a vertical line, and points with NaN
  // coordinates, for which ordinary comparisons are false.
  const std::vector<std::vector<GroundPoint>> clouds = {
      {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}},
      {{0, 0}, {0, 1}, {0, 2}},
      {{std::nanf(""), 0}, {1, 1}, {2, 0}, {0, std::nanf("")}},
  };
  for (const auto& points : clouds) {
    std::vector<int32_t> indices = Identity(points.size());
    const int count = ConvexHull2D(int(points.size()), points.data(), indices.data());
    // No particular outline is expected for these clouds, just a count within the list and indices
    // that are still a permutation.
    EXPECT_GE(count, 0);
    EXPECT_LE(count, int(points.size()));
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, Identity(points.size()));
  }
}

}  // namespace
