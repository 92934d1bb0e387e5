// The renderer in the running server: the engine's start-up makes the
// renderer module through the factory the composition root installs, puts
// it in its renderer slot with its presets registered and without a swap
// chain or display modes, and a clean stop destroys it without a leak
// report. The material system draws through it and, holding its classes'
// declarations and any shaders they asked, goes before it.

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

TEST(RendererProcess, TheEngineHoldsADevicelessRendererAndStopsItCleanly) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  constexpr const char* kStarted =
      "Renderer: the engine's Renderer module, 3 GPU platforms, no graphics device, no swap "
      "chain, 0 display modes; presets: 10 blend, 14 depth-stencil, 10 sampler address";
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool started = WaitForFileText(
      report, [](const std::string& text) { return text.find(kStarted) != std::string::npos; },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  EXPECT_TRUE(started) << text;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << server.Output();
  EXPECT_EQ(text.find("items not released"), std::string::npos) << text;
  EXPECT_EQ(text.find("RemoveResource failed"), std::string::npos) << text;
}

TEST(RendererProcess, TheMaterialSystemDrawsThroughTheRendererAndGoesBeforeIt) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  constexpr const char* kLinked =
      "Material system: drawing through the engine's Renderer module, no graphics device";
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool linked = WaitForFileText(
      report, [](const std::string& text) { return text.find(kLinked) != std::string::npos; },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  EXPECT_TRUE(linked) << text;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << server.Output();
  EXPECT_EQ(text.find("items not released"), std::string::npos) << text;
  EXPECT_EQ(text.find("==== Material leaks ===="), std::string::npos) << text;
  EXPECT_EQ(text.find("RemoveResource failed"), std::string::npos) << text;
}

}  // namespace
