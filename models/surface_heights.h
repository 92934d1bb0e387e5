#pragma once
// The ground the models lay faces on: terrain height on the terrain grid
// and its coarsened levels, and roadway surfaces of objects without water.
// The landscape lies above the models, so the scene installs it here; with
// none installed the models see no ground and leave faces where they are.

#include "core/math/vector3.h"

class SurfaceHeights {
 public:
  virtual ~SurfaceHeights() = default;

  // The terrain grid's cell size in metres.
  virtual float TerrainGrid() const = 0;
  // The terrain height at (x, z) over the cells of the grid coarsened by
  // 2^level.
  virtual float HeightOnGrid(float x, float z, int level) const = 0;
  // The terrain surface height at (x, z).
  virtual float SurfaceY(float x, float z) const = 0;
  // The highest roadway face of an object at or below the position, water
  // left out; -FLT_MAX when there is none.
  virtual float RoadSurfaceWithoutWater(const Vector3& position) const = 0;
};

// Null when nothing is installed; the first such answer writes one report
// line.
const SurfaceHeights* InstalledSurfaceHeights();
// Null uninstalls.
void InstallSurfaceHeights(const SurfaceHeights* heights);
