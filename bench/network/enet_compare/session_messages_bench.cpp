// User messages through the sessions beside ENet's reliable packets and
// the standard library:
// - small messages end to end on loopback (encode, session client, UDP,
//   session server, frame decode), messages a second and CPU per message,
//   beside ENet reliable packets carrying the same encoded bytes;
// - one 1 MiB message with the default and with raised tunables, beside
//   one ENet reliable packet of 1 MiB;
// - joining the parts of a split message, beside appending the same bytes
//   to a std::vector;
// - ProcessUserMessages collecting queued messages, beside popping a
//   locked std::deque;
// - inserting into the received queue against its backlog, beside a
//   std::multimap keyed by serial;
// - p50 and p99 latency of one stamped Chat frame every 10 ms under 5 %
//   loss on receive at both ends, beside ENet with the same loss.

#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "network/formats/framing.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/system/chat_messages.h"
#include "network/transport/datagram.h"
#include "network/transport/impaired_socket.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/session/join_record.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session/received_queue.h"
#include "network/transport/session/session_send.h"
#include "network/transport/session_transport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBurst = 1000;
constexpr uint32_t kPartSize = 1348;
constexpr size_t kMebibyte = size_t{1} << 20;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// One Chat frame as the framing writes it, with the identity trailer.
std::vector<uint8_t> ChatFrame() {
  RegisterNetworkFormats();
  NetworkMessageRef message = CreateNetworkMessage(NetworkMessageChat::kType);
  auto& chat = static_cast<NetworkChatRecord&>(*message);
  chat.channel = 1;
  chat.name = "bench";
  chat.text = "the quick brown fox";
  NetworkMessageWriter writer;
  writer.WriteVarUInt(NetworkMessageChat::kType);
  writer.WriteInt(1000, NetworkCompression::None);
  EncodeMessage(writer, *message, *GetNetworkMessageFormat(NetworkMessageChat::kType));
  std::vector<uint8_t> frame(writer.Data(), writer.Data() + writer.Size());
  frame.resize(frame.size() + 4, 0);
  return frame;
}

class CountingSink final : public FrameMessageSink {
 public:
  bool OnContainer(int32_t) override { return true; }
  const NetworkMessageFormat* FormatFor(int32_t type) override {
    return GetNetworkMessageFormat(type);
  }
  bool OnFrameMessage(int32_t, NetworkMessage&, int32_t) override {
    ++messages;
    return true;
  }
  void OnDecodeFailure(int32_t, NetworkDecodeFailure) override {}
  int64_t messages = 0;
};

// Chat messages packed as the network manager's queue flush packs them:
// one type-3 aggregate per datagram, as many messages as fit after the
// link headers and the 4-byte trailer. Answers the frame and its count.
std::pair<std::vector<uint8_t>, int> ChatAggregate() {
  RegisterNetworkFormats();
  NetworkMessageRef message = CreateNetworkMessage(NetworkMessageChat::kType);
  auto& chat = static_cast<NetworkChatRecord&>(*message);
  chat.channel = 1;
  chat.name = "bench";
  chat.text = "the quick brown fox";
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(NetworkMessageChat::kType);
  const int32_t limit = NetTunables().maxPacketSize - kFrameLinkHeaders - 4;
  NetworkMessageWriter one;
  one.WriteVarUInt(NetworkMessageChat::kType);
  one.WriteInt(1000, NetworkCompression::None);
  EncodeMessage(one, *message, format);
  // The count is one byte while below 128; the header is type, time, count.
  const int count = std::min(127, (limit - 6) / one.Size());
  NetworkMessageWriter writer;
  writer.WriteVarUInt(kAggregateFrameType);
  writer.WriteInt(1000, NetworkCompression::None);
  writer.WriteVarUInt(static_cast<uint32_t>(count));
  for (int n = 0; n < count; ++n) writer.AppendRaw(one.Data(), one.Size());
  std::vector<uint8_t> frame(writer.Data(), writer.Data() + writer.Size());
  frame.resize(frame.size() + 4, 0);
  return {frame, count};
}

// Decodes one received buffer as the network manager would.
void Decode(FramingReader& reader, CountingSink& sink, const uint8_t* data, uint32_t size) {
  if (size > 4) reader.ReadFrame(std::span(data, size - 4), sink);
}

// A session server and one connected client on loopback, with the
// process's tunables set for the run.
class LoopbackPair {
 public:
  // `loss` above 0 drops that share of the datagrams each end receives,
  // seeded per socket.
  explicit LoopbackPair(const NetTransportConfig& tunables, double loss = 0)
      : saved_(NetTunables()) {
    NetTransportConfig::Apply(tunables);
    if (loss > 0) {
      SetSessionFactoryMaker([loss] {
        return Ref<PeerChannelFactory>(new PeerChannelFactoryUDP(
            [loss] {
              static uint32_t seed = 5;
              LinkSettings link;
              link.lossRate = loss;
              return std::unique_ptr<DatagramSocket>(std::make_unique<ImpairedSocket>(
                  PeerChannelFactoryUDP::MakeSystemSocket(), SystemNetClock(), link, seed++));
            },
            SystemNetClock(), true));
      });
    }
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    options.configuredPort = static_cast<uint16_t>(43000 + (::getpid() % 500) * 24);
    SetSessionTransportOptions(options);
    server_ = std::make_unique<NetServer>();
    NetServerSettings settings;
    settings.sessionName = "bench";
    settings.maxPlayers = 8;
    settings.versions = {62, 62, 0, 0, ""};
    server_->Init(settings);
    client_ = std::make_unique<NetClient>();
    NetClientLogin login;
    login.versions = {62, 62, 0, 0, ""};
    uint16_t port = static_cast<uint16_t>(server_->GetPort());
    connected_ = client_->Connect("", port, login) == login_result::kAccepted;
    server_->ProcessSystemMessages({}, {});
  }
  ~LoopbackPair() {
    client_.reset();
    server_.reset();
    ShutdownSessionTransport();
    SetSessionFactoryMaker({});
    NetTransportConfig::Apply(saved_);
  }
  bool Connected() const { return connected_; }
  NetServer& Server() { return *server_; }
  NetClient& Client() { return *client_; }

 private:
  NetTransportConfig saved_;
  std::unique_ptr<NetServer> server_;
  std::unique_ptr<NetClient> client_;
  bool connected_ = false;
};

NetTransportConfig Raised() {
  NetTransportConfig tunables = NetTunables();
  tunables.initBandwidth = 200000000;
  tunables.maxBandwidth = 500000000;
  tunables.rcvBufSize = 8 << 20;
  return tunables;
}

// An ENet server host and one connected client, the server serviced by the
// caller.
// Each ENet host drops this share of what it receives when the pair is
// lossy; the same seeded sequence as our sockets draw from.
constexpr double kLatencyLoss = 0.05;
int DropOnReceive(ENetHost*, ENetEvent*) {
  static std::mt19937 random(5);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  return uniform(random) < kLatencyLoss ? 1 : 0;
}

class EnetPair {
 public:
  explicit EnetPair(bool lossy = false) {
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    server_ = enet_host_create(&address, 4, 1, 0, 0);
    client_ = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetAddress bound{};
    bound.host = address.host;
    bound.port = server_->address.port;
    if (lossy) {
      server_->intercept = &DropOnReceive;
      client_->intercept = &DropOnReceive;
    }
    peer_ = enet_host_connect(client_, &bound, 1, 0);
    bool up = false;
    for (int n = 0; n < 2000 && !up; ++n) {
      ENetEvent event;
      enet_host_service(server_, &event, 0);
      up = enet_host_service(client_, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    }
  }
  ~EnetPair() {
    enet_peer_disconnect_now(peer_, 0);
    enet_host_destroy(client_);
    enet_host_destroy(server_);
    enet_deinitialize();
  }
  void Send(const uint8_t* data, size_t size) {
    enet_peer_send(peer_, 0, enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE));
  }
  // Services both hosts once; the packets that reached the server, each
  // decoded.
  int64_t ReceiveReady(FramingReader& reader, CountingSink& sink) {
    ENetEvent event;
    enet_host_service(client_, &event, 0);
    int64_t got = 0;
    while (enet_host_service(server_, &event, 0) > 0) {
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      Decode(reader, sink, event.packet->data, static_cast<uint32_t>(event.packet->dataLength));
      enet_packet_destroy(event.packet);
      ++got;
    }
    return got;
  }
  // Services both hosts once; each packet that reached the server goes to
  // `arrived`.
  template <class Arrived>
  int64_t ReceiveReady(Arrived arrived) {
    ENetEvent event;
    enet_host_service(client_, &event, 0);
    int64_t got = 0;
    while (enet_host_service(server_, &event, 0) > 0) {
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      arrived(event.packet->data, static_cast<uint32_t>(event.packet->dataLength));
      enet_packet_destroy(event.packet);
      ++got;
    }
    return got;
  }
  bool Receive(int count, FramingReader& reader, CountingSink& sink, double limit) {
    const Clock::time_point start = Clock::now();
    int64_t got = 0;
    while (got < count && SecondsSince(start) < limit) got += ReceiveReady(reader, sink);
    return got == count;
  }

 private:
  ENetHost* server_ = nullptr;
  ENetHost* client_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

// Bursts of kBurst Chat frames: `send` queues one, `receive` decodes what
// has arrived into the sink and answers how many; the rate and the
// process's CPU per message are reported.
template <class Send, class Receive>
void RunSmallBursts(benchmark::State& state, Send send, Receive receive) {
  const std::vector<uint8_t> frame = ChatFrame();
  const FrameTimeList times;
  FramingReader reader(times);
  CountingSink sink;
  int64_t total = 0;
  double seconds = 0;
  const double cpuStart = CpuSeconds();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int n = 0; n < kBurst; ++n) send(frame);
    int64_t got = 0;
    while (got < kBurst && SecondsSince(start) < 30) {
      const int64_t arrived = receive(reader, sink);
      got += arrived;
      // Both sides give the core back when nothing arrived, so that our
      // listener threads are not held off the queue lock by the poll.
      if (arrived == 0) std::this_thread::yield();
    }
    const double burst = SecondsSince(start);
    state.SetIterationTime(burst);
    seconds += burst;
    total += got;
    if (got < kBurst) state.SkipWithError("messages lost");
  }
  state.counters["msgs_per_s"] = static_cast<double>(total) / seconds;
  state.counters["cpu_us_per_msg"] = (CpuSeconds() - cpuStart) * 1e6 / static_cast<double>(total);
}

void BM_Ours_SmallMessages(benchmark::State& state) {
  LoopbackPair pair(state.range(0) != 0 ? Raised() : NetTunables());
  if (!pair.Connected()) {
    state.SkipWithError("no session");
    return;
  }
  RunSmallBursts(
      state,
      [&](const std::vector<uint8_t>& frame) {
        pair.Client().SendMsg(frame.data(), static_cast<int32_t>(frame.size()), nullptr,
                              session_send_flag::kGuaranteed);
      },
      [&](FramingReader& reader, CountingSink& sink) {
        int64_t got = 0;
        pair.Server().ProcessUserMessages([&](int32_t, const uint8_t* data, uint32_t size) {
          Decode(reader, sink, data, size);
          ++got;
        });
        return got;
      });
}

// The same messages packed into aggregates by the sender, as the network
// manager's flush sends them; counted per message after decoding.
void BM_Ours_AggregatedMessages(benchmark::State& state) {
  LoopbackPair pair(state.range(0) != 0 ? Raised() : NetTunables());
  if (!pair.Connected()) {
    state.SkipWithError("no session");
    return;
  }
  const auto [frame, perFrame] = ChatAggregate();
  const FrameTimeList times;
  FramingReader reader(times);
  CountingSink sink;
  const int frames = (kBurst + perFrame - 1) / perFrame;
  const int64_t burst = int64_t{frames} * perFrame;
  int64_t total = 0;
  double seconds = 0;
  const double cpuStart = CpuSeconds();
  for (auto _ : state) {
    const int64_t before = sink.messages;
    const Clock::time_point start = Clock::now();
    for (int n = 0; n < frames; ++n)
      pair.Client().SendMsg(frame.data(), static_cast<int32_t>(frame.size()), nullptr,
                            session_send_flag::kGuaranteed);
    while (sink.messages - before < burst && SecondsSince(start) < 30) {
      const int64_t seen = sink.messages;
      pair.Server().ProcessUserMessages(
          [&](int32_t, const uint8_t* data, uint32_t size) { Decode(reader, sink, data, size); });
      // A loop that finds nothing gives the listeners the core back, as a
      // server's frame would, instead of contending for the queue lock.
      if (sink.messages == seen) std::this_thread::yield();
    }
    const double elapsed = SecondsSince(start);
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    total += sink.messages - before;
    if (sink.messages - before < burst) state.SkipWithError("messages lost");
  }
  state.counters["per_datagram"] = perFrame;
  state.counters["msgs_per_s"] = static_cast<double>(total) / seconds;
  state.counters["cpu_us_per_msg"] = (CpuSeconds() - cpuStart) * 1e6 / static_cast<double>(total);
}

void BM_Enet_SmallMessages(benchmark::State& state) {
  EnetPair pair;
  RunSmallBursts(
      state, [&](const std::vector<uint8_t>& frame) { pair.Send(frame.data(), frame.size()); },
      [&](FramingReader& reader, CountingSink& sink) { return pair.ReceiveReady(reader, sink); });
}

// One Chat frame every 10 ms for 5 s behind an 8-byte send time; the
// receiver reads the time and decodes the frame after it.
constexpr auto kLatencyRun = std::chrono::seconds(5);
constexpr auto kLatencyDrain = std::chrono::seconds(3);

std::vector<uint8_t> StampedFrame(const std::vector<uint8_t>& frame) {
  std::vector<uint8_t> stamped(sizeof(int64_t) + frame.size());
  const int64_t now = Clock::now().time_since_epoch().count();
  std::memcpy(stamped.data(), &now, sizeof now);
  std::memcpy(stamped.data() + sizeof now, frame.data(), frame.size());
  return stamped;
}

struct LatencyRecord {
  std::vector<double> microseconds;
  void Arrived(FramingReader& reader, CountingSink& sink, const uint8_t* data, uint32_t size) {
    if (size <= sizeof(int64_t)) return;
    int64_t sent = 0;
    std::memcpy(&sent, data, sizeof sent);
    const auto elapsed = Clock::now().time_since_epoch().count() - sent;
    microseconds.push_back(
        std::chrono::duration<double, std::micro>(Clock::duration(elapsed)).count());
    Decode(reader, sink, data + sizeof sent, size - static_cast<uint32_t>(sizeof sent));
  }
  void Report(benchmark::State& state) {
    std::sort(microseconds.begin(), microseconds.end());
    const auto at = [&](double share) {
      return microseconds.empty()
                 ? 0.0
                 : microseconds[std::min(microseconds.size() - 1,
                                         static_cast<size_t>(share * microseconds.size()))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["delivered"] = static_cast<double>(microseconds.size());
  }
};

// Sends on schedule and polls between sends until the run and its drain
// are over.
template <class Send, class Poll>
void RunLatency(Send send, Poll poll) {
  const Clock::time_point start = Clock::now();
  for (int n = 0; Clock::now() < start + kLatencyRun + kLatencyDrain; ++n) {
    if (Clock::now() < start + kLatencyRun) send();
    const Clock::time_point next = start + std::chrono::milliseconds(10 * (n + 1));
    while (Clock::now() < next) {
      if (poll() == 0) std::this_thread::yield();
    }
  }
}

void BM_Ours_Latency100PerSecondLoss5(benchmark::State& state) {
  for (auto _ : state) {
    LoopbackPair pair(Raised(), kLatencyLoss);
    if (!pair.Connected()) {
      state.SkipWithError("no session");
      return;
    }
    const std::vector<uint8_t> frame = ChatFrame();
    const FrameTimeList times;
    FramingReader reader(times);
    CountingSink sink;
    LatencyRecord record;
    RunLatency(
        [&] {
          const std::vector<uint8_t> stamped = StampedFrame(frame);
          pair.Client().SendMsg(stamped.data(), static_cast<int32_t>(stamped.size()), nullptr,
                                session_send_flag::kGuaranteed);
        },
        [&] {
          int got = 0;
          pair.Server().ProcessUserMessages([&](int32_t, const uint8_t* data, uint32_t size) {
            record.Arrived(reader, sink, data, size);
            ++got;
          });
          return got;
        });
    record.Report(state);
  }
}

void BM_Enet_Latency100PerSecondLoss5(benchmark::State& state) {
  for (auto _ : state) {
    EnetPair pair(true);
    const std::vector<uint8_t> frame = ChatFrame();
    const FrameTimeList times;
    FramingReader reader(times);
    CountingSink sink;
    LatencyRecord record;
    RunLatency(
        [&] {
          const std::vector<uint8_t> stamped = StampedFrame(frame);
          pair.Send(stamped.data(), stamped.size());
        },
        [&] {
          return static_cast<int>(pair.ReceiveReady([&](const uint8_t* data, uint32_t size) {
            record.Arrived(reader, sink, data, size);
          }));
        });
    record.Report(state);
  }
}

void BM_Ours_MebibyteTransfer(benchmark::State& state) {
  LoopbackPair pair(state.range(0) != 0 ? Raised() : NetTunables());
  if (!pair.Connected()) {
    state.SkipWithError("no session");
    return;
  }
  std::vector<uint8_t> data(kMebibyte, 0x5A);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    pair.Client().SendMsg(data.data(), static_cast<int32_t>(data.size()), nullptr,
                          session_send_flag::kGuaranteed);
    size_t got = 0;
    while (got == 0 && SecondsSince(start) < 120) {
      pair.Server().ProcessUserMessages(
          [&](int32_t, const uint8_t*, uint32_t size) { got = size; });
      if (got == 0) std::this_thread::yield();
    }
    state.SetIterationTime(SecondsSince(start));
    if (got != kMebibyte) state.SkipWithError("transfer incomplete");
  }
}

void BM_Enet_MebibyteTransfer(benchmark::State& state) {
  EnetPair pair;
  std::vector<uint8_t> data(kMebibyte, 0x5A);
  const FrameTimeList times;
  FramingReader reader(times);
  CountingSink sink;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    pair.Send(data.data(), data.size());
    if (!pair.Receive(1, reader, sink, 120)) state.SkipWithError("transfer incomplete");
    state.SetIterationTime(SecondsSince(start));
  }
}

std::vector<Ref<NetMessage>> Parts(int count) {
  std::vector<Ref<NetMessage>> parts;
  std::vector<uint8_t> body(kPartSize, 0x33);
  for (int n = 0; n < count; ++n) {
    Ref<NetMessage> part = GlobalNetMessagePool().newMessage(kPartSize, nullptr);
    part->setData(body.data(), kPartSize);
    part->SetRawFlags(static_cast<uint16_t>(0x8020 | (n + 1 == count ? 0x0010 : 0)));
    parts.push_back(part);
  }
  return parts;
}

void BM_Ours_JoinParts(benchmark::State& state) {
  const std::vector<Ref<NetMessage>> parts = Parts(static_cast<int>(state.range(0)));
  JoinRecord record;
  const JoinLimits limits;
  for (auto _ : state) {
    Ref<NetMessage> joined;
    for (const Ref<NetMessage>& part : parts) {
      JoinOutcome outcome = record.Add(*part, limits);
      if (outcome.joined) joined = std::move(outcome.joined);
    }
    if (!joined) {
      state.SkipWithError("not joined");
      break;
    }
    benchmark::DoNotOptimize(joined->GetData());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * kPartSize);
}

void BM_Std_AppendParts(benchmark::State& state) {
  const std::vector<Ref<NetMessage>> parts = Parts(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<Ref<NetMessage>> held;
    size_t total = 0;
    for (const Ref<NetMessage>& part : parts) {
      held.push_back(part);
      total += part->GetDataSize();
    }
    std::vector<uint8_t> joined;
    joined.reserve(total);
    for (const Ref<NetMessage>& part : held)
      joined.insert(joined.end(), part->GetData(), part->GetData() + part->GetDataSize());
    benchmark::DoNotOptimize(joined.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * kPartSize);
}

std::vector<Ref<NetMessage>> Messages(int count) {
  std::vector<Ref<NetMessage>> messages;
  for (int n = 0; n < count; ++n) {
    Ref<NetMessage> message = GlobalNetMessagePool().newMessage(32, nullptr);
    message->SetDataSize(32);
    message->SetSerial(static_cast<uint32_t>(n + 1));
    messages.push_back(message);
  }
  return messages;
}

// Queue insertion with `backlog` messages waiting: the new message arrives
// one serial early (it goes in front of the last one), the head leaves.
void BM_Ours_ReceivedQueueInsert(benchmark::State& state) {
  const auto backlog = static_cast<int>(state.range(0));
  std::vector<Ref<NetMessage>> pool = Messages(backlog + 1);
  ReceivedQueue queue;
  uint32_t serial = 1;
  for (int n = 0; n < backlog; ++n, serial += 2) {
    pool[static_cast<size_t>(n)]->SetSerial(serial);
    queue.Insert(pool[static_cast<size_t>(n)]);
  }
  for (auto _ : state) {
    Ref<NetMessage> next = queue.PopFront();
    next->SetSerial(serial - 3);
    serial += 2;
    queue.Insert(std::move(next));
  }
}

void BM_Std_MultimapInsert(benchmark::State& state) {
  const auto backlog = static_cast<int>(state.range(0));
  std::vector<Ref<NetMessage>> pool = Messages(backlog + 1);
  std::multimap<uint32_t, Ref<NetMessage>> queue;
  uint32_t serial = 1;
  for (int n = 0; n < backlog; ++n, serial += 2)
    queue.emplace(serial, pool[static_cast<size_t>(n)]);
  for (auto _ : state) {
    Ref<NetMessage> next = std::move(queue.begin()->second);
    queue.erase(queue.begin());
    queue.emplace(serial - 3, std::move(next));
    serial += 2;
  }
}

// Collecting: the queue is refilled outside the timing, then emptied.
void BM_Ours_ProcessUserMessages(benchmark::State& state) {
  LoopbackPair pair(NetTunables());
  if (!pair.Connected()) {
    state.SkipWithError("no session");
    return;
  }
  const int32_t id = pair.Client().GetPlayerId();
  const Ref<NetChannel> channel = pair.Server().GetPlayerChannel(id);
  std::vector<Ref<NetMessage>> messages = Messages(kBurst);
  for (const Ref<NetMessage>& message : messages) message->SetChannel(channel.Get());
  int64_t collected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const Ref<NetMessage>& message : messages) pair.Server().OnChannelMessage(*message);
    state.ResumeTiming();
    pair.Server().ProcessUserMessages(
        [&](int32_t, const uint8_t* data, uint32_t) { collected += data != nullptr; });
  }
  state.SetItemsProcessed(collected);
}

void BM_Std_LockedDequePop(benchmark::State& state) {
  std::vector<Ref<NetMessage>> messages = Messages(kBurst);
  std::mutex lock;
  std::deque<Ref<NetMessage>> queue;
  int64_t collected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const Ref<NetMessage>& message : messages) queue.push_back(message);
    state.ResumeTiming();
    for (;;) {
      Ref<NetMessage> head;
      {
        std::lock_guard guard(lock);
        if (queue.empty()) break;
        head = std::move(queue.front());
        queue.pop_front();
      }
      collected += head->GetData() != nullptr;
    }
  }
  state.SetItemsProcessed(collected);
}

}  // namespace

BENCHMARK(BM_Ours_SmallMessages)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Ours_AggregatedMessages)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Enet_SmallMessages)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Ours_Latency100PerSecondLoss5)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Enet_Latency100PerSecondLoss5)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Ours_MebibyteTransfer)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Enet_MebibyteTransfer)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Ours_JoinParts)->Arg(8)->Arg(64)->Arg(777);
BENCHMARK(BM_Std_AppendParts)->Arg(8)->Arg(64)->Arg(777);
BENCHMARK(BM_Ours_ReceivedQueueInsert)->Arg(16)->Arg(256)->Arg(4000);
BENCHMARK(BM_Std_MultimapInsert)->Arg(16)->Arg(256)->Arg(4000);
BENCHMARK(BM_Ours_ProcessUserMessages);
BENCHMARK(BM_Std_LockedDequePop);
