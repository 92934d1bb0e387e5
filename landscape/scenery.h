#pragma once
// The terrain data of the Landscape: the sizes of the land and terrain
// grids, the heights, and the per-land-cell texture indices and flags.

#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/quad_tree.h"
#include "landscape/array_2d.h"

// One terrain texture entry: the name the world file gives a land cell.
struct TerrainTextureEntry {
  std::string name;
};

class Scenery {
 public:
  // Heights of a fresh terrain, below any sea level.
  static constexpr float kCreationHeight = -5.0f;

  Scenery();

  // Sizes both grids (powers of two, checked by the caller) and clears
  // the heights to 0.
  void SetDimensions(int landRange, int terrainRange);

  // Stores one height and widens the height range to hold it.
  void SetHeight(int x, int z, float height);
  float Height(int x, int z) const { return _heights(x, z); }
  // Every height 0, the range widened to hold 0.
  void ClearHeights();

  int _landRange = 0;
  int _landRangeMask = -1;
  int _landRangeLog = 0;
  float _landGrid = 50.0f;
  float _invLandGrid = 1.0f / 50.0f;
  int _terrainRange = 0;
  int _terrainRangeMask = -1;
  int _terrainRangeLog = 0;
  float _terrainGrid = 50.0f;
  float _invTerrainGrid = 1.0f / 50.0f;
  float _invLandRange = 0;
  int _dataGridLog = 0;
  Array2D<float> _heights;
  float _minHeight = 0;
  float _maxHeight = 0;
  QuadTree<uint16_t> _texIndex;
  QuadTree<uint16_t> _cellFlags;
  std::vector<TerrainTextureEntry> _textures;
  TerrainTextureEntry _defaultTexture;
  float _terrainLodBias = 0;
};

// The terrain height under a point of the horizontal plane, between the
// four grid points around it; outside the grid, that of the nearest edge.
float TerrainHeightUnder(const Scenery& scenery, float x, float z);

// The base-2 logarithm of a size, by halving while greater than 1.
int FloorLog2(int size);
