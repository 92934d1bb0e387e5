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
#include <vector>

namespace zrn {

inline constexpr size_t kRegionFilterAreas = 64;

// The regions' spans of removed groups get region 0; the count of spans
// cleared. Areas past the table use the last entry's minimum.
int32_t RemoveSmallRegionGroups(rcCompactHeightfield& chf, const std::array<int32_t, kRegionFilterAreas>& minimumByArea);

// A region holding spans of more than one part (two doors side by side)
// is split: the first part met keeps the region, each other part gets a
// region of its own, so every polygon names one part. Spans without a part
// keep their region. The count of regions added.
int32_t SplitRegionsByPart(rcCompactHeightfield& chf, const std::vector<uint32_t>& parts, uint32_t noPart);

}  // namespace zrn
