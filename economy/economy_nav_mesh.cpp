/*
 * Finds mesh points for the economy through the mesh that mesh_ names at the moment of the
 * question. NearestPoint hands the mesh's default query a filter from FilterFor, which builds one
 * per flag pair and reuses it. That cache is changed from const methods and has no lock.
 */
#include "economy/economy_nav_mesh.h"

#include <DetourNavMesh.h>

#include "navmesh/path_graph_filter.h"
#include "navmesh/path_graph_navmesh.h"

bool NavMeshEconomyQuery::HasMesh() const {
  const zrn::PathGraphNavMesh* const mesh = mesh_ != nullptr ? mesh_() : nullptr;
  if (mesh == nullptr || !mesh->Ready()) return false;
  const dtNavMesh& detour = *mesh->DetourMesh();
  // Detour returns an entry for unused tile slots too; a null header marks those as empty.
  for (int32_t slot = 0; slot < detour.getMaxTiles(); ++slot) {
    const dtMeshTile* const tile = detour.getTile(slot);
    if (tile != nullptr && tile->header != nullptr) return true;
  }
  return false;
}

const zrn::NavmeshQueryFilter& NavMeshEconomyQuery::FilterFor(
    const zrn::PathGraphNavMesh& mesh, const EconomyNavFilter& filter) const {
  // Packs both masks into one key: include 0x0001 and exclude 0x0002 give 0x00010002.
  const uint32_t flags = (uint32_t{filter.include} << 16) | filter.exclude;
  for (const MadeFilter& made : filters_) {
    if (made.mesh == &mesh && made.flags == flags) return made.filter;
  }
  // Another mesh (a world load): the filters of the last one go.
  if (!filters_.empty() && filters_.front().mesh != &mesh) filters_.clear();
  zrn::PathGraphFilter meshFilter;
  meshFilter.includeFlags = filter.include;
  meshFilter.excludeFlags = filter.exclude;
  // Growing the vector may move its filters, so a returned reference holds only until the next
  // call of FilterFor.
  filters_.push_back({&mesh, flags, zrn::NavmeshQueryFilter(meshFilter, &mesh)});
  return filters_.back().filter;
}

std::optional<Vector3> NavMeshEconomyQuery::NearestPoint(const Vector3& position, float radius,
                                                         const EconomyNavFilter& filter) const {
  zrn::PathGraphNavMesh* const mesh = mesh_ != nullptr ? mesh_() : nullptr;
  // The mesh makes its default query a navigation-mesh query.
  auto* const query =
      mesh != nullptr ? static_cast<zrn::NavmeshPathGraphQuery*>(mesh->DefaultQuery()) : nullptr;
  if (query == nullptr) return std::nullopt;
  // A query that is not null implies a mesh that is not null, so the mesh can be dereferenced
  // here.
  const zrn::PathGraphPosition found =
      query->NearestPointWithin(position, radius, FilterFor(*mesh, filter));
  if (found.polygon == 0) return std::nullopt;
  return found.point;
}
