#include "landscape/terrain_height_grid.h"

#include <algorithm>
#include <cmath>

#include "landscape/landscape.h"

namespace {

// Whether the segment [s0, s1] of the parameter meets the cell's square
// [x, x+1] x [z, z+1] (grid units), narrowing it to the part inside.
bool ClipToCell(const Vector3& start, const Vector3& end, int32_t x, int32_t z, float& s0, float& s1) {
  const float d[2] = {end.x - start.x, end.z - start.z};
  const float p[2] = {start.x, start.z};
  const float lower[2] = {static_cast<float>(x), static_cast<float>(z)};
  for (int axis = 0; axis < 2; ++axis) {
    const float upper = lower[axis] + 1.0f;
    if (std::fabs(d[axis]) < 1e-12f) {
      if (p[axis] < lower[axis] || p[axis] > upper) return false;
      continue;
    }
    float a = (lower[axis] - p[axis]) / d[axis];
    float b = (upper - p[axis]) / d[axis];
    if (a > b) std::swap(a, b);
    s0 = std::max(s0, a);
    s1 = std::min(s1, b);
  }
  return s0 <= s1;
}

}  // namespace

int32_t TerrainHeightGrid::GridWidth() const { return landscape_.GetScenery()._heights.Width(); }
int32_t TerrainHeightGrid::GridLength() const { return landscape_.GetScenery()._heights.Height(); }
const float* TerrainHeightGrid::HeightSamples() const { return landscape_.GetScenery()._heights.Data(); }
int32_t TerrainHeightGrid::GridIndexMask() const { return landscape_.GetScenery()._terrainRangeMask; }
float TerrainHeightGrid::CellSize() const { return landscape_.GetScenery()._terrainGrid; }
float TerrainHeightGrid::StoredLowHeight() const { return landscape_.GetScenery()._minHeight; }
float TerrainHeightGrid::StoredHighHeight() const { return landscape_.GetScenery()._maxHeight; }

float TerrainHeightGrid::GetGridSample(int32_t x, int32_t z) const {
  const int32_t width = GridWidth();
  const int32_t length = GridLength();
  if (width <= 0 || length <= 0) return 0.0f;
  return landscape_.GetGridSample(std::clamp(x, 0, width - 1), std::clamp(z, 0, length - 1));
}

zrn::PhysicsMaterial* TerrainHeightGrid::GetCellTexture(int32_t, int32_t) const { return nullptr; }

zrn::LandscapeRectangle TerrainHeightGrid::Rectangle() const {
  const float side = static_cast<float>(landscape_.GetScenery()._terrainRange) * CellSize();
  return {0.0f, side, 0.0f, side};
}

bool TerrainHeightGrid::RayTestCell(int32_t x, int32_t z, const Vector3& start, const Vector3& end, float epsilon,
                                    zrn::LandscapeRayHit& hit) const {
  float s0 = 0.0f;
  float s1 = 1.0f;
  // The tolerance widens the square the segment is clipped to.
  Vector3 from = start;
  Vector3 to = end;
  if (!ClipToCell(from, to, x, z, s0, s1)) {
    if (!(epsilon > 0.0f)) return false;
    s0 = 0.0f;
    s1 = 1.0f;
    bool near = false;
    for (const float dx : {-epsilon, epsilon}) {
      for (const float dz : {-epsilon, epsilon}) {
        float a = 0.0f;
        float b = 1.0f;
        const Vector3 shift(dx, 0.0f, dz);
        if (!near && ClipToCell(from + shift, to + shift, x, z, a, b)) {
          near = true;
          s0 = a;
          s1 = b;
        }
      }
    }
    if (!near) return false;
  }
  const float cell = CellSize();
  const Vector3 d = end - start;
  const Vector3 a = start + d * s0;
  const Vector3 b = start + d * s1;
  const Vector3 metresA(a.x * cell, a.y, a.z * cell);
  const Vector3 metresB(b.x * cell, b.y, b.z * cell);
  const float h00 = GetGridSample(x, z);
  const float h01 = GetGridSample(x, z + 1);
  const float h10 = GetGridSample(x + 1, z);
  const float h11 = GetGridSample(x + 1, z + 1);
  float fraction = 1.0f;
  Vector3 triangle[3];
  if (!landscape_.IntersectCellTriangles(metresA, metresB, x, z, h00, h01, h10, h11, fraction, triangle)) return false;
  hit.cellX = x;
  hit.cellZ = z;
  hit.fraction = s0 + (s1 - s0) * fraction;
  for (int i = 0; i < 3; ++i) hit.triangle[i] = triangle[i];
  return true;
}

bool TerrainHeightGrid::WalkRay(const Vector3& start, const Vector3& end, zrn::LandscapeRayHit& hit) const {
  const int32_t width = GridWidth();
  const int32_t length = GridLength();
  if (width < 2 || length < 2) return false;
  if (!std::isfinite(start.x) || !std::isfinite(start.z) || !std::isfinite(end.x) || !std::isfinite(end.z) ||
      !std::isfinite(start.y) || !std::isfinite(end.y)) {
    return false;
  }
  // Cells beyond the grid read its edge; the walk keeps to one cell around it.
  const float lowX = -1.0f;
  const float lowZ = -1.0f;
  const float highX = static_cast<float>(width);
  const float highZ = static_cast<float>(length);
  float s0 = 0.0f;
  float s1 = 1.0f;
  const Vector3 d = end - start;
  const float p[2] = {start.x, start.z};
  const float dd[2] = {d.x, d.z};
  const float lo[2] = {lowX, lowZ};
  const float hi[2] = {highX, highZ};
  for (int axis = 0; axis < 2; ++axis) {
    if (std::fabs(dd[axis]) < 1e-12f) {
      if (p[axis] < lo[axis] || p[axis] > hi[axis]) return false;
      continue;
    }
    float a = (lo[axis] - p[axis]) / dd[axis];
    float b = (hi[axis] - p[axis]) / dd[axis];
    if (a > b) std::swap(a, b);
    s0 = std::max(s0, a);
    s1 = std::min(s1, b);
  }
  if (s0 > s1) return false;
  const Vector3 first = start + d * s0;
  int32_t x = static_cast<int32_t>(std::floor(first.x));
  int32_t z = static_cast<int32_t>(std::floor(first.z));
  const int32_t stepX = d.x > 0 ? 1 : -1;
  const int32_t stepZ = d.z > 0 ? 1 : -1;
  const auto nextCrossing = [&](float position, float delta, int32_t cell, int32_t step) {
    if (std::fabs(delta) < 1e-12f) return 2.0f;
    const float boundary = static_cast<float>(step > 0 ? cell + 1 : cell);
    return (boundary - position) / delta;
  };
  float tx = nextCrossing(start.x, d.x, x, stepX);
  float tz = nextCrossing(start.z, d.z, z, stepZ);
  const float deltaX = std::fabs(d.x) < 1e-12f ? 2.0f : std::fabs(1.0f / d.x);
  const float deltaZ = std::fabs(d.z) < 1e-12f ? 2.0f : std::fabs(1.0f / d.z);
  const int32_t bound = 2 * (width + length) + 8;
  for (int32_t visited = 0; visited < bound; ++visited) {
    if (RayTestCell(x, z, start, end, 0.0f, hit)) return true;
    const float next = std::min(tx, tz);
    if (next > s1) break;
    if (tx < tz) {
      x += stepX;
      tx += deltaX;
    } else {
      z += stepZ;
      tz += deltaZ;
    }
  }
  return false;
}
