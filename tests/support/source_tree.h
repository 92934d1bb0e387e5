#pragma once
// The project's source folder, for tests that read the sample data and the
// script corpora. ctest names it in VORN_SOURCE_DIR; a test program run by
// hand falls back on the folder the build was configured from, so that it
// reads the same files instead of failing on a missing variable.

#include <filesystem>
#include <string>

namespace vorn::test {

std::filesystem::path SourceTree();

// The whole contents of a file named relative to the source folder; empty
// when it cannot be read.
std::string ReadSourceFile(const std::filesystem::path& relative);

// The text without its line comments, which the banks' preprocessor removes
// from the sample configuration and the tests' config parser does not.
std::string WithoutLineComments(const std::string& text);

}  // namespace vorn::test
