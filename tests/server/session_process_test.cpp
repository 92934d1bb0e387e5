// A client's view of the running server: it joins, asks for the session's
// description, leaves, and is kicked when the server stops; a server that
// cannot bind its address or port ends the start with one line naming it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/session_control.h"
#include "network/transport/session_transport.h"
#include "platform/socket.h"
#include "platform/thread.h"
#include "tests/server/server_process_support.h"
#include "tests/support/free_udp_port.h"

namespace {

using namespace server_process_test;

constexpr auto kSessionStartLimit = std::chrono::seconds(60);

// A port range of this test run's own, so that parallel runs on one machine
// rarely meet; the server moves on to its next candidate if they do.
uint16_t RunPort() {
  return static_cast<uint16_t>(20000 + (::getpid() % 1500) * 24);
}

// The session query as a browser sends it, and the description it draws.
std::optional<SessionDescription> QuerySession(uint16_t port) {
  platform::UdpSocket socket;
  if (socket.Open().status != platform::UdpStatus::kOk) return std::nullopt;
  if (socket.Bind(0x7F000001, 0).status != platform::UdpStatus::kOk) return std::nullopt;
  const std::vector<uint8_t> body =
      EncodeSessionQuery(kVornSessionMagic, session_size::kPaddedSessionQuery);
  DatagramHeader header;
  header.length = static_cast<uint16_t>(kDatagramHeaderSize + body.size());
  header.flags = session_flags::kSetUp;
  header.serial = 9;
  std::vector<uint8_t> clear(header.length);
  header.Encode(clear.data());
  std::copy(body.begin(), body.end(), clear.begin() + kDatagramHeaderSize);
  std::vector<uint8_t> wire(clear.size());
  const DatagramScrambler scrambler;
  SealDatagram(scrambler, clear.data(), clear.size(), wire.data());
  if (socket.SendTo(wire.data(), wire.size(), 0x7F000001, port).status !=
      platform::UdpStatus::kOk) {
    return std::nullopt;
  }
  uint8_t buffer[2048];
  for (int attempt = 0; attempt < 20; ++attempt) {
    size_t size = 0;
    uint32_t ip = 0;
    uint16_t from = 0;
    if (socket.ReceiveFrom(buffer, sizeof(buffer), 250000, size, ip, from).status !=
        platform::UdpStatus::kOk) {
      continue;
    }
    AcceptedDatagram accepted;
    if (size > sizeof(buffer) ||
        AcceptDatagram(scrambler, buffer, size, accepted) != OpenResult::kOpened) {
      continue;
    }
    if (std::optional<SessionDescription> description =
            DecodeSessionDescription(accepted.body, accepted.bodySize)) {
      return description;
    }
  }
  return std::nullopt;
}

NetClientLogin Login(const std::string& name) {
  NetClientLogin login;
  login.playerName = name;
  login.versions = {62, 62, 0, 0, ""};
  return login;
}

TEST(SessionProcess, ClientsJoinQueryLeaveAndAreKickedWhenTheServerStops) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(RunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kSessionStartLimit);
  ASSERT_TRUE(port);

  // This process's client peer keeps clear of the server's ports.
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  options.configuredPort = static_cast<uint16_t>(RunPort() + 6);
  SetSessionTransportOptions(options);

  int32_t firstId = kNoPlayer;
  {
    NetClient client;
    uint16_t serverPort = *port;
    EXPECT_EQ(client.Connect("127.0.0.1", serverPort, Login("First")), login_result::kAccepted);
    firstId = client.GetPlayerId();
    EXPECT_GE(firstId, client.GetProposedIdBase());
    EXPECT_LE(firstId, client.GetProposedIdBase() + 11);

    const std::optional<SessionDescription> description = QuerySession(*port);
    ASSERT_TRUE(description.has_value());
    EXPECT_EQ(description->name, "Vorn sample server");
    EXPECT_EQ(description->port, *port);
    EXPECT_EQ(description->maxPlayers, 8);
    // A session player who never entered the game is not counted.
    EXPECT_EQ(description->currentPlayers, 0);
    // A player who leaves before the server has taken his join in is
    // cancelled with it and logs neither: leave only once he is in.
    const std::string created = "Session player " + std::to_string(firstId) + " created: First from 127.0.0.1";
    EXPECT_TRUE(WaitForFileText(
        ReportLog(dir), [&](const std::string& text) { return text.find(created) != std::string::npos; },
        std::chrono::seconds(30)));
    client.Disconnect();
  }

  // The standard-library client of the checker joins and leaves as well.
  const std::string checker = std::string("python3 ") + VORN_SESSION_CLIENT_SCRIPT + " 127.0.0.1 " +
                              std::to_string(*port) + " > " +
                              dir.File("session_client.txt").string() + " 2>&1";
  EXPECT_EQ(std::system(checker.c_str()), 0) << TempDir::Read(dir.File("session_client.txt"));

  NetClient second;
  uint16_t serverPort = *port;
  ASSERT_EQ(second.Connect("", serverPort, Login("Second")), login_result::kAccepted);
  server.Signal(SIGTERM);
  EXPECT_TRUE(WaitFor([&] { return second.IsDisconnected(); }, std::chrono::seconds(30)));
  EXPECT_EQ(second.GetConnectionState(), kick_reason::kServerStopped);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the server did not stop";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  const std::string report = TempDir::Read(ReportLog(dir));
  const std::string first = "Session player " + std::to_string(firstId);
  EXPECT_NE(report.find(first + " created: First from 127.0.0.1"), std::string::npos) << report;
  EXPECT_NE(report.find(first + " destroyed"), std::string::npos) << report;
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
}

TEST(SessionProcess, PlayersWhoJoinAndLeaveAtOnceLeaveNoErrorLines) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(RunPort() + 3));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kSessionStartLimit);
  ASSERT_TRUE(port);
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  options.configuredPort = 0;
  SetSessionTransportOptions(options);
  // Twenty players, each gone within a moment of its login, some before
  // the server's next frame and some after it.
  for (int n = 0; n < 20; ++n) {
    NetClient client;
    uint16_t serverPort = *port;
    ASSERT_EQ(client.Connect("127.0.0.1", serverPort, Login("Brief" + std::to_string(n))),
              login_result::kAccepted);
    if (n % 2 == 1) platform::SleepMs(60);
    client.Disconnect();
  }
  platform::SleepMs(500);
  server.Signal(SIGTERM);
  ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value());
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
  const std::string report = TempDir::Read(ReportLog(dir));
  EXPECT_NE(report.find("Session player"), std::string::npos) << report;
  for (const char* fault : {"cannot find channel", "users.get failed", "Message not sent",
                            "arrived from non owner", "rror"}) {
    EXPECT_EQ(report.find(fault), std::string::npos) << fault << "\n" << report;
  }
}

// The address, the port and the system's words, then the set-up's own line.
void ExpectStartRefused(ServerProcess& server, const TempDir& dir, const std::string& line) {
  const std::optional<int> status = server.WaitForExit(kSessionStartLimit);
  ASSERT_TRUE(status.has_value()) << "the server did not stop";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  const std::string output = server.Output();
  const size_t named = output.find(line);
  const size_t failed = output.find("Server creation failed : " + std::to_string(RunPort()));
  EXPECT_NE(named, std::string::npos) << output;
  EXPECT_NE(failed, std::string::npos) << output;
  EXPECT_LT(named, failed) << output;
  const std::string report = TempDir::Read(ReportLog(dir));
  EXPECT_NE(report.find(line), std::string::npos) << report;
  EXPECT_EQ(output.find(kBannerText), std::string::npos) << output;
}

TEST(SessionProcess, AnAddressNoInterfaceHasEndsTheStartWithCodeOne) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-ip=192.0.2.1");
  arguments.push_back("-port=" + std::to_string(RunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  ExpectStartRefused(server, dir,
                     "Cannot start the session server on 192.0.2.1 port " +
                         std::to_string(RunPort()) + ": Cannot assign requested address");
}

TEST(SessionProcess, AHeldPortEndsTheStartWhenThePidFileAsksForThatPortAlone) {
  platform::UdpSocket holder;
  ASSERT_EQ(holder.Open().status, platform::UdpStatus::kOk);
  ASSERT_EQ(holder.Bind(0, RunPort()).status, platform::UdpStatus::kOk);
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(RunPort()));
  arguments.push_back("-pid=" + dir.File("server.pid").string());
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  ExpectStartRefused(server, dir,
                     "Cannot start the session server on 0.0.0.0 port " +
                         std::to_string(RunPort()) + ": Address already in use");
  EXPECT_FALSE(fs::exists(dir.File("server.pid")));
}

TEST(SessionProcess, TheBannerNamesTheBoundPortAndThePidFileTheProcess) {
  // A port taken between the probe and the server's bind ends that start
  // with its refusal line; the next attempt asks for another port.
  uint16_t after = static_cast<uint16_t>(RunPort() + 8);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const uint16_t wanted = vorn::test::FreeUdpPort(after);
    after = static_cast<uint16_t>(wanted + 1);
    TempDir dir;
    CopySample(dir);
    std::vector<std::string> arguments = SampleArguments();
    arguments.push_back("-port=" + std::to_string(wanted));
    arguments.push_back("-pid=" + dir.File("server.pid").string());
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForBannerPort(server, kSessionStartLimit);
    const std::string output = server.Output();
    if (!port && output.find("port " + std::to_string(wanted) + ": Address already in use") !=
                     std::string::npos) {
      continue;
    }
    ASSERT_TRUE(port) << output;
    // With a pid file the server takes the configured port or none.
    EXPECT_EQ(*port, wanted);
    // The pid file is written right after the banner.
    const std::string expectedPid = std::to_string(server.Pid()) + "\n";
    EXPECT_TRUE(WaitFor([&] { return TempDir::Read(dir.File("server.pid")) == expectedPid; },
                        std::chrono::seconds(10)))
        << TempDir::Read(dir.File("server.pid"));
    server.Signal(SIGTERM);
    const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "the server did not stop";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    return;
  }
  FAIL() << "every port tried was taken before the server bound it";
}

}  // namespace
