// pack_writer <folder> <archive>: packs every file below the folder into a
// PACK archive.

#include <cstdio>
#include <string>

#include "tools/pack_writer/pack_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack_writer <folder> <archive>\n");
    return 2;
  }
  std::string error;
  if (!zrn::tools::WritePackFromFolder(argv[1], argv[2], error)) {
    std::fprintf(stderr, "pack_writer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
