// anim_builder <description.json> <output>
// Builds the skeletal animation the description gives, in the file form
// its "format" names.

#include <cstdio>
#include <string>

#include "tools/anim_builder/anim_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: anim_builder <description.json> <output>\n");
    return 2;
  }
  std::string error;
  if (!anim_builder::BuildAnimationFile(argv[1], argv[2], error)) {
    std::fprintf(stderr, "anim_builder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
