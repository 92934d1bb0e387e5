// navmesh_builder: builds the navigation mesh of a described world, as the
// server builds a world's mesh the banks lack, and writes it as a ".nm".
//
//   navmesh_builder <description.json> <models prefix> <models folder> <mesh file>
//     the world is built from its description (as world_builder does) with
//     the objects' models read from the built models of the bank with the
//     prefix; every tile is built from the terrain and the objects.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "models/shape_bank.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/world_link/world_navigation_impl.h"
#include "navmesh/world_link/world_navmesh_objects.h"
#include "src/system/byte_buffer.h"
#include "src/system/streams.h"
#include "tools/world_builder/world_description.h"

namespace {

int WriteMesh(const zrn::PathGraphNavMesh& mesh, const char* path) {
  zrn::ByteBuffer bytes;
  zrn::CMemoryOutputStream out(&bytes);
  if (!mesh.WriteNavMeshFile(out)) {
    std::fprintf(stderr, "navmesh_builder: the mesh could not be written\n");
    return 1;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file || !file.write(reinterpret_cast<const char*>(bytes.Data()), static_cast<std::streamsize>(bytes.Length()))) {
    std::fprintf(stderr, "navmesh_builder: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: navmesh_builder <description.json> <models prefix> <models folder> <mesh file>\n");
    return 2;
  }
  const char* const description = argv[1];
  std::ifstream in(description, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "navmesh_builder: cannot read %s\n", description);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  world_builder::BuiltWorld built;
  std::string error;
  if (!world_builder::BuildWorld(text.str(), description, *landscape, built, error)) {
    std::fprintf(stderr, "navmesh_builder: %s\n", error.c_str());
    return 1;
  }
  world_builder::LoadObjectModels(*landscape, argv[2], argv[3]);
  int status = 0;
  {
    const LandscapeNavMeshTerrain terrain(landscape.get());
    WorldNavMeshObjects objects(landscape.get());
    zrn::PathGraphNavMesh mesh(nullptr, &terrain);
    InstallNavMeshGeneration(mesh, &terrain, &objects);
    mesh.Load("");
    const int32_t tiles = BuildEveryNavMeshTile(mesh);
    status = WriteMesh(mesh, argv[4]);
    if (status == 0) std::printf("navmesh_builder: %d tiles written to %s\n", tiles, argv[4]);
  }
  zrn::ForgetWorld(landscape.get());
  landscape.reset();
  GShapeBank().ClearCaches();
  return status;
}
