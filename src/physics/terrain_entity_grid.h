#pragma once
// What the terrain entity's shape reads of its terrain: 16-bit height
// samples (value - 32768 in units of the height factor), the maximum height
// of each height block, the material value of each cell (its top byte a
// material type number), the cell size and height factor, its world box and
// height range, and its own ray walk. The terrain entity lies above the
// physics; until it installs its answer no entity has a terrain grid and
// AddTerrain answers false, with one report line on first use.

#include <cstdint>

#include "core/math/vector3.h"
#include "src/physics/landscape_height_grid.h"

namespace zrn {

class Entity;

class TerrainEntityGrid {
 public:
  virtual ~TerrainEntityGrid() = default;

  virtual int32_t GridWidth() const = 0;
  virtual int32_t GridLength() const = 0;
  // Width x length values, rows by z.
  virtual const uint16_t* HeightSamples() const = 0;
  // Grid index >> shift is the height block's index along that axis.
  virtual int32_t BlockShift() const = 0;
  virtual int32_t BlockCountX() const = 0;
  virtual int32_t BlockCountZ() const = 0;
  // In height units (value - 32768), as the samples.
  virtual int32_t BlockMaxHeight(int32_t blockX, int32_t blockZ) const = 0;
  virtual uint32_t MaterialValue(int32_t x, int32_t z) const = 0;
  virtual float CellSize() const = 0;
  // Metres per height unit.
  virtual float HeightFactor() const = 0;
  // In height units.
  virtual float MinHeight() const = 0;
  virtual float MaxHeight() const = 0;
  // In the terrain's own frame, metres.
  virtual LandscapeRectangle Rectangle() const = 0;
  virtual void WorldBox(Vector3& minimum, Vector3& maximum) const = 0;
  // As the landscape's: x and z in grid units, y in metres, in the
  // terrain's own frame.
  virtual bool WalkRay(const Vector3& start, const Vector3& end, LandscapeRayHit& hit) const = 0;
  virtual bool RayTestCell(int32_t x, int32_t z, const Vector3& start, const Vector3& end, float epsilon,
                           LandscapeRayHit& hit) const = 0;
};

// The terrain of a terrain entity, or null.
using TerrainEntityGridSource = TerrainEntityGrid* (*)(Entity& entity);

// Null restores the empty answer.
void InstallTerrainEntityGridSource(TerrainEntityGridSource source);
TerrainEntityGrid* TerrainEntityGridOf(Entity& entity);

}  // namespace zrn
