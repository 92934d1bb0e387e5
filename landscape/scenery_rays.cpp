/*
 * Finds where a segment meets the terrain by testing it against the two triangles of a cell.
 * IntersectSceneryRay walks the cells under the segment from its start and stops at the first that
 * reports a hit, so a nearer cell decides before a farther one. Inside a cell, BothTriangles
 * compares the hits by their t. The result structure is written only on a hit and keeps its former
 * content otherwise.
 */
#include "landscape/scenery_rays.h"

#include <cmath>
#include <cstdlib>

#include "landscape/scenery.h"

namespace {

// The segment against one triangle (its corners in grid units and metres):
// the hit where the segment crosses its plane inside it, at t = 0 when the
// segment runs along the plane. A segment parallel to the plane but off it
// misses: it never meets the triangle.
bool IntersectTriangle(const Vector3& from, const Vector3& to, const Vector3& a, const Vector3& b, const Vector3& c,
                       float& t, Vector3& point) {
  const Vector3 cross = (b - a).Cross(c - a);
  const float size = cross.Size();
  // A triangle without area has no normal. The negated comparison also rejects NaN.
  if (!(size > 0)) return false;
  const Vector3 n = cross * (1.0f / size);
  const float d = n.Dot(a);
  // Signed distances of the two ends from the plane. With start = 3 and end = -1 the denominator
  // is 4 and t is 0.75.
  const float start = n.Dot(from) - d;
  const float end = n.Dot(to) - d;
  const float denominator = start - end;
  if (std::fabs(denominator) < 1e-5f) {
    if (std::fabs(start) >= 1e-5f) return false;
    t = 0;
  } else {
    t = start / denominator;
    // The slack accepts hits at the very ends of the segment, so t can come out slightly below 0
    // or above 1.
    if (!(t > -1e-5f && t < 1.00001f)) return false;
  }
  const Vector3 p = from + (to - from) * t;
  // Barycentric weights of the point's horizontal projection.
  const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
  // A triangle that is vertical has no horizontal projection to weigh, and the weights below
  // divide by this area.
  if (std::fabs(area) < 1e-12f) return false;
  // With a, b, c at (x, z) = (1, 0), (0, 0), (0, 1) the area is -1. The point (0.25, 0.25) then
  // gets wb = 0.5, wc = 0.25 and wa = 0.25. The sign of the area cancels, so either winding works.
  const float wb = ((p.x - a.x) * (c.z - a.z) - (c.x - a.x) * (p.z - a.z)) / area;
  const float wc = ((b.x - a.x) * (p.z - a.z) - (p.x - a.x) * (b.z - a.z)) / area;
  const float wa = 1 - wb - wc;
  constexpr float kSlack = -1e-5f;
  // Slightly negative weights pass, so that rounding does not let a segment slip through the edge
  // two triangles share.
  if (wa < kSlack || wb < kSlack || wc < kSlack) return false;
  // Rebuilding the point from the corners puts it in the triangle's plane, free of the rounding in
  // t.
  point = a * wa + b * wb + c * wc;
  return true;
}

struct CellTriangles {
  Vector3 lower[3];
  Vector3 upper[3];
};

// Vertices are (x, height, z), with x and z in whole grid units. No overlay is passed on, so
// beyond the grid the heights come from the outside data or the edge.
CellTriangles TrianglesOf(const Scenery& scenery, int x, int z) {
  float h00 = 0, h01 = 0, h10 = 0, h11 = 0;
  scenery.CellCornerHeights(x, z, h00, h01, h10, h11);
  const float x0 = static_cast<float>(x);
  const float z0 = static_cast<float>(z);
  return {{Vector3(x0 + 1, h10, z0), Vector3(x0, h00, z0), Vector3(x0, h01, z0 + 1)},
          {Vector3(x0 + 1, h10, z0), Vector3(x0, h01, z0 + 1), Vector3(x0 + 1, h11, z0 + 1)}};
}

void Fill(SceneryRayHit& out, const Vector3 (&triangle)[3], float t, const Vector3& point, int x, int z) {
  out.point = point;
  out.t = t;
  for (int i = 0; i < 3; ++i) out.triangle[i] = triangle[i];
  out.x = x;
  out.z = z;
}

int BothTriangles(const CellTriangles& cell, const Vector3& from, const Vector3& to, SceneryRayHit& out, int x,
                  int z) {
  float tUpper = 0, tLower = 0;
  Vector3 pUpper, pLower;
  // Both triangles are tested before choosing, because the direction of the segment decides which
  // one it meets first.
  const bool upper = IntersectTriangle(from, to, cell.upper[0], cell.upper[1], cell.upper[2], tUpper, pUpper);
  const bool lower = IntersectTriangle(from, to, cell.lower[0], cell.lower[1], cell.lower[2], tLower, pLower);
  if (upper && (!lower || tLower >= tUpper)) {
    Fill(out, cell.upper, tUpper, pUpper, x, z);
    return 1;
  }
  if (lower) {
    Fill(out, cell.lower, tLower, pLower, x, z);
    return 1;
  }
  return 0;
}

}  // namespace

int IntersectSceneryCell(const Scenery& scenery, const Vector3& from, const Vector3& to, SceneryRayHit& out, int x,
                         int z) {
  return BothTriangles(TrianglesOf(scenery, x, z), from, to, out, x, z);
}

int IntersectSceneryCellFast(const Scenery& scenery, const Vector3& from, const Vector3& to, SceneryRayHit& out, int x,
                             int z) {
  const float fx = static_cast<float>(x);
  const float fz = static_cast<float>(z);
  // When all four offsets are below 0.5, as for (0.2, 0.3) to (0.4, 0.1), x and z offsets sum to
  // less than 1 along the whole segment. It cannot reach the diagonal, and the upper triangle
  // needs no test.
  const int below = (from.x - fx < 0.5f) + (from.z - fz < 0.5f) + (to.x - fx < 0.5f) + (to.z - fz < 0.5f);
  const CellTriangles cell = TrianglesOf(scenery, x, z);
  if (below < 4 && to.z - fz > 0) return BothTriangles(cell, from, to, out, x, z);
  float t = 0;
  Vector3 point;
  if (!IntersectTriangle(from, to, cell.lower[0], cell.lower[1], cell.lower[2], t, point)) return 0;
  Fill(out, cell.lower, t, point, x, z);
  return 1;
}

bool IntersectSceneryRay(const Scenery& scenery, const Vector3& from, const Vector3& to, SceneryRayHit& out,
                         int* cellsTested) {
  int tested = 0;
  const auto test = [&](int x, int z) {
    ++tested;
    return IntersectSceneryCell(scenery, from, to, out, x, z) != 0;
  };
  const auto done = [&](bool hit) {
    if (cellsTested != nullptr) *cellsTested = tested;
    return hit;
  };
  // Casting a non-finite value to int is undefined, and the walk needs real end cells to
  // terminate.
  if (!std::isfinite(from.x) || !std::isfinite(from.z) || !std::isfinite(to.x) || !std::isfinite(to.z)) {
    return done(false);
  }
  const int startX = static_cast<int>(std::floor(from.x));
  const int startZ = static_cast<int>(std::floor(from.z));
  const int endX = static_cast<int>(std::floor(to.x));
  const int endZ = static_cast<int>(std::floor(to.z));
  // Rows across the axis with more cells to cross; in each row the cells
  // the segment spans there, in its order. Stepping a fixed fraction of
  // the other axis per row instead would fall short of the end and skip
  // cells the segment crosses.
  const bool alongX = std::abs(endZ - startZ) < std::abs(endX - startX);
  const float majorFrom = alongX ? from.x : from.z;
  const float majorTo = alongX ? to.x : to.z;
  const float minorFrom = alongX ? from.z : from.x;
  const float minorTo = alongX ? to.z : to.x;
  const int firstRow = alongX ? startX : startZ;
  const int lastRow = alongX ? endX : endZ;
  const int rowStep = lastRow < firstRow ? -1 : 1;
  const float majorDelta = majorTo - majorFrom;
  const auto minorAt = [&](float major, float fallback) {
    // Without movement along the major axis the slope would divide by zero, so the caller's end
    // coordinate serves instead.
    if (std::fabs(majorDelta) < 1e-12f) return fallback;
    return minorFrom + (major - majorFrom) * ((minorTo - minorFrom) / majorDelta);
  };
  for (int row = firstRow;; row += rowStep) {
    // Inner rows are entered and left at their cell borders: going up, row 3 spans 3 to 4, going
    // down, 4 to 3.
    const float enter = row == firstRow ? majorFrom : static_cast<float>(rowStep > 0 ? row : row + 1);
    const float leave = row == lastRow ? majorTo : static_cast<float>(rowStep > 0 ? row + 1 : row);
    // The first and last rows use the segment's own ends, so rounding cannot move the walk off the
    // start or end cell. From (0.5, 0.5) to (2.5, 1.5) it visits (0, 0), (1, 0), (1, 1) and (2,
    // 1).
    const int first = static_cast<int>(std::floor(row == firstRow ? minorFrom : minorAt(enter, minorFrom)));
    const int last = static_cast<int>(std::floor(row == lastRow ? minorTo : minorAt(leave, minorTo)));
    const int step = last < first ? -1 : 1;
    for (int cell = first;; cell += step) {
      if (alongX ? test(row, cell) : test(cell, row)) return done(true);
      // The exit comes after the test because the last cell is included, even when it is also the
      // first.
      if (cell == last) break;
    }
    if (row == lastRow) break;
  }
  return done(false);
}
