#pragma once
// What the terrain shape reads of the landscape's height grid: its size,
// its float samples, its cell size and stored height range, the physics
// material of each cell's surface, and its own ray walk over the cells. The
// landscape lies above the physics and implements this; the shape reads the
// grid on every query, so height edits are seen at once.

#include <cstdint>

#include "core/math/vector3.h"

namespace zrn {

class PhysicsMaterial;

// Where a ray met the landscape: the cell, the fraction along the segment
// and the corners of the triangle that was hit (x and z in grid units, y in
// metres).
struct LandscapeRayHit {
  int32_t cellX = 0;
  int32_t cellZ = 0;
  float fraction = 1.0f;
  Vector3 triangle[3];
};

struct LandscapeRectangle {
  float minX = 0.0f;
  float maxX = 0.0f;
  float minZ = 0.0f;
  float maxZ = 0.0f;
};

class LandscapeHeightGrid {
 public:
  virtual ~LandscapeHeightGrid() = default;

  // Samples along x and along z.
  virtual int32_t GridWidth() const = 0;
  virtual int32_t GridLength() const = 0;
  // Width x length floats, rows by z: sample (x, z) is [z * width + x].
  virtual const float* HeightSamples() const = 0;
  virtual int32_t GridIndexMask() const = 0;
  // Metres per cell.
  virtual float CellSize() const = 0;
  virtual float StoredLowHeight() const = 0;
  virtual float StoredHighHeight() const = 0;
  // The height at a grid point, indices clamped into the grid.
  virtual float GetGridSample(int32_t x, int32_t z) const = 0;
  // The physics material of a cell's surface texture (the default entry's
  // outside the grid), or null when it has none.
  virtual PhysicsMaterial* GetCellTexture(int32_t x, int32_t z) const = 0;
  // In metres.
  virtual LandscapeRectangle Rectangle() const = 0;
  // Start and end with x and z in grid units and y in metres: the first
  // hit along the segment, walking the cells it crosses.
  virtual bool WalkRay(const Vector3& start, const Vector3& end, LandscapeRayHit& hit) const = 0;
  // The same against one cell alone, with a tolerance on the triangle edges.
  virtual bool RayTestCell(int32_t x, int32_t z, const Vector3& start, const Vector3& end, float epsilon,
                           LandscapeRayHit& hit) const = 0;
};

}  // namespace zrn
