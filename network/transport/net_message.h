#pragma once
// One transport message: its datagram (24-byte header, then the body) in one
// buffer, with what the channel tracks while it is queued, in flight and
// unacknowledged, and an optional handler told about its progress. Messages
// come from the NetMessagePool and are held by counted reference.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/ref_count.h"
#include "network/transport/datagram.h"
#include "network/transport/net_address.h"

class NetMessageChannel;

// Message states.
namespace net_message_state {
inline constexpr uint32_t kSendFailed = 0;
inline constexpr uint32_t kIdle = 3;
inline constexpr uint32_t kReceived = 5;
inline constexpr uint32_t kSerialGiven = 8;
inline constexpr uint32_t kSent = 9;
inline constexpr uint32_t kExpired = 10;
inline constexpr uint32_t kSentAgain = 11;
inline constexpr uint32_t kAcknowledged = 12;
inline constexpr uint32_t kCancelled = 13;
// A threshold that asks for no cancel notification.
inline constexpr uint32_t kNoCancelNotice = 14;
}  // namespace net_message_state

class NetMessage;
// Told of a state; returns the new threshold.
using NetMessageHandler = uint32_t (*)(NetMessage& message, uint32_t state, void* context);

// Whether a handler with `threshold` hears about `state`.
bool NetMessageNotificationWanted(uint32_t state, uint32_t threshold);

class NetMessage : public RefCountSafe {
 public:
  explicit NetMessage(uint32_t capacity);
  ~NetMessage() override;
  NetMessage(const NetMessage&) = delete;
  NetMessage& operator=(const NetMessage&) = delete;

  // Back to the state the pool hands out: idle, no handler, zeroed buffer,
  // a 24-byte header with ack base 1.
  void Reset();

  void SetChannel(NetMessageChannel* channel) { channel_ = channel; }
  // Copies a received datagram (its length field's worth of bytes); false
  // when that length is shorter than a header or exceeds the capacity.
  bool SetFromDatagram(const uint8_t* datagram, uint64_t now);
  // Copies the bookkeeping and header fields of another message; the split
  // flags, body, length and checksum stay as they are.
  void CopyFrom(const NetMessage& other);
  // Copies the body; more than the capacity holds is cut off and reported.
  void setData(const void* data, uint32_t size);
  void SetDataSize(uint32_t size);
  // The session layer's flag change: the transport's own bits survive.
  void SetFlags(uint16_t keep, uint16_t set);
  bool MarkPaired(bool paired);
  // Makes the message follow the channel's last queued guaranteed message
  // of the same urgency.
  void OrderAfterPrevious();
  void SetLifetime(uint64_t microseconds) { lifetime_ = microseconds; }
  uint32_t SetCallback(NetMessageHandler handler, uint32_t threshold, void* context);
  // Queues the message on its channel; false without a channel or when the
  // channel refused it.
  bool Send(bool urgent);
  // Cancels: state 13 and the notification.
  void Cancel();

  // Sets the state and tells the handler when its threshold asks for it.
  void Notify(uint32_t state);

  uint8_t* GetHeader() { return buffer_.get(); }
  const uint8_t* GetHeader() const { return buffer_.get(); }
  uint16_t GetFlags() const { return ReadLe16(buffer_.get() + kFlagsOffset); }
  void SetRawFlags(uint16_t flags) { WriteLe16(buffer_.get() + kFlagsOffset, flags); }
  uint32_t GetDataSize() const { return size_ - static_cast<uint32_t>(kDatagramHeaderSize); }
  uint8_t* GetData() { return buffer_.get() + kDatagramHeaderSize; }
  const uint8_t* GetData() const { return buffer_.get() + kDatagramHeaderSize; }
  NetAddress GetAddress() const { return address_; }
  void SetAddress(const NetAddress& address) { address_ = address; }
  uint32_t GetSerial() const { return ReadLe32(buffer_.get() + kSerialOffset); }
  void SetSerial(uint32_t serial) { WriteLe32(buffer_.get() + kSerialOffset, serial); }
  uint32_t GetExtra() const { return ReadLe32(buffer_.get() + kExtraOffset); }
  void SetExtra(uint32_t extra) { WriteLe32(buffer_.get() + kExtraOffset, extra); }
  NetMessageChannel* GetChannel() const { return channel_; }
  uint64_t GetTime() const { return time_; }
  void SetTime(uint64_t time) { time_ = time; }
  uint32_t GetState() const { return state_.load(std::memory_order_acquire); }
  void SetState(uint32_t state) { state_.store(state, std::memory_order_release); }
  bool IsFinished() const;

  uint32_t Capacity() const { return capacity_; }
  uint32_t BodyCapacity() const { return capacity_ - static_cast<uint32_t>(kDatagramHeaderSize); }
  // Bytes of the datagram, header included.
  uint32_t Size() const { return size_; }
  uint32_t Threshold() const { return threshold_; }
  uint64_t QueueTime() const { return queueTime_; }
  void SetQueueTime(uint64_t time) { queueTime_ = time; }
  uint64_t TimeOut() const { return timeOut_; }
  void SetTimeOut(uint64_t timeOut) { timeOut_ = timeOut; }
  uint64_t Lifetime() const { return lifetime_; }
  bool TimingRequestPending() const { return timingRequestPending_; }
  void SetTimingRequestPending(bool pending) { timingRequestPending_ = pending; }
  bool FirstTransmission() const { return firstTransmission_; }
  void SetFirstTransmission(bool first) { firstTransmission_ = first; }
  uint32_t AnsweredSerial() const { return answeredSerial_; }
  void SetAnsweredSerial(uint32_t serial) { answeredSerial_ = serial; }
  uint64_t RequestReceiveTime() const { return requestReceiveTime_; }
  void SetRequestReceiveTime(uint64_t time) { requestReceiveTime_ = time; }
  const Ref<NetMessage>& Predecessor() const { return predecessor_; }
  void SetPredecessor(NetMessage* predecessor) { predecessor_ = predecessor; }
  uint32_t AllocationNumber() const { return allocationNumber_; }
  void SetAllocationNumber(uint32_t number) { allocationNumber_ = number; }
  const Ref<NetMessage>& QueueLink() const { return queueLink_; }
  void SetQueueLink(NetMessage* next) { queueLink_ = next; }
  void SetQueueLink(Ref<NetMessage>&& next) { queueLink_ = std::move(next); }
  // Detaches the link without dropping its reference into a recursive
  // release; the caller owns what comes back.
  Ref<NetMessage> TakeQueueLink() { return std::move(queueLink_); }

 private:
  void SetSize(uint32_t size);

  NetMessageChannel* channel_ = nullptr;
  NetAddress address_;
  // The listener sets it once the datagram left, without the channel lock
  // that other threads read it under (the channel statistics).
  std::atomic<uint32_t> state_ = net_message_state::kIdle;
  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t capacity_ = 0;
  uint32_t size_ = 0;
  uint64_t time_ = 0;
  uint64_t queueTime_ = 0;
  uint64_t timeOut_ = 0;
  uint64_t lifetime_ = 0;
  bool timingRequestPending_ = false;
  bool firstTransmission_ = true;
  NetMessageHandler handler_ = nullptr;
  void* context_ = nullptr;
  uint32_t threshold_ = net_message_state::kIdle;
  uint32_t answeredSerial_ = 0;
  uint64_t requestReceiveTime_ = 0;
  Ref<NetMessage> predecessor_;
  uint32_t allocationNumber_ = 0;
  Ref<NetMessage> queueLink_;
};
