// The flood rules: what is counted, when a source is reported, blocked and
// released, the bounds of the tables, and the report lines; then the same
// rules as a server peer applies them to datagrams on the simulated link.

#include "network/transport/flood_statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/transport/datagram.h"
#include "network/transport/net_channel_basic.h"
#include "tests/network/transport/channel_test_support.h"
#include "tests/network/transport/peer_test_support.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

constexpr uint64_t kSecond = 1000000;
// The origin decides how a source is treated. A stranger's address can be blocked, an address that
// has a channel is only rate limited, and a datagram belonging to a channel is counted under
// address and port together.
constexpr FloodStatistics::Origin kStranger = FloodStatistics::Origin::kStranger;
constexpr FloodStatistics::Origin kAddressOfAChannel = FloodStatistics::Origin::kAddressOfAChannel;
constexpr FloodStatistics::Origin kChannel = FloodStatistics::Origin::kChannel;
const NetAddress kSource{0x0A000009, 5000};  // 10.0.0.9:5000

// Time moves only when a test moves it: now_ starts at 100 seconds, and AlertPass advances it by
// one second before each pass.
class FloodStatisticsTest : public ::testing::Test {
 protected:
  // One pass each second, as the listener runs them.
  void AlertPass(bool ownsChannel = false) {
    now_ += kSecond;
    // The callback gives the same answer for whichever address the pass asks about. True means
    // that the address has a channel, so it is reported but not blocked.
    flood_.AlertPass(now_, [ownsChannel](uint32_t) { return ownsChannel; });
  }
  std::vector<std::string> Lines() const { return recorded_.Texts(Slot::LstF); }

  RecordingFrameFunctions recorded_;
  ReportLinesWhileSilenced reportLines_;
  FloodStatistics flood_{0x0123456789ABCDEFull};
  uint64_t now_ = 100 * kSecond;
};

// One flag, how many datagrams carry it within one pass, and whether that must raise an alert.
struct ThresholdCase {
  uint16_t flags;
  int datagrams;
  bool alert;
};

TEST_F(FloodStatisticsTest, CountersRaiseAnAlertAtTheirThresholdWithinOnePass) {
  // The thresholds are tested on both sides: 10 timing requests alert and 9 do not, 15 session
  // messages alert and 14 do not. A thousand guaranteed datagrams raise nothing, since ordinary
  // traffic has no threshold.
  const ThresholdCase cases[] = {
      {net_flags::kTimingRequest, 10, true},   {net_flags::kTimingRequest, 9, false},
      {net_flags::kTimingReply, 10, true},     {net_flags::kSessionControl, 15, true},
      {net_flags::kSessionControl, 14, false}, {net_flags::kGuaranteed, 1000, false},
  };
  // Each case uses an address of its own, so that counts and blocks from earlier rows cannot
  // affect it.
  uint32_t ip = 0x0A010000;
  for (const ThresholdCase& c : cases) {
    const NetAddress source{++ip, 4000};
    flood_.Count(source, 0, kStranger);  // a new source's first datagram is not counted
    for (int n = 0; n < c.datagrams; ++n) flood_.Count(source, c.flags, kStranger);
    AlertPass();
    EXPECT_EQ(flood_.IsBlocked(source.ip), c.alert) << std::hex << c.flags << " x" << c.datagrams;
  }
}

TEST_F(FloodStatisticsTest, FirstDatagramOfANewSourceIsNotCounted) {
  // Ten are sent but only nine counted, as the first merely creates the record; nine stays under
  // the threshold of 10.
  for (int n = 0; n < 10; ++n) flood_.Count(kSource, net_flags::kTimingRequest, kStranger);
  AlertPass();
  EXPECT_FALSE(flood_.IsBlocked(kSource.ip));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(FloodStatisticsTest, BlockedSourceIsReleasedAfterElevenQuietPasses) {
  flood_.Count(kSource, 0, kStranger);
  for (int n = 0; n < 10; ++n) flood_.Count(kSource, net_flags::kTimingRequest, kStranger);
  AlertPass();
  ASSERT_TRUE(flood_.IsBlocked(kSource.ip));
  // The pass that raised the alert is not one of the eleven. The block holds through ten quiet
  // passes, and the one after this loop lifts it.
  for (int pass = 1; pass <= 10; ++pass) {
    AlertPass();
    EXPECT_TRUE(flood_.IsBlocked(kSource.ip)) << pass;
  }
  AlertPass();
  EXPECT_FALSE(flood_.IsBlocked(kSource.ip));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"DDOS: New alert from: 10.0.0.9:5000 (counter: 10)",
                                               "DDOS: No more alerts, remove: 10.0.0.9:5000"}));
  // Forgotten after 21 passes without a datagram.
  for (int pass = 0; pass < 9; ++pass) AlertPass();
  // Eleven quiet passes for the release and nine more make 20, and the record is still there. The
  // next pass is the 21st and removes it, so a source is released well before it is forgotten.
  EXPECT_TRUE(flood_.HasSource(kSource.ip));
  AlertPass();
  EXPECT_FALSE(flood_.HasSource(kSource.ip));
}

TEST_F(FloodStatisticsTest, PortsOfOneAddressCountTogether) {
  flood_.Count(kSource, 0, kStranger);
  // Ten ports send one request each, and the address reaches 10 in all. Spreading a flood over
  // ports therefore does not get round the block.
  for (uint16_t port = 1; port <= 10; ++port) {
    flood_.Count(NetAddress{kSource.ip, port}, net_flags::kTimingRequest, kStranger);
  }
  AlertPass();
  EXPECT_TRUE(flood_.IsBlocked(kSource.ip));
}

TEST_F(FloodStatisticsTest, AddressWithAChannelIsRateLimitedNeverBlocked) {
  flood_.Count(kSource, 0, kAddressOfAChannel);
  std::vector<FloodStatistics::Verdict> verdicts;
  for (int n = 0; n < 12; ++n)
    verdicts.push_back(flood_.Count(kSource, net_flags::kTimingRequest, kAddressOfAChannel));
  // The first datagram, sent before the loop, only made the record. Index 9 is thus the tenth
  // counted request and still accepted; index 10 is the eleventh and the first to be limited.
  EXPECT_EQ(verdicts[9], FloodStatistics::Verdict::kAccept);
  EXPECT_EQ(verdicts[10], FloodStatistics::Verdict::kRateLimited);
  EXPECT_EQ(verdicts[11], FloodStatistics::Verdict::kRateLimited);
  // Game traffic is never limited.
  EXPECT_EQ(flood_.Count(kSource, net_flags::kGuaranteed, kAddressOfAChannel),
            FloodStatistics::Verdict::kAccept);
  // The address went over the threshold, so there is one report line, but it owns a channel and is
  // not blocked.
  AlertPass(true);
  EXPECT_FALSE(flood_.IsBlocked(kSource.ip));
  EXPECT_EQ(Lines().size(), 1u);
  // The next pass starts the count again.
  EXPECT_EQ(flood_.Count(kSource, net_flags::kTimingRequest, kAddressOfAChannel),
            FloodStatistics::Verdict::kAccept);
}

TEST_F(FloodStatisticsTest, ChannelsOfOneAddressCountEachOnTheirOwn) {
  // Nine timing requests a second from each of 64 channels of one address.
  for (int pass = 0; pass < 5; ++pass) {
    // Together the 64 channels send 64 * 9 = 576 requests in a pass, far above the threshold for
    // one address. Each channel stays at nine, one below its own, so none is limited.
    for (uint16_t port = 3000; port < 3064; ++port) {
      for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(flood_.Count({kSource.ip, port}, net_flags::kTimingRequest, kChannel),
                  FloodStatistics::Verdict::kAccept);
      }
    }
    AlertPass(true);
  }
  // Channel traffic leaves no record under the bare address.
  EXPECT_FALSE(flood_.HasSource(kSource.ip));
  EXPECT_TRUE(Lines().empty());
  // One channel over its threshold: only its own counted datagrams go, for
  // the pass, and it is reported under its address and port.
  const NetAddress loud{kSource.ip, 3001};
  // Fifteen session messages are accepted and the sixteenth is limited. The limited one is counted
  // too, which is why the report below says 16.
  for (int n = 0; n < 15; ++n) {
    EXPECT_EQ(flood_.Count(loud, net_flags::kSessionControl, kChannel),
              FloodStatistics::Verdict::kAccept);
  }
  EXPECT_EQ(flood_.Count(loud, net_flags::kSessionControl, kChannel),
            FloodStatistics::Verdict::kRateLimited);
  EXPECT_EQ(flood_.Count(loud, net_flags::kGuaranteed, kChannel),
            FloodStatistics::Verdict::kAccept);
  EXPECT_EQ(flood_.Count({kSource.ip, 3002}, net_flags::kSessionControl, kChannel),
            FloodStatistics::Verdict::kAccept);
  AlertPass(true);
  EXPECT_FALSE(flood_.IsBlocked(kSource.ip));
  EXPECT_EQ(Lines(), std::vector<std::string>{"DDOS: New alert from: 10.0.0.9:3001 (counter: 16)"});
  EXPECT_EQ(flood_.Count(loud, net_flags::kSessionControl, kChannel),
            FloodStatistics::Verdict::kAccept);
}

TEST_F(FloodStatisticsTest, IdleChannelRecordsAreForgotten) {
  flood_.Count(kSource, net_flags::kTimingReply, kChannel);
  AlertPass(true);
  // The pass before this loop closes the one in which the datagram came. The record survives
  // kIdlePasses further passes and goes with the next.
  for (int pass = 0; pass < FloodStatistics::kIdlePasses; ++pass) AlertPass(true);
  EXPECT_TRUE(flood_.HasChannelSource(kSource));
  AlertPass(true);
  EXPECT_FALSE(flood_.HasChannelSource(kSource));
}

TEST_F(FloodStatisticsTest, SourceTableKeepsTheMostRecentSourcesWithinItsBound) {
  const uint32_t first = 0x0B000000;
  const uint32_t total = FloodStatistics::kMaxSources + 100;
  // The last 100 additions push out first to first + 99. Then first returns as a new source and
  // pushes out first + 100, and first + total pushes out first + 101. That makes first + 102 the
  // oldest one left.
  for (uint32_t n = 0; n < total; ++n) flood_.Count(NetAddress{first + n, 1}, 0, kStranger);
  // A source that comes back after its eviction is new again and pushes
  // out the oldest ones.
  flood_.Count(NetAddress{first, 1}, 0, kStranger);
  flood_.Count(NetAddress{first + total, 1}, 0, kStranger);
  EXPECT_EQ(flood_.Sources(), FloodStatistics::kMaxSources);
  EXPECT_FALSE(flood_.HasSource(first + 101));
  EXPECT_TRUE(flood_.HasSource(first + 102));
  EXPECT_TRUE(flood_.HasSource(first + total));
}

TEST_F(FloodStatisticsTest, BlockOutlivesTheEvictionOfItsSourceRecordUntilItEnds) {
  flood_.Count(kSource, 0, kStranger);
  for (int n = 0; n < 10; ++n) flood_.Count(kSource, net_flags::kTimingRequest, kStranger);
  AlertPass();
  ASSERT_TRUE(flood_.IsBlocked(kSource.ip));
  // Fills the table with as many new sources as it holds, which pushes the blocked one out.
  for (uint32_t n = 0; n < FloodStatistics::kMaxSources; ++n) {
    flood_.Count(NetAddress{0x0C000000 + n, 1}, 0, kStranger);
  }
  ASSERT_FALSE(flood_.HasSource(kSource.ip));
  // The block is kept apart from the source record, so losing the record neither lifts nor
  // prolongs it. It still ends with the eleventh pass after the alert.
  for (int pass = 1; pass <= 10; ++pass) AlertPass();
  EXPECT_TRUE(flood_.IsBlocked(kSource.ip));
  AlertPass();
  EXPECT_FALSE(flood_.IsBlocked(kSource.ip));
}

TEST_F(FloodStatisticsTest, ReportLinesAreLimitedPerMinuteAndTheRestSummed) {
  // Each of the 25 sources reaches the session threshold of 15 exactly, so one pass has 25 alerts
  // to report. Ten lines are printed and 15 held back, the number in the summary line.
  for (uint32_t n = 0; n < 25; ++n) {
    const NetAddress source{0x0D000000 + n, 9};
    flood_.Count(source, 0, kStranger);
    for (int k = 0; k < 15; ++k) flood_.Count(source, net_flags::kSessionControl, kStranger);
  }
  AlertPass();
  EXPECT_EQ(Lines().size(), static_cast<size_t>(FloodStatistics::kLinesPerMinute));
  // Moves past the end of the minute, so the next pass can print again. The summary of withheld
  // lines comes before any new line.
  now_ += FloodStatistics::kMinute;
  AlertPass();
  const std::vector<std::string> lines = Lines();
  ASSERT_GT(lines.size(), static_cast<size_t>(FloodStatistics::kLinesPerMinute));
  EXPECT_EQ(lines[FloodStatistics::kLinesPerMinute], "DDOS: suppressed 15");
}

TEST_F(FloodStatisticsTest, StatisticsLineGivesEachCountersHighestThenStartsAgain) {
  flood_.Count(kSource, 0, kStranger);
  for (int n = 0; n < 4; ++n) flood_.Count(kSource, net_flags::kTimingRequest, kStranger);
  // One datagram carrying two flags adds one to each of their counters.
  flood_.Count(kSource, net_flags::kSessionControl | net_flags::kTimingReply, kStranger);
  AlertPass();
  for (int n = 0; n < 2; ++n) flood_.Count(kSource, net_flags::kTimingRequest, kStranger);
  AlertPass();
  // The passes saw 4 and then 2 timing requests, and the line gives the higher, 4, not the sum of
  // 6. Printing resets the highest values, so the second call, with no datagrams in between, gives
  // zeros.
  flood_.StatisticsPass(now_);
  flood_.StatisticsPass(now_ + 1);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"DDOS: Stats for 10.0.0.9:5000 flag 512:4 1024:1 1:1",
                                      "DDOS: Stats for 10.0.0.9:5000 flag 512:0 1024:0 1:0"}));
}

// The same rules applied by a server peer to datagrams it receives.
TEST(FloodOnServerPeerTest, FloodingSourceIsBlockedAtTheNextAlertPassAndReleasedLater) {
  RecordingFrameFunctions recorded;
  ReportLinesWhileSilenced reportLines;
  peer_test::SimulatedPeer sim(true);
  const NetAddress flooder{0x0A000063, 7777};
  using channel_test::MakeDatagram;
  sim.Pass();  // the first alert pass runs at once
  // This datagram only creates the record, so the ten timing requests that follow are the ones
  // counted.
  sim.SendSealed(flooder, MakeDatagram(0, 1));
  for (uint32_t n = 0; n < 10; ++n) {
    sim.SendSealed(flooder, MakeDatagram(net_flags::kControl | net_flags::kTimingRequest, 0));
  }
  sim.Drain();
  // All 11 got in, because a stranger is stopped only once an alert pass has run, not at the
  // moment it crosses the threshold.
  EXPECT_EQ(sim.Peer().GetFigures().accepted, 11u);
  sim.Pass(NetPeerUDP::kAlertInterval);
  ASSERT_TRUE(sim.Peer().Flood()->IsBlocked(flooder.ip));

  // Sent from another port of the same address, yet dropped: the block applies to the address. The
  // accepted count stays at 11.
  sim.SendSealed(NetAddress{flooder.ip, 7778}, MakeDatagram(0, 2));
  sim.Drain();
  EXPECT_EQ(sim.Peer().GetFigures().accepted, 11u);
  EXPECT_EQ(sim.Peer().GetFigures().blockedDrops, 1u);

  // The same eleven quiet passes as in the rules above, now driven by the peer's own alert
  // interval.
  for (int pass = 0; pass < 11; ++pass) sim.Pass(NetPeerUDP::kAlertInterval);
  EXPECT_FALSE(sim.Peer().Flood()->IsBlocked(flooder.ip));
  sim.SendSealed(flooder, MakeDatagram(0, 3));
  sim.Drain();
  EXPECT_EQ(sim.Peer().GetFigures().accepted, 12u);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "DDOS: New alert from: 10.0.0.99:7777 (counter: 10)"));
}

TEST(FloodOnServerPeerTest, ForgedTimingRequestsFromAPlayerDoNotCutHimOff) {
  peer_test::SimulatedPeer sim(true);
  const NetAddress player{0x0A000064, 2304};
  const Ref<NetChannelBasic> channel(new NetChannelBasic(false, sim.Clock()));
  // With a channel open for this address and port, its datagrams are rate limited and the address
  // cannot be blocked.
  ASSERT_EQ(channel->Open(&sim.Peer(), player), channel_open::kOpened);
  int delivered = 0;
  channel->SetReceiveHandler(
      [](NetMessage&, uint32_t state, void* context) {
        ++*static_cast<int*>(context);
        return state;
      },
      &delivered);
  using channel_test::MakeDatagram;
  sim.Pass();
  sim.SendSealed(player, MakeDatagram(0, 1, 1, 0, 0, {1}));
  for (int n = 0; n < 30; ++n) {
    sim.SendSealed(player, MakeDatagram(net_flags::kControl | net_flags::kTimingRequest, 0));
  }
  sim.Drain();
  // Of the 30 timing requests ten are let through and 20 dropped.
  EXPECT_EQ(sim.Peer().GetDropCounters()->TotalFor(net_drop_reason::kRateLimited), 20u);
  sim.Pass(NetPeerUDP::kAlertInterval);
  EXPECT_FALSE(sim.Peer().Flood()->IsBlocked(player.ip));
  // The player's next message still arrives, so together with the one sent before the flood the
  // handler has run twice.
  sim.SendSealed(player, MakeDatagram(0, 2, 1, 0, 0, {2}));
  sim.Drain();
  EXPECT_EQ(delivered, 2);
  channel->Close();
}

TEST(FloodOnServerPeerTest, SixtyFourPlayersBehindOneAddressPlayAMinuteWithoutDrops) {
  peer_test::SimulatedPeer sim(true);
  std::vector<Ref<NetChannelBasic>> channels;
  for (uint16_t n = 0; n < 64; ++n) {
    channels.emplace_back(new NetChannelBasic(false, sim.Clock()));
    ASSERT_EQ(channels.back()->Open(&sim.Peer(), NetAddress::Loopback(3000 + n)),
              channel_open::kOpened);
  }
  using channel_test::MakeDatagram;
  sim.Pass();
  // Each player's traffic of a second: its timing requests and replies and
  // a session message.
  for (int second = 0; second < 60; ++second) {
    for (uint16_t n = 0; n < 64; ++n) {
      const NetAddress player = NetAddress::Loopback(3000 + n);
      // A player sends three requests, three replies and one session message each second. Summed
      // over the address that would be 192, 192 and 64, all above the thresholds, so the test
      // passes only if players are counted one by one.
      for (int k = 0; k < 3; ++k) {
        sim.SendSealed(player, MakeDatagram(net_flags::kControl | net_flags::kTimingRequest, 0));
        sim.SendSealed(player, MakeDatagram(net_flags::kControl | net_flags::kTimingReply, 0));
      }
      sim.SendSealed(player, MakeDatagram(net_flags::kSessionControl, 0));
    }
    // The queue is emptied before the alert pass, so that each second's datagrams are counted
    // within their own pass.
    sim.Drain();
    sim.Pass(NetPeerUDP::kAlertInterval);
  }
  EXPECT_EQ(sim.Peer().GetDropCounters()->TotalFor(net_drop_reason::kRateLimited), 0u);
  EXPECT_EQ(sim.Peer().GetFigures().blockedDrops, 0u);
  for (const Ref<NetChannelBasic>& channel : channels) channel->Close();
}

TEST(FloodOnServerPeerTest, ClientPeerKeepsNoFloodStatistics) {
  peer_test::SimulatedPeer sim(false);
  // On a client peer the pointer is null, so code serving both kinds of peer has to test it before
  // use.
  EXPECT_EQ(sim.Peer().Flood(), nullptr);
}

}  // namespace
