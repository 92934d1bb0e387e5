#pragma once
// A navigation mesh of 16 m test tiles on a grid, for the mesh, file, query
// and island filter tests.

#include <memory>
#include <string>

#include "navmesh/path_graph_navmesh.h"
#include "tests/navmesh/support/test_tiles.h"

namespace navmesh_test {

// An empty mesh of tilesX by tilesZ tiles of 16 m, without a terrain.
inline std::unique_ptr<zrn::PathGraphNavMesh> MakeTestMesh(int32_t tilesX, int32_t tilesZ) {
  auto mesh = std::make_unique<zrn::PathGraphNavMesh>(nullptr, nullptr);
  zrn::NavmeshGenParams params;
  mesh->BuildSource().PrepareTileParams(params, 16.0f, 16.0f, tilesX, tilesZ);
  mesh->InitNavMesh(params);
  return mesh;
}

// Adds the tile built from the layout; its reference (0 when refused).
inline uint64_t AddTestTile(zrn::PathGraphNavMesh& mesh, const TestTileSpec& layout) {
  const std::vector<unsigned char> stored = BuildStoredTile(layout);
  std::string error;
  return mesh.AddStoredTile(stored.data(), stored.size(), 0, error);
}

}  // namespace navmesh_test
