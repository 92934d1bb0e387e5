// widget_font_writer <face>: writes the tiny face FACE.xml with its sizes
// 12 and 16 (".fnt" and ".edds"); face is a path without extension.

#include <cstdio>
#include <string>

#include "tools/widget_font_writer/font_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: widget_font_writer <face>\n");
    return 2;
  }
  std::string error;
  if (!widget_font_writer::WriteTinyFace(argv[1], error)) {
    std::fprintf(stderr, "widget_font_writer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
