// texture_builder <description.json> <output>
// texture_builder texheaders <folder> <output>
// Writes the texture file the description gives (an EDDS, DDS, TGA or PAA
// file of a generated pattern), after checking that it loads back into the
// same pixels; or the "texHeaders.bin" of a folder of PAA and PAC files.

#include <cstdio>
#include <string>

#include "tools/texture_builder/texture_builder.h"
#include "tools/texture_builder/texture_headers.h"

int main(int argc, char** argv) {
  const bool headers = argc == 4 && std::string(argv[1]) == "texheaders";
  if (argc != 3 && !headers) {
    std::fprintf(stderr,
                 "usage: texture_builder <description.json> <output>\n"
                 "       texture_builder texheaders <folder> <output>\n");
    return 2;
  }
  std::string error;
  if (headers ? !texture_builder::WriteTextureHeaders(argv[2], argv[3], error)
              : !texture_builder::BuildTextureFile(argv[1], argv[2], error)) {
    std::fprintf(stderr, "texture_builder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
