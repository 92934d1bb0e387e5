// The listener's scheduling pass over many channels (every channel adds
// its queue figures, then each is asked whether it may send), beside the
// cost of one datagram sent on loopback; and how long a channel takes to
// ramp up to the largest bandwidth on an unconstrained simulated link.

#include <benchmark/benchmark.h>

#include <vector>

#include "network/transport/channel_pair_harness.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/posix_udp_socket.h"

namespace {

constexpr uint64_t kClockStart = 100000000;

// One pass as the listener makes it when no channel has anything to send,
// the case in which every channel is asked.
void BM_ListenerSchedulingPass(benchmark::State& state) {
  const auto channels = static_cast<int>(state.range(0));
  ManualNetClock clock(kClockStart);
  LinkSimulator link(clock, LinkSettings{}, 1);
  const Ref<LinkedPeer> peer(new LinkedPeer(link.CreateSocket(), clock));
  std::vector<Ref<NetChannelBasic>> open;
  for (int n = 0; n < channels; ++n) {
    open.emplace_back(new NetChannelBasic(false, clock));
    open.back()->Open(peer.Get(), NetAddress::Loopback(static_cast<uint16_t>(1000 + n)));
  }
  for (auto _ : state) {
    QueueStatsRecord record;
    for (const Ref<NetChannelBasic>& channel : open) channel->CountQueued(record);
    bool any = false;
    for (const Ref<NetChannelBasic>& channel : open) {
      if (channel->PrepareNextSend(&record)) {
        any = true;
        break;
      }
    }
    benchmark::DoNotOptimize(any);
  }
  state.counters["per_channel_ns"] = benchmark::Counter(
      static_cast<double>(channels),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (const Ref<NetChannelBasic>& channel : open) channel->Close();
  peer->Close();
}
BENCHMARK(BM_ListenerSchedulingPass)->Arg(1)->Arg(64)->Arg(512);

// The peer: one 100-byte datagram handed to the system on loopback.
void BM_LoopbackSendto(benchmark::State& state) {
  PosixUdpSocket sender;
  PosixUdpSocket receiver;
  if (sender.Open() != SocketStatus::kOk || receiver.Open() != SocketStatus::kOk ||
      sender.Bind(NetAddress::Loopback(0)) != SocketStatus::kOk ||
      receiver.Bind(NetAddress::Loopback(0)) != SocketStatus::kOk) {
    state.SkipWithError("no loopback sockets");
    return;
  }
  const NetAddress to = receiver.LocalAddress();
  const std::vector<uint8_t> datagram(100, 0x42);
  uint8_t buffer[2048];
  int sent = 0;
  for (auto _ : state) {
    sender.SendTo(datagram.data(), datagram.size(), to);
    if (++sent % 64 == 0) {
      state.PauseTiming();
      ReceivedDatagram from;
      while (receiver.ReceiveFrom(buffer, sizeof buffer, 0, from) == SocketStatus::kOk) {
      }
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_LoopbackSendto);

// Simulated seconds from the start bandwidth (range(0), 0 for the default)
// to "maxBandwidth", with a sender that always has 1,000-byte guaranteed
// messages waiting on a link with 20 ms of delay and no cap.
void BM_RampToMaxBandwidth(benchmark::State& state) {
  const NetTransportConfig defaults;
  NetTransportConfig tunables = defaults;
  if (state.range(0) != 0) tunables.initBandwidth = static_cast<int32_t>(state.range(0));
  NetTransportConfig::Apply(tunables);
  static const std::vector<uint8_t> body(1000, 0x42);
  double seconds = 0;
  for (auto _ : state) {
    ManualNetClock clock(kClockStart);
    ChannelPairHarness::Options options;
    options.link.delay = 20000;
    ChannelPairHarness pair(clock, options);
    uint64_t now = kClockStart;
    while (pair.A().GetBandwidth(nullptr) < static_cast<uint32_t>(tunables.maxBandwidth) &&
           now - kClockStart < 120000000) {
      while (pair.A().GetQueueStats().guaranteedCount < 64) {
        const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(1000, &pair.A());
        message->setData(body.data(), 1000);
        message->SetFlags(0, net_flags::kGuaranteed);
        pair.A().Enqueue(*message, false);
      }
      pair.RunPass(now += 100);
    }
    seconds = static_cast<double>(now - kClockStart) / 1e6;
  }
  state.counters["ramp_seconds"] = seconds;
  NetTransportConfig::Apply(defaults);
}
BENCHMARK(BM_RampToMaxBandwidth)
    ->Arg(0)
    ->Arg(200000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
