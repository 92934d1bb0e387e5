// The user profile in the running server: made from the configuration's
// defaults on the first start in a fresh profile folder, read on the next,
// and a profile value the sample game sets and saves read back after a
// restart; the main menu's character list stays empty on the server.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// Runs the server until the sample game has looked at its profile, then
// stops it; the report log's text.
std::string RunOnce(const TempDir& dir) {
  // Each start makes its own temporary folder.
  fs::remove_all(dir.File("tmp"));
  ServerProcess server(dir.Path(), SampleArguments());
  EXPECT_TRUE(server.Started());
  EXPECT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  EXPECT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) { return text.find("Sample game: the profile remembers") != std::string::npos; },
      std::chrono::seconds(90)))
      << server.Output();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  return TempDir::Read(report);
}

TEST(UserProfileProcess, TheProfileIsMadeOnceAndItsValuesOutliveARestart) {
  TempDir dir;
  CopySample(dir);
  const fs::path profile = dir.File("profile") / "Users" / "Server" / "Server.profile.062";
  const std::string first = RunOnce(dir);
  EXPECT_NE(first.find("Sample game: the profile remembers nothing yet"), std::string::npos) << first;
  ASSERT_TRUE(fs::exists(profile));
  EXPECT_NE(TempDir::Read(profile).find("headBob=1;\r\n"), std::string::npos) << TempDir::Read(profile);
  // Written again at the stop: the profile namespace and the character id.
  const std::string variables = TempDir::Read(dir.File("profile") / "Users" / "Server" / "profile.vars.profile");
  EXPECT_NE(variables.find("ProfileVariables"), std::string::npos) << variables;
  EXPECT_NE(variables.find("charid"), std::string::npos) << variables;
  const auto written = fs::last_write_time(profile);

  const std::string second = RunOnce(dir);
  EXPECT_NE(second.find("Sample game: the profile remembers x"), std::string::npos) << second;
  EXPECT_EQ(fs::last_write_time(profile), written) << "a profile that parses is not written again";
  EXPECT_EQ(second.find("cannot be read"), std::string::npos) << second;
  EXPECT_EQ(second.find("Character list"), std::string::npos) << second;
}

}  // namespace
