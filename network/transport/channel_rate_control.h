#pragma once
// The latency and bandwidth side of a channel: round-trip samples, the
// acknowledged and outgoing rate histories, bandwidth reports and pacing.
// The channel calls into it at every point where these measurements are
// taken; until the control is filled in, every call is a no-op and the
// figures are the neutral ones a fresh channel reports.

#include <cstdint>
#include <optional>

class NetMessage;
struct NetTransportConfig;

// The time-outs a latency sample sets.
struct ChannelTimeOuts {
  uint32_t baseTimeOut = 0;
  uint32_t ackDelay = 0;
};

class ChannelRateControl {
 public:
  // Back to the start values of an opened channel.
  void Reset(uint64_t now, const NetTransportConfig& tunables);

  // A timing reply arrived at `replyReceiveTime` for a request sent at
  // `requestSendTime`, `delay` microseconds after the other side got it.
  // New time-outs when a round trip could be measured.
  std::optional<ChannelTimeOuts> OnTimingReply(uint64_t requestSendTime, uint64_t replyReceiveTime,
                                               uint32_t delay, uint64_t now);
  // The other side's measured incoming bandwidth.
  void OnBandwidthReport(uint32_t bytesPerSecond);
  // A paired datagram of `wireBytes` arrived `gap` microseconds after its
  // predecessor.
  void OnPairedArrival(uint32_t wireBytes, uint32_t gap);
  // Bytes the other side acknowledged in one datagram received at `time`.
  void OnAcknowledged(uint64_t bytes, uint64_t time);
  // Bytes handed to the socket at `time`.
  void RecordOutgoing(uint64_t bytes, uint64_t time);
  // A datagram of `wireBytes` left: it fills the pacing bucket.
  void OnSent(uint64_t wireBytes, uint64_t now);
  // May add a bandwidth report to a datagram being prepared.
  void AttachBandwidthReport(NetMessage& message, uint64_t now);
  // The once-a-second bandwidth update, when it is due.
  void Tick(uint64_t now, bool connectionless);

  uint32_t AverageLatency() const { return averageLatency_; }
  uint32_t LastLatencySample() const { return 0; }
  uint32_t MinimumLatency() const { return 0; }
  uint32_t Bandwidth() const { return bandwidth_; }

 private:
  uint32_t averageLatency_ = 0;
  uint32_t bandwidth_ = 0;
};
