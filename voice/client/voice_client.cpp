/*
 * Moves voice between this process and its transport channel: outgoing packets get a message
 * header and a recipient table, and incoming messages are checked and handed to the receiver. One
 * lock covers the channel and receiver, another the recipient and listen lists and the pending
 * events. Senders take their own reference to the channel first, so a channel swapped meanwhile
 * stays alive until they finish. Transmit has to be on before recipients are set, or the list is
 * dropped.
 */
#include "voice/client/voice_client.h"

#include <algorithm>
#include <cstring>

#include "voice/wire/voice_send.h"

using voice_wire::MessageKind;

namespace {

// The context is the client pointer registered in SetChannel. The answer is kReceived even when
// OnMessage drops the message.
uint32_t VoiceClientHandler(NetMessage& message, uint32_t, void* context) {
  static_cast<VoiceClient*>(context)->OnMessage(message);
  return net_message_state::kReceived;
}

}  // namespace

VoiceClient::VoiceClient(int32_t ownPlayerId, bool replayDisabled)
    : ownPlayerId_(ownPlayerId), replayDisabled_(replayDisabled) {}

VoiceClient::~VoiceClient() {
  // The filter holds a raw pointer to this client, and other references can keep the channel alive
  // after it.
  if (channel_) channel_->RemoveReceiveFilter(voice_wire::kVoiceFlag, voice_wire::kVoiceFlag);
}

void VoiceClient::SetChannel(Ref<NetChannel> channel) {
  std::lock_guard guard(lock_);
  // Must come before the move below, while channel_ still names the channel that holds the filter.
  if (channel_) channel_->RemoveReceiveFilter(voice_wire::kVoiceFlag, voice_wire::kVoiceFlag);
  channel_ = std::move(channel);
  if (channel_) {
    channel_->AddReceiveFilter(
        ReceiveFilter{voice_wire::kVoiceFlag, voice_wire::kVoiceFlag, &VoiceClientHandler, this});
  }
}

Ref<NetChannel> VoiceClient::Channel() const {
  std::lock_guard guard(lock_);
  return channel_;
}

void VoiceClient::SetReceiver(VoiceReceiver* receiver) {
  std::lock_guard guard(lock_);
  receiver_ = receiver;
}

void VoiceClient::SetRecipients(std::span<const voice_wire::Recipient> recipients) {
  std::lock_guard guard(recipientLock_);
  // Turning transmit off does not empty the list by itself; the next call here does.
  if (Transmit()) {
    recipients_.assign(recipients.begin(), recipients.end());
  } else {
    recipients_.clear();
  }
}

std::vector<voice_wire::Recipient> VoiceClient::Recipients() const {
  std::lock_guard guard(recipientLock_);
  return recipients_;
}

void VoiceClient::SetListenList(std::vector<std::pair<int32_t, uint8_t>> listeners) {
  std::lock_guard guard(recipientLock_);
  listeners_ = std::move(listeners);
}

std::vector<std::pair<int32_t, uint8_t>> VoiceClient::ListenList() const {
  std::lock_guard guard(recipientLock_);
  return listeners_;
}

void VoiceClient::SetMode(uint8_t mode) {
  std::lock_guard guard(modeLock_);
  mode_.store(mode, std::memory_order_release);
}

void VoiceClient::SetTransmit(bool transmit) { transmit_.store(transmit, std::memory_order_release); }

void VoiceClient::SetVoiceActivation(bool activation) {
  voiceActivation_.store(activation, std::memory_order_release);
}

bool VoiceClient::SendAnnouncement(std::span<const uint8_t> descriptor) {
  if (descriptor.empty() || descriptor.size() > voice_wire::kMaxAnnouncementBody) return false;
  const Ref<NetChannel> channel = Channel();
  if (!channel) return false;
  // The message is the fixed header plus the descriptor, while the header records only the
  // descriptor's length.
  const auto size = static_cast<uint32_t>(voice_wire::kMessageHeaderSize + descriptor.size());
  const Ref<NetMessage> message = NewVoiceMessage(*channel, size, voice_wire::kGuaranteedVoiceFlags);
  if (!message) return false;
  uint8_t* out = message->GetData();
  voice_wire::WriteMessageHeader(out, {static_cast<uint32_t>(ownPlayerId_),
                                       static_cast<uint8_t>(MessageKind::kCodecAnnounce),
                                       static_cast<uint16_t>(descriptor.size())});
  std::memcpy(out + voice_wire::kMessageHeaderSize, descriptor.data(), descriptor.size());
  return message->Send(false);
}

// Lays out header, packet, recipient table and a final count byte. A 30-byte packet for 2
// recipients has a body of 30 + 2 * kRecipientSize + 1 bytes.
bool VoiceClient::SendPacket(std::span<const uint8_t> packet) {
  using namespace voice_wire;
  PacketHeader header;
  // The length must match exactly, so that the recipient table starts right where the packet's own
  // body ends.
  if (!ReadPacketHeader(packet.data(), packet.size(), header) ||
      packet.size() != kPacketHeaderSize + header.bodyLength) {
    return false;
  }
  const Ref<NetChannel> channel = Channel();
  if (!channel) return false;
  Ref<NetMessage> message;
  {
    // Held from the count to the last table entry: the message is sized from the count, and a list
    // that grew in between would be written past its end.
    std::lock_guard guard(recipientLock_);
    const size_t count = recipients_.size();
    // The count travels in a single byte.
    if (count == 0 || count > kMaxRecipients) return false;
    const size_t body = packet.size() + kRecipientSize * count + 1;
    if (body > UINT16_MAX) return false;
    const auto size = static_cast<uint32_t>(kMessageHeaderSize + body);
    message = NewVoiceMessage(*channel, size, kVoiceFlag);
    if (!message) return false;
    uint8_t* out = message->GetData();
    WriteMessageHeader(out, {static_cast<uint32_t>(ownPlayerId_), static_cast<uint8_t>(MessageKind::kVoiceData),
                             static_cast<uint16_t>(body)});
    std::memcpy(out + kMessageHeaderSize, packet.data(), packet.size());
    uint8_t* table = out + kMessageHeaderSize + packet.size();
    for (size_t i = 0; i < count; ++i) {
      // Works on a copy, so that the mode bits of one packet do not pile up in the stored list and
      // leak into later packets.
      Recipient entry = recipients_[i];
      entry.flags = static_cast<uint8_t>(entry.flags | header.mode);
      WriteRecipient(table + kRecipientSize * i, entry);
    }
    table[kRecipientSize * count] = static_cast<uint8_t>(count);
  }
  // Sent after the recipient lock is released, so that the game's list updates do not wait for the
  // transport.
  return message->Send(false);
}

bool VoiceClient::SendMessageBytes(std::span<const uint8_t> bytes, uint16_t flags) {
  const Ref<NetChannel> channel = Channel();
  if (!channel || bytes.empty()) return false;
  return SendVoiceCopy(*channel, bytes.data(), static_cast<uint32_t>(bytes.size()), flags);
}

void VoiceClient::OnMessage(NetMessage& message) {
  using namespace voice_wire;
  const uint8_t* data = message.GetData();
  const uint32_t size = message.GetDataSize();
  MessageHeader header;
  if ((message.GetFlags() & kVoiceFlag) == 0 || !ReadMessageHeader(data, size, header)) return;
  const std::span<const uint8_t> body(data + kMessageHeaderSize, header.bodyLength);
  // Held while the receiver runs, so SetReceiver returns only once a running callback is done. A
  // callback that calls Channel or SetReceiver on this client would deadlock, as the mutex is not
  // recursive.
  std::lock_guard guard(lock_);
  switch (static_cast<MessageKind>(header.kind)) {
    case MessageKind::kCodecAnnounce:
      if (!replayDisabled_ && receiver_ != nullptr) receiver_->OnCodecAnnounce(header.endpointId, body);
      return;
    case MessageKind::kLeave:
      if (receiver_ != nullptr) receiver_->OnLeave(header.endpointId);
      return;
    case MessageKind::kVoiceData: {
      // The last byte is the recipient count. Only a copy with an empty table (count 0) and at
      // least one byte beyond the packet header is accepted.
      if (body.size() <= kPacketHeaderSize + 1 || body.back() != 0) return;
      PacketHeader packet;
      ReadPacketHeader(body.data(), body.size(), packet);
      if (packet.sampleCount == 0) return;
      // The count byte is cut off before the packet is handed over.
      if (receiver_ != nullptr) receiver_->OnVoicePacket(header.endpointId, body.first(body.size() - 1));
      return;
    }
  }
}

std::vector<VoicePlayerValue> VoiceClient::TakePending() {
  std::lock_guard guard(recipientLock_);
  // Taking and emptying happen under one lock, so no event is handed out twice or lost between the
  // two.
  return std::exchange(events_, {});
}

void VoiceClient::AddEvent(const VoicePlayerValue& event) {
  std::lock_guard guard(recipientLock_);
  events_.push_back(event);
}

// Keeps the order of the values, so they must already be sorted by id.
void VoiceClient::MergeSorted(const std::vector<VoicePlayerValue>& values) {
  std::vector<std::pair<int32_t, uint8_t>> listeners;
  listeners.reserve(values.size());
  for (const VoicePlayerValue& value : values) {
    // The session layer hands bytes as floats; anything else is no byte.
    const float byte = value.value >= 0.0f ? std::min(value.value, 255.0f) : 0.0f;
    // The cast drops the fraction: 12.7 gives 12. 300 was limited to 255, and NaN fails the
    // comparison above and gives 0; converting such values directly would be undefined.
    listeners.emplace_back(value.id, static_cast<uint8_t>(byte));
  }
  SetListenList(std::move(listeners));
}

void VoiceClient::TakeBuffer(const uint8_t* data, size_t size) {
  std::vector<voice_wire::Recipient> recipients;
  // Leftover bytes too few for a whole record are ignored. Null data gives an empty list, which
  // still replaces the old recipients.
  for (size_t at = 0; data != nullptr && at + voice_wire::kRecipientSize <= size; at += voice_wire::kRecipientSize) {
    recipients.push_back(voice_wire::ReadRecipient(data + at));
  }
  SetRecipients(recipients);
}
