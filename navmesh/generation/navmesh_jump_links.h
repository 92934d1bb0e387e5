#pragma once
// Jump and drop links: one-way off-mesh connections from the edge of a floor
// across a gap, up onto a ledge or down from one, for each configured link
// type, where nothing stands in the walker's way.

#include <Recast.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "navmesh/navmesh_build_source.h"

namespace zrn {

struct JumpLink {
  float start[3] = {0, 0, 0};
  float end[3] = {0, 0, 0};
  float radius = 0.0f;
  // How far the walker rises over the higher end.
  float arcHeight = 0.0f;
  uint16_t flags = 0;
  uint8_t area = 0;
  uint32_t linkTypeIndex = 0;
};

struct JumpLinkSettings {
  // Metres between links of one type and direction along an edge.
  float spacing = 1.5f;
  // Cells, for a type that names no step or height of its own.
  int32_t walkableClimb = 0;
  int32_t walkableHeight = 0;
  // Cells the floors were eroded by.
  int32_t walkableRadius = 0;
  // Cells of the fields outside the tile: no link starts there.
  int32_t borderSize = 0;
  // An end's distance to its polygon that Detour still joins.
  float minRadius = 0.5f;
  size_t maxLinks = 1024;
};

// Links start on the compact field's floors inside the tile and end on its
// floors anywhere; the solid field, from which the compact one was built,
// shows what stands in the way. Floors of water, crawl and crouch, doors and
// objects that make no links take no link end.
std::vector<JumpLink> BuildJumpLinks(const rcHeightfield& solid, const rcCompactHeightfield& chf,
                                     const std::vector<NavMeshLinkType>& types, const JumpLinkSettings& settings);

}  // namespace zrn
