// The running server's economy on the sample: the census finds the small
// house the world file places (an entity of its class), the loot spawner's
// initial spawn puts items into it, and the mission finds those items in
// the World around the house.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// The number a line of the report gives after its fixed start; -1 without it.
int NumberAfter(const std::string& report, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(report, match, std::regex(pattern))) return -1;
  return std::stoi(match[1].str());
}

TEST(SampleLootProcess, TheInitialLootLiesInTheSmallHouse) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path reportFile = dir.File("profile") / "vorn_server.RPT";
  const std::string counted = "Sample mission: loot in the small house: ";
  ASSERT_TRUE(WaitForFileText(
      reportFile, [&](const std::string& text) { return text.find(counted) != std::string::npos; },
      std::chrono::seconds(60)))
      << server.Output();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  const std::string report = TempDir::Read(reportFile);
  EXPECT_NE(report.find("  000 Land_house_small instances:1"), std::string::npos) << report;
  const int placed = NumberAfter(report, R"(LootRespawner\[PRIOutpost\]: Initial loot:(\d+) at \d+ \(sec\))");
  EXPECT_GT(placed, 0) << report;
  // Every item the spawner counted is an object of the World near the house.
  EXPECT_EQ(NumberAfter(report, counted + R"((\d+))"), placed) << report;
}

// The lines of a first start on a fresh copy of the sample name files as
// they lie on disk, with forward slashes, and a file that is only not
// there yet (the proxy file, written at this start) is said to be so
// without a failure.
TEST(SampleLootProcess, AFirstStartNamesFilesAsOnDiskAndFailsOnNoFileThatIsOnlyAbsent) {
  TempDir dir;
  CopySample(dir);
  // Whole, as scripts/run puts it together.
  fs::copy_file(SampleFolder() / "VornSetting.xml", dir.File("VornSetting.xml"));
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, std::chrono::seconds(60))) << server.Output();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  const std::string report = TempDir::Read(dir.File("profile") / "vorn_server.RPT");
  EXPECT_NE(report.find("[ProxyFile] \"proxyexport.SampleIsland\": no proxy file yet: it is "
                        "written at this start"),
            std::string::npos)
      << report;
  EXPECT_TRUE(fs::is_regular_file(dir.File("proxyexport.SampleIsland")));
  for (const std::string& text : {report, server.Output()}) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.find('\\'), std::string::npos) << line;
      EXPECT_EQ(line.find("ailed"), std::string::npos) << line;
    }
  }
}

}  // namespace
