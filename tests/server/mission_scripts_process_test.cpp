// The sample's demo mission in the running server: the mission cycle plays
// it first, and its start scripts run in their order: the function
// library's init script with the World's mission start, then the
// mission's "init.sqf" and "init.c", whose line comes a second later.
// "init.sqf" starts the economy offline, which opens the server to players
// and does not wake the freeze watchdog.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

TEST(MissionScriptsProcess, TheDemoMissionsStartScriptsRunInOrder) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  ASSERT_TRUE(server.WaitForOutput(
      [](const std::string& output) {
        return output.find("Mission read: the game is on.") != std::string::npos;
      },
      std::chrono::seconds(60)))
      << server.Output();
  constexpr const char* kWaited = "Demo mission: init.c waited one second";
  ASSERT_TRUE(WaitForFileText(
      report, [&](const std::string& text) { return text.find(kWaited) != std::string::npos; },
      std::chrono::seconds(90)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  const size_t library = text.find("Function library init script sample_mod\\functions\\init.sqf run");
  const size_t sqf = text.find("Mission script mpmissions\\demo.SampleIsland\\init.sqf started");
  const size_t c = text.find("Mission script mpmissions\\demo.SampleIsland\\init.c started");
  // The mission's line script starts beside them and its lines compile.
  EXPECT_NE(text.find("Mission script mpmissions\\demo.SampleIsland\\init.sqs started"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Script init.sqs, line"), std::string::npos) << text;
  const size_t waited = text.find(kWaited);
  ASSERT_NE(library, std::string::npos) << text;
  ASSERT_NE(sqf, std::string::npos) << text;
  ASSERT_NE(c, std::string::npos) << text;
  ASSERT_NE(waited, std::string::npos) << text;
  EXPECT_LT(library, sqf);
  EXPECT_LT(sqf, c);
  EXPECT_LT(c, waited);
  const size_t offline = text.find("[mission][db] info :: offline enabled");
  ASSERT_NE(offline, std::string::npos) << text;
  EXPECT_LT(sqf, offline);
  EXPECT_LT(offline, text.find("[initseq][startup...]")) << text;
  EXPECT_NE(text.find("[initseq][player connect enabled...]"), std::string::npos) << text;
  EXPECT_EQ(text.find("freeze"), std::string::npos) << text;
  EXPECT_EQ(text.find("preprocessor error"), std::string::npos) << text;
  EXPECT_EQ(text.find("not started"), std::string::npos) << text;
}

}  // namespace
