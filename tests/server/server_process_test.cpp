// Starts the built server on a copy of the sample data with the arguments
// scripts/run gives it, and stops it the way an operator does.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// The steps whose work is done in the server itself: none may report that
// nothing is behind it.
constexpr const char* kCompletedSteps[] = {
    "Hash the loaded banks",     "Create the world and the landscape",
    "Create the world",          "Destroy the central economy",
    "Index the vehicle classes", "Answer an inventory access check",
    "Create the input object",   "Release the input devices"};

// "hh:mm:ss " with the hour padded by a blank.
bool IsTimeStamped(const std::string& line) {
  if (line.size() < 9) return false;
  const auto digit = [&](size_t i) { return line[i] >= '0' && line[i] <= '9'; };
  return (line[0] == ' ' || digit(0)) && digit(1) && line[2] == ':' && digit(3) && digit(4) && line[5] == ':' &&
         digit(6) && digit(7) && line[8] == ' ';
}

// "STR_" and upper-case letters, digits and underscores only.
bool IsBareStringId(const std::string& text) {
  return text.rfind("STR_", 0) == 0 &&
         text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
}

constexpr auto kStartLimit = std::chrono::seconds(60);

TEST(ServerProcess, RunsOnTheSampleDataAndStopsOnSigtermThroughTheShutdown) {
  TempDir dir;
  CopySample(dir);
  const std::vector<std::string> arguments = SampleArguments();
  ASSERT_FALSE(arguments.empty());
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());

  const fs::path report = ReportLog(dir);
  const fs::path admin = dir.File("profile") / "vorn_server.ADM";
  // The console's first line comes once the start-up is over.
  ASSERT_TRUE(server.WaitForOutput([](const std::string& output) { return !output.empty(); }, kStartLimit)) << "the server printed nothing";
  // The mission cycle reads the configured mission and says so in words.
  EXPECT_TRUE(WaitForMissionRead(server, kStartLimit))
      << server.Output();
  // It keeps running: the loop does not end by itself.
  EXPECT_FALSE(server.WaitForExit(std::chrono::milliseconds(1000)).has_value());

  const Clock::time_point stopAt = Clock::now();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const auto stopTime = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopAt);
  ASSERT_TRUE(status.has_value()) << "the server did not stop";
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_GE(stopTime.count(), 500);

  // The report log: its header, the start-up's lines and the shutdown's.
  const std::string reportText = TempDir::Read(report);
  EXPECT_NE(reportText.find(std::string("== ") + VORN_SERVER_PATH), std::string::npos) << reportText;
  EXPECT_NE(reportText.find("Initializing stats manager."), std::string::npos) << reportText;
  // The network server started: the console banner names its port.
  EXPECT_NE(server.Output().find("Vorn Console version (64bit)0.62.142963 : port "), std::string::npos)
      << server.Output();
  EXPECT_EQ(reportText.find("Close the network manager: nothing behind this step yet"), std::string::npos)
      << reportText;
  // The statistics manager is real: none of its steps is a stand-in.
  EXPECT_EQ(reportText.find("statistics manager: nothing behind this step yet"), std::string::npos)
      << reportText;
  EXPECT_EQ(reportText.find("Statistics per-frame step: nothing behind this step yet"), std::string::npos)
      << reportText;
  for (const char* step : kCompletedSteps) {
    EXPECT_EQ(reportText.find(std::string(step) + ": nothing behind this step yet"), std::string::npos) << step;
  }
  // The World's frames before the mission's economy exists miss no step.
  EXPECT_EQ(reportText.find("Tick the central economy and storage: nothing behind this step yet"),
            std::string::npos)
      << reportText;
  // The AI world was made with the World in place of its stand-in and read
  // the sample's four teams from "AIParams".
  EXPECT_EQ(reportText.find("Agent AI world (groups, behaviours, navigation)"), std::string::npos) << reportText;
  EXPECT_NE(reportText.find("Agent AI: 4 teams, group level-of-detail distance 500 m"), std::string::npos)
      << reportText;
  // The combined hash of the sample banks: 40 lower-case hex digits.
  const std::string hashLine = "Combined hash of the loaded banks: ";
  const size_t hashAt = reportText.find(hashLine);
  ASSERT_NE(hashAt, std::string::npos) << reportText;
  const std::string hash = reportText.substr(hashAt + hashLine.size(), 41);
  EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), 40u) << hash;
  // The localised string ids were registered against the sample mod's
  // global string table, the ids it lacks summed up in one line, and the
  // console's greeting came through its id.
  EXPECT_NE(reportText.find(" built-in string ids have no text in the loaded tables, e.g. STR_SUNDAY"),
            std::string::npos);
  EXPECT_EQ(reportText.find("Cannot register"), std::string::npos);
  EXPECT_EQ(reportText.find("STR_DS_SERVER_CREATED"), std::string::npos);
  EXPECT_EQ(reportText.find("is not registered"), std::string::npos);
  EXPECT_NE(server.Output().find("Dedicated host created."), std::string::npos) << server.Output();
  EXPECT_EQ(reportText.find("Refused the path"), std::string::npos) << reportText;
  // The sample's debug font and its one size loaded.
  EXPECT_EQ(reportText.find("Cannot load font"), std::string::npos) << reportText;
  EXPECT_EQ(reportText.find("Fonts file"), std::string::npos) << reportText;
  // The mission entry's difficulty names one of the game's levels.
  EXPECT_EQ(reportText.find("Unknown difficulty"), std::string::npos) << reportText;

  EXPECT_NE(TempDir::Read(admin).find("AdminLog started"), std::string::npos);
  EXPECT_TRUE(FindFile(dir.File("profile"), "Vorn.cfg").has_value()) << "no settings file";

  std::istringstream output(server.Output());
  int lines = 0;
  for (std::string line; std::getline(output, line); ++lines) {
    EXPECT_TRUE(IsTimeStamped(line)) << line;
    // Every console line is a text: none is a string id the tables lack.
    EXPECT_FALSE(IsBareStringId(line.substr(std::min<size_t>(line.size(), 9)))) << line;
  }
  EXPECT_GT(lines, 0);
}

// The frame limit of the server configuration holds the World's frames
// below it: no mean the report log gives is above it by more than the
// measurement's slack.
// Nanoseconds the process's main thread, which runs the frames, has spent
// ready to run but kept waiting by the machine's other work.
uint64_t RunQueueWait(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  uint64_t running = 0;
  uint64_t waiting = 0;
  stat >> running >> waiting;
  return waiting;
}

// The average a window may fall to: a paced loop that waited whole extra
// frames would fall far below the limit, but a frame the machine kept the
// server from running is lost to the load, not to the pacing. So the bound
// is taken of the share of the window the server could run.
TEST(ServerProcess, TheConfiguredFrameLimitHoldsTheAverageFrameRate) {
  TempDir dir;
  CopySample(dir);
  {
    std::ofstream config(dir.File("server.cfg"), std::ios::app);
    config << "\nmaxFps = 50;\nlogAverageFps = 10;\n";
  }
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const auto averages = [&report] {
    std::vector<double> values;
    std::istringstream text(TempDir::Read(report));
    const std::string key = "Average server FPS: ";
    for (std::string line; std::getline(text, line);) {
      const size_t at = line.find(key);
      if (at != std::string::npos) values.push_back(std::stod(line.substr(at + key.size())));
    }
    return values;
  };
  // The wall time and the run-queue wait at each average line, as the test
  // sees it appear.
  struct Mark {
    std::chrono::steady_clock::time_point at;
    uint64_t waited = 0;
  };
  std::vector<Mark> marks;
  EXPECT_TRUE(WaitFor(
      [&] {
        const size_t seen = averages().size();
        while (marks.size() < seen)
          marks.push_back({std::chrono::steady_clock::now(), RunQueueWait(server.Pid())});
        return seen >= 3;
      },
      std::chrono::seconds(90)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value());
  const std::vector<double> values = averages();
  ASSERT_FALSE(values.empty());
  for (const double value : values) EXPECT_LE(value, 52.5);
  // The first window holds the start-up; each later one is judged by the
  // share of it the server was not kept waiting.
  for (size_t i = 1; i < marks.size() && i < values.size(); ++i) {
    const double wall = std::chrono::duration<double>(marks[i].at - marks[i - 1].at).count();
    const double waited = static_cast<double>(marks[i].waited - marks[i - 1].waited) * 1e-9;
    const double runnable = wall > 0.0 ? std::clamp(1.0 - waited / wall, 0.0, 1.0) : 1.0;
    EXPECT_GE(values[i], 12.5 * runnable)
        << "window " << i << ": " << wall << " s, kept waiting " << waited << " s";
  }
}

// A bank in the data folder that is a symbolic link to a file outside every
// folder the server uses is refused like a path with "..": the report names
// it and the start ends with an error instead of reading it.
TEST(ServerProcess, ABankLinkedFromOutsideTheDataFoldersIsRefused) {
  TempDir outside;
  TempDir dir;
  CopySample(dir);
  fs::copy_file(dir.File("addons/terrain.pbo"), outside.File("escaped.pbo"));
  fs::create_symlink(outside.File("escaped.pbo"), dir.File("addons/escaped.pbo"));
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const std::optional<int> status = server.WaitForExit(kStartLimit);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_NE(WEXITSTATUS(*status), 0);
  const std::string reportText = TempDir::Read(ReportLog(dir));
  EXPECT_NE(reportText.find("Refused the path \"addons\\escaped.pbo\": it leads out of the data folders"),
            std::string::npos)
      << reportText;
}

TEST(ServerProcess, DoNothingExitsAtOnceWithoutASettingsFile) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-donothing");
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<int> status = server.WaitForExit(kStartLimit);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(FindFile(dir.Path(), "Vorn.cfg").has_value());
}

// Two servers on one profile folder would append to the same logs and
// rewrite the same settings: the second refuses to start.
TEST(ServerProcess, ASecondServerOnTheSameProfileFolderRefusesToStart) {
  TempDir dir;
  CopySample(dir);
  ServerProcess first(dir.Path(), SampleArguments());
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(first.WaitForOutput([](const std::string& output) { return !output.empty(); }, kStartLimit)) << "the first server printed nothing";

  TempDir secondFolder;
  std::vector<std::string> arguments = SampleArguments();
  for (std::string& argument : arguments) {
    if (argument.rfind("-profiles=", 0) == 0) argument = "-profiles=" + dir.File("profile").string();
    if (argument.rfind("-config=", 0) == 0) argument = "-config=" + dir.File("server.cfg").string();
  }
  ServerProcess second(secondFolder.Path(), arguments);
  const std::optional<int> status = second.WaitForExit(kStartLimit);
  ASSERT_TRUE(status.has_value()) << "the second server did not stop";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_NE(second.Errors().find("Error: another server runs on this profile folder"), std::string::npos)
      << second.Errors();

  first.Signal(SIGTERM);
  const std::optional<int> firstStatus = first.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(firstStatus.has_value());
  EXPECT_TRUE(WIFEXITED(*firstStatus));
}

// A port another program holds moves the server to a port beside it: the
// console names both, so that the admin knows where the server listens.
TEST(ServerProcess, ATakenPortIsNamedWithThePortTheServerTakesInstead) {
  const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int taken = ntohs(address.sin_port);
  if (taken + 12 > 65535) {
    ::close(holder);
    GTEST_SKIP() << "the system gave a port too high to move from";
  }

  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(taken));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::string warning = "Warning: port " + std::to_string(taken) +
                              " is taken; the server listens on port ";
  EXPECT_TRUE(server.WaitForOutput(
      [&](const std::string& output) { return output.find(warning) != std::string::npos; }, kStartLimit))
      << server.Output();
  server.Signal(SIGTERM);
  EXPECT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value());
  ::close(holder);
}

// What the admin named must be usable: otherwise one line says what is wrong
// and the start ends with code 1, leaving the files as they were.
TEST(ServerProcess, StartFilesThatCannotBeUsedEndTheStartWithOneLine) {
  struct Case {
    const char* what;
    std::vector<std::string> extraArguments;
    const char* brokenServerConfig;  // replaces server.cfg when set
    const char* expected;
    const char* folder = nullptr;   // a folder made in the working folder
    const char* removed = nullptr;  // a file of the sample taken away
  };
  const Case cases[] = {
      {"profiles names a file", {"-profiles=server.cfg"}, nullptr, "Error: the profile folder \"server.cfg\""},
      {"config names no file", {"-config=missing.cfg"}, nullptr, "Error: the server configuration \"missing.cfg\""},
      // The parser's message names the file and line; a broken file is no
      // crash, so no crash report or dump note follows.
      {"settings file damaged", {"-cfg=broken.cfg"}, nullptr, "File broken.cfg, line 2: "},
      {"core data bank missing",
       {},
       nullptr,
       "Error: no core configuration was found: the core data bank \"dta/bin.pbo\" is missing",
       nullptr,
       "dta/bin.pbo"},
      {"settings file is a folder",
       {"-cfg=folder.cfg"},
       nullptr,
       "Error: the settings file \"folder.cfg\" cannot be read (Is a directory)",
       "folder.cfg"},
      {"server configuration damaged", {}, "hostname = \"x\";\nbroken = ;;{\n", "File server.cfg, line 2: "},
      // A comment never closed would swallow the rest of the settings.
      {"server configuration comment not closed",
       {},
       "hostname = \"x\";\n/* the rest\nmaxPlayers = 10;\n",
       "File server.cfg, line 2: a /* comment is not closed by */"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CopySample(dir);
    const std::string brokenSettings = "language = \"French\";\nbroken = ;;{\n";
    dir.Write("broken.cfg", brokenSettings);
    if (c.brokenServerConfig != nullptr) dir.Write("server.cfg", c.brokenServerConfig);
    if (c.folder != nullptr) fs::create_directory(dir.File(c.folder));
    if (c.removed != nullptr) fs::remove(dir.File(c.removed));
    std::vector<std::string> arguments = SampleArguments();
    arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
    ServerProcess server(dir.Path(), arguments);
    const std::optional<int> status = server.WaitForExit(kStartLimit);
    ASSERT_TRUE(status.has_value()) << "the server did not stop";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    const std::string errors = server.Errors();
    EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    size_t mentions = 0;
    for (size_t at = errors.find(c.expected); at != std::string::npos; at = errors.find(c.expected, at + 1)) ++mentions;
    EXPECT_EQ(mentions, 1u) << errors;
    EXPECT_EQ(errors.find("Minidump"), std::string::npos) << errors;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.Path())) {
      EXPECT_NE(entry.path().extension(), ".kvdmp") << entry.path();
    }
    EXPECT_EQ(TempDir::Read(dir.File("broken.cfg")), brokenSettings);
  }
}

}  // namespace
