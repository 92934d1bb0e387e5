// The bandwidth control of one channel on its own: latency samples, levels,
// the once-a-second update, the pacing bucket and the bandwidth reports,
// driven by hand with the default tunables.

#include "network/transport/channel_rate_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "network/transport/net_channel.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"

namespace rate_control_test {

constexpr uint64_t kStart = 500000000;
constexpr uint64_t kSecond = 1000000;

class RateControlTest : public ::testing::Test {
 protected:
  void SetUp() override { control_.Reset(now_, tunables_); }

  // One bandwidth update, a little more than a second after the last.
  void NextSecond() {
    now_ += kSecond + 1;
    control_.Tick(now_, false, tunables_);
  }
  // Traffic the other side acknowledges well beyond any bandwidth here,
  // and an outgoing rate above the activity threshold.
  void BusyAndAcknowledged() {
    for (int n = 0; n < 10; ++n) {
      control_.OnAcknowledged(1000000, now_ + n * 100000);
      control_.RecordOutgoing(100000, now_ + n * 100000, tunables_);
    }
  }
  void Sample(uint32_t roundTrip) {
    ASSERT_TRUE(control_.OnTimingReply(now_ - roundTrip, now_, 0, now_, tunables_));
  }
  BandwidthStats Stats() const {
    BandwidthStats stats;
    control_.FillStats(stats, now_, tunables_);
    return stats;
  }

  const NetTransportConfig tunables_;
  uint64_t now_ = kStart;
  ChannelRateControl control_;
};

TEST_F(RateControlTest, FreshControlReportsTheInitialBandwidthEverywhere) {
  EXPECT_EQ(control_.Bandwidth(), 32000u);
  const BandwidthStats stats = Stats();
  EXPECT_EQ(stats.acknowledgedRate, 32000u);
  EXPECT_EQ(stats.goodBandwidth, 32000u);
  EXPECT_EQ(stats.growthLevel, 3u);
  EXPECT_EQ(stats.lossLevel, 2u);
  EXPECT_EQ(stats.latencyLevel, 2u);
}

TEST_F(RateControlTest, StartPhaseGrowsByThirtyPercentEachSecondUpToTheLargestBandwidth) {
  double expected = 32000;
  for (int second = 0; second < 30; ++second) {
    BusyAndAcknowledged();
    NextSecond();
    expected = std::min(std::trunc(expected * 1.3 + 50.0), 2000000.0);
    ASSERT_EQ(control_.Bandwidth(), static_cast<uint32_t>(expected)) << "second " << second;
    ASSERT_EQ(control_.GrowthLevel(), ChannelRateControl::kStartPhase);
  }
  EXPECT_EQ(control_.Bandwidth(), 2000000u);
}

TEST_F(RateControlTest, GrowthStopsAtOnePointFourTimesTheGoodBandwidth) {
  // Nothing is acknowledged: the good bandwidth stays at its start value.
  NextSecond();
  EXPECT_EQ(control_.Bandwidth(), 41650u);
  NextSecond();
  EXPECT_EQ(control_.Bandwidth(), 44800u);  // 1.4 × 32,000
  NextSecond();
  EXPECT_EQ(control_.Bandwidth(), 44800u);
}

TEST_F(RateControlTest, FirstImperfectSecondEndsTheStartPhaseForGood) {
  BusyAndAcknowledged();
  NextSecond();
  const uint32_t before = control_.Bandwidth();
  // 3 of 100 tracked serials lost: loss level 1.
  control_.UpdateLossLevel(100, 3, tunables_);
  BusyAndAcknowledged();
  NextSecond();
  EXPECT_EQ(control_.GrowthLevel(), 1);
  EXPECT_EQ(control_.Bandwidth(), static_cast<uint32_t>(before * 1.02 + 20.0));

  control_.UpdateLossLevel(100, 0, tunables_);
  BusyAndAcknowledged();
  NextSecond();
  EXPECT_EQ(control_.GrowthLevel(), 2) << "perfect again, but the start phase is over";
}

TEST_F(RateControlTest, IdleChannelDoesNotGrowOutsideTheStartPhase) {
  control_.UpdateLossLevel(100, 3, tunables_);
  NextSecond();
  ASSERT_EQ(control_.GrowthLevel(), 1);
  // Both levels perfect but nothing sent for the whole outgoing window.
  control_.UpdateLossLevel(100, 0, tunables_);
  now_ += 3 * kSecond;
  const uint32_t before = control_.Bandwidth();
  NextSecond();
  EXPECT_EQ(control_.GrowthLevel(), 0);
  EXPECT_EQ(control_.Bandwidth(), before);
  // Level 1 (from latency this time) is held back the same way.
  Sample(100000);
  control_.UpdateLossLevel(100, 3, tunables_);
  NextSecond();
  EXPECT_EQ(control_.GrowthLevel(), 0);
}

TEST_F(RateControlTest, UpdateComesOnlyAfterMoreThanASecond) {
  now_ += kSecond;
  control_.Tick(now_, false, tunables_);
  EXPECT_EQ(control_.Bandwidth(), 32000u);
  now_ += 1;
  control_.Tick(now_, false, tunables_);
  EXPECT_EQ(control_.Bandwidth(), 41650u);
}

TEST_F(RateControlTest, ConnectionlessChannelKeepsItsBandwidth) {
  for (int n = 0; n < 5; ++n) {
    now_ += kSecond + 1;
    control_.Tick(now_, true, tunables_);
  }
  EXPECT_EQ(control_.Bandwidth(), 32000u);
}

TEST_F(RateControlTest, LossLevelFollowsTheLossRatio) {
  struct Case {
    uint64_t tracked;
    uint64_t lost;
    int32_t level;
  };
  const Case cases[] = {
      {14, 14, 2},  // too little history to judge
      {15, 3, -2},  // 0.2
      {100, 16, -2}, {100, 15, -1}, {100, 11, -1}, {100, 10, 0}, {100, 6, 0},
      {100, 5, 1},   {100, 3, 1},   {100, 2, 2},   {100, 0, 2},
  };
  for (const Case& c : cases) {
    control_.UpdateLossLevel(c.tracked, c.lost, tunables_);
    EXPECT_EQ(control_.LossLevel(), c.level) << c.lost << " of " << c.tracked;
  }
}

TEST_F(RateControlTest, HeavyLossCutsTheBandwidthAtOnce) {
  NextSecond();
  ASSERT_EQ(control_.Bandwidth(), 41650u);
  // The good bandwidth is still 32,000: the cut leaves 1.2 times that.
  control_.UpdateLossLevel(15, 3, tunables_);
  EXPECT_EQ(control_.LossLevel(), -2);
  EXPECT_EQ(control_.Bandwidth(), 38400u);
  control_.UpdateLossLevel(15, 3, tunables_);
  EXPECT_EQ(control_.Bandwidth(), 38400u);
  // Below the limit already: nothing is cut.
  ChannelRateControl fresh;
  fresh.Reset(now_, tunables_);
  fresh.UpdateLossLevel(15, 3, tunables_);
  EXPECT_EQ(fresh.Bandwidth(), 32000u);
}

TEST_F(RateControlTest, BucketAllowsSendingWhileItHoldsLessThanATenthOfASecond) {
  // 32,000 bytes per second: room while the bucket holds under 3,200.
  control_.OnSent(3199, now_);
  EXPECT_TRUE(control_.MaySend(now_));
  control_.OnSent(1, now_);
  EXPECT_FALSE(control_.MaySend(now_));
  // A 1,372-byte datagram counts 1,400 bytes on the link: 43.75 ms to drain.
  control_.OnSent(1400, now_);
  EXPECT_FALSE(control_.MaySend(now_ + 43749));
  EXPECT_TRUE(control_.MaySend(now_ + 43751));
  EXPECT_NEAR(control_.BucketBytes(), 3199.97, 0.01);
}

TEST_F(RateControlTest, BucketDrainsNoFurtherThanEmpty) {
  control_.OnSent(1000, now_);
  now_ += 10 * kSecond;
  EXPECT_TRUE(control_.MaySend(now_));
  EXPECT_EQ(control_.BucketBytes(), 0.0);
  control_.OnSent(3200, now_);
  EXPECT_FALSE(control_.MaySend(now_));
}

TEST_F(RateControlTest, LatencySamplesSetAverageMinimumLevelAndTimeOuts) {
  const auto timeOuts = control_.OnTimingReply(now_ - 130000, now_, 30000, now_, tunables_);
  ASSERT_TRUE(timeOuts);
  EXPECT_EQ(control_.LastLatencySample(), 100000u);
  EXPECT_EQ(control_.MinimumLatency(), 100000u);
  EXPECT_EQ(control_.AverageLatency(), 100000u) << "the first sample is taken as it is";
  // 3 × 100,000 + 400,000.
  EXPECT_EQ(timeOuts->baseTimeOut, 700000u);
  EXPECT_EQ(timeOuts->ackDelay, 400000u);

  Sample(200000);
  EXPECT_EQ(control_.AverageLatency(), 130000u);
  EXPECT_EQ(control_.MinimumLatency(), 100000u);

  // The level compares each sample with the minimum, 100,000.
  struct Case {
    uint32_t sample;
    uint32_t level;
  };
  for (const Case c :
       {Case{105000, 2}, Case{120000, 1}, Case{170000, 0}, Case{220000, ~0u}, Case{300000, ~1u}}) {
    Sample(c.sample);
    EXPECT_EQ(Stats().latencyLevel, c.level) << c.sample;
  }
}

TEST_F(RateControlTest, LongRoundTripsCapTheTimeOuts) {
  const auto timeOuts = control_.OnTimingReply(now_ - 5000000, now_, 0, now_, tunables_);
  ASSERT_TRUE(timeOuts);
  EXPECT_EQ(timeOuts->baseTimeOut, 4000000u);
  EXPECT_EQ(timeOuts->ackDelay, 2000000u);
}

TEST_F(RateControlTest, OldMinimumDriftsUpwards) {
  Sample(100000);
  now_ += 6000001;
  Sample(150000);
  EXPECT_EQ(control_.MinimumLatency(), static_cast<uint32_t>(100000 * 1.04 + 1000.0));
}

TEST_F(RateControlTest, RepliesThatMeasureNothingChangeNothing) {
  Sample(100000);
  const uint32_t average = control_.AverageLatency();
  // A delay longer than the round trip.
  EXPECT_FALSE(control_.OnTimingReply(now_ - 50000, now_, 50001, now_, tunables_));
  // A round trip of more than a minute.
  EXPECT_FALSE(control_.OnTimingReply(now_ - 60000001, now_, 0, now_, tunables_));
  EXPECT_EQ(control_.LastLatencySample(), 100000u);
  EXPECT_EQ(control_.AverageLatency(), average);
}

TEST_F(RateControlTest, ReportedBandwidthIsSmoothedAndForgedReportsAreClamped) {
  control_.OnBandwidthReport(100000, tunables_);
  EXPECT_EQ(Stats().reportedBandwidth, 100000u);
  control_.OnBandwidthReport(200000, tunables_);
  EXPECT_EQ(Stats().reportedBandwidth, 115000u);

  ChannelRateControl fresh;
  fresh.Reset(now_, tunables_);
  fresh.OnBandwidthReport(0xFFFFFFFFu, tunables_);
  BandwidthStats stats;
  fresh.FillStats(stats, now_, tunables_);
  EXPECT_EQ(stats.reportedBandwidth, 8000000u);  // 4 × "maxBandwidth"
}

class BandwidthReportTest : public RateControlTest {
 protected:
  // Prepares a datagram with these flags; its report, if one was attached.
  std::optional<uint32_t> Attach(uint16_t flags = 0) {
    const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(0, nullptr);
    message->SetRawFlags(flags);
    control_.AttachBandwidthReport(*message, now_);
    if ((message->GetFlags() & net_flags::kBandwidthReport) == 0 ||
        (flags & net_flags::kBandwidthReport) != 0) {
      return std::nullopt;
    }
    return message->GetExtra();
  }
};

TEST_F(BandwidthReportTest, PairedArrivalsBecomeAReportAtMostEvery600Milliseconds) {
  EXPECT_FALSE(Attach()) << "nothing measured yet";
  control_.OnPairedArrival(1000, 10000);
  control_.OnPairedArrival(1000, 10000);
  EXPECT_FALSE(Attach()) << "not later than the next report time";
  now_ += 1;
  EXPECT_FALSE(Attach(net_flags::kOrdered)) << "the extra field is taken";
  EXPECT_FALSE(Attach(net_flags::kTimingReply));
  EXPECT_EQ(Attach(), 100000u);
  EXPECT_EQ(Stats().incomingEstimate, 100000u);

  control_.OnPairedArrival(1000, 5000);
  now_ += 600000;
  EXPECT_FALSE(Attach());
  now_ += 1;
  EXPECT_EQ(Attach(), 200000u);
  EXPECT_EQ(Stats().incomingEstimate, 125000u);
}

TEST_F(BandwidthReportTest, ZeroGapsAtTheStartDivideByNothing) {
  control_.OnPairedArrival(1000, 0);
  now_ += 1;
  EXPECT_FALSE(Attach()) << "no paired time, no report";
  control_.OnPairedArrival(5000, 1);
  EXPECT_EQ(Attach(), 0xFFFFFFFFu) << "6 × 10^9 B/s saturates";
}

TEST_F(BandwidthReportTest, PairGapsAreHeldWithinHalfAndTwiceTheEstimateIn64Bits) {
  // An estimate of 1 MB/s.
  control_.OnPairedArrival(1000, 1000);
  now_ += 1;
  ASSERT_EQ(Attach(), 1000000u);
  // A gap of more than an hour: its product with the estimate overflows 32
  // bits; the pair counts at half the estimate.
  control_.OnPairedArrival(1000, 4000000000u);
  now_ += 600001;
  EXPECT_EQ(Attach(), 500000u);
  // A gap of 0 counts at twice the estimate, which is now
  // 0.75 × 1,000,000 + 0.25 × 500,000.
  control_.OnPairedArrival(1000, 0);
  now_ += 600001;
  const std::optional<uint32_t> report = Attach();
  ASSERT_TRUE(report);
  EXPECT_NEAR(*report, 1750000.0, 1750.0);
}

}  // namespace rate_control_test
