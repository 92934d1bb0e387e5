#pragma once
// The sample island's navigation mesh, read from the file the build caches
// it in, for the agents' island test and benchmark.

#include <fstream>
#include <iterator>
#include <vector>

#include "core/zrn/input_stream.h"
#include "navmesh/path_graph_navmesh.h"

namespace agent_test {

inline bool LoadIslandMesh(zrn::PathGraphNavMesh& mesh, const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  zrn::CBufferInputStream stream(bytes.data(), bytes.size());
  return mesh.ReadNavMeshFile(stream);
}

}  // namespace agent_test
