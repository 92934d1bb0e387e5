// ptc_writer <description> <current form .ptc> <keyword form .ptc>: writes
// the particle effect of a description (ptc_writer.h) in both .ptc forms.
// Exits 1 without writing either file when the description cannot be read
// or its forms would not read back equal.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/ptc_writer/ptc_writer.h"

namespace {

bool WriteFile(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ptc_writer <description> <current.ptc> <keywords.ptc>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be opened\n", argv[1]);
    return 1;
  }
  const std::string description{std::istreambuf_iterator<char>(in), {}};
  std::string current;
  std::string keywords;
  std::string error;
  if (!ptc_writer::WriteBothForms(description, current, keywords, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!WriteFile(argv[2], current) || !WriteFile(argv[3], keywords)) {
    std::fprintf(stderr, "the effect cannot be written\n");
    return 1;
  }
  return 0;
}
