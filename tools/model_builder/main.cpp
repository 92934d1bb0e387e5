// model_builder [--version N | --source] <description.json> <model name> <output.p3d>
// Builds the model the description gives and writes it binarized, or with
// --source in the source form ("MLOD" of "P3DM" levels). The version option
// is for tests only: production files are version 53.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/model_builder/model_builder.h"
#include "tools/model_builder/source_writer.h"

int main(int argc, char** argv) {
  int32_t version = LODShape::kBinVersion;
  int first = 1;
  bool source = false;
  if (argc > 1 && std::strcmp(argv[1], "--source") == 0) {
    source = true;
    first = 2;
  } else if (argc > 2 && std::strcmp(argv[1], "--version") == 0) {
    char* end = nullptr;
    const long value = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || value < LODShape::kOldestBinVersion || value > LODShape::kBinVersion) {
      std::fprintf(stderr, "model_builder: --version takes %d to %d\n", LODShape::kOldestBinVersion,
                   LODShape::kBinVersion);
      return 2;
    }
    version = static_cast<int32_t>(value);
    first = 3;
  }
  if (argc - first != 3) {
    std::fprintf(stderr,
                 "usage: model_builder [--version N | --source] <description.json> <model name> <output.p3d>\n");
    return 2;
  }
  std::string error;
  if (source) {
    if (!model_builder::BuildSourceModelFile(argv[first], argv[first + 1], argv[first + 2], error)) {
      std::fprintf(stderr, "model_builder: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (!model_builder::BuildModelFile(argv[first], argv[first + 1], argv[first + 2], version, error)) {
    std::fprintf(stderr, "model_builder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
