// The draw lists in the running server: its frames draw nothing, so after a
// hundred frames and a clean stop the process exits 0 with no leak report
// and nothing in its error log.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// The frames the report's average lines count: the rate times its interval.
double FramesReported(const std::string& report) {
  const std::string key = "Average server FPS: ";
  const std::string interval = "(measured interval: ";
  double frames = 0.0;
  std::istringstream text(report);
  for (std::string line; std::getline(text, line);) {
    const size_t at = line.find(key);
    const size_t seconds = line.find(interval);
    if (at == std::string::npos || seconds == std::string::npos) continue;
    frames +=
        std::stod(line.substr(at + key.size())) * std::stod(line.substr(seconds + interval.size()));
  }
  return frames;
}

TEST(DrawListsProcess, AHundredFramesAndACleanStopLeaveNoLeakAndNoError) {
  TempDir dir;
  CopySample(dir);
  {
    std::ofstream config(dir.File("server.cfg"), std::ios::app);
    config << "\nlogAverageFps = 1;\n";
  }
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  EXPECT_TRUE(WaitFor([&] { return FramesReported(TempDir::Read(report)) >= 100.0; },
                      std::chrono::seconds(120)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << server.Output();
  const std::string errors = server.Errors();
  EXPECT_EQ(errors.find("LeakSanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("AddressSanitizer"), std::string::npos) << errors;
  EXPECT_EQ(TempDir::Read(dir.File("profile") / "error.log"), "");
}

}  // namespace
