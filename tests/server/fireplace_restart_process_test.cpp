// The sample's fire pit over a restart of the server: lit in the first
// run, it is kept in the economy's containers file and stands there
// burning at the next start, as the one fire pit before the house.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace fireplace_restart_process_test {
namespace {

using namespace server_process_test;

void AppendToFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::app) << text; }

// Puts the text after the line script's two-second wait.
void AfterTheTwoSecondWait(const fs::path& file, const std::string& text) {
  std::string script = TempDir::Read(file);
  const size_t at = script.find("\n~2\n");
  ASSERT_NE(at, std::string::npos) << script;
  script.insert(at + 4, text + "\n");
  std::ofstream(file, std::ios::trunc) << script;
}

// Starts the server on the folder, waits until `done` holds of its report,
// stops it with SIGTERM and answers the report.
template <typename Done>
std::string RunServerUntil(const TempDir& dir, Done done, const char* what) {
  const fs::path report = ReportLog(dir);
  fs::remove(report);
  fs::remove_all(dir.File("tmp"));
  ServerProcess server(dir.Path(), SampleArguments());
  EXPECT_TRUE(server.Started());
  EXPECT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool seen = WaitForFileText(report, done, std::chrono::seconds(120));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  EXPECT_TRUE(seen) << what << "\n" << text;
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  return text;
}

TEST(FireplaceRestart, ALitFirePitBurnsAgainAfterTheRestart) {
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  const std::string original = TempDir::Read(mission / "init.sqf");
  AppendToFile(mission / "init.sqf",
               "\ndemoFire inflame true;\ndiag_log format [\"Fire test: set %1\", inflamed demoFire];\n");
  // A save of the containers file after the fire was lit holds it.
  const std::string lit = "Fire test: set true";
  const std::string stored = "Saved [Storage] data file [1] items.";
  const std::string first = RunServerUntil(
      dir,
      [&](const std::string& text) {
        const size_t at = text.find(lit);
        return at != std::string::npos && text.find(stored, at) != std::string::npos;
      },
      "the lit fire pit stored");
  EXPECT_NE(first.find(lit), std::string::npos) << first;

  std::ofstream(mission / "init.sqf", std::ios::trunc) << original;
  AfterTheTwoSecondWait(mission / "init.sqs",
                        "diag_log format [\"Fire test: restarted %1 of %2\", {inflamed _x} count nearestObjects "
                        "[[560, 320], [\"Land_fireplace\"], 30], count nearestObjects [[560, 320], "
                        "[\"Land_fireplace\"], 30]]");
  const std::string second = RunServerUntil(
      dir, [](const std::string& text) { return text.find("Fire test: restarted") != std::string::npos; },
      "the restarted fire pit's line");
  // The kept fire pit is the mission's one: no second one is placed.
  EXPECT_NE(second.find("Fire test: restarted 1 of 1"), std::string::npos) << second;
}

}  // namespace
}  // namespace fireplace_restart_process_test
