// The render pipeline in the running server: the engine's start-up makes
// the default pipeline over the deviceless renderer and registers it as a
// module, its three render threads run idle beside the main thread, the
// settings keep the pipeline without shadows, and a clean stop ends the
// threads with the process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// The kernel's names of the process's threads; empty once it is gone.
std::vector<std::string> ThreadNames(pid_t pid) {
  std::vector<std::string> names;
  std::error_code error;
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  return names;
}

size_t CountNamed(const std::vector<std::string>& names, const std::string& name) {
  size_t count = 0;
  for (const std::string& each : names) count += each == name ? 1 : 0;
  return count;
}

TEST(RenderPipelineProcess, TheEngineHoldsTheDefaultPipelineWithThreeIdleRenderThreads) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  constexpr const char* kRegistered =
      "Render pipeline: the engine's DefaultPipeline module, 4 render threads, 0 sun cascades, "
      "shadow map size 0, light level 2, reflection level 0";
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool registered = WaitForFileText(
      report, [](const std::string& text) { return text.find(kRegistered) != std::string::npos; },
      std::chrono::seconds(60));
  std::vector<std::string> names;
  const bool threadsRun = WaitFor(
      [&] {
        names = ThreadNames(server.Pid());
        return CountNamed(names, "Render Thread 2") == 1 &&
               CountNamed(names, "Render Thread 3") == 1 &&
               CountNamed(names, "Render Thread 4") == 1;
      },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  EXPECT_TRUE(registered) << text;
  std::string shown;
  for (const std::string& name : names) shown += name + "\n";
  EXPECT_TRUE(threadsRun) << shown;
  EXPECT_EQ(CountNamed(names, "Render Thread 1"), 0u) << shown;
  EXPECT_EQ(text.find("Create the default render pipeline"), std::string::npos) << text;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << server.Output();
}

}  // namespace
