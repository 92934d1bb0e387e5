// The sample island's map objects as the demo mission finds them: its two
// lamp posts are street lamps of their class (the first switched off, the
// other automatic), and its road piece is on the road network.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// A port range of this run's own, apart from the other process tests'.
uint16_t LampRunPort() { return static_cast<uint16_t>(28000 + (::getpid() % 1500) * 24 + 22); }

TEST(SampleObjectsProcess, TheLampsSwitchAndTheRoadIsFoundOnTheNetwork) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(LampRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  EXPECT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) { return text.find("Demo mission: lamps OFF and AUTO") != std::string::npos; },
      std::chrono::seconds(60)))
      << TempDir::Read(report);
  EXPECT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find("Demo mission: on the road true, 5 m beside it false") != std::string::npos;
      },
      std::chrono::seconds(30)))
      << TempDir::Read(report);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("No roadway in road"), std::string::npos) << text;
  EXPECT_EQ(text.find("street_lamp.p3d: streetlamp, config class missing"), std::string::npos) << text;
  EXPECT_EQ(text.find("Switched lamp not in landscape"), std::string::npos) << text;
  StopClientsAndServer(server);
}

}  // namespace
