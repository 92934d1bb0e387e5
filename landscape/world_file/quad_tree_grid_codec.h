#pragma once
// The world file's sparse encoding of a per-cell grid. Cells are packed
// into 4-byte leaves (one 4-byte cell, two 2-byte cells of a row, or a
// 2 x 2 patch of 1-byte cells); the leaf grid is covered by a square whose
// side is a power of 4, split into nodes of 16 sub-squares row by row. A
// uniform square is one leaf value, so a grid costs bytes only where its
// values differ.

#include <cstdint>
#include <string>
#include <vector>

class SerializeBinStream;

// A dense grid of cells of 1, 2 or 4 bytes, each held in 32 bits, rows by z.
struct CellGrid {
  int width = 0;
  int height = 0;
  int cellBytes = 1;
  std::vector<uint32_t> cells;

  CellGrid() = default;
  CellGrid(int width, int height, int cellBytes)
      : width(width), height(height), cellBytes(cellBytes),
        cells(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}
  uint32_t& At(int x, int z) { return cells[static_cast<size_t>(z) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  uint32_t At(int x, int z) const {
    return cells[static_cast<size_t>(z) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  bool operator==(const CellGrid&) const = default;
};

// Reads the grid whose size and cell width the caller set. A truncated
// encoding, or nodes nested deeper than the grid needs, fail the read:
// false, with what failed in error.
bool ReadQuadTreeGrid(SerializeBinStream& stream, CellGrid& grid, std::string& error);
// Writes nodes only where values differ.
void WriteQuadTreeGrid(SerializeBinStream& stream, const CellGrid& grid);

// Calls visit(x, z) for every cell of a width by height grid in the order
// of the encoding: 4 by 4 blocks row by row, each block visited alike.
template <typename Visit>
void ForEachCellInQuadTreeOrder(int width, int height, Visit&& visit);

namespace quad_tree_grid_detail {
// The side, a power of 4 and at least 4, that covers both sizes.
int CoveringSide(int width, int height);
// The cells of one square in the encoding's order, or that order reversed.
template <bool kBackwards, typename Visit>
void VisitSquare(int x0, int z0, int side, int width, int height, Visit& visit) {
  if (x0 >= width || z0 >= height) return;
  if (side == 4 && x0 + 4 <= width && z0 + 4 <= height) {
    // A whole block of 16 cells, row by row.
    for (int i = 0; i < 16; ++i) {
      const int cell = kBackwards ? 15 - i : i;
      visit(x0 + cell % 4, z0 + cell / 4);
    }
    return;
  }
  if (side == 1) {
    visit(x0, z0);
    return;
  }
  const int child = side / 4;
  for (int i = 0; i < 16; ++i) {
    const int square = kBackwards ? 15 - i : i;
    VisitSquare<kBackwards>(x0 + (square % 4) * child, z0 + (square / 4) * child, child, width, height, visit);
  }
}
}  // namespace quad_tree_grid_detail

template <typename Visit>
void ForEachCellInQuadTreeOrder(int width, int height, Visit&& visit) {
  if (width <= 0 || height <= 0) return;
  quad_tree_grid_detail::VisitSquare<false>(0, 0, quad_tree_grid_detail::CoveringSide(width, height), width, height,
                                            visit);
}
// The cells in the opposite order, the last first.
template <typename Visit>
void ForEachCellInReverseQuadTreeOrder(int width, int height, Visit&& visit) {
  if (width <= 0 || height <= 0) return;
  quad_tree_grid_detail::VisitSquare<true>(0, 0, quad_tree_grid_detail::CoveringSide(width, height), width, height,
                                           visit);
}
