// What a start of the sample and its stop write of the world's links: the
// skeleton definitions of the sample's engine pack load once, through the
// game project's mounts, into one bone numbering, without a content error;
// the navigation mesh's walk over the world's objects asks no level for
// bones it lacks; the economy, the ambient life and the mission's chat
// channels find their real sides; the sound sets of the sample's types
// load without a sound error; and the stop leaves no link to a house
// behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

size_t TimesFound(const std::string& text, std::string_view line) {
  size_t count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
    ++count;
  return count;
}

TEST(StartStopLinesProcess, TheSampleStartsAndStopsWithItsWorldLinksInPlace) {
  TempDir dir;
  CopySample(dir);
  // The mesh is built: its walk animates every house's roadway.
  ServerProcess server(dir.Path(), SampleArguments(true));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  ASSERT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find("Navigation mesh: 16 x 16 tiles") != std::string::npos;
      },
      std::chrono::seconds(120)))
      << TempDir::Read(report);
  // The economy's first animals are placed on the mesh.
  ASSERT_TRUE(WaitForFileText(
      report, [](const std::string& text) { return text.find("  spawning ") != std::string::npos; },
      std::chrono::seconds(120)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(
      TimesFound(text, "Skeleton definition sucesfully loaded (Anims/cfg/skeletons.anim.xml)"), 1u)
      << text;
  EXPECT_EQ(text.find("Load the skeleton definitions"), std::string::npos) << text;
  EXPECT_EQ(text.find("No skeleton for this shape"), std::string::npos) << text;
  EXPECT_EQ(text.find(" not released"), std::string::npos) << text;
  for (const char* standIn :
       {"Ask the navigation mesh for the economy", "Keep the world's entity notices",
        "Disable the chat channels a mission names"}) {
    EXPECT_EQ(text.find(standIn), std::string::npos) << standIn;
  }
  EXPECT_EQ(text.find("Can't load Anims"), std::string::npos) << text;
  EXPECT_EQ(text.find("Cannot found free index"), std::string::npos) << text;
  EXPECT_EQ(text.find("is trying to map bone"), std::string::npos) << text;
  EXPECT_EQ(text.find("has duplicate bone"), std::string::npos) << text;
  // The sound sets the sample's types name load as configured.
  EXPECT_EQ(text.find("Sound: Error"), std::string::npos) << text;
}

}  // namespace
