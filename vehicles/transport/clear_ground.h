#pragma once
// Whether the ground around a vehicle lets its crew out: no land cell
// within 5 m (in x and z) of the position carries flag 2, or flag 4
// without flag 8. The cells looked at are clamped to the grid, so a
// vehicle at the map's edge reads its edge cells and never beyond.

#include <cstdint>
#include <functional>

inline constexpr float kClearGroundRadius = 5.0f;

// `cellFlags` answers the flags of a cell inside the grid of `landRange`
// cells of `landGrid` metres; an empty grid is clear.
bool IsClearGroundAround(float x, float z, float landGrid, int32_t landRange,
                         const std::function<uint16_t(int32_t, int32_t)>& cellFlags);
