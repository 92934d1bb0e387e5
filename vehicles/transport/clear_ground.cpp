/*
 * Turns the square around a position into a range of land cells and fails on the first cell that
 * blocks the crew. Whole cells count: with a 4 m grid, x = 10 spans 5 to 15 and so reads cells 1
 * to 3.
 */
#include "vehicles/transport/clear_ground.h"

#include <algorithm>
#include <cmath>

namespace clear_ground {
namespace {

// The cell of a coordinate, clamped to the grid; a coordinate that is no
// number reads as the first cell.
int32_t ClampedCell(float coordinate, float landGrid, int32_t landRange) {
  const float cell = std::floor(coordinate / landGrid);
  if (!std::isfinite(cell)) return 0;
  // Clamped while still a float, since converting a value beyond int32_t's range is undefined.
  return static_cast<int32_t>(std::clamp(cell, 0.0f, static_cast<float>(landRange - 1)));
}

// Flag 8 lifts only flag 4: 4 blocks, 12 does not, 14 blocks again through flag 2.
bool BlocksCrew(uint16_t flags) { return (flags & 2) != 0 || ((flags & 4) != 0 && (flags & 8) == 0); }

}  // namespace
}  // namespace clear_ground

bool IsClearGroundAround(float x, float z, float landGrid, int32_t landRange,
                         const std::function<uint16_t(int32_t, int32_t)>& cellFlags) {
  using namespace clear_ground;
  // The negated test also catches a grid size that is no number, and a positive range keeps the
  // clamp's upper bound from falling below 0.
  if (landRange <= 0 || !(landGrid > 0.0f)) return true;
  const int32_t xMin = ClampedCell(x - kClearGroundRadius, landGrid, landRange);
  const int32_t xMax = ClampedCell(x + kClearGroundRadius, landGrid, landRange);
  const int32_t zMin = ClampedCell(z - kClearGroundRadius, landGrid, landRange);
  const int32_t zMax = ClampedCell(z + kClearGroundRadius, landGrid, landRange);
  for (int32_t cz = zMin; cz <= zMax; ++cz) {
    for (int32_t cx = xMin; cx <= xMax; ++cx) {
      if (BlocksCrew(cellFlags(cx, cz))) return false;
    }
  }
  return true;
}
