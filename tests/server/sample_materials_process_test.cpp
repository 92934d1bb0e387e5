// The sample's materials in the running server: the meshes' and the
// particle effects' materials are found in the material system and read
// from their files with no report, and no particle effect is left without
// its material.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

TEST(SampleMaterialsProcess, TheSamplesMaterialsResolveWithoutAReport) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  // The demo mission's init script has taken the smoke effect by then.
  ASSERT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find("Demo mission: init.c got particles/smoke.ptc") != std::string::npos;
      },
      std::chrono::seconds(30)))
      << TempDir::Read(report);
  // The sample game looks up one material of each world object, skin,
  // layered, grass, road, shore and sprite class through the world.
  ASSERT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find("Sample game: world materials found: 12 of 12") != std::string::npos;
      },
      std::chrono::seconds(30)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  for (const char* fault :
       {"Can't load", "cannot create clone", "with unknown file extension", "Unknown material",
        ".emat(", "No variable or constant", "Particle materials are not present",
        "==== Material leaks ====", "forces alpha test", "perlin.edds",
        "Cannot create one of default materials", "vertical material defined with parallax"})
    EXPECT_EQ(text.find(fault), std::string::npos) << fault << "\n" << text;
}

}  // namespace
