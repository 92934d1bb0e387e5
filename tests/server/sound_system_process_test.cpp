// The sound system of the server on the sample: its two audio job threads
// and the internet radio's thread run (idle) while the server does, and the user's sound options
// are in the profile after the stop.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

std::set<std::string> ThreadNames(pid_t pid) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "comm");
    std::string name;
    if (std::getline(in, name)) names.insert(name);
  }
  return names;
}

TEST(SoundSystemProcess, TheAudioJobThreadsRunAndTheSoundOptionsAreSavedAtTheStop) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(120))) << server.Output();
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::set<std::string> names = ThreadNames(server.Pid());
        return names.count("AudioJob#2") == 1 && names.count("AudioJob#3") == 1 &&
               names.count("InternetRadioSy") == 1;
      },
      std::chrono::seconds(30)));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << server.Output();
  const std::string profile =
      TempDir::Read(dir.File("profile") / "Users" / "Server" / "Server.profile.062");
  for (const char* key :
       {"volumeMaster=10;", "volumeCD=10;", "volumeFX=10;", "volumeSpeech=10;", "volumeVoN=10;",
        "singleVoice=0;", "maxSamplesPlayed=96;", "vonRecThreshold="})
    EXPECT_NE(profile.find(key), std::string::npos) << key << " in\n" << profile;
  const std::string report = TempDir::Read(ReportLog(dir));
  EXPECT_EQ(report.find("the sound system: nothing behind this step yet"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("the internet radio: nothing behind this step yet"), std::string::npos)
      << report;
}

}  // namespace
