// The sample's template mission in the running server: the mission cycle
// reads "demo2.SampleIsland"'s "mission.sqm" (its addons present, its unit
// and two markers read, its own 2010 date) and plays it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// The copied configuration plays the template mission only.
void PlayOnlyTheTemplateMission(const TempDir& dir) {
  std::string config = TempDir::Read(dir.File("server.cfg"));
  config = config.substr(0, config.find("class Missions"));
  config +=
      "class Missions\n{\n\tclass Demo2\n\t{\n\t\ttemplate = \"demo2.SampleIsland\";\n"
      "\t\tdifficulty = \"Regular\";\n\t};\n};\n";
  std::ofstream(dir.File("server.cfg"), std::ios::trunc) << config;
}

TEST(TemplateMissionProcess, TheMissionCycleReadsTheTemplateWithItsUnitMarkersAndDate) {
  TempDir dir;
  CopySample(dir);
  PlayOnlyTheTemplateMission(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  constexpr const char* kRead =
      "Mission mpmissions\\demo2.SampleIsland\\mission.sqm: 1 units, 2 markers, starting 21/6/2010 5:45";
  ASSERT_TRUE(WaitForFileText(
      report, [&](const std::string& text) { return text.find(kRead) != std::string::npos; },
      std::chrono::seconds(60)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("Cannot load mission"), std::string::npos) << text;
  EXPECT_EQ(text.find("Missing addons detected"), std::string::npos) << text;
  EXPECT_EQ(text.find("no longer exists"), std::string::npos) << text;
  EXPECT_EQ(text.find("Vehicle type OutpostGenerator does not exist"), std::string::npos) << text;
  // The marker and vehicle classes the mission names are all configured.
  EXPECT_EQ(text.find("CfgMarker"), std::string::npos) << text;
  EXPECT_EQ(text.find("CfgVehicles/OutpostGenerator"), std::string::npos) << text;
}

}  // namespace
