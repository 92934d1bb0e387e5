// The UDP peer's listener pass on a manual clock over the simulated link:
// where each kind of datagram goes, what is dropped and counted, when a pass
// waits, and the wake-up a queued message gives a waiting listener.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_tap.h"
#include "network/transport/forwarding_socket.h"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"
#include "tests/network/transport/channel_test_support.h"
#include "tests/network/transport/peer_test_support.h"

namespace {

using channel_test::MakeDatagram;
using peer_test::CountingChannel;
using peer_test::SimulatedPeer;

// Counts what a channel's session layer received.
struct Deliveries {
  static uint32_t Handler(NetMessage& message, uint32_t state, void* context) {
    auto& self = *static_cast<Deliveries*>(context);
    self.bodies.emplace_back(message.GetData(), message.GetData() + message.GetDataSize());
    return state;
  }
  std::vector<std::vector<uint8_t>> bodies;
};

struct RawCalls {
  std::vector<std::vector<uint8_t>> taken;
  bool answer = true;
};

class NetPeerUdpRoutingTest : public ::testing::Test {
 protected:
  NetPeerUdpRoutingTest()
      : sim_(false, [this](const uint8_t* data, size_t size, const NetAddress&) {
          raw_.taken.emplace_back(data, data + size);
          return raw_.answer;
        }) {
    channel_ = new NetChannelBasic(false, sim_.Clock());
    EXPECT_EQ(channel_->Open(&sim_.Peer(), player_), channel_open::kOpened);
    channel_->SetReceiveHandler(&Deliveries::Handler, &toChannel_);
    sim_.Peer().GetDefaultChannel()->SetReceiveHandler(&Deliveries::Handler, &toDefault_);
  }
  ~NetPeerUdpRoutingTest() override { channel_->Close(); }

  uint64_t Drops(const char* reason) const {
    return const_cast<SimulatedPeer&>(sim_).Peer().GetDropCounters()->TotalFor(reason);
  }

  const NetAddress player_{0x0A000001, 5000};
  const NetAddress stranger_{0x0A000002, 6000};
  RawCalls raw_;
  SimulatedPeer sim_;
  Ref<NetChannelBasic> channel_;
  Deliveries toChannel_;
  Deliveries toDefault_;
};

TEST_F(NetPeerUdpRoutingTest, DatagramsGoToTheirChannelSetUpOnesToTheDefaultChannel) {
  sim_.SendSealed(player_, MakeDatagram(0, 1, 1, 0, 0, {'a'}));
  sim_.SendSealed(player_, MakeDatagram(net_flags::kSetUp, 2, 1, 0, 0, {'b'}));
  sim_.SendSealed(stranger_, MakeDatagram(0, 1, 1, 0, 0, {'c'}));
  sim_.Drain();
  EXPECT_EQ(toChannel_.bodies, (std::vector<std::vector<uint8_t>>{{'a'}}));
  EXPECT_EQ(toDefault_.bodies, (std::vector<std::vector<uint8_t>>{{'b'}, {'c'}}));
  EXPECT_TRUE(raw_.taken.empty());
  EXPECT_EQ(sim_.Peer().GetFigures().accepted, 3u);
}

TEST_F(NetPeerUdpRoutingTest, ForeignDatagramGoesToTheRawHandlerUnchecked) {
  // 30 bytes whose length field says 40: no transport datagram, so it is
  // neither unscrambled nor checksummed.
  std::vector<uint8_t> foreign(30, 0x5A);
  WriteLe16(foreign.data(), 40);
  sim_.SendRaw(stranger_, foreign);
  sim_.Drain();
  ASSERT_EQ(raw_.taken.size(), 1u);
  EXPECT_EQ(raw_.taken[0], foreign);
  EXPECT_EQ(Drops(net_drop_reason::kBadChecksum), 0u);
  EXPECT_EQ(Drops(net_drop_reason::kNotTransport), 0u);
  EXPECT_TRUE(toDefault_.bodies.empty());

  raw_.answer = false;
  sim_.SendRaw(stranger_, foreign);
  sim_.Drain();
  EXPECT_EQ(Drops(net_drop_reason::kNotTransport), 1u);
}

TEST_F(NetPeerUdpRoutingTest, BadChecksumIsDroppedAndCounted) {
  std::vector<uint8_t> clear = MakeDatagram(0, 1, 1, 0, 0, {'x', 'y'});
  std::vector<uint8_t> wire(clear.size());
  SealDatagram(DatagramScrambler(), clear.data(), clear.size(), wire.data());
  wire.back() ^= 0x01;
  sim_.SendRaw(player_, wire);
  sim_.Drain();
  EXPECT_TRUE(toChannel_.bodies.empty());
  EXPECT_TRUE(raw_.taken.empty());
  EXPECT_EQ(Drops(net_drop_reason::kBadChecksum), 1u);
}

TEST_F(NetPeerUdpRoutingTest, OversizedDatagramIsDroppedNeverCutIntoAValidOne) {
  // The first 2,048 bytes form a valid datagram whose length field says
  // 2,048; the 2,049th byte must keep it from being taken as that one.
  std::vector<uint8_t> clear = MakeDatagram(0, 1, 1, 0, 0, std::vector<uint8_t>(2024, 7));
  ASSERT_EQ(clear.size(), 2048u);
  std::vector<uint8_t> wire(clear.size());
  SealDatagram(DatagramScrambler(), clear.data(), clear.size(), wire.data());
  std::vector<uint8_t> oversized = wire;
  oversized.push_back(0);
  sim_.SendRaw(player_, oversized);
  sim_.Drain();
  EXPECT_EQ(Drops(net_drop_reason::kTruncated), 1u);
  EXPECT_EQ(sim_.Peer().GetFigures().accepted, 0u);
  EXPECT_TRUE(raw_.taken.empty());

  // The same 2,048 bytes on their own are at the limit and taken.
  sim_.SendRaw(player_, wire);
  sim_.Drain();
  EXPECT_EQ(sim_.Peer().GetFigures().accepted, 1u);
}

TEST(NetPeerUdpPassTest, IdlePassesWaitAndFullSendPhasesDoNot) {
  NetTransportConfig lifted;
  lifted.initBandwidth = lifted.maxBandwidth;
  NetTransportConfig::Apply(lifted);
  {
    SimulatedPeer sim(false);
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(sim.Pass(1000));
    EXPECT_EQ(sim.Peer().GetFigures().idleWaits, 3u);

    const Ref<NetChannelBasic> channel(new NetChannelBasic(false, sim.Clock()));
    ASSERT_EQ(channel->Open(&sim.Peer(), NetAddress{0x0A000003, 7000}), channel_open::kOpened);
    for (int n = 0; n < 9; ++n) {
      const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(8, channel.Get());
      message->SetFlags(0, net_flags::kGuaranteed);
      ASSERT_TRUE(channel->Enqueue(*message, false));
    }
    // The pass that sends three is busy; the one after it does not wait.
    const uint64_t sentBefore = sim.Peer().GetFigures().sent;
    EXPECT_TRUE(sim.Pass(1000));
    EXPECT_EQ(sim.Peer().GetFigures().sent, sentBefore + 3);
    const uint64_t waitsBefore = sim.Peer().GetFigures().idleWaits;
    sim.Pass(1000);
    EXPECT_EQ(sim.Peer().GetFigures().idleWaits, waitsBefore);
    channel->Close();
  }
  NetTransportConfig::Apply(NetTransportConfig{});
}

// A socket of `link` bound to loopback, for a stand-in to wrap.
std::unique_ptr<DatagramSocket> BoundLinkSocket(LinkSimulator& link) {
  auto socket = link.CreateSocket();
  socket->Open();
  socket->Bind(NetAddress::Loopback(0));
  return socket;
}

// A peer over `socket` whose passes the test runs on `clock`.
Ref<NetPeerUDP> PeerOver(std::unique_ptr<DatagramSocket> socket, const NetClock& clock,
                         RawDatagramHandler raw = {}) {
  NetPeerUdpSettings settings;
  settings.clock = &clock;
  settings.startListener = false;
  const uint16_t port = socket->LocalAddress().port;
  return Ref<NetPeerUDP>(
      new NetPeerUDP(std::move(socket), port, nullptr, std::move(raw), settings));
}

// Counts the wake-ups a peer gives its socket.
class WakeCountingSocket final : public ForwardingSocket {
 public:
  using ForwardingSocket::ForwardingSocket;
  void Wake() override { ++wakes_; }
  int Wakes() const { return wakes_; }

 private:
  int wakes_ = 0;
};

TEST(NetPeerUdpPassTest, QueuedMessageWakesAWaitingListenerOncePerPass) {
  ManualNetClock clock(1000000);
  LinkSimulator link(clock, LinkSettings{}, 1);
  auto counting = std::make_unique<WakeCountingSocket>(BoundLinkSocket(link));
  WakeCountingSocket& socket = *counting;
  const Ref<NetPeerUDP> peer = PeerOver(std::move(counting), clock);
  const Ref<NetChannelBasic> channel(new NetChannelBasic(false, clock));
  ASSERT_EQ(channel->Open(peer.Get(), NetAddress{0x0A000004, 7000}), channel_open::kOpened);

  auto enqueue = [&] {
    const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(8, channel.Get());
    ASSERT_TRUE(channel->Enqueue(*message, false));
  };
  enqueue();  // before any pass: nobody waits yet
  EXPECT_EQ(socket.Wakes(), 0);
  peer->RunListenerPass(clock.NowMicroseconds());
  enqueue();
  enqueue();
  EXPECT_EQ(socket.Wakes(), 1);
  peer->RunListenerPass(clock.NowMicroseconds());
  enqueue();
  EXPECT_EQ(socket.Wakes(), 2);
  channel->Close();
  peer->Close();
}

// Fails the send of one chosen datagram and passes the others on, noting
// the serials that left.
class FailingOneSendSocket final : public ForwardingSocket {
 public:
  FailingOneSendSocket(std::unique_ptr<DatagramSocket> inner, int failing)
      : ForwardingSocket(std::move(inner)), failing_(failing) {}
  SocketStatus SendTo(const uint8_t* data, size_t size, const NetAddress& to) override {
    if (++sends_ == failing_) return SocketStatus::kError;
    left.push_back(size);
    return ForwardingSocket::SendTo(data, size, to);
  }
  std::vector<size_t> left;

 private:
  const int failing_;
  int sends_ = 0;
};

struct SentNotice {
  uint32_t serial;
  uint32_t state;
};

uint32_t NoteSent(NetMessage& message, uint32_t state, void* context) {
  static_cast<std::vector<SentNotice>*>(context)->push_back({message.GetSerial(), state});
  return state;
}

// A pass's datagrams leave together, yet each message's state and its
// owner's notification follow its own send: the failed one in the middle
// is told so, the ones around it are told they were sent, in sending order.
TEST(NetPeerUdpPassTest, EachDatagramOfAPassGetsItsOwnSendResult) {
  NetTransportConfig lifted;
  lifted.initBandwidth = lifted.maxBandwidth;
  NetTransportConfig::Apply(lifted);
  {
    ManualNetClock clock(1000000);
    LinkSimulator link(clock, LinkSettings{}, 1);
    auto failing = std::make_unique<FailingOneSendSocket>(BoundLinkSocket(link), 2);
    FailingOneSendSocket& socket = *failing;
    const Ref<NetPeerUDP> peer = PeerOver(std::move(failing), clock);
    const Ref<NetChannelBasic> channel(new NetChannelBasic(false, clock));
    ASSERT_EQ(channel->Open(peer.Get(), NetAddress{0x0A000007, 7000}), channel_open::kOpened);
    std::vector<SentNotice> notices;
    std::vector<Ref<NetMessage>> messages;
    for (uint32_t n = 0; n < 3; ++n) {
      messages.push_back(GlobalNetMessagePool().newMessage(8 + n, channel.Get()));
      messages.back()->SetFlags(0, net_flags::kGuaranteed);
      // Threshold 10: told of sends and of failed sends.
      messages.back()->SetCallback(&NoteSent, net_message_state::kExpired, &notices);
      ASSERT_TRUE(channel->Enqueue(*messages.back(), false));
    }
    peer->RunListenerPass(clock.NowMicroseconds());

    using namespace net_message_state;
    const uint32_t expected[] = {kSent, kSendFailed, kSent};
    ASSERT_EQ(notices.size(), 3u);
    for (uint32_t n = 0; n < 3; ++n) {
      EXPECT_EQ(notices[n].serial, n + 1) << n;
      EXPECT_EQ(notices[n].state, expected[n]) << n;
      EXPECT_EQ(messages[n]->GetState(), expected[n]) << n;
    }
    EXPECT_EQ(socket.left, (std::vector<size_t>{messages[0]->Size(), messages[2]->Size()}));
    EXPECT_EQ(peer->GetFigures().sent, 2u);
    channel->Close();
    peer->Close();
  }
  NetTransportConfig::Apply(NetTransportConfig{});
}

// A clock one microsecond further on at every reading: no two readings agree.
class TickingNetClock final : public NetClock {
 public:
  uint64_t NowMicroseconds() const override { return ++now_; }

 private:
  mutable std::atomic<uint64_t> now_{1000000};
};

// The time the tap gives each datagram the peer sent, by serial.
class SendTimeTap final : public DatagramTap {
 public:
  void OnDatagram(TapDirection direction, const NetAddress&, uint64_t time, const uint8_t* clear,
                  const uint8_t*, size_t) override {
    if (direction == TapDirection::kSent) {
      sent.push_back({DatagramHeader::Decode(clear).serial, time});
    }
  }
  struct Sent {
    uint32_t serial;
    uint64_t time;
  };
  std::vector<Sent> sent;
};

// A capture shows each datagram at the send time its channel stamped and
// keeps its rules by (timing requests at least 3 s apart), not at a later
// reading of the clock, which a preempted listener would push back.
TEST(NetPeerUdpPassTest, TheTapSeesEachSentDatagramAtItsChannelsSendTime) {
  NetTransportConfig lifted;
  lifted.initBandwidth = lifted.maxBandwidth;
  NetTransportConfig::Apply(lifted);
  {
    TickingNetClock clock;
    LinkSimulator link(clock, LinkSettings{}, 1);
    const Ref<NetPeerUDP> peer = PeerOver(BoundLinkSocket(link), clock);
    SendTimeTap tap;
    peer->SetTap(&tap);
    const Ref<NetChannelBasic> channel(new NetChannelBasic(false, clock));
    ASSERT_EQ(channel->Open(peer.Get(), NetAddress{0x0A000009, 7000}), channel_open::kOpened);
    for (int n = 0; n < 3; ++n) {
      const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(8, channel.Get());
      message->SetFlags(0, net_flags::kGuaranteed);
      ASSERT_TRUE(channel->Enqueue(*message, false));
    }
    peer->RunListenerPass(clock.NowMicroseconds());

    ASSERT_EQ(tap.sent.size(), 3u);
    for (const SendTimeTap::Sent& sent : tap.sent) {
      EXPECT_NE(sent.time, 0u) << sent.serial;
      EXPECT_EQ(sent.time, channel->GetSendTime(sent.serial)) << sent.serial;
    }
    peer->SetTap(nullptr);
    channel->Close();
    peer->Close();
  }
  NetTransportConfig::Apply(NetTransportConfig{});
}

// A muted peer lets nothing leave, its channels' datagrams and raw sends
// alike, while each datagram counts as sent: the host went silent, the
// link lost them. Unmuted, it sends again.
TEST(NetPeerUdpPassTest, MutedPeerSendsNothingUntilUnmuted) {
  NetTransportConfig lifted;
  lifted.initBandwidth = lifted.maxBandwidth;
  NetTransportConfig::Apply(lifted);
  {
    ManualNetClock clock(1000000);
    LinkSimulator link(clock, LinkSettings{}, 1);
    auto counting = std::make_unique<FailingOneSendSocket>(BoundLinkSocket(link), 0);
    FailingOneSendSocket& socket = *counting;
    const Ref<NetPeerUDP> peer = PeerOver(std::move(counting), clock);
    const Ref<NetChannelBasic> channel(new NetChannelBasic(false, clock));
    const NetAddress remote{0x0A000008, 7000};
    ASSERT_EQ(channel->Open(peer.Get(), remote), channel_open::kOpened);
    const auto enqueue = [&] {
      const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(8, channel.Get());
      message->SetFlags(0, net_flags::kGuaranteed);
      EXPECT_TRUE(channel->Enqueue(*message, false));
      return message;
    };

    ASSERT_TRUE(peer->SetMuted(true));
    const Ref<NetMessage> lost = enqueue();
    peer->RunListenerPass(clock.NowMicroseconds());
    const uint8_t raw[4] = {1, 2, 3, 4};
    peer->SendRawData(remote, raw, sizeof raw);
    EXPECT_TRUE(socket.left.empty());
    EXPECT_EQ(lost->GetState(), net_message_state::kSent);

    peer->SetMuted(false);
    const Ref<NetMessage> sent = enqueue();
    clock.Advance(1000);
    peer->RunListenerPass(clock.NowMicroseconds());
    EXPECT_FALSE(socket.left.empty());
    channel->Close();
    peer->Close();
  }
  NetTransportConfig::Apply(NetTransportConfig{});
}

// Counts the batch receives a peer asks of its socket.
class ReceiveCountingSocket final : public ForwardingSocket {
 public:
  using ForwardingSocket::ForwardingSocket;
  SocketStatus ReceiveBatch(uint8_t* const* buffers, size_t capacity, size_t count,
                            uint64_t waitMicroseconds, ReceivedDatagram* out,
                            size_t& received) override {
    ++batches;
    return DatagramSocket::ReceiveBatch(buffers, capacity, count, waitMicroseconds, out, received);
  }
  int batches = 0;
};

// A pass handles at most three datagrams of what one read takes; the rest
// wait for the next passes without another read, and once a read came
// short the socket is empty: no pass asks it again before it has handled
// what it holds. A full read is followed by another at once.
TEST(NetPeerUdpPassTest, APassHandlesAtMostThreeOfWhatOneReadTookAndStopsAtAShortRead) {
  ManualNetClock clock(1000000);
  LinkSimulator link(clock, LinkSettings{}, 1);
  auto counting = std::make_unique<ReceiveCountingSocket>(BoundLinkSocket(link));
  ReceiveCountingSocket& socket = *counting;
  const NetAddress address = counting->LocalAddress();
  int taken = 0;
  const Ref<NetPeerUDP> peer =
      PeerOver(std::move(counting), clock, [&](const uint8_t*, size_t, const NetAddress&) {
        ++taken;
        return true;
      });
  const auto remote = BoundLinkSocket(link);
  const uint8_t raw[5] = {1, 2, 3, 4, 5};
  auto send = [&](int count) {
    for (int n = 0; n < count; ++n) {
      ASSERT_EQ(remote->SendTo(raw, sizeof raw, address), SocketStatus::kOk);
    }
  };

  send(1);
  peer->RunListenerPass(clock.NowMicroseconds());
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(socket.batches, 1);

  send(5);
  peer->RunListenerPass(clock.NowMicroseconds());
  EXPECT_EQ(taken, 4);
  EXPECT_EQ(socket.batches, 2);
  EXPECT_EQ(peer->ReadAheadWaiting(), 2u);
  peer->RunListenerPass(clock.NowMicroseconds());
  EXPECT_EQ(taken, 6);
  EXPECT_EQ(socket.batches, 2);

  // One full read and two more datagrams: the pass that empties the read
  // ahead reads again in the same pass.
  const int full = static_cast<int>(NetPeerUDP::kReadAhead);
  send(full + 2);
  int passes = 0;
  while (taken < 6 + full) {
    peer->RunListenerPass(clock.NowMicroseconds());
    ++passes;
  }
  EXPECT_EQ(socket.batches, 4);
  EXPECT_EQ(passes, (full + NetPeerUDP::kReceivesPerPass - 1) / NetPeerUDP::kReceivesPerPass);
  EXPECT_EQ(taken, 6 + full + (passes * NetPeerUDP::kReceivesPerPass - full));
  peer->Close();
}

TEST(NetPeerUdpPassTest, TickRunsEvery41stPassAndControlEvery401st) {
  SimulatedPeer sim(false);
  const Ref<CountingChannel> channel(new CountingChannel(NetAddress{0x0A000007, 7000}));
  ASSERT_TRUE(sim.Peer().AddChannel(channel->GetRemoteAddress(), *channel));
  std::vector<int> tickPasses;
  std::vector<uint64_t> controlPassTimes;
  for (int pass = 1; pass <= 820; ++pass) {
    const int ticksBefore = channel->ticks;
    sim.Pass(1000);
    if (channel->ticks != ticksBefore) tickPasses.push_back(pass);
    if (channel->controlTimes.size() > controlPassTimes.size())
      controlPassTimes.push_back(sim.Now());
  }
  std::vector<int> expectedTicks;
  for (int pass = 41; pass <= 820; pass += 41) expectedTicks.push_back(pass);
  EXPECT_EQ(tickPasses, expectedTicks);
  // The control send gets the time of the pass it runs in.
  EXPECT_EQ(channel->controlTimes, controlPassTimes);
  ASSERT_EQ(controlPassTimes.size(), 2u);
  EXPECT_EQ(controlPassTimes[0], SimulatedPeer::kStart + 401 * 1000);
  EXPECT_EQ(controlPassTimes[1], SimulatedPeer::kStart + 802 * 1000);
}

// Where each datagram a peer sent went, in sending order.
class SentToTap final : public DatagramTap {
 public:
  void OnDatagram(TapDirection direction, const NetAddress& remote, uint64_t, const uint8_t*,
                  const uint8_t*, size_t) override {
    if (direction == TapDirection::kSent) sentTo.push_back(remote.Key());
  }
  std::vector<uint64_t> sentTo;
};

// The send phases take their turns round the channels: each channel with
// datagrams waiting sends one before any sends a second, in the same order
// every round, across the passes' ends.
TEST(NetPeerUdpSendRoundTest, ChannelsSendInTurnAcrossPasses) {
  NetTransportConfig lifted;
  lifted.initBandwidth = lifted.maxBandwidth;
  NetTransportConfig::Apply(lifted);
  {
    ManualNetClock clock(1000000);
    LinkSimulator link(clock, LinkSettings{}, 1);
    const Ref<NetPeerUDP> peer = PeerOver(BoundLinkSocket(link), clock);
    SentToTap tap;
    peer->SetTap(&tap);
    constexpr int kChannels = 5;
    constexpr int kRounds = 3;
    std::vector<Ref<NetChannelBasic>> channels;
    for (int n = 0; n < kChannels; ++n) {
      channels.emplace_back(new NetChannelBasic(false, clock));
      ASSERT_EQ(channels.back()->Open(peer.Get(), NetAddress{0x0A000100u + n, 7000}),
                channel_open::kOpened);
      for (int m = 0; m < kRounds; ++m) {
        const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(8, channels.back().Get());
        message->SetFlags(0, net_flags::kGuaranteed);
        ASSERT_TRUE(channels.back()->Enqueue(*message, false));
      }
    }
    for (int pass = 0; pass < 10 && tap.sentTo.size() < kChannels * kRounds; ++pass) {
      peer->RunListenerPass(clock.NowMicroseconds());
    }

    ASSERT_EQ(tap.sentTo.size(), size_t{kChannels * kRounds});
    const std::vector<uint64_t> firstRound(tap.sentTo.begin(), tap.sentTo.begin() + kChannels);
    std::vector<uint64_t> distinct = firstRound;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (size_t n = kChannels; n < tap.sentTo.size(); ++n) {
      EXPECT_EQ(tap.sentTo[n], firstRound[n % kChannels]) << "send " << n;
    }
    peer->SetTap(nullptr);
    for (const Ref<NetChannelBasic>& channel : channels) channel->Close();
    peer->Close();
  }
  NetTransportConfig::Apply(NetTransportConfig{});
}

// A handler a channel runs while the send phase asks it may remove other
// channels (their last reference going with them) or add new ones: the
// round then goes on over the table as it is, never reaching a removed
// channel, and asks none twice.
TEST(NetPeerUdpSendRoundTest, RoundFollowsChannelsRemovedAndAddedWhileItRuns) {
  SimulatedPeer sim(false);
  constexpr int kChannels = 8;
  std::vector<Ref<CountingChannel>> channels;
  std::vector<uint64_t> asked;
  for (int n = 0; n < kChannels; ++n) {
    channels.emplace_back(new CountingChannel(NetAddress{0x0A000200u + n, 7000}));
    ASSERT_TRUE(sim.Peer().AddChannel(channels.back()->GetRemoteAddress(), *channels.back()));
  }
  std::vector<uint64_t> removed;
  const Ref<CountingChannel> added(new CountingChannel(NetAddress{0x0A0002FFu, 7000}));
  for (int n = 0; n < kChannels; ++n) {
    CountingChannel& channel = *channels[n];
    const uint64_t key = channel.GetRemoteAddress().Key();
    channel.onTake = [&, key] {
      asked.push_back(key);
      if (asked.size() != 1 || !removed.empty()) return;
      // The first channel asked drops every channel not asked yet but one.
      for (Ref<CountingChannel>& other : channels) {
        if (!other || other->GetRemoteAddress().Key() == key || removed.size() == kChannels - 2) {
          continue;
        }
        removed.push_back(other->GetRemoteAddress().Key());
        sim.Peer().RemoveChannel(*other);
        other.Free();
      }
      ASSERT_TRUE(sim.Peer().AddChannel(added->GetRemoteAddress(), *added));
    };
  }
  added->onTake = [&] { asked.push_back(added->GetRemoteAddress().Key()); };
  sim.Pass(1000);

  ASSERT_EQ(removed.size(), size_t{kChannels - 2});
  std::vector<uint64_t> unique = asked;
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
  for (const uint64_t key : removed) {
    EXPECT_EQ(std::count(asked.begin(), asked.end(), key), 0) << key;
  }
  // The first and the one kept are asked; the added one only when its slot
  // lies ahead of the round.
  EXPECT_GE(asked.size(), 2u);
  EXPECT_LE(asked.size(), 3u);

  // The next pass asks every channel in the table once.
  asked.clear();
  sim.Pass(1000);
  EXPECT_EQ(asked.size(), 3u);
  for (Ref<CountingChannel>& channel : channels) {
    if (channel) sim.Peer().RemoveChannel(*channel);
  }
  sim.Peer().RemoveChannel(*added);
}

TEST(NetPeerUdpPassTest, PeerScramblingMatchesTheWireAndUndoesItself) {
  constexpr uint32_t kParameter = 0x13572468;
  ManualNetClock clock(1000000);
  NetPeerUdpSettings settings;
  settings.clock = &clock;
  settings.scramblerParameter = kParameter;
  const Ref<NetPeerUDP> peer(new NetPeerUDP(nullptr, 2302, nullptr, {}, settings));
  const DatagramScrambler wireScrambler(kParameter);
  struct Case {
    uint32_t serial;
    size_t bodySize;
  };
  for (const Case c : {Case{1, 0}, Case{0x7FFF, 1}, Case{0xDEADBEEF, 100}, Case{42, 2024}}) {
    std::vector<uint8_t> clear = MakeDatagram(net_flags::kGuaranteed, c.serial, 1, 0, 0,
                                              std::vector<uint8_t>(c.bodySize, 9));
    std::vector<uint8_t> expected(clear.size());
    SealDatagram(wireScrambler, clear.data(), clear.size(), expected.data());
    // The peer's send order: body from the clear header, then header.
    std::vector<uint8_t> wire = clear;
    peer->ScrambleBody(clear.data(), wire.data());
    peer->ScrambleHeader(wire.data());
    EXPECT_EQ(wire, expected) << c.serial;
    // The receive order: header first, then the body from the now clear header.
    peer->ScrambleHeader(wire.data());
    peer->ScrambleBody(wire.data(), wire.data());
    EXPECT_EQ(wire, clear) << c.serial;
  }
  peer->Close();
}

TEST(NetPeerUdpReleaseTest, LastReferenceDroppedByAHandlerOfThePassKeepsThePeerUntilThePassEnds) {
  ManualNetClock clock(1000000);
  LinkSimulator link(clock, LinkSettings{}, 5);
  std::unique_ptr<DatagramSocket> socket = link.CreateSocket();
  socket->Open();
  socket->Bind(NetAddress::Loopback(2302));
  NetPeerUdpSettings settings;
  settings.clock = &clock;
  settings.startListener = false;
  Ref<NetPeerUDP> holder(new NetPeerUDP(std::move(socket), 2302, nullptr, {}, settings));
  NetPeerUDP* const peer = holder.Get();
  const Ref<CountingChannel> watcher(new CountingChannel(NetAddress{0x0A000009, 9000}));
  ASSERT_TRUE(peer->AddChannel(watcher->GetRemoteAddress(), *watcher));

  struct Releaser {
    static uint32_t Handler(NetMessage&, uint32_t state, void* context) {
      auto& self = *static_cast<Releaser*>(context);
      self.holder->Free();
      self.closedInHandler = self.watcher->closed.load();
      ++self.calls;
      return state;
    }
    Ref<NetPeerUDP>* holder;
    CountingChannel* watcher;
    bool closedInHandler = true;
    int calls = 0;
  } releaser{&holder, watcher.Get()};
  peer->GetDefaultChannel()->SetReceiveHandler(&Releaser::Handler, &releaser);

  std::unique_ptr<DatagramSocket> remote = link.CreateSocket();
  remote->Open();
  remote->Bind(NetAddress{0x0A000002, 6000});
  std::vector<uint8_t> clear = MakeDatagram(0, 1, 1, 0, 0, {'r'});
  std::vector<uint8_t> wire(clear.size());
  SealDatagram(DatagramScrambler(), clear.data(), clear.size(), wire.data());
  ASSERT_EQ(remote->SendTo(wire.data(), wire.size(), NetAddress::Loopback(2302)),
            SocketStatus::kOk);

  // The handler drops the only reference; the peer lives on to the end of
  // the pass (ASan sees any use after its end) and is closed and freed then.
  peer->RunListenerPass(clock.NowMicroseconds());
  EXPECT_EQ(releaser.calls, 1);
  EXPECT_FALSE(releaser.closedInHandler);
  EXPECT_TRUE(watcher->closed.load());
}

TEST(NetPeerUdpReleaseTest, ReferenceTakenAndDroppedWhileThePeerClosesDoesNotFreeItTwice) {
  ManualNetClock clock(1000000);
  LinkSimulator link(clock, LinkSettings{}, 6);
  std::unique_ptr<DatagramSocket> socket = link.CreateSocket();
  socket->Open();
  socket->Bind(NetAddress::Loopback(2302));
  NetPeerUdpSettings settings;
  settings.clock = &clock;
  settings.startListener = false;
  Ref<NetPeerUDP> holder(new NetPeerUDP(std::move(socket), 2302, nullptr, {}, settings));
  NetPeerUDP* const peer = holder.Get();
  const Ref<CountingChannel> channel(new CountingChannel(NetAddress{0x0A00000A, 9000}));
  ASSERT_TRUE(peer->AddChannel(channel->GetRemoteAddress(), *channel));
  int lookups = 0;
  // Someone finds the peer while its destructor closes the channels, as a
  // session that looks its peer up would.
  channel->onClose = [peer, &lookups] {
    const Ref<NetPeerUDP> found(peer);
    ++lookups;
  };
  holder.Free();
  EXPECT_EQ(lookups, 1);
  EXPECT_TRUE(channel->closed.load());
}

TEST(NetPeerUdpPassTest, ClosedPeerRefusesChannelsAndSends) {
  SimulatedPeer sim(false);
  sim.Peer().Close();
  const Ref<NetChannelBasic> channel(new NetChannelBasic(false, sim.Clock()));
  EXPECT_EQ(channel->Open(&sim.Peer(), NetAddress{0x0A000005, 7000}), channel_open::kRefused);
  const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(4, nullptr);
  EXPECT_EQ(sim.Peer().SendDatagram(*message, NetAddress{0x0A000005, 7000}), NetPeer::kSendFailed);
  EXPECT_FALSE(sim.Peer().GetDefaultChannel());
}

TEST(NetPeerUdpPassTest, PeerWithoutASocketStartsNoListenerAndSendsNothing) {
  ManualNetClock clock(1000000);
  NetPeerUdpSettings settings;
  settings.clock = &clock;
  const Ref<NetPeerUDP> peer(new NetPeerUDP(nullptr, 2302, nullptr, {}, settings));
  EXPECT_FALSE(peer->IsListening());
  EXPECT_FALSE(peer->RunListenerPass(clock.NowMicroseconds()));
  const Ref<NetChannelBasic> channel(new NetChannelBasic(false, clock));
  // It takes no channels and sends nothing.
  ASSERT_EQ(channel->Open(peer.Get(), NetAddress{0x0A000006, 7000}), channel_open::kRefused);
  const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(4, nullptr);
  EXPECT_EQ(peer->SendDatagram(*message, NetAddress{0x0A000006, 7000}), NetPeer::kSendFailed);
  peer->Close();
}

}  // namespace
