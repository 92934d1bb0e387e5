#pragma once
// The Landscape's height grid as the physics world's terrain shape reads
// it: the samples in place, the cell size and stored height range, and
// the landscape's own ray walk over the cells.

#include "src/physics/landscape_height_grid.h"

class Landscape;

class TerrainHeightGrid final : public zrn::LandscapeHeightGrid {
 public:
  explicit TerrainHeightGrid(const Landscape& landscape) : landscape_(landscape) {}

  int32_t GridWidth() const override;
  int32_t GridLength() const override;
  const float* HeightSamples() const override;
  int32_t GridIndexMask() const override;
  float CellSize() const override;
  float StoredLowHeight() const override;
  float StoredHighHeight() const override;
  float GetGridSample(int32_t x, int32_t z) const override;
  // No terrain surface names a physics material yet: null.
  zrn::PhysicsMaterial* GetCellTexture(int32_t x, int32_t z) const override;
  zrn::LandscapeRectangle Rectangle() const override;
  bool WalkRay(const Vector3& start, const Vector3& end, zrn::LandscapeRayHit& hit) const override;
  bool RayTestCell(int32_t x, int32_t z, const Vector3& start, const Vector3& end, float epsilon,
                   zrn::LandscapeRayHit& hit) const override;

 private:
  const Landscape& landscape_;
};
