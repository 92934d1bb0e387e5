#pragma once
// A game folder for the start-up tests: a temporary folder that the disk
// paths are confined to (relative engine paths resolve below it), with banks
// enabled, file patching allowed and mod descriptions read from
// configuration. Restores all of it, and empties the bank list, the merged
// configuration, the patch registry, the string tables and the mod lists,
// when it dies.

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/bank_writer/bank_writer.h"

class ModDescriptionSource;

namespace vorn::test {

class DataFolder {
 public:
  DataFolder();
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  void Write(const std::string& path, const std::string& contents) const { dir_.Write(path, contents); }
  // Writes "<path>.pbo" (relative, with '/') holding the named files.
  void WriteBank(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& files) const;
  std::string DiskPath(const std::string& path) const { return dir_.File(path).string(); }
  const TempDir& Dir() const { return dir_; }

 private:
  TempDir dir_;
  std::vector<std::string> roots_;
  bool banksEnabled_;
  bool filePatching_;
  ModDescriptionSource* descriptions_;
};

}  // namespace vorn::test
