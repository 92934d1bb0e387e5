#include "tests/support/source_tree.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vorn::test {

std::filesystem::path SourceTree() {
  const char* const named = std::getenv("VORN_SOURCE_DIR");
  if (named != nullptr && *named != '\0') return named;
  return VORN_CONFIGURED_SOURCE_DIR;
}

std::string ReadSourceFile(const std::filesystem::path& relative) {
  std::ifstream in(SourceTree() / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vorn::test
