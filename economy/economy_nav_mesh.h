#pragma once
// The economy's questions to a navigation mesh: the nearest point within a
// radius under the economy's include and exclude flags, every area cost 1.
// The mesh is asked for anew each time, since a world load replaces it.
// The economy asks on the main thread only: the Detour filters made for
// its few flag pairs are kept between questions.

#include <cstdint>
#include <vector>

#include "economy/economy_nav_query.h"
#include "navmesh/navmesh_path_query.h"

namespace zrn {
class PathGraphNavMesh;
}

class NavMeshEconomyQuery final : public IEconomyNavQuery {
 public:
  // Where the current mesh is found (null: none).
  using MeshSource = zrn::PathGraphNavMesh* (*)();
  explicit NavMeshEconomyQuery(MeshSource mesh) : mesh_(mesh) {}

  // A mesh with at least one tile of polygons: one made empty (no mesh
  // file, none built) has nothing to ask, and the ground height stands.
  bool HasMesh() const override;
  std::optional<Vector3> NearestPoint(const Vector3& position, float radius,
                                      const EconomyNavFilter& filter) const override;

 private:
  struct MadeFilter {
    const zrn::PathGraphNavMesh* mesh;
    uint32_t flags;
    zrn::NavmeshQueryFilter filter;
  };
  const zrn::NavmeshQueryFilter& FilterFor(const zrn::PathGraphNavMesh& mesh,
                                           const EconomyNavFilter& filter) const;

  MeshSource mesh_;
  mutable std::vector<MadeFilter> filters_;
};
