#pragma once
// The protection of a game packet's payload, one implementation for both
// ends of a channel: the CRC form before a direction's key switch and the
// sealed form after it (the layouts are in network/transport/WIRE.md).
//
// The CRC form obfuscates with values every installation shares: it only
// detects damaged packets. The sealed form encrypts and authenticates with
// a key from the channel's key exchange (see channel_key_data.h for what
// that exchange does and does not protect against).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "network/messages/channel_key_data.h"

inline constexpr size_t kCrcTrailerSize = 4;
inline constexpr size_t kSealedCounterSize = 8;
// The trailer of the larger form: counter and tag of the sealed form. Size
// checks before sending subtract it from the room a packet has.
inline constexpr size_t kPacketProtectionOverhead = kSealedCounterSize + kAeadTagSize;

// The end of the channel that protects or checks a packet. A client sends
// in the client-to-server direction, the server in the other.
enum class ChannelRole : uint8_t { Client, Server };

// The bytes a payload of `length` takes in the form.
size_t ProtectedSize(PacketForm form, size_t length);

// Writes the protected packet of `payload` into `packet` with the
// direction's current key. `clientPlayerId` is the player id of the client
// end of the channel, which the CRC form mixes into its word key. False
// when the library failed (nothing may be sent then).
bool ProtectPacket(AEncryptionData& key, ChannelRole sender, int32_t clientPlayerId,
                   std::span<const uint8_t> payload, std::vector<uint8_t>& packet);

enum class PacketCheckResult : uint8_t {
  Accepted,
  // Shorter than the trailer of its form: refused without a log line.
  TooShort,
  CrcMismatch,
  TagMismatch,
  // A sealed packet whose counter was accepted before or lies below the window.
  Replayed,
};

struct CheckedPacket {
  PacketCheckResult result = PacketCheckResult::TooShort;
  // The form that accepted the packet (or, on failure, the current one).
  PacketForm form = PacketForm::Crc;
  // The plain payload, inside the packet's buffer.
  std::span<uint8_t> payload;
};

// Checks and opens a received packet in place with the queue's current key;
// within the grace period after a switch a packet that fails is tried once
// more with the previous key.
CheckedPacket CheckPacket(EncryptionDataQueue& queue, ChannelRole receiver, int32_t clientPlayerId,
                          std::span<uint8_t> packet, uint64_t nowUs);

// The standard reflected CRC-32 (all-ones start, final inversion).
uint32_t PacketCrc32(std::span<const uint8_t> bytes);
