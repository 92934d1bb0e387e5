/*
 * Runs the server's termination countdown against a host that only records, so no real seconds
 * pass. One object serves both as the countdown's host and as the application's frame functions,
 * which puts refusals, sleeps and report lines into a single ordered list. The other test lets the
 * process's own host act on the shared economy settings. Both tests put back the global state they
 * change.
 */
#include "persistence/termination_countdown.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_flags.h"
#include "core/diagnostics.h"
#include "network/server/economy_settings.h"

namespace {

// Records what the countdown does, in order: report lines, refusals, sleeps
// and the quit flag as each sleep sees it.
class RecordingHost : public TerminationCountdownHost, public AppFrameFunctions {
 public:
  void RefuseNewPlayers() override { steps.push_back("refuse"); }
  void SleepMs(uint32_t milliseconds) override {
    // The flag is read during the sleep, so a quit raised before the last second is over would
    // give "sleep 1000 quit" and fail the comparison.
    steps.push_back("sleep " + std::to_string(milliseconds) + (AppQuit ? " quit" : ""));
  }
  void LstF(const char* format, va_list args) override {
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    steps.emplace_back(line);
  }
  std::vector<std::string> steps;
};

TEST(TerminationCountdownTest, RefusesPlayersCountsDownAndQuitsOnce) {
  ResetAppFlags();
  RecordingHost host;
  AppFrameFunctions* previous = InstallFrameFunctions(&host);
  ServerTerminationCountdown(host);
  InstallFrameFunctions(previous);
  const std::vector<std::string> expected = {
      "refuse",
      "Server termination in:5", "sleep 1000",
      "Server termination in:4", "sleep 1000",
      "Server termination in:3", "sleep 1000",
      "Server termination in:2", "sleep 1000",
      "Server termination in:1", "sleep 1000",
  };
  EXPECT_EQ(host.steps, expected);
  EXPECT_TRUE(AppQuit);
  EXPECT_TRUE(AppExitRequested);
  EXPECT_EQ(AppExitCode, 0);
  ResetAppFlags();
}

TEST(TerminationCountdownTest, TheProcessHostClosesTheSettingsToNewPlayers) {
  EconomySettings& settings = TheEconomySettings();
  ASSERT_TRUE(settings.playerConnectEnabled);
  ProcessTerminationCountdownHost().RefuseNewPlayers();
  EXPECT_FALSE(settings.playerConnectEnabled);
  settings.playerConnectEnabled = true;
}

}  // namespace
