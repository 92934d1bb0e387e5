// A character on the animation graph in the running server: started with
// "-sampleGraphSurvivor", the sample game makes the survivor of the
// "humantemp" class beside the quay, and its script asks the graph where the
// head bone is, in the model and in the world.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

constexpr const char* kHeadLine = "Sample game: the graph survivor's head bone ";

TEST(HumanGraphProcess, TheSampleGamesGraphSurvivorAnswersWhereItsHeadIs) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-sampleGraphSurvivor");
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool answered = WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find(kHeadLine) != std::string::npos ||
               text.find("Sample game: no graph survivor made") != std::string::npos;
      },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(answered) << text;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(text.find("has no animation graph"), std::string::npos) << text;

  const size_t at = text.find(kHeadLine);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  int bone = -1;
  float wx = 0, wy = 0, wz = 0, mx = 0, my = 0, mz = 0;
  ASSERT_EQ(std::sscanf(line.c_str(),
                        "Sample game: the graph survivor's head bone %d at <%f, %f, %f>, <%f, %f, %f> in the model",
                        &bone, &wx, &wy, &wz, &mx, &my, &mz),
            7)
      << line;
  EXPECT_GE(bone, 0) << "the animation system knows the head: " << line;
  // The figure's head stands about a metre and a half above its feet.
  EXPECT_GT(my, 1.0f) << line;
  EXPECT_LT(my, 2.2f) << line;
  // In the world it is where the mission put the survivor, the model's
  // height above its placement.
  EXPECT_NEAR(wx, 420.0f + mx, 0.5f) << line;
  EXPECT_NEAR(wz, 160.0f + mz, 0.5f) << line;
  EXPECT_GT(wy, my - 0.5f) << line;
}

}  // namespace
