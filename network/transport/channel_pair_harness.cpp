#include "network/transport/channel_pair_harness.h"

#include <cstring>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_socket.h"
#include "network/transport/datagram_tap.h"
#include "network/transport/net_message.h"
#include "network/transport/net_transport_config.h"

LinkedPeer::LinkedPeer(std::unique_ptr<DatagramSocket> socket, const NetClock& clock)
    : NetPeer(nullptr, 0), socket_(std::move(socket)), clock_(clock), drops_(clock) {
  socket_->Open();
  socket_->Bind(NetAddress::Loopback(0));
}

LinkedPeer::~LinkedPeer() {
  Close();
}

NetAddress LinkedPeer::GetLocalAddress() const {
  return socket_->LocalAddress();
}

bool LinkedPeer::AddChannel(const NetAddress& address, NetChannel& channel) {
  std::lock_guard guard(lock_);
  return channels_.try_emplace(address.Key(), Ref<NetChannel>(&channel)).second;
}

void LinkedPeer::RemoveChannel(NetChannel& channel) {
  Ref<NetChannel> removed;
  std::lock_guard guard(lock_);
  const auto found = channels_.find(channel.GetRemoteAddress().Key());
  if (found == channels_.end() || found->second.Get() != &channel) return;
  // The last reference may be this one: it is dropped after the erase.
  removed = std::move(found->second);
  channels_.erase(found);
}

Ref<NetChannel> LinkedPeer::FindChannel(const NetAddress& address) const {
  std::lock_guard guard(lock_);
  const auto found = channels_.find(address.Key());
  return found != channels_.end() ? found->second : Ref<NetChannel>();
}

uint32_t LinkedPeer::GetMaxDataSize() const {
  return static_cast<uint32_t>(NetTunablesMaxDataSize());
}

void LinkedPeer::Close() {
  for (const Ref<NetChannel>& channel : Channels()) channel->Close();
  std::lock_guard guard(lock_);
  channels_.clear();
}

std::vector<Ref<NetChannel>> LinkedPeer::Channels() const {
  std::lock_guard guard(lock_);
  std::vector<Ref<NetChannel>> channels;
  channels.reserve(channels_.size());
  for (const auto& [key, channel] : channels_) channels.push_back(channel);
  return channels;
}

uint32_t LinkedPeer::SendDatagram(NetMessage& message, const NetAddress& to) {
  std::lock_guard guard(lock_);
  const uint32_t size = message.Size();
  uint8_t wire[kMaxReceivedDatagram + 1];
  if (size > sizeof wire) return kSendFailed;
  SealDatagram(scrambler_, message.GetHeader(), size, wire);
  if (tap_ != nullptr) {
    tap_->OnDatagram(TapDirection::kSent, to, clock_.NowMicroseconds(), message.GetHeader(), wire,
                     size);
  }
  return socket_->SendTo(wire, size, to) == SocketStatus::kOk ? kSent : kSendFailed;
}

void LinkedPeer::SendRawData(const NetAddress& to, const uint8_t* data, size_t size) {
  std::lock_guard guard(lock_);
  socket_->SendTo(data, size, to);
}

int LinkedPeer::ReceivePhase(int limit) {
  int accepted = 0;
  uint8_t buffer[kMaxReceivedDatagram + 1];
  uint8_t wire[kMaxReceivedDatagram + 1];
  for (int received = 0; received < limit; ++received) {
    ReceivedDatagram from;
    if (socket_->ReceiveFrom(buffer, sizeof buffer, 0, from) != SocketStatus::kOk) break;
    if (from.size > kMaxReceivedDatagram) continue;
    std::memcpy(wire, buffer, from.size);
    if (OpenDatagram(scrambler_, buffer, from.size) != OpenResult::kOpened) continue;
    if (tap_ != nullptr) {
      tap_->OnDatagram(TapDirection::kReceived, from.from, clock_.NowMicroseconds(), buffer, wire,
                       from.size);
    }
    OnDatagramAccepted(buffer, from.from);
    Ref<NetChannel> channel = FindChannel(from.from);
    if (!channel || (ReadLe16(buffer + kFlagsOffset) & net_flags::kSetUp) != 0) {
      channel = GetDefaultChannel();
    }
    if (!channel) continue;
    channel->ProcessIncoming(buffer, from.from);
    ++accepted;
  }
  return accepted;
}

int LinkedPeer::SendPhase(int limit) {
  std::lock_guard guard(lock_);
  const std::vector<Ref<NetChannel>> channels = Channels();
  // The peer-wide queue figures every channel's scheduling reads, counted
  // once per phase as the listener does.
  QueueStatsRecord record;
  for (const Ref<NetChannel>& channel : channels) channel->CountQueued(record);
  int sent = 0;
  uint64_t burstStart = 0;
  while (sent < limit && !channels.empty()) {
    // Round-robin, starting after the channel that sent last.
    bool any = false;
    for (size_t n = 0; n < channels.size() && sent < limit; ++n) {
      const Ref<NetChannel>& channel = channels[(nextSender_ + n) % channels.size()];
      // As the listener does: the channel hands over its datagram stamped
      // and recorded, the peer sends it, sets its state and tells its owner.
      uint64_t stamped = 0;
      const Ref<NetMessage> message = channel->TakeDatagramToSend(&record, burstStart, stamped);
      if (!message) continue;
      if (burstStart == 0) burstStart = stamped;
      const NetAddress to =
          channel->IsConnectionless() ? message->GetAddress() : channel->GetRemoteAddress();
      const uint32_t before = message->GetState();
      if (SendDatagram(*message, to) == kSendFailed) {
        message->SetState(net_message_state::kSendFailed);
      } else {
        message->SetState(before == net_message_state::kSerialGiven
                              ? net_message_state::kSent
                              : net_message_state::kSentAgain);
      }
      NetChannel::NotifySent(*message);
      nextSender_ = (nextSender_ + n + 1) % channels.size();
      ++sent;
      any = true;
    }
    if (!any) break;
  }
  return sent;
}

void LinkedPeer::TickChannels() {
  std::lock_guard guard(lock_);
  for (const Ref<NetChannel>& channel : Channels()) channel->Tick();
}

void LinkedPeer::SendControls(uint64_t now) {
  std::lock_guard guard(lock_);
  for (const Ref<NetChannel>& channel : Channels()) channel->SendControlIfDue(now);
}

ChannelPairHarness::ChannelPairHarness(ManualNetClock& clock, const Options& options)
    : clock_(clock), options_(options), link_(clock, options.link, options.seed) {
  for (int side = 0; side < 2; ++side) {
    peers_[side] = new LinkedPeer(link_.CreateSocket(), clock_);
    channels_[side] = new NetChannelBasic(false, clock_);
  }
  channels_[0]->Open(peers_[0].Get(), peers_[1]->GetLocalAddress());
  channels_[1]->Open(peers_[1].Get(), peers_[0]->GetLocalAddress());
}

ChannelPairHarness::~ChannelPairHarness() {
  for (int side = 0; side < 2; ++side) {
    channels_[side]->Close();
    peers_[side]->Close();
  }
}

void ChannelPairHarness::RunPass(uint64_t now) {
  clock_.Set(now);
  for (const Ref<LinkedPeer>& peer : peers_) peer->ReceivePhase(options_.receivesPerPass);
  for (const Ref<LinkedPeer>& peer : peers_) peer->SendPhase(options_.sendsPerPass);
  ++passes_;
  if (passes_ % kTickEvery == 0) {
    for (const Ref<LinkedPeer>& peer : peers_) peer->TickChannels();
  }
  if (passes_ % kControlEvery == 0) {
    for (const Ref<LinkedPeer>& peer : peers_) peer->SendControls(now);
  }
}
