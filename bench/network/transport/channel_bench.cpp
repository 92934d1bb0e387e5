// The reliable channel's protocol cost, with no sockets: messages through a
// pair of channels on the simulated link, side by side with a pair that only
// seals, hands over and opens the same datagrams (the ceiling), and the
// goodput of guaranteed messages as the link loses more.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "network/transport/channel_pair_harness.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"

namespace {

constexpr uint32_t kBody = 32;
constexpr int kBatch = 64;
constexpr uint64_t kStart = 100000000;

// Runs passes until `delivered` reaches `expected` (at least `minimum`
// passes); false when the pair stopped delivering.
bool RunUntilDelivered(ChannelPairHarness& pair, uint64_t& now, uint64_t step,
                       const uint64_t& delivered, uint64_t expected, int minimum) {
  for (int pass = 0; pass < minimum || delivered < expected; ++pass) {
    if (pass > 1000000) return false;
    pair.RunPass(now += step);
  }
  return true;
}

void StopWithReason(benchmark::State& state, ChannelPairHarness& pair) {
  const char* reason = pair.A().GetLostReason();
  state.SkipWithError(reason != nullptr ? reason : "messages stopped arriving");
}

uint32_t CountDelivery(NetMessage&, uint32_t state, void* context) {
  ++*static_cast<uint64_t*>(context);
  return state;
}

void Enqueue(NetChannelBasic& channel, int count) {
  static const std::vector<uint8_t> body(kBody, 0x42);
  for (int n = 0; n < count; ++n) {
    const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(kBody, &channel);
    message->setData(body.data(), kBody);
    message->SetFlags(0, net_flags::kGuaranteed);
    channel.Enqueue(*message, false);
  }
}

// Guaranteed 32-byte messages through two channels, no loss, a batch of 64
// every `range(0)` simulated milliseconds: 3 ms is about the largest rate
// the bandwidth control allows a channel (2 MB/s on the wire), 30 ms a busy
// player. The rate matters because every message stays in the sent table
// (and in the message pool's table of handed-out messages) for the outgoing
// window (3 s): the faster rate works on tables ten times larger.
void BM_ChannelPairGuaranteed(benchmark::State& state) {
  // The channel starts at its largest bandwidth: this measures the cost of
  // the protocol, not the pacing's ramp.
  const NetTransportConfig defaults;
  NetTransportConfig unpaced = defaults;
  unpaced.initBandwidth = unpaced.maxBandwidth;
  NetTransportConfig::Apply(unpaced);
  // The listener moves 3 datagrams each way per pass: a batch takes at
  // least 22 passes, spread over the period.
  const auto step = static_cast<uint64_t>(state.range(0)) * 1000 / 32;
  ManualNetClock clock(kStart);
  ChannelPairHarness pair(clock, ChannelPairHarness::Options{});
  uint64_t delivered = 0;
  pair.B().SetReceiveHandler(&CountDelivery, &delivered);
  uint64_t now = kStart;
  uint64_t expected = 0;
  for (auto _ : state) {
    Enqueue(pair.A(), kBatch);
    expected += kBatch;
    if (!RunUntilDelivered(pair, now, step, delivered, expected, 32)) {
      StopWithReason(state, pair);
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(delivered));
  NetTransportConfig::Apply(defaults);
}
BENCHMARK(BM_ChannelPairGuaranteed)->Arg(3)->Arg(30);

// The same datagrams sealed, sent over the same link, received and opened,
// with no channel: what the protocol adds is the difference.
void BM_HandOverPair(benchmark::State& state) {
  ManualNetClock clock(kStart);
  LinkSimulator link(clock, LinkSettings{}, 1);
  const auto a = link.CreateSocket();
  const auto b = link.CreateSocket();
  a->Open();
  b->Open();
  a->Bind(NetAddress::Loopback(0));
  b->Bind(NetAddress::Loopback(0));
  const NetAddress to = b->LocalAddress();
  const DatagramScrambler scrambler;
  std::vector<uint8_t> clear(kDatagramHeaderSize + kBody, 0x42);
  DatagramHeader header;
  header.length = static_cast<uint16_t>(clear.size());
  header.flags = net_flags::kGuaranteed;
  std::vector<uint8_t> wire(clear.size());
  uint8_t received[kMaxReceivedDatagram + 1];
  uint64_t delivered = 0;
  uint32_t serial = 0;
  for (auto _ : state) {
    for (int n = 0; n < kBatch; ++n) {
      header.serial = ++serial;
      header.Encode(clear.data());
      SealDatagram(scrambler, clear.data(), clear.size(), wire.data());
      a->SendTo(wire.data(), wire.size(), to);
    }
    ReceivedDatagram from;
    while (b->ReceiveFrom(received, sizeof received, 0, from) == SocketStatus::kOk) {
      if (OpenDatagram(scrambler, received, from.size) == OpenResult::kOpened) ++delivered;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(delivered));
}
BENCHMARK(BM_HandOverPair);

// A link with 20 ms of delay that loses `percent` of the datagrams.
ChannelPairHarness::Options LossyPath(int64_t percent) {
  ChannelPairHarness::Options options;
  options.link.lossRate = static_cast<double>(percent) / 100.0;
  options.link.delay = 20000;
  return options;
}

// Guaranteed messages through a lossy link with 20 ms of delay; the
// counter is the goodput in simulated time.
void BM_ChannelPairGoodput(benchmark::State& state) {
  ManualNetClock clock(kStart);
  ChannelPairHarness pair(clock, LossyPath(state.range(0)));
  uint64_t delivered = 0;
  pair.B().SetReceiveHandler(&CountDelivery, &delivered);
  uint64_t now = kStart;
  uint64_t expected = 0;
  for (auto _ : state) {
    Enqueue(pair.A(), kBatch);
    expected += kBatch;
    if (!RunUntilDelivered(pair, now, 1000, delivered, expected, 0)) {
      StopWithReason(state, pair);
      break;
    }
  }
  const double seconds = static_cast<double>(now - kStart) / 1e6;
  state.counters["goodput_Bps"] = static_cast<double>(delivered * kBody) / seconds;
  state.SetItemsProcessed(static_cast<int64_t>(delivered));
}
BENCHMARK(BM_ChannelPairGoodput)->Arg(0)->Arg(5)->Arg(20)->Arg(40);

// Goodput of a sender that always has 1,000-byte guaranteed messages
// waiting (64 queued), over range(1) simulated seconds of a link with 20 ms
// of delay that loses range(0) percent of the datagrams in each direction;
// the bandwidth control paces it. Counters: delivered body bytes per
// simulated second, the channel's bandwidth at the end, and whether it
// still counted as alive.
void BM_ChannelPairSaturatedGoodput(benchmark::State& state) {
  constexpr uint32_t kMessage = 1000;
  static const std::vector<uint8_t> body(kMessage, 0x42);
  double goodput = 0;
  double bandwidth = 0;
  double alive = 0;
  double seconds = 0;
  for (auto _ : state) {
    ManualNetClock clock(kStart);
    ChannelPairHarness pair(clock, LossyPath(state.range(0)));
    uint64_t delivered = 0;
    pair.B().SetReceiveHandler(&CountDelivery, &delivered);
    uint64_t now = kStart;
    const auto duration = static_cast<uint64_t>(state.range(1)) * 1000000;
    while (now - kStart < duration) {
      while (pair.A().GetQueueStats().guaranteedCount < 64) {
        const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(kMessage, &pair.A());
        message->setData(body.data(), kMessage);
        message->SetFlags(0, net_flags::kGuaranteed);
        if (!pair.A().Enqueue(*message, false)) break;
      }
      if (pair.A().GetLostReason() != nullptr) break;
      pair.RunPass(now += 250);
    }
    goodput = static_cast<double>(delivered * kMessage) / (static_cast<double>(now - kStart) / 1e6);
    bandwidth = pair.A().GetBandwidth(nullptr);
    alive = pair.A().GetLostReason() == nullptr ? 1 : 0;
    seconds = static_cast<double>(now - kStart) / 1e6;
  }
  state.counters["goodput_Bps"] = goodput;
  state.counters["bandwidth_Bps"] = bandwidth;
  state.counters["alive"] = alive;
  state.counters["seconds"] = seconds;
}
BENCHMARK(BM_ChannelPairSaturatedGoodput)
    ->Args({0, 60})
    ->Args({5, 60})
    ->Args({20, 60})
    ->Args({40, 60})
    ->Args({40, 600})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
