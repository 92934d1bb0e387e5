// The sample flashlights in the running server: switched on without its
// battery, the server's first power step switches one off; the other, with
// its battery attached and charged by the script, is still on 2 s later
// and its battery's power has gone down.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

TEST(FlashlightProcess, OnlyTheFlashlightWithItsBatteryStaysOnAndDrainsIt) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  constexpr const char* kTold = "Sample game: the flashlight without its battery is";
  constexpr const char* kLitTold = "Sample game: after 2 s the flashlight with its battery is";
  const bool told = WaitForFileText(
      report,
      [&](const std::string& text) {
        return text.find(kTold) != std::string::npos && text.find(kLitTold) != std::string::npos;
      },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  EXPECT_TRUE(told) << text;
  EXPECT_NE(text.find("Sample game: the flashlight is switched on"), std::string::npos) << text;
  EXPECT_NE(text.find("Sample game: the flashlight without its battery is off"), std::string::npos) << text;
  EXPECT_NE(text.find("Sample game: the flashlight with its battery is still on and the battery's power went down"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("no flashlight with a battery made"), std::string::npos) << text;
}

}  // namespace
