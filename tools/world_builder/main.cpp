// world_builder: builds a world file from a JSON description.
//
//   world_builder [--models <prefix> <folder>] <description.json> <world file>
//     --models  the built models of the bank with that prefix: an object
//               whose model is not among them is reported (the world file
//               is still written; the server reports the model when it
//               loads the object)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"
#include "tools/world_builder/world_description.h"

int main(int argc, char** argv) {
  std::string modelPrefix;
  std::string modelFolder;
  int first = 1;
  if (argc == 6 && std::string(argv[1]) == "--models") {
    modelPrefix = argv[2];
    modelFolder = argv[3];
    first = 4;
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: world_builder [--models <prefix> <folder>] <description.json> <world file>\n");
    return 2;
  }
  const char* const description = argv[first];
  const char* const output = argv[first + 1];
  std::ifstream in(description, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "world_builder: cannot read %s\n", description);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  world_builder::BuiltWorld built;
  if (!modelFolder.empty()) built.roadwayModels = world_builder::ModelFolderRoadways(modelPrefix, modelFolder);
  std::string error;
  bool written = world_builder::BuildWorld(text.str(), description, *landscape, built, error);
  if (written) {
    if (!modelFolder.empty()) world_builder::LoadObjectModels(*landscape, modelPrefix, modelFolder);
    world_builder::ComputeWorldEnvironment(*landscape, built);
    written = world_builder::WriteWorldFile(*landscape, built, output, error);
  }
  // The area map goes into the world file's folder.
  if (written) {
    written = world_builder::WriteAreaMapFile(built, std::filesystem::path(output).parent_path().string(), error);
  }
  if (written && !modelFolder.empty()) {
    for (const std::string& missing : world_builder::MissingModels(built, modelPrefix, modelFolder)) {
      std::fprintf(stderr, "world_builder: %s: %s\n", description, missing.c_str());
    }
  }
  zrn::ForgetWorld(landscape.get());
  // The objects give their models back to the bank, whose cache then goes.
  landscape.reset();
  GShapeBank().ClearCaches();
  if (!written) {
    std::fprintf(stderr, "world_builder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
