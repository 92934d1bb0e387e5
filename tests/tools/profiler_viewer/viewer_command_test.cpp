// Runs the command-line viewer against a live profiler link.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/profiler/profiler.h"
#include "platform/thread.h"
#include "tests/support/command_line.h"

namespace {

using vorn::test::CommandResult;

CommandResult RunViewer(const std::string& arguments) {
  return vorn::test::RunCommandLine(VORN_PROFILER_VIEWER_PATH, arguments);
}

TEST(ViewerCommand, PrintsTheFramesOfALiveServer) {
  ProfilerSettings settings;
  settings.listenAllowed = true;
  // With a base port of 0 no fixed number is set; the viewer is given whatever ListeningPort
  // reports once listening has started, so test runs side by side need not compete for one port.
  settings.basePort = 0;
  Profiler profiler(settings);
  profiler.SetEnabled(true);
  ASSERT_TRUE(ProfilerStartListening(profiler, 1));
  const uint16_t port = profiler.ListeningPort();

  std::atomic<bool> stop{false};
  // RunViewer returns only when the viewer has exited, so a second thread has to play the server
  // meanwhile. Its name and the scope and counter it records on each pass are the strings looked
  // for in the output below.
  platform::Thread server("ServerLoop", [&] {
    while (!stop.load()) {
      ProfilerScopeBegin(profiler, "MSGLP", "DedicatedServerLoop", false);
      ProfilerCounter(profiler, "players", 2.0f, nullptr, false);
      ProfilerScopeEnd(profiler);
      ProfilerService(profiler);
      platform::SleepMs(2);
    }
    ProfilerThreadExit(profiler);
  });

  const CommandResult result =
      RunViewer("--address 127.0.0.1 --port " + std::to_string(port) + " --frames 3 --timeout-ms 3000");
  // The lambda holds references to stop and profiler, so the thread must be joined before either
  // is destroyed. Joining ahead of the checks keeps that true however they turn out.
  stop.store(true);
  server.Join();

  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("greeting frequency"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("state recording"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("thread ServerLoop"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("MSGLP \"DedicatedServerLoop\""), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("counter players = 2"), std::string::npos) << result.output;
}

TEST(ViewerCommand, FailsClearlyWithoutAServer) {
  // Bind and close a socket to find a port nobody listens on.
  ProfilerSettings settings;
  settings.listenAllowed = true;
  settings.basePort = 0;
  uint16_t port = 0;
  {
    // Only the port number leaves this block; the profiler is destroyed at its end, before the
    // viewer tries to connect.
    Profiler profiler(settings);
    ASSERT_TRUE(ProfilerStartListening(profiler, 0));
    port = profiler.ListeningPort();
  }
  const CommandResult result = RunViewer("--port " + std::to_string(port) + " --timeout-ms 500");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("cannot connect"), std::string::npos) << result.output;

  // Arguments the viewer refuses give exit code 2, distinct from the 1 of a failed connection.
  EXPECT_EQ(RunViewer("--port 0").exitCode, 2);
  EXPECT_EQ(RunViewer("--bogus 1").exitCode, 2);
}

}  // namespace
