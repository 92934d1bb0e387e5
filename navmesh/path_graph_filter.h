#pragma once
// A path filter: which graph polygons a search may use and what each area
// type costs. A polygon passes when it has one of the include flags, none of
// the exclude flags, all of the exclusive flags, and its area's cost is not
// 0 (a zero cost closes the area).

#include <array>
#include <cstdint>

#include "navmesh/navmesh_names.h"

namespace zrn {

struct PathGraphFilter {
  std::array<float, kNavmeshAreaCount> costs;
  uint16_t includeFlags = 0;
  uint16_t excludeFlags = 0;
  uint16_t exclusiveFlags = 0;

  PathGraphFilter() { costs.fill(1.0f); }

  // The filter an agent starts with: costs 1, every flag included, the
  // polygons unreachable from the seed (0x8000) excluded.
  static PathGraphFilter AgentDefault() {
    PathGraphFilter filter;
    filter.includeFlags = 0xFFFF;
    filter.excludeFlags = 0x8000;
    return filter;
  }

  bool Passes(uint16_t flags, uint32_t area) const {
    return (flags & includeFlags) != 0 && (flags & excludeFlags) == 0 &&
           (flags & exclusiveFlags) == exclusiveFlags && area < costs.size() && costs[area] != 0.0f;
  }
};

}  // namespace zrn
