#pragma once
// Temporary folders for the engine file system tests, and reading a whole
// file through the file system.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/system/file_system_posix.h"
#include "tests/support/temp_dir.h"

namespace zrn::test {

// The whole file at the path, or nothing when it does not open.
std::optional<std::string> ReadThrough(FileSystem& fileSystem, const char* path);

class EngineFilesTest : public ::testing::Test {
 protected:
  // A folder below the temporary folder (created), as an absolute path.
  std::string Folder(const std::string& relative) const;
  // Writes a file below the temporary folder; returns its absolute path.
  std::string Write(const std::string& relative, const std::string& contents) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

  vorn::test::TempDir temp_;
  IFileSystemPosix fileSystem_{false};
};

}  // namespace zrn::test
