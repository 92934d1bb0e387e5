// font_builder <glyph list> <output.fxy>: writes a bitmap glyph file.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/font_builder/font_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: font_builder <glyph list> <output.fxy>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "font_builder: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  GlyphFile glyphFile;
  std::string error;
  if (!ParseGlyphList(text.str(), glyphFile, error)) {
    std::fprintf(stderr, "font_builder: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<uint8_t> bytes = WriteFxy(glyphFile);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "font_builder: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
