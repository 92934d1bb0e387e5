#include "navmesh/generation/navmesh_jump_links.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace zrn {

namespace {

constexpr uint8_t kJumpAreaDefault = 48;
constexpr uint16_t kJumpFlagsDefault = 384;

bool JumpLinkEndArea(uint8_t area) {
  switch (area) {
    case RC_NULL_AREA:
    case 2: case 3: case 4: case 5:  // water
    case 6:                          // objects that make no links
    case 12: case 13:                // doors
    case 15: case 16:                // crawl and crouch
      return false;
    default:
      return true;
  }
}

// Cells a length in metres covers, for finite non-negative lengths only.
int32_t JumpCells(float metres, float cell, bool roundUp) {
  if (!std::isfinite(metres) || !(metres > 0.0f)) return 0;
  const float cells = std::min(metres / cell, 4096.0f);
  return static_cast<int32_t>(roundUp ? std::ceil(cells) : std::floor(cells));
}

// Whether something solid in the column reaches into the cells (low, high].
bool SolidInBand(const rcHeightfield& solid, int x, int z, int low, int high) {
  for (const rcSpan* span = solid.spans[x + z * solid.width]; span != nullptr; span = span->next) {
    if (static_cast<int>(span->smax) > low && static_cast<int>(span->smin) < high) return true;
  }
  return false;
}

// Whether the column has a top, walkable or not, within a step of the floor.
bool SolidTopNear(const rcHeightfield& solid, int x, int z, int floor, int climb) {
  for (const rcSpan* span = solid.spans[x + z * solid.width]; span != nullptr; span = span->next) {
    if (std::abs(static_cast<int>(span->smax) - floor) <= climb) return true;
  }
  return false;
}

struct JumpLinkType {
  int32_t climb = 0;
  int32_t height = 0;
  int32_t reach = 0;
  int32_t up = 0;
  int32_t dropMin = 0;
  int32_t dropMax = 0;
};

class JumpLinkSearch {
 public:
  JumpLinkSearch(const rcHeightfield& solid, const rcCompactHeightfield& chf) : solid_(solid), chf_(chf) {}

  // The landing of a link from span i at (x, z) in the direction: its span
  // index, or -1, and its column.
  int Landing(int x, int z, int i, int dir, const JumpLinkType& type, int& landX, int& landZ) const {
    const int floor = chf_.spans[i].y;
    const int dx = rcGetDirOffsetX(dir), dz = rcGetDirOffsetY(dir);
    bool gap = false;
    for (int k = 1; k <= type.reach; ++k) {
      const int nx = x + dx * k, nz = z + dz * k;
      if (nx < 0 || nz < 0 || nx >= chf_.width || nz >= chf_.height) return -1;
      const int landing = LandingInColumn(nx, nz, floor, gap, type);
      if (landing >= 0) {
        landX = nx;
        landZ = nz;
        return landing;
      }
      // A walkable floor at the same level joins the two anyway.
      if (WalkableNear(nx, nz, floor, type.climb) && !gap) return -1;
      // The walker clears what is no higher than its jump, and its body
      // above that must pass.
      const int clears = floor + std::max(type.climb, type.up);
      if (SolidInBand(solid_, nx, nz, clears, clears + type.height)) return -1;
      if (!SolidTopNear(solid_, nx, nz, floor, type.climb)) gap = true;
    }
    return -1;
  }

 private:
  int LandingInColumn(int x, int z, int floor, bool gap, const JumpLinkType& type) const {
    const rcCompactCell& cell = chf_.cells[x + z * chf_.width];
    for (int j = static_cast<int>(cell.index); j < static_cast<int>(cell.index + cell.count); ++j) {
      if (!JumpLinkEndArea(chf_.areas[j]) || chf_.spans[j].h < type.height) continue;
      const int rise = static_cast<int>(chf_.spans[j].y) - floor;
      if (rise < -type.climb) {
        if (type.dropMax > 0 && -rise >= type.dropMin && -rise <= type.dropMax) return j;
      } else if (rise > type.climb) {
        if (rise <= type.up) return j;
      } else if (gap) {
        return j;
      }
    }
    return -1;
  }

  bool WalkableNear(int x, int z, int floor, int climb) const {
    const rcCompactCell& cell = chf_.cells[x + z * chf_.width];
    for (int j = static_cast<int>(cell.index); j < static_cast<int>(cell.index + cell.count); ++j) {
      if (chf_.areas[j] != RC_NULL_AREA && std::abs(static_cast<int>(chf_.spans[j].y) - floor) <= climb) return true;
    }
    return false;
  }

  const rcHeightfield& solid_;
  const rcCompactHeightfield& chf_;
};

}  // namespace

std::vector<JumpLink> BuildJumpLinks(const rcHeightfield& solid, const rcCompactHeightfield& chf,
                                     const std::vector<NavMeshLinkType>& types, const JumpLinkSettings& settings) {
  std::vector<JumpLink> links;
  if (solid.width != chf.width || solid.height != chf.height) return links;
  const JumpLinkSearch search(solid, chf);
  const int spacing = std::max(1, JumpCells(settings.spacing, chf.cs, false));
  for (const NavMeshLinkType& linkType : types) {
    JumpLinkType type;
    // The length is the gap between the floors' edges; the walker's centre
    // stands a radius back from each, and a ledge's last cell is no floor.
    const int32_t length = JumpCells(linkType.jumpLength, chf.cs, false);
    if (length == 0) continue;
    type.reach = std::min(length + 2 * (settings.walkableRadius + 1), std::max(chf.width, chf.height));
    type.climb = linkType.maxStepHeight > 0.0f ? JumpCells(linkType.maxStepHeight, chf.ch, true) : settings.walkableClimb;
    type.height = linkType.agentHeight > 0.0f ? JumpCells(linkType.agentHeight, chf.ch, true) : settings.walkableHeight;
    type.up = JumpCells(linkType.jumpHeight, chf.ch, false);
    type.dropMin = JumpCells(linkType.jumpDropdownMin, chf.ch, true);
    type.dropMax = JumpCells(linkType.jumpDropdownMax, chf.ch, false);
    const float radius = std::max(std::isfinite(linkType.agentRadius) ? linkType.agentRadius : 0.0f, settings.minRadius);
    // One link of the type per direction in each square of the spacing.
    std::unordered_set<int64_t> taken;
    for (int z = settings.borderSize; z < chf.height - settings.borderSize; ++z) {
      for (int x = settings.borderSize; x < chf.width - settings.borderSize; ++x) {
        const rcCompactCell& cell = chf.cells[x + z * chf.width];
        for (int i = static_cast<int>(cell.index); i < static_cast<int>(cell.index + cell.count); ++i) {
          const rcCompactSpan& span = chf.spans[i];
          if (!JumpLinkEndArea(chf.areas[i]) || span.h < type.height) continue;
          for (int dir = 0; dir < 4; ++dir) {
            // Only an edge: no walkable floor joins in that direction.
            if (rcGetCon(span, dir) != RC_NOT_CONNECTED) {
              const int nx = x + rcGetDirOffsetX(dir), nz = z + rcGetDirOffsetY(dir);
              const int ni = static_cast<int>(chf.cells[nx + nz * chf.width].index) + rcGetCon(span, dir);
              if (chf.areas[ni] != RC_NULL_AREA) continue;
            }
            const int64_t square = ((static_cast<int64_t>(z / spacing) * 65536 + x / spacing) * 4 + dir);
            if (taken.count(square) != 0) continue;
            int landX = 0, landZ = 0;
            const int landing = search.Landing(x, z, i, dir, type, landX, landZ);
            if (landing < 0) continue;
            if (links.size() >= settings.maxLinks) return links;
            taken.insert(square);
            JumpLink link;
            link.start[0] = chf.bmin[0] + (static_cast<float>(x) + 0.5f) * chf.cs;
            link.start[1] = chf.bmin[1] + static_cast<float>(span.y) * chf.ch;
            link.start[2] = chf.bmin[2] + (static_cast<float>(z) + 0.5f) * chf.cs;
            link.end[0] = chf.bmin[0] + (static_cast<float>(landX) + 0.5f) * chf.cs;
            link.end[1] = chf.bmin[1] + static_cast<float>(chf.spans[landing].y) * chf.ch;
            link.end[2] = chf.bmin[2] + (static_cast<float>(landZ) + 0.5f) * chf.cs;
            link.radius = radius;
            link.arcHeight = std::max(0.0f, link.end[1] - link.start[1]) +
                             (std::isfinite(linkType.minCenterHeight) ? std::max(0.0f, linkType.minCenterHeight) : 0.0f);
            link.flags = linkType.flags != 0 ? linkType.flags : kJumpFlagsDefault;
            link.area = linkType.areaType != 0 ? linkType.areaType : kJumpAreaDefault;
            link.linkTypeIndex = static_cast<uint32_t>(std::max(0, linkType.index));
            links.push_back(link);
          }
        }
      }
    }
  }
  return links;
}

}  // namespace zrn
