/*
 * Finds the source folder anew on each call, reads files below it as raw bytes, and cuts line
 * comments out of text already read.
 */
#include "tests/support/source_tree.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vorn::test {

std::filesystem::path SourceTree() {
  const char* const named = std::getenv("VORN_SOURCE_DIR");
  // A variable that is set but empty counts as unset.
  if (named != nullptr && *named != '\0') return named;
  return VORN_CONFIGURED_SOURCE_DIR;
}

std::string ReadSourceFile(const std::filesystem::path& relative) {
  std::ifstream in(SourceTree() / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WithoutLineComments(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t comment = text.find("//", at);
    if (comment == std::string::npos) {
      out.append(text, at, std::string::npos);
      break;
    }
    out.append(text, at, comment - at);
    const size_t end = text.find('\n', comment);
    // Resuming on the newline itself keeps it in the output, so line numbers survive: "a // b\nc"
    // becomes "a \nc".
    at = end == std::string::npos ? text.size() : end;
  }
  return out;
}

}  // namespace vorn::test
