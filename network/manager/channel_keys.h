#pragma once
// One channel's keys as one end keeps them: the receive and send queues
// and what the key exchange has done so far. The
// server keeps one per remote player, the client one for the server.
#include <cstdint>
#include <optional>

#include "network/manager/packet_protection.h"
#include "network/messages/channel_key_data.h"

class ChannelKeys {
 public:
  // Both queues start with copies of the initial objects; `peerId` is the
  // other end's player id (1 for the server).
  ChannelKeys(ChannelRole role, int32_t peerId);
  ~ChannelKeys();
  ChannelKeys(const ChannelKeys&) = delete;
  ChannelKeys& operator=(const ChannelKeys&) = delete;

  EncryptionDataQueue receive;
  EncryptionDataQueue send;

  // This end's ephemeral X25519 key while the exchange needs it: the server
  // makes it at the start, the client when the server's key arrives.
  std::optional<X25519Key> ownScalar;
  X25519Key ownPublic{};
  // The other end's public key arrived and was taken: a second is dropped.
  bool peerKeyTaken = false;
  // This end's receive direction switched to the exchanged key.
  bool receiveSwitched = false;

  // Forgets the private scalar (it is wiped).
  void ForgetScalar();
};
