#pragma once
// A fresh temporary folder, removed with everything in it when the object dies.

#include <filesystem>
#include <string>

namespace vorn::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path File(const std::string& name) const { return path_ / name; }
  // Writes a file below the folder (creating subfolders) and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& contents) const;
  // The whole contents of a file, empty when it cannot be read.
  static std::string Read(const std::filesystem::path& file);

 private:
  std::filesystem::path path_;
};

}  // namespace vorn::test
