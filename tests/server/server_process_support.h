#pragma once
// Starting the built server on a copy of the sample data put together in
// the build folder, as scripts/run does, and watching it from outside.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/time_scale.h"

namespace server_process_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vorn::test::TempDir;

inline fs::path SampleFolder() {
  return VORN_SAMPLE_FOLDER;
}

// The arguments scripts/run passes. Without buildNavMesh the server is
// told to use no navigation mesh file ("-nonavmesh"), so that it does not
// build and cache the sample's mesh at start-up: only the tests of that
// build pay for it.
inline std::vector<std::string> SampleArguments(bool buildNavMesh = false) {
  std::ifstream in(SampleFolder() / "server.args");
  std::vector<std::string> arguments;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) arguments.push_back(line);
  }
  if (!buildNavMesh) arguments.push_back("-nonavmesh");
  return arguments;
}

// The same, the server listening on `port` of its own.
inline std::vector<std::string> SampleArgumentsOnPort(uint16_t port, bool buildNavMesh = false) {
  std::vector<std::string> arguments = SampleArguments(buildNavMesh);
  arguments.push_back("-port=" + std::to_string(port));
  return arguments;
}

// The report log of a server started in the sample copy `dir`.
inline fs::path ReportLog(const TempDir& dir) {
  return dir.File("profile") / "vorn_server.RPT";
}

// The server process, started in a folder of its own with its standard
// output in a file.
// Every wait below takes its limit times the build's time scale.
//
// Waits until the text of a file another process writes satisfies
// `condition`, woken by each write to it. A watch that cannot be set (the
// file not there yet, or the system's limit on watches reached) is said on
// standard error, and only the text written so far is looked at.
inline bool WaitForFileText(const fs::path& file,
                            const std::function<bool(const std::string&)>& condition,
                            std::chrono::milliseconds limit) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  const bool watching =
      watch >= 0 && ::inotify_add_watch(watch, file.c_str(), IN_MODIFY | IN_CLOSE_WRITE) >= 0;
  if (!watching) std::fprintf(stderr, "cannot watch %s: %s\n", file.c_str(), std::strerror(errno));
  const Clock::time_point end = Clock::now() + vorn::test::Scaled(limit);
  bool met = condition(TempDir::Read(file));
  while (!met && watching) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    pollfd written{watch, POLLIN, 0};
    if (::poll(&written, 1, static_cast<int>(left.count())) > 0) {
      char events[4096];
      [[maybe_unused]] const ssize_t drained = ::read(watch, events, sizeof(events));
    }
    met = condition(TempDir::Read(file));
  }
  if (watch >= 0) ::close(watch);
  return met;
}

// This process's environment with the named variables set to the values
// given, as "NAME=value" entries for a child.
inline std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& replaced) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool kept = true;
    for (const auto& [name, value] : replaced) {
      if (text.size() > name.size() && text.substr(0, name.size()) == name &&
          text[name.size()] == '=') {
        kept = false;
      }
    }
    if (kept) entries.emplace_back(text);
  }
  for (const auto& [name, value] : replaced) entries.push_back(name + "=" + value);
  return entries;
}

class ServerProcess {
 public:
  ServerProcess(const fs::path& folder, const std::vector<std::string>& arguments)
      : output_(folder / "stdout.txt"), errors_(folder / "stderr.txt") {
    // The output file exists before the child runs, so that a watch on it
    // set up at once does not miss the first write.
    const int created = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (created >= 0) ::close(created);
    // Its temporary folder lies inside the run's folder, so that another
    // folder in the system's temporary folder is outside every root.
    const fs::path temporary = folder / "tmp";
    if (::mkdir(temporary.c_str(), 0700) != 0 && errno != EEXIST) return;
    std::vector<std::string> all{VORN_SERVER_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Whatever lands in a home folder lands in the test's.
    std::vector<std::string> environment =
        ChildEnvironment({{"HOME", folder.string()},
                          {"XDG_DATA_HOME", (folder / "home").string()},
                          {"TMPDIR", temporary.string()}});
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The test process has threads (a back end on loopback, say) that may
    // hold the allocator's lock at the fork, so the child only makes calls
    // that take no lock until the server replaces it.
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errors = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (out < 0 || errors < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
          ::dup2(errors, STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0) {
        ::_exit(120);
      }
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(121);
    }
  }
  ~ServerProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  void Signal(int signal) const { ::kill(pid_, signal); }
  std::string Output() const { return TempDir::Read(output_); }
  std::string Errors() const { return TempDir::Read(errors_); }
  // Which program the process runs and where it waits, for a test that
  // gave up on it: a child still running the test's own program never
  // reached the server.
  std::string Describe() const {
    std::error_code error;
    const fs::path proc = "/proc/" + std::to_string(pid_);
    const fs::path program = fs::read_symlink(proc / "exe", error);
    return "process " + std::to_string(pid_) + " runs " + program.string() + ", waits in " +
           TempDir::Read(proc / "wchan") + "\n";
  }

  // The exit status once the process has ended within the time, else none.
  // Waits on a process descriptor, which becomes readable when the child ends.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (process >= 0) {
      pollfd ended{process, POLLIN, 0};
      ::poll(&ended, 1, static_cast<int>(vorn::test::Scaled(limit).count()));
      ::close(process);
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      return status;
    }
    return std::nullopt;
  }

  // Waits until the process's console output satisfies `condition`, woken
  // by each write to the output file.
  bool WaitForOutput(const std::function<bool(const std::string&)>& condition,
                     std::chrono::milliseconds limit) const {
    return WaitForFileText(output_, condition, limit);
  }

 private:
  fs::path output_;
  fs::path errors_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

inline constexpr const char* kBannerText = "Vorn Console version (64bit)0.62.142963 : port ";

// The port the console banner names, once its line is whole.
inline std::optional<uint16_t> BannerPort(const std::string& output) {
  const size_t at = output.find(kBannerText);
  if (at == std::string::npos || output.find('\n', at) == std::string::npos) return std::nullopt;
  return static_cast<uint16_t>(std::atoi(output.c_str() + at + std::strlen(kBannerText)));
}

inline constexpr const char* kServerCreationFailed = "Server creation failed : ";

// The port the server's banner names; none when it did not come in time or
// the server said it could not start (it will not print a banner then).
inline std::optional<uint16_t> WaitForBannerPort(ServerProcess& server,
                                                 std::chrono::milliseconds limit) {
  std::optional<uint16_t> port;
  server.WaitForOutput(
      [&](const std::string& output) {
        port = BannerPort(output);
        return port.has_value() || output.find(kServerCreationFailed) != std::string::npos;
      },
      limit);
  return port;
}

// Whether the mission cycle said, within the limit, that it read its mission.
inline bool WaitForMissionRead(ServerProcess& server, std::chrono::milliseconds limit) {
  return server.WaitForOutput(
      [](const std::string& output) {
        return output.find("Mission read: the game is on.") != std::string::npos;
      },
      limit);
}

// The bytes of the report log of a server on the copied sample so far.
inline size_t ReportLogSize(const TempDir& dir) {
  return TempDir::Read(dir.File("profile") / "vorn_server.RPT").size();
}

// Whether the report log of a server on the copied sample said, within the
// limit, that players may connect (and holds `line` as well, when one is
// given). The mission's init script starts the economy first, and that
// start cancels the sessions of players who join while it runs. A server
// started again in the same folder appends to the same log: `from` is the
// log's size before that start, so that the earlier start's lines do not
// count.
inline bool WaitForPlayerConnectEnabled(const TempDir& dir, std::chrono::milliseconds limit,
                                        std::string_view line = {}, size_t from = 0) {
  return WaitForFileText(
      dir.File("profile") / "vorn_server.RPT",
      [line, from](const std::string& text) {
        return text.find("[initseq][player connect enabled...]", from) != std::string::npos &&
               (line.empty() || text.find(line, from) != std::string::npos);
      },
      limit);
}

// The banner's port of a server started on the copied sample, once the
// server also lets players connect (see WaitForPlayerConnectEnabled); none,
// with the test failed naming what did not come, otherwise.
inline std::optional<uint16_t> WaitForSampleReady(ServerProcess& server, const TempDir& dir,
                                                  std::chrono::milliseconds limit,
                                                  std::string_view line = {}, size_t from = 0) {
  const std::optional<uint16_t> port = WaitForBannerPort(server, limit);
  if (!port) {
    ADD_FAILURE() << "no banner from the server\n" << server.Describe() << server.Output();
    return std::nullopt;
  }
  if (!WaitForPlayerConnectEnabled(dir, limit, line, from)) {
    ADD_FAILURE() << "the server did not let players connect\n"
                  << TempDir::Read(dir.File("profile") / "vorn_server.RPT");
    return std::nullopt;
  }
  return port;
}

// A pause between two looks at state that signals nothing. A test that
// looked again at once would spin a core of its own while the server it
// watches, on the same cores, needs them for its frames; a millisecond is
// short beside a server frame and the clients' input steps (both run on
// the clock, not on how often a test pumps its clients).
inline void PauseBeforeNextLook() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// For state that signals nothing (a client's view of its connection): checks
// again after a pause, until the condition or the limit.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const Clock::time_point end = Clock::now() + vorn::test::Scaled(limit);
  while (!condition()) {
    if (Clock::now() >= end) return false;
    PauseBeforeNextLook();
  }
  return true;
}

inline std::optional<fs::path> FindFile(const fs::path& folder, const std::string& name) {
  if (!fs::exists(folder)) return std::nullopt;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename() == name) return entry.path();
  }
  return std::nullopt;
}

// The sample data the server reads (configuration, engine settings, banks,
// signatures, the mod, the script projects), whole as scripts/run puts it
// together, copied so that the run leaves the source tree untouched.
inline void CopySample(const TempDir& dir) {
  fs::copy_file(SampleFolder() / "server.cfg", dir.File("server.cfg"));
  fs::copy_file(SampleFolder() / "VornSetting.xml", dir.File("VornSetting.xml"));
  fs::copy_file(SampleFolder() / "Vorn.gproj", dir.File("Vorn.gproj"));
  for (const char* folder :
       {"dta", "addons", "samplemod", "Keys", "scripts", "engine", "mpmissions", "ui"}) {
    fs::copy(SampleFolder() / folder, dir.File(folder), fs::copy_options::recursive);
  }
  fs::create_directories(dir.File("profile"));
}

// Makes the copied mission's player characters of `characterClass` in place
// of the sample's survivor, for a test that shows a feature on both the class
// a player plays and another.
inline void MakePlayerCharactersOf(const TempDir& dir, const std::string& characterClass) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string survivor = "createVehicle [\"SurvivorM_Sample\"";
  const size_t made = text.find(survivor);
  ASSERT_NE(made, std::string::npos) << text;
  text.replace(made, survivor.size(), "createVehicle [\"" + characterClass + "\"");
  std::ofstream(init, std::ios::trunc) << text;
}

// A run of the server on the copied sample until its report log holds a
// line: whether the line came, whether the server then ended on SIGTERM,
// and its report log and output at the end.
struct SampleRun {
  bool reachedLine = false;
  bool ended = false;
  std::string report;
  std::string output;
};

// Starts the server on the copied sample with the sample's arguments,
// waits for its mission to be read and then for `line` in its report log
// (within `limit`), and stops it.
inline SampleRun RunSampleUntilReportLine(const TempDir& dir, std::string_view line,
                                          std::chrono::milliseconds limit) {
  SampleRun run;
  ServerProcess server(dir.Path(), SampleArguments());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  run.reachedLine =
      server.Started() && WaitForMissionRead(server, std::chrono::seconds(60)) &&
      WaitForFileText(report, [line](const std::string& text) { return text.find(line) != std::string::npos; },
                      limit);
  server.Signal(SIGTERM);
  run.ended = server.WaitForExit(std::chrono::seconds(60)).has_value();
  run.report = TempDir::Read(report);
  run.output = server.Output();
  return run;
}

}  // namespace server_process_test
