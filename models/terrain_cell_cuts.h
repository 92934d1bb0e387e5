#pragma once
// Cuts a polygon along the terrain grid: rows by z, cells by x, and each
// cell along its diagonal into the two pieces that follow the cell's two
// terrain triangles. The polygon kind and its cut are the caller's (model
// space through a transform, or camera space); planes are given in world
// space as a normal and a point, with the front where normal . (p - point)
// is at least 0.

#include <cmath>
#include <cstdint>

#include "core/math/vector3.h"

namespace terrain_cells {

inline constexpr float kHalfSqrt2 = 0.70710677f;
// Faces reaching over more cells than this in either direction are refused:
// their bounds are not those of a real model.
inline constexpr float kMostCells = 1 << 20;

// The cell of a bound: the nearest integer to value × invCell - 0.5 (halves
// to the even one); false when it lies beyond any grid.
inline bool CellOf(float value, float invCell, int32_t& cell) {
  const float scaled = value * invCell - 0.5f;
  if (!(std::fabs(scaled) <= kMostCells)) return false;
  cell = static_cast<int32_t>(std::nearbyint(scaled));
  return true;
}

// Emits the pieces that keep at least 3 vertices and every overflowed one
// (for the caller to drop and count). False when the bounds are refused.
template <class Polygon, class Split, class Emit>
bool CutAlongCells(const Polygon& polygon, float x0, float x1, float z0, float z1, float cell,
                   float invCell, Split&& split, Emit&& emit) {
  int32_t i0, i1, j0, j1;
  if (!CellOf(x0, invCell, i0) || !CellOf(x1, invCell, i1) || !CellOf(z0, invCell, j0) ||
      !CellOf(z1, invCell, j1)) {
    return false;
  }
  const Vector3 minusX{-1, 0, 0};
  const Vector3 minusZ{0, 0, -1};
  const Vector3 diagonal{-kHalfSqrt2, -0.0f, -kHalfSqrt2};
  Polygon remaining = polygon;
  Polygon row, rest, piece, front, back;
  for (int32_t j = j0; j <= j1 && !remaining.IsEmpty(); ++j) {
    if (j == j1) {
      row = remaining;
      remaining.Clear();
    } else {
      split(remaining, minusZ, Vector3{0, 0, static_cast<float>(j + 1) * cell}, row, rest);
      remaining = rest;
      if (rest.Overflowed()) emit(rest);
    }
    if (row.Overflowed()) emit(row);
    for (int32_t i = i0; i <= i1 && !row.IsEmpty(); ++i) {
      if (i == i1) {
        piece = row;
        row.Clear();
      } else {
        split(row, minusX, Vector3{static_cast<float>(i + 1) * cell, 0, 0}, piece, rest);
        row = rest;
        if (rest.Overflowed()) emit(rest);
      }
      if (piece.IsEmpty()) {
        if (piece.Overflowed()) emit(piece);
        continue;
      }
      split(piece, diagonal,
            Vector3{static_cast<float>(i + 1) * cell, 0, static_cast<float>(j) * cell}, front,
            back);
      if (!front.IsEmpty() || front.Overflowed()) emit(front);
      if (!back.IsEmpty() || back.Overflowed()) emit(back);
    }
  }
  return true;
}

}  // namespace terrain_cells
