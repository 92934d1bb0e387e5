/*
 * Edits region ids of a compact heightfield in place, in two independent passes. The first joins
 * touching regions into groups with a union-find, totals the spans of each group and sets the ids
 * of groups that are too small to 0. The second hands out new ids above maxRegions where one
 * region mixes parts. Both leave region 0 and border regions as they are.
 */
#include "navmesh/generation/navmesh_region_filter.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

namespace zrn {

namespace {

struct RegionGroupRecord {
  int32_t spans = 0;
  uint8_t area = 0;
  bool seen = false;
  bool touchesBorder = false;
};

// Each step also points the region at its grandparent, which shortens later walks. A root is its
// own parent.
int32_t RegionGroupRoot(std::vector<int32_t>& parent, int32_t region) {
  while (parent[region] != region) {
    parent[region] = parent[parent[region]];
    region = parent[region];
  }
  return region;
}

}  // namespace

int32_t RemoveSmallRegionGroups(rcCompactHeightfield& chf, const std::array<int32_t, kRegionFilterAreas>& minimumByArea) {
  const int32_t regionCount = static_cast<int32_t>(chf.maxRegions) + 1;
  if (regionCount <= 1 || chf.spans == nullptr || chf.cells == nullptr) return 0;
  std::vector<RegionGroupRecord> regions(static_cast<size_t>(regionCount));
  std::vector<int32_t> parent(static_cast<size_t>(regionCount));
  std::iota(parent.begin(), parent.end(), 0);
  // Ids past maxRegions are refused too, since the id indexes the tables below.
  const auto plainRegion = [regionCount](unsigned short reg) {
    return reg != 0 && (reg & RC_BORDER_REG) == 0 && reg < regionCount;
  };
  for (int y = 0; y < chf.height; ++y) {
    for (int x = 0; x < chf.width; ++x) {
      const rcCompactCell& cell = chf.cells[x + y * chf.width];
      for (unsigned i = cell.index, end = cell.index + cell.count; i < end; ++i) {
        const rcCompactSpan& span = chf.spans[i];
        if (!plainRegion(span.reg)) continue;
        RegionGroupRecord& region = regions[span.reg];
        ++region.spans;
        // The first span met in scan order gives the area for the whole region.
        if (!region.seen) region.area = chf.areas[i];
        region.seen = true;
        for (int dir = 0; dir < 4; ++dir) {
          if (rcGetCon(span, dir) == RC_NOT_CONNECTED) continue;
          const int nx = x + rcGetDirOffsetX(dir), ny = y + rcGetDirOffsetY(dir);
          const unsigned n = chf.cells[nx + ny * chf.width].index + rcGetCon(span, dir);
          const unsigned short neighbour = chf.spans[n].reg;
          if ((neighbour & RC_BORDER_REG) != 0) {
            // Border regions are noted but not joined, otherwise they would link groups that meet
            // only outside the tile.
            region.touchesBorder = true;
          } else if (plainRegion(neighbour) && neighbour != span.reg) {
            const int32_t a = RegionGroupRoot(parent, span.reg), b = RegionGroupRoot(parent, neighbour);
            // The group's root is its lowest region: the first one.
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
          }
        }
      }
    }
  }
  std::vector<int32_t> groupSpans(static_cast<size_t>(regionCount), 0);
  std::vector<bool> groupTouches(static_cast<size_t>(regionCount), false);
  // Totals wait until the scan is over, because a root can change with any later union.
  for (int32_t r = 1; r < regionCount; ++r) {
    if (!regions[r].seen) continue;
    const int32_t root = RegionGroupRoot(parent, r);
    groupSpans[root] += regions[r].spans;
    if (regions[r].touchesBorder) groupTouches[root] = true;
  }
  std::vector<bool> removed(static_cast<size_t>(regionCount), false);
  for (int32_t r = 1; r < regionCount; ++r) {
    if (!regions[r].seen) continue;
    const int32_t root = RegionGroupRoot(parent, r);
    const size_t area = std::min<size_t>(regions[root].area, kRegionFilterAreas - 1);
    // The root's area picks the minimum for the whole group. If regions 3, 5 and 7 are joined with
    // 10, 20 and 5 spans, the total is 35 under region 3's area: a minimum of 36 removes all
    // three, a minimum of 35 keeps them.
    removed[r] = !groupTouches[root] && groupSpans[root] < minimumByArea[area];
  }
  int32_t cleared = 0;
  for (int i = 0; i < chf.spanCount; ++i) {
    const unsigned short reg = chf.spans[i].reg;
    if (plainRegion(reg) && removed[reg]) {
      // Only the id is cleared; the span's area and maxRegions stay, so the remaining ids may have
      // holes.
      chf.spans[i].reg = 0;
      ++cleared;
    }
  }
  return cleared;
}

int32_t SplitRegionsByPart(rcCompactHeightfield& chf, const std::vector<uint32_t>& parts, uint32_t noPart) {
  if (chf.spans == nullptr || parts.size() != static_cast<size_t>(chf.spanCount)) return 0;
  std::map<unsigned short, uint32_t> firstPart;
  std::map<std::pair<unsigned short, uint32_t>, unsigned short> added;
  int32_t count = 0;
  for (int i = 0; i < chf.spanCount; ++i) {
    const unsigned short reg = chf.spans[i].reg;
    const uint32_t part = parts[static_cast<size_t>(i)];
    if (reg == 0 || (reg & RC_BORDER_REG) != 0 || part == noPart) continue;
    // Emplace leaves an existing entry alone, so the part met first in span order stays the owner.
    const auto first = firstPart.emplace(reg, part).first;
    if (first->second == part) continue;
    const auto key = std::make_pair(reg, part);
    auto found = added.find(key);
    if (found == added.end()) {
      // Region ids stay below the border bit.
      if (chf.maxRegions + 1 >= RC_BORDER_REG) continue;
      // With maxRegions at 9 and region 7 holding parts 1, 2, 1, 2, the first span of part 2
      // creates region 10 and the later one finds it in the map; the result is 1. When no id is
      // left, the span keeps its shared region.
      ++chf.maxRegions;
      found = added.emplace(key, chf.maxRegions).first;
      ++count;
    }
    chf.spans[i].reg = found->second;
  }
  return count;
}

}  // namespace zrn
