/*
 * Floods the mesh along Detour's polygon links and adds a flag to the polygons the flood did not
 * reach. In both filters Init sizes and zeroes visited_, then Run marks polygons as they go on a
 * stack and ends with a pass that flags the unmarked ones. The whole-mesh filter crosses tile
 * borders, while the tile filter stays inside its tile and takes the flags of the tiles around it
 * as given. Run only adds the flag, so a polygon that has become reachable keeps it until
 * something else clears it.
 */
#include "navmesh/navmesh_island_filter.h"

#include "navmesh/detour_adapter.h"

namespace zrn {

namespace {

uint32_t IslandTileIndex(const dtNavMesh& mesh, dtPolyRef ref) { return mesh.decodePolyIdTile(ref); }
uint32_t IslandPolyIndex(const dtNavMesh& mesh, dtPolyRef ref) { return mesh.decodePolyIdPoly(ref); }

}  // namespace

// Tile slots without data get an empty list, so the index of visited_ stays the Detour tile index.
// The seed is only compared with 0: it must name a live polygon, or the flood ends at once and the
// rest of the mesh is flagged.
bool NavMeshIslandFilter::Init(dtPolyRef seed, uint16_t flag) {
  if (seed == 0) return false;
  const dtNavMesh& mesh = mesh_;
  const int maxTiles = mesh.getMaxTiles();
  visited_.resize(static_cast<size_t>(maxTiles));
  for (int i = 0; i < maxTiles; ++i) {
    const dtMeshTile* const tile = mesh.getTile(i);
    const size_t polygons = tile != nullptr && tile->header != nullptr ? static_cast<size_t>(tile->header->polyCount) : 0;
    visited_[static_cast<size_t>(i)].assign(polygons, 0);
  }
  seed_ = seed;
  flag_ = flag;
  return true;
}

void NavMeshIslandFilter::Run() {
  const dtNavMesh& mesh = mesh_;
  // Marking happens on the push, not on the pop, so a polygon enters the stack once at most and
  // loops in the links end.
  const auto mark = [&](dtPolyRef ref) {
    const uint32_t tile = IslandTileIndex(mesh, ref), poly = IslandPolyIndex(mesh, ref);
    if (tile >= visited_.size() || poly >= visited_[tile].size() || visited_[tile][poly] != 0) return false;
    visited_[tile][poly] = 1;
    return true;
  };
  std::vector<dtPolyRef> stack;
  if (seed_ != 0 && mark(seed_)) stack.push_back(seed_);
  while (!stack.empty()) {
    const dtPolyRef ref = stack.back();
    stack.pop_back();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly))) continue;
    // Links are followed whatever flags the polygons carry, so a disabled polygon still joins the
    // areas on its two sides.
    for (unsigned int link = poly->firstLink; link != DT_NULL_LINK; link = TileLinkAt(*tile, link).next) {
      const dtPolyRef neighbour = TileLinkAt(*tile, link).ref;
      if (neighbour != 0 && mark(neighbour)) stack.push_back(neighbour);
    }
  }
  for (size_t t = 0; t < visited_.size(); ++t) {
    const dtMeshTile* const tile = mesh.getTile(static_cast<int>(t));
    if (tile == nullptr || tile->header == nullptr) continue;
    const dtPolyRef base = mesh.getPolyRefBase(tile);
    for (size_t p = 0; p < visited_[t].size(); ++p) {
      if (visited_[t][p] != 0) continue;
      const dtPolyRef ref = base | static_cast<dtPolyRef>(p);
      unsigned short flags = 0;
      // The flag is added to the others: 0x0001 becomes 0x8001 with a flag of 0x8000.
      if (dtStatusSucceed(mesh_.getPolyFlags(ref, &flags))) mesh_.setPolyFlags(ref, flags | flag_);
    }
  }
}

bool NavMeshTileIslandFilter::Init(dtTileRef tileRef, uint16_t flag) {
  const dtMeshTile* const tile = mesh_.getTileByRef(tileRef);
  if (tile == nullptr || tile->header == nullptr || tile->data == nullptr) return false;
  visited_.assign(static_cast<size_t>(tile->header->polyCount), 0);
  tileRef_ = tileRef;
  flag_ = flag;
  return true;
}

void NavMeshTileIslandFilter::Run() {
  const dtNavMesh& mesh = mesh_;
  const dtMeshTile* const tile = mesh.getTileByRef(tileRef_);
  if (tile == nullptr || tile->header == nullptr) return;
  const dtPolyRef base = mesh.getPolyRefBase(tile);
  const uint32_t tileIndex = IslandTileIndex(mesh, base);
  std::vector<dtPolyRef> stack;
  // The flood starts from polygons with a link to an unflagged polygon of another tile; one such
  // link is enough, hence the break. The neighbouring tiles need their flags first, and a tile
  // with no such link is flagged whole.
  for (int p = 0; p < tile->header->polyCount; ++p) {
    const dtPoly& poly = tile->polys[p];
    for (unsigned int link = poly.firstLink; link != DT_NULL_LINK; link = TileLinkAt(*tile, link).next) {
      const dtPolyRef neighbour = TileLinkAt(*tile, link).ref;
      if (neighbour == 0 || IslandTileIndex(mesh, neighbour) == tileIndex) continue;
      unsigned short flags = 0;
      if (dtStatusFailed(mesh.getPolyFlags(neighbour, &flags)) || (flags & flag_) != 0) continue;
      visited_[static_cast<size_t>(p)] = 1;
      stack.push_back(base | static_cast<dtPolyRef>(p));
      break;
    }
  }
  while (!stack.empty()) {
    const dtPoly& poly = tile->polys[IslandPolyIndex(mesh, stack.back())];
    stack.pop_back();
    for (unsigned int link = poly.firstLink; link != DT_NULL_LINK; link = TileLinkAt(*tile, link).next) {
      const dtPolyRef neighbour = TileLinkAt(*tile, link).ref;
      if (neighbour == 0 || IslandTileIndex(mesh, neighbour) != tileIndex) continue;
      const uint32_t index = IslandPolyIndex(mesh, neighbour);
      if (index >= visited_.size() || visited_[index] != 0) continue;
      visited_[index] = 1;
      stack.push_back(neighbour);
    }
  }
  for (size_t p = 0; p < visited_.size(); ++p) {
    if (visited_[p] != 0) continue;
    const dtPolyRef ref = base | static_cast<dtPolyRef>(p);
    unsigned short flags = 0;
    if (dtStatusSucceed(mesh_.getPolyFlags(ref, &flags))) mesh_.setPolyFlags(ref, flags | flag_);
  }
}

}  // namespace zrn
