// Runs a test executable with the asynchronous file server front end when
// the environment variable VORN_FILE_SERVER_ASYNC is 1: the front end starts
// before the first test and stops after the last, so every stream, bank and
// configuration read of the tests goes through it. ctest registers the
// executables that link this a second time in that mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "banks/fileserver/file_server_start.h"

namespace {

class AsyncFileServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* const mode = std::getenv("VORN_FILE_SERVER_ASYNC");
    active_ = mode != nullptr && std::strcmp(mode, "1") == 0;
    if (!active_) return;
    previousSetting_ = SetFileServerAsyncSetting(1);
    GFileServerStart();
  }
  void TearDown() override {
    if (!active_) return;
    GFileServerStop();
    SetFileServerAsyncSetting(previousSetting_);
  }

 private:
  bool active_ = false;
  int32_t previousSetting_ = -1;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new AsyncFileServerEnvironment);

}  // namespace
