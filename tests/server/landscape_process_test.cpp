// The sample world in the running server: the mission cycle's switch to the
// demo mission's world loads the sample island's world file onto the
// Landscape made at start-up, once, with the island's settings; a second
// mission on the same island loads nothing again.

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

constexpr const char* kLoaded = "World SampleIsland loaded from sampleisland/sampleisland.wrp";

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
  const fs::path report = ReportLog(dir);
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
  // The ammunition types the start-up loads ("SampleBullet", the
  // infected's "SampleMeleeHit", the outpost's charge) have every key.
  EXPECT_EQ(text.find("No entry 'bin\\config.cpp/CfgAmmo"), std::string::npos) << text;
  EXPECT_EQ(text.find("Bad ammo simulation"), std::string::npos) << text;
  EXPECT_EQ(text.find("CfgAmmo missing in PreloadConfig"), std::string::npos) << text;
  // Magazine classes are made by their own types.
  EXPECT_EQ(text.find("CfgMagazines missing in PreloadConfig"), std::string::npos) << text;
  EXPECT_EQ(text.find("CfgMagazines type classes"), std::string::npos) << text;
  EXPECT_EQ(text.find("alpha blending"), std::string::npos) << text;
  EXPECT_EQ(text.find("cloud models"), std::string::npos) << text;
  EXPECT_EQ(text.find("refused"), std::string::npos) << text;
  // The sample's material table gives the island its terrain body.
  EXPECT_EQ(text.find("has no terrain body"), std::string::npos) << text;
  // Every material the island, its water and its models name is there.
  EXPECT_EQ(text.find("Cannot load material file"), std::string::npos) << text;
  // The structures' and the island's headers files load at start-up.
  EXPECT_EQ(text.find("Failed adding texture headers"), std::string::npos) << text;
  EXPECT_EQ(text.find("Failed to load TextureHeaderManager"), std::string::npos) << text;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The core textures' classes give every key they are read for.
    if (line.find("No entry") != std::string::npos) {
      for (const char* core : {"CfgCoreData", "CfgInGameUI", "CfgWrapperUI", "eyeFlare",
                               "maskTextureFlare", "heatHazeNoise"}) {
        EXPECT_EQ(line.find(core), std::string::npos) << line;
      }
    }
    EXPECT_EQ(line.find("Core texture "), std::string::npos) << line;
    EXPECT_FALSE(line.find("Material ") != std::string::npos &&
                 line.find(" load failed") != std::string::npos)
        << line;
  }
}

// The copied configuration plays a mission of its own twice on the sample
// island: each time it logs the date it starts with and ends itself, so
// that the cycle goes on to the next.
void PlayADatedMissionTwice(const TempDir& dir) {
  std::string config = TempDir::Read(dir.File("server.cfg"));
  config = config.substr(0, config.find("class Missions"));
  config +=
      "class Missions\n{\n"
      "\tclass First\n\t{\n\t\ttemplate = \"dated.SampleIsland\";\n\t\tdifficulty = \"Regular\";\n\t};\n"
      "\tclass Second\n\t{\n\t\ttemplate = \"dated.SampleIsland\";\n\t\tdifficulty = \"Regular\";\n\t};\n"
      "};\n";
  std::ofstream(dir.File("server.cfg"), std::ios::trunc) << config;
  const fs::path mission = dir.File("mpmissions") / "dated.SampleIsland";
  fs::create_directories(mission);
  std::ofstream(mission / "mission.sqf") << "// Nothing but the start scripts.\n";
  std::ofstream(mission / "init.sqf") << "diag_log format [\"Dated mission starts at %1\", date];\n"
                                         "endMission \"END1\";\n";
}

TEST(LandscapeProcess, TheFirstMissionStartsAtTheIslandsDateAndASecondOnItLoadsNoWorldFile) {
  TempDir dir;
  CopySample(dir);
  PlayADatedMissionTwice(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  // The island's date: the default world's "startDate" and its own
  // "startTime" (the mission has no date of its own).
  constexpr const char* kIslandsDate = "Dated mission starts at [2026,6,10,14,30]";
  ASSERT_TRUE(WaitForFileText(
      report, [&](const std::string& text) { return Occurrences(text, "Dated mission starts at") >= 2; },
      std::chrono::seconds(90)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(Occurrences(text, kLoaded), 1u) << text;
  // The first start follows the island's date set up with its world; the
  // next start on the same world sets up nothing again.
  EXPECT_EQ(text.find("Dated mission starts at"), text.find(kIslandsDate)) << text;
}

}  // namespace
