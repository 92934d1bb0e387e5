#pragma once
// What every transport channel offers: one end of a conversation with one
// remote address. The base holds the channel lock, the receive handler and
// the receive filters, the message in flight between PrepareNextSend and
// FinishSend, and the starvation counter of the send scheduling; the
// concrete channels (the UDP channel, the in-process direct channel) supply
// the rest.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_address.h"
#include "network/transport/net_message.h"
#include "network/transport/net_message_channel.h"

class NetPeer;
struct NetTransportConfig;

// What Open and Reconnect answer.
namespace channel_open {
inline constexpr int kFailed = 0;   // already open, not open, or no peer
inline constexpr int kOpened = 1;   // opened, or moved to the new address
inline constexpr int kRefused = 2;  // the peer refused the address
}  // namespace channel_open

// A received message whose flags masked by `mask` equal `value` goes to this
// handler instead of the channel's receive handler.
struct ReceiveFilter {
  uint16_t mask = 0;
  uint16_t value = 0;
  NetMessageHandler handler = nullptr;
  void* context = nullptr;
};

// The queued messages of one channel; each counts its datagram plus 28 bytes.
struct ChannelQueueStats {
  uint32_t normalCount = 0;
  uint32_t normalBytes = 0;
  uint32_t guaranteedCount = 0;  // guaranteed and urgent queues together
  uint32_t guaranteedBytes = 0;
};

// The peer-wide queue figures the send scheduling reads; a record whose size
// field is smaller than the record is ignored.
struct QueueStatsRecord {
  uint32_t size = sizeof(QueueStatsRecord);
  uint32_t channels = 0;
  uint32_t channelsWithUrgent = 0;
  uint32_t channelsWithNormal = 0;
  uint32_t urgentMessages = 0;
  uint32_t channelsWithGuaranteed = 0;
  uint32_t guaranteedMessages = 0;
  uint32_t normalMessages = 0;
};

// The guaranteed messages a channel still waits to have acknowledged.
struct PendingStats {
  uint32_t unacknowledged = 0;  // guaranteed messages sent and not acknowledged
  uint32_t averageAge = 0;      // their mean time since sending, microseconds
  uint32_t largestAge = 0;
  uint32_t trackedSerials = 0;  // serials the outstanding and lost sets span
  uint32_t lostSerials = 0;     // serials presumed lost
};

// What GetBandwidth reports beside the bandwidth itself; the levels are
// signed values stored in unsigned fields, as on the statistics interface.
struct BandwidthStats {
  uint32_t acknowledgedRate = 0;  // over the acknowledgement window
  uint32_t goodBandwidth = 0;
  uint32_t outgoingRate = 0;  // over the outgoing window
  uint32_t reportedBandwidth = 0;
  uint32_t incomingEstimate = 0;
  uint32_t growthLevel = 0;
  uint32_t lossLevel = 0;
  uint32_t latencyLevel = 0;
};

class NetChannel : public RefCountSafe, public NetMessageChannel {
 public:
  // The largest body of a channel without a peer.
  static constexpr uint32_t kMaxDataSizeWithoutPeer = 1438;

  NetChannel() = default;
  NetChannel(const NetChannel&) = delete;
  NetChannel& operator=(const NetChannel&) = delete;

  virtual int Open(NetPeer* peer, const NetAddress& remote) = 0;
  virtual int Reconnect(const NetAddress& remote) = 0;
  virtual uint32_t GetMaxDataSize() const { return kMaxDataSizeWithoutPeer; }
  virtual NetAddress GetRemoteAddress() const = 0;
  virtual NetAddress GetLocalAddress() const = 0;
  virtual bool IsConnectionless() const { return false; }
  virtual void SetTransportConfig(const NetTransportConfig&) {}
  // The average round trip; the last sample and the minimum when asked.
  virtual uint32_t GetLatency(uint32_t* lastSample, uint32_t* minimum) const = 0;
  // The bandwidth the channel may send at; the figures behind it when asked.
  virtual uint32_t GetBandwidth(BandwidthStats* stats) const = 0;
  virtual bool GetPendingStats(PendingStats&) const { return false; }
  virtual uint64_t GetLastReceiveTime() const = 0;
  virtual ChannelQueueStats GetQueueStats() const = 0;
  // A checked, clear datagram from `source`; the bytes are copied.
  virtual void ProcessIncoming(const uint8_t* datagram, const NetAddress& source) = 0;
  // Bytes sent for this channel outside its queues.
  virtual void AccountSent(uint32_t bytes) = 0;
  virtual void CountQueued(QueueStatsRecord& record) = 0;
  // Chooses the next message to send and prepares its datagram; true when a
  // message is now in flight.
  virtual bool PrepareNextSend(const QueueStatsRecord* record) = 0;
  virtual void sendRaw(const NetAddress& to, const uint8_t* data, size_t size) = 0;
  // Called right before the datagram in flight leaves; returns the send time.
  virtual uint64_t StampSend(uint64_t burstStart) = 0;
  // Called after the peer sent the datagram in flight and set its state.
  virtual void FinishSend() = 0;
  // PrepareNextSend, StampSend and the bookkeeping of FinishSend in one
  // step, for a peer that sends the datagram right after and may hand
  // several to the system at once: the message, stamped with `sendTime`
  // and already recorded as sent (so that the channel can prepare its next
  // one), or none when the channel has nothing to send now. Once the
  // datagram has left and the peer has set the message's state, NotifySent
  // tells the message's owner, as FinishSend would have.
  virtual Ref<NetMessage> TakeDatagramToSend(const QueueStatsRecord* record, uint64_t burstStart,
                                             uint64_t& sendTime) = 0;
  // TakeDatagramToSend at `now`, a time the peer read once for a walk over
  // many channels, most of which have nothing to send: one reading of the
  // clock instead of one a channel.
  virtual Ref<NetMessage> TakeDatagramToSendAt(const QueueStatsRecord* record, uint64_t burstStart,
                                               uint64_t now, uint64_t& sendTime) {
    static_cast<void>(now);
    return TakeDatagramToSend(record, burstStart, sendTime);
  }
  static void NotifySent(NetMessage& message);
  // The send time of a message still held for acknowledgement, else 0.
  virtual uint64_t GetSendTime(uint32_t serial) const = 0;
  virtual void CancelQueued() = 0;
  // 0 means now.
  virtual void SendControlIfDue(uint64_t time) = 0;
  virtual bool IsLost() const = 0;
  // Makes the next control check send a timing request at once, so that a
  // new session's latency is known without waiting for the usual interval.
  virtual void StartLatencyMeasurement() {}
  virtual void Tick() = 0;
  virtual void Close() = 0;
  virtual void RecordOutgoing(uint32_t bytes, uint64_t time) = 0;

  void SetReceiveHandler(NetMessageHandler handler, void* context);
  // Replaces a filter with the same mask and value.
  void AddReceiveFilter(const ReceiveFilter& filter);
  // True when a filter with this mask and value was removed.
  bool RemoveReceiveFilter(uint16_t mask, uint16_t value);

  // The message chosen by the last PrepareNextSend, until FinishSend.
  Ref<NetMessage> GetMessageInFlight() const;

 protected:
  ~NetChannel() override = default;

  // The handler for a received message with these flags; lock held.
  ReceiveFilter HandlerForLocked(uint16_t flags) const;
  void ClearHandlersLocked();

  mutable std::mutex lock_;
  Ref<NetMessage> inFlight_;
  int32_t starvation_ = 0;

 private:
  NetMessageHandler receiveHandler_ = nullptr;
  void* receiveContext_ = nullptr;
  std::vector<ReceiveFilter> filters_;
};
