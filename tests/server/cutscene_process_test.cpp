// A cutscene in the running server: the demo mission's start runs a line
// script that makes a script camera, moves it with a commit and waits until
// the commit has run its time, fades the title to black and sets the view
// distance. The server runs it to its end without an error and reads back
// what it set.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

constexpr const char* kCutscene =
    "; A camera that flies ten metres east in two seconds over a black title.\n"
    "_cam = \"Camera\" camCreate [300, 200, 20]\n"
    "diag_log format [\"Cutscene: made %1, committed %2\", typeOf _cam, camCommitted _cam]\n"
    "_cam camSetPos [310, 200, 20]\n"
    "_cam camSetFov 25\n"
    "_cam camCommit 2\n"
    "diag_log format [\"Cutscene: moving, committed %1\", camCommitted _cam]\n"
    "titleText [\"\", \"BLACK OUT\"]\n"
    "setViewDistance 2345\n"
    "@camCommitted _cam\n"
    "; Committed means the commit's time has run; the camera's own step that\n"
    "; frame may come after this line, so it is read a moment later.\n"
    "~0.5\n"
    "diag_log format [\"Cutscene: arrived at %1, committed %2\", getPos _cam, camCommitted _cam]\n"
    "diag_log format [\"Cutscene: view distance %1\", viewDistance]\n"
    "camDestroy _cam\n"
    "diag_log \"Cutscene: done\"\n"
    "exit\n";

TEST(CutsceneProcess, ALineScriptCommitsACameraOverTimeAndSetsTheTitleAndViewDistance) {
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  {
    std::ofstream out(mission / "cutscene.sqs", std::ios::binary | std::ios::trunc);
    out << kCutscene;
  }
  {
    const std::string init = TempDir::Read(mission / "init.sqf");
    std::ofstream out(mission / "init.sqf", std::ios::binary | std::ios::trunc);
    out << init << "\n[] exec \"cutscene.sqs\";\n";
  }
  const SampleRun run = RunSampleUntilReportLine(dir, "Cutscene: done", std::chrono::seconds(120));
  ASSERT_TRUE(run.reachedLine) << run.report << run.output;
  ASSERT_TRUE(run.ended);
  const std::string& text = run.report;

  EXPECT_NE(text.find("Cutscene: made Camera, committed true"), std::string::npos) << text;
  EXPECT_NE(text.find("Cutscene: moving, committed false"), std::string::npos) << text;
  EXPECT_NE(text.find("Cutscene: view distance 2345"), std::string::npos) << text;
  // The camera stands where the commit took it, over the surface.
  const std::string arrived = "Cutscene: arrived at ";
  const size_t at = text.find(arrived);
  ASSERT_NE(at, std::string::npos) << text;
  float x = -1.0f;
  float north = -1.0f;
  float height = -1.0f;
  ASSERT_EQ(std::sscanf(text.c_str() + at + arrived.size(), "[%f,%f,%f]", &x, &north, &height), 3) << text;
  EXPECT_NEAR(x, 310.0f, 0.05f);
  EXPECT_NEAR(north, 200.0f, 0.05f);
  EXPECT_NEAR(height, 20.0f, 0.05f);
  EXPECT_NE(text.find(", committed true", at), std::string::npos) << text;
  EXPECT_EQ(text.find("Script cutscene.sqs, line"), std::string::npos) << text;
  EXPECT_EQ(text.find("Error in expression"), std::string::npos) << text;
}

}  // namespace
