#pragma once
// A script host over a temporary data folder: the engine file system
// mounted on it (relative paths and "$profile:"), the engine log and the
// crash log captured, and a global QuillonScriptContext.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/script/host/quillon_script_context.h"
#include "src/system/file_system_posix.h"
#include "tests/support/temp_dir.h"

namespace zrn::test {

struct LoggedLine {
  uint32_t level;
  uint32_t channel;
  std::string text;
};

class HostFixture : public ::testing::Test {
 protected:
  HostFixture();
  ~HostFixture() override;

  // Writes a file below the data folder.
  void Write(const std::string& relative, const std::string& text) const;
  void Folder(const std::string& relative) const;
  std::string DataPath(const std::string& relative) const;
  std::string ProfilePath(const std::string& relative) const;

  // The texts logged on the script channel at level.
  static std::vector<std::string> ScriptLines(uint32_t level);
  static const std::vector<LoggedLine>& Logged();
  static const std::vector<std::string>& CrashLog();
  static void ClearLogs();

  // A root compile of the paths into the fixture's context.
  bool CompileRoot(const std::vector<std::string>& paths, bool checkLinks = false);

  vorn::test::TempDir temp_;
  IFileSystemPosix fileSystem_{false};
  QuillonScriptContext* context_ = nullptr;
};

}  // namespace zrn::test
