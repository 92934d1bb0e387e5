/*
 * Moves packets and messages between a session and the component's dispatcher, for a server or a
 * client depending on `role_`. An incoming packet is counted, checked against its peer's channel
 * keys, read as a frame and handed message by message to `OnMessage`; a refusal ends up in the
 * drop counters. Outgoing bodies become records that go to the component's virtual send, while the
 * frame sender and `ProtectForSending` serve the packet side. `OpenChannel` has to run for a peer
 * before its packets can be checked or protected, and `AttachSessionSend` before frames can be
 * sent. The traffic rows and identity lookups at the end are shared by both directions.
 */
#include "network/manager/network_component.h"

#include <algorithm>
#include <cstring>

#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_drops.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_drop_reasons.h"
#include "network/messages/network_body.h"
#include "network/messages/network_transfer.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_drop_counters.h"

// Hands the messages of one received packet to the component's dispatcher
// and counts the first failure, which ends the packet.
class NetworkComponent::PacketDispatch final : public FrameMessageSink {
 public:
  PacketDispatch(NetworkComponent& component, int32_t from, PacketForm form)
      : component_(component), from_(from), form_(form) {}

  bool Dropped() const { return dropped_; }

  // A count equal to `kMaxContainerMessages` still passes; one more is recorded as a drop and
  // refused.
  bool OnContainer(int32_t count) override {
    if (count <= kMaxContainerMessages) return true;
    Drop(network_drop_reason::kTooManyMessages);
    return false;
  }

  const NetworkMessageFormat* FormatFor(int32_t type) override {
    // The range is tested before `GetFormat`, so a type outside 0 to `kNetworkMessageTypeCount` -
    // 1 never reaches the format lookup. Null from here means that the drop has been recorded.
    if (type < 0 || type >= kNetworkMessageTypeCount) {
      Drop(network_drop_reason::kTypeOutOfRange);
      return nullptr;
    }
    const NetworkMessageFormat* const format = component_.GetFormat(type);
    if (format == nullptr) {
      // A client names what its server sent; a server counts what its
      // players send, one line per player and reason at most every 10 s.
      if (component_.role_ == ChannelRole::Client) {
        LstF("Client: Bad message %d(%s) format", type, GetNetworkMessageTypeName(type));
      }
      Drop(network_drop_reason::kNoFormat);
    }
    return format;
  }

  bool OnFrameMessage(int32_t type, NetworkMessage& message, int32_t size) override {
    // The administrator's commands carry a password: they are taken only
    // from a packet sealed with the exchanged key, never from the CRC form.
    if (type == kNetworkCommandType && component_.role_ == ChannelRole::Server &&
        form_ != PacketForm::Sealed) {
      Drop(network_drop_reason::kCommandNotSealed);
      return false;
    }
    // Counted after the seal check, so a refused command leaves no trace in the type's traffic
    // row. `OnMessage` returns nothing, so the frame goes on whatever the handler made of the
    // message.
    component_.CountReceivedMessage(type, size);
    component_.OnMessage(from_, message, type);
    return true;
  }

  void OnDecodeFailure(int32_t type, NetworkDecodeFailure failure) override {
    // A packet counts as one drop at most: if `FormatFor` has already recorded a reason, a decode
    // failure reported after it is ignored.
    if (dropped_) return;
    dropped_ = true;
    NetworkMessageDropCounters(component_.drops_)
        .Count(DropSource::FromPlayer(static_cast<uint32_t>(from_)), DropReasonOf(failure));
  }

 private:
  // Keeps the first reason only. The flag lives as long as this object, which `ReceiveMessage`
  // makes anew for each packet. Messages dispatched before the drop are not taken back.
  void Drop(const char* reason) {
    if (dropped_) return;
    dropped_ = true;
    component_.CountDrop(from_, reason);
  }

  NetworkComponent& component_;
  int32_t from_;
  PacketForm form_;
  bool dropped_ = false;
};

namespace {

// References in received messages name objects through the component the
// transfer runs for.
NetworkObject* ResolveThroughComponent(NetworkComponent* component, const NetworkId& id) {
  return component != nullptr ? component->GetObject(id) : nullptr;
}

}  // namespace

// The reader and counters come from outside and must exist first. `NetworkClient` ensures this by
// naming `NetworkClientComponentParts` as its first base, which is built before this one and
// destroyed after it.
NetworkComponent::NetworkComponent(ChannelRole role, FrameReader& frames, NetDropCounters& drops,
                                   const NetClock& clock)
    : role_(role), frames_(frames), drops_(drops), clock_(clock) {
  // The same function is installed by each component, so several in one process do not displace
  // each other: it picks the component from its argument.
  InstallNetworkObjectResolver(&ResolveThroughComponent);
}

NetworkComponent::~NetworkComponent() = default;

const NetworkMessageFormat* NetworkComponent::GetFormat(int32_t type) {
  return GetRegisteredFormat(type);
}

// The default knows no objects: a client gets null silently, a server also logs a line.
// `NetworkClient` overrides it.
NetworkObject* NetworkComponent::GetObject(const NetworkId&) {
  if (role_ == ChannelRole::Server) LstF("Server: GetObject is not implemented");
  return nullptr;
}

int32_t NetworkComponent::DXSendMsg(int32_t to, NetworkMessage& message, int32_t type,
                                    int32_t flags) {
  // No transport session: nothing can be sent.
  if (!frameSender_) return -1;
  const int32_t length = frameSender_->SendSingle(to, message, type, flags);
  // A zero or negative length becomes -1, so callers see either a positive length or -1.
  return length > 0 ? length : -1;
}

int32_t NetworkComponent::SendAggregated(int32_t to, std::span<const FrameQueueEntry> queue,
                                         int32_t flags) {
  if (!frameSender_ || queue.empty()) return -1;
  const int32_t length =
      frameSender_->SendAggregated(to, queue, static_cast<int32_t>(queue.size()), flags);
  return length > 0 ? length : -1;
}

void NetworkComponent::AttachSessionSend(ComponentFrameHost::SessionSend send,
                                         const FrameTimeList& times) {
  // The order matters: the old sender was built on the old host, which the next assignment
  // destroys, so the sender goes first. The new sender in turn needs the new host.
  frameSender_.reset();
  frameHost_ = std::make_unique<ComponentFrameHost>(*this, std::move(send));
  frameSender_ = std::make_unique<FrameSender>(*frameHost_, times);
}

// Only a client fills defaults. A message whose type has no format is left as it is.
void NetworkComponent::FillDefaults(NetworkMessage& message, int32_t type) {
  if (role_ != ChannelRole::Client) return;
  if (const NetworkMessageFormat* const format = GetFormat(type)) ApplyDefaults(message, *format);
}

bool NetworkComponent::IsLocalPlayer(int32_t player) const {
  return role_ == ChannelRole::Server && player == kLocalPlayerId;
}

namespace {

// Hands the record a body send made back to the component's own send.
class ComponentRecordSend final : public NetworkBodyRecordSend {
 public:
  explicit ComponentRecordSend(NetworkComponent& component) : component_(component) {}
  NetworkComponent* Component() override { return &component_; }
  int32_t SendRecord(int32_t player, NetworkMessage& record, int32_t type,
                     uint32_t flags) override {
    // This send is virtual, so a body takes the same way as a record sent directly, including the
    // derived component's own handling.
    return component_.SendMsg(player, record, type, static_cast<int32_t>(flags));
  }

 private:
  NetworkComponent& component_;
};

}  // namespace

int32_t NetworkComponent::SendMsg(int32_t to, NetworkSimpleObject* object, int32_t flags) {
  ComponentRecordSend send(*this);
  return SendNetworkBody(send, to, object, static_cast<uint32_t>(flags));
}

// Reads the network game clock, not `clock_`, which times key switches and packet checks.
int32_t NetworkComponent::CurrentNetworkTime() const {
  return ToWireTime(CurrentNetworkGameClock().NowMs());
}

const char* NetworkComponent::GetName() const {
  return role_ == ChannelRole::Server ? "Server" : "Client";
}

// The pointer belongs to the peer's channel and dies when that channel is closed or opened again;
// fetch it for each packet rather than keeping it. Null means that no channel is open.
EncryptionDataQueue* NetworkComponent::GetReceiveContext(int32_t player) {
  ChannelKeys* const channel = Channel(player);
  return channel != nullptr ? &channel->receive : nullptr;
}

EncryptionDataQueue* NetworkComponent::GetSendContext(int32_t player) {
  ChannelKeys* const channel = Channel(player);
  if (channel == nullptr) return nullptr;
  // On a client, looking up the send context also stamps it with the addressee's number; a server
  // leaves that field alone.
  if (role_ == ChannelRole::Client) channel->send.peerNumber = player;
  return &channel->send;
}

void NetworkComponent::SwitchToPendingKey(EncryptionDataQueue& context) {
  ActivateNext(context, clock_.NowMicroseconds());
}

// Both ends name a channel by the client's number. For client 5 the server passes its peer, 5, and
// the client passes its own id, also 5, although its peer is the server.
int32_t NetworkComponent::ChannelClientId(int32_t peer) const {
  return role_ == ChannelRole::Server ? peer : ownPlayerId_;
}

bool NetworkComponent::ScramblePacket(int32_t to, EncryptionDataQueue& context,
                                      std::span<const uint8_t> payload,
                                      std::vector<uint8_t>& packet) {
  return ProtectPacket(context.Current(), role_, ChannelClientId(to), payload, packet);
}

CheckedPacket NetworkComponent::CheckPacket(int32_t from, EncryptionDataQueue& context,
                                            std::span<uint8_t> packet) {
  // The leading `::` picks the free function; without it the name would find this method.
  const CheckedPacket checked =
      ::CheckPacket(context, role_, ChannelClientId(from), packet, clock_.NowMicroseconds());
  switch (checked.result) {
    case PacketCheckResult::Accepted:
      break;
    case PacketCheckResult::TooShort:
      // No log line: it cannot even carry its form's trailer.
      CountDrop(from, network_drop_reason::kTooShort);
      break;
    case PacketCheckResult::CrcMismatch:
      ReportCrcMismatch(from);
      CountDrop(from, network_drop_reason::kCrcMismatch);
      break;
    case PacketCheckResult::TagMismatch:
      CountDrop(from, network_drop_reason::kTagMismatch);
      break;
    case PacketCheckResult::Replayed:
      CountDrop(from, network_drop_reason::kReplayed);
      break;
  }
  return checked;
}

// A server names the player by its identity, which may not be there yet or any more, hence the
// placeholder.
void NetworkComponent::ReportCrcMismatch(int32_t from) {
  if (role_ == ChannelRole::Client) {
    LstF("CRC packet mismatch of client and server");
    return;
  }
  const PlayerIdentity* const identity = FindIdentity(from);
  LstF("CRC packet mismatch of client '%s' and server",
       identity != nullptr ? identity->name.CStr() : "<UNKNOWN>");
}

bool NetworkComponent::ReceiveMessage(int32_t from, std::span<uint8_t> packet) {
  // Tested before the traffic counts, so an oversized packet shows up as a drop and not as
  // received bytes. A client has no such limit here.
  if (role_ == ChannelRole::Server && packet.size() > kMaxReceivedPayload) {
    CountDrop(from, network_drop_reason::kPacketTooLarge);
    return false;
  }
  const auto size = static_cast<int32_t>(packet.size());
  // Counted before the keys are looked up and the packet is checked, so the received totals
  // include packets refused below.
  CountReceivedPacket(from, size);
  OnBytesReceived(size);
  EncryptionDataQueue* const context = GetReceiveContext(from);
  if (context == nullptr) {
    LstF("GetDContext failed for player %d (receiving). The connection no longer exists", from);
    return false;
  }
  const CheckedPacket checked = CheckPacket(from, *context, packet);
  if (checked.result != PacketCheckResult::Accepted) return false;
  // The dispatcher needs the packet's form to tell whether an administrator's command came sealed.
  PacketDispatch dispatch(*this, from, checked.form);
  frames_.ReadFrame(checked.payload, dispatch);
  // False says that something was dropped, not that nothing was delivered: earlier messages of the
  // frame may already have been handled.
  return !dispatch.Dropped();
}

bool NetworkComponent::ProtectForSending(int32_t to, std::span<const uint8_t> payload,
                                         bool carriesKeySwitch, std::vector<uint8_t>& packet) {
  EncryptionDataQueue* const context = GetSendContext(to);
  if (context == nullptr) {
    LstF("GetDContext failed for player %d (sending). The connection no longer exists", to);
    return false;
  }
  // On failure the current key stays in use and no sent packet is counted.
  if (!ScramblePacket(to, *context, payload, packet)) return false;
  // The packet that carries the acknowledgement is the last one under the
  // old key.
  if (carriesKeySwitch) SwitchToPendingKey(*context);
  // Counts the protected packet's size, not the payload's.
  CountSentPacket(to, static_cast<int32_t>(packet.size()));
  return true;
}

// Runs the handler at once, within this call, without keys, frame reading or traffic counts.
void NetworkComponent::AddLocalMessage(int32_t from, int32_t type, NetworkMessage* message) {
  if (message == nullptr) {
    ErrF("AddLocalMessage called with NULL NetworkMessage*, from: %d, type: %d", from, type);
    return;
  }
  OnMessage(from, *message, type);
}

// Searches by `dpnid`, whereas `FindIdentityByClientId` compares `playerid`; the two are not
// interchangeable. The result points into `identities_`, so do not keep it across changes to that
// list.
PlayerIdentity* NetworkComponent::FindIdentity(int32_t player) {
  for (PlayerIdentity& identity : identities_) {
    if (identity.dpnid == player) return &identity;
  }
  return nullptr;
}

PlayerIdentity* NetworkComponent::FindIdentityByClientId(int32_t clientId) {
  for (PlayerIdentity& identity : identities_) {
    if (identity.playerid == clientId) return &identity;
  }
  return nullptr;
}

// The match is exact and case-sensitive; of two equal names the first in the list wins.
PlayerIdentity* NetworkComponent::FindIdentityByName(const char* name) {
  if (name == nullptr) return nullptr;
  for (PlayerIdentity& identity : identities_) {
    if (std::strcmp(identity.name.CStr(), name) == 0) return &identity;
  }
  return nullptr;
}

namespace {

// Finds the row with this key or appends one: the first message of type 7 adds a row, the second
// finds it. Use the reference at once, since a later append can move the rows.
template <class Row>
Row& RowOf(std::vector<Row>& rows, int32_t Row::*key, int32_t value) {
  for (Row& row : rows) {
    if (row.*key == value) return row;
  }
  Row& row = rows.emplace_back();
  row.*key = value;
  return row;
}

}  // namespace

void NetworkComponent::CountSentMessage(int32_t type, int32_t bytes, int32_t flags) {
  TypeTrafficCounters& row = RowOf(typeTraffic_, &TypeTrafficCounters::type, type);
  // Urgent is tested first, so a message that is both urgent and guaranteed counts as urgent only.
  if ((flags & network_send_flag::kUrgent) != 0)
    ++row.sentUrgent;
  else if ((flags & network_send_flag::kGuaranteed) != 0)
    ++row.sentGuaranteed;
  else
    ++row.sentOther;
  row.bytesSent += bytes;
}

void NetworkComponent::CountReceivedMessage(int32_t type, int32_t bytes) {
  TypeTrafficCounters& row = RowOf(typeTraffic_, &TypeTrafficCounters::type, type);
  ++row.received;
  row.bytesReceived += bytes;
}

void NetworkComponent::CountReceivedPacket(int32_t player, int32_t size) {
  PlayerTrafficCounters& row = RowOf(playerTraffic_, &PlayerTrafficCounters::player, player);
  ++row.received;
  row.bytesReceived += size;
}

void NetworkComponent::CountSentPacket(int32_t player, int32_t size) {
  PlayerTrafficCounters& row = RowOf(playerTraffic_, &PlayerTrafficCounters::player, player);
  ++row.sent;
  row.bytesSent += size;
}

void NetworkComponent::CountDrop(int32_t player, const char* reason) {
  drops_.Count(DropSource::FromPlayer(static_cast<uint32_t>(player)), reason);
}

// Opening a peer's channel again replaces its keys with new ones and invalidates context pointers
// taken from the old channel.
ChannelKeys& NetworkComponent::OpenChannel(int32_t peer) {
  auto& slot = channels_[peer];
  slot = std::make_unique<ChannelKeys>(role_, peer);
  return *slot;
}

void NetworkComponent::CloseChannel(int32_t peer) {
  channels_.erase(peer);
}

// Looks up without creating, unlike the `[]` in `OpenChannel`, so asking about an unknown peer
// leaves no empty entry behind.
ChannelKeys* NetworkComponent::Channel(int32_t peer) {
  const auto found = channels_.find(peer);
  return found != channels_.end() ? found->second.get() : nullptr;
}

// Here ending a connection only discards the keys, and the second argument is ignored. Packets
// from that player then fail at the context lookup in `ReceiveMessage`.
void NetworkComponent::EndConnection(int32_t player, int32_t) {
  CloseChannel(player);
}
