#pragma once
// The landscape cells a camera can see within a distance: the bounding
// rectangle of its view frustum, and the frustum's footprint on the ground,
// grown by at least two cells and cut into one span of cells per row along
// the axis the camera faces most, with the order to walk the rows in.
//
// Rows are always stored in ascending order; only the walking fields tell a
// consumer to start from the far side. Distances that are not finite, not
// positive cell sizes and reaches beyond 100 km (or 100,000 cells) are
// refused, so the span list stays bounded by the rectangle's rows.

#include <cstdint>
#include <vector>

class Camera;

// Cell indices, both bounds inclusive.
struct CellBounds {
  int32_t xMin = 0;
  int32_t zMin = 0;
  int32_t xMax = -1;
  int32_t zMax = -1;
  bool operator==(const CellBounds&) const = default;
};

// The cells [begin, end) of one row along the span axis.
struct CellSpan {
  int32_t begin = 0;
  int32_t end = 0;
  bool operator==(const CellSpan&) const = default;
};

// Owned by the caller and reused from frame to frame.
struct CellSpanList {
  // Row firstRow + i has spans[i].
  std::vector<CellSpan> spans;
  // Walk the rows from startRow to stopRow (exclusive) by step (+1 or -1).
  int32_t startRow = 0;
  int32_t stopRow = 0;
  int32_t firstRow = 0;
  int32_t step = 0;
  // 0: rows are x indices and spans run along z; 1: rows are z indices.
  int32_t rowAxis = 0;

  void Clear();
};

// The cells of the frustum out to the distance, one cell wider on each
// side, within the square of that distance around the camera.
CellBounds CameraGridRect(const Camera& camera, float distance, float cellSize);

// Fills spans with the frustum's grown footprint and rect with the grid
// rectangle; false when no span was made (the rectangle is still written,
// empty for refused values). With clamp, a footprint reaching outside the
// cellCount by cellCount landscape becomes the clamped rectangle's rows.
bool CameraDrawArea(const Camera& camera, float distance, float cellSize, int32_t cellCount,
                    bool clamp, CellSpanList& spans, CellBounds& rect);

// How far an outline corner moves out, in cells: 2 for a straight edge,
// more the sharper the corner (1 / sin of half its angle), at most 20.
// The inputs are the unit directions from the two neighbours to the corner.
double OutlineGrowthCells(double fromBeforeX, double fromBeforeZ, double fromAfterX,
                          double fromAfterZ);
