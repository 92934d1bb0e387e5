// The UDP peer's listener pass on a manual clock over the simulated link:
// where each kind of datagram goes, what is dropped and counted, when a pass
// waits, and the wake-up a queued message gives a waiting listener.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/forwarding_socket.h"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"
#include "tests/network/transport/channel_test_support.h"
#include "tests/network/transport/peer_test_support.h"

namespace {

using channel_test::MakeDatagram;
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
  auto inner = link.CreateSocket();
  inner->Open();
  inner->Bind(NetAddress::Loopback(0));
  auto counting = std::make_unique<WakeCountingSocket>(std::move(inner));
  WakeCountingSocket& socket = *counting;
  NetPeerUdpSettings settings;
  settings.clock = &clock;
  settings.startListener = false;
  const uint16_t port = counting->LocalAddress().port;
  const Ref<NetPeerUDP> peer(new NetPeerUDP(std::move(counting), port, nullptr, {}, settings));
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
