#pragma once
// Region removal by area: a group of connected regions of a compact
// heightfield that holds fewer spans than the minimum of the area of its
// first region (the lowest region id), and that does not touch the tile's
// border, loses its regions. Areas whose minimum is out of reach (doors,
// objects) so never stand alone inside a tile.

#include <Recast.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace zrn {

inline constexpr size_t kRegionFilterAreas = 64;

// The regions' spans of removed groups get region 0; the count of spans
// cleared. Areas past the table use the last entry's minimum.
int32_t RemoveSmallRegionGroups(rcCompactHeightfield& chf, const std::array<int32_t, kRegionFilterAreas>& minimumByArea);

}  // namespace zrn
