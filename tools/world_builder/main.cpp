// world_builder: builds a world file from a JSON description.
//
//   world_builder <description.json> <world file>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "tools/world_builder/world_description.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: world_builder <description.json> <world file>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "world_builder: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  world_builder::BuiltWorld built;
  std::string error;
  bool written = world_builder::BuildWorld(text.str(), argv[1], *landscape, built, error) &&
                 world_builder::WriteWorldFile(*landscape, *built.objects, argv[2], error);
  zrn::ForgetWorld(landscape.get());
  if (!written) {
    std::fprintf(stderr, "world_builder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
