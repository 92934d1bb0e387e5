#pragma once
// The synthesiser that continues the terrain beyond its grid from the
// height grid. The stand-in makes no outside data: beyond the grid the
// nearest edge point's height holds.

#include <memory>

#include "landscape/array_2d.h"
#include "landscape/terrain_grid.h"

class TerrainSynthesizer {
 public:
  virtual ~TerrainSynthesizer() = default;
  // The outside data for the heights (width by height points, cellSize
  // metres apart); null for none.
  virtual std::unique_ptr<TerrainOutsideData> Build(const Array2D<float>& heights, int width, int height,
                                                    float cellSize) {
    return nullptr;
  }
};

// The installed synthesiser; never null.
TerrainSynthesizer& TheTerrainSynthesizer();
// Installs one (null: the stand-in) and returns the previous.
TerrainSynthesizer* InstallTerrainSynthesizer(TerrainSynthesizer* synthesizer);
