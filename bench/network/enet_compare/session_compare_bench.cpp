// The session handshake on loopback beside ENet's connection set-up: the
// time one client needs to join, logins a second from 64 clients at once,
// and session query replies a second under the server's limiter beside a
// plain UDP echo of the same size.
//
// Our connect polls every 100 ms, so it never takes less than 100 ms; each
// of the 64 clients has an address of its own (all of 127/8 is loopback) so
// that the per-address flood limits see 64 machines.

#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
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

using Clock = std::chrono::steady_clock;
// An IPv4 address as a plain number, first octet in the high bits: 0x7F000001 is 127.0.0.1. Adding
// to it gives further loopback addresses, which is how the clients below each get their own.
constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kClients = 64;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The session server of this process on loopback.
class LoopbackServer {
 public:
  LoopbackServer() {
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    // The process id spreads concurrent runs over 500 port bases, 24 apart: pid 1234 gives 40000 +
    // 234 * 24 = 45616. The highest base is 40000 + 499 * 24 = 51976, which still fits 16 bits.
    options.configuredPort = static_cast<uint16_t>(40000 + (::getpid() % 500) * 24);
    // The bind address and port travel through these process-wide options and not through
    // NetServerSettings, so they must be set before Init.
    SetSessionTransportOptions(options);
    server_ = std::make_unique<NetServer>();
    NetServerSettings settings;
    settings.sessionName = "bench";
    settings.maxPlayers = 1000;
    settings.versions = {62, 62, 0, 0, ""};
    server_->Init(settings);
  }
  ~LoopbackServer() {
    // Reset by hand because members are destroyed only after the destructor body: without this
    // line the transport would be shut down while the server still exists.
    server_.reset();
    ShutdownSessionTransport();
  }
  NetServer& Server() { return *server_; }
  uint16_t Port() const { return static_cast<uint16_t>(server_->GetPort()); }

 private:
  std::unique_ptr<NetServer> server_;
};

// A client end speaking raw datagrams from an address of its own.
class RawClient {
 public:
  RawClient(uint32_t ip, uint16_t serverPort) : serverPort_(serverPort) {
    socket_.Open();
    // Port 0 lets the system pick a free port; the clients differ by address, so the port number
    // does not matter.
    socket_.Bind(ip, 0);
  }
  // Builds header and body in the clear, seals them into a second buffer of the same size and
  // sends that to the server. The body carries no header of its own; callers pass just the encoded
  // session message.
  void Send(const std::vector<uint8_t>& body) {
    DatagramHeader header;
    // The length counts the header as well as the body, and both buffers below are sized from it.
    header.length = static_cast<uint16_t>(kDatagramHeaderSize + body.size());
    header.flags = session_flags::kSetUp;
    // Incremented before use, so the first datagram carries serial 1. The count runs on for the
    // life of the client, across bursts too.
    header.serial = ++serial_;
    std::vector<uint8_t> clear(header.length);
    header.Encode(clear.data());
    std::copy(body.begin(), body.end(), clear.begin() + kDatagramHeaderSize);
    std::vector<uint8_t> wire(clear.size());
    SealDatagram(scrambler_, clear.data(), clear.size(), wire.data());
    socket_.SendTo(wire.data(), wire.size(), kLoopback, serverPort_);
  }
  // A waiting session body, if any; control datagrams are skipped.
  std::optional<std::vector<uint8_t>> Poll(uint64_t waitMicroseconds) {
    uint8_t buffer[2048];
    size_t size = 0;
    uint32_t ip = 0;
    uint16_t port = 0;
    // Takes at most one datagram per call. An empty result therefore means either that nothing
    // came within the wait or that the one datagram read was not a session body.
    if (socket_.ReceiveFrom(buffer, sizeof(buffer), waitMicroseconds, size, ip, port).status !=
        platform::UdpStatus::kOk) {
      return std::nullopt;
    }
    AcceptedDatagram accepted;
    // The size is checked before the datagram is opened, so that a reported size beyond the buffer
    // is never used to read from it.
    if (size > sizeof(buffer) ||
        AcceptDatagram(scrambler_, buffer, size, accepted) != OpenResult::kOpened ||
        accepted.bodySize < 4) {
      return std::nullopt;
    }
    // Copied out, since the receive buffer ends with this call.
    return std::vector<uint8_t>(accepted.body, accepted.body + accepted.bodySize);
  }

 private:
  const uint16_t serverPort_;
  platform::UdpSocket socket_;
  DatagramScrambler scrambler_;
  uint32_t serial_ = 0;
};

// One server lives through all iterations while each iteration makes a new client. Only Connect
// lies between the two clock readings; building and destroying the client are left out.
void BM_Ours_LoopbackConnect(benchmark::State& state) {
  LoopbackServer server;
  for (auto _ : state) {
    NetClient client;
    NetClientLogin login;
    login.versions = {62, 62, 0, 0, ""};
    uint16_t port = server.Port();
    const Clock::time_point start = Clock::now();
    const int32_t result = client.Connect("", port, login);
    state.SetIterationTime(SecondsSince(start));
    if (result != login_result::kAccepted) state.SkipWithError("login refused");
    // Works off the server's pending system messages between connects, after the time has been
    // taken.
    server.Server().ProcessSystemMessages({}, {});
  }
}

void BM_Enet_LoopbackConnect(benchmark::State& state) {
  enet_initialize();
  // The port stays 0, so the system chooses one; it is read back from the created host for the
  // clients to connect to.
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  ENetHost* host = enet_host_create(&address, 4, 1, 0, 0);
  std::atomic<bool> stop{false};
  // ENet does its protocol work inside service calls, so the server must be serviced while the
  // client waits. Until the join below, this thread alone services the host; the main thread only
  // reads its port.
  std::thread service([&] {
    ENetEvent event;
    while (!stop.load()) enet_host_service(host, &event, 1);
  });
  ENetAddress bound{};
  bound.host = address.host;
  bound.port = host->address.port;
  for (auto _ : state) {
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    const Clock::time_point start = Clock::now();
    ENetPeer* peer = enet_host_connect(client, &bound, 1, 0);
    ENetEvent event;
    // The 1 ms is an upper bound: the call returns as soon as an event is there, so the measured
    // time is not rounded up to whole milliseconds.
    while (enet_host_service(client, &event, 1) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT) {
    }
    state.SetIterationTime(SecondsSince(start));
    // Frees the server's slot at once, as our client's leave message does.
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(client);
  }
  // The thread must have ended before the host it services is destroyed.
  stop = true;
  service.join();
  enet_host_destroy(host);
  enet_deinitialize();
}

// One burst: every client sends its hello, then its login once the key is
// there; the burst ends with the 64th login reply.
void BM_Ours_Logins64(benchmark::State& state) {
  LoopbackServer server;
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int n = 0; n < kClients; ++n) {
    clients.push_back(std::make_unique<RawClient>(kLoopback + 16 + n, server.Port()));
  }
  int32_t round = 0;
  uint64_t logins = 0;
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // All hellos go out before any reply is read, so the server has the whole burst to deal with
    // at once.
    for (auto& client : clients) client->Send(EncodeHello({kVornSessionMagic, 62}));
    int replies = 0;
    // The five-second cap ends a burst in which a datagram was lost; only the replies that did
    // arrive are then counted.
    while (replies < kClients && SecondsSince(start) < 5) {
      for (int n = 0; n < kClients; ++n) {
        // Polled without waiting, so that a client with no reply yet does not hold up the others.
        // The kind of reply decides the next step, and no per-client state is kept.
        const std::optional<std::vector<uint8_t>> body = clients[n]->Poll(0);
        if (!body) continue;
        if (const std::optional<uint32_t> key = DecodeHelloReply(body->data(), body->size())) {
          LoginRecord login;
          login.sessionMagic = kVornSessionMagic;
          login.clientVersion = 62;
          login.lowestServerVersion = 62;
          // Keeps the id bases apart: client 5 in round 2 gets 1000 + 20000 + 500 = 21500. The
          // highest base of round 0 is 7300, below the 11000 at which round 1 starts.
          login.playerIdBase = 1000 + round * 10000 + n * 100;
          login.loginKey = *key;
          clients[n]->Send(EncodeLogin(login));
        } else if (DecodeLoginReply(body->data(), body->size())) {
          ++replies;
        }
      }
    }
    const double burst = SecondsSince(start);
    state.SetIterationTime(burst);
    seconds += burst;
    logins += static_cast<uint64_t>(replies);
    server.Server().ProcessSystemMessages({}, {});
    ++round;
    // The flood limits count a second at a time: the next burst starts in
    // a fresh one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  }
  // Divides by the burst times alone; the pauses between bursts do not lower the rate.
  state.counters["logins_per_s"] = static_cast<double>(logins) / seconds;
}

void BM_Enet_Connects64(benchmark::State& state) {
  enet_initialize();
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  // Twice as many peer slots as clients, so a burst can find room while slots of the previous one
  // are still being released.
  ENetHost* host = enet_host_create(&address, kClients * 2, 1, 0, 0);
  ENetAddress bound{};
  bound.host = address.host;
  bound.port = host->address.port;
  uint64_t connects = 0;
  double seconds = 0;
  for (auto _ : state) {
    std::vector<ENetHost*> clients;
    for (int n = 0; n < kClients; ++n) clients.push_back(enet_host_create(nullptr, 1, 1, 0, 0));
    const Clock::time_point start = Clock::now();
    std::vector<ENetPeer*> peers;
    for (ENetHost* client : clients) peers.push_back(enet_host_connect(client, &bound, 1, 0));
    std::vector<bool> done(kClients, false);
    int connected = 0;
    ENetEvent event;
    while (connected < kClients && SecondsSince(start) < 5) {
      // Server and clients share this one thread, so the server is serviced once per sweep. Its
      // own events are ignored; a connection is counted at the client's end.
      enet_host_service(host, &event, 0);
      for (int n = 0; n < kClients; ++n) {
        // A client is passed over after its connect event, so that it counts once.
        if (done[n]) continue;
        if (enet_host_service(clients[n], &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
          done[n] = true;
          ++connected;
        }
      }
    }
    const double burst = SecondsSince(start);
    state.SetIterationTime(burst);
    seconds += burst;
    connects += static_cast<uint64_t>(connected);
    for (ENetPeer* peer : peers) enet_peer_disconnect_now(peer, 0);
    for (ENetHost* client : clients) enet_host_destroy(client);
    // Up to 50 ms, outside the measured time, for the server to take in the disconnects before the
    // next burst.
    for (int pass = 0; pass < 50; ++pass) enet_host_service(host, &event, 1);
  }
  state.counters["connects_per_s"] = static_cast<double>(connects) / seconds;
  enet_host_destroy(host);
  enet_deinitialize();
}

// Padded queries from 200 addresses, 10 a second each (below the peer's
// flood threshold of 15 session datagrams a second per address, which would
// block a faster source outright): 2,000 a second in all, of which the
// limiter answers at most 100.
void BM_Ours_QueryRepliesUnderLimiter(benchmark::State& state) {
  LoopbackServer server;
  std::vector<std::unique_ptr<RawClient>> browsers;
  for (int n = 0; n < 200; ++n) {
    browsers.push_back(std::make_unique<RawClient>(kLoopback + 0x100 + n, server.Port()));
  }
  const std::vector<uint8_t> query =
      EncodeSessionQuery(kVornSessionMagic, session_size::kPaddedSessionQuery);
  uint64_t sent = 0;
  uint64_t replies = 0;
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < 10; ++round) {
      const Clock::time_point roundStart = Clock::now();
      for (auto& browser : browsers) {
        browser->Send(query);
        ++sent;
      }
      // Polls for what is left of the 100 ms, counted from before the sends. This paces the
      // queries: ten rounds of 200 make 2,000 in about one second.
      while (SecondsSince(roundStart) < 0.1) {
        for (auto& browser : browsers) {
          while (browser->Poll(0)) ++replies;
        }
      }
    }
    // Collects late replies. Each browser ends on an empty poll of up to 1 ms, so 200 of them add
    // about 0.2 s. That time is part of `seconds`, so the sent rate reads nearer 1,700 than 2,000.
    for (auto& browser : browsers) {
      while (browser->Poll(1000)) ++replies;
    }
    seconds += SecondsSince(start);
  }
  state.counters["queries_sent_per_s"] = static_cast<double>(sent) / seconds;
  state.counters["replies_per_s"] = static_cast<double>(replies) / seconds;
}

// The ceiling: a plain UDP echo of 476 bytes on loopback, one thread each.
void BM_PlainEcho476(benchmark::State& state) {
  platform::UdpSocket server;
  server.Open();
  server.Bind(kLoopback, 0);
  uint32_t ip = 0;
  uint16_t port = 0;
  server.LocalAddress(ip, port);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    uint8_t buffer[2048];
    while (!stop.load()) {
      size_t size = 0;
      uint32_t from = 0;
      uint16_t fromPort = 0;
      // Waits at most 1 ms, so that the thread soon notices `stop` when no datagrams come.
      if (server.ReceiveFrom(buffer, sizeof(buffer), 1000, size, from, fromPort).status ==
          platform::UdpStatus::kOk) {
        server.SendTo(buffer, size, from, fromPort);
      }
    }
  });
  platform::UdpSocket client;
  client.Open();
  client.Bind(kLoopback, 0);
  uint8_t body[476] = {};
  uint64_t replies = 0;
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // One datagram is under way at a time: the next is sent after the echo or the timeout. The
    // result is round trips a second, not what the socket could carry with many in flight.
    while (SecondsSince(start) < 1.0) {
      client.SendTo(body, sizeof(body), kLoopback, port);
      uint8_t buffer[2048];
      size_t size = 0;
      uint32_t from = 0;
      uint16_t fromPort = 0;
      // A lost datagram costs up to 100 ms and is not counted; the loop then simply sends the
      // next.
      if (client.ReceiveFrom(buffer, sizeof(buffer), 100000, size, from, fromPort).status ==
          platform::UdpStatus::kOk) {
        ++replies;
      }
    }
    seconds += SecondsSince(start);
  }
  // The thread uses the socket and the flag by reference, so it is joined before they go out of
  // scope.
  stop = true;
  echo.join();
  state.counters["replies_per_s"] = static_cast<double>(replies) / seconds;
}

}  // namespace

// Manual time takes what each iteration passes to SetIterationTime. The last two benchmarks never
// call it and are registered with real time instead; their result is in the counters.
BENCHMARK(BM_Ours_LoopbackConnect)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Enet_LoopbackConnect)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Logins64)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Enet_Connects64)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_QueryRepliesUnderLimiter)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PlainEcho476)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
