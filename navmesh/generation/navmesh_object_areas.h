#pragma once
// Object floors by distance: the floor under each small object (a tree, a
// bush) is walked round rather than cut out when nothing else stands near
// it. A distance field from every floor of an object, a door or nothing
// (area 0) tells each floor span its nearest such seed; an object whose
// floors lie more than the gap from any other seed or wall, and that is
// small enough, keeps its floor walkable and becomes an obstacle cylinder;
// any other object's floor is cut out.

#include <Recast.h>

#include <cstdint>
#include <vector>

#include "navmesh/detour_adapter.h"

namespace zrn {

struct ObjectAreaLimits {
  // In distance units (2 a straight step, 3 a diagonal one).
  int32_t gap = 0;
  // In cells: the larger of an object's column and row ranges.
  int32_t extent = 0;
  uint8_t objectArea = 10;
  uint8_t keptArea = 1;
};

// The spans' part ids (noPart where none) are those of the tile's object
// and door meshes; object spans lose theirs. The cylinders of the kept
// objects, in part order.
std::vector<TileCylinder> ResolveObjectAreasByDistance(rcCompactHeightfield& chf, std::vector<uint32_t>& parts,
                                                       uint32_t noPart, const ObjectAreaLimits& limits);

}  // namespace zrn
