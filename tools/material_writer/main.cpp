// material_writer <description.json> <out.emat>: writes a material file
// from its JSON description; refuses one the file could not say exactly.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/material_writer/material_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: material_writer <description.json> <out.emat>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "material_writer: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const std::string file = material_writer::WriteMaterialFileFromJson(text.str(), error);
  if (file.empty()) {
    std::cerr << "material_writer: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << file;
  if (!out) {
    std::cerr << "material_writer: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
