// The session server on real listener threads and UDP sockets on the
// loopback interface: logins from many clients at once, kicks, a leaving
// client and the shutdown, all racing the main thread's calls. Meant for
// the thread sanitizer; every wait is for a datagram or for the threads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session_transport.h"
#include "platform/socket.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kClients = 8;
// Client n proposes ids from kFirstBase + n * kBaseStep.
constexpr int32_t kFirstBase = 1000;
constexpr int32_t kBaseStep = 100;

uint16_t BasePort() {
  return static_cast<uint16_t>(30000 + (::getpid() % 1000) * 24);
}

// A client that speaks the handshake over its own UDP socket, from an
// address of its own (all of 127/8 is the loopback interface), so that
// the server's per-address flood limits see separate machines.
class UdpClient {
 public:
  UdpClient(uint32_t ip, uint16_t serverPort) : serverPort_(serverPort) {
    socket_.Open();
    socket_.Bind(ip, 0);
  }

  void Send(const std::vector<uint8_t>& body, uint16_t flags) {
    DatagramHeader header;
    header.length = static_cast<uint16_t>(kDatagramHeaderSize + body.size());
    header.flags = flags;
    header.serial = ++serial_;
    std::vector<uint8_t> clear(header.length);
    header.Encode(clear.data());
    std::copy(body.begin(), body.end(), clear.begin() + kDatagramHeaderSize);
    std::vector<uint8_t> wire(clear.size());
    SealDatagram(scrambler_, clear.data(), clear.size(), wire.data());
    socket_.SendTo(wire.data(), wire.size(), kLoopback, serverPort_);
  }

  // The body of the next session datagram with this magic, within 10 s:
  // hello replies leave through the server's paced queue, which a loaded
  // machine running eight logins at once can stretch past a second or two.
  std::optional<std::vector<uint8_t>> Await(uint32_t magic) {
    uint8_t buffer[2048];
    for (int attempt = 0; attempt < 200; ++attempt) {
      size_t size = 0;
      uint32_t ip = 0;
      uint16_t port = 0;
      if (socket_.ReceiveFrom(buffer, sizeof(buffer), 50000, size, ip, port).status !=
          platform::UdpStatus::kOk) {
        continue;
      }
      AcceptedDatagram accepted;
      if (size > sizeof(buffer) ||
          AcceptDatagram(scrambler_, buffer, size, accepted) != OpenResult::kOpened) {
        continue;
      }
      if (accepted.bodySize >= 4 && ReadLe32(accepted.body) == magic) {
        return std::vector<uint8_t>(accepted.body, accepted.body + accepted.bodySize);
      }
    }
    return std::nullopt;
  }

  // Hello and login; the login result, or -1 when a reply did not come.
  int32_t Join(int32_t base) {
    Send(EncodeHello({kVornSessionMagic, 62}), session_flags::kSetUp);
    const auto reply = Await(session_magic::kHelloReply);
    if (!reply) return -1;
    LoginRecord login;
    login.sessionMagic = kVornSessionMagic;
    login.playerName = "racer";
    login.clientVersion = 62;
    login.lowestServerVersion = 62;
    login.playerIdBase = base;
    login.loginKey = *DecodeHelloReply(reply->data(), reply->size());
    Send(EncodeLogin(login), session_flags::kSetUp);
    const auto answer = Await(session_magic::kLoginReply);
    if (!answer) return -1;
    return DecodeLoginReply(answer->data(), answer->size())->result;
  }

 private:
  const uint16_t serverPort_;
  platform::UdpSocket socket_;
  DatagramScrambler scrambler_;
  uint32_t serial_ = 0;
};

TEST(SessionThreadsTest, LoginsKicksLeavingAndShutdownRaceTheMainThread) {
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  options.configuredPort = BasePort();
  SetSessionTransportOptions(options);
  auto server = std::make_unique<NetServer>();
  NetServerSettings settings;
  settings.sessionName = "threads";
  settings.maxPlayers = 64;
  settings.versions = {62, 62, 0, 0, ""};
  ASSERT_TRUE(server->Init(settings));
  const auto port = static_cast<uint16_t>(server->GetPort());

  // A client got in when its login reply said so, or when the main thread
  // saw its player: the main thread kicks at once, and the kick may close
  // the channel before the login reply has left.
  std::array<std::atomic<bool>, kClients> gotIn{};
  std::atomic<int> finished{0};
  std::vector<std::thread> clients;
  for (int n = 0; n < kClients; ++n) {
    clients.emplace_back([&, n] {
      UdpClient client(kLoopback + 10 + static_cast<uint32_t>(n), port);
      if (client.Join(kFirstBase + n * kBaseStep) == login_result::kAccepted) gotIn[n] = true;
      // Half of them leave by themselves.
      if (n % 2 == 0) client.Send(EncodeDestroyPlayer(), session_flags::kOnChannel | 0x1000);
      ++finished;
    });
  }
  // The session client of this process joins too.
  std::thread own([&] {
    NetClient client;
    NetClientLogin login;
    login.versions = {62, 62, 0, 0, ""};
    uint16_t serverPort = port;
    client.Connect("", serverPort, login);
    ++finished;
  });

  // Meanwhile the main thread runs its frames: it kicks every player it
  // learns about and asks after each.
  std::vector<int32_t> seen;
  bool last = false;
  while (!last) {
    last = finished.load() == kClients + 1;
    server->ProcessSystemMessages(
        [&](const CreatedPlayer& player) {
          seen.push_back(player.id);
          server->KickOff(player.id, 3, "race");
        },
        {});
    for (const int32_t id : seen) {
      uint32_t latency = 0;
      uint32_t bandwidth = 0;
      server->GetPlayerLatency(id, latency, bandwidth);
      server->GetStatistics(id);
    }
    std::this_thread::yield();
  }
  for (std::thread& client : clients) client.join();
  own.join();
  for (const int32_t id : seen) {
    const int32_t n = (id - kFirstBase) / kBaseStep;
    if (id >= kFirstBase && n < kClients) gotIn[n] = true;
  }
  for (int n = 0; n < kClients; ++n) EXPECT_TRUE(gotIn[n]) << "client " << n;

  StopSessions();
  server->ProcessSystemMessages({}, {});
  EXPECT_EQ(server->PlayerCount(), 0);
  server.reset();
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
}

}  // namespace
