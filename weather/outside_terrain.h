#pragma once
// Plausible terrain heights beyond the height grid's border: a fractal
// noise whose base and amplitude follow, per direction from the map centre,
// the heights of a band just inside the border, with the map's edge
// extended along its slope and blended into the noise within 64 cells.
// Coordinates are terrain grid cells (x the column, z the row).

#include <array>
#include <memory>
#include <vector>

#include "landscape/array_2d.h"
#include "landscape/terrain_grid.h"
#include "landscape/terrain_synthesizer.h"

class OutsideTerrain final : public TerrainOutsideData {
 public:
  // Cells per side of a noise tile; tile origins are multiples of it.
  static constexpr int kTileSize = 128;
  // How far beyond the border the edge is blended into the noise.
  static constexpr int kBlendCells = 64;
  // The slope pass reads this many rows and columns in from each edge.
  static constexpr int kMinimumSide = 41;
  static constexpr int kDirections = 512;

  // A part of a tile in samples of its step: [x, x + width) by [z, z + height).
  struct TileRect {
    int x = 0;
    int z = 0;
    int width = 0;
    int height = 0;
  };

  // Keeps a pointer to the grid (row-major, `stride` floats to a row; not
  // owned: the grid must outlive this object and keep its size). True when
  // the direction table was built; false for no grid or a side below
  // kMinimumSide, in which case every synthetic height is 0.
  bool Init(const float* heights, int width, int height, int stride, float cellSize);

  // The grid's height inside the grid, else the synthesized one.
  float GetHeight(int x, int z) const;
  // The noise alone beyond the border (0 before Init).
  float SyntheticHeight(int x, int z) const;
  // Bounds of the synthesized heights over cells (x0, z0) .. (x1, z1).
  float GetMaxHeight(int x0, int z0, int x1, int z1) const;
  float GetMinHeight(int x0, int z0, int x1, int z1) const;

  // The heights of the sampled cells (every step-th from the tile origin,
  // which is a multiple of kTileSize) of a part of one tile, packed row by
  // row with the part's width as the row length; whole tile when part is
  // null. Steps 1, 2 and 4 use all five noise octaves, 8 four and 16 two;
  // any other step synthesizes nothing (the cells beyond the grid read 0
  // before the edge blend). False without output, with a step of 0 or
  // below, a part outside the tile, or before Init.
  bool FillTile(float* out, int tileX, int tileZ, int step, const TileRect* part = nullptr) const;
  // Every step-th cell of a rectangle of at most kTileSize cells per side
  // whose origin is a multiple of the step, packed row by row.
  bool FillRect(float* out, int x, int z, int width, int height, int step) const;

  // The direction-table index (0 .. 511) of a cell seen from the centre.
  int DirectionIndex(int x, int z) const;
  float DirectionMin(int index) const { return minHeight_[static_cast<size_t>(index)]; }
  float DirectionMax(int index) const { return maxHeight_[static_cast<size_t>(index)]; }
  // The outward slope of each edge: z = 0 and z = h - 1 by column, x = 0
  // and x = w - 1 by row.
  enum class Edge { Top = 0, Bottom = 1, Left = 2, Right = 3 };
  float EdgeSlope(Edge edge, int index) const;

  // TerrainOutsideData
  float Height(int x, int z) const override { return GetHeight(x, z); }
  void MinMax(int x0, int z0, int x1, int z1, float& lo, float& hi) const override;
  // Step-1 rectangles of at most a tile a side, joined.
  bool FillHeights(float* out, int x, int z, int width, int height) const override;

 private:
  float H(int x, int z) const { return heights_[static_cast<size_t>(z) * static_cast<size_t>(stride_) + x]; }
  bool Inside(int x, int z) const { return x >= 0 && z >= 0 && x < width_ && z < height_; }
  void ComputeEdgeSlopes();
  void BuildDirections(float cellSize);
  // The heights of the band in direction i, min and max.
  void ScanBand(int x0, int z0, int x1, int z1, float& lo, float& hi) const;
  // The tile's base (smooth) and amplitude (plain) corner values.
  struct TileCorners {
    float mid[4];
    float range[4];
  };
  TileCorners CornersOfTile(int tileX, int tileZ) const;
  // The border blend of GetHeight around the synthetic height n.
  float BlendWithEdge(int x, int z, float n) const;
  float SyntheticHeight(int x, int z, int octaves) const;

  const float* heights_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  bool built_ = false;
  std::vector<float> edgeSlopes_;
  std::array<float, kDirections> minHeight_{};
  std::array<float, kDirections> maxHeight_{};
};

// The synthesiser installed when a world's "OutsideTerrain" class switches
// synthesis on: it makes an OutsideTerrain over the height grid, or none
// (with one report line) when the grid or cell size holds a value that is
// not finite or the grid is too small.
class OutsideTerrainSynthesizer final : public TerrainSynthesizer {
 public:
  std::unique_ptr<TerrainOutsideData> Build(const Array2D<float>& heights, int width, int height,
                                            float cellSize) override;
};
