// The ground-plane hull of 10,000 random points beside Andrew's monotone
// chain on std::sort over the same points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "core/math/convex_hull_2d.h"

namespace {

std::vector<GroundPoint> RandomPoints() {
  // The fixed seed gives both benchmarks the same points.
  std::mt19937 random(10000);
  std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f);
  std::vector<GroundPoint> points(10000);
  for (GroundPoint& p : points) p = {coordinate(random), coordinate(random)};
  return points;
}

// Sorts the indexes by x, then y, and walks them forwards for the lower chain and backwards for
// the upper one, writing point indexes to hull. The caller fills order with the indexes of the
// points, at least one, and sizes hull for both walks.
int MonotoneChain(const std::vector<GroundPoint>& points, std::vector<int32_t>& order,
                  std::vector<int32_t>& hull) {
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return points[a].x < points[b].x || (points[a].x == points[b].x && points[a].y < points[b].y);
  });
  // Positive when o, a, b turn counter-clockwise: (0,0), (1,0), (1,1) gives 1. The loops drop the
  // middle point at zero or below, so points along a straight edge are left out.
  const auto cross = [&](int32_t o, int32_t a, int32_t b) {
    return (points[a].x - points[o].x) * (points[b].y - points[o].y) -
           (points[a].y - points[o].y) * (points[b].x - points[o].x);
  };
  size_t k = 0;
  for (const int32_t i : order) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], i) <= 0) --k;
    hull[k++] = i;
  }
  // The condition decrements j before the body runs, so the walk starts at the last but one index;
  // the last already ends the lower chain. Taking lower as k + 1 stops the pops from eating into
  // that chain.
  for (size_t j = order.size() - 1, lower = k + 1; j-- > 0;) {
    const int32_t i = order[j];
    while (k >= lower && cross(hull[k - 2], hull[k - 1], i) <= 0) --k;
    hull[k++] = i;
  }
  // The backward walk ends by pushing the starting point again, so a square leaves five entries
  // and counts as 4.
  return static_cast<int>(k) - 1;
}

void BM_ConvexHull2D(benchmark::State& state) {
  const std::vector<GroundPoint> points = RandomPoints();
  std::vector<int32_t> indices(points.size());
  for (auto _ : state) {
    std::iota(indices.begin(), indices.end(), 0);
    benchmark::DoNotOptimize(ConvexHull2D(static_cast<int>(indices.size()), points.data(), indices.data()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_ConvexHull2D);

void BM_MonotoneChainHull(benchmark::State& state) {
  const std::vector<GroundPoint> points = RandomPoints();
  std::vector<int32_t> order(points.size());
  // The forward walk pushes each point once and the backward walk all but one, so twice the point
  // count is enough.
  std::vector<int32_t> hull(2 * points.size());
  for (auto _ : state) {
    // The sort rearranges order in place; without this refill, later passes would sort input that
    // is already sorted.
    std::iota(order.begin(), order.end(), 0);
    benchmark::DoNotOptimize(MonotoneChain(points, order, hull));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_MonotoneChainHull);

}  // namespace
