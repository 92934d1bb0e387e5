#pragma once
// A rectangle of grid cells, begin inclusive and end exclusive.

struct GridRect {
  int xBeg = 0;
  int zBeg = 0;
  int xEnd = 0;
  int zEnd = 0;

  bool Empty() const { return xBeg >= xEnd || zBeg >= zEnd; }
  bool Contains(int x, int z) const { return x >= xBeg && x < xEnd && z >= zBeg && z < zEnd; }
  bool operator==(const GridRect&) const = default;
};
