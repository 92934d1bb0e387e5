#pragma once
// A temporary folder shared by a death test and its child. The child of a
// "threadsafe" death test is a fresh run of the test program that runs the
// test body again; it finds the parent's folder in the environment instead of
// making its own, so what the child writes there the parent can read. While
// the object lives, death tests re-execute instead of forking (a forked copy
// would inherit the parent's threads' state without the threads).

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace vorn::test {

class SharedFolder {
 public:
  SharedFolder();
  ~SharedFolder();
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path File(const std::string& name) const { return path_ / name; }
  std::filesystem::path Write(const std::string& name, const std::string& contents) const;

 private:
  const std::string previousStyle_;
  std::optional<TempDir> own_;
  std::filesystem::path path_;
};

}  // namespace vorn::test
