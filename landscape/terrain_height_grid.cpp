/*
 * Answers a terrain shape's queries straight from the landscape's current scenery, keeping no
 * copy, so each call reads the scenery again. The two ray tests refuse unusable input, run the
 * scenery's own routines into a local hit and copy it out on success, so a miss leaves the
 * caller's hit untouched.
 */
#include "landscape/terrain_height_grid.h"

#include <algorithm>
#include <cmath>

#include "landscape/landscape.h"
#include "landscape/scenery_rays.h"

namespace {

void CopyHit(const SceneryRayHit& from, zrn::LandscapeRayHit& to) {
  to.cellX = from.x;
  to.cellZ = from.z;
  to.fraction = from.t;
  for (int i = 0; i < 3; ++i) to.triangle[i] = from.triangle[i];
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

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
  // An empty grid must return first: std::clamp is undefined when its upper bound, here -1, lies
  // below its lower.
  if (width <= 0 || length <= 0) return 0.0f;
  // A point off the grid reads the nearest edge sample: at width 1024, x = -3 reads column 0 and x
  // = 2000 column 1023.
  return landscape_.GetGridSample(std::clamp(x, 0, width - 1), std::clamp(z, 0, length - 1));
}

zrn::PhysicsMaterial* TerrainHeightGrid::GetCellTexture(int32_t, int32_t) const { return nullptr; }

zrn::LandscapeRectangle TerrainHeightGrid::Rectangle() const {
  // The square starts at the origin: a range of 2048 with 2.5 m cells gives a side of 5120 m.
  const float side = static_cast<float>(landscape_.GetScenery()._terrainRange) * CellSize();
  return {0.0f, side, 0.0f, side};
}

// The landscape's own cell test, whose triangle edges carry their fixed
// tolerance: the caller's is not needed, since the one cell tested is the
// one the segment lies in.
bool TerrainHeightGrid::RayTestCell(int32_t x, int32_t z, const Vector3& start, const Vector3& end, float,
                                    zrn::LandscapeRayHit& hit) const {
  if (!Finite(start) || !Finite(end)) return false;
  SceneryRayHit found;
  if (IntersectSceneryCell(landscape_.GetScenery(), start, end, found, x, z) == 0) return false;
  CopyHit(found, hit);
  return true;
}

// The landscape's walk over the cells under the segment, the one every
// terrain ray test takes.
bool TerrainHeightGrid::WalkRay(const Vector3& start, const Vector3& end, zrn::LandscapeRayHit& hit) const {
  // A cell needs four corner samples, so fewer than two along either axis leaves nothing to hit.
  if (GridWidth() < 2 || GridLength() < 2 || !Finite(start) || !Finite(end)) return false;
  SceneryRayHit found;
  if (!IntersectSceneryRay(landscape_.GetScenery(), start, end, found)) return false;
  CopyHit(found, hit);
  return true;
}
