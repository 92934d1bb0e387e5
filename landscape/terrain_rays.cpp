// Where rays meet the terrain or the sea, and how far the terrain rises
// above a bent ray. The walks step along the terrain cells under the ray's
// horizontal projection, never more than a bound derived from the view
// distance.

#include <algorithm>
#include <cmath>
#include <limits>

#include "landscape/landscape.h"
#include "landscape/terrain_cell_walk.h"

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNothingAbove = -10.0f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float Highest(float a, float b, float c, float d) { return std::max(std::max(a, b), std::max(c, d)); }

// Whether a ray whose lowest point is at `lowest` passes over every cell:
// beyond the grid the corners repeat the edge's heights, so the grid's
// highest point bounds them too (terrain continued beyond the grid has
// heights of its own and is walked).
bool AboveAllTerrain(const Scenery& scenery, float lowest) {
  return scenery._outsideData == nullptr && scenery._terrainRangeMask >= 0 && lowest > scenery._maxHeight;
}

// A ray longer than this many height blocks a side is walked cell by cell.
constexpr int kMostBlocksAcross = 4;
// Cells of margin around the ray's cells, for the walk's rounding.
constexpr int kBlockMarginCells = 2;

// Whether a ray from start to end whose lowest point is at `lowest` passes
// over every cell the walk can visit, by the bounds of the height blocks
// under it. Beyond the grid the corners repeat the edge's heights, so the
// edge blocks bound them; terrain continued beyond the grid is walked.
bool AboveHeightBlocks(const Scenery& scenery, const Vector3& start, const Vector3& end,
                       float lowest) {
  const int last = scenery._terrainRangeMask;
  if (scenery._outsideData != nullptr || last < 0 || scenery.HeightBlocks() == 0) return false;
  const float k = scenery._invTerrainGrid;
  const auto block = [&](float coordinate, int margin) {
    return std::clamp(CellOf(coordinate, k).index + margin, 0, last) >> Scenery::kHeightBlockLog;
  };
  const int bx0 = block(std::min(start.x, end.x), -kBlockMarginCells);
  const int bx1 = block(std::max(start.x, end.x), kBlockMarginCells);
  const int bz0 = block(std::min(start.z, end.z), -kBlockMarginCells);
  const int bz1 = block(std::max(start.z, end.z), kBlockMarginCells);
  if (bx1 - bx0 >= kMostBlocksAcross || bz1 - bz0 >= kMostBlocksAcross) return false;
  for (int bz = bz0; bz <= bz1; ++bz) {
    for (int bx = bx0; bx <= bx1; ++bx) {
      if (!(lowest >= scenery.BlockMaxHeight(bx, bz))) return false;
    }
  }
  return true;
}

}  // namespace

int Landscape::TerrainWalkBound() const {
  const float steps = std::rint(15.0f * SceneViewDistance() * _scenery->_invTerrainGrid);
  return static_cast<int>(std::clamp(steps, 1.0f, 1.0e7f));
}

bool Landscape::IntersectCellTriangles(const Vector3& from, const Vector3& to, int x, int z, float h00, float h01,
                                       float h10, float h11, float& fraction, Vector3* triangle) const {
  const float k = _scenery->_invTerrainGrid;
  const float fx0 = from.x * k - static_cast<float>(x);
  const float fz0 = from.z * k - static_cast<float>(z);
  const float fx1 = to.x * k - static_cast<float>(x);
  const float fz1 = to.z * k - static_cast<float>(z);
  const auto lower = [&](float fx, float fz) { return h00 + (h10 - h00) * fx + (h01 - h00) * fz; };
  const auto upper = [&](float fx, float fz) { return h01 + h10 - h11 + (h11 - h01) * fx + (h11 - h10) * fz; };
  // The corners of a triangle, x and z in grid units.
  const auto corners = [&](bool onUpper) {
    if (triangle == nullptr) return;
    const float x0 = static_cast<float>(x);
    const float z0 = static_cast<float>(z);
    if (onUpper) {
      triangle[0] = Vector3(x0 + 1, h11, z0 + 1);
      triangle[1] = Vector3(x0, h01, z0 + 1);
      triangle[2] = Vector3(x0 + 1, h10, z0);
    } else {
      triangle[0] = Vector3(x0, h00, z0);
      triangle[1] = Vector3(x0 + 1, h10, z0);
      triangle[2] = Vector3(x0, h01, z0 + 1);
    }
  };
  const bool startUpper = fx0 + fz0 > 1;
  if (from.y < (startUpper ? upper(fx0, fz0) : lower(fx0, fz0))) {
    fraction = 0;
    corners(startUpper);
    return true;
  }
  // Within 1 cm beyond the diagonal still counts, so that a ray along it
  // slips through neither triangle.
  const float slack = 0.01f * k;
  float best = kInfinity;
  bool bestUpper = false;
  const auto cross = [&](auto plane, bool onUpperSide) {
    const float above0 = from.y - plane(fx0, fz0);
    const float above1 = to.y - plane(fx1, fz1);
    const float denominator = above0 - above1;
    // Only a descent through the plane is a hit from above.
    if (!(denominator > 1e-10f)) return;
    const float s = above0 / denominator;
    if (!(s >= 0 && s <= 1)) return;
    const float side = fx0 + (fx1 - fx0) * s + fz0 + (fz1 - fz0) * s;
    if (onUpperSide ? side < 1 - slack : side > 1 + slack) return;
    if (s < best) {
      best = s;
      bestUpper = onUpperSide;
    }
  };
  cross(lower, false);
  cross(upper, true);
  if (best == kInfinity) return false;
  fraction = best;
  corners(bestUpper);
  return true;
}

bool Landscape::GroundHit(const Vector3& start, const Vector3& direction, float maxLength,
                          Vector3& hit) const {
  // A miss ends the ray at its far end, off the terrain; a hit lies on it.
  const float limit = maxLength > 0.0f ? maxLength : std::numeric_limits<float>::infinity();
  IntersectWithGround(&hit, start, direction, limit);
  return std::isfinite(hit.y) && std::abs(hit.y - SurfaceY(hit.x, hit.z)) < 0.1f;
}

float Landscape::IntersectWithGround(Vector3* hit, const Vector3& start, const Vector3& direction,
                                     float maxLength) const {
  // The square root is taken only of a direction that is not of unit
  // length: most callers pass one that is.
  const float squaredLength = direction.SquaredSize();
  if (squaredLength == 0 || !Finite(start) || !Finite(direction)) {
    if (hit != nullptr) *hit = start;
    return maxLength;
  }
  Vector3 unit = direction;
  float directionLength = 1;
  if (std::fabs(squaredLength - 1) > 0.0001f) {
    directionLength = std::sqrt(squaredLength);
    unit = direction * (1.0f / directionLength);
  }
  // A maximum that is not a number or unlimited is the view distance.
  const float length = std::isnan(maxLength) || maxLength >= kFloatMax ? SceneViewDistance() : maxLength * directionLength;
  const float walkLength = 1.1f * length;
  const Vector3 end = start + unit * walkLength;

  const Scenery& scenery = *_scenery;
  // Each cell's test takes the ray's lowest point over it, never below
  // the lowest end: a ray over every bound meets no cell.
  const float lowest = std::min(start.y, end.y);
  if (AboveAllTerrain(scenery, lowest) || AboveHeightBlocks(scenery, start, end, lowest)) {
    if (hit != nullptr) *hit = end;
    return walkLength;
  }
  TerrainCellWalk walk(start.x, start.z, unit.x, unit.z, scenery._terrainGrid, scenery._invTerrainGrid);
  // The bound is at least one cell; it is asked only of walks that go on.
  int bound = 1;
  bool boundAsked = false;
  float entry = 0;
  for (int step = 0; entry < walkLength; ++step, walk.Step()) {
    if (step >= bound) {
      if (boundAsked) break;
      bound = TerrainWalkBound();
      boundAsked = true;
      if (step >= bound) break;
    }
    const float exit = std::min(walk.Exit(), walkLength);
    float h00 = 0, h01 = 0, h10 = 0, h11 = 0;
    scenery.CellCornerHeights(walk.X(), walk.Z(), h00, h01, h10, h11);
    const float lowest = start.y + unit.y * (unit.y < 0 ? exit : entry);
    if (lowest < Highest(h00, h01, h10, h11)) {
      const Vector3 from = start + unit * entry;
      const Vector3 to = exit >= walkLength ? end : start + unit * exit;
      float fraction = 0;
      if (IntersectCellTriangles(from, to, walk.X(), walk.Z(), h00, h01, h10, h11, fraction)) {
        const float distance = entry + (exit - entry) * fraction;
        if (hit != nullptr) *hit = start + unit * distance;
        return distance / directionLength;
      }
    }
    entry = exit;
  }
  if (hit != nullptr) *hit = end;
  return walkLength;
}

float Landscape::IntersectWithGroundOrWaterEx(Vector3* hit, bool* water, const Vector3& start,
                                              const Vector3& direction, float minLength, float maxLength) const {
  if (std::isnan(maxLength) || maxLength >= kFloatMax) maxLength = SceneViewDistance();
  if (water != nullptr) *water = false;
  const float sea = GetSeaLevel();
  const auto onWater = [&](float distance) {
    if (water != nullptr) *water = true;
    if (hit != nullptr) *hit = start + direction * distance;
    return distance;
  };
  if (start.y < sea) return onWater(minLength);
  const float toWater = direction.y < -0.000001f ? (sea - start.y) / direction.y : 2 * maxLength;
  if (toWater < minLength) return onWater(minLength);
  const float ground = IntersectWithGround(hit, start, direction, std::min(maxLength, toWater));
  if (ground > toWater) return onWater(toWater);
  return ground;
}

float Landscape::IntersectWithGroundOrWater(Vector3* hit, const Vector3& start, const Vector3& direction,
                                            float minLength, float maxLength) const {
  return IntersectWithGroundOrWaterEx(hit, nullptr, start, direction, minLength, maxLength);
}

Vector3 Landscape::IntersectWithGroundOrWaterPoint(const Vector3& start, const Vector3& direction, float minLength,
                                                   float maxLength) const {
  Vector3 hit = start;
  IntersectWithGroundOrWaterEx(&hit, nullptr, start, direction, minLength, maxLength);
  return hit;
}

float Landscape::UnderCell(const Vector3& start, const Vector3& direction, float curvature, float entry, float exit,
                           int x, int z, const TerrainOverlay* overlay) const {
  const Scenery& scenery = *_scenery;
  const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  const auto bent = [&](float s) { return start.y + direction.y * s + s * s * horizontal * curvature; };
  const float chord0 = bent(entry);
  const float chord1 = bent(exit);
  const float lowest = std::min(chord0, chord1);
  const bool inside = ((x | z | (x + 1) | (z + 1)) & ~scenery._terrainRangeMask) == 0;
  if (!inside && scenery._outsideData != nullptr) {
    float lo = kFloatMax;
    float hi = -kFloatMax;
    scenery._outsideData->MinMax(x, z, x + 1, z + 1, lo, hi);
    if (lowest > hi - kNothingAbove) return kNothingAbove;
  }
  float h00 = 0, h01 = 0, h10 = 0, h11 = 0;
  scenery.CellCornerHeights(x, z, h00, h01, h10, h11, overlay);
  if (lowest - kNothingAbove > Highest(h00, h01, h10, h11)) return kNothingAbove;

  const float k = scenery._invTerrainGrid;
  const auto fractions = [&](float s, float& fx, float& fz) {
    fx = (start.x + direction.x * s) * k - static_cast<float>(x);
    fz = (start.z + direction.z * s) * k - static_cast<float>(z);
  };
  const auto terrain = [&](float fx, float fz) {
    TerrainCellSample sample;
    sample.fx = fx;
    sample.fz = fz;
    sample.h00 = h00;
    sample.h01 = h01;
    sample.h10 = h10;
    sample.h11 = h11;
    return sample.Height();
  };
  float fx0 = 0, fz0 = 0, fx1 = 0, fz1 = 0;
  fractions(entry, fx0, fz0);
  fractions(exit, fx1, fz1);
  float rise = std::max(terrain(fx0, fz0) - chord0, terrain(fx1, fz1) - chord1);
  const float side0 = fx0 + fz0 - 1;
  const float side1 = fx1 + fz1 - 1;
  if ((side0 < 0) != (side1 < 0) && side0 != side1) {
    const float u = side0 / (side0 - side1);
    const float chord = chord0 + (chord1 - chord0) * u;
    rise = std::max(rise, terrain(fx0 + (fx1 - fx0) * u, fz0 + (fz1 - fz0) * u) - chord);
  }
  return rise;
}

float Landscape::IntersectUnder(const Vector3& start, const Vector3& direction, float maxLength,
                                float curvatureInside, float curvatureOutside, const TerrainOverlay* overlay) const {
  if (!Finite(start) || !Finite(direction) || !(maxLength > 0)) return kNothingAbove;
  const Scenery& scenery = *_scenery;
  const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  TerrainCellWalk walk(start.x, start.z, direction.x, direction.z, scenery._terrainGrid, scenery._invTerrainGrid);
  const int bound = TerrainWalkBound();
  const float length = std::min(maxLength, kFloatMax);
  float result = kNothingAbove;
  float entry = 0;
  for (int step = 0; step < bound && entry < length; ++step, walk.Step()) {
    const float exit = std::min(walk.Exit(), length);
    const bool inside = ((walk.X() | walk.Z()) & ~scenery._terrainRangeMask) == 0;
    const float curvature = inside ? curvatureInside : curvatureOutside;
    const float bentEntry = start.y + direction.y * entry + entry * entry * horizontal * curvature;
    if (direction.y >= 0 && bentEntry > scenery._maxHeight) break;
    result = std::max(result, UnderCell(start, direction, curvature, entry, exit, walk.X(), walk.Z(), overlay));
    entry = exit;
  }
  return result;
}
