#pragma once
// The half that the server and the client share: the interface the rest of
// the network layer talks to either side through, the identities of the
// players this side knows, the traffic counters, the channel keys per peer,
// and the two generic roads of the message path: one received packet into
// messages handed to the side's dispatcher, and a networked object into a
// message handed to the side's send.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_simple_object.h"
#include "network/manager/channel_keys.h"
#include "network/manager/component_frame_host.h"
#include "network/manager/frame_reader.h"
#include "network/manager/packet_protection.h"
#include "network/messages/network_id.h"
#include "network/messages/player_identity.h"

class NetClock;
class NetDropCounters;
class NetworkObject;

// Player ids with a fixed meaning: the server as a sender (and no player),
// and the server's own local client.
inline constexpr int32_t kServerPlayerId = 1;
inline constexpr int32_t kLocalPlayerId = 2;

inline constexpr int32_t kMessagesContainerType = 3;
inline constexpr int32_t kNetworkCommandType = 79;
inline constexpr int32_t kPublicKeyType = 233;
inline constexpr int32_t kPublicKeyAckType = 234;

// A remote client's payload larger than this is refused unread.
inline constexpr size_t kMaxReceivedPayload = 16384;
// A container announcing more messages is refused whole.
inline constexpr int32_t kMaxContainerMessages = 256;

namespace network_send_flag {
inline constexpr int32_t kGuaranteed = 1;
inline constexpr int32_t kUrgent = 2;
inline constexpr int32_t kCounted = 4;
// On the server's own local client: an object update goes to the server's
// immediate entry instead of its message queue.
inline constexpr int32_t kLocalObjectUpdate = 0x10;
}  // namespace network_send_flag

// The counts run for the process's life: a long-running server passes
// 2^31 bytes of one type, so they are 64-bit.
struct TypeTrafficCounters {
  int32_t type = 0;
  int64_t sentUrgent = 0;
  int64_t sentGuaranteed = 0;
  int64_t sentOther = 0;
  int64_t bytesSent = 0;
  int64_t received = 0;
  int64_t bytesReceived = 0;
};

struct PlayerTrafficCounters {
  int32_t player = 0;
  int64_t sent = 0;
  int64_t bytesSent = 0;
  int64_t received = 0;
  int64_t bytesReceived = 0;
};

class INetworkComponent {
 public:
  virtual ~INetworkComponent() = default;

  // The format messages of the type are decoded and encoded with; null for
  // a type this side cannot read.
  virtual const NetworkMessageFormat* GetFormat(int32_t type) = 0;
  virtual NetworkObject* GetObject(const NetworkId& id) = 0;
  // Encodes a message and hands it to the side's transport session.
  virtual int32_t DXSendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) = 0;
  virtual void ShowLagDiagnostics() = 0;
  // The side's dispatcher.
  virtual void OnMessage(int32_t from, NetworkMessage& message, int32_t type) = 0;
  // The figure the side's transport session answers; 0 without one.
  virtual uint32_t TransportQuery() = 0;
  virtual bool IsLocalPlayer(int32_t player) const = 0;
  virtual void OnBytesReceived(int32_t size) = 0;
  // Sends a built message: -1 nothing sent, 1 queued as not guaranteed, 0
  // otherwise.
  virtual int32_t SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) = 0;
  // Builds the message from an object and sends it.
  virtual int32_t SendMsg(int32_t to, NetworkSimpleObject* object, int32_t flags) = 0;
  // "Server" or "Client".
  virtual const char* GetName() const = 0;
  // The channel's queues of a peer; null when the connection no longer exists.
  virtual EncryptionDataQueue* GetReceiveContext(int32_t player) = 0;
  virtual EncryptionDataQueue* GetSendContext(int32_t player) = 0;
  virtual void SwitchToPendingKey(EncryptionDataQueue& context) = 0;
  virtual bool IsKeySwitchType(int32_t type) const = 0;
  // Protects an encoded payload for the peer (the packet hook of sending).
  virtual bool ScramblePacket(int32_t to, EncryptionDataQueue& context,
                              std::span<const uint8_t> payload, std::vector<uint8_t>& packet) = 0;
  // Checks and opens a received packet in place (the packet hook of receiving).
  virtual CheckedPacket CheckPacket(int32_t from, EncryptionDataQueue& context,
                                    std::span<uint8_t> packet) = 0;
  // Fills a record with its format's defaults (the client does).
  virtual void FillDefaults(NetworkMessage& message, int32_t type) = 0;
};

class NetworkComponent : public INetworkComponent {
 public:
  NetworkComponent(ChannelRole role, FrameReader& frames, NetDropCounters& drops,
                   const NetClock& clock);
  ~NetworkComponent() override;
  NetworkComponent(const NetworkComponent&) = delete;
  NetworkComponent& operator=(const NetworkComponent&) = delete;

  ChannelRole Role() const { return role_; }

  // INetworkComponent operations with the behaviour both sides share.
  const NetworkMessageFormat* GetFormat(int32_t type) override;
  NetworkObject* GetObject(const NetworkId& id) override;
  // Frames the message alone, protects it and hands it to the session: the
  // length of the protected buffer (a refusal by the session is reported),
  // -1 when none was made.
  int32_t DXSendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) override;
  void ShowLagDiagnostics() override {}
  uint32_t TransportQuery() override { return 0; }
  bool IsLocalPlayer(int32_t player) const override;
  void OnBytesReceived(int32_t size) override {}
  using INetworkComponent::SendMsg;
  int32_t SendMsg(int32_t to, NetworkSimpleObject* object, int32_t flags) override;
  const char* GetName() const override;
  EncryptionDataQueue* GetReceiveContext(int32_t player) override;
  EncryptionDataQueue* GetSendContext(int32_t player) override;
  void SwitchToPendingKey(EncryptionDataQueue& context) override;
  bool IsKeySwitchType(int32_t type) const override { return type == kPublicKeyAckType; }
  bool ScramblePacket(int32_t to, EncryptionDataQueue& context, std::span<const uint8_t> payload,
                      std::vector<uint8_t>& packet) override;
  CheckedPacket CheckPacket(int32_t from, EncryptionDataQueue& context,
                            std::span<uint8_t> packet) override;
  // The client starts a record from its format's defaults; the server leaves it.
  void FillDefaults(NetworkMessage& message, int32_t type) override;

  // Checks a received packet, reads its frame and hands every message to
  // OnMessage in frame order. False when the packet, or a part of it, was
  // dropped.
  bool ReceiveMessage(int32_t from, std::span<uint8_t> packet);

  // The protection step of a send: the peer's send context, the packet hook,
  // the key switch after a packet that carries one, and the per-player
  // count. False, with the report line, when the connection is gone.
  bool ProtectForSending(int32_t to, std::span<const uint8_t> payload, bool carriesKeySwitch,
                         std::vector<uint8_t>& packet);

  // Frames the first `count` queued messages as one container, protects it
  // and hands it to the session: the length sent, -1 when nothing was.
  int32_t SendAggregated(int32_t to, std::span<const FrameQueueEntry> queue, int32_t flags);

  // Where DXSendMsg hands its frames: the side's session. Until then
  // nothing is sent.
  void AttachSessionSend(ComponentFrameHost::SessionSend send, const FrameTimeList& times);

  // Hands a message of this process's other half straight to OnMessage.
  void AddLocalMessage(int32_t from, int32_t type, NetworkMessage* message);

  // Identities, first match in array order.
  std::vector<PlayerIdentity>& Identities() { return identities_; }
  PlayerIdentity* FindIdentity(int32_t player);
  PlayerIdentity* FindIdentityByClientId(int32_t clientId);
  // Exact, case-sensitive name.
  PlayerIdentity* FindIdentityByName(const char* name);

  // Traffic counters; a row appears the first time its type or player is counted.
  void CountSentMessage(int32_t type, int32_t bytes, int32_t flags);
  void CountReceivedMessage(int32_t type, int32_t bytes);
  void CountReceivedPacket(int32_t player, int32_t size);
  void CountSentPacket(int32_t player, int32_t size);
  const std::vector<TypeTrafficCounters>& TypeTraffic() const { return typeTraffic_; }
  // What this end refused of what came in, by source and reason.
  const NetDropCounters& Drops() const { return drops_; }
  const std::vector<PlayerTrafficCounters>& PlayerTraffic() const { return playerTraffic_; }
  // After each statistics output.
  void ClearPlayerTraffic() { playerTraffic_.clear(); }

  // Channels by peer id: the server opens one per remote player when it
  // creates the player's record, the client one for the server.
  ChannelKeys& OpenChannel(int32_t peer);
  void CloseChannel(int32_t peer);
  ChannelKeys* Channel(int32_t peer);

  // The key exchange. The server starts it for a player it just opened a
  // channel for; both sides pass PublicKey and PublicKeyAck messages here
  // from their dispatchers. True when the message was a key message.
  void StartKeyExchange(int32_t player);
  bool HandleKeyMessage(int32_t from, NetworkMessage& message, int32_t type);

  // The client's own player id, which its channel mixes into the CRC form.
  void SetOwnPlayerId(int32_t player) { ownPlayerId_ = player; }
  int32_t OwnPlayerId() const { return ownPlayerId_; }

  // Counts a dropped packet or message of the player.
  void CountDrop(int32_t player, const char* reason);

 protected:
  // The network time messages are stamped with: the game clock, as bodies
  // are stamped.
  virtual int32_t CurrentNetworkTime() const;
  // Ends a connection whose key exchange went wrong (kick reason 0 on the
  // server). By default the channel is closed, so nothing more passes.
  virtual void EndConnection(int32_t player, int32_t reason);

 private:
  class PacketDispatch;
  friend class ComponentFrameHost;

  // The player id of the channel's client end.
  int32_t ChannelClientId(int32_t peer) const;
  void OnPublicKey(int32_t from, ChannelKeys& channel, const NetworkRawData& key);
  void OnPublicKeyAck(int32_t from, ChannelKeys& channel, const NetworkRawData& key);
  void SendKey(int32_t to, int32_t type, std::span<const uint8_t> key);
  void SendKey(int32_t to, int32_t type, const X25519Key& key) {
    SendKey(to, type, std::span<const uint8_t>(key));
  }
  void ReportCrcMismatch(int32_t from);

  ChannelRole role_;
  FrameReader& frames_;
  NetDropCounters& drops_;
  const NetClock& clock_;
  int32_t ownPlayerId_ = 0;
  std::vector<PlayerIdentity> identities_;
  std::vector<TypeTrafficCounters> typeTraffic_;
  std::vector<PlayerTrafficCounters> playerTraffic_;
  std::map<int32_t, std::unique_ptr<ChannelKeys>> channels_;
  std::unique_ptr<ComponentFrameHost> frameHost_;
  std::unique_ptr<FrameSender> frameSender_;
};
