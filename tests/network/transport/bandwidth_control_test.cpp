// The bandwidth control of a channel over a simulated path: it settles near
// the bottleneck without sustained loss, follows the bottleneck down, and
// measures the round trip.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "network/transport/channel_pair_harness.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"

namespace bandwidth_control_test {

constexpr uint64_t kStart = 100000000;
constexpr uint64_t kPassStep = 250;
constexpr uint32_t kBody = 1000;

class BottleneckTest : public ::testing::Test {
 protected:
  static ChannelPairHarness::Options Path(uint64_t bandwidth) {
    ChannelPairHarness::Options options;
    options.link.bandwidth = bandwidth;
    options.link.queueLimit = 32 * 1024;
    options.link.delay = 20000;
    options.seed = 7;
    return options;
  }

  // Keeps side A's guaranteed queue topped up and runs the pair for
  // `seconds` of simulated time; the link's drop ratio over that time.
  double Run(double seconds) {
    const LinkCounters before = pair_.Link().Counters();
    const auto passes = static_cast<uint64_t>(seconds * 1e6 / kPassStep);
    for (uint64_t pass = 0; pass < passes; ++pass) {
      if (pair_.A().GetQueueStats().guaranteedCount < 32) Queue(32);
      pair_.RunPass(now_ += kPassStep);
    }
    const LinkCounters after = pair_.Link().Counters();
    const uint64_t offered = after.offered - before.offered;
    const uint64_t dropped = after.queueDrops - before.queueDrops;
    return offered != 0 ? static_cast<double>(dropped) / static_cast<double>(offered) : 0.0;
  }

  void Queue(int count) {
    static const std::vector<uint8_t> body(kBody, 0x42);
    for (int n = 0; n < count; ++n) {
      const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(kBody, &pair_.A());
      message->setData(body.data(), kBody);
      message->SetFlags(0, net_flags::kGuaranteed);
      ASSERT_TRUE(pair_.A().Enqueue(*message, false)) << pair_.A().GetLostReason();
    }
  }

  uint32_t Bandwidth() { return pair_.A().GetBandwidth(nullptr); }

  ManualNetClock clock_{kStart};
  uint64_t now_ = kStart;
  ChannelPairHarness pair_{clock_, Path(200000)};
};

TEST_F(BottleneckTest, BandwidthSettlesNearTheBottleneckWithoutSustainedLoss) {
  Run(10);
  for (int period = 0; period < 4; ++period) {
    const double dropped = Run(5);
    EXPECT_LE(dropped, NetTunables().maxDropouts) << "seconds " << 10 + 5 * period;
  }
  EXPECT_GE(Bandwidth(), 100000u);
  EXPECT_LE(Bandwidth(), 300000u);
  EXPECT_EQ(pair_.A().GetLostReason(), nullptr);
}

TEST_F(BottleneckTest, BandwidthFollowsTheBottleneckDownWithinFiveSeconds) {
  Run(30);
  ASSERT_GE(Bandwidth(), 100000u);
  pair_.Link().SetBandwidth(100000);
  Run(5);
  EXPECT_GE(Bandwidth(), 50000u);
  EXPECT_LE(Bandwidth(), 150000u);
  // And stays there.
  for (int period = 0; period < 3; ++period) {
    Run(5);
    EXPECT_GE(Bandwidth(), 50000u);
    EXPECT_LE(Bandwidth(), 150000u);
  }
}

TEST_F(BottleneckTest, RoundTripIsMeasuredFromTimingReplies) {
  ChannelPairHarness idle(clock_, ChannelPairHarness::Options{.link = {.delay = 20000}});
  for (uint64_t pass = 0; pass < 40000; ++pass) idle.RunPass(now_ += kPassStep);
  uint32_t last = 0;
  uint32_t minimum = 0;
  const uint32_t average = idle.A().GetLatency(&last, &minimum);
  // 20 ms each way, plus up to a few passes of waiting on each side.
  EXPECT_NEAR(average, 40000, 3000);
  EXPECT_NEAR(last, 40000, 3000);
  EXPECT_LE(minimum, last);
  BandwidthStats stats;
  idle.A().GetBandwidth(&stats);
  EXPECT_EQ(stats.latencyLevel, 2u);
}

}  // namespace bandwidth_control_test
