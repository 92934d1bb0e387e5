#pragma once
// A tile's doors as the generator finds them: one record per door part in
// the closed and the open geometry, each with the tile polygons built from
// it, and the tile's obstacle cylinders. Laid out as the tile's door links.

#include <cstdint>
#include <vector>

#include "navmesh/detour_adapter.h"

namespace zrn {

struct NavMeshDoorRecord {
  uint64_t owner = 0;
  uint32_t doorId = 0;
  // The geometry of the door's present state; the other state's polygons
  // start disabled.
  bool currentState = false;
  std::vector<int32_t> polygons;
};

struct NavMeshDoorSet {
  std::vector<NavMeshDoorRecord> closed;
  std::vector<NavMeshDoorRecord> opened;
  std::vector<TileCylinder> cylinders;

  bool Empty() const { return closed.empty() && opened.empty() && cylinders.empty(); }
};

// Door part ids carry the door id in their low 27 bits and the present
// state's mark in bit 31.
inline constexpr uint32_t kDoorIdMask = 0x07FFFFFF;
inline constexpr uint32_t kDoorCurrentStateBit = 0x80000000u;

// The door links of the set: the longer list (closed when equal) leads, each
// of its doors followed by the same door of the other list; a door without
// a counterpart has -1 as that head, and doors of the other list without a
// counterpart are left out with their entry slots zero.
void BuildTileDoorLinks(const NavMeshDoorSet& doors, TileExtras& extras);

}  // namespace zrn
