#pragma once
// The key functions of the transport's keyed tables.

#include <cstdint>

#include "network/transport/net_message.h"

// Sent messages by serial. Serials arrive in order and leave in about the
// same order, which would pile the table's linear probing into one long run
// of used and deleted slots that every miss walks to its end; the key is the
// serial times an odd constant (one key per serial), which spreads
// neighbouring serials over the table.
struct SentTableKey {
  // Only reached under its channel's lock.
  static constexpr bool kCallerLocked = true;
  static uint64_t ForSerial(uint32_t serial) { return uint32_t{serial * 0x9E3779B1u}; }
  static uint64_t Key(const NetMessage& message) { return ForSerial(message.GetSerial()); }
};

// Waiting ordered messages by the serial they follow.
struct WaitingTableKey {
  static uint64_t Key(const NetMessage& message) { return message.GetExtra(); }
};

// Idle message chains by body capacity.
struct FreeTableKey {
  // Only reached under the pool's lock.
  static constexpr bool kCallerLocked = true;
  static uint64_t Key(const NetMessage& message) { return message.BodyCapacity(); }
};

// Every handed-out message by identity. The whole address is the key, so two
// messages whose addresses share their low 32 bits never collide; those bits
// still choose the bucket.
struct AllMessagesTableKey {
  // Only reached under the pool's lock.
  static constexpr bool kCallerLocked = true;
  static uint64_t Key(const NetMessage& message) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&message));
  }
};

// Channels by remote address (port × 2^32 + address).
struct ChannelTableKey {
  template <class Channel>
  static uint64_t Key(const Channel& channel) {
    return channel.GetRemoteAddress().Key();
  }
};

// Peers by port, compared as 16 bits.
struct PeerTableKey {
  template <class Peer>
  static uint64_t Key(const Peer& peer) {
    return static_cast<uint16_t>(peer.GetPort());
  }
};
