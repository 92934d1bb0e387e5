// mesh_builder <description.json> <output.xob>
// Writes the "XOB6" mesh file the description gives, after checking that it
// reads back as described.

#include <cstdio>
#include <string>

#include "tools/mesh_builder/mesh_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mesh_builder <description.json> <output.xob>\n");
    return 2;
  }
  std::string error;
  if (!mesh_builder::BuildMeshFile(argv[1], argv[2], error)) {
    std::fprintf(stderr, "mesh_builder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
