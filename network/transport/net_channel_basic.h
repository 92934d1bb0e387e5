#pragma once
// The UDP transport's channel. It turns the session layer's messages into
// a stream of datagrams: three send queues (urgent, guaranteed, normal),
// serials given at the first transmission, acknowledgements piggy-backed on
// every datagram, resending of guaranteed messages whose acknowledgement
// does not come in time; and on the receiving side duplicate detection,
// acknowledgement bookkeeping and delivery of ordered messages after their
// predecessors.
//
// Serials are 32 bits on the wire (0 skipped) and 64 bits inside: every
// received serial is extended relative to the highest one seen, every
// acknowledged serial relative to the last one sent, so that a channel
// that sends more than 2^32 datagrams keeps working.
//
// Threads: the peer's listener calls ProcessIncoming, PrepareNextSend,
// StampSend, FinishSend, Tick and SendControlIfDue; session threads call
// Enqueue, the statistics and IsLost. Handlers run without the channel
// lock, on a counted reference to the channel, and may close it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "network/transport/channel_control_check.h"
#include "network/transport/channel_rate_control.h"
#include "network/transport/message_queue.h"
#include "network/transport/net_channel.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/serial_set.h"

class NetClock;
class NetDropCounters;
struct NetTransportConfig;
struct SentTableKey;
struct WaitingTableKey;
template <class T, class KeyOf>
class KeyedRefTable;

namespace net_channel_lost {
inline constexpr const char* kSendBacklog = "send backlog";
inline constexpr const char* kWaitingOverflow = "waiting overflow";
}  // namespace net_channel_lost

namespace net_drop_reason {
inline constexpr const char* kSerialOutOfWindow = "serial out of window";
inline constexpr const char* kWaitingOverflow = "waiting overflow";
inline constexpr const char* kNoMessage = "no message to receive into";
}  // namespace net_drop_reason

class NetChannelBasic final : public NetChannel {
 public:
  static constexpr int kRingSize = 1024;
  static constexpr int kOldAckSlots = 8;
  static constexpr uint8_t kNotReceived = 0xFF;
  static constexpr uint64_t kResendTimerInterval = 50000;
  static constexpr uint64_t kMaxTimeOut = 7000000;
  static constexpr uint32_t kInitialTimeOut = 1000000;
  // Silence rule of IsLost: no timing reply for this long.
  static constexpr uint64_t kTimingReplySilence = 12000000;
  // Limits that make a channel count as lost instead of growing.
  static constexpr size_t kMaxWaitingMessages = 1024;
  static constexpr size_t kMaxWaitingBytes = size_t{1} << 20;
  static constexpr uint64_t kMaxBacklogBytes = uint64_t{4} << 20;
  static constexpr uint64_t kMaxBacklogAge = 60000000;
  static constexpr uint64_t kAcknowledgedReach = 65536;
  // The send scheduling: the starvation counter's ceiling, and how much
  // urgent (guaranteed) traffic elsewhere holds back this channel's
  // guaranteed (normal) messages when it has just sent.
  static constexpr int32_t kStarvationLimit = 32;
  static constexpr uint32_t kUrgentTolerance = 64;
  static constexpr uint32_t kGuaranteedTolerance = 25;

  explicit NetChannelBasic(bool connectionless);
  NetChannelBasic(bool connectionless, const NetClock& clock);

  int Open(NetPeer* peer, const NetAddress& remote) override;
  int Reconnect(const NetAddress& remote) override;
  uint32_t GetMaxDataSize() const override;
  NetAddress GetRemoteAddress() const override;
  NetAddress GetLocalAddress() const override;
  bool IsConnectionless() const override { return connectionless_; }
  void SetTransportConfig(const NetTransportConfig& config) override;
  uint32_t GetLatency(uint32_t* lastSample, uint32_t* minimum) const override;
  uint32_t GetBandwidth(BandwidthStats* stats) const override;
  bool GetPendingStats(PendingStats& out) const override;
  uint64_t GetLastReceiveTime() const override;
  ChannelQueueStats GetQueueStats() const override;
  void ProcessIncoming(const uint8_t* datagram, const NetAddress& source) override;
  void AccountSent(uint32_t bytes) override;
  // False when the channel is closed, counts as lost through its backlog,
  // or the body is larger than GetMaxDataSize; the message then stays with
  // the caller.
  bool Enqueue(NetMessage& message, bool forceUrgent) override;
  Ref<NetMessage> GetLastGuaranteed(bool urgent) override;
  void CountQueued(QueueStatsRecord& record) override;
  bool PrepareNextSend(const QueueStatsRecord* record) override;
  void sendRaw(const NetAddress& to, const uint8_t* data, size_t size) override;
  uint64_t StampSend(uint64_t burstStart) override;
  void FinishSend() override;
  Ref<NetMessage> TakeDatagramToSend(const QueueStatsRecord* record, uint64_t burstStart,
                                     uint64_t& sendTime) override;
  Ref<NetMessage> TakeDatagramToSendAt(const QueueStatsRecord* record, uint64_t burstStart,
                                       uint64_t now, uint64_t& sendTime) override;
  uint64_t GetSendTime(uint32_t serial) const override;
  void CancelQueued() override;
  void SendControlIfDue(uint64_t time) override;
  bool IsLost() const override;
  void StartLatencyMeasurement() override;
  void Tick() override;
  void Close() override;
  void RecordOutgoing(uint32_t bytes, uint64_t time) override;

  // Why the channel counts as lost beyond the silence rule, or null.
  const char* GetLostReason() const;
  bool IsOpen() const;

  // Starts both the outgoing serials and the expected incoming ones at
  // `serial`, as if that many datagrams had passed; the two ends of a test
  // link are set alike to reach the wrap of the 32-bit serial quickly.
  void StartSerialsAtForTest(uint32_t serial);

 protected:
  ~NetChannelBasic() override;

 private:
  using Lock = std::unique_lock<std::mutex>;
  using MessageList = std::vector<Ref<NetMessage>>;
  struct SentRecord;

  uint64_t Now() const;
  NetPeer* Peer() const { return peer_.load(std::memory_order_acquire); }
  void CountDrop(const char* reason, const NetAddress& source);
  void MarkLostLocked(const char* reason);
  void ResetSerialsLocked(uint64_t first);

  // Sending (net_channel_basic.cpp).
  // Whether the pacing bucket lets the channel send now, counting the pass
  // on the starvation counter; false also when, with "bandwidthAlg" 2, it
  // has nothing to send.
  bool MaySendLocked(uint64_t now);
  // The head of the queue the scheduling picks: with a record, guaranteed
  // and normal messages wait while other channels hold much more urgent
  // or guaranteed traffic than this one has been passed over for.
  // `now` is the time the pass took; `self` is held once a handler has
  // run without the lock.
  Ref<NetMessage> TakeNextLocked(Lock& lock, Ref<NetChannelBasic>& self,
                                 const QueueStatsRecord* record, uint64_t now);
  // The head of the normal queue, after notifying those that expired.
  Ref<NetMessage> TakeNormalLocked(Lock& lock, Ref<NetChannelBasic>& self, uint64_t now);
  // The message to send next at `now`, prepared at `preparedAt` (later
  // when a handler ran without the lock), or none.
  Ref<NetMessage> PrepareNextLocked(Lock& lock, Ref<NetChannelBasic>& self,
                                    const QueueStatsRecord* record, uint64_t now,
                                    uint64_t& preparedAt);
  void PrepareLocked(NetMessage& message, uint64_t now);
  // Stamps `message` (none: only the channel's last send time) with `now`;
  // returns it.
  uint64_t StampLocked(NetMessage* message, uint64_t burstStart, uint64_t now);
  // Enters a message whose datagram leaves at `now` into the sent table and
  // the send order, and counts its bytes.
  void RecordSentLocked(const Ref<NetMessage>& message, uint64_t now);
  void RunResendTimerLocked(uint64_t now);
  // Serials whose message is gone from the sent table or older than the
  // outgoing window leave the outstanding and lost sets; returns the highest
  // such serial at or above the horizon, or 0.
  uint64_t ForgetOldSerialsLocked(uint64_t now, uint64_t outWindow);
  void MarkOverdueLostLocked(uint64_t lostBefore);
  void ForgetSerialLocked(uint64_t serial, uint64_t& highest);
  // Whether a record taken off the send order is done with; removes its
  // message from the table once it is old enough.
  bool SettleLocked(const SentRecord& record, uint64_t now, uint64_t outWindow);
  bool IsHeldLocked(const NetMessage& message) const;
  void ClearSentLocked();
  void CheckBacklogLocked(uint64_t now, uint64_t unacknowledgedBytes, uint64_t oldest);
  uint64_t ExtendSent(uint32_t serial) const;
  void CancelQueuedLocked();
  bool EnqueueLocked(NetMessage& message, bool forceUrgent, uint64_t now);

  // Receiving (net_channel_receive.cpp).
  uint64_t ExtendReceived(uint32_t serial) const;
  int SlotOf(uint64_t serial) const;
  void NoteDuplicateLocked(uint64_t serial, uint16_t flags, uint64_t time);
  void UpdateReceivedLocked(NetMessage& message, uint64_t serial, MessageList& acknowledged,
                            MessageList& released);
  void AdvanceRingLocked(uint64_t serial);
  void RaiseFloorLocked(MessageList& released);
  void ApplyAcknowledgementsLocked(const NetMessage& message, MessageList& acknowledged);
  void AcknowledgeLocked(uint64_t serial, uint64_t& bytes, MessageList& acknowledged);
  void MarkLostUpToLocked(uint64_t gap);
  void OnTimingReplyLocked(const NetMessage& reply);
  void OnPairedLocked(const NetMessage& message, uint64_t serial);
  uint64_t OldestOwedLocked();
  void WriteAckFieldsLocked(NetMessage& message);
  void QueueTimingReplyLocked(const NetMessage& request);
  void RunControlCheckLocked(uint64_t t);
  bool WaitLocked(const Ref<NetMessage>& message, const NetAddress& source);
  // Delivers `first` and every message waiting on it, in order; the lock
  // is released around each handler. False when the channel closed.
  bool DeliverLocked(Lock& lock, const Ref<NetMessage>& first);
  bool NotifyUnlocked(Lock& lock, const MessageList& messages, uint32_t state);

  const bool connectionless_;
  const NetClock& clock_;
  std::atomic<NetPeer*> peer_{nullptr};
  std::atomic<uint64_t> remoteKey_;
  bool open_ = false;
  const char* lostReason_ = nullptr;

  // Sending side.
  MessageQueue urgent_;
  MessageQueue guaranteed_;
  MessageQueue normal_;
  Ref<NetMessage> lastUrgentGuaranteed_;
  Ref<NetMessage> lastGuaranteed_;
  uint64_t nextSerial_ = 1;
  uint64_t lastGivenSerial_ = 0;
  uint64_t lastSentSerial_ = 0;
  uint32_t baseTimeOut_ = kInitialTimeOut;
  std::unique_ptr<KeyedRefTable<NetMessage, SentTableKey>> sent_;
  // Every datagram that left, in order, with its send time and serial (a
  // resent message appears again), and those kept past outWindow; the
  // guaranteed ones not yet acknowledged; those taken out of the table to be
  // resent, until the next timer run sees whether they went out again. A
  // record whose message has been sent since is stale: it is dropped when
  // met. The resend timer walks the send order only where it is due: the
  // loss check from lossCursor_ on, the outgoing window from the front.
  struct SentRecord {
    Ref<NetMessage> message;
    uint64_t time;
    uint64_t serial;
  };
  std::deque<SentRecord> sentOrder_;
  size_t lossCursor_ = 0;
  std::vector<SentRecord> lingering_;
  std::vector<SentRecord> awaiting_;
  std::vector<SentRecord> requeued_;
  // The serial the counter skipped at the 32-bit wrap (never sent), or 0.
  uint64_t skippedSerial_ = 0;
  SerialSet outstanding_;
  // Serials known to be acknowledged, over the last kAcknowledgedReach.
  SerialSet acknowledged_;
  SerialSet lost_;
  uint64_t sentMark_ = 1;
  uint64_t horizon_ = 1;
  uint64_t lastSendTime_ = 0;
  uint64_t lastResendRun_ = 0;
  // The one queued timing reply, updated in place by later requests.
  Ref<NetMessage> pendingReply_;

  // Receiving side.
  uint8_t ringState_[kRingSize] = {};
  uint32_t ringTime_[kRingSize] = {};
  int ringPosition_ = 0;
  uint64_t highest_ = 1;
  uint64_t windowStart_ = 1;
  // No serial below this is owed an acknowledgement.
  uint64_t owedHint_ = 1;
  uint64_t oldAcks_[kOldAckSlots] = {};
  int oldAckRead_ = 0;
  int oldAckWrite_ = 0;
  SerialSet received_;
  SerialSet delivered_;
  uint64_t floor_ = 1;
  uint32_t guaranteedSinceAck_ = 0;
  bool acknowledgeNow_ = false;
  std::unique_ptr<KeyedRefTable<NetMessage, WaitingTableKey>> waiting_;
  size_t waitingCount_ = 0;
  size_t waitingBytes_ = 0;
  uint64_t lastReceiveTime_ = 0;
  uint32_t ackDelay_ = kInitialTimeOut;
  uint64_t lastTimingReply_ = 0;
  uint64_t lastTimingRequest_ = 0;

  ChannelRateControl rate_;
  // Read under the channel lock.
  mutable NetTunablesSnapshot tunables_;
};
