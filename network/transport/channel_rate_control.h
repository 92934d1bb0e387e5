#pragma once
// The latency and bandwidth side of a channel: round-trip samples, the
// acknowledged and outgoing rate histories, bandwidth reports, the pacing
// bucket, the loss and latency levels and the once-a-second bandwidth
// update that they steer. The channel calls into it under its own lock at
// every point where these measurements are taken; the control itself keeps
// no lock and reads the tunables it is handed.

#include <cstdint>
#include <optional>

#include "network/transport/net_transport_config.h"
#include "network/transport/rate_history.h"

class NetMessage;
struct BandwidthStats;

// The time-outs a latency sample sets.
struct ChannelTimeOuts {
  uint32_t baseTimeOut = 0;
  uint32_t ackDelay = 0;
};

class ChannelRateControl {
 public:
  // Level 3 of the growth level: the start phase, left for good at the
  // first second that is not perfect.
  static constexpr int32_t kStartPhase = 3;
  static constexpr uint32_t kInitialMinimumLatency = 800000;
  // A round trip beyond this is no measurement of the path.
  static constexpr uint32_t kLargestLatencySample = 60000000;
  static constexpr uint64_t kUpdateInterval = 1000000;
  static constexpr uint64_t kReportInterval = 600000;
  static constexpr uint32_t kLargestBaseTimeOut = 4000000;
  static constexpr uint32_t kLargestAckDelay = 2000000;
  // The bucket may hold this many seconds of the bandwidth.
  static constexpr double kBucketSeconds = 0.1;

  // Back to the start values of an opened channel.
  void Reset(uint64_t now, const NetTransportConfig& tunables);

  // A timing reply arrived at `replyReceiveTime` for a request sent at
  // `requestSendTime`, `delay` microseconds after the other side got it.
  // New time-outs when the round trip gave a sample.
  std::optional<ChannelTimeOuts> OnTimingReply(uint64_t requestSendTime, uint64_t replyReceiveTime,
                                               uint32_t delay, uint64_t now,
                                               const NetTransportConfig& tunables);
  // The other side's measurement of its incoming bandwidth.
  void OnBandwidthReport(uint32_t bytesPerSecond, const NetTransportConfig& tunables);
  // A paired datagram of `wireBytes` arrived `gap` microseconds after its
  // predecessor.
  void OnPairedArrival(uint32_t wireBytes, uint32_t gap);
  // May add a bandwidth report to a datagram being prepared.
  void AttachBandwidthReport(NetMessage& message, uint64_t now);

  // Bytes the other side acknowledged in one datagram received at `time`.
  void OnAcknowledged(uint64_t bytes, uint64_t time) { acknowledged_.Add(bytes, time); }
  // Bytes handed to the socket at `time`.
  void RecordOutgoing(uint64_t bytes, uint64_t time, const NetTransportConfig& tunables);
  // A datagram of `wireBytes` left: it fills the pacing bucket.
  void OnSent(uint64_t wireBytes, uint64_t now);
  // Whether the bucket, drained to `now`, leaves room to send.
  bool MaySend(uint64_t now);
  // The loss level from `lost` of the `tracked` serials the sent side
  // watches; a high loss cuts the bandwidth at once.
  void UpdateLossLevel(uint64_t tracked, uint64_t lost, const NetTransportConfig& tunables);
  // The once-a-second bandwidth update, when it is due.
  void Tick(uint64_t now, bool connectionless, const NetTransportConfig& tunables);

  uint32_t AverageLatency() const { return averageLatency_; }
  uint32_t LastLatencySample() const { return lastLatencySample_; }
  uint32_t MinimumLatency() const { return minimumLatency_; }
  uint32_t Bandwidth() const { return bandwidth_; }
  double BucketBytes() const { return bucket_; }
  int32_t LossLevel() const { return lossLevel_; }
  int32_t GrowthLevel() const { return growthLevel_; }
  void FillStats(BandwidthStats& out, uint64_t now, const NetTransportConfig& tunables) const;

 private:
  // The float tunables this control multiplies with, widened to the double
  // of their decimal value (1.4, not 1.39999998), so that a bandwidth of
  // 32,000 × 1.4 truncates to 44,800 as the settings file means.
  struct Factors {
    double minLatencyMul, minLatencyAdd, goodAckBandFade;
    double maxDropouts, midDropouts, okDropouts, minDropouts;
    double latencyOverMul, latencyOverAdd, latencyWorseMul, latencyWorseAdd;
    double latencyOkMul, latencyOkAdd, latencyBestMul, latencyBestAdd;
    double maxBandOverGood, safeMaxBandOverGood;
    double grow[12];
  };
  // The factors of `tunables`, widened again only when they changed.
  const Factors& FactorsOf(const NetTransportConfig& tunables);
  int32_t LatencyLevel(double sample, const Factors& f) const;
  void Drain(uint64_t now);
  void NoteLatencySample(uint32_t sample, uint64_t now, const NetTransportConfig& tunables);

  uint32_t averageLatency_ = 0;
  uint32_t lastLatencySample_ = 0;
  uint32_t minimumLatency_ = kInitialMinimumLatency;
  uint64_t minimumLatencyTime_ = 0;
  int32_t latencyLevel_ = 2;
  int32_t lossLevel_ = 2;
  int32_t growthLevel_ = kStartPhase;
  uint32_t bandwidth_ = 0;
  uint32_t goodBandwidth_ = 0;
  uint32_t reportedBandwidth_ = 0;
  uint32_t incomingEstimate_ = 0;
  uint64_t pairedTime_ = 0;
  uint64_t pairedBytes_ = 0;
  uint64_t nextReportTime_ = 0;
  OutgoingHistory outgoing_;
  AcknowledgedHistory acknowledged_;
  double bucket_ = 0.0;
  uint64_t bucketTime_ = 0;
  uint64_t lastBandwidthUpdate_ = 0;
  NetTransportConfig factorSource_;
  Factors factors_{};
  bool factorsValid_ = false;
};
