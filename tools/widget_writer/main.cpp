// widget_writer <description> <output>: writes a layout, image set or
// styles file from its description; refuses a description it cannot read.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/widget_writer/widget_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: widget_writer <description> <output>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "widget_writer: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string out;
  std::string error;
  if (!widget_writer::Write(text.str(), out, error)) {
    std::fprintf(stderr, "widget_writer: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream file(argv[2], std::ios::binary);
  file << out;
  if (!file.flush()) {
    std::fprintf(stderr, "widget_writer: cannot write %s\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
