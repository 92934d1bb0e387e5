#include "network/transport/net_peer_udp.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "core/random/secure_random.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_crc32.h"
#include "network/transport/datagram_socket.h"
#include "network/transport/datagram_tap.h"
#include "network/transport/keyed_ref_table.inl"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message.h"
#include "network/transport/net_socket_address.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/transport_table_keys.h"

namespace {

constexpr float kChannelTableLoad = 0.5f;
constexpr int32_t kChannelTableFirstEntries = 2;

uint64_t SecretHashKey() {
  uint64_t key = 0;
  if (!SecureRandom::Fill(&key, sizeof key)) {
    key = uint64_t{SecureRandom::NextU32()} << 32 | SecureRandom::NextU32();
  }
  return key;
}

}  // namespace

NetPeerUDP::NetPeerUDP(std::unique_ptr<DatagramSocket> socket, uint16_t port, NetPool* pool,
                       RawDatagramHandler rawHandler, const NetPeerUdpSettings& settings)
    : NetPeer(pool, port),
      clock_(settings.clock != nullptr ? *settings.clock : SystemNetClock()),
      options_(settings.options),
      scrambler_(settings.scramblerParameter),
      rawHandler_(std::move(rawHandler)),
      socket_(std::move(socket)),
      channels_(std::make_unique<ChannelTable>(kChannelTableLoad, kChannelTableFirstEntries)),
      drops_(clock_),
      receiveBuffers_(std::make_unique<uint8_t[]>(kReadAhead * (kMaxDatagram + 1))),
      wireCopy_(std::make_unique<uint8_t[]>(kMaxDatagram + 1)),
      sendBuffers_(std::make_unique<uint8_t[]>(kSendsPerPass * kMaxDatagram)) {
  const uint64_t now = clock_.NowMicroseconds();
  nextStatisticsPass_ = now + kStatisticsInterval;
  if (options_.servesNetworkServer) flood_ = std::make_unique<FloodStatistics>(SecretHashKey());

  const Ref<NetChannelBasic> defaultChannel(new NetChannelBasic(true, clock_));
  if (defaultChannel->Open(this, NetAddress{kBroadcastIp, 0}) == channel_open::kOpened) {
    SetDefaultChannel(defaultChannel.Get());
  }

  if (!socket_) {
    socketClosed_ = true;
    return;
  }
  if (!settings.startListener) return;
  running_ = true;
  try {
    // The default stack: handler chains run on this thread.
    listener_ = platform::Thread("NetPeerUDP::listener", [this] { ListenerLoop(); });
  } catch (const std::system_error&) {
    running_ = false;
  }
}

NetPeerUDP::~NetPeerUDP() {
  Close();
}

void NetPeerUDP::ListenerLoop() {
  listenerThread_ = platform::CurrentThreadId();
  bool busy = false;
  while (running_.load(std::memory_order_acquire)) {
    if (!RunPassKeepingPeer(clock_.NowMicroseconds(), busy)) return;  // the peer is gone
  }
}

void NetPeerUDP::OnUsedZero() const {
  // A reference taken and dropped again while the peer is being destroyed
  // brings the count to zero once more: the peer goes only once.
  if (released_.exchange(true, std::memory_order_acq_rel)) return;
  if (passThread_.load(std::memory_order_acquire) == platform::CurrentThreadId()) {
    releaseDeferred_.store(true, std::memory_order_release);
    return;
  }
  delete this;
}

bool NetPeerUDP::RunListenerPass(uint64_t now) {
  bool busy = false;
  RunPassKeepingPeer(now, busy);
  return busy;
}

bool NetPeerUDP::RunPassKeepingPeer(uint64_t now, bool& busy) {
  const platform::ThreadId self = platform::CurrentThreadId();
  passThread_.store(self, std::memory_order_release);
  busy = RunPass(now);
  passThread_.store(0, std::memory_order_release);
  if (!releaseDeferred_.load(std::memory_order_acquire)) return true;
  // Nobody else holds the peer: the listener cannot be joined by the
  // destructor running on it, so it goes on unjoined and ends right after.
  if (listenerThread_.load() == self) {
    std::lock_guard guard(joinLock_);
    listener_.Detach();
  }
  delete this;
  return false;
}

NetAddress NetPeerUDP::GetLocalAddress() const {
  NetAddress address;
  if (GetLocalHostAddress(address, GetPort())) return address;
  return NetAddress::Loopback(GetPort());
}

bool NetPeerUDP::AddChannel(const NetAddress& address, NetChannel& channel) {
  std::lock_guard guard(lock_);
  if (socketClosed_ || stopping_ || channels_->Contains(address.Key())) return false;
  if (address.Key() != ChannelTableKey::Key(channel)) return false;
  if (channels_->Insert(Ref<NetChannel>(&channel)) == TableInsert::kFull) return false;
  ++channelsVersion_;
  ++channelsByIp_[address.ip];
  return true;
}

void NetPeerUDP::RemoveChannel(NetChannel& channel) {
  Ref<NetChannel> removed;
  std::lock_guard guard(lock_);
  const NetAddress address = channel.GetRemoteAddress();
  Ref<NetChannel> found;
  if (!channels_->Find(address.Key(), found) || found.Get() != &channel) return;
  channels_->Remove(address.Key(), &removed);
  ++channelsVersion_;
  const auto count = channelsByIp_.find(address.ip);
  if (count != channelsByIp_.end() && --count->second <= 0) channelsByIp_.erase(count);
  // `removed` may hold the last reference: it is dropped after the lock.
}

Ref<NetChannel> NetPeerUDP::FindChannel(const NetAddress& address) const {
  Ref<NetChannel> found;
  channels_->Find(address.Key(), found);
  return found;
}

bool NetPeerUDP::OwnsChannelLocked(uint32_t ip) const {
  return channelsByIp_.find(ip) != channelsByIp_.end();
}

uint32_t NetPeerUDP::GetMaxDataSize() const {
  return static_cast<uint32_t>(NetTunablesMaxDataSize());
}

std::vector<Ref<NetChannel>> NetPeerUDP::ChannelsSnapshot() const {
  std::vector<Ref<NetChannel>> channels;
  channels.reserve(static_cast<size_t>(channels_->Count()));
  ChannelTable::Cursor cursor = 0;
  Ref<NetChannel> channel;
  while (channels_->Iterate(cursor, channel)) channels.push_back(channel);
  return channels;
}

void NetPeerUDP::SetTap(DatagramTap* tap) {
  std::lock_guard guard(lock_);
  tap_ = tap;
}

bool NetPeerUDP::IsClosed() const {
  std::lock_guard guard(lock_);
  return socketClosed_;
}

void NetPeerUDP::StopThreads() {
  stopping_ = true;
  running_ = false;
  if (socket_) socket_->Wake();
  // The listener never waits for itself.
  if (listenerThread_.load() == platform::CurrentThreadId()) return;
  std::lock_guard guard(joinLock_);
  if (listener_.Joinable()) listener_.Join();
}

void NetPeerUDP::Close() {
  std::vector<Ref<NetChannel>> channels;
  Ref<NetChannel> defaultChannel;
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    running_ = false;
    channels = ChannelsSnapshot();
    defaultChannel = GetDefaultChannel();
  }
  // Closing a channel notifies the owners of its queued messages: without
  // the peer lock, which those handlers may want.
  for (const Ref<NetChannel>& channel : channels) channel->Close();
  if (defaultChannel) defaultChannel->Close();
  {
    std::lock_guard guard(lock_);
    channels_->Clear();
    ++channelsVersion_;
    channelsByIp_.clear();
    SetDefaultChannel(nullptr);
  }
  if (socket_) StopThreads();
  std::lock_guard guard(lock_);
  if (!socketClosed_) drops_.ReportAll();
  if (socket_ && !socketClosed_) socket_->Close();
  socketClosed_ = true;
}

void NetPeerUDP::OnMessageQueued() {
  if (socket_ && wakeArmed_.exchange(false, std::memory_order_acq_rel)) socket_->Wake();
}

void NetPeerUDP::CancelAllQueued() {
  std::vector<Ref<NetChannel>> channels;
  {
    std::lock_guard guard(lock_);
    channels = ChannelsSnapshot();
  }
  for (const Ref<NetChannel>& channel : channels) channel->CancelQueued();
}

uint32_t NetPeerUDP::GetSendStatsSize(QueueStatsRecord* record) {
  if (record != nullptr) *record = QueueStatsRecord{};
  return sizeof(QueueStatsRecord);
}

void NetPeerUDP::ScrambleHeader(uint8_t* datagram) const {
  scrambler_.ScrambleHeader(datagram);
}

void NetPeerUDP::ScrambleBody(const uint8_t* clearHeader, uint8_t* datagram) const {
  scrambler_.ScrambleBody(ReadLe32(clearHeader + kSerialOffset), datagram,
                          ReadLe16(clearHeader + kLengthOffset));
}

bool NetPeerUDP::SealLocked(NetMessage& message, const NetAddress& to, uint64_t sendTime,
                            uint8_t* wire) {
  uint8_t* const clear = message.GetHeader();
  const uint32_t size = message.Size();
  if (size < kDatagramHeaderSize || size > kMaxDatagram || ReadLe16(clear) != size) return false;
  StoreDatagramChecksum(clear, size);
  std::memcpy(wire, clear, size);
  ScrambleBody(clear, wire);
  ScrambleHeader(wire);
  if (tap_ != nullptr) {
    tap_->OnDatagram(TapDirection::kSent, to, sendTime, message.GetHeader(), wire, size);
  }
  return true;
}

uint32_t NetPeerUDP::SendDatagram(NetMessage& message, const NetAddress& to) {
  std::lock_guard guard(lock_);
  if (socketClosed_) return kSendFailed;
  uint8_t wire[kMaxDatagram];
  if (!SealLocked(message, to, clock_.NowMicroseconds(), wire)) return kSendFailed;
  if (muted_.load()) return kSent;
  // Linux reports no connection resets for unconnected UDP sockets (and
  // has no switch to turn them off): a failed send is simply a failure.
  return socket_->SendTo(wire, message.Size(), to) == SocketStatus::kOk ? kSent : kSendFailed;
}

void NetPeerUDP::SendRawData(const NetAddress& to, const uint8_t* data, size_t size) {
  std::lock_guard guard(lock_);
  if (socketClosed_ || muted_.load()) return;
  if (tap_ != nullptr) {
    tap_->OnDatagram(TapDirection::kSent, to, clock_.NowMicroseconds(), data, data, size);
  }
  socket_->SendTo(data, size, to);
}

NetPeerUDP::Figures NetPeerUDP::GetFigures() const {
  return {passes_.load(), idleWaits_.load(), blockedDrops_.load(), accepted_.load(), sent_.load()};
}

bool NetPeerUDP::RunPass(uint64_t now) {
  if (!socket_) return false;
  ++passes_;
  if (flood_) RunFloodPasses(now);

  // The datagrams waiting are read ahead in batches of what one system call
  // takes and handled one by one as if received one by one, at most
  // kReceivesPerPass a pass, so that sending keeps its turn. A batch that
  // came short emptied the socket: asking again in the same pass would cost
  // a system call for nothing, and the next pass reads what arrives
  // meanwhile before it waits.
  bool handled = false;
  for (int received = 0; received < kReceivesPerPass; ++received) {
    if (readNext_ == readCount_) {
      if (received > 0 && !lastReadFull_) break;
      const uint64_t wait = busy_ || handled || lastReadFull_ ? 0 : kIdleWait;
      if (wait != 0) idleWaits_.fetch_add(1, std::memory_order_relaxed);
      readNext_ = readCount_ = 0;
      const bool read = ReceiveBatch(wait, kReadAhead, readCount_);
      lastReadFull_ = read && readCount_ == kReadAhead;
      if (!read) {
        readCount_ = 0;
        idle_ = wait != 0 ? idle_ + 5 : 0;
        break;
      }
    }
    if (HandleReceived(readNext_++)) {
      handled = true;
      idle_ = 0;
    }
  }

  wakeArmed_.store(true, std::memory_order_release);
  const int sent = SendPhase();
  // Only a full send phase leaves the next pass without a wait: datagrams
  // that arrive end a wait at once, and so does a queued message.
  busy_ = sent == kSendsPerPass;
  // The next pass does not wait: a wake-up would only cost two system calls.
  if (busy_) wakeArmed_.store(false, std::memory_order_relaxed);
  PeriodicWork(now);
  return busy_;
}

void NetPeerUDP::RunFloodPasses(uint64_t now) {
  std::lock_guard guard(lock_);
  if (now >= nextAlertPass_) {
    flood_->AlertPass(now, [this](uint32_t ip) { return OwnsChannelLocked(ip); });
    nextAlertPass_ = now + kAlertInterval;
  }
  if (now >= nextStatisticsPass_) {
    flood_->StatisticsPass(now);
    nextStatisticsPass_ = now + kStatisticsInterval;
  }
}

bool NetPeerUDP::ReceiveBatch(uint64_t wait, size_t count, size_t& received) {
  uint8_t* buffers[kReadAhead];
  for (size_t n = 0; n < count; ++n) buffers[n] = receiveBuffers_.get() + n * (kMaxDatagram + 1);
  const SocketStatus status =
      socket_->ReceiveBatch(buffers, kMaxDatagram + 1, count, wait, received_, received);
  // Errors are read and cleared by the socket; nothing is reopened, as
  // unconnected UDP sockets on Linux report no connection resets.
  return status == SocketStatus::kOk && received > 0;
}

bool NetPeerUDP::HandleReceived(size_t index) {
  uint8_t* const buffer = receiveBuffers_.get() + index * (kMaxDatagram + 1);
  const ReceivedDatagram& from = received_[index];
  const size_t size = from.size;
  if (size > kMaxDatagram) {
    drops_.CountFromAddress(from.from, net_drop_reason::kTruncated);
    return true;
  }
  if (!IsTransportDatagram(buffer, size)) {
    if (!rawHandler_ || !rawHandler_(buffer, size, from.from)) {
      drops_.CountFromAddress(from.from, net_drop_reason::kNotTransport);
    }
    return true;
  }
  // Listener thread only: the flood tables need no lock to be read here.
  if (flood_ && flood_->IsBlocked(from.from.ip)) {
    blockedDrops_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  std::memcpy(wireCopy_.get(), buffer, size);
  ScrambleHeader(buffer);
  ScrambleBody(buffer, buffer);
  if (!DatagramChecksumMatches(buffer, size)) {
    drops_.CountFromAddress(from.from, net_drop_reason::kBadChecksum);
    return true;
  }
  Accept(buffer, wireCopy_.get(), size, from.from);
  return true;
}

void NetPeerUDP::Accept(uint8_t* clear, const uint8_t* wire, size_t size, const NetAddress& from) {
  const uint16_t flags = ReadLe16(clear + kFlagsOffset);
  Ref<NetChannel> channel;
  {
    std::lock_guard guard(lock_);
    channel = FindChannel(from);
    if (flood_) {
      using Origin = FloodStatistics::Origin;
      const Origin origin = channel                     ? Origin::kChannel
                            : OwnsChannelLocked(from.ip) ? Origin::kAddressOfAChannel
                                                         : Origin::kStranger;
      if (flood_->Count(from, flags, origin) == FloodStatistics::Verdict::kRateLimited) {
        drops_.CountFromAddress(from, net_drop_reason::kRateLimited);
        return;
      }
    }
    OnDatagramAccepted(clear, from);
    if (tap_ != nullptr) {
      tap_->OnDatagram(TapDirection::kReceived, from, clock_.NowMicroseconds(), clear, wire, size);
    }
    if ((flags & net_flags::kSetUp) != 0 || !channel) channel = GetDefaultChannel();
  }
  accepted_.fetch_add(1, std::memory_order_relaxed);
  if (channel) channel->ProcessIncoming(clear, from);
}

void NetPeerUDP::RefreshSendOrderLocked() {
  if (sendOrderVersion_ == channelsVersion_) return;
  sendOrder_.clear();
  sendOrderSlots_ = channels_->VisitLive([this](NetChannel& channel, int32_t slot) {
    sendOrder_.push_back({&channel, slot});
  });
  sendOrderVersion_ = channelsVersion_;
}

size_t NetPeerUDP::SendOrderIndexLocked(int32_t slot) const {
  const auto at = std::lower_bound(sendOrder_.begin(), sendOrder_.end(), slot,
                                   [](const SendSlot& entry, int32_t s) { return entry.slot < s; });
  return static_cast<size_t>(at - sendOrder_.begin());
}

Ref<NetMessage> NetPeerUDP::NextDatagramLocked(const QueueStatsRecord& record, uint64_t burstStart,
                                               uint64_t now, uint64_t& sendTime,
                                               NetChannel*& from) {
  if (const Ref<NetChannel> defaultChannel = GetDefaultChannel()) {
    if (Ref<NetMessage> message =
            defaultChannel->TakeDatagramToSendAt(&record, burstStart, now, sendTime)) {
      from = defaultChannel.Get();
      return message;
    }
  }
  // Round the slots from the one after the last sender's, so that every
  // channel gets its turn; a change of the table meanwhile goes on from
  // the same slot in the table as it is now.
  RefreshSendOrderLocked();
  const int32_t start = lastSenderSlot_ + 1;
  const int32_t stop = sendOrderSlots_ > 0 && start >= 0 ? start % sendOrderSlots_ : 0;
  int32_t next = stop;
  bool wrapped = false;
  size_t index = SendOrderIndexLocked(next);
  for (;;) {
    if (sendOrderVersion_ != channelsVersion_) {
      RefreshSendOrderLocked();
      index = SendOrderIndexLocked(next);
    }
    if (!wrapped && index == sendOrder_.size()) {
      wrapped = true;
      next = 0;
      index = 0;
    }
    if (index == sendOrder_.size() || (wrapped && sendOrder_[index].slot >= stop)) return {};
    const SendSlot entry = sendOrder_[index++];
    next = entry.slot + 1;
    // Held while asked: a handler run inside may close the channel and
    // drop the table's reference to it.
    const Ref<NetChannel> asked(entry.channel);
    Ref<NetMessage> message = asked->TakeDatagramToSendAt(&record, burstStart, now, sendTime);
    if (!message) continue;
    lastSenderSlot_ = entry.slot;
    from = entry.channel;
    return message;
  }
}

int NetPeerUDP::SendPhase() {
  QueueStatsRecord record;
  {
    std::lock_guard guard(lock_);
    if (socketClosed_) return 0;
    GetSendStatsSize(&record);
    RefreshSendOrderLocked();
    for (const SendSlot& entry : sendOrder_) entry.channel->CountQueued(record);
    if (const Ref<NetChannel> defaultChannel = GetDefaultChannel()) {
      defaultChannel->CountQueued(record);
    }
  }
  // The pass's datagrams are taken one by one, each channel recording its
  // datagram as sent so that it can prepare the next, and then leave in one
  // system call; each message's state follows its own send's result, and
  // the owners hear of them in sending order afterwards.
  PassSend sends[kSendsPerPass];
  OutgoingDatagram batch[kSendsPerPass];
  size_t batched = 0;
  bool delivered[kSendsPerPass] = {};
  int sent = 0;
  {
    std::lock_guard guard(lock_);
    while (sent < kSendsPerPass && !socketClosed_) {
      uint64_t sendTime = 0;
      // Held by the channel table or as the default channel while the peer
      // lock is.
      NetChannel* channel = nullptr;
      // One reading of the clock serves the whole walk for this datagram.
      Ref<NetMessage> message = NextDatagramLocked(record, idle_ != 0 ? 0 : burstStart_,
                                                   clock_.NowMicroseconds(), sendTime, channel);
      if (!message) break;
      // A burst starts with the first datagram after an idle pass.
      if (idle_ != 0) burstStart_ = sendTime;
      idle_ = 0;
      PassSend& send = sends[sent++];
      send.firstTransmission = message->GetState() == net_message_state::kSerialGiven;
      const NetAddress to =
          channel->IsConnectionless() ? message->GetAddress() : channel->GetRemoteAddress();
      uint8_t* const wire = sendBuffers_.get() + batched * kMaxDatagram;
      // The capture shows the send time the channel stamped and keeps its
      // rules by, not a later reading of the clock, which a thread
      // preempted in between would push back.
      send.batched = SealLocked(*message, to, sendTime, wire);
      if (send.batched) batch[batched++] = {wire, message->Size(), to};
      send.message = std::move(message);
    }
    if (batched != 0 && !socketClosed_) SendBatchLocked(batch, batched, delivered);
  }
  size_t slot = 0;
  for (int n = 0; n < sent; ++n) {
    PassSend& send = sends[n];
    const bool left = send.batched && delivered[slot++];
    send.message->SetState(!left                    ? net_message_state::kSendFailed
                           : send.firstTransmission ? net_message_state::kSent
                                                    : net_message_state::kSentAgain);
    if (left) sent_.fetch_add(1, std::memory_order_relaxed);
  }
  // The sent notifications run without the peer lock.
  for (int n = 0; n < sent; ++n) NetChannel::NotifySent(*sends[n].message);
  return sent;
}

void NetPeerUDP::SendBatchLocked(const OutgoingDatagram* batch, size_t count, bool* delivered) {
  // Linux reports no connection resets for unconnected UDP sockets (and
  // has no switch to turn them off): a failed send is simply a failure, of
  // that datagram alone; those after it are still offered.
  if (muted_.load()) {
    std::fill(delivered, delivered + count, true);
    return;
  }
  size_t offered = 0;
  while (offered < count) {
    size_t done = 0;
    const SocketStatus status = socket_->SendBatch(batch + offered, count - offered, done);
    for (size_t n = 0; n < done && offered < count; ++n) delivered[offered++] = true;
    if (status != SocketStatus::kOk && offered < count) delivered[offered++] = false;
  }
}

void NetPeerUDP::PeriodicWork(uint64_t now) {
  drops_.ReportEndedPeriods();
  const bool tick = tickCountdown_ == 0;
  tickCountdown_ = tick ? kTickCountdown : tickCountdown_ - 1;
  const bool control = controlCountdown_ == 0;
  controlCountdown_ = control ? kControlCountdown : controlCountdown_ - 1;
  if (!tick && !control) return;
  std::vector<Ref<NetChannel>>& channels = periodicChannels_;
  Ref<NetChannel> defaultChannel;
  {
    std::lock_guard guard(lock_);
    ChannelTable::Cursor cursor = 0;
    Ref<NetChannel> channel;
    while (channels_->Iterate(cursor, channel)) channels.push_back(std::move(channel));
    defaultChannel = GetDefaultChannel();
  }
  if (tick) {
    for (const Ref<NetChannel>& channel : channels) channel->Tick();
    if (defaultChannel) defaultChannel->Tick();
  }
  if (control) {
    for (const Ref<NetChannel>& channel : channels) channel->SendControlIfDue(now);
  }
  // The references go; the room stays for the next round.
  channels.clear();
}
