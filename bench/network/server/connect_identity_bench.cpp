// From connect to identity accepted: headless clients join a real server on
// 127.0.0.1 (a platform that approves every ticket at once, no custom
// files), the server's and the clients' frames running as fast as they
// can, until the server has taken every client's identity and its channel
// runs on the exchanged key; one client, and twenty connecting at once.
// Beside it, the peer: plain UDP round trips over loopback of as many
// datagrams as the join exchanged (the messages the clients received, each
// answered), for the same number of clients.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/manager/channel_keys.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_manager.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "network/server/platform_tickets.h"
#include "network/transport/session_transport.h"
#include "tests/network/server/support/loopback_transport.h"
#include "tools/headless_client/headless_client.h"

namespace {

// The frame time the server and the clients are given, as at 20 frames a
// second.
constexpr float kFrameSeconds = 0.05f;
// A bound on the frames a join may take.
constexpr int kMaxFrames = 2000000;

class ConnectBenchTickets final : public IPlatformTickets {
 public:
  bool BeginCheck(int32_t player, uint64_t, const std::string&, std::span<const uint8_t>,
                  std::string&) override {
    answers_.push_back({player, true, true, {}});
    return true;
  }
  void EndCheck(int32_t) override {}
  std::vector<TicketAnswer> TakeAnswers() override { return std::exchange(answers_, {}); }

 private:
  std::vector<TicketAnswer> answers_;
};

// A server on an ephemeral loopback port, made and dropped outside the
// timed part.
class ConnectBenchServer {
 public:
  explicit ConnectBenchServer(int32_t maxPlayers) {
    RegisterFormats();
    vorn::test::UseLoopbackTransport();
    environment_.temporaryParent = ".";
    environment_.computerName = [] { return std::string("connect-bench"); };
    environment_.economy = &economy_;
    environment_.tickets = &tickets_;
    manager_ = std::make_unique<NetworkManager>();
    InstallNetworkServerFactory(*manager_, environment_);
    created_ =
        manager_->CreateServer("", "", maxPlayers, 0, true, std::make_shared<const ParamFile>());
  }
  ~ConnectBenchServer() {
    manager_.reset();
    SetSessionTransportOptions({});
  }
  bool Created() const { return created_; }
  NetworkServer& Server() const { return *static_cast<NetworkServer*>(manager_->Server()); }
  bool Accepted(int32_t player) const {
    const ChannelKeys* channel = Server().Channel(player);
    return Server().FindIdentity(player) != nullptr && channel != nullptr &&
           channel->receiveSwitched;
  }

 private:
  const ReportLinesWhileSilenced reportLines_;
  EconomySettings economy_;
  ConnectBenchTickets tickets_;
  ServerEnvironment environment_;
  std::unique_ptr<NetworkManager> manager_;
  bool created_ = false;
};

// Connects `clients` test clients into `joined` and runs frames until the
// server took every identity: the messages the clients received, or an
// error text. The clients are left to the caller, whose timing their
// goodbyes would otherwise join.
struct JoinResult {
  size_t messages = 0;
  const char* error = nullptr;
};

JoinResult JoinAll(ConnectBenchServer& server, int32_t clients,
                   std::vector<std::unique_ptr<HeadlessClient>>& joined) {
  const auto port = static_cast<uint16_t>(server.Server().SessionPort());
  for (int32_t n = 0; n < clients; ++n) {
    HeadlessClientOptions options;
    options.name = "Bench" + std::to_string(n);
    options.idText = std::to_string(76561190000000000LL + n);
    joined.push_back(std::make_unique<HeadlessClient>(options));
    if (joined.back()->Connect("127.0.0.1", port) != 0) return {0, "a client could not connect"};
  }
  const auto all = [&] {
    for (const auto& client : joined) {
      if (!server.Accepted(client->Client()->OwnPlayerId())) return false;
    }
    return true;
  };
  for (int frame = 0; !all(); ++frame) {
    if (frame == kMaxFrames) return {0, "the clients were not all accepted"};
    server.Server().OnSimulate();
    server.Server().OnSimulateDone(kFrameSeconds);
    for (const auto& client : joined) client->PumpFrame(kFrameSeconds);
  }
  JoinResult result;
  for (const auto& client : joined) result.messages += client->Received().size();
  return result;
}

void BM_ConnectToIdentityAccepted(benchmark::State& state) {
  const auto clients = static_cast<int32_t>(state.range(0));
  size_t messages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto server = std::make_unique<ConnectBenchServer>(clients + 1);
    if (!server->Created()) {
      state.SkipWithError("no server on 127.0.0.1");
      break;
    }
    std::vector<std::unique_ptr<HeadlessClient>> clientsJoined;
    state.ResumeTiming();
    const JoinResult joined = JoinAll(*server, clients, clientsJoined);
    state.PauseTiming();
    if (joined.error != nullptr) {
      state.SkipWithError(joined.error);
      break;
    }
    messages = joined.messages;
    clientsJoined.clear();
    server.reset();
    state.ResumeTiming();
  }
  state.counters["clients"] = clients;
  state.counters["messages"] = static_cast<double>(messages);
}
BENCHMARK(BM_ConnectToIdentityAccepted)
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The datagrams a join of this many clients takes, measured once.
size_t MessagesOfAJoin(int32_t clients) {
  static std::array<size_t, 64> measured{};
  size_t& messages = measured[static_cast<size_t>(clients)];
  if (messages == 0) {
    ConnectBenchServer server(clients + 1);
    std::vector<std::unique_ptr<HeadlessClient>> joined;
    messages = JoinAll(server, clients, joined).messages;
  }
  return messages;
}

int BoundLoopbackSocket(sockaddr_in& address) {
  const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  return socket;
}

void BM_PlainUdpRoundTripsOfAJoin(benchmark::State& state) {
  const auto clients = static_cast<int32_t>(state.range(0));
  const size_t messages = MessagesOfAJoin(clients);
  sockaddr_in serverAddress{};
  const int serverSocket = BoundLoopbackSocket(serverAddress);
  std::vector<int> clientSockets;
  for (int32_t n = 0; n < clients; ++n) {
    sockaddr_in own{};
    clientSockets.push_back(BoundLoopbackSocket(own));
  }
  std::array<uint8_t, 64> datagram{};
  std::array<uint8_t, 1500> buffer{};
  const size_t perClient = (messages + static_cast<size_t>(clients) - 1) / clients;
  for (auto _ : state) {
    for (size_t round = 0; round < perClient; ++round) {
      for (const int socket : clientSockets) {
        ::sendto(socket, datagram.data(), datagram.size(), 0,
                 reinterpret_cast<const sockaddr*>(&serverAddress), sizeof(serverAddress));
      }
      for (int32_t n = 0; n < clients; ++n) {
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t got = ::recvfrom(serverSocket, buffer.data(), buffer.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        if (got > 0) {
          ::sendto(serverSocket, buffer.data(), static_cast<size_t>(got), 0,
                   reinterpret_cast<const sockaddr*>(&from), length);
        }
      }
      for (const int socket : clientSockets) {
        ::recv(socket, buffer.data(), buffer.size(), 0);
      }
    }
  }
  for (const int socket : clientSockets) ::close(socket);
  ::close(serverSocket);
  state.counters["clients"] = clients;
  state.counters["messages"] = static_cast<double>(messages);
}
BENCHMARK(BM_PlainUdpRoundTripsOfAJoin)
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
