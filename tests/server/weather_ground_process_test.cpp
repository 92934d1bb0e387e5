// The sample game's weather and ground natives in the running server: the
// fog the game sets once the island is loaded reads back as its forecast,
// and a ray straight down at the island's centre meets the ground where
// the surface height says.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

TEST(WeatherGroundProcess, TheSampleGameReadsItsFogAndTheGroundOfTheIsland) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  constexpr const char* kRay = "Sample game: a ray down from 100 m meets the ground there";
  const bool rayLogged = WaitForFileText(
      report, [&](const std::string& text) { return text.find(kRay) != std::string::npos; },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  EXPECT_TRUE(rayLogged) << text;
  EXPECT_NE(text.find("Sample game: the fog forecast reads 0.5"), std::string::npos) << text;
  std::smatch ground;
  ASSERT_TRUE(std::regex_search(text, ground, std::regex(R"(the ground at the island's centre lies at ([-0-9.e]+) m)")))
      << text;
  // The island rises 18 m at its centre, the ridge and the noise on top.
  const float height = std::stof(ground[1].str());
  EXPECT_GT(height, 10.0f) << text;
  EXPECT_LT(height, 60.0f) << text;
  EXPECT_EQ(text.find("Linking non-existing fuction"), std::string::npos) << text;
}

}  // namespace
