// texture_builder <description.json> <output>
// Writes the texture file the description gives (an EDDS, DDS, TGA or PAA
// file of a generated pattern), after checking that it loads back into the
// same pixels.

#include <cstdio>
#include <string>

#include "tools/texture_builder/texture_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: texture_builder <description.json> <output>\n");
    return 2;
  }
  std::string error;
  if (!texture_builder::BuildTextureFile(argv[1], argv[2], error)) {
    std::fprintf(stderr, "texture_builder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
