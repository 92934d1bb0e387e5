// The Scene's view settings in the running server: a clean stop writes them
// into the player profile, and the next start reads them back, an admin's
// edit of the view distance between the two included.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

constexpr const char* kSceneLine = "Scene: view distance ";

// Runs the server until its World made the Scene and the mission was read,
// then stops it cleanly; the report log's text.
std::string RunOnce(const TempDir& dir) {
  fs::remove_all(dir.File("tmp"));
  ServerProcess server(dir.Path(), SampleArguments());
  EXPECT_TRUE(server.Started());
  EXPECT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  EXPECT_TRUE(WaitForFileText(
      report, [](const std::string& text) { return text.find(kSceneLine) != std::string::npos; },
      std::chrono::seconds(60)))
      << server.Output();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  return TempDir::Read(report);
}

// The profile's statement of the key ("key=value;"), empty when absent.
std::string Statement(const std::string& profile, const std::string& key) {
  std::smatch match;
  const std::regex statement("(^|\\n)" + key + "=([^;]*);");
  return std::regex_search(profile, match, statement) ? match[2].str() : std::string();
}

TEST(SceneSettingsProcess, TheViewSettingsOutliveARestartWithTheAdminsEdit) {
  TempDir dir;
  CopySample(dir);
  const fs::path profile = dir.File("profile") / "Users" / "Server" / "Server.profile.062";
  // A new profile starts from the video configuration's preset the
  // engine's detail score chooses: the sample's "Normal", 1600 m.
  const std::string first = RunOnce(dir);
  EXPECT_NE(first.find("Scene: view distance 1600 m"), std::string::npos) << first;
  ASSERT_TRUE(fs::exists(profile));
  const std::string written = TempDir::Read(profile);
  for (const char* key : {"sceneComplexity", "shadingQuality", "shadowQuality", "shadowZDistance",
                          "viewDistance", "preferredObjectViewDistance", "terrainGrid"}) {
    EXPECT_FALSE(Statement(written, key).empty()) << key << " in\n" << written;
  }
  EXPECT_EQ(Statement(written, "viewDistance"), "1600") << written;

  // The admin edits the view distance while the server is down.
  std::string edited = written;
  const size_t at = edited.find("viewDistance=1600;");
  ASSERT_NE(at, std::string::npos) << written;
  edited.replace(at, std::string("viewDistance=1600;").size(), "viewDistance=1200;");
  dir.Write(fs::relative(profile, dir.Path()).string(), edited);

  const std::string second = RunOnce(dir);
  EXPECT_NE(second.find("Scene: view distance 1200 m"), std::string::npos) << second;
  EXPECT_EQ(Statement(TempDir::Read(profile), "viewDistance"), "1200");
}

}  // namespace
