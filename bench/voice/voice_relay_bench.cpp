// The server's relay of one voice packet to 8 listeners, beside the least
// any relay must do: a pool message per listener with the datagram copied
// into it and the listener's flags byte set. Both send into channels that
// take every message and keep none. And the server's frame of member lists
// for 100 players who all hear each other and none of whom joins or leaves,
// beside a plain comparison of each list with the one kept.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "network/transport/net_channel.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message_pool.h"
#include "voice/relay/voice_router.h"
#include "voice/wire/voice_wire.h"

namespace {

// The first pair of benchmarks sends one prebuilt voice message to eight listeners, once through
// the router and once by copying the bytes by hand. The second pair hands 100 unchanged member
// lists to the router, or compares them with a copy. Each pair draws its input from one shared
// builder, so both sides work on the same data, and all channels are sinks. Building messages,
// lists and channels stays outside the timed loops.
constexpr int32_t kSpeaker = 20;
constexpr int kListeners = 8;

// A channel that takes every message and drops it: the relay's cost without
// the transport's.
class SinkChannel final : public NetChannel {
 public:
  bool Enqueue(NetMessage&, bool) override {
    ++taken;
    return true;
  }
  // From here on every override returns zero, false or an empty value, or does nothing. GetLatency
  // and GetBandwidth leave their output parameters unwritten, so a caller must not read them
  // afterwards.
  Ref<NetMessage> GetLastGuaranteed(bool) override { return {}; }
  int Open(NetPeer*, const NetAddress&) override { return 0; }
  int Reconnect(const NetAddress&) override { return 0; }
  NetAddress GetRemoteAddress() const override { return {}; }
  NetAddress GetLocalAddress() const override { return {}; }
  uint32_t GetLatency(uint32_t*, uint32_t*) const override { return 0; }
  uint32_t GetBandwidth(BandwidthStats*) const override { return 0; }
  uint64_t GetLastReceiveTime() const override { return 0; }
  ChannelQueueStats GetQueueStats() const override { return {}; }
  void ProcessIncoming(const uint8_t*, const NetAddress&) override {}
  void AccountSent(uint32_t) override {}
  void CountQueued(QueueStatsRecord&) override {}
  bool PrepareNextSend(const QueueStatsRecord*) override { return false; }
  void sendRaw(const NetAddress&, const uint8_t*, size_t) override {}
  uint64_t StampSend(uint64_t) override { return 0; }
  void FinishSend() override {}
  Ref<NetMessage> TakeDatagramToSend(const QueueStatsRecord*, uint64_t, uint64_t&) override { return {}; }
  uint64_t GetSendTime(uint32_t) const override { return 0; }
  void CancelQueued() override {}
  void SendControlIfDue(uint64_t) override {}
  bool IsLost() const override { return false; }
  void Tick() override {}
  void Close() override {}
  void RecordOutgoing(uint32_t, uint64_t) override {}

  uint64_t taken = 0;
};

// A 20 ms speex frame's packet from the speaker, addressed to every listener.
std::vector<uint8_t> VoiceDataMessage() {
  using namespace voice_wire;
  // The block ends up 25 bytes long: two leading bytes, 21 of payload and two zeros. It must be
  // complete before the packet header is written, because that header stores its size.
  std::vector<uint8_t> entries = {21, 0};
  entries.insert(entries.end(), 21, 0x5A);
  entries.push_back(0);
  entries.push_back(0);
  std::vector<uint8_t> packet(kPacketHeaderSize);
  WritePacketHeader(packet.data(), {kSpeaker, 0, 12345, 160, static_cast<uint16_t>(entries.size())});
  packet.insert(packet.end(), entries.begin(), entries.end());
  // The body covers the packet, eight recipient entries and the closing count byte, but not the
  // message header itself.
  const size_t body = packet.size() + kRecipientSize * kListeners + 1;
  std::vector<uint8_t> message(kMessageHeaderSize);
  WriteMessageHeader(message.data(), {kSpeaker, static_cast<uint8_t>(MessageKind::kVoiceData), static_cast<uint16_t>(body)});
  message.insert(message.end(), packet.begin(), packet.end());
  for (int i = 0; i < kListeners; ++i) {
    uint8_t entry[kRecipientSize];
    // The ids run from 21 to 28 and must match those BM_RelayVoicePacket attaches and lists as
    // members.
    WriteRecipient(entry, {static_cast<uint32_t>(kSpeaker + 1 + i), 0x40});
    message.insert(message.end(), entry, entry + kRecipientSize);
  }
  message.push_back(kListeners);
  return message;
}

void BM_RelayVoicePacket(benchmark::State& state) {
  // Nothing advances this clock, so the router sees the same time for the whole run.
  ManualNetClock clock(1);
  VoiceRouter router(clock, 2, VoiceRelayLimits{1u << 31, 1u << 31, 60'000'000});
  const Ref<SinkChannel> speaker(new SinkChannel);
  router.Attach(kSpeaker, speaker);
  std::vector<Ref<SinkChannel>> listeners;
  std::vector<int32_t> members;
  for (int i = 0; i < kListeners; ++i) {
    listeners.emplace_back(new SinkChannel);
    router.Attach(kSpeaker + 1 + i, listeners.back());
    members.push_back(kSpeaker + 1 + i);
  }
  router.SetChannelMembers(kSpeaker, members);
  const std::vector<uint8_t> data = VoiceDataMessage();
  // One message serves every iteration, so the run relies on OnMessage leaving it fit to be passed
  // in again.
  const Ref<NetMessage> received = GlobalNetMessagePool().newMessage(static_cast<uint32_t>(data.size()), speaker.Get());
  received->SetFlags(0, voice_wire::kVoiceFlag);
  received->setData(data.data(), static_cast<uint32_t>(data.size()));
  for (auto _ : state) router.OnMessage(*received);
  // With 100,000 iterations the router must have counted 800,000 copies. Without this check,
  // dropped copies would show up as a faster relay.
  if (router.Counts().relayedCopies != static_cast<uint64_t>(state.iterations()) * kListeners) state.SkipWithError("copies lost");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RelayVoicePacket)->Iterations(100000);

void BM_BareCopyIntoEightSendBuffers(benchmark::State& state) {
  std::vector<Ref<SinkChannel>> listeners;
  for (int i = 0; i < kListeners; ++i) listeners.emplace_back(new SinkChannel);
  const std::vector<uint8_t> data = VoiceDataMessage();
  // The recipient entries are left out, leaving room for the message header, the packet and one
  // more byte. The copy is taken from the front of the message, so that last byte comes from the
  // first entry; only the amount copied matters here.
  const auto copySize = static_cast<uint32_t>(data.size() - voice_wire::kRecipientSize * kListeners);
  for (auto _ : state) {
    for (const Ref<SinkChannel>& listener : listeners) {
      const Ref<NetMessage> copy = GlobalNetMessagePool().newMessage(copySize, listener.Get());
      copy->SetFlags(0, voice_wire::kVoiceFlag);
      // The size is set by hand because the bytes are written straight through GetData instead of
      // setData.
      copy->SetDataSize(copySize);
      std::memcpy(copy->GetData(), data.data(), copySize);
      // Offset 4 into the packet header is fixed here and has to follow any change to that layout.
      // The value is the one VoiceDataMessage gives each recipient.
      copy->GetData()[voice_wire::kMessageHeaderSize + 4] = 0x40;
      copy->Send(false);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCopyIntoEightSendBuffers)->Iterations(100000);

constexpr int kPlayers = 100;
constexpr int32_t kFirstPlayer = 3;

// Every player's list of the others, as the server's frame builds them.
std::vector<std::vector<int32_t>> EveryoneHearsEveryone() {
  // Each list holds 99 ascending ids out of 3 to 102, without the player's own: player 0 gets 4 to
  // 102, player 1 gets 3 and then 5 to 102.
  std::vector<std::vector<int32_t>> lists(kPlayers);
  for (int p = 0; p < kPlayers; ++p) {
    for (int other = 0; other < kPlayers; ++other) {
      if (other != p) lists[static_cast<size_t>(p)].push_back(kFirstPlayer + other);
    }
  }
  return lists;
}

void BM_ChannelMembersOfAHundredIdlePlayers(benchmark::State& state) {
  ManualNetClock clock(1);
  VoiceRouter router(clock, 2);
  std::vector<Ref<SinkChannel>> channels;
  for (int p = 0; p < kPlayers; ++p) {
    channels.emplace_back(new SinkChannel);
    router.Attach(kFirstPlayer + p, channels.back());
  }
  const std::vector<std::vector<int32_t>> lists = EveryoneHearsEveryone();
  // Only the first pass gives the router new lists; every later pass repeats them, which is the
  // idle case being timed.
  for (auto _ : state) {
    for (int p = 0; p < kPlayers; ++p)
      router.SetChannelMembers(kFirstPlayer + p, lists[static_cast<size_t>(p)]);
  }
  state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_ChannelMembersOfAHundredIdlePlayers);

void BM_PlainMemberListComparison(benchmark::State& state) {
  const std::vector<std::vector<int32_t>> lists = EveryoneHearsEveryone();
  // A real copy, so the comparison reads two separate buffers. Equal lists are also the longest
  // case, since no mismatch ends one early: 9,900 ids per iteration.
  const std::vector<std::vector<int32_t>> kept = lists;
  for (auto _ : state) {
    int same = 0;
    for (int p = 0; p < kPlayers; ++p)
      same += lists[static_cast<size_t>(p)] == kept[static_cast<size_t>(p)] ? 1 : 0;
    // Using the count keeps the comparisons from being optimized away.
    benchmark::DoNotOptimize(same);
  }
  state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_PlainMemberListComparison);

}  // namespace
