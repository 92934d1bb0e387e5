// Script cameras in the running server: a mission's line script makes a
// camera, turns its inertia on and commits a ten-metre move over four
// seconds. The camera speeds up and brakes by the game clock, is committed
// once the four seconds have passed, and then stands at its destination.
// It then plays the sample's flight and chain of camera effects.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

constexpr const char* kInertialMove =
    "_cam = \"Camera\" camCreate [300, 200, 20]\n"
    "_cam camCommand \"inertia on\"\n"
    "_cam camSetPos [310, 200, 20]\n"
    "_start = time\n"
    "_cam camCommit 4\n"
    "~1\n"
    "diag_log format [\"Cameras: after %1 s at %2, committed %3\", time - _start, getPos _cam, "
    "camCommitted _cam]\n"
    "@camCommitted _cam\n"
    "diag_log format [\"Cameras: committed after %1 s at %2\", time - _start, getPos _cam]\n"
    "_cam cameraEffect [\"Flyby\", \"back\"]\n"
    "~0.5\n"
    "_cam cameraEffect [\"@Tour\", \"BACK\"]\n"
    "~0.5\n"
    "diag_log \"Cameras: effects played\"\n"
    "camDestroy _cam\n"
    "diag_log \"Cameras: done\"\n"
    "exit\n";

// The numbers after `prefix` in the report: "<time> s at [x,north,up]".
bool ReadLine(const std::string& report, const std::string& prefix, float* values) {
  const size_t at = report.find(prefix);
  if (at == std::string::npos) return false;
  return std::sscanf(report.c_str() + at + prefix.size(), "%f s at [%f,%f,%f]", &values[0],
                     &values[1], &values[2], &values[3]) == 4;
}

TEST(CamerasProcess, AnInertialCommitSpeedsUpAndBrakesAndEndsAtItsDestinationByTheGameClock) {
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  {
    std::ofstream out(mission / "cameras.sqs", std::ios::binary | std::ios::trunc);
    out << kInertialMove;
  }
  {
    const std::string init = TempDir::Read(mission / "init.sqf");
    std::ofstream out(mission / "init.sqf", std::ios::binary | std::ios::trunc);
    out << init << "\n[] exec \"cameras.sqs\";\n";
  }
  const SampleRun run = RunSampleUntilReportLine(dir, "Cameras: done", std::chrono::seconds(120));
  ASSERT_TRUE(run.reachedLine) << run.report << run.output;
  const std::string& text = run.report;

  // A second into the move: about a t^2 / 2 = 1.25 m of the ten, where a
  // linear move would have done 2.5.
  float early[4] = {};
  ASSERT_TRUE(ReadLine(text, "Cameras: after ", early)) << text;
  ASSERT_GE(early[0], 1.0f);
  const float expected = early[0] < 2.0f ? 1.25f * early[0] * early[0]
                                         : 10.0f - 1.25f * (4.0f - early[0]) * (4.0f - early[0]);
  EXPECT_NEAR(early[1], 300.0f + expected, 0.2f) << text;
  EXPECT_NE(text.find(", committed false"), std::string::npos) << text;

  float arrived[4] = {};
  ASSERT_TRUE(ReadLine(text, "Cameras: committed after ", arrived)) << text;
  EXPECT_GE(arrived[0], 4.0f);
  EXPECT_NEAR(arrived[1], 310.0f, 0.05f);
  EXPECT_NEAR(arrived[2], 200.0f, 0.05f);
  EXPECT_NEAR(arrived[3], 20.0f, 0.05f);
  // The sample's flight finds its model with its keyframed points, and its
  // chain finds every entry.
  EXPECT_NE(text.find("Cameras: effects played"), std::string::npos) << text;
  for (const char* fault : {"Camera shape", "No camera in", "No target in", "No animation in",
                            "Camera effect", "Unknown camera effect"}) {
    EXPECT_EQ(text.find(fault), std::string::npos) << fault << "\n" << text;
  }
  EXPECT_EQ(text.find("Script cameras.sqs, line"), std::string::npos) << text;
  EXPECT_EQ(text.find("Error in expression"), std::string::npos) << text;
}

}  // namespace
