// The navigation in the running server: the World makes its path-graph
// world at start-up with the sample's three path filters, and its empty
// navigation mesh in the landscape's tiling when the world has no mesh file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

constexpr const char* kPathGraphWorldMade = "Path graph world: 3 path filters";
constexpr const char* kEmptyNavMeshMade = "Navigation mesh: 16 x 16 tiles, 0 with data";

TEST(NavigationProcess, TheWorldMakesItsPathGraphWorldWithTheSampleFilters) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForFileText(
      report,
      [&](const std::string& text) {
        return text.find(kPathGraphWorldMade) != std::string::npos && text.find(kEmptyNavMeshMade) != std::string::npos;
      },
      std::chrono::seconds(60)))
      << TempDir::Read(report) << server.Output();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  const std::string text = TempDir::Read(report) + server.Output();
  EXPECT_EQ(text.find("Create the path-graph world and its filters"), std::string::npos) << text;
  EXPECT_EQ(text.find("Load the navigation mesh"), std::string::npos) << text;
  EXPECT_EQ(text.find("no navigation mesh in this build"), std::string::npos) << text;
  EXPECT_EQ(text.find("Navmesh flag name"), std::string::npos) << text;
  EXPECT_EQ(text.find("Navmesh area type name"), std::string::npos) << text;
}

}  // namespace
