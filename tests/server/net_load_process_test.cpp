// The load test against the built server on the sample data. Its short
// variant: four headless clients for 20 s. Every client must reach PLAYING
// with its in-game flag, none may be disconnected or kicked, no login may
// take more than 10 s, and the server's resident memory at the end may not
// grow by more than 10 % and 16 MiB together over its size 5 s after all
// played. Then clients that walk and fight by input, 64 clients twice in a
// row with the same identities, a server with too few slots, one that never
// answers, and the tool's end on SIGINT.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "network/transport/session_transport.h"
#include "tests/server/server_process_support.h"
#include "tests/support/time_scale.h"
#include "tools/net_load/net_load.h"

namespace net_load_process_test {

using namespace server_process_test;

constexpr auto kStartLimit = std::chrono::seconds(60);

// A port range of this run's own, apart from the session test's.
uint16_t LoadRunPort() {
  return static_cast<uint16_t>(24000 + (::getpid() % 1500) * 24);
}

net_load::Options LoadOptions(uint16_t port, int clients, int seconds) {
  net_load::Options options;
  options.address = "127.0.0.1";
  options.port = port;
  options.clients = clients;
  options.durationSeconds = seconds;
  options.loginTimeoutSeconds = 30 * vorn::test::TimeScale();
  return options;
}

// The run with this process's session transport on 127.0.0.1, at ports the
// system picks.
net_load::Report RunOnLoopback(const net_load::Options& options) {
  TransportOptions transport;
  transport.bindAddress = "127.0.0.1";
  transport.configuredPort = 0;
  SetSessionTransportOptions(transport);
  const net_load::Report report = net_load::Run(options);
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
  return report;
}

// Sets the copied sample's player slots.
void SetMaxPlayers(const TempDir& dir, int players) {
  std::ifstream in(dir.File("server.cfg"));
  std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = config.find("maxPlayers = 8;");
  ASSERT_NE(at, std::string::npos);
  config.replace(at, 15, "maxPlayers = " + std::to_string(players) + ";");
  std::ofstream(dir.File("server.cfg"), std::ios::trunc) << config;
}

TEST(NetLoadProcess, FourClientsPlayTwentySecondsWithoutLossOrGrowth) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(LoadRunPort()));
  // The memory check reads the server's resident size: a sanitizer build
  // would count the freed blocks it holds back as growth.
  const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
  const std::string withoutQuarantine =
      std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") +
      ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
  setenv("ASAN_OPTIONS", withoutQuarantine.c_str(), 1);
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, kStartLimit);
  ASSERT_TRUE(port) << server.Output();
  // The economy's start cancels the sessions of clients that join before it.
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kStartLimit));

  net_load::Options options = LoadOptions(*port, 4, 20);
  options.pid = server.Pid();
  options.reportLog = (ReportLog(dir)).string();
  const net_load::Report report = RunOnLoopback(options);
  const std::string text = net_load::FormatReport(report);

  EXPECT_EQ(report.playing, 4) << text;
  EXPECT_EQ(report.inGame, 4) << text;
  EXPECT_TRUE(report.ends.empty()) << text;
  ASSERT_EQ(report.loginSeconds.size(), 4u) << text;
  // Ten seconds at the dev build's speed.
  const double loginLimit = 10.0 * vorn::test::TimeScale();
  for (const double seconds : report.loginSeconds) EXPECT_LE(seconds, loginLimit) << text;
  ASSERT_TRUE(report.residentSettled && report.residentEnd) << text;
  const double growth = *report.residentEnd - *report.residentSettled;
  EXPECT_FALSE(growth > *report.residentSettled * 0.10 && growth > 16.0 * 1048576) << text;
  // Players behind one address are not taken for a flood.
  EXPECT_TRUE(report.datagramDrops.empty()) << text;
  EXPECT_EQ(report.queued, 0) << text;
}

TEST(NetLoadProcess, ClientsTheServerHasNoPlaceForAreReportedAsQueued) {
  TempDir dir;
  CopySample(dir);
  SetMaxPlayers(dir, 2);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(LoadRunPort() + 200));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, kStartLimit);
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kStartLimit));
  const net_load::Report report = RunOnLoopback(LoadOptions(*port, 3, 3));
  const std::string text = net_load::FormatReport(report);
  EXPECT_EQ(report.playing, 2) << text;
  EXPECT_EQ(report.queued, 1) << text;
  EXPECT_EQ(report.neverPlayed, 1) << text;
  EXPECT_GE(report.longestQueueSeconds, 3.0) << text;
  EXPECT_NE(text.find("login queue: 1 clients still queued at the end, longest wait "),
            std::string::npos)
      << text;
}

// Clients that play by their input: walkers are moved by the server,
// fighters take the rifle at their feet into their hands and pull the
// trigger; the report gives the server's CPU over the play per client.
TEST(NetLoadProcess, WalkingAndFightingClientsPlayByTheirInput) {
  const struct Case {
    net_load::Behaviour behaviour;
    uint16_t portOffset;
  } cases[] = {{net_load::Behaviour::Walk, 300}, {net_load::Behaviour::Fight, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(net_load::BehaviourName(c.behaviour));
    TempDir dir;
    CopySample(dir);
    std::vector<std::string> arguments = SampleArguments();
    arguments.push_back("-port=" + std::to_string(LoadRunPort() + c.portOffset));
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForBannerPort(server, kStartLimit);
    ASSERT_TRUE(port) << server.Output();
    ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kStartLimit));

    net_load::Options options = LoadOptions(*port, 4, 12);
    options.pid = server.Pid();
    options.behaviour = c.behaviour;
    const net_load::Report report = RunOnLoopback(options);
    const std::string text = net_load::FormatReport(report);
    EXPECT_EQ(report.playing, 4) << text;
    // Steps at the character's 60 a second, whatever the machine's load
    // makes of the frames.
    EXPECT_GE(report.played.inputSteps, 4u * 60u * 6u) << text;
    ASSERT_TRUE(report.playCpuShare) << text;
    EXPECT_GT(*report.playCpuShare, 0.0) << text;
    EXPECT_NE(text.find("% per playing client (4)"), std::string::npos) << text;
    if (c.behaviour == net_load::Behaviour::Walk) {
      // A walk's pace is over a metre a second.
      EXPECT_GE(report.played.metresMoved, 4 * 5.0) << text;
    } else {
      EXPECT_EQ(report.played.itemsTaken, 4) << text;
      EXPECT_GE(report.played.shots, 4u) << text;
    }
  }
}

// Players who left come back: the second run's clients have the first
// run's identities, and every one of them plays both times.
TEST(NetLoadProcess, SixtyFourClientsPlayTwiceInARow) {
  TempDir dir;
  CopySample(dir);
  SetMaxPlayers(dir, 64);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(LoadRunPort() + 100));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, kStartLimit);
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kStartLimit));
  for (int run = 0; run < 2; ++run) {
    net_load::Options options = LoadOptions(*port, 64, 3);
    options.loginTimeoutSeconds = 120 * vorn::test::TimeScale();
    // A loaded machine may still hold some in the login queue when the
    // first play; this run judges that all of them get in.
    options.awaitQueuedClients = true;
    const net_load::Report report = RunOnLoopback(options);
    const std::string text = net_load::FormatReport(report);
    EXPECT_EQ(report.playing, 64) << "run " << run << "\n" << text;
    EXPECT_EQ(report.inGame, 64) << "run " << run << "\n" << text;
  }
}

// A UDP port on the loopback that takes datagrams and never answers, as a
// killed server's would.
class SilentPort {
 public:
  SilentPort() : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentPort() {
    if (socket_ >= 0) ::close(socket_);
  }
  uint16_t Port() const { return port_; }
  // True once a datagram came (it is read and dropped), within the limit.
  bool WaitForDatagram(std::chrono::milliseconds limit) const {
    pollfd readable{socket_, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(limit.count())) <= 0) return false;
    char datagram[2048];
    return ::recv(socket_, datagram, sizeof(datagram), MSG_DONTWAIT) >= 0;
  }

 private:
  int socket_;
  uint16_t port_ = 0;
};

// Without an answer no client plays: the run ends at its login time-out,
// not after a connect of 8 s per client, and says that none played.
TEST(NetLoadRun, ARunWhoseServerNeverAnswersEndsAtItsLoginTimeOut) {
  const SilentPort silent;
  ASSERT_NE(silent.Port(), 0);
  net_load::Options options = LoadOptions(silent.Port(), 20, 60);
  options.loginTimeoutSeconds = 2;
  const Clock::time_point start = Clock::now();
  const net_load::Report report = RunOnLoopback(options);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string text = net_load::FormatReport(report);
  EXPECT_LT(seconds, 30.0 * vorn::test::TimeScale()) << text;
  EXPECT_EQ(report.neverPlayed, 20) << text;
  EXPECT_EQ(report.ends.size(), 20u) << text;
  EXPECT_NE(text.find("never played: 20 of 20 clients"), std::string::npos) << text;
}

// Given the server's pid, the run ends within seconds of its death, in a
// connect or later, not at its login time-out.
TEST(NetLoadRun, ARunEndsSoonAfterTheServerProcessDies) {
  const SilentPort silent;
  ASSERT_NE(silent.Port(), 0);
  const pid_t server = ::fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    // Lives until the test ends it, once the run is under way.
    for (;;) ::pause();
  }
  net_load::Options options = LoadOptions(silent.Port(), 4, 60);
  options.loginTimeoutSeconds = 60;
  options.pid = static_cast<int>(server);
  // The "server" dies when the run's first client knocks: during the run,
  // however slowly the machine starts it.
  std::thread death([&] {
    silent.WaitForDatagram(vorn::test::Scaled(std::chrono::seconds(30)));
    ::kill(server, SIGTERM);
  });
  const Clock::time_point start = Clock::now();
  const net_load::Report report = RunOnLoopback(options);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  death.join();
  int status = 0;
  ::waitpid(server, &status, 0);
  const std::string text = net_load::FormatReport(report);
  EXPECT_LT(seconds, 10.0 * vorn::test::TimeScale())
      << "the exited process is seen while unreaped\n"
      << text;
  EXPECT_TRUE(report.serverEnded) << text;
  EXPECT_NE(text.find("server process: ended during the run"), std::string::npos) << text;
  EXPECT_TRUE(net_load::ProcessEnded(static_cast<int>(server)));
  EXPECT_FALSE(net_load::ProcessEnded(static_cast<int>(::getpid())));
}

// SIGINT ends the tool at once, also while a client waits in its connect,
// and the summary still comes.
TEST(NetLoadRun, SigintEndsTheToolAtOnceWithItsSummary) {
  const SilentPort silent;
  ASSERT_NE(silent.Port(), 0);
  TempDir dir;
  const fs::path output = dir.File("net_load.txt");
  const int created = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(created, 0);
  ::close(created);
  std::vector<std::string> all{VORN_NET_LOAD_PATH, "127.0.0.1", std::to_string(silent.Port()),
                               "--clients", "100", "--login-timeout", "3600"};
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int out = ::open(output.c_str(), O_WRONLY | O_APPEND);
    if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(out, STDERR_FILENO) < 0) ::_exit(120);
    ::execv(argv[0], argv.data());
    ::_exit(121);
  }
  const bool started = WaitForFileText(
      output, [](const std::string& text) { return text.find("ends the run") != std::string::npos; },
      std::chrono::seconds(60));
  const Clock::time_point signalled = Clock::now();
  ::kill(pid, SIGINT);
  int status = 0;
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (process >= 0) {
    pollfd ended{process, POLLIN, 0};
    ::poll(&ended, 1, 60000);
    ::close(process);
  }
  const bool exited = ::waitpid(pid, &status, WNOHANG) == pid;
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - signalled).count();
  const std::string text = TempDir::Read(output);
  ASSERT_TRUE(started) << text;
  ASSERT_TRUE(exited) << text;
  // A connect gives up within 8 s; 100 of them in turn would take minutes.
  EXPECT_LT(seconds, 10.0 * vorn::test::TimeScale()) << text;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  EXPECT_NE(text.find("never played: 100 of 100 clients"), std::string::npos) << text;
}

TEST(NetLoadOptions, ArgumentsAreReadAndBadOnesNamed) {
  net_load::Options options;
  std::string error;
  ASSERT_TRUE(net_load::ParseOptions({"127.0.0.1", "2302", "--clients", "4", "--duration", "20",
                                      "--pid-file", "server.pid", "--report-log", "r.RPT"},
                                     options, error))
      << error;
  EXPECT_EQ(options.port, 2302);
  EXPECT_EQ(options.clients, 4);
  EXPECT_EQ(options.durationSeconds, 20);
  EXPECT_EQ(options.pidFile, "server.pid");
  EXPECT_EQ(options.reportLog, "r.RPT");
  EXPECT_EQ(options.behaviour, net_load::Behaviour::Idle);
  ASSERT_TRUE(net_load::ParseOptions({"127.0.0.1", "2302", "--behave", "fight"}, options, error))
      << error;
  EXPECT_EQ(options.behaviour, net_load::Behaviour::Fight);
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"127.0.0.1"}, "the server's address and port are needed"},
      {{"127.0.0.1", "70000"}, "the port: 1 to 65535"},
      {{"127.0.0.1", "2302", "--clients", "0"}, "--clients: 1 to 4096"},
      {{"127.0.0.1", "2302", "--rate"}, "--rate needs a value"},
      {{"127.0.0.1", "2302", "--speed", "3"}, "unknown option --speed"},
      {{"127.0.0.1", "2302", "--behave", "swim"}, "--behave: idle, walk, fight or drive"},
  };
  for (const Case& c : cases) {
    net_load::Options ignored;
    EXPECT_FALSE(net_load::ParseOptions(c.arguments, ignored, error));
    EXPECT_EQ(error, c.error);
  }
  // Asking for help needs nothing else and reads nothing else.
  for (const std::vector<std::string>& help :
       {std::vector<std::string>{"--help"}, {"-h"}, {"127.0.0.1", "--clients", "--help"}}) {
    net_load::Options asked;
    EXPECT_TRUE(net_load::ParseOptions(help, asked, error)) << error;
    EXPECT_TRUE(asked.help);
  }
}

TEST(NetLoadReport, PercentilesAndTheDropLinesOfTheReportLog) {
  EXPECT_EQ(net_load::Percentile({}, 50), 0.0);
  const std::vector<double> logins = {0.4, 0.1, 0.3, 0.2, 9.0};
  EXPECT_EQ(net_load::Percentile(logins, 50), 0.3);
  EXPECT_EQ(net_load::Percentile(logins, 90), 9.0);
  EXPECT_EQ(net_load::Percentile(logins, 100), 9.0);

  TempDir dir;
  const fs::path log = dir.File("server.RPT");
  std::ofstream(log) << "12:00:00 NetDrops total=3 bad_crc=3\n"
                        "12:00:10 NetDrops player=5 total=2 bad_crc=2\n";
  net_load::NetDropsFollower follower(log.string());
  follower.Poll();
  EXPECT_EQ(follower.LastTotals(), "total=3 bad_crc=3");
  std::ofstream(log, std::ios::app) << "12:00:20 NetDrops total=10 bad_crc=4 unreadable=6\n12:00:3";
  follower.Poll();
  EXPECT_EQ(follower.LastTotals(), "total=10 bad_crc=4 unreadable=6");
  EXPECT_EQ(follower.TotalChange(), 7);
  // The transport's and the session's lines, summed by reason.
  std::ofstream(log, std::ios::app)
      << "0\n12:00:31 Dropped 20000 datagrams from 127.0.0.1:4000: bad checksum\n"
         "12:00:32 Dropped 3 datagrams from other sources: bad checksum\n"
         "12:00:33 Dropped 2 datagrams from 10.0.0.1:5: rate limited under flood alert\n"
         "12:00:34 Dropped many datagrams from x: bad checksum\n";
  follower.Poll();
  EXPECT_EQ(follower.DatagramDrops(),
            (std::map<std::string, uint64_t>{{"bad checksum", 20003},
                                             {"rate limited under flood alert", 2}}));

  const std::optional<net_load::ProcessSample> own = net_load::SampleProcess(::getpid());
  ASSERT_TRUE(own);
  EXPECT_GT(own->residentBytes, 0u);
  EXPECT_FALSE(net_load::SampleProcess(0));
}

}  // namespace net_load_process_test
