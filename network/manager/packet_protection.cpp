/*
 * Turns a payload into a wire packet and back, in one of two forms picked by the key's Form(). The
 * CRC form scrambles the first word, mixes the rest with a key derived from that word and appends
 * a checksum; the sealed form puts a counter in front, encrypts and appends a tag. Sending goes
 * through ProtectPacket into a separate vector, while CheckPacket opens the received buffer in
 * place, trying the queue's current key first. The sealed form changes state in the key: the send
 * counter and the record of received counters.
 */
#include "network/manager/packet_protection.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Copying through memcpy lets the word start at an unaligned offset; the swap keeps the wire order
// little-endian on every host.
uint32_t LoadLe32(const uint8_t* bytes) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
  return value;
}

void StoreLe32(uint8_t* bytes, uint32_t value) {
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
  std::memcpy(bytes, &value, sizeof value);
}

uint64_t LoadLe64(const uint8_t* bytes) {
  return static_cast<uint64_t>(LoadLe32(bytes)) | static_cast<uint64_t>(LoadLe32(bytes + 4)) << 32;
}

void StoreLe64(uint8_t* bytes, uint64_t value) {
  StoreLe32(bytes, static_cast<uint32_t>(value));
  StoreLe32(bytes + 4, static_cast<uint32_t>(value >> 32));
}

// The word key of a CRC-form packet, from its plain first word, the client's
// player id, the payload length and the key's id.
uint32_t WordKey(uint32_t firstWord, int32_t clientPlayerId, size_t length, int32_t keyId) {
  // Both ends must feed in the same plain first word, player id, length and key id; one difference
  // garbles everything after the first word.
  return std::rotl(firstWord * 0x9E3779B1u, 13) ^
         (static_cast<uint32_t>(clientPlayerId) * 0x85EBCA77u) ^
         (static_cast<uint32_t>(length) * 0xC2B2AE3Du) ^ static_cast<uint32_t>(keyId);
}

// Offset 4 turns by 4 bits, offset 28 by 28, offset 32 by 0 and offset 36 by 4 again.
int Rotation(size_t offset) {
  return static_cast<int>(offset % 32);
}

// Client-to-server words travel as (w rotl d) ^ (K rotr d); server-to-client
// words as (w rotr d) ^ (K rotl d).
uint32_t SealWord(uint32_t word, uint32_t key, size_t offset, ChannelRole sender) {
  const int d = Rotation(offset);
  return sender == ChannelRole::Client ? std::rotl(word, d) ^ std::rotr(key, d)
                                       : std::rotr(word, d) ^ std::rotl(key, d);
}

// Undoes SealWord: the XOR with the same turned key leaves the turned word, and the opposite turn
// restores it. `sender` is the end that sealed the word, not the one opening it.
uint32_t OpenWord(uint32_t sealed, uint32_t key, size_t offset, ChannelRole sender) {
  const int d = Rotation(offset);
  return sender == ChannelRole::Client ? std::rotr(sealed ^ std::rotr(key, d), d)
                                       : std::rotl(sealed ^ std::rotl(key, d), d);
}

ChannelRole OtherEnd(ChannelRole role) {
  return role == ChannelRole::Client ? ChannelRole::Server : ChannelRole::Client;
}

// The counter fills the nonce from byte 4 on and the first four bytes stay zero, so under one key
// the nonce is as unique as the counter.
AeadNonce NonceOf(const uint8_t* counter) {
  AeadNonce nonce{};
  std::copy_n(counter, kSealedCounterSize, nonce.begin() + 4);
  return nonce;
}

// `payload` must not point into `packet`, which is overwritten first. Ten bytes give a 14-byte
// packet: word 0 scrambled, word 4 sealed with a turn of 4, bytes 8 and 9 XORed, the CRC of the
// plain payload at 10.
void ProtectCrcForm(const AEncryptionData& key, ChannelRole sender, int32_t clientPlayerId,
                    std::span<const uint8_t> payload, std::vector<uint8_t>& packet) {
  const size_t n = payload.size();
  packet.assign(payload.begin(), payload.end());
  packet.resize(n + kCrcTrailerSize);
  const uint32_t crc = PacketCrc32(payload);
  // A payload without a whole word only carries its CRC.
  if (n >= 4) {
    const uint32_t wordKey = WordKey(LoadLe32(payload.data()), clientPlayerId, n, key.KeyId());
    key.Scramble(packet.data(), 4);
    size_t d = 4;
    for (; d + 4 <= n; d += 4)
      StoreLe32(packet.data() + d, SealWord(LoadLe32(payload.data() + d), wordKey, d, sender));
    for (; d < n; ++d) packet[d] ^= static_cast<uint8_t>(wordKey);
  }
  StoreLe32(packet.data() + n, crc);
}

// On false the packet holds a counter and unfinished text, so the caller must discard it.
bool ProtectSealedForm(AEncryptionData& key, std::span<const uint8_t> payload,
                       std::vector<uint8_t>& packet) {
  const size_t n = payload.size();
  packet.resize(kSealedCounterSize + n + kAeadTagSize);
  StoreLe64(packet.data(), key.TakeSendCounter());
  std::copy(payload.begin(), payload.end(), packet.begin() + kSealedCounterSize);
  AeadTag tag{};
  const std::span<uint8_t> text(packet.data() + kSealedCounterSize, n);
  // The counter travels in plain sight but is passed as associated data, so changing it makes the
  // tag fail at the receiver.
  if (!AeadSeal(key.SealKey(), NonceOf(packet.data()),
                std::span<const uint8_t>(packet.data(), kSealedCounterSize), text, tag))
    return false;
  std::copy(tag.begin(), tag.end(),
            packet.begin() + static_cast<std::ptrdiff_t>(kSealedCounterSize + n));
  return true;
}

// Works in place, so a packet that fails its CRC is left altered and its payload span stays empty.
CheckedPacket CheckCrcForm(const AEncryptionData& key, ChannelRole sender, int32_t clientPlayerId,
                           std::span<uint8_t> packet) {
  CheckedPacket checked;
  checked.form = PacketForm::Crc;
  if (packet.size() < kCrcTrailerSize) return checked;
  const size_t n = packet.size() - kCrcTrailerSize;
  uint8_t* const bytes = packet.data();
  if (n >= 4) {
    // The first word comes first because the word key is computed from its plain value. Scramble
    // is the same call the sender made, so applying it twice must give the original bytes.
    key.Scramble(bytes, 4);
    const uint32_t wordKey = WordKey(LoadLe32(bytes), clientPlayerId, n, key.KeyId());
    size_t d = 4;
    for (; d + 4 <= n; d += 4)
      StoreLe32(bytes + d, OpenWord(LoadLe32(bytes + d), wordKey, d, sender));
    for (; d < n; ++d) bytes[d] ^= static_cast<uint8_t>(wordKey);
  }
  const std::span<uint8_t> payload(bytes, n);
  checked.result = PacketCrc32(payload) == LoadLe32(bytes + n) ? PacketCheckResult::Accepted
                                                               : PacketCheckResult::CrcMismatch;
  if (checked.result == PacketCheckResult::Accepted) checked.payload = payload;
  return checked;
}

CheckedPacket CheckSealedForm(AEncryptionData& key, std::span<uint8_t> packet) {
  CheckedPacket checked;
  checked.form = PacketForm::Sealed;
  if (packet.size() < kPacketProtectionOverhead) return checked;
  const size_t n = packet.size() - kPacketProtectionOverhead;
  uint8_t* const bytes = packet.data();
  const uint64_t counter = LoadLe64(bytes);
  // Freshness is tested before the costlier decryption, but the counter is recorded only after the
  // tag matches; otherwise a damaged packet could use up the counter of a genuine one.
  if (!key.Received().IsFresh(counter)) {
    checked.result = PacketCheckResult::Replayed;
    return checked;
  }
  AeadTag tag{};
  std::copy_n(bytes + kSealedCounterSize + n, kAeadTagSize, tag.begin());
  const std::span<uint8_t> payload(bytes + kSealedCounterSize, n);
  if (!AeadOpen(key.SealKey(), NonceOf(bytes), std::span<const uint8_t>(bytes, kSealedCounterSize),
                payload, tag)) {
    checked.result = PacketCheckResult::TagMismatch;
    return checked;
  }
  key.Received().Accept(counter);
  checked.result = PacketCheckResult::Accepted;
  checked.payload = payload;
  return checked;
}

// The word turns depend on the direction of travel, so the receiver's role is flipped to the
// sender's here.
CheckedPacket CheckWith(AEncryptionData& key, ChannelRole receiver, int32_t clientPlayerId,
                        std::span<uint8_t> packet) {
  return key.Form() == PacketForm::Sealed
             ? CheckSealedForm(key, packet)
             : CheckCrcForm(key, OtherEnd(receiver), clientPlayerId, packet);
}

}  // namespace

uint32_t PacketCrc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt; feed large buffers in pieces.
  size_t offset = 0;
  // Each call continues from the running value, so the pieces give the same CRC as one pass; an
  // empty span skips the loop and gives 0.
  while (offset < bytes.size()) {
    const size_t piece = std::min<size_t>(bytes.size() - offset, 1u << 30);
    crc = crc32(crc, bytes.data() + offset, static_cast<uInt>(piece));
    offset += piece;
  }
  return static_cast<uint32_t>(crc);
}

size_t ProtectedSize(PacketForm form, size_t length) {
  return length + (form == PacketForm::Sealed ? kPacketProtectionOverhead : kCrcTrailerSize);
}

bool ProtectPacket(AEncryptionData& key, ChannelRole sender, int32_t clientPlayerId,
                   std::span<const uint8_t> payload, std::vector<uint8_t>& packet) {
  if (key.Form() == PacketForm::Sealed) return ProtectSealedForm(key, payload, packet);
  ProtectCrcForm(key, sender, clientPlayerId, payload, packet);
  return true;
}

CheckedPacket CheckPacket(EncryptionDataQueue& queue, ChannelRole receiver, int32_t clientPlayerId,
                          std::span<uint8_t> packet, uint64_t nowUs) {
  // Besides the current form: the previous one shortly after a switch
  // (packets already on their way), and a sealed pending one before it
  // (the other end switched right after its switching packet, and a later
  // packet of its may overtake that one). A guaranteed message the
  // transport acknowledged is never sent again, so refusing either would
  // lose it for good.
  AEncryptionData* const previous = queue.PreviousWithinGrace(nowUs);
  AEncryptionData* const next = queue.NextPending();
  AEncryptionData* const others[] = {
      previous, next != nullptr && next->Form() == PacketForm::Sealed ? next : nullptr};
  // With no other key to try, the copy of the packet is saved.
  if (others[0] == nullptr && others[1] == nullptr) {
    return CheckWith(queue.Current(), receiver, clientPlayerId, packet);
  }
  // Every try works in place: keep the bytes for the next one.
  const std::vector<uint8_t> received(packet.begin(), packet.end());
  const CheckedPacket first = CheckWith(queue.Current(), receiver, clientPlayerId, packet);
  if (first.result == PacketCheckResult::Accepted) return first;
  for (AEncryptionData* const other : others) {
    if (other == nullptr) continue;
    // The failed try has already rewritten the buffer, so the next key needs the received bytes
    // back.
    std::copy(received.begin(), received.end(), packet.begin());
    const CheckedPacket checked = CheckWith(*other, receiver, clientPlayerId, packet);
    if (checked.result == PacketCheckResult::Accepted) return checked;
  }
  // When every key fails, the current key's result is reported, though the buffer holds what the
  // last try left.
  return first;
}
