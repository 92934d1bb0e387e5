// The channel key exchange of the network component. Each end adds an
// ephemeral X25519 key; both derive one key per direction from the
// agreement, and each direction switches right after the packet that
// carries its PublicKeyAck:
//   server: PublicKey(K1)                     (channel opened)
//   client: PublicKey(K2)                     (on K1; both keys pending)
//   server: PublicKeyAck(K2), then seals      (on K2)
//   client: opens sealed; PublicKeyAck(K1), then seals
//   server: opens sealed                      (on the acknowledgement)
//
// Nothing authenticates the public keys: an active man in the middle can
// run the exchange with both ends. What it gives is protection against
// passive observers and against packets forged by third parties.
#include <algorithm>
#include <cstring>

#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/manager/network_component.h"
#include "network/manager/network_drop_reasons.h"
#include "network/transport/net_clock.h"

namespace {

X25519Key KeyOf(const NetworkRawData& bytes) {
  X25519Key key{};
  std::copy_n(bytes.Data(), key.size(), key.begin());
  return key;
}

std::vector<uint8_t> BytesOf(const X25519Key& key) {
  return std::vector<uint8_t>(key.begin(), key.end());
}

bool SameKey(const NetworkRawData& acknowledged, const std::vector<uint8_t>& expected) {
  return static_cast<size_t>(acknowledged.Size()) == expected.size() &&
         (expected.empty() ||
          std::memcmp(acknowledged.Data(), expected.data(), expected.size()) == 0);
}

}  // namespace

void NetworkComponent::StartKeyExchange(int32_t player) {
  if (role_ != ChannelRole::Server || IsLocalPlayer(player)) return;
  ChannelKeys* const channel = Channel(player);
  if (channel == nullptr || channel->ownScalar.has_value() || channel->peerKeyTaken) return;
  const X25519Key scalar = GenerateX25519Scalar();
  if (!X25519PublicKey(scalar, channel->ownPublic)) return;
  channel->ownScalar = scalar;
  SendKey(player, kPublicKeyType, channel->ownPublic);
}

bool NetworkComponent::HandleKeyMessage(int32_t from, NetworkMessage& message, int32_t type) {
  if (type != kPublicKeyType && type != kPublicKeyAckType) return false;
  // The server's own local client takes no part; a client talks only to the server.
  if (IsLocalPlayer(from)) return true;
  if (role_ == ChannelRole::Client && from != kServerPlayerId) return true;
  auto* const record = dynamic_cast<NetworkPublicKeyRecord*>(&message);
  ChannelKeys* const channel = Channel(from);
  if (record == nullptr || channel == nullptr) return true;
  if (type == kPublicKeyType)
    OnPublicKey(from, *channel, record->key);
  else
    OnPublicKeyAck(from, *channel, record->key);
  return true;
}

void NetworkComponent::OnPublicKey(int32_t from, ChannelKeys& channel, const NetworkRawData& key) {
  if (key.Size() != static_cast<int>(kX25519KeySize)) {
    LstF("Wrong PublicKeyLength");
    return;
  }
  if (channel.peerKeyTaken || (role_ == ChannelRole::Server && !channel.ownScalar.has_value())) {
    CountDrop(from, network_drop_reason::kSecondPublicKey);
    return;
  }
  if (channel.receive.PendingCount() >= EncryptionDataQueue::kMaxPending ||
      channel.send.PendingCount() >= EncryptionDataQueue::kMaxPending) {
    CountDrop(from, network_drop_reason::kKeyQueueFull);
    return;
  }
  const X25519Key peerPublic = KeyOf(key);
  if (role_ == ChannelRole::Client) {
    channel.ownScalar = GenerateX25519Scalar();
    if (!X25519PublicKey(*channel.ownScalar, channel.ownPublic)) {
      channel.ForgetScalar();
      return;
    }
  }
  X25519Key secret{};
  if (!X25519SharedSecret(*channel.ownScalar, peerPublic, secret)) {
    LstF("VerifyPublicKey failed");
    if (role_ == ChannelRole::Client) channel.ForgetScalar();
    return;
  }
  const bool server = role_ == ChannelRole::Server;
  const X25519Key& serverPublic = server ? channel.ownPublic : peerPublic;
  const X25519Key& clientPublic = server ? peerPublic : channel.ownPublic;
  ChannelDirectionKeys keys;
  const bool derived =
      DeriveChannelDirectionKeys(secret, serverPublic, clientPublic, ChannelClientId(from), keys);
  std::fill(secret.begin(), secret.end(), uint8_t{0});
  channel.ForgetScalar();
  if (!derived) return;
  channel.peerKeyTaken = true;
  // Each direction's key is named by the public key of its receiving end:
  // K1 (the server's) for client to server, K2 (the client's) for the other.
  if (server) {
    AddClientEncryptionData(channel.receive, BytesOf(serverPublic), keys.clientToServer);
    AddServerEncryptionData(channel.send, BytesOf(clientPublic), keys.serverToClient);
    const std::vector<uint8_t> announced = NextToAnnounce(channel.send);
    SendKey(from, kPublicKeyAckType, announced);
  } else {
    AddServerEncryptionData(channel.receive, BytesOf(clientPublic), keys.serverToClient);
    SendKey(from, kPublicKeyType, clientPublic);
    AddClientEncryptionData(channel.send, BytesOf(serverPublic), keys.clientToServer);
  }
}

void NetworkComponent::OnPublicKeyAck(int32_t from, ChannelKeys& channel,
                                      const NetworkRawData& key) {
  if (channel.receive.PendingCount() == 0) return;
  if (!SameKey(key, channel.receive.Pending(0).RawKey())) {
    // Switching anyway would leave the two ends on different keys.
    LstF("Packets acknowledged in an incorrect order");
    CountDrop(from, network_drop_reason::kKeyOutOfOrder);
    EndConnection(from, 0);
    return;
  }
  ActivateNext(channel.receive, clock_.NowMicroseconds());
  channel.receiveSwitched = true;
  if (role_ == ChannelRole::Client) {
    const std::vector<uint8_t> announced = NextToAnnounce(channel.send);
    if (!announced.empty()) SendKey(from, kPublicKeyAckType, announced);
  }
}

void NetworkComponent::SendKey(int32_t to, int32_t type, std::span<const uint8_t> key) {
  const NetworkMessageRef message = CreateNetworkMessage(type);
  auto* const record = dynamic_cast<NetworkPublicKeyRecord*>(message.Get());
  if (record == nullptr) return;
  record->key.Resize(static_cast<int>(key.size()));
  std::copy(key.begin(), key.end(), record->key.Data());
  record->time = CurrentNetworkTime();
  SendMsg(to, *record, type, network_send_flag::kGuaranteed);
}
