#pragma once
// A profile folder mounted in a file system of its own, holding an engine's
// four log files, which tell the time by the fixed clock.

#include <filesystem>

#include "src/system/engine_log_outputs.h"
#include "src/system/file_system_posix.h"
#include "src/system/log_file.h"
#include "tests/src/system/support/fixed_log_clock.h"
#include "tests/support/temp_dir.h"

namespace zrn::test {

struct ProfileLogFiles {
  ProfileLogFiles();

  std::filesystem::path ProfileFile(const char* name) const;
  EngineLogFiles Files() { return EngineLogFiles{&console, &error, &script, &crash}; }

  vorn::test::TempDir temp;
  IFileSystemPosix fileSystem{false};
  FixedLogClock clock;
  LogFile console{"console.log", kLogFileAppend};
  LogFile error{"error.log", kLogFileTruncate};
  LogFile script{"script.log", kLogFileAppend};
  LogFile crash{"crash.log", kLogFileAppend};
};

}  // namespace zrn::test
