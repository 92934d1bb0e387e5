#pragma once
// A channel without a socket. Two of them, each holding the other as its
// partner, carry messages between two parts of one process: a message
// queued on one end is checksummed and handed to the other end's receive
// handler at once, on the calling thread. There are no queues, no resends,
// no acknowledgements and no bandwidth limit.
//
// The two ends hold each other by counted reference, so a pair lives until
// one end is closed; closing one end closes the other.

#include <atomic>
#include <cstdint>
#include <utility>

#include "network/transport/net_channel.h"

class NetClock;

class DirectChannel final : public NetChannel {
 public:
  static constexpr uint32_t kMaxDataSize = 1438;
  static constexpr uint32_t kReportedBandwidth = 10000000;
  static constexpr const char* kSendRawRefused =
      "sendRaw needs UDP, not supported on DirectChannel";

  DirectChannel();
  explicit DirectChannel(const NetClock& clock);

  // Two ends, open and connected to each other.
  static std::pair<Ref<DirectChannel>, Ref<DirectChannel>> MakePair(const NetClock& clock);

  // Opens this end towards `partner`, whose reference it takes over; 1, or
  // 0 when no partner is given.
  int Connect(Ref<DirectChannel> partner);

  int Open(NetPeer*, const NetAddress&) override { return 0; }
  int Reconnect(const NetAddress&) override { return 1; }
  uint32_t GetMaxDataSize() const override { return kMaxDataSize; }
  NetAddress GetRemoteAddress() const override { return NetAddress::Loopback(0); }
  NetAddress GetLocalAddress() const override { return NetAddress::Loopback(0); }
  uint32_t GetLatency(uint32_t* lastSample, uint32_t* minimum) const override;
  uint32_t GetBandwidth(BandwidthStats* stats) const override;
  uint64_t GetLastReceiveTime() const override;
  ChannelQueueStats GetQueueStats() const override { return {}; }
  void ProcessIncoming(const uint8_t* datagram, const NetAddress& source) override;
  void AccountSent(uint32_t) override {}
  // Delivers the message to the partner at once; false when this end is
  // closed or the body is too large (the message is then left as it was).
  bool Enqueue(NetMessage& message, bool urgent) override;
  Ref<NetMessage> GetLastGuaranteed(bool) override { return {}; }
  void CountQueued(QueueStatsRecord&) override {}
  bool PrepareNextSend(const QueueStatsRecord* record) override;
  void sendRaw(const NetAddress& to, const uint8_t* data, size_t size) override;
  uint64_t StampSend(uint64_t burstStart) override;
  void FinishSend() override {}
  Ref<NetMessage> TakeDatagramToSend(const QueueStatsRecord*, uint64_t, uint64_t&) override {
    return {};
  }
  uint64_t GetSendTime(uint32_t) const override { return 0; }
  void CancelQueued() override {}
  void SendControlIfDue(uint64_t) override {}
  bool IsLost() const override { return false; }
  void Tick() override {}
  void Close() override;
  void RecordOutgoing(uint32_t, uint64_t) override {}

  bool IsOpen() const;

 protected:
  ~DirectChannel() override;

 private:
  const NetClock& clock_;
  bool open_ = false;
  Ref<DirectChannel> partner_;
  std::atomic<uint32_t> nextSerial_{1};
};
