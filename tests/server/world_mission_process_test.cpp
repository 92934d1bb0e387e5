// The running server's World starts the built-in empty mission: the
// mission start answers true (the cycle reads the mission), the function
// library's init script runs with it, and no mission script starts, as the
// empty mission has none and the networked game runs no single-player init.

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

TEST(WorldMissionProcess, TheEmptyMissionStartsWithTheFunctionLibraryAndNoMissionScript) {
  TempDir dir;
  CopySample(dir);
  // The empty mission comes first in the cycle.
  const fs::path config = dir.File("server.cfg");
  std::string text = TempDir::Read(config);
  const std::string demo = "template = \"demo.SampleIsland\";";
  const size_t at = text.find(demo);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, demo.size(), "template = \"Empty.SampleIsland\";");
  std::ofstream(config, std::ios::binary | std::ios::trunc) << text;

  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string report = TempDir::Read(ReportLog(dir));
  EXPECT_NE(report.find("Function library init script sample_mod/functions/init.sqf run"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("Mission script "), std::string::npos) << report;
  EXPECT_EQ(report.find("STR_DS_LOAD_MISSION_ERROR"), std::string::npos) << server.Output();
}

}  // namespace
