// The game options in the running server: started with "-sampleOptions",
// the sample game makes a GameOptions, reads what the null drawing engine
// answers and applies it, which writes the input's keys and the other
// settings into the user profile and the language into the settings file.
// The sample's controls and video options are read at start-up without a
// report line.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

TEST(GameOptionsProcess, TheSampleGameReadsTheNullEngineAndAppliesItsOptions) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-sampleOptions");
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool applied = WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find("Sample game: the options are applied") != std::string::npos;
      },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(applied) << text;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  // Windowed, eight bits of colour, a gamma range of 1 to 1, vertical sync
  // on, one anti-aliasing level and no engine lists.
  EXPECT_NE(text.find("Sample game: 53 options, resolution item 0 of 0, HDR item 0, anti-aliasing "
                      "items 1, vertical sync item 1, refresh rates 0, fill rates 0, gamma 1"),
            std::string::npos)
      << text;
  for (const char* line : {
           "controller scheme",
           "not valid response curve",
           "more than 32 keys",
           "Read the video options",
           "Controller scheme",
       }) {
    EXPECT_EQ(text.find(line), std::string::npos) << line << "\n" << text;
  }

  const std::string profile =
      TempDir::Read(dir.File("profile") / "Users" / "Server" / "Server.profile.062");
  // The sample's default key profile, and the Alt+Tab combinations once.
  EXPECT_NE(profile.find("keyMoveForward[]={17};"), std::string::npos) << profile;
  EXPECT_NE(profile.find("keyNASReloadMagazine[]={19,1048577};"), std::string::npos) << profile;
  EXPECT_NE(profile.find("keyAltTab[]={939532303,704651279};"), std::string::npos) << profile;
  EXPECT_NE(profile.find("controller=\"Default\";"), std::string::npos) << profile;
  EXPECT_NE(profile.find("class Difficulties"), std::string::npos) << profile;
  EXPECT_NE(profile.find("brightness="), std::string::npos) << profile;
  // The settings file lies in the profile folder the start-up settled on.
  std::string settings;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.Path())) {
    if (entry.path().filename() == "Vorn.cfg") settings = TempDir::Read(entry.path());
  }
  EXPECT_NE(settings.find("language=\"English\";"), std::string::npos) << settings;
}

}  // namespace
