// The animation layer in the running server: the skeleton definitions of
// the sample's engine pack load through the game project's mounts into one
// bone numbering, without a content error.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

TEST(AnimationProcess, TheSampleSkeletonsLoadAtStart) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  const std::string text = TempDir::Read(report);
  EXPECT_NE(text.find("Skeleton definition sucesfully loaded (Anims/cfg/skeletons.anim.xml)"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Can't load Anims"), std::string::npos) << text;
  EXPECT_EQ(text.find("Cannot found free index"), std::string::npos) << text;
  EXPECT_EQ(text.find("is trying to map bone"), std::string::npos) << text;
  EXPECT_EQ(text.find("has duplicate bone"), std::string::npos) << text;
}

}  // namespace
