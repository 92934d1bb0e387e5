// The game scripts reading world objects in the running server: the
// sample mission makes a hammer when it starts and says where it lies,
// which way it faces, the display name its configuration class gives and
// that nobody holds it; and a backpack, whose cargo grid it measures.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

constexpr const char* kHammerLine = "Sample mission: Claw hammer at <";

TEST(ScriptObjectsProcess, TheSampleMissionReadsTheHammerItMade) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool read = WaitForFileText(
      report, [](const std::string& text) { return text.find(kHammerLine) != std::string::npos; },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(read) << text;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  const size_t at = text.find(kHammerLine);
  const std::string line = text.substr(at, text.find('\n', at) - at);
  float x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0;
  char owner[32] = {};
  ASSERT_EQ(std::sscanf(
                line.c_str(),
                "Sample mission: Claw hammer at <%f, %f, %f> facing <%f, %f, %f>, held by %31[a-z]",
                &x, &y, &z, &dx, &dy, &dz, owner),
            7)
      << line;
  // Where the mission put it, on the ground there, facing north.
  EXPECT_NEAR(x, 410.0f, 0.01f) << line;
  EXPECT_NEAR(z, 160.0f, 0.01f) << line;
  EXPECT_TRUE(std::isfinite(y)) << line;
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0f, 1e-3f) << line;
  EXPECT_GT(dz, 0.9f) << line;
  EXPECT_STREQ(owner, "nobody") << line;
  EXPECT_EQ(text.find("Sample mission: no hammer made"), std::string::npos) << text;
}

TEST(ScriptObjectsProcess, TheSampleMissionMeasuresTheCargoOfTheBackpackItMade) {
  constexpr const char* kCargoLine = "Sample mission: the backpack's cargo is ";
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool read = WaitForFileText(
      report,
      [&](const std::string& text) {
        return text.find("Sample mission: the backpack's inventory walk lists") != std::string::npos ||
               text.find("Sample mission: the backpack has no cargo") != std::string::npos ||
               text.find("Sample mission: no backpack made") != std::string::npos;
      },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(read) << text;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_NE(text.find(std::string(kCargoLine) + "4 wide and 3 high"), std::string::npos) << text;
  // A hammer and two cans made into it.
  EXPECT_NE(text.find("Sample mission: the backpack holds 3 items"), std::string::npos) << text;
  // The walk of its tree: the backpack and the three.
  EXPECT_NE(text.find("Sample mission: the backpack's inventory walk lists 4 entities"), std::string::npos) << text;
  // Received entities keep their own ground location.
  EXPECT_EQ(text.find("The inventory locations of received entities"), std::string::npos) << text;
}

}  // namespace
