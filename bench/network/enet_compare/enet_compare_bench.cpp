// Our UDP peers and ENet 1.3's reliable packets side by side on 127.0.0.1,
// both ends in this process, both with their rate limits lifted (our
// "initBandwidth" raised to "maxBandwidth", ENet hosts with bandwidth 0):
// throughput and process CPU time per delivered 32-byte message, and the
// latency of 100 messages a second under 5 % seeded loss on receive, on
// loopback as it is and with a simulated round trip of 20, 50 and 100 ms
// (our ImpairedSocket's delay; ENet's intercept holding datagrams back and
// sending them again from the sender's socket). Beside
// them: our rate with the default tunables, a plain sendto/recvfrom loop and
// a plain sendmmsg/recvmmsg loop as the ceilings of one message per
// datagram, a server's fan-out to 64 and 256 clients for both, and the
// listener's idle wake-ups and queue-to-delivery time with and without the
// wake-up of a queued message.

#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/forwarding_socket.h"
#include "network/transport/impaired_socket.h"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_peer_udp.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_transport_config.h"
#include "platform/socket.h"

namespace {

constexpr size_t kMessageSize = 32;
constexpr uint64_t kWindow = 256;
constexpr auto kThroughputRun = std::chrono::seconds(10);
constexpr auto kLatencyRun = std::chrono::seconds(10);
constexpr double kLatencyLoss = 0.05;
constexpr uint32_t kLossSeed = 4242;
constexpr uint64_t kNotifyEvery = 16;
constexpr int32_t kLiftedBandwidth = 1000000000;  // bytes a second

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

uint64_t NowNanoseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
          .count());
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// What the receiving side saw.
struct Deliveries {
  std::atomic<uint64_t> count{0};
  std::mutex lock;
  std::vector<double> latencies;  // microseconds, when messages carry a send time

  void Deliver(const uint8_t* body, size_t size, bool timed) {
    if (timed && size >= sizeof(uint64_t)) {
      uint64_t sent = 0;
      std::memcpy(&sent, body, sizeof sent);
      const double latency = static_cast<double>(NowNanoseconds() - sent) / 1000.0;
      std::lock_guard guard(lock);
      latencies.push_back(latency);
    }
    const uint64_t now = count.fetch_add(1, std::memory_order_release) + 1;
    // A sender waiting for its window is woken every few deliveries, not
    // at each: the wake-up is a system call that would weigh on the CPU
    // per message of whichever transport delivers here. Timed runs wait
    // for each message.
    if (timed || now % kNotifyEvery == 0) count.notify_all();
  }
};

// ----- ours -----

// A socket that ignores the wake-up a queued message gives, to measure the
// listener without it.
class NoWakeSocket final : public ForwardingSocket {
 public:
  using ForwardingSocket::ForwardingSocket;
  void Wake() override {}
};

struct PeerOptions {
  double loss = 0;
  // Held back on receive, microseconds: each end's share of a round trip.
  uint64_t delay = 0;
  bool wake = true;
};

Ref<NetPeerUDP> StartPeer(const PeerOptions& options, uint32_t seed) {
  std::unique_ptr<DatagramSocket> socket = PeerChannelFactoryUDP::MakeSystemSocket();
  socket->Bind(NetAddress::Loopback(0));
  const uint16_t port = socket->LocalAddress().port;
  if (options.loss > 0 || options.delay > 0) {
    LinkSettings link;
    link.lossRate = options.loss;
    link.delay = options.delay;
    socket = std::make_unique<ImpairedSocket>(std::move(socket), SystemNetClock(), link, seed);
  }
  if (!options.wake) socket = std::make_unique<NoWakeSocket>(std::move(socket));
  return Ref<NetPeerUDP>(
      new NetPeerUDP(std::move(socket), port, nullptr, {}, NetPeerUdpSettings{}));
}

struct TimedContext {
  Deliveries* deliveries;
  bool timed;
};

uint32_t OnDelivered(NetMessage& message, uint32_t state, void* context) {
  auto& target = *static_cast<TimedContext*>(context);
  target.deliveries->Deliver(message.GetData(), message.GetDataSize(), target.timed);
  return state;
}

// Two of our peers with a channel each way.
class OurLink {
 public:
  OurLink(const PeerOptions& options, bool timed)
      : sender_(StartPeer(options, kLossSeed)),
        receiver_(StartPeer(options, kLossSeed + 1)),
        out_(new NetChannelBasic(false)),
        in_(new NetChannelBasic(false)),
        context_{&deliveries_, timed} {
    in_->SetReceiveHandler(&OnDelivered, &context_);
    in_->Open(receiver_.Get(), NetAddress::Loopback(sender_->GetPort()));
    out_->Open(sender_.Get(), NetAddress::Loopback(receiver_->GetPort()));
  }
  ~OurLink() {
    out_->Close();
    in_->Close();
    sender_->Close();
    receiver_->Close();
  }

  bool Send(uint16_t flags) {
    const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(kMessageSize, out_.Get());
    uint8_t body[kMessageSize] = {};
    const uint64_t now = NowNanoseconds();
    std::memcpy(body, &now, sizeof now);
    message->setData(body, sizeof body);
    message->SetFlags(0, flags);
    return out_->Enqueue(*message, false);
  }
  Deliveries& Received() { return deliveries_; }
  NetPeerUDP& Sender() { return *sender_; }
  NetPeerUDP& Receiver() { return *receiver_; }

 private:
  Ref<NetPeerUDP> sender_;
  Ref<NetPeerUDP> receiver_;
  Ref<NetChannelBasic> out_;
  Ref<NetChannelBasic> in_;
  Deliveries deliveries_;
  TimedContext context_;
};

void ApplyTunables(bool lifted) {
  NetTransportConfig config;
  if (lifted) {
    // Far above what loopback carries, so that the rate control never binds.
    config.maxBandwidth = kLiftedBandwidth;
    config.initBandwidth = config.maxBandwidth;
    config.rcvBufSize = 1 << 20;
  }
  NetTransportConfig::Apply(config);
}

void ReportRate(benchmark::State& state, uint64_t delivered, double seconds, double cpu) {
  state.counters["msgs_per_s"] = static_cast<double>(delivered) / seconds;
  state.counters["cpu_us_per_msg"] =
      delivered == 0 ? 0 : cpu * 1e6 / static_cast<double>(delivered);
  state.counters["delivered"] = static_cast<double>(delivered);
}

void RunOurThroughput(benchmark::State& state, bool lifted) {
  for (auto _ : state) {
    ApplyTunables(lifted);
    {
      OurLink link(PeerOptions{}, false);
      Deliveries& received = link.Received();
      const double cpuStart = ProcessCpuSeconds();
      const auto start = Clock::now();
      const auto end = start + kThroughputRun;
      uint64_t sent = 0;
      while (Clock::now() < end) {
        const uint64_t done = received.count.load(std::memory_order_acquire);
        if (sent - done >= kWindow) {
          received.count.wait(done, std::memory_order_acquire);
          continue;
        }
        if (link.Send(net_flags::kGuaranteed)) ++sent;
      }
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      const uint64_t delivered = received.count.load();
      ReportRate(state, delivered, seconds, ProcessCpuSeconds() - cpuStart);
      // Where the work goes: datagrams each way and listener passes.
      const NetPeerUDP::Figures out = link.Sender().GetFigures();
      const NetPeerUDP::Figures back = link.Receiver().GetFigures();
      const auto perMessage = [&](uint64_t count) {
        return delivered == 0 ? 0 : static_cast<double>(count) / static_cast<double>(delivered);
      };
      state.counters["sent_per_msg"] = perMessage(out.sent);
      state.counters["acks_per_msg"] = perMessage(back.sent);
      state.counters["passes_per_msg"] = perMessage(out.passes + back.passes);
    }
    ApplyTunables(false);
  }
}

void BM_Ours_Throughput32(benchmark::State& state) {
  RunOurThroughput(state, true);
}

void BM_Ours_Throughput32_DefaultTunables(benchmark::State& state) {
  RunOurThroughput(state, false);
}

// 100 messages a second at 5 % loss; the argument is the simulated round
// trip in milliseconds, half of it held back at each end's receive.
void BM_Ours_Latency100PerSecondLoss5(benchmark::State& state) {
  for (auto _ : state) {
    ApplyTunables(true);
    {
      PeerOptions options;
      options.loss = kLatencyLoss;
      options.delay = static_cast<uint64_t>(state.range(0)) * 500;
      OurLink link(options, true);
      const auto start = Clock::now();
      for (int n = 0; Clock::now() < start + kLatencyRun; ++n) {
        link.Send(net_flags::kGuaranteed);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (n + 1)));
      }
      std::this_thread::sleep_for(std::chrono::seconds(3));
      std::lock_guard guard(link.Received().lock);
      state.counters["p50_us"] = Percentile(link.Received().latencies, 0.5);
      state.counters["p99_us"] = Percentile(link.Received().latencies, 0.99);
      state.counters["delivered"] = static_cast<double>(link.Received().latencies.size());
    }
    ApplyTunables(false);
  }
}

// One message at a time: the time from queuing to delivery, and the idle
// wake-ups of a listener.
void RunQueueToDelivery(benchmark::State& state, bool wake) {
  for (auto _ : state) {
    ApplyTunables(true);
    {
      PeerOptions options;
      options.wake = wake;
      OurLink link(options, true);
      for (int n = 0; n < 200; ++n) {
        const uint64_t before = link.Received().count.load();
        link.Send(net_flags::kGuaranteed);
        link.Received().count.wait(before);
        // Let the listener fall idle again, as between a game's messages.
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
      }
      std::lock_guard guard(link.Received().lock);
      state.counters["p50_us"] = Percentile(link.Received().latencies, 0.5);
      state.counters["p99_us"] = Percentile(link.Received().latencies, 0.99);
    }
    ApplyTunables(false);
  }
}

void BM_Ours_QueueToDelivery_Wake(benchmark::State& state) {
  RunQueueToDelivery(state, true);
}

void BM_Ours_QueueToDelivery_NoWake(benchmark::State& state) {
  RunQueueToDelivery(state, false);
}

void BM_Ours_IdleWakeupsPerSecond(benchmark::State& state) {
  for (auto _ : state) {
    const Ref<NetPeerUDP> peer = StartPeer(PeerOptions{}, 1);
    const uint64_t before = peer->GetFigures().passes;
    const double cpuStart = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    state.counters["wakeups_per_s"] = static_cast<double>(peer->GetFigures().passes - before) / 2.0;
    state.counters["cpu_us_per_s"] = (ProcessCpuSeconds() - cpuStart) * 1e6 / 2.0;
    peer->Close();
  }
}

// One server peer sending to `clients` peers, one channel each, as a server
// fans its updates out to its players.
void BM_Ours_ServerFanOut(benchmark::State& state) {
  constexpr uint64_t kChannelWindow = 32;
  const auto clients = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    ApplyTunables(true);
    {
      const Ref<NetPeerUDP> server = StartPeer(PeerOptions{}, 1);
      std::vector<Ref<NetPeerUDP>> peers;
      std::vector<Ref<NetChannelBasic>> outs;
      std::vector<Ref<NetChannelBasic>> ins;
      std::vector<std::unique_ptr<Deliveries>> received;
      std::vector<std::unique_ptr<TimedContext>> contexts;
      for (size_t n = 0; n < clients; ++n) {
        peers.push_back(StartPeer(PeerOptions{}, static_cast<uint32_t>(n + 2)));
        received.push_back(std::make_unique<Deliveries>());
        contexts.push_back(
            std::make_unique<TimedContext>(TimedContext{received.back().get(), false}));
        ins.push_back(Ref<NetChannelBasic>(new NetChannelBasic(false)));
        ins.back()->SetReceiveHandler(&OnDelivered, contexts.back().get());
        ins.back()->Open(peers.back().Get(), NetAddress::Loopback(server->GetPort()));
        outs.push_back(Ref<NetChannelBasic>(new NetChannelBasic(false)));
        outs.back()->Open(server.Get(), NetAddress::Loopback(peers.back()->GetPort()));
      }
      std::vector<uint64_t> sent(clients, 0);
      const double cpuStart = ProcessCpuSeconds();
      const auto start = Clock::now();
      const auto end = start + std::chrono::seconds(5);
      while (Clock::now() < end) {
        bool any = false;
        for (size_t n = 0; n < clients; ++n) {
          if (sent[n] - received[n]->count.load(std::memory_order_acquire) >= kChannelWindow) {
            continue;
          }
          const Ref<NetMessage> message =
              GlobalNetMessagePool().newMessage(kMessageSize, outs[n].Get());
          uint8_t body[kMessageSize] = {};
          message->setData(body, sizeof body);
          message->SetFlags(0, net_flags::kGuaranteed);
          if (outs[n]->Enqueue(*message, false)) ++sent[n];
          any = true;
        }
        if (!any) std::this_thread::yield();
      }
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      uint64_t delivered = 0;
      for (const auto& deliveries : received) delivered += deliveries->count.load();
      ReportRate(state, delivered, seconds, ProcessCpuSeconds() - cpuStart);
      for (auto& channel : outs) channel->Close();
      for (auto& channel : ins) channel->Close();
      for (auto& peer : peers) peer->Close();
      server->Close();
    }
    ApplyTunables(false);
  }
}

// ----- ENet -----

struct EnetPair {
  ENetHost* server = nullptr;
  ENetHost* client = nullptr;
  ENetPeer* toServer = nullptr;
};

// Each host is serviced by one thread: each thread draws its own seeded
// sequence.
bool LostOnReceive() {
  thread_local std::mt19937 random(kLossSeed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  return uniform(random) < kLatencyLoss;
}

int DropOnReceive(ENetHost*, ENetEvent*) {
  return LostOnReceive() ? 1 : 0;
}

// A receiving host's share of a simulated round trip, through ENet's
// intercept: what arrives (and is not lost) is taken away and held for the
// delay, then sent again from the sender's own socket, so that it arrives
// with its true source; the intercept lets that copy through.
class EnetDelayLine {
 public:
  EnetDelayLine(uint64_t delayNs, ENetSocket senderSocket, ENetAddress receiver)
      : delayNs_(delayNs), senderSocket_(senderSocket), receiver_(receiver) {}

  // The intercept, on the receiving host's thread.
  int Intercept(ENetHost* host) {
    const uint8_t* data = host->receivedData;
    const size_t size = host->receivedDataLength;
    if (!released_.empty() && released_.front().size() == size &&
        std::memcmp(released_.front().data(), data, size) == 0) {
      released_.erase(released_.begin());
      return 0;
    }
    if (LostOnReceive()) return 1;
    held_.push_back({NowNanoseconds() + delayNs_, std::vector<uint8_t>(data, data + size)});
    return 1;
  }
  // Sends what is due again; on the receiving host's thread.
  void Release() {
    const uint64_t now = NowNanoseconds();
    while (!held_.empty() && held_.front().due <= now) {
      ENetBuffer buffer;
      buffer.data = held_.front().bytes.data();
      buffer.dataLength = held_.front().bytes.size();
      released_.push_back(std::move(held_.front().bytes));
      held_.erase(held_.begin());
      enet_socket_send(senderSocket_, &receiver_, &buffer, 1);
    }
  }

 private:
  struct Held {
    uint64_t due;
    std::vector<uint8_t> bytes;
  };
  const uint64_t delayNs_;
  const ENetSocket senderSocket_;
  const ENetAddress receiver_;
  std::vector<Held> held_;
  std::vector<std::vector<uint8_t>> released_;
};

EnetDelayLine* gServerDelay = nullptr;
EnetDelayLine* gClientDelay = nullptr;

int DelayServerReceive(ENetHost* host, ENetEvent*) {
  return gServerDelay->Intercept(host);
}
int DelayClientReceive(ENetHost* host, ENetEvent*) {
  return gClientDelay->Intercept(host);
}

void ReleaseDelayed(ENetHost* host) {
  if (host->intercept == &DelayServerReceive) gServerDelay->Release();
  if (host->intercept == &DelayClientReceive) gClientDelay->Release();
}

EnetPair ConnectEnet(bool lossy) {
  EnetPair pair;
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = 0;
  pair.server = enet_host_create(&address, 1, 1, 0, 0);
  ENetAddress bound{};
  bound.host = address.host;
  bound.port = pair.server->address.port;
  pair.client = enet_host_create(nullptr, 1, 1, 0, 0);
  if (lossy) {
    pair.server->intercept = &DropOnReceive;
    pair.client->intercept = &DropOnReceive;
  }
  pair.toServer = enet_host_connect(pair.client, &bound, 1, 0);
  bool connected = false;
  while (!connected) {
    ENetEvent event;
    enet_host_service(pair.server, &event, 1);
    if (enet_host_service(pair.client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
      connected = true;
    }
  }
  return pair;
}

void CloseEnet(EnetPair& pair) {
  enet_host_destroy(pair.client);
  enet_host_destroy(pair.server);
}

// Services the server host on a thread of its own, counting deliveries.
class EnetServerThread {
 public:
  EnetServerThread(ENetHost* host, Deliveries& deliveries, bool timed)
      : thread_([this, host, &deliveries, timed] {
          ENetEvent event;
          while (!stop_.load(std::memory_order_acquire)) {
            ReleaseDelayed(host);
            if (enet_host_service(host, &event, 1) <= 0) continue;
            do {
              if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                deliveries.Deliver(event.packet->data, event.packet->dataLength, timed);
                enet_packet_destroy(event.packet);
              }
            } while (enet_host_check_events(host, &event) > 0);
          }
        }) {}
  ~EnetServerThread() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void SendEnet(ENetPeer* peer) {
  uint8_t body[kMessageSize] = {};
  const uint64_t now = NowNanoseconds();
  std::memcpy(body, &now, sizeof now);
  enet_peer_send(peer, 0, enet_packet_create(body, sizeof body, ENET_PACKET_FLAG_RELIABLE));
}

void ServiceClient(ENetHost* client, uint32_t timeoutMs) {
  ReleaseDelayed(client);
  ENetEvent event;
  while (enet_host_service(client, &event, timeoutMs) > 0) {
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    timeoutMs = 0;
  }
}

void BM_Enet_Throughput32(benchmark::State& state) {
  enet_initialize();
  for (auto _ : state) {
    EnetPair pair = ConnectEnet(false);
    Deliveries received;
    {
      EnetServerThread server(pair.server, received, false);
      const double cpuStart = ProcessCpuSeconds();
      const auto start = Clock::now();
      const auto end = start + kThroughputRun;
      uint64_t sent = 0;
      while (Clock::now() < end) {
        while (sent - received.count.load(std::memory_order_acquire) < kWindow) {
          SendEnet(pair.toServer);
          ++sent;
        }
        ServiceClient(pair.client, 1);
      }
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      ReportRate(state, received.count.load(), seconds, ProcessCpuSeconds() - cpuStart);
    }
    CloseEnet(pair);
  }
  enet_deinitialize();
}

// As ours; the round trip's halves held back by each host's intercept,
// once the connection is made.
void BM_Enet_Latency100PerSecondLoss5(benchmark::State& state) {
  enet_initialize();
  for (auto _ : state) {
    EnetPair pair = ConnectEnet(true);
    const uint64_t halfTripNs = static_cast<uint64_t>(state.range(0)) * 500000;
    std::unique_ptr<EnetDelayLine> serverDelay;
    std::unique_ptr<EnetDelayLine> clientDelay;
    if (halfTripNs > 0) {
      ENetAddress serverAddress{};
      ENetAddress clientAddress{};
      enet_socket_get_address(pair.server->socket, &serverAddress);
      enet_socket_get_address(pair.client->socket, &clientAddress);
      enet_address_set_host(&serverAddress, "127.0.0.1");
      enet_address_set_host(&clientAddress, "127.0.0.1");
      serverDelay = std::make_unique<EnetDelayLine>(halfTripNs, pair.client->socket, serverAddress);
      clientDelay = std::make_unique<EnetDelayLine>(halfTripNs, pair.server->socket, clientAddress);
      gServerDelay = serverDelay.get();
      gClientDelay = clientDelay.get();
      pair.server->intercept = &DelayServerReceive;
      pair.client->intercept = &DelayClientReceive;
    }
    Deliveries received;
    {
      EnetServerThread server(pair.server, received, true);
      const auto start = Clock::now();
      for (int n = 0; Clock::now() < start + kLatencyRun + std::chrono::seconds(3); ++n) {
        if (Clock::now() < start + kLatencyRun) SendEnet(pair.toServer);
        const auto next = start + std::chrono::milliseconds(10 * (n + 1));
        while (Clock::now() < next) ServiceClient(pair.client, 1);
      }
    }
    std::lock_guard guard(received.lock);
    state.counters["p50_us"] = Percentile(received.latencies, 0.5);
    state.counters["p99_us"] = Percentile(received.latencies, 0.99);
    state.counters["delivered"] = static_cast<double>(received.latencies.size());
    CloseEnet(pair);
    gServerDelay = nullptr;
    gClientDelay = nullptr;
  }
  enet_deinitialize();
}

// The same fan-out with ENet: one server host with a peer for each client
// host, the client hosts serviced by one thread that waits on all their
// sockets at once.
void BM_Enet_ServerFanOut(benchmark::State& state) {
  constexpr uint64_t kChannelWindow = 32;
  const auto clients = static_cast<size_t>(state.range(0));
  enet_initialize();
  for (auto _ : state) {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* const server = enet_host_create(&address, clients, 1, 0, 0);
    ENetAddress bound{};
    bound.host = address.host;
    bound.port = server->address.port;
    std::vector<ENetHost*> hosts;
    std::vector<ENetPeer*> toClients;
    std::vector<std::unique_ptr<Deliveries>> received;
    for (size_t n = 0; n < clients; ++n) {
      hosts.push_back(enet_host_create(nullptr, 1, 1, 0, 0));
      enet_host_connect(hosts.back(), &bound, 1, 0);
      received.push_back(std::make_unique<Deliveries>());
    }
    ENetEvent event;
    while (toClients.size() < clients) {
      for (ENetHost* host : hosts) enet_host_service(host, &event, 0);
      while (enet_host_service(server, &event, 1) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
          toClients.push_back(event.peer);
        }
      }
    }
    // Each client host's deliveries, by the order of its connection.
    std::vector<size_t> slotOfHost(clients);
    for (size_t n = 0; n < clients; ++n) {
      ENetAddress local{};
      enet_socket_get_address(hosts[n]->socket, &local);
      for (size_t slot = 0; slot < clients; ++slot) {
        if (toClients[slot]->address.port == local.port) slotOfHost[n] = slot;
      }
    }
    std::atomic<bool> stop{false};
    std::thread clientThread([&] {
      std::vector<pollfd> sockets(clients);
      for (size_t n = 0; n < clients; ++n) sockets[n] = {hosts[n]->socket, POLLIN, 0};
      ENetEvent clientEvent;
      while (!stop.load(std::memory_order_acquire)) {
        for (pollfd& socket : sockets) socket.revents = 0;
        if (poll(sockets.data(), sockets.size(), 1) <= 0) {
          // Acknowledgements and pings still leave on time.
          for (ENetHost* host : hosts) enet_host_flush(host);
          continue;
        }
        for (size_t n = 0; n < clients; ++n) {
          if (sockets[n].revents == 0) continue;
          while (enet_host_service(hosts[n], &clientEvent, 0) > 0) {
            if (clientEvent.type != ENET_EVENT_TYPE_RECEIVE) continue;
            received[slotOfHost[n]]->Deliver(clientEvent.packet->data,
                                             clientEvent.packet->dataLength, false);
            enet_packet_destroy(clientEvent.packet);
          }
        }
      }
    });
    std::vector<uint64_t> sent(clients, 0);
    const double cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(5);
    while (Clock::now() < end) {
      for (size_t n = 0; n < clients; ++n) {
        while (sent[n] - received[n]->count.load(std::memory_order_acquire) < kChannelWindow) {
          uint8_t body[kMessageSize] = {};
          enet_peer_send(toClients[n], 0,
                         enet_packet_create(body, sizeof body, ENET_PACKET_FLAG_RELIABLE));
          ++sent[n];
        }
      }
      ServiceClient(server, 1);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    uint64_t delivered = 0;
    for (const auto& deliveries : received) delivered += deliveries->count.load();
    ReportRate(state, delivered, seconds, ProcessCpuSeconds() - cpuStart);
    stop = true;
    clientThread.join();
    for (ENetHost* host : hosts) enet_host_destroy(host);
    enet_host_destroy(server);
  }
  enet_deinitialize();
}

// ----- the ceiling -----

void BM_PlainSendtoRecvfrom(benchmark::State& state) {
  for (auto _ : state) {
    platform::UdpSocket receiver;
    receiver.Open();
    receiver.Bind(0x7F000001, 0);
    receiver.SetReceiveBufferSize(1 << 20);
    uint32_t ip = 0;
    uint16_t port = 0;
    receiver.LocalAddress(ip, port);
    platform::UdpSocket sender;
    sender.Open();
    sender.Bind(0x7F000001, 0);
    Deliveries received;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      uint8_t buffer[2048];
      size_t size = 0;
      uint32_t fromIp = 0;
      uint16_t fromPort = 0;
      while (!stop.load(std::memory_order_acquire)) {
        if (receiver.ReceiveFrom(buffer, sizeof buffer, 1000, size, fromIp, fromPort).status ==
            platform::UdpStatus::kOk) {
          received.Deliver(buffer, size, false);
        }
      }
    });
    const double cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    const auto end = start + kThroughputRun;
    uint64_t sent = 0;
    uint8_t datagram[kDatagramHeaderSize + kMessageSize] = {};
    while (Clock::now() < end) {
      const uint64_t done = received.count.load(std::memory_order_acquire);
      if (sent - done >= kWindow) {
        // Datagrams the kernel dropped never arrive: do not wait for them.
        received.count.wait(done, std::memory_order_acquire);
        continue;
      }
      if (sender.SendTo(datagram, sizeof datagram, ip, port).status == platform::UdpStatus::kOk) {
        ++sent;
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ReportRate(state, received.count.load(), seconds, ProcessCpuSeconds() - cpuStart);
    stop = true;
    reader.join();
  }
}

// The kernel's own cost per datagram when system calls carry batches: the
// sender hands over `batch` datagrams per sendmmsg, the reader takes up to
// as many per recvmmsg. A batch of 3 is what one listener pass moves each
// way; 8 is the most one system call of ours carries.
void BM_PlainBatchedSendRecv(benchmark::State& state) {
  const auto batch = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    platform::UdpSocket receiver;
    receiver.Open();
    receiver.Bind(0x7F000001, 0);
    receiver.SetReceiveBufferSize(1 << 20);
    uint32_t ip = 0;
    uint16_t port = 0;
    receiver.LocalAddress(ip, port);
    platform::UdpSocket sender;
    sender.Open();
    sender.Bind(0x7F000001, 0);
    Deliveries received;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      std::vector<uint8_t> buffers(platform::UdpSocket::kMaxBatch * 2048);
      platform::UdpDatagram datagrams[platform::UdpSocket::kMaxBatch];
      while (!stop.load(std::memory_order_acquire)) {
        for (size_t n = 0; n < batch; ++n) datagrams[n].buffer = buffers.data() + n * 2048;
        size_t count = 0;
        if (receiver.ReceiveBatch(datagrams, batch, 2048, 1000, count).status !=
            platform::UdpStatus::kOk) {
          continue;
        }
        for (size_t n = 0; n < count; ++n) {
          received.Deliver(static_cast<const uint8_t*>(datagrams[n].buffer), datagrams[n].size,
                           false);
        }
      }
    });
    uint8_t datagram[kDatagramHeaderSize + kMessageSize] = {};
    platform::UdpOutgoing outgoing[platform::UdpSocket::kMaxBatch];
    for (size_t n = 0; n < batch; ++n) outgoing[n] = {datagram, sizeof datagram, ip, port};
    const double cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    const auto end = start + kThroughputRun;
    uint64_t sent = 0;
    while (Clock::now() < end) {
      const uint64_t done = received.count.load(std::memory_order_acquire);
      if (sent - done + batch > kWindow) {
        received.count.wait(done, std::memory_order_acquire);
        continue;
      }
      size_t left = 0;
      sender.SendBatch(outgoing, batch, left);
      sent += left;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ReportRate(state, received.count.load(), seconds, ProcessCpuSeconds() - cpuStart);
    stop = true;
    reader.join();
  }
}

}  // namespace

BENCHMARK(BM_Ours_Throughput32)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Enet_Throughput32)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PlainSendtoRecvfrom)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_Throughput32_DefaultTunables)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
namespace {

// Loopback as it is, then the simulated round trips in milliseconds.
void RoundTrips(benchmark::internal::Benchmark* run) {
  for (const int milliseconds : {0, 20, 50, 100}) run->Arg(milliseconds);
  run->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
}

}  // namespace

BENCHMARK(BM_Ours_Latency100PerSecondLoss5)->Apply(RoundTrips);
BENCHMARK(BM_Enet_Latency100PerSecondLoss5)->Apply(RoundTrips);
BENCHMARK(BM_Ours_QueueToDelivery_Wake)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_QueueToDelivery_NoWake)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_ServerFanOut)
    ->Arg(64)
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_Enet_ServerFanOut)
    ->Arg(64)
    ->Arg(256)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PlainBatchedSendRecv)
    ->Arg(3)
    ->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_IdleWakeupsPerSecond)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
