#include "network/transport/channel_rate_control.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "network/transport/datagram.h"
#include "network/transport/net_channel.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message.h"
#include "network/transport/net_transport_config.h"

namespace {

constexpr double kLatencyKeep = 0.7;
constexpr double kReportKeep = 0.85;
constexpr double kEstimateKeep = 0.75;
constexpr uint64_t kMicroseconds = 1000000;
// A bandwidth report may carry no more than this many times the largest
// bandwidth: beyond it the report is forged or broken.
constexpr uint64_t kLargestReportFactor = 4;
// Flags whose extra field a bandwidth report may not take.
constexpr uint16_t kExtraFieldTaken =
    net_flags::kOrdered | net_flags::kTimingReply | net_flags::kBandwidthReport;

// Exponential smoothing; the first value is taken as it is.
uint32_t Smoothed(uint32_t average, uint32_t value, double keep) {
  if (average == 0) return value;
  return TruncatedRate(keep * average + (1.0 - keep) * value);
}

// The double nearest the shortest decimal that reads back as `value`.
double Decimal(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double widened = value;
  std::from_chars(text, written.ptr, widened);
  return widened;
}

uint32_t WithinBandwidthLimits(double bandwidth, const NetTransportConfig& t) {
  const double lower = std::max(0, t.minBandwidth);
  const double upper = std::max<double>(lower, t.maxBandwidth);
  return TruncatedRate(std::clamp(bandwidth, lower, upper));
}

}  // namespace

const ChannelRateControl::Factors& ChannelRateControl::FactorsOf(
    const NetTransportConfig& tunables) {
  if (factorsValid_ && std::memcmp(&factorSource_, &tunables, sizeof tunables) == 0) {
    return factors_;
  }
  const NetTransportConfig& t = tunables;
  factors_ = Factors{
      Decimal(t.minLatencyMul),   Decimal(t.minLatencyAdd),       Decimal(t.goodAckBandFade),
      Decimal(t.maxDropouts),     Decimal(t.midDropouts),         Decimal(t.okDropouts),
      Decimal(t.minDropouts),     Decimal(t.latencyOverMul),      Decimal(t.latencyOverAdd),
      Decimal(t.latencyWorseMul), Decimal(t.latencyWorseAdd),     Decimal(t.latencyOkMul),
      Decimal(t.latencyOkAdd),    Decimal(t.latencyBestMul),      Decimal(t.latencyBestAdd),
      Decimal(t.maxBandOverGood), Decimal(t.safeMaxBandOverGood), {}};
  for (int n = 0; n < 12; ++n) factors_.grow[n] = Decimal(t.grow[n]);
  std::memcpy(&factorSource_, &tunables, sizeof tunables);
  factorsValid_ = true;
  return factors_;
}

int32_t ChannelRateControl::LatencyLevel(double sample, const Factors& f) const {
  const double minimum = minimumLatency_;
  if (sample > minimum * f.latencyOverMul + f.latencyOverAdd) return -2;
  if (sample > minimum * f.latencyWorseMul + f.latencyWorseAdd) return -1;
  if (sample > minimum * f.latencyOkMul + f.latencyOkAdd) return 0;
  if (sample > minimum * f.latencyBestMul + f.latencyBestAdd) return 1;
  return 2;
}

void ChannelRateControl::Reset(uint64_t now, const NetTransportConfig& tunables) {
  const auto initBandwidth = static_cast<uint32_t>(std::max(0, tunables.initBandwidth));
  averageLatency_ = static_cast<uint32_t>(std::max(0, tunables.initLatency));
  lastLatencySample_ = 0;
  minimumLatency_ = kInitialMinimumLatency;
  minimumLatencyTime_ =
      TimeBefore(now, static_cast<uint64_t>(std::max(0, tunables.minLatencyUpdate)));
  latencyLevel_ = 2;
  lossLevel_ = 2;
  growthLevel_ = kStartPhase;
  bandwidth_ = initBandwidth;
  goodBandwidth_ = initBandwidth;
  reportedBandwidth_ = 0;
  incomingEstimate_ = 0;
  pairedTime_ = 0;
  pairedBytes_ = 0;
  nextReportTime_ = now;
  outgoing_.Reset(now);
  acknowledged_.Reset(now, initBandwidth, static_cast<uint64_t>(std::max(0, tunables.ackWindow)));
  bucket_ = 0.0;
  bucketTime_ = now;
  lastBandwidthUpdate_ = now;
}

std::optional<ChannelTimeOuts> ChannelRateControl::OnTimingReply(
    uint64_t requestSendTime, uint64_t replyReceiveTime, uint32_t delay, uint64_t now,
    const NetTransportConfig& tunables) {
  const auto roundTrip = static_cast<uint32_t>(replyReceiveTime - requestSendTime);
  // A reply that claims to have waited longer than the round trip took, or
  // a round trip of more than a minute, measures nothing of the path.
  if (roundTrip < delay) return std::nullopt;
  const uint32_t sample = roundTrip - delay;
  if (sample > kLargestLatencySample) return std::nullopt;
  NoteLatencySample(sample, now, tunables);

  // Time-outs, in 64 bits: a large factor must not wrap them around.
  const int64_t average = averageLatency_;
  const int64_t addend = tunables.ackTimeoutB;
  const int64_t timeOut = std::max<int64_t>(0, tunables.ackTimeoutA * average + addend);
  ChannelTimeOuts timeOuts;
  timeOuts.ackDelay = static_cast<uint32_t>(
      std::clamp<int64_t>(timeOut - addend / 2 - average, 0, kLargestAckDelay));
  timeOuts.baseTimeOut = static_cast<uint32_t>(std::min<int64_t>(timeOut, kLargestBaseTimeOut));
  return timeOuts;
}

void ChannelRateControl::NoteLatencySample(uint32_t sample, uint64_t now,
                                           const NetTransportConfig& tunables) {
  const Factors& f = FactorsOf(tunables);
  lastLatencySample_ = sample;
  if (sample <= minimumLatency_) {
    minimumLatency_ = sample;
    minimumLatencyTime_ = now;
  }
  if (now > minimumLatencyTime_ &&
      now - minimumLatencyTime_ > static_cast<uint64_t>(std::max(0, tunables.minLatencyUpdate))) {
    // An old minimum drifts upwards, so that a path that got slower for
    // good is not judged against a round trip it no longer has.
    minimumLatency_ = TruncatedRate(minimumLatency_ * f.minLatencyMul + f.minLatencyAdd);
    const auto ackWindow = static_cast<uint64_t>(std::max(0, tunables.ackWindow));
    if (acknowledged_.Rate(ackWindow) < goodBandwidth_) {
      const double floor = tunables.minBandwidth / f.safeMaxBandOverGood;
      goodBandwidth_ = TruncatedRate(std::max(goodBandwidth_ * f.goodAckBandFade, floor));
    }
    minimumLatencyTime_ = now;
  }
  if (averageLatency_ == static_cast<uint32_t>(std::max(0, tunables.initLatency))) {
    averageLatency_ = sample;
  } else {
    averageLatency_ = TruncatedRate(kLatencyKeep * averageLatency_ + (1.0 - kLatencyKeep) * sample);
  }
  latencyLevel_ = LatencyLevel(sample, f);
}

void ChannelRateControl::OnBandwidthReport(uint32_t bytesPerSecond,
                                           const NetTransportConfig& tunables) {
  const uint64_t largest =
      static_cast<uint64_t>(std::max(0, tunables.maxBandwidth)) * kLargestReportFactor;
  const auto report = static_cast<uint32_t>(std::min<uint64_t>(bytesPerSecond, largest));
  reportedBandwidth_ = Smoothed(reportedBandwidth_, report, kReportKeep);
}

void ChannelRateControl::OnPairedArrival(uint32_t wireBytes, uint32_t gap) {
  // The pair's implied rate (wireBytes / gap) is held between half and
  // twice the current estimate, once there is one.
  const uint64_t scaled = uint64_t{wireBytes} * (kMicroseconds / 2);
  uint64_t time = gap;
  const uint64_t estimate = incomingEstimate_;
  if (estimate >= 4) {
    const uint64_t quarter = estimate / 4;
    if (scaled < quarter * time) time = scaled / quarter;
    if (scaled > estimate * time) time = scaled / estimate;
  }
  pairedTime_ += time;
  pairedBytes_ += wireBytes;
}

void ChannelRateControl::AttachBandwidthReport(NetMessage& message, uint64_t now) {
  const uint16_t flags = message.GetFlags();
  if (pairedTime_ == 0 || (flags & kExtraFieldTaken) != 0 || now <= nextReportTime_) return;
  const auto report = static_cast<uint32_t>(
      std::min<uint64_t>(pairedBytes_ * kMicroseconds / pairedTime_, UINT32_MAX));
  message.SetRawFlags(flags | net_flags::kBandwidthReport);
  message.SetExtra(report);
  incomingEstimate_ = Smoothed(incomingEstimate_, report, kEstimateKeep);
  pairedTime_ = 0;
  pairedBytes_ = 0;
  nextReportTime_ = now + kReportInterval;
}

void ChannelRateControl::RecordOutgoing(uint64_t bytes, uint64_t time,
                                        const NetTransportConfig& tunables) {
  outgoing_.Record(bytes, time, static_cast<uint64_t>(std::max(0, tunables.outWindow)));
}

void ChannelRateControl::Drain(uint64_t now) {
  if (now <= bucketTime_) return;
  const double drained = static_cast<double>(now - bucketTime_) * 1e-6 * bandwidth_;
  bucket_ = std::max(0.0, bucket_ - drained);
  bucketTime_ = now;
}

void ChannelRateControl::OnSent(uint64_t wireBytes, uint64_t now) {
  Drain(now);
  bucket_ += static_cast<double>(wireBytes);
}

bool ChannelRateControl::MaySend(uint64_t now) {
  Drain(now);
  return bandwidth_ * kBucketSeconds > bucket_;
}

void ChannelRateControl::UpdateLossLevel(uint64_t tracked, uint64_t lost,
                                         const NetTransportConfig& tunables) {
  if (tracked < static_cast<uint64_t>(std::max(0, tunables.minAckHistory)) || tracked == 0) {
    lossLevel_ = 2;
    return;
  }
  const Factors& f = FactorsOf(tunables);
  const double ratio = static_cast<double>(lost) / static_cast<double>(tracked);
  if (ratio > f.maxDropouts) {
    lossLevel_ = -2;
    // Heavy loss cuts the bandwidth now rather than at the next update.
    const double limit =
        std::max<double>(tunables.minBandwidth, goodBandwidth_) * f.safeMaxBandOverGood;
    if (bandwidth_ > limit) bandwidth_ = TruncatedRate(limit);
  } else if (ratio > f.midDropouts) {
    lossLevel_ = -1;
  } else if (ratio > f.okDropouts) {
    lossLevel_ = 0;
  } else if (ratio > f.minDropouts) {
    lossLevel_ = 1;
  } else {
    lossLevel_ = 2;
  }
}

void ChannelRateControl::Tick(uint64_t now, bool connectionless,
                              const NetTransportConfig& tunables) {
  if (now <= lastBandwidthUpdate_ + kUpdateInterval) return;
  lastBandwidthUpdate_ = now;
  if (connectionless) return;
  const Factors& f = FactorsOf(tunables);

  const int32_t level = std::min(latencyLevel_, lossLevel_);
  if (growthLevel_ == kStartPhase) {
    if (level < 2) growthLevel_ = level;
  } else {
    growthLevel_ = level;
    // An idle channel does not grow: its acknowledgements say nothing of
    // what the path would carry.
    const auto outWindow = static_cast<uint64_t>(std::max(0, tunables.outWindow));
    if (level > 0 && outgoing_.Rate(outWindow, now) < static_cast<uint32_t>(tunables.minActivity)) {
      growthLevel_ = 0;
    }
  }

  const int pair = growthLevel_ + 2;
  const double grown = bandwidth_ * f.grow[2 * pair] + f.grow[2 * pair + 1];
  bandwidth_ = WithinBandwidthLimits(grown, tunables);

  const uint32_t acknowledgedRate =
      acknowledged_.Rate(static_cast<uint64_t>(std::max(0, tunables.ackWindow)));
  double good = goodBandwidth_;
  if (acknowledgedRate > goodBandwidth_ && growthLevel_ > 0) {
    goodBandwidth_ =
        TruncatedRate(std::min<double>(acknowledgedRate, bandwidth_ / f.safeMaxBandOverGood));
    good = goodBandwidth_;
  }
  good = std::max<double>(good, tunables.minBandwidth);
  bandwidth_ = TruncatedRate(std::min<double>(bandwidth_, good * f.maxBandOverGood));
}

void ChannelRateControl::FillStats(BandwidthStats& stats, uint64_t now,
                                   const NetTransportConfig& tunables) const {
  stats.acknowledgedRate =
      acknowledged_.Rate(static_cast<uint64_t>(std::max(0, tunables.ackWindow)));
  stats.goodBandwidth = goodBandwidth_;
  stats.outgoingRate = outgoing_.Rate(static_cast<uint64_t>(std::max(0, tunables.outWindow)), now);
  stats.reportedBandwidth = reportedBandwidth_;
  stats.incomingEstimate = incomingEstimate_;
  stats.growthLevel = static_cast<uint32_t>(growthLevel_);
  stats.lossLevel = static_cast<uint32_t>(lossLevel_);
  stats.latencyLevel = static_cast<uint32_t>(latencyLevel_);
}
