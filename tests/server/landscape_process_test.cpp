// The sample world in the running server: the mission cycle's switch to the
// demo mission's world loads the sample island's world file onto the
// Landscape made at start-up, once, with the island's settings.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST(LandscapeProcess, TheMissionCycleLoadsTheSampleWorldOnceOntoTheLandscape) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60)))
      << server.Output();
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  constexpr const char* kLoaded = "World SampleIsland loaded from sampleisland\\sampleisland.wrp";
  ASSERT_TRUE(WaitForFileText(
      report, [&](const std::string& text) { return text.find(kLoaded) != std::string::npos; },
      std::chrono::seconds(60)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(Occurrences(text, kLoaded), 1u) << text;
  EXPECT_EQ(text.find("Cannot load world"), std::string::npos) << text;
  EXPECT_EQ(text.find("No landscape"), std::string::npos) << text;
  // The island's class gives its grid and its airports.
  EXPECT_EQ(text.find("No grid info given"), std::string::npos) << text;
  EXPECT_EQ(text.find("No entry 'bin\\config.cpp/CfgWorlds/SampleIsland"), std::string::npos) << text;
  // Every world key is there, the default world's as well as the island's,
  // and the sample's clutter and sky models are usable.
  EXPECT_EQ(text.find("No entry 'bin\\config.cpp/CfgWorlds/DefaultWorld"), std::string::npos) << text;
  EXPECT_EQ(text.find("alpha blending"), std::string::npos) << text;
  EXPECT_EQ(text.find("cloud models"), std::string::npos) << text;
  EXPECT_EQ(text.find("refused"), std::string::npos) << text;
}

}  // namespace
