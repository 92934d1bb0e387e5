#pragma once
// How a position finds its terrain cell, and the records that give heights
// beyond the terrain grid: the outside data and the edited-terrain overlay.

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// A cell index along one axis and the position's fraction in it.
struct GridCell {
  int index = 0;
  float fraction = 0;
};

// Beyond this many cells from the origin every position reads the same
// cell: far enough for any grid, near enough that index + step never
// overflows.
inline constexpr int kGridCellLimit = 1 << 28;

// The nearest integer of a value whose magnitude fits an int, ties to even
// (the rounding mode the program keeps); inline where the processor has the
// conversion, as lrint is a library call unless errno is given up.
inline int RoundToEven(float v) {
#if defined(__SSE__)
  return _mm_cvtss_si32(_mm_set_ss(v));
#else
  return static_cast<int>(std::lrint(v));
#endif
}

// The cell of coordinate v for the inverse cell size k: the nearest integer
// of v * k - 0.5 (ties to even), so the floor of v * k except at odd
// integers, where the point lies in the cell below with fraction 1. A
// coordinate that is not a number reads cell 0 at fraction 0; one beyond
// the limit the limit's cell at fraction 0.
inline GridCell CellOf(float v, float k) {
  const float scaled = v * k;
  const float shifted = scaled - 0.5f;
  if (std::fabs(shifted) < static_cast<float>(kGridCellLimit)) {
    const int index = RoundToEven(shifted);
    return {index, scaled - static_cast<float>(index)};
  }
  if (std::isnan(shifted)) return {};
  return {shifted > 0 ? kGridCellLimit : -kGridCellLimit, 0.0f};
}

// The nearest integer (ties to even), with the same refusal of values that
// are not numbers or are beyond the limit.
inline int NearestCell(float v) {
  if (std::fabs(v) < static_cast<float>(kGridCellLimit)) return RoundToEven(v);
  if (std::isnan(v)) return 0;
  return v > 0 ? kGridCellLimit : -kGridCellLimit;
}

// One 16 by 16 block of edited terrain points: a header of four floats and
// the heights row by row.
struct TerrainOverlayBlock {
  static constexpr int kSide = 16;
  float header[4] = {};
  float heights[kSide * kSide] = {};
};

// The edited terrain over a rectangle of terrain points [firstX, endX) by
// [firstZ, endZ): a table of blocks, rowLength to a row, null where no
// block was edited.
struct TerrainOverlay {
  int firstX = 0;
  int firstZ = 0;
  int endX = 0;
  int endZ = 0;
  int rowLength = 0;
  std::vector<const TerrainOverlayBlock*> blocks;

  // The block holding point (x, z), or null (outside the rectangle, no
  // block, or a table too short for the rectangle).
  const TerrainOverlayBlock* BlockAt(int x, int z) const {
    if (x < firstX || x >= endX || z < firstZ || z >= endZ) return nullptr;
    const int64_t bx = (x - firstX) >> 4;
    const int64_t bz = (z - firstZ) >> 4;
    if (bx >= rowLength) return nullptr;
    const int64_t slot = bz * rowLength + bx;
    if (slot >= static_cast<int64_t>(blocks.size())) return nullptr;
    return blocks[static_cast<size_t>(slot)];
  }
};

// The terrain beyond the grid, where a world provides one; the Landscape
// keeps none until then and the grid continues flat beyond its edges.
class TerrainOutsideData {
 public:
  virtual ~TerrainOutsideData() = default;
  virtual float Height(int x, int z) const = 0;
  // Lowers lo and raises hi to the heights over terrain points
  // [x0, x1] by [z0, z1].
  virtual void MinMax(int x0, int z0, int x1, int z1, float& lo, float& hi) const = 0;
  // The heights of the rectangle of width by height terrain points from
  // (x, z), row by row, as Height answers them, filled tile by tile; false
  // when these data have no tiles (the caller then asks point by point).
  virtual bool FillHeights(float* out, int x, int z, int width, int height) const { return false; }
};

// The largest value not above a that is congruent to offset modulo size.
inline int AlignToGrid(int a, int size, int offset) {
  const int remainder = (a - offset) % size;
  return remainder < 0 ? a - remainder - size : a - remainder;
}

// An axis-aligned box in world metres.
struct TerrainBox {
  float minX = 0, minY = 0, minZ = 0;
  float maxX = 0, maxY = 0, maxZ = 0;
};
