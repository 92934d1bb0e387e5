// A soldier in the running server: the demo mission's start script makes
// the sample's soldier class (a unit, so made locally), which the character layer builds as a
// soldier, with no step of its creation missing.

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

constexpr const char* kSoldierLine = "Soldier test: made ";

void AppendSoldierToDemoInit(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  const std::string text = TempDir::Read(init) +
                           "\ndemoSoldier = \"SurvivorSoldier_Sample\" createVehicleLocal [410, 0, 165];\n"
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
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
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
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_NE(line.find("made SurvivorSoldier_Sample, null false, alive true"), std::string::npos) << text;
  EXPECT_EQ(text.find("ManType::CreateObject: nothing behind this step yet"), std::string::npos) << text;
  EXPECT_EQ(text.find("EntityAIType::CreateEntity: nothing behind this step yet"), std::string::npos) << text;
}

}  // namespace
