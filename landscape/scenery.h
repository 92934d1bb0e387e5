#pragma once
// The terrain data of the Landscape: the sizes of the land and terrain
// grids, the heights, and the per-land-cell texture indices and flags.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/containers/quad_tree.h"
#include "core/ref_count.h"
#include "landscape/array_2d.h"
#include "landscape/terrain_grid.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

// One terrain texture entry: the name the world file gives a land cell,
// the entry's own surface texture and its material, whose layers give the
// surfaces of the terrain cells (none until the material is created).
struct TerrainTextureEntry {
  TerrainTextureEntry() = default;
  TerrainTextureEntry(std::string entryName) : name(std::move(entryName)) {}  // NOLINT: a name is an entry

  std::string name;
  Ref<Texture> surface;
  Ref<TexMaterial> material;

  // The texture of the material's layer; null without one.
  const Texture* LayerSurface(int layer) const { return material ? material->LayerTexture(layer) : nullptr; }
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
  // The height blocks made again from the heights, after a writer that
  // filled _heights directly.
  void RebuildHeightBlocks();
  // The highest height of height block (bx, bz), 0 <= bx, bz < HeightBlocks().
  float BlockMaxHeight(int bx, int bz) const { return _blockMaxHeights(bx, bz); }
  int HeightBlocks() const { return _blockMaxHeights.Width(); }
  // A height block is 1 << kHeightBlockLog terrain cells a side.
  static constexpr int kHeightBlockLog = 3;

  // The height of terrain point (x, z), also beyond the grid: inside it
  // the grid's own, beyond it from the overlay where it holds an edited block, else from the outside data,
  // or without outside data the nearest edge point.
  float GridSample(int x, int z, const TerrainOverlay* overlay = nullptr) const;
  // The heights of terrain cell (x, z) at (x, z), (x, z+1), (x+1, z) and
  // (x+1, z+1), in this order.
  void CellCornerHeights(int x, int z, float& h00, float& h01, float& h10, float& h11,
                         const TerrainOverlay* overlay = nullptr) const {
    CellCornerHeightsStep(x, z, 1, 1, h00, h01, h10, h11, overlay);
  }
  // The same with the far corners stepX and stepZ points away.
  void CellCornerHeightsStep(int x, int z, int stepX, int stepZ, float& h00, float& h01, float& h10, float& h11,
                             const TerrainOverlay* overlay = nullptr) const {
    const int x1 = x + stepX;
    const int z1 = z + stepZ;
    if (((x | z | x1 | z1) & ~_terrainRangeMask) == 0) [[likely]] {
      const float* const row0 = _heights.Data() + static_cast<size_t>(z) * static_cast<size_t>(_heights.Width());
      const float* const row1 = _heights.Data() + static_cast<size_t>(z1) * static_cast<size_t>(_heights.Width());
      h00 = row0[x];
      h01 = row1[x];
      h10 = row0[x1];
      h11 = row1[x1];
      return;
    }
    CellCornerHeightsOutside(x, z, x1, z1, h00, h01, h10, h11, overlay);
  }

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
  // For each block of 8 by 8 terrain cells, a height no point of it lies
  // above (its points up to the next block's first row and column, so that
  // every corner of its cells counts): a ray above a block's bound passes
  // over all its cells. Every writer of the heights keeps it; one that fills
  // _heights directly calls RebuildHeightBlocks.
  Array2D<float> _blockMaxHeights;
  float _minHeight = 0;
  float _maxHeight = 0;
  QuadTree<uint16_t> _texIndex;
  QuadTree<uint16_t> _cellFlags;
  std::vector<TerrainTextureEntry> _textures;
  TerrainTextureEntry _defaultTexture;
  float _terrainLodBias = 0;
  // The terrain beyond the grid; null when the world has none.
  // (Corners beyond the grid, read by GridSample.)
  [[gnu::noinline]] void CellCornerHeightsOutside(int x, int z, int x1, int z1, float& h00, float& h01, float& h10,
                                                  float& h11, const TerrainOverlay* overlay) const;
  std::unique_ptr<TerrainOutsideData> _outsideData;
  // Whether the terrain synthesiser continues the terrain beyond the grid.
  bool _enableTerrainSynth = false;
  // The outside data made again from the heights: none unless the
  // synthesiser is switched on and makes some.
  void RebuildOutsideData();
};

// The corners of the terrain cell under a position and the position's
// fractions in it. The cell is split along the diagonal from (x+1, z) to
// (x, z+1); on the diagonal both triangles give the same height.
struct TerrainCellSample {
  float fx = 0, fz = 0;
  float h00 = 0, h01 = 0, h10 = 0, h11 = 0;

  TerrainCellSample() = default;
  TerrainCellSample(const Scenery& scenery, GridCell cx, GridCell cz) : fx(cx.fraction), fz(cz.fraction) {
    scenery.CellCornerHeights(cx.index, cz.index, h00, h01, h10, h11);
  }
  bool Upper() const { return fx + fz > 1; }
  // Both triangles' heights are computed and one is chosen: which one a
  // random position takes cannot be predicted, and a branch would cost
  // more than the second plane.
  float Height() const {
    const float upper = h01 + h10 - h11 + (h11 - h01) * fx + (h11 - h10) * fz;
    const float lower = h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    return Upper() ? upper : lower;
  }
  // dHeight/dx and dHeight/dz of the triangle, for the inverse cell size k.
  void Slopes(float k, float* slopeX, float* slopeZ) const {
    const bool upper = Upper();
    if (slopeX != nullptr) *slopeX = (upper ? h11 - h01 : h10 - h00) * k;
    if (slopeZ != nullptr) *slopeZ = (upper ? h11 - h10 : h01 - h00) * k;
  }
};

// The terrain height under a point of the horizontal plane; beyond the
// grid, the outside data's or that of the nearest edge.
inline float TerrainHeightUnder(const Scenery& scenery, float x, float z) {
  const float k = scenery._invTerrainGrid;
  return TerrainCellSample(scenery, CellOf(x, k), CellOf(z, k)).Height();
}

// The base-2 logarithm of a size, by halving while greater than 1.
int FloorLog2(int size);
