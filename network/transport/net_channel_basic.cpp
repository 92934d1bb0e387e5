// The channel's life and its sending half: opening and closing, the three
// send queues, serials, preparing, stamping and finishing a datagram, and
// the resend timer.

#include "network/transport/net_channel_basic.h"

#include <algorithm>
#include <cstring>

#include "core/diagnostics.h"
#include "network/transport/keyed_ref_table.inl"
#include "network/transport/net_clock.h"
#include "network/transport/net_drop_counters.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_peer.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/transport_table_keys.h"

namespace {

constexpr float kSentTableLoad = 0.75f;
constexpr int32_t kSentTableFirstEntries = 80;
constexpr float kWaitingTableLoad = 0.5f;
constexpr int32_t kWaitingTableFirstEntries = 5;
constexpr uint64_t kPairedWindow = 50000;
constexpr size_t kSettleLookAhead = 8;
const NetAddress kBroadcast{0xFFFFFFFFu, 0};

}  // namespace

NetChannelBasic::NetChannelBasic(bool connectionless)
    : NetChannelBasic(connectionless, SystemNetClock()) {}

NetChannelBasic::NetChannelBasic(bool connectionless, const NetClock& clock)
    : connectionless_(connectionless),
      clock_(clock),
      remoteKey_(kBroadcast.Key()),
      sent_(std::make_unique<KeyedRefTable<NetMessage, SentTableKey>>(kSentTableLoad,
                                                                      kSentTableFirstEntries)),
      waiting_(std::make_unique<KeyedRefTable<NetMessage, WaitingTableKey>>(
          kWaitingTableLoad, kWaitingTableFirstEntries)) {
  std::memset(ringState_, kNotReceived, sizeof ringState_);
}

NetChannelBasic::~NetChannelBasic() {
  Close();
}

uint64_t NetChannelBasic::Now() const {
  return clock_.NowMicroseconds();
}

void NetChannelBasic::CountDrop(const char* reason, const NetAddress& source) {
  NetPeer* const peer = Peer();
  if (peer == nullptr) return;
  if (NetDropCounters* const counters = peer->GetDropCounters()) {
    counters->Count(DropSource::FromAddress(source), reason);
  }
}

void NetChannelBasic::MarkLostLocked(const char* reason) {
  if (lostReason_ != nullptr) return;
  lostReason_ = reason;
  LstF("Channel to %s counts as lost: %s", GetRemoteAddress().Text().c_str(), reason);
}

int NetChannelBasic::Open(NetPeer* peer, const NetAddress& remote) {
  if (peer == nullptr) return channel_open::kFailed;
  {
    std::lock_guard guard(lock_);
    if (open_ || Peer() != nullptr) return channel_open::kFailed;
    peer_.store(peer, std::memory_order_release);
    remoteKey_.store(remote.Key(), std::memory_order_release);
  }
  if (!connectionless_ && !peer->AddChannel(remote, *this)) {
    peer_.store(nullptr, std::memory_order_release);
    return channel_open::kRefused;
  }
  std::lock_guard guard(lock_);
  const uint64_t now = Now();
  open_ = true;
  lostReason_ = nullptr;
  ResetSerialsLocked(1);
  lastSendTime_ = TimeBefore(now, ackDelay_);
  lastResendRun_ = now;
  lastReceiveTime_ = now;
  lastTimingReply_ = TimeBefore(now, kTimingReplyInterval);
  lastTimingRequest_ = TimeBefore(now, kTimingRequestInterval);
  rate_.Reset(now, tunables_.Current());
  return channel_open::kOpened;
}

void NetChannelBasic::ResetSerialsLocked(uint64_t first) {
  nextSerial_ = first;
  skippedSerial_ = 0;
  lastGivenSerial_ = first - 1;
  lastSentSerial_ = first - 1;
  sentMark_ = horizon_ = first;
  outstanding_.Reset(first);
  lost_.Reset(first);
  acknowledged_.Reset(first);
  ClearSentLocked();
  pendingReply_.Free();

  std::memset(ringState_, kNotReceived, sizeof ringState_);
  std::memset(ringTime_, 0, sizeof ringTime_);
  ringPosition_ = 0;
  highest_ = windowStart_ = owedHint_ = floor_ = first;
  oldAckRead_ = oldAckWrite_ = 0;
  received_.Reset(first);
  delivered_.Reset(first);
  guaranteedSinceAck_ = 0;
  acknowledgeNow_ = false;
  waiting_->Clear();
  waitingCount_ = waitingBytes_ = 0;
}

void NetChannelBasic::StartSerialsAtForTest(uint32_t serial) {
  std::lock_guard guard(lock_);
  ResetSerialsLocked(serial == 0 ? 1 : serial);
}

int NetChannelBasic::Reconnect(const NetAddress& remote) {
  NetPeer* const peer = Peer();
  if (!IsOpen() || peer == nullptr) return channel_open::kFailed;
  // The peer's lock comes before the channel's, so the registration is
  // changed without holding the channel lock.
  if (!connectionless_) peer->RemoveChannel(*this);
  remoteKey_.store(remote.Key(), std::memory_order_release);
  if (connectionless_) return channel_open::kOpened;
  return peer->AddChannel(remote, *this) ? channel_open::kOpened : channel_open::kRefused;
}

void NetChannelBasic::Close() {
  NetPeer* peer = nullptr;
  {
    std::lock_guard guard(lock_);
    if (!open_) return;
    open_ = false;
    CancelQueuedLocked();
    peer = peer_.exchange(nullptr, std::memory_order_acq_rel);
  }
  if (peer != nullptr && !connectionless_) peer->RemoveChannel(*this);
  {
    std::lock_guard guard(lock_);
    ClearHandlersLocked();
    ClearSentLocked();
    waiting_->Clear();
    waitingCount_ = waitingBytes_ = 0;
    inFlight_.Free();
  }
  GlobalNetMessagePool().CollectUnused();
}

bool NetChannelBasic::IsOpen() const {
  std::lock_guard guard(lock_);
  return open_;
}

uint32_t NetChannelBasic::GetMaxDataSize() const {
  NetPeer* const peer = Peer();
  return peer != nullptr ? peer->GetMaxDataSize() : kMaxDataSizeWithoutPeer;
}

NetAddress NetChannelBasic::GetRemoteAddress() const {
  const uint64_t key = remoteKey_.load(std::memory_order_acquire);
  return NetAddress{static_cast<uint32_t>(key), static_cast<uint16_t>(key >> 32)};
}

NetAddress NetChannelBasic::GetLocalAddress() const {
  NetPeer* const peer = Peer();
  return peer != nullptr ? peer->GetLocalAddress() : NetAddress{};
}

void NetChannelBasic::SetTransportConfig(const NetTransportConfig& config) {
  NetTransportConfig::Apply(config);
}

uint32_t NetChannelBasic::GetLatency(uint32_t* lastSample, uint32_t* minimum) const {
  std::lock_guard guard(lock_);
  if (lastSample != nullptr) *lastSample = rate_.LastLatencySample();
  if (minimum != nullptr) *minimum = rate_.MinimumLatency();
  return rate_.AverageLatency();
}

uint32_t NetChannelBasic::GetBandwidth(BandwidthStats* stats) const {
  std::lock_guard guard(lock_);
  if (stats != nullptr) rate_.FillStats(*stats, Now(), tunables_.Current());
  return rate_.Bandwidth();
}

bool NetChannelBasic::GetPendingStats(PendingStats& out) const {
  std::lock_guard guard(lock_);
  const uint64_t now = Now();
  out = PendingStats{};
  uint64_t totalAge = 0;
  KeyedRefTable<NetMessage, SentTableKey>::Cursor cursor = 0;
  Ref<NetMessage> message;
  while (sent_->Iterate(cursor, message)) {
    if ((message->GetFlags() & net_flags::kGuaranteed) == 0 ||
        message->GetState() == net_message_state::kAcknowledged) {
      continue;
    }
    const uint64_t age = now > message->GetTime() ? now - message->GetTime() : 0;
    ++out.unacknowledged;
    totalAge += age;
    out.largestAge =
        std::max(out.largestAge, static_cast<uint32_t>(std::min<uint64_t>(age, UINT32_MAX)));
  }
  if (out.unacknowledged != 0) {
    out.averageAge =
        static_cast<uint32_t>(std::min<uint64_t>(totalAge / out.unacknowledged, UINT32_MAX));
  }
  out.trackedSerials = static_cast<uint32_t>(sentMark_ - horizon_);
  out.lostSerials = static_cast<uint32_t>(lost_.Count());
  return true;
}

void NetChannelBasic::RecordOutgoing(uint32_t bytes, uint64_t time) {
  std::lock_guard guard(lock_);
  rate_.RecordOutgoing(bytes, time, tunables_.Current());
}

void NetChannelBasic::AccountSent(uint32_t bytes) {
  const uint64_t now = Now();
  std::lock_guard guard(lock_);
  rate_.RecordOutgoing(bytes, now, tunables_.Current());
}

void NetChannelBasic::sendRaw(const NetAddress& to, const uint8_t* data, size_t size) {
  if (NetPeer* const peer = Peer()) peer->SendRawData(to, data, size);
}

ChannelQueueStats NetChannelBasic::GetQueueStats() const {
  std::lock_guard guard(lock_);
  ChannelQueueStats stats;
  stats.normalCount = normal_.Count();
  stats.normalBytes = static_cast<uint32_t>(normal_.Bytes());
  stats.guaranteedCount = guaranteed_.Count() + urgent_.Count();
  stats.guaranteedBytes = static_cast<uint32_t>(guaranteed_.Bytes() + urgent_.Bytes());
  return stats;
}

void NetChannelBasic::CountQueued(QueueStatsRecord& record) {
  if (record.size < sizeof(QueueStatsRecord)) return;
  ++record.channels;
  std::lock_guard guard(lock_);
  if (!urgent_.Empty()) {
    ++record.channelsWithUrgent;
    record.urgentMessages += urgent_.Count();
  }
  if (!guaranteed_.Empty()) {
    ++record.channelsWithGuaranteed;
    record.guaranteedMessages += guaranteed_.Count();
  }
  if (!normal_.Empty()) {
    ++record.channelsWithNormal;
    record.normalMessages += normal_.Count();
  }
}

bool NetChannelBasic::Enqueue(NetMessage& message, bool forceUrgent) {
  if (message.GetDataSize() > GetMaxDataSize()) return false;
  const uint64_t now = Now();
  Ref<NetPeer> peer;
  {
    std::lock_guard guard(lock_);
    if (!EnqueueLocked(message, forceUrgent, now)) return false;
    peer = Peer();
  }
  // The wake-up is a system call, and the listener it wakes starts by
  // counting this channel's queues: under the lock it would find the lock
  // still held and sleep again at once.
  if (peer) peer->OnMessageQueued();
  return true;
}

bool NetChannelBasic::EnqueueLocked(NetMessage& message, bool forceUrgent, uint64_t now) {
  if (!open_ || lostReason_ == net_channel_lost::kSendBacklog) return false;
  const uint16_t flags = message.GetFlags();
  const bool guaranteed = (flags & net_flags::kGuaranteed) != 0;
  const bool urgent = (flags & net_flags::kUrgent) != 0;
  if (guaranteed) {
    message.SetLifetime(0);
    message.SetQueueTime(now);
  } else if (message.Lifetime() != 0) {
    // The lifetime counts from here.
    message.SetTime(now);
    message.SetQueueTime(now);
  }
  MessageQueue& queue = forceUrgent || urgent ? urgent_ : guaranteed ? guaranteed_ : normal_;
  if (guaranteed) {
    Ref<NetMessage>& last = urgent ? lastUrgentGuaranteed_ : lastGuaranteed_;
    last = &message;
    queue.PushBack(last);
  } else {
    queue.PushBack(Ref<NetMessage>(&message));
  }
  return true;
}

Ref<NetMessage> NetChannelBasic::GetLastGuaranteed(bool urgent) {
  std::lock_guard guard(lock_);
  return urgent ? lastUrgentGuaranteed_ : lastGuaranteed_;
}

void NetChannelBasic::CancelQueued() {
  std::lock_guard guard(lock_);
  CancelQueuedLocked();
}

void NetChannelBasic::CancelQueuedLocked() {
  lastUrgentGuaranteed_.Free();
  lastGuaranteed_.Free();
  urgent_.Clear();
  guaranteed_.Clear();
  normal_.Clear();
  pendingReply_.Free();
}

bool NetChannelBasic::PrepareNextSend(const QueueStatsRecord* record) {
  // Counted only when a handler runs without the lock: it may let go of the
  // channel's last other reference, and the lock is released on return.
  Ref<NetChannelBasic> self;
  Lock lock(lock_);
  uint64_t preparedAt = 0;
  Ref<NetMessage> message = PrepareNextLocked(lock, self, record, Now(), preparedAt);
  if (!message) return false;
  inFlight_ = std::move(message);
  return true;
}

Ref<NetMessage> NetChannelBasic::TakeDatagramToSend(const QueueStatsRecord* record,
                                                    uint64_t burstStart, uint64_t& sendTime) {
  return TakeDatagramToSendAt(record, burstStart, Now(), sendTime);
}

Ref<NetMessage> NetChannelBasic::TakeDatagramToSendAt(const QueueStatsRecord* record,
                                                      uint64_t burstStart, uint64_t clockNow,
                                                      uint64_t& sendTime) {
  Ref<NetChannelBasic> self;
  Lock lock(lock_);
  // The datagram is prepared, stamped and recorded in one hold of the lock:
  // one time serves all three. A time read before another thread sent on
  // this channel is taken as that send's, so that send times never go back.
  uint64_t now = 0;
  Ref<NetMessage> message =
      PrepareNextLocked(lock, self, record, std::max(clockNow, lastSendTime_), now);
  if (!message) return {};
  sendTime = StampLocked(message.Get(), burstStart, now);
  RecordSentLocked(message, now);
  return message;
}

Ref<NetMessage> NetChannelBasic::PrepareNextLocked(Lock& lock, Ref<NetChannelBasic>& self,
                                                   const QueueStatsRecord* record, uint64_t now,
                                                   uint64_t& preparedAt) {
  if (record != nullptr && record->size < sizeof(QueueStatsRecord)) record = nullptr;
  if (!open_) return {};
  if (record != nullptr && !MaySendLocked(now)) return {};
  Ref<NetMessage> message = TakeNextLocked(lock, self, record, now);
  if (!message) return {};
  // A handler that ran without the lock (`self` is then held) let time pass.
  preparedAt = self ? Now() : now;
  PrepareLocked(*message, preparedAt);
  return message;
}

bool NetChannelBasic::MaySendLocked(uint64_t now) {
  if (!connectionless_) {
    const NetTransportConfig& tunables = tunables_.Current();
    rate_.UpdateLossLevel(sentMark_ - horizon_, lost_.Count(), tunables);
    if (!rate_.MaySend(now)) return false;
  }
  if (BandwidthAlgorithm() != 2) {
    if (starvation_ < kStarvationLimit) ++starvation_;
    return true;
  }
  if (urgent_.Empty() && guaranteed_.Empty() && normal_.Empty()) return false;
  if (starvation_ < INT32_MAX) ++starvation_;
  return true;
}

Ref<NetMessage> NetChannelBasic::TakeNextLocked(Lock& lock, Ref<NetChannelBasic>& self,
                                                const QueueStatsRecord* record, uint64_t now) {
  Ref<NetMessage> message;
  if (!urgent_.Empty()) {
    message = urgent_.PopFront();
  } else if (record == nullptr) {
    message = !guaranteed_.Empty() ? guaranteed_.PopFront() : TakeNormalLocked(lock, self, now);
  } else {
    // Unsigned, so that a counter of 0 gives a shift of 31 rather than an
    // undefined one.
    const uint32_t shift = (static_cast<uint32_t>(starvation_) - 1u) % 32u;
    if (!guaranteed_.Empty() && (record->urgentMessages >> shift) <= kUrgentTolerance) {
      message = guaranteed_.PopFront();
    }
    if (!message && (record->guaranteedMessages >> shift) < kGuaranteedTolerance) {
      message = TakeNormalLocked(lock, self, now);
    }
  }
  if (message && record != nullptr) starvation_ = 0;
  return message;
}

Ref<NetMessage> NetChannelBasic::TakeNormalLocked(Lock& lock, Ref<NetChannelBasic>& self,
                                                  uint64_t now) {
  while (NetMessage* const head = normal_.Front()) {
    // Read again once a handler has run without the lock.
    if (self) now = Now();
    if (head->Lifetime() == 0 || head->GetTime() + head->Lifetime() >= now) {
      return normal_.PopFront();
    }
    const Ref<NetMessage> expired = normal_.PopFront();
    expired->SetState(net_message_state::kExpired);
    if (NetMessageNotificationWanted(net_message_state::kExpired, expired->Threshold())) {
      if (!self) self = this;
      lock.unlock();
      expired->Notify(net_message_state::kExpired);
      lock.lock();
      if (!open_) return {};
    }
  }
  return {};
}

void NetChannelBasic::PrepareLocked(NetMessage& message, uint64_t now) {
  using namespace net_message_state;
  if (&message == pendingReply_.Get()) pendingReply_.Free();
  const uint32_t state = message.GetState();
  if (state == kSendFailed || state == kSent || state == kSentAgain) {
    message.SetFirstTransmission(false);
    message.SetTimeOut(std::min<uint64_t>(message.TimeOut() + baseTimeOut_, kMaxTimeOut));
  } else {
    const uint64_t serial = nextSerial_++;
    if (static_cast<uint32_t>(nextSerial_) == 0) skippedSerial_ = nextSerial_++;
    lastGivenSerial_ = serial;
    message.SetSerial(static_cast<uint32_t>(serial));
    message.SetState(kSerialGiven);
    message.SetTimeOut(baseTimeOut_);
    if ((message.GetFlags() & net_flags::kTimingRequest) != 0)
      message.SetTimingRequestPending(true);
  }
  // The predecessor's serial is settled before the acknowledgement fields,
  // whose width depends on the ordered flag. A predecessor that has not
  // been sent yet (it waits in another queue) cannot be named: the message
  // then goes out unordered rather than pointing at no serial.
  if ((message.GetFlags() & net_flags::kOrdered) != 0 && message.Predecessor()) {
    const uint32_t predecessor = message.Predecessor()->GetSerial();
    if (predecessor != 0) {
      message.SetExtra(predecessor);
    } else {
      message.SetRawFlags(message.GetFlags() & ~net_flags::kOrdered);
    }
    message.SetPredecessor(nullptr);
  }
  rate_.AttachBandwidthReport(message, now);
  WriteAckFieldsLocked(message);
  // FinishSend enters the message into the sent table once the datagram
  // left: its slot loads meanwhile.
  sent_->Prefetch(SentTableKey::Key(message));
}

uint64_t NetChannelBasic::ExtendSent(uint32_t serial) const {
  const uint64_t reference = lastGivenSerial_;
  const int64_t difference = static_cast<int32_t>(serial - static_cast<uint32_t>(reference));
  if (difference < 0 && static_cast<uint64_t>(-difference) > reference) return 0;
  return reference + static_cast<uint64_t>(difference);
}

uint64_t NetChannelBasic::StampSend(uint64_t burstStart) {
  std::lock_guard guard(lock_);
  return StampLocked(open_ ? inFlight_.Get() : nullptr, burstStart, Now());
}

uint64_t NetChannelBasic::StampLocked(NetMessage* stamped, uint64_t burstStart, uint64_t now) {
  const uint64_t previous = lastSendTime_;
  lastSendTime_ = now;
  if (stamped == nullptr) return now;
  NetMessage& message = *stamped;
  message.SetTime(now);
  const uint16_t flags = message.GetFlags();
  if ((flags & net_flags::kTimingReply) != 0) {
    message.SetExtra(static_cast<uint32_t>(now - message.RequestReceiveTime()));
  }
  if ((flags & net_flags::kTimingRequest) != 0) lastTimingRequest_ = now;
  const uint64_t serial = ExtendSent(message.GetSerial());
  message.MarkPaired(serial == lastSentSerial_ + 1 && burstStart != 0 && previous >= burstStart &&
                     previous + kPairedWindow >= now);
  lastSentSerial_ = serial;
  if (message.GetState() == net_message_state::kSerialGiven) {
    if (serial >= horizon_) outstanding_.Insert(serial);
    sentMark_ = std::max(sentMark_, serial + 1);
  }
  return now;
}

void NetChannelBasic::FinishSend() {
  Ref<NetMessage> message;
  {
    std::lock_guard guard(lock_);
    message = std::move(inFlight_);
    if (!open_ || !message) return;
    RecordSentLocked(message, Now());
  }
  // The notification runs without the channel lock.
  NotifySent(*message);
}

void NetChannelBasic::RecordSentLocked(const Ref<NetMessage>& message, uint64_t now) {
  sent_->Insert(message);
  SentRecord record{message, message->GetTime(), lastSentSerial_};
  if ((message->GetFlags() & net_flags::kGuaranteed) != 0) awaiting_.push_back(record);
  sentOrder_.push_back(std::move(record));
  const uint64_t bytes = MessageQueue::WireBytes(*message);
  rate_.RecordOutgoing(bytes, now, tunables_.Current());
  rate_.OnSent(bytes, now);
  // The next first transmission takes the next serial: its table slot loads
  // before it is needed.
  sent_->Prefetch(SentTableKey::ForSerial(static_cast<uint32_t>(nextSerial_)));
}

uint64_t NetChannelBasic::GetSendTime(uint32_t serial) const {
  std::lock_guard guard(lock_);
  Ref<NetMessage> message;
  return sent_->Find(SentTableKey::ForSerial(serial), message) ? message->GetTime() : 0;
}

void NetChannelBasic::Tick() {
  std::lock_guard guard(lock_);
  if (!open_) return;
  const uint64_t now = Now();
  if (now - lastResendRun_ > kResendTimerInterval) {
    lastResendRun_ = now;
    RunResendTimerLocked(now);
  }
  rate_.Tick(now, connectionless_, tunables_.Current());
}

void NetChannelBasic::RunResendTimerLocked(uint64_t now) {
  const NetTransportConfig& tunables = tunables_.Current();
  const auto lossLimit = static_cast<uint64_t>(rate_.AverageLatency() * tunables.lostLatencyMul +
                                               tunables.lostLatencyAdd);
  const auto outWindow = static_cast<uint64_t>(tunables.outWindow);

  // Messages that left the outgoing window are settled first: whether one
  // still counts as outstanding no longer matters once it is forgotten.
  const uint64_t forgotten = ForgetOldSerialsLocked(now, outWindow);
  MarkOverdueLostLocked(TimeBefore(now, lossLimit));
  // The horizon moves past the highest serial forgotten.
  uint64_t horizon = std::max(horizon_, forgotten + 1);
  const auto mask = static_cast<uint64_t>(tunables.maxOutputAckMask);
  if (horizon != horizon_ || horizon + mask < sentMark_) {
    if (sentMark_ > mask) horizon = std::max(horizon, sentMark_ - mask);
    horizon_ = horizon;
    outstanding_.ForgetBelow(horizon_);
    lost_.ForgetBelow(horizon_);
  }

  // Overdue guaranteed messages go back to the urgent queue to be resent
  // with their serial. An entry whose message was acknowledged or sent again
  // is done with; any other is still in the sent table, since only this
  // step takes unacknowledged messages out of it (checked all the same
  // before a message is queued again).
  uint64_t unacknowledgedBytes = 0;
  uint64_t oldest = UINT64_MAX;
  std::erase_if(awaiting_, [&](SentRecord& record) {
    const Ref<NetMessage>& message = record.message;
    if (message->GetState() == net_message_state::kAcknowledged ||
        message->GetTime() != record.time) {
      return true;
    }
    oldest = std::min(oldest, message->QueueTime());
    if (message->GetTime() + message->TimeOut() >= now) {
      unacknowledgedBytes += MessageQueue::WireBytes(*message);
      return false;
    }
    if (!sent_->RemoveIfSame(*message)) return true;
    urgent_.InsertByAllocation(message);
    requeued_.push_back(std::move(record));
    return true;
  });
  if (lastGivenSerial_ > kAcknowledgedReach) {
    acknowledged_.ForgetBelow(lastGivenSerial_ - kAcknowledgedReach);
  }
  CheckBacklogLocked(now, unacknowledgedBytes, oldest);
}

void NetChannelBasic::ForgetSerialLocked(uint64_t serial, uint64_t& highest) {
  lost_.Erase(serial);
  outstanding_.Erase(serial);
  if (serial >= horizon_ && serial < sentMark_) highest = std::max(highest, serial);
}

uint64_t NetChannelBasic::ForgetOldSerialsLocked(uint64_t now, uint64_t outWindow) {
  uint64_t highest = 0;
  // Taken out to be resent at the last run and not sent again since: gone
  // from the table.
  for (const SentRecord& record : requeued_) {
    if (record.message->GetTime() == record.time) ForgetSerialLocked(record.serial, highest);
  }
  requeued_.clear();
  if (skippedSerial_ != 0) ForgetSerialLocked(skippedSerial_, highest);

  // A message is kept at least outWindow after it left, so only the front
  // of the send order, and the few kept longer, need a look. A message the
  // table let go goes back to the pool at once, unless the session still
  // holds it.
  std::erase_if(lingering_, [&](SentRecord& record) {
    if (!SettleLocked(record, now, outWindow)) return false;
    GlobalNetMessagePool().Recycle(record.message);
    return true;
  });
  while (!sentOrder_.empty() && sentOrder_.front().time + outWindow < now) {
    // The records are seconds old: their messages and table slots are
    // loaded a few records ahead.
    if (sentOrder_.size() > kSettleLookAhead) {
      const SentRecord& ahead = sentOrder_[kSettleLookAhead];
      __builtin_prefetch(ahead.message.Get());
      sent_->Prefetch(SentTableKey::ForSerial(static_cast<uint32_t>(ahead.serial)));
      GlobalNetMessagePool().Prefetch(*ahead.message);
      // Its buffer, which a recycled message has cleared, once the message
      // itself has loaded.
      __builtin_prefetch(sentOrder_[kSettleLookAhead / 2].message->GetHeader(), 1);
    }
    SentRecord& front = sentOrder_.front();
    if (front.message->GetTime() == front.time) ForgetSerialLocked(front.serial, highest);
    if (!SettleLocked(front, now, outWindow)) {
      lingering_.push_back(std::move(front));
    } else {
      GlobalNetMessagePool().Recycle(front.message);
    }
    sentOrder_.pop_front();
    if (lossCursor_ > 0) --lossCursor_;
  }
  return highest;
}

void NetChannelBasic::MarkOverdueLostLocked(uint64_t lostBefore) {
  // Outstanding serials whose datagram is overdue are presumed lost. The
  // send order is in time order: each record is looked at once, when it
  // becomes overdue (a serial leaves the outstanding set for good).
  for (; lossCursor_ < sentOrder_.size() && sentOrder_[lossCursor_].time < lostBefore;
       ++lossCursor_) {
    const SentRecord& record = sentOrder_[lossCursor_];
    if (record.serial >= horizon_ && outstanding_.Contains(record.serial) &&
        record.message->GetTime() == record.time) {
      outstanding_.Erase(record.serial);
      lost_.Insert(record.serial);
    }
  }
}

void NetChannelBasic::ClearSentLocked() {
  sent_->Clear();
  sentOrder_.clear();
  lossCursor_ = 0;
  lingering_.clear();
  awaiting_.clear();
  requeued_.clear();
}

bool NetChannelBasic::IsHeldLocked(const NetMessage& message) const {
  Ref<NetMessage> held;
  return sent_->Find(SentTableKey::Key(message), held) && held.Get() == &message;
}

bool NetChannelBasic::SettleLocked(const SentRecord& record, uint64_t now, uint64_t outWindow) {
  const NetMessage& message = *record.message;
  if (message.GetTime() != record.time) return true;  // resent since
  if ((message.GetFlags() & net_flags::kGuaranteed) != 0 &&
      message.GetState() != net_message_state::kAcknowledged) {
    return !IsHeldLocked(message);  // resent or acknowledged later, unless gone
  }
  const uint64_t factor = message.TimingRequestPending() ? 4 : 2;
  if (record.time + std::max(message.TimeOut() * factor, outWindow) >= now) {
    return !IsHeldLocked(message);
  }
  sent_->RemoveIfSame(message);
  return true;
}

void NetChannelBasic::CheckBacklogLocked(uint64_t now, uint64_t unacknowledgedBytes,
                                         uint64_t oldest) {
  for (const MessageQueue* queue : {&urgent_, &guaranteed_}) {
    const NetMessage* const head = queue->Front();
    if (head != nullptr && (head->GetFlags() & net_flags::kGuaranteed) != 0) {
      oldest = std::min(oldest, head->QueueTime());
    }
  }
  const uint64_t backlog =
      unacknowledgedBytes + urgent_.Bytes() + guaranteed_.Bytes() + normal_.Bytes();
  if (backlog > kMaxBacklogBytes || (oldest != UINT64_MAX && oldest + kMaxBacklogAge < now)) {
    MarkLostLocked(net_channel_lost::kSendBacklog);
  }
}

bool NetChannelBasic::IsLost() const {
  std::lock_guard guard(lock_);
  if (lostReason_ != nullptr) return true;
  const uint64_t now = Now();
  const auto dropGap = static_cast<uint64_t>(tunables_.Current().dropGap) * 1000000;
  return now > lastTimingReply_ + kTimingReplySilence && now > lastReceiveTime_ + dropGap;
}

const char* NetChannelBasic::GetLostReason() const {
  std::lock_guard guard(lock_);
  return lostReason_;
}
