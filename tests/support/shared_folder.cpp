/*
 * Adopts the folder named in the environment, or makes one and publishes its path there for child
 * processes. The constructor also switches the death test style, and the destructor puts the
 * earlier one back.
 */
#include "tests/support/shared_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace vorn::test {

namespace {
constexpr const char* kVariable = "VORN_TEST_SHARED_FOLDER";
}  // namespace

SharedFolder::SharedFolder() : previousStyle_(::testing::GTEST_FLAG(death_test_style)) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  if (const char* inherited = std::getenv(kVariable)) {
    path_ = inherited;
  } else {
    own_.emplace();
    path_ = own_->Path();
    ::setenv(kVariable, path_.c_str(), 1);
  }
}

SharedFolder::~SharedFolder() {
  // An object that adopted an inherited path has no own_, so it leaves both the variable and the
  // folder to its maker.
  if (own_) ::unsetenv(kVariable);
  ::testing::GTEST_FLAG(death_test_style) = previousStyle_;
}

std::filesystem::path SharedFolder::Write(const std::string& name,
                                          const std::string& contents) const {
  std::ofstream(path_ / name) << contents;
  return path_ / name;
}

}  // namespace vorn::test
