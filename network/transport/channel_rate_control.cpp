#include "network/transport/channel_rate_control.h"

#include "network/transport/net_transport_config.h"

void ChannelRateControl::Reset(uint64_t, const NetTransportConfig& tunables) {
  averageLatency_ = static_cast<uint32_t>(tunables.initLatency);
  bandwidth_ = static_cast<uint32_t>(tunables.initBandwidth);
}

std::optional<ChannelTimeOuts> ChannelRateControl::OnTimingReply(uint64_t, uint64_t, uint32_t,
                                                                 uint64_t) {
  return std::nullopt;
}

void ChannelRateControl::OnBandwidthReport(uint32_t) {}

void ChannelRateControl::OnPairedArrival(uint32_t, uint32_t) {}

void ChannelRateControl::OnAcknowledged(uint64_t, uint64_t) {}

void ChannelRateControl::RecordOutgoing(uint64_t, uint64_t) {}

void ChannelRateControl::OnSent(uint64_t, uint64_t) {}

void ChannelRateControl::AttachBandwidthReport(NetMessage&, uint64_t) {}

void ChannelRateControl::Tick(uint64_t, bool) {}
