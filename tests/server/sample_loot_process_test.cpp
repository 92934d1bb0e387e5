// The running server's economy on the sample: the census finds the small
// house the world file places (an entity of its class), the loot spawner's
// initial spawn puts items into it (a magazine for the sample rifle among
// them), and the mission finds those items in
// the World around the house, an item gone from the house is respawned,
// and "areaFlags" reads the island's area map.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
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
  const fs::path reportFile = ReportLog(dir);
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
  // The sample rifle's magazine is loot of the house's shelf.
  EXPECT_GE(NumberAfter(report, R"(magazines in the small house: (\d+))"), 1) << report;
}

// An item gone from the small house (deleted here, as nothing takes loot
// yet) frees the point it lay on, and the loot spawner's respawn fills the
// house again. The sample's loot event restocks after ten minutes; here at
// once.
TEST(SampleLootProcess, AnItemGoneFromTheHouseIsRespawned) {
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  std::string events = TempDir::Read(mission / "db" / "events.xml");
  const size_t restock = events.find("<restock>600</restock>");
  ASSERT_NE(restock, std::string::npos);
  events.replace(restock, 22, "<restock>0</restock>");
  std::ofstream(mission / "db" / "events.xml", std::ios::trunc) << events;
  std::ofstream(mission / "init.sqf", std::ios::app)
      << "[] spawn {\n"
         "\tprivate [\"_inHouse\"];\n"
         "\t_inHouse = { count (nearestObjects [[560, 320], [\"Hammer\", \"CannedBeans\", "
         "\"Mag_Sample30\"], 30]) };\n"
         "\twaitUntil { call _inHouse == 4 };\n"
         "\tdeleteVehicle ((nearestObjects [[560, 320], [\"Hammer\", \"CannedBeans\", "
         "\"Mag_Sample30\"], 30]) select 0);\n"
         "\twaitUntil { call _inHouse < 4 };\n"
         "\tdiag_log \"Sample test: an item of the house is gone\";\n"
         "\twaitUntil { call _inHouse == 4 };\n"
         "\tdiag_log \"Sample test: the house holds four items again\";\n"
         "};\n";
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path reportFile = ReportLog(dir);
  const bool refilled = WaitForFileText(
      reportFile,
      [](const std::string& text) { return text.find("Sample test: the house holds four items again") != std::string::npos; },
      std::chrono::seconds(120));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string report = TempDir::Read(reportFile);
  EXPECT_NE(report.find("Sample test: an item of the house is gone"), std::string::npos) << report;
  EXPECT_TRUE(refilled) << report;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// The lines of a first start on a fresh copy of the sample name files as
// they lie on disk, with forward slashes, and a file that is only not
// there yet (the proxy file, written at this start) is said to be so
// without a failure.
TEST(SampleLootProcess, AFirstStartNamesFilesAsOnDiskAndFailsOnNoFileThatIsOnlyAbsent) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, std::chrono::seconds(60))) << server.Output();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  const std::string report = TempDir::Read(ReportLog(dir));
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

// The island's area map flags the meadow at (300, 200) with 256 and 512.
// The first start finds no proxy file and writes one; the second reads it,
// and the map stays loaded after that read: both starts answer the flags
// inside the meadow and none outside it.
TEST(SampleLootProcess, AreaFlagsAnswersTheFlagsOfTheIslandsAreaMap) {
  TempDir dir;
  CopySample(dir);
  std::ofstream(dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf", std::ios::app)
      << "\nareaInside = \"Hammer\" createVehicle [300, 200];\n"
         "areaOutside = \"Hammer\" createVehicle [450, 450];\n"
         "diag_log format [\"Area test: inside %1, outside %2\", areaFlags areaInside, areaFlags areaOutside];\n";
  const fs::path reportFile = ReportLog(dir);
  const std::string line = "Area test: ";
  for (const char* start : {"first start", "start with the proxy file"}) {
    SCOPED_TRACE(start);
    // Each start writes its own report and makes its temporary folder afresh.
    fs::remove(reportFile);
    fs::remove_all(dir.File("tmp"));
    ServerProcess server(dir.Path(), SampleArguments());
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
    ASSERT_TRUE(WaitForFileText(
        reportFile, [&](const std::string& text) { return text.find(line) != std::string::npos; },
        std::chrono::seconds(90)))
        << server.Output();
    server.Signal(SIGTERM);
    const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string report = TempDir::Read(reportFile);
    const size_t at = report.find(line);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(report.substr(at, report.find_first_of("\r\n", at) - at),
              "Area test: inside [\"256\",\"512\"], outside []")
        << report;
  }
  EXPECT_TRUE(fs::is_regular_file(dir.File("proxyexport.SampleIsland")));
}

}  // namespace
