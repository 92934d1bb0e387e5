/*
 * Prepares a mounted profile folder and gives the four logs the fixed clock.
 */
#include "tests/src/system/support/profile_log_files.h"

#include <gtest/gtest.h>

namespace zrn::test {

ProfileLogFiles::ProfileLogFiles() {
  std::filesystem::create_directories(temp.Path() / "profile");
  EXPECT_TRUE(fileSystem.AddPath((temp.Path() / "profile").c_str(), 1, "profile", 1900, 0));
  // The clock is declared before the logs, so it is destroyed after them.
  for (LogFile* log : {&console, &error, &script, &crash}) log->SetClock(&clock);
}

std::filesystem::path ProfileLogFiles::ProfileFile(const char* name) const {
  return temp.Path() / "profile" / name;
}

}  // namespace zrn::test
