#pragma once
// The band of grid cells along a line between two cells: along the major
// axis from m cells before the start to m cells after the end, and across
// it the cells whose centres lie within a half width of the line; the
// square within m around the start when both ends share a cell. Clipped
// to the cells [0, last] on both axes before it is walked, so ends far
// outside the grid walk no more than the grid.

#include <algorithm>
#include <cmath>
#include <cstdlib>

// visit(x, z) returns true to end the walk.
template <class Visit>
void WalkCellBand(int xs, int zs, int xe, int ze, int m, float halfWidth, int last, Visit&& visit) {
  if (last < 0) return;
  if (xs == xe && zs == ze) {
    for (int x = std::max(xs - m, 0); x <= std::min(xs + m, last); ++x) {
      for (int z = std::max(zs - m, 0); z <= std::min(zs + m, last); ++z) {
        if (visit(x, z)) return;
      }
    }
    return;
  }
  // Along the major axis a, across the minor axis b; cell(a, b) gives the
  // cell's coordinates in grid order.
  const auto band = [&](int as, int ae, int bs, int be, auto&& cell) {
    const int step = ae >= as ? 1 : -1;
    const float slope = static_cast<float>(be - bs) / static_cast<float>(ae - as);
    int from = as - m * step;
    int to = ae + m * step;
    if (step > 0) {
      from = std::max(from, 0);
      to = std::min(to, last);
    } else {
      from = std::min(from, last);
      to = std::max(to, 0);
    }
    for (int a = from; step > 0 ? a <= to : a >= to; a += step) {
      const float centre = static_cast<float>(bs) + slope * static_cast<float>(a - as);
      const float lowEdge = std::rint(centre - halfWidth - 0.5f);
      const float highEdge = std::rint(centre + halfWidth - 0.5f);
      const int low = static_cast<int>(std::clamp(lowEdge, 0.0f, static_cast<float>(last) + 1.0f));
      const int high = static_cast<int>(std::clamp(highEdge, -1.0f, static_cast<float>(last)));
      for (int b = low; b <= high; ++b) {
        if (cell(a, b)) return;
      }
    }
  };
  if (std::abs(ze - zs) < std::abs(xe - xs)) {
    band(xs, xe, zs, ze, [&](int x, int z) { return visit(x, z); });
  } else {
    band(zs, ze, xs, xe, [&](int z, int x) { return visit(x, z); });
  }
}
