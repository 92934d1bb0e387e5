// The channel's receiving half: duplicate detection, the receive ring that
// decides which serials every outgoing datagram acknowledges, applying the
// acknowledgements the other side sent, ordered delivery through the
// waiting table, timing replies and the control check.

#include <algorithm>
#include <bit>
#include <optional>

#include "network/transport/datagram.h"
#include "network/transport/keyed_ref_table.inl"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/transport_table_keys.h"

namespace {

// How far past the last floor the sets may grow before the floor moves up,
// and how much the move leaves behind the highest serial beyond that.
constexpr uint64_t kFloorStep = 4096;

// `serial`, extended to 64 bits relative to `reference`; 0 when that would
// fall below serial 0.
uint64_t ExtendRelative(uint32_t serial, uint64_t reference) {
  const int64_t difference = static_cast<int32_t>(serial - static_cast<uint32_t>(reference));
  if (difference < 0 && static_cast<uint64_t>(-difference) > reference) return 0;
  return reference + static_cast<uint64_t>(difference);
}

uint64_t ReverseBits(uint64_t word) {
  word = (word >> 1 & 0x5555555555555555u) | (word & 0x5555555555555555u) << 1;
  word = (word >> 2 & 0x3333333333333333u) | (word & 0x3333333333333333u) << 2;
  word = (word >> 4 & 0x0F0F0F0F0F0F0F0Fu) | (word & 0x0F0F0F0F0F0F0F0Fu) << 4;
  return __builtin_bswap64(word);
}

static_assert((NetChannelBasic::kRingSize & (NetChannelBasic::kRingSize - 1)) == 0);

// Hands a received message back to the pool once the channel is done with
// it, so that the pool need not look for it; one that a handler kept is
// only let go.
class RecycleOnExit {
 public:
  explicit RecycleOnExit(Ref<NetMessage>& message) : message_(message) {}
  RecycleOnExit(const RecycleOnExit&) = delete;
  RecycleOnExit& operator=(const RecycleOnExit&) = delete;
  ~RecycleOnExit() { GlobalNetMessagePool().Recycle(message_); }

 private:
  Ref<NetMessage>& message_;
};

}  // namespace

uint64_t NetChannelBasic::ExtendReceived(uint32_t serial) const {
  return ExtendRelative(serial, highest_);
}

int NetChannelBasic::SlotOf(uint64_t serial) const {
  const auto back = static_cast<int>((highest_ - serial) % kRingSize);
  return (ringPosition_ + kRingSize - back) % kRingSize;
}

void NetChannelBasic::ProcessIncoming(const uint8_t* datagram, const NetAddress& source) {
  const uint16_t length = ReadLe16(datagram + kLengthOffset);
  if (length < kDatagramHeaderSize) return;
  const uint16_t flags = ReadLe16(datagram + kFlagsOffset);
  const uint64_t now = Now();
  const Ref<NetChannelBasic> self(this);
  Lock lock(lock_);
  if (!open_) return;

  uint64_t serial = 0;
  if (!connectionless_) {
    // Checked before anything is touched: a forged serial far from the
    // window must not move the ring, the sets or the floor.
    const uint32_t wire = ReadLe32(datagram + kSerialOffset);
    serial = ExtendReceived(wire);
    const auto reach = static_cast<uint64_t>(tunables_.Current().maxChannelBitMask);
    if (wire == 0 || serial < floor_ || serial > highest_ + reach) {
      CountDrop(net_drop_reason::kSerialOutOfWindow, source);
      return;
    }
    if (received_.Contains(serial)) {
      NoteDuplicateLocked(serial, flags, now);
      return;
    }
  }

  Ref<NetMessage> message =
      GlobalNetMessagePool().newMessage(length - static_cast<uint32_t>(kDatagramHeaderSize), this);
  const RecycleOnExit recycle(message);
  if (!message || !message->SetFromDatagram(datagram, now)) {
    CountDrop(net_drop_reason::kNoMessage, source);
    return;
  }
  const ReceiveFilter handler = HandlerForLocked(flags);
  message->SetAddress(source);
  message->SetState(net_message_state::kReceived);
  message->SetCallback(handler.handler, net_message_state::kReceived, handler.context);

  if (connectionless_ || (flags & net_flags::kUnsequenced) != 0) {
    lock.unlock();
    message->Notify(net_message_state::kReceived);
    return;
  }

  MessageList acknowledged;
  MessageList released;
  UpdateReceivedLocked(*message, serial, acknowledged, released);
  if ((flags & net_flags::kTimingRequest) != 0) QueueTimingReplyLocked(*message);

  bool deliver = false;
  bool plain = false;
  if ((flags & net_flags::kControl) != 0) {
    // The transport's own datagram: never delivered.
  } else if ((flags & net_flags::kGuaranteed) == 0) {
    plain = true;
  } else if ((flags & net_flags::kOrdered) != 0) {
    // A predecessor at or above the message's own serial, or below the
    // floor, cannot be waited for: it counts as delivered.
    const uint64_t predecessor = ExtendRelative(message->GetExtra(), serial);
    if (predecessor < serial && predecessor >= floor_ && !delivered_.Contains(predecessor)) {
      WaitLocked(message, source);
    } else {
      deliver = true;
    }
  } else {
    deliver = true;
  }

  if (!NotifyUnlocked(lock, acknowledged, net_message_state::kAcknowledged)) return;
  for (const Ref<NetMessage>& waiting : released) {
    if (!DeliverLocked(lock, waiting)) return;
  }
  if (deliver) {
    DeliverLocked(lock, message);
  } else if (plain) {
    lock.unlock();
    message->Notify(net_message_state::kReceived);
  }
}

void NetChannelBasic::NoteDuplicateLocked(uint64_t serial, uint16_t flags, uint64_t time) {
  if (serial < floor_) return;
  if (serial >= windowStart_) {
    const int slot = SlotOf(serial);
    ringTime_[slot] = static_cast<uint32_t>(time);
    if ((flags & net_flags::kGuaranteed) != 0) {
      // Acknowledged again: the other side evidently missed our earlier
      // acknowledgements.
      ringState_[slot] = static_cast<uint8_t>(tunables_.Current().ackRedundancy);
      owedHint_ = std::min(owedHint_, serial);
    }
    return;
  }
  const int next = (oldAckWrite_ + 1) % kOldAckSlots;
  if (next == oldAckRead_) return;
  oldAcks_[oldAckWrite_] = serial;
  oldAckWrite_ = next;
}

void NetChannelBasic::UpdateReceivedLocked(NetMessage& message, uint64_t serial,
                                           MessageList& acknowledged, MessageList& released) {
  const NetTransportConfig& tunables = tunables_.Current();
  const uint16_t flags = message.GetFlags();
  const uint64_t time = message.GetTime();
  received_.Insert(serial);
  if ((flags & net_flags::kGuaranteed) != 0) ++guaranteedSinceAck_;
  AdvanceRingLocked(serial);

  const auto reach = static_cast<uint64_t>(tunables.maxChannelBitMask);
  if (highest_ - floor_ > reach) {
    const uint64_t floor = highest_ - reach + std::min(kFloorStep, reach / 2);
    received_.ForgetBelow(floor);
    delivered_.ForgetBelow(floor);
    floor_ = floor;
    RaiseFloorLocked(released);
  }

  if (serial >= windowStart_) {
    const int slot = SlotOf(serial);
    ringState_[slot] = static_cast<uint8_t>(tunables.ackRedundancy);
    ringTime_[slot] = static_cast<uint32_t>(time);
    owedHint_ = std::min(owedHint_, serial);
  }
  const uint64_t oldest = OldestOwedLocked();
  if (oldest != SerialSet::kNone && oldest + 31 < highest_ && urgent_.Empty() &&
      guaranteed_.Empty() && normal_.Empty()) {
    acknowledgeNow_ = true;
  }
  lastReceiveTime_ = time;

  if ((flags & net_flags::kTimingReply) != 0) OnTimingReplyLocked(message);
  if ((flags & net_flags::kBandwidthReport) != 0)
    rate_.OnBandwidthReport(message.GetExtra(), tunables_.Current());
  if ((flags & net_flags::kPaired) != 0) OnPairedLocked(message, serial);
  ApplyAcknowledgementsLocked(message, acknowledged);
  RunControlCheckLocked(time);
}

void NetChannelBasic::AdvanceRingLocked(uint64_t serial) {
  if (serial <= highest_) return;
  const uint64_t steps = serial - highest_;
  if (steps >= kRingSize) {
    // However far the serial jumps, the ring turns at most once.
    std::fill(std::begin(ringState_), std::end(ringState_), kNotReceived);
    ringPosition_ = static_cast<int>((ringPosition_ + steps) % kRingSize);
  } else {
    for (uint64_t n = 0; n < steps; ++n) {
      ringPosition_ = (ringPosition_ + 1) % kRingSize;
      ringState_[ringPosition_] = kNotReceived;
    }
  }
  highest_ = serial;
  if (highest_ - windowStart_ >= kRingSize) windowStart_ = highest_ - (kRingSize - 1);
  owedHint_ = std::max(owedHint_, windowStart_);
}

void NetChannelBasic::RaiseFloorLocked(MessageList& released) {
  // Ordered messages waiting for a serial that fell below the floor are
  // released: their predecessor now counts as delivered.
  std::vector<uint32_t> keys;
  {
    KeyedRefTable<NetMessage, WaitingTableKey>::Cursor cursor = 0;
    Ref<NetMessage> head;
    while (waiting_->Iterate(cursor, head)) {
      if (ExtendRelative(head->GetExtra(), ExtendReceived(head->GetSerial())) < floor_) {
        keys.push_back(head->GetExtra());
      }
    }
  }
  for (const uint32_t key : keys) {
    Ref<NetMessage> chain;
    if (!waiting_->Remove(key, &chain)) continue;
    while (chain) {
      Ref<NetMessage> next = chain->TakeQueueLink();
      --waitingCount_;
      waitingBytes_ -= std::min<size_t>(waitingBytes_, chain->Size());
      released.push_back(std::move(chain));
      chain = std::move(next);
    }
  }
}

uint64_t NetChannelBasic::OldestOwedLocked() {
  for (uint64_t serial = std::max(owedHint_, windowStart_); serial <= highest_; ++serial) {
    const uint8_t state = ringState_[SlotOf(serial)];
    if (state != kNotReceived && state != 0) {
      owedHint_ = serial;
      return serial;
    }
  }
  owedHint_ = highest_ + 1;
  return SerialSet::kNone;
}

void NetChannelBasic::ApplyAcknowledgementsLocked(const NetMessage& message,
                                                  MessageList& acknowledged) {
  const DatagramHeader header = DatagramHeader::Decode(message.GetHeader());
  const int width = header.AckWidth();
  const uint64_t base = ExtendSent(header.ackBase);
  uint64_t bytes = 0;
  bool gap = false;
  uint64_t gapSerial = 0;
  // Bit k of the field stands for serial base - k. Every datagram repeats
  // the acknowledgements of the ones before it: the serials already known
  // to be acknowledged are passed over at once, a word at a time.
  const uint64_t span = std::min<uint64_t>(base, static_cast<uint64_t>(width) - 1);
  const uint64_t inField = span == 63 ? ~uint64_t{0} : (uint64_t{1} << (span + 1)) - 1;
  const uint64_t low = base - span;
  const uint64_t known = ReverseBits(acknowledged_.Members64(low)) >> (63 - span);
  const uint64_t fresh = header.ackBits & inField & ~known;
  const uint64_t missing = ~header.ackBits & inField;
  if (missing != 0) {
    gap = true;
    gapSerial = base - static_cast<uint64_t>(std::countr_zero(missing));
  }
  {
    // The sent messages newly acknowledged are looked up below: their table
    // slots load together first.
    uint64_t keys[64];
    int32_t count = 0;
    for (uint64_t bits = fresh; bits != 0; bits &= bits - 1) {
      const uint64_t serial = base - static_cast<uint64_t>(std::countr_zero(bits));
      if (serial <= lastGivenSerial_) {
        keys[count++] = SentTableKey::ForSerial(static_cast<uint32_t>(serial));
      }
    }
    if (count > 1) sent_->Prefetch(keys, count);
  }
  // In the field's order, newest first.
  for (uint64_t bits = fresh; bits != 0; bits &= bits - 1) {
    AcknowledgeLocked(base - static_cast<uint64_t>(std::countr_zero(bits)), bytes, acknowledged);
  }
  if ((header.flags & net_flags::kControl) != 0 && message.GetDataSize() >= kExtendedAckMinBody) {
    if (const auto extended = ParseExtendedAck(message.GetData(), message.GetDataSize())) {
      if (extended->bandwidthReport != 0)
        rate_.OnBandwidthReport(extended->bandwidthReport, tunables_.Current());
      const uint64_t low = ExtendSent(extended->low);
      for (size_t j = 0; j < extended->words.size(); ++j) {
        for (uint32_t bit = 0; bit < 32; ++bit) {
          const uint64_t serial = low + 32 * j + bit;
          if ((extended->words[j] >> bit & 1u) != 0) {
            AcknowledgeLocked(serial, bytes, acknowledged);
            gapSerial = std::max(gapSerial, serial);
          } else {
            gap = true;
          }
        }
      }
    }
  }
  if (gap) MarkLostUpToLocked(gapSerial);
  if (bytes != 0) rate_.OnAcknowledged(bytes, message.GetTime());
}

void NetChannelBasic::AcknowledgeLocked(uint64_t serial, uint64_t& bytes,
                                        MessageList& acknowledged) {
  // Every serial is acknowledged again and again (each datagram covers up
  // to 64): once is enough to know.
  if (acknowledged_.Contains(serial)) return;
  lost_.Erase(serial);
  outstanding_.Erase(serial);
  if (serial == 0 || serial > lastGivenSerial_) return;
  Ref<NetMessage> message;
  if (!sent_->Find(SentTableKey::ForSerial(static_cast<uint32_t>(serial)), message)) return;
  acknowledged_.Insert(serial);
  if (message->GetState() == net_message_state::kAcknowledged) return;
  message->SetState(net_message_state::kAcknowledged);
  bytes += MessageQueue::WireBytes(*message);
  if (NetMessageNotificationWanted(net_message_state::kAcknowledged, message->Threshold())) {
    acknowledged.push_back(message);
  }
}

void NetChannelBasic::MarkLostUpToLocked(uint64_t gap) {
  // Only serials this channel sent and still tracks can be lost, so a
  // forged gap costs no more than the outstanding set holds.
  for (uint64_t serial = outstanding_.NextFrom(horizon_);
       serial != SerialSet::kNone && serial <= gap && serial < sentMark_;
       serial = outstanding_.NextFrom(serial + 1)) {
    outstanding_.Erase(serial);
    lost_.Insert(serial);
  }
}

void NetChannelBasic::OnTimingReplyLocked(const NetMessage& reply) {
  lastTimingReply_ = reply.GetTime();
  Ref<NetMessage> request;
  const uint32_t answered = ReadLe32(reply.GetHeader() + kAckBaseOffset);
  if (!sent_->Find(SentTableKey::ForSerial(answered), request)) return;
  const auto roundTrip = static_cast<uint32_t>(reply.GetTime() - request->GetTime());
  const uint32_t delay = reply.GetExtra();
  // A reply that claims to have waited longer than the round trip took
  // measures nothing.
  if (roundTrip < delay) return;
  request->SetTimingRequestPending(false);
  if (const auto timeOuts = rate_.OnTimingReply(request->GetTime(), reply.GetTime(), delay, Now(),
                                                tunables_.Current())) {
    baseTimeOut_ = timeOuts->baseTimeOut;
    ackDelay_ = timeOuts->ackDelay;
  }
}

void NetChannelBasic::OnPairedLocked(const NetMessage& message, uint64_t serial) {
  if (serial == 0 || serial - 1 < windowStart_) return;
  if (serial - 1 >= floor_ && !received_.Contains(serial - 1)) return;
  const uint32_t gap = static_cast<uint32_t>(message.GetTime()) - ringTime_[SlotOf(serial - 1)];
  rate_.OnPairedArrival(static_cast<uint32_t>(MessageQueue::WireBytes(message)), gap);
}

void NetChannelBasic::WriteAckFieldsLocked(NetMessage& message) {
  const uint16_t flags = message.GetFlags();
  const bool narrow = (flags & net_flags::kExtraField) != 0;
  const uint64_t width = narrow ? 31 : 63;
  uint64_t base = 0;
  if ((flags & net_flags::kTimingReply) != 0) {
    base = ExtendReceived(message.AnsweredSerial());
  } else if (ringState_[ringPosition_] == kNotReceived) {
    base = highest_;
  } else if (oldAckRead_ != oldAckWrite_) {
    base = oldAcks_[oldAckRead_];
    oldAckRead_ = (oldAckRead_ + 1) % kOldAckSlots;
  } else {
    const uint64_t oldest = OldestOwedLocked();
    base = oldest == SerialSet::kNone ? highest_ : std::min(oldest + width, highest_);
  }
  const uint64_t low = base >= width ? base - width : 0;
  if (base >= windowStart_ && base <= highest_) {
    const uint64_t first = std::max(low, windowStart_);
    int slot = SlotOf(first);
    for (uint64_t serial = first; serial <= base; ++serial) {
      uint8_t& state = ringState_[slot];
      if (state != 0 && state != kNotReceived) --state;
      slot = (slot + 1) & (kRingSize - 1);
    }
  }
  // Bit k of the field stands for base - k: the set's word, reversed.
  const uint64_t span = base - low;
  uint64_t members = received_.Members64(low);
  if (span < 63) members &= (uint64_t{1} << (span + 1)) - 1;
  const uint64_t bits = ReverseBits(members) >> (63 - span);
  uint8_t* const header = message.GetHeader();
  WriteLe32(header + kAckBaseOffset, static_cast<uint32_t>(base));
  if (narrow) {
    WriteLe32(header + kAckBitsOffset, static_cast<uint32_t>(bits));
  } else {
    WriteLe64(header + kAckBitsOffset, bits);
  }
  guaranteedSinceAck_ = 0;
}

void NetChannelBasic::QueueTimingReplyLocked(const NetMessage& request) {
  if (pendingReply_) {
    // One reply is enough: it answers the latest request.
    pendingReply_->SetAnsweredSerial(request.GetSerial());
    pendingReply_->SetRequestReceiveTime(request.GetTime());
    return;
  }
  Ref<NetMessage> carrier;
  for (NetMessage* queued = urgent_.Front(); queued != nullptr;
       queued = MessageQueue::Next(*queued)) {
    if ((queued->GetFlags() & net_flags::kExtraField) == 0) {
      carrier = queued;
      break;
    }
  }
  if (!carrier && !normal_.Empty()) {
    carrier = normal_.PopFront();
    urgent_.PushBack(carrier);
  }
  if (!carrier) {
    carrier = GlobalNetMessagePool().newMessage(0, this);
    if (!carrier) return;
    // A reply of its own is the transport's datagram, never delivered.
    carrier->SetRawFlags(net_flags::kControl);
    urgent_.PushBack(carrier);
  }
  carrier->SetRawFlags(carrier->GetFlags() | net_flags::kTimingReply);
  carrier->SetAnsweredSerial(request.GetSerial());
  carrier->SetRequestReceiveTime(request.GetTime());
  pendingReply_ = carrier;
}

void NetChannelBasic::SendControlIfDue(uint64_t time) {
  std::lock_guard guard(lock_);
  if (!open_) return;
  RunControlCheckLocked(time != 0 ? time : Now());
}

void NetChannelBasic::StartLatencyMeasurement() {
  std::lock_guard guard(lock_);
  const uint64_t now = Now();
  // Both the timing rule and the request rule of the control check hold.
  lastTimingReply_ = TimeBefore(now, kTimingReplyInterval);
  lastTimingRequest_ = TimeBefore(now, kTimingRequestInterval + 1);
}

void NetChannelBasic::RunControlCheckLocked(uint64_t t) {
  if (connectionless_) return;
  ControlCheckState state;
  state.acknowledgeNow = acknowledgeNow_;
  state.guaranteedSinceAck = guaranteedSinceAck_;
  state.lastSendTime = lastSendTime_;
  state.ackDelay = ackDelay_;
  state.lastTimingReply = lastTimingReply_;
  state.lastTimingRequest = lastTimingRequest_;
  const ControlDecision decision = DecideControl(state, t);
  if (!decision.due) return;
  NetMessage* carrier = urgent_.Front();
  if (carrier == nullptr) {
    const Ref<NetMessage> control = GlobalNetMessagePool().newMessage(0, this);
    if (!control) return;
    control->SetRawFlags(net_flags::kControl);
    urgent_.PushBack(control);
    carrier = control.Get();
  }
  if (decision.timingRequest) {
    carrier->SetRawFlags(carrier->GetFlags() | net_flags::kTimingRequest);
    lastTimingRequest_ = t;
  }
  acknowledgeNow_ = false;
  lastSendTime_ = t;
}

bool NetChannelBasic::WaitLocked(const Ref<NetMessage>& message, const NetAddress& source) {
  if (waitingCount_ >= kMaxWaitingMessages || waitingBytes_ + message->Size() > kMaxWaitingBytes) {
    CountDrop(net_drop_reason::kWaitingOverflow, source);
    MarkLostLocked(net_channel_lost::kWaitingOverflow);
    return false;
  }
  // A message already waiting for the same serial follows the new one.
  Ref<NetMessage> previous;
  waiting_->Insert(message, &previous);
  message->SetQueueLink(previous.Get());
  ++waitingCount_;
  waitingBytes_ += message->Size();
  return true;
}

bool NetChannelBasic::DeliverLocked(Lock& lock, const Ref<NetMessage>& first) {
  // Depth first, as the chains were made: a message, then everything that
  // waits for it, before its own successor in the chain. The lists stay
  // empty (unallocated) unless something waited.
  std::vector<Ref<NetMessage>> pending;
  std::vector<Ref<NetMessage>> chain;
  Ref<NetMessage> message = first;
  for (;;) {
    {
      const RecycleOnExit recycle(message);
      const uint64_t serial = ExtendReceived(message->GetSerial());
      if (serial >= floor_) {
        lock.unlock();
        message->Notify(net_message_state::kReceived);
        lock.lock();
        if (!open_) return false;
        if (serial >= floor_) delivered_.Insert(serial);
      }
      Ref<NetMessage> next;
      if (waitingCount_ != 0 && waiting_->Remove(static_cast<uint32_t>(serial), &next)) {
        chain.clear();
        while (next) {
          Ref<NetMessage> after = next->TakeQueueLink();
          --waitingCount_;
          waitingBytes_ -= std::min<size_t>(waitingBytes_, next->Size());
          chain.push_back(std::move(next));
          next = std::move(after);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) pending.push_back(std::move(*it));
      }
    }
    if (pending.empty()) return true;
    message = std::move(pending.back());
    pending.pop_back();
  }
}

bool NetChannelBasic::NotifyUnlocked(Lock& lock, const MessageList& messages, uint32_t state) {
  if (messages.empty()) return true;
  lock.unlock();
  for (const Ref<NetMessage>& message : messages) message->Notify(state);
  lock.lock();
  return open_;
}

uint64_t NetChannelBasic::GetLastReceiveTime() const {
  std::lock_guard guard(lock_);
  return lastReceiveTime_;
}
