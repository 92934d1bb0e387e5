// The load test's short variant: four headless clients against the built
// server on the sample data for 20 s. Every client must reach PLAYING with
// its in-game flag, none may be disconnected or kicked, no login may take
// more than 10 s, and the server's resident memory at the end may not grow
// by more than 10 % and 16 MiB together over its size 5 s after all played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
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

  net_load::Options options = LoadOptions(*port, 4, 20);
  options.pid = server.Pid();
  options.reportLog = (dir.File("profile") / "vorn_server.RPT").string();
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
  {
    std::ifstream in(dir.File("server.cfg"));
    std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = config.find("maxPlayers = 8;");
    ASSERT_NE(at, std::string::npos);
    config.replace(at, 15, "maxPlayers = 2;");
    std::ofstream(dir.File("server.cfg"), std::ios::trunc) << config;
  }
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(LoadRunPort() + 200));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, kStartLimit);
  ASSERT_TRUE(port) << server.Output();
  const net_load::Report report = RunOnLoopback(LoadOptions(*port, 3, 3));
  const std::string text = net_load::FormatReport(report);
  EXPECT_EQ(report.playing, 2) << text;
  EXPECT_EQ(report.queued, 1) << text;
  EXPECT_GE(report.longestQueueSeconds, 3.0) << text;
  EXPECT_NE(text.find("login queue: 1 clients still queued at the end, longest wait "),
            std::string::npos)
      << text;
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
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"127.0.0.1"}, "the server's address and port are needed"},
      {{"127.0.0.1", "70000"}, "the port: 1 to 65535"},
      {{"127.0.0.1", "2302", "--clients", "0"}, "--clients: 1 to 4096"},
      {{"127.0.0.1", "2302", "--rate"}, "--rate needs a value"},
      {{"127.0.0.1", "2302", "--speed", "3"}, "unknown option --speed"},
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
