// A soldier in the running server: the demo mission's start script makes
// the sample's soldier class (a unit, so made locally), which the character layer builds as a
// soldier, with no step of its creation missing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// The script text in AppendSoldierToDemoInit spells this prefix out again, so the two must change
// together; otherwise the wait for the line runs its full 60 seconds and fails.
constexpr const char* kSoldierLine = "Soldier test: made ";

// Call it after CopySample, which supplies the script, and before the ServerProcess is made, so
// that the server reads the longer script.
void AppendSoldierToDemoInit(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  // The old script is read in full before the stream below opens, because opening with trunc
  // empties the file.
  const std::string text = TempDir::Read(init) +
                           "\ndemoSoldier = \"SurvivorSoldier_Sample\" createVehicleLocal [410, 165, 0];\n"
                           "diag_log format [\"Soldier test: made %1, null %2, alive %3\", typeOf demoSoldier, "
                           "isNull demoSoldier, alive demoSoldier];\n";
  std::ofstream out(init, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST(SoldierProcess, TheDemoMissionMakesASoldierOfTheSampleClass) {
  TempDir dir;
  CopySample(dir);
  AppendSoldierToDemoInit(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  // The result is kept and asserted only after the server has stopped, so a failure still ends the
  // server in order and prints the report as it stood at exit.
  const bool made = WaitForFileText(
      report, [](const std::string& text) { return text.find(kSoldierLine) != std::string::npos; },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(made) << text;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  const size_t at = text.find(kSoldierLine);
  // Without a newline after the match, the count becomes very large and substr simply stops at the
  // end of the text.
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_NE(line.find("made SurvivorSoldier_Sample, null false, alive true"), std::string::npos) << text;
  EXPECT_EQ(text.find("ManType::CreateObject: nothing behind this step yet"), std::string::npos) << text;
  EXPECT_EQ(text.find("EntityAIType::CreateEntity: nothing behind this step yet"), std::string::npos) << text;
}

// Two soldiers over the island's terrain: one let go 2 m up comes down on
// it unhurt and stays there; one let go 12 m up hits it at about 15 m/s,
// which kills on the server.
TEST(SoldierProcess, ASoldierLetGoAboveTheGroundLandsOnItAndAHighFallKills) {
  TempDir dir;
  CopySample(dir);
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  // Heights are above the terrain, and the soldiers start 10 m apart in x. Falling freely, 2 m
  // takes about 0.6 s and 12 m about 1.6 s, so the 4 s sleep leaves both time to land before the
  // line is logged. The sleep sits in a spawned script because it needs one that can be suspended.
  const std::string text =
      TempDir::Read(init) +
      "\nlowSoldier = \"SurvivorSoldier_Sample\" createVehicleLocal [410, 165, 0];\n"
      "lowSoldier setPosATL [(getPosATL lowSoldier) select 0, (getPosATL lowSoldier) select 1, 2];\n"
      "highSoldier = \"SurvivorSoldier_Sample\" createVehicleLocal [420, 165, 0];\n"
      "highSoldier setPosATL [(getPosATL highSoldier) select 0, (getPosATL highSoldier) select 1, 12];\n"
      "[] spawn { sleep 4; diag_log format [\"Soldier test: low %1 %2 %3; high %4 %5\", "
      "(getPosATL lowSoldier) select 2, alive lowSoldier, damage lowSoldier, (getPosATL highSoldier) select 2, "
      "alive highSoldier]; };\n";
  {
    // The inner block closes the stream, which puts the whole script on disk before the server
    // starts.
    std::ofstream out(init, std::ios::binary | std::ios::trunc);
    out << text;
  }
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  constexpr const char* kLandedLine = "Soldier test: low ";
  const bool logged = WaitForFileText(
      report, [&](const std::string& read) { return read.find(kLandedLine) != std::string::npos; },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  server.WaitForExit(std::chrono::seconds(60));
  const std::string read = TempDir::Read(report);
  ASSERT_TRUE(logged) << read;
  // Skipping the prefix leaves the values alone, such as "0.01 true 0; high 0.02 false".
  const size_t at = read.find(kLandedLine) + std::string(kLandedLine).size();
  const std::string line = read.substr(at, read.find('\n', at) - at);
  float lowHeight = 0.0f;
  char lowAlive[8] = {};
  float lowDamage = 0.0f;
  float highHeight = 0.0f;
  char highAlive[8] = {};
  // Each %7s fits its 8-byte array with the terminating null. A count below five means the line
  // has another shape, and the values after the mismatch would still be their initial ones.
  ASSERT_EQ(std::sscanf(line.c_str(), "%f %7s %f; high %f %7s", &lowHeight, lowAlive, &lowDamage, &highHeight, highAlive),
            5)
      << line;
  // The absolute value bounds both sides: a soldier still in the air fails, and so does one sunk
  // below the terrain.
  EXPECT_LT(std::fabs(lowHeight), 0.35f) << line;
  EXPECT_STREQ(lowAlive, "true") << line;
  EXPECT_EQ(lowDamage, 0.0f) << line;
  EXPECT_LT(std::fabs(highHeight), 0.35f) << line;
  EXPECT_STREQ(highAlive, "false") << line;
}

}  // namespace
