/*
 * Builds and edits one datagram in place: header fields are read and written directly in the
 * buffer, and size_ runs alongside the header's length field. Progress goes through Notify, which
 * stores the state and may call the handler, whose answer decides what it hears next; Reset and
 * CopyFrom set the state without telling anyone. Queueing and the choice of a predecessor are left
 * to the channel, so SetChannel has to come before Send or OrderAfterPrevious for either to have
 * an effect.
 */
#include "network/transport/net_message.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/diagnostics.h"
#include "network/transport/net_message_channel.h"

// Threshold 9 hears of sending and its failure but not of state 12; 11 hears of both; 12 hears of
// the acknowledgement alone among these. Cancellation reaches even the idle threshold 3, as only
// 14 declines it.
bool NetMessageNotificationWanted(uint32_t state, uint32_t threshold) {
  using namespace net_message_state;
  switch (state) {
    case kReceived:
      return true;
    case kExpired:
    case kSent:
    case kSentAgain:
    case kSendFailed:
      return threshold >= kSent && threshold <= kSentAgain;
    case kAcknowledged:
      return threshold == kSentAgain || threshold == kAcknowledged;
    case kCancelled:
      return threshold != kNoCancelNotice;
    default:
      return false;
  }
}

// Room for a header is the minimum, since Reset encodes one and BodyCapacity subtracts its size.
NetMessage::NetMessage(uint32_t capacity)
    : buffer_(new uint8_t[std::max<uint32_t>(capacity, kDatagramHeaderSize)]),
      capacity_(std::max<uint32_t>(capacity, kDatagramHeaderSize)) {
  Reset();
}

NetMessage::~NetMessage() {
  // A long idle chain is released link by link, not by nested destructors.
  Ref<NetMessage> next = std::move(queueLink_);
  // A count of 1 means only this loop holds the link. A link held elsewhere keeps its own tail, so
  // the walk stops there.
  while (next && next->RefCounter() == 1) {
    Ref<NetMessage> after = next->TakeQueueLink();
    next = std::move(after);
  }
}

// The allocation number survives, because the pool compares it to find its oldest idle chain.
void NetMessage::Reset() {
  SetState(net_message_state::kIdle);
  handler_ = nullptr;
  context_ = nullptr;
  threshold_ = net_message_state::kIdle;
  queueLink_.Free();
  predecessor_.Free();
  channel_ = nullptr;
  std::memset(buffer_.get(), 0, capacity_);
  DatagramHeader header;
  header.Encode(buffer_.get());
  size_ = kDatagramHeaderSize;
  address_ = {};
  time_ = queueTime_ = timeOut_ = lifetime_ = 0;
  timingRequestPending_ = false;
  firstTransmission_ = true;
  answeredSerial_ = 0;
  requestReceiveTime_ = 0;
}

bool NetMessage::SetFromDatagram(const uint8_t* datagram, uint64_t now) {
  const uint16_t length = ReadLe16(datagram + kLengthOffset);
  // Tested before anything is written, so a refused datagram leaves the message as it was. A
  // length of exactly 24 is an empty body.
  if (length < kDatagramHeaderSize || length > capacity_) return false;
  std::memcpy(buffer_.get(), datagram, length);
  size_ = length;
  time_ = queueTime_ = now;
  return true;
}

void NetMessage::CopyFrom(const NetMessage& other) {
  channel_ = other.channel_;
  address_ = other.address_;
  SetState(other.GetState());
  const uint8_t* from = other.buffer_.get();
  uint8_t* to = buffer_.get();
  // This message's flags are replaced and both split bits end up clear; a caller that needs them
  // sets them afterwards.
  WriteLe16(to + kFlagsOffset,
            static_cast<uint16_t>(ReadLe16(from + kFlagsOffset) &
                                  ~(net_flags::kSplitPart | net_flags::kLastPart)));
  std::memcpy(to + kSerialOffset, from + kSerialOffset, kDatagramHeaderSize - kSerialOffset);
  time_ = other.time_;
  queueTime_ = other.queueTime_;
  timeOut_ = other.timeOut_;
  lifetime_ = other.lifetime_;
  timingRequestPending_ = other.timingRequestPending_;
  firstTransmission_ = other.firstTransmission_;
  handler_ = other.handler_;
  context_ = other.context_;
  threshold_ = other.threshold_;
  answeredSerial_ = other.answeredSerial_;
  requestReceiveTime_ = other.requestReceiveTime_;
  predecessor_ = other.predecessor_;
  // A link belongs to a message's own place in a chain, so it is not copied.
  queueLink_.Free();
}

void NetMessage::SetSize(uint32_t size) {
  size_ = size;
  // The field has 16 bits and saturates: size 70000 is stored as 65535, while size_ keeps 70000.
  WriteLe16(buffer_.get() + kLengthOffset, static_cast<uint16_t>(std::min<uint32_t>(size, 0xFFFF)));
}

void NetMessage::setData(const void* data, uint32_t size) {
  // Added in 64 bits: in 32 bits, 0xFFFFFFF0 plus 24 would wrap to 8 and pass.
  if (uint64_t{size} + kDatagramHeaderSize > capacity_) {
    LstF("setData length %d>%d", static_cast<int>(size), static_cast<int>(BodyCapacity()));
    ErrF("Message data buffer overflow");
    size = BodyCapacity();
  }
  if (size > 0) std::memcpy(GetData(), data, size);
  SetSize(size + static_cast<uint32_t>(kDatagramHeaderSize));
}

void NetMessage::SetDataSize(uint32_t size) {
  SetSize(std::min(size, BodyCapacity()) + static_cast<uint32_t>(kDatagramHeaderSize));
}

void NetMessage::SetFlags(uint16_t keep, uint16_t set) {
  const uint16_t kept = GetFlags() & (keep | net_flags::kTransportOwned);
  SetRawFlags(static_cast<uint16_t>(kept | (set & net_flags::kSessionSettable)));
}

bool NetMessage::MarkPaired(bool paired) {
  if (paired && firstTransmission_) {
    SetRawFlags(GetFlags() | net_flags::kPaired);
    return true;
  }
  SetRawFlags(GetFlags() & ~net_flags::kPaired);
  return false;
}

void NetMessage::OrderAfterPrevious() {
  const bool urgent = (GetFlags() & net_flags::kUrgent) != 0;
  Ref<NetMessage> previous;
  if (channel_ != nullptr) previous = channel_->GetLastGuaranteed(urgent);
  // The channel's last guaranteed message can be this one, which must not wait for, or hold a
  // reference to, itself.
  if (!previous || previous.Get() == this) {
    SetRawFlags(GetFlags() & ~net_flags::kOrdered);
    return;
  }
  // The predecessor came from the list of this message's urgency, so its
  // urgency is this one's; its header is not read here, as the listener may
  // be writing it.
  SetRawFlags(GetFlags() | net_flags::kGuaranteed | net_flags::kOrdered);
  // The channel names the predecessor's serial when it prepares this
  // message, under its lock: the listener may be giving the predecessor its
  // serial right now.
  predecessor_ = previous;
}

uint32_t NetMessage::SetCallback(NetMessageHandler handler, uint32_t threshold, void* context) {
  handler_ = handler;
  context_ = context;
  threshold_ = handler != nullptr ? threshold : net_message_state::kIdle;
  return threshold_;
}

bool NetMessage::Send(bool urgent) {
  return channel_ != nullptr && channel_->Enqueue(*this, urgent);
}

void NetMessage::Cancel() {
  Notify(net_message_state::kCancelled);
}

// The state is stored first, so the handler already reads the new one. Its return value overwrites
// threshold_, including one set by SetCallback during the call.
void NetMessage::Notify(uint32_t state) {
  SetState(state);
  if (handler_ != nullptr && NetMessageNotificationWanted(state, threshold_)) {
    threshold_ = handler_(*this, state, context_);
  }
}

bool NetMessage::IsFinished() const {
  using namespace net_message_state;
  // Loaded once, so all three comparisons see the same value while another thread may change it.
  const uint32_t state = GetState();
  return state == kSent || state == kSentAgain || state == kAcknowledged;
}
