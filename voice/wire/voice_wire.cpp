/*
 * Turns the voice message header, the packet header and the recipient entries into bytes and back,
 * at fixed offsets and one byte at a time, so neither alignment nor the host's byte order matters.
 * The readers and writers mirror each other, so a changed offset has to change in both. The
 * writers and ReadRecipient take no size: the caller provides the room.
 */
#include "voice/wire/voice_wire.h"

namespace voice_wire {

uint16_t ReadLe16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t ReadLe32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void WriteLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void WriteLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool ReadMessageHeader(const uint8_t* data, size_t size, MessageHeader& header) {
  if (data == nullptr || size < kMessageHeaderSize || ReadLe32(data) != kMagic) return false;
  header.endpointId = ReadLe32(data + 4);
  header.kind = data[8];
  header.bodyLength = ReadLe16(data + 9);
  // The subtraction can't wrap, since size was checked above. Bytes after the body are accepted:
  // 20 bytes allow a body of up to 9. On a false answer here the header is already filled.
  return header.bodyLength <= size - kMessageHeaderSize;
}

void WriteMessageHeader(uint8_t* out, const MessageHeader& header) {
  WriteLe32(out, kMagic);
  WriteLe32(out + 4, header.endpointId);
  out[8] = header.kind;
  WriteLe16(out + 9, header.bodyLength);
}

bool ReadPacketHeader(const uint8_t* data, size_t size, PacketHeader& header) {
  if (size < kPacketHeaderSize) return false;
  header.speakerId = ReadLe32(data);
  header.mode = data[4];
  // Two 32-bit halves, the low one first.
  header.startSample = uint64_t{ReadLe32(data + 5)} | uint64_t{ReadLe32(data + 9)} << 32;
  header.sampleCount = ReadLe16(data + 13);
  header.bodyLength = ReadLe16(data + 15);
  return true;
}

void WritePacketHeader(uint8_t* out, const PacketHeader& header) {
  WriteLe32(out, header.speakerId);
  out[4] = header.mode;
  WriteLe32(out + 5, static_cast<uint32_t>(header.startSample));
  WriteLe32(out + 9, static_cast<uint32_t>(header.startSample >> 32));
  WriteLe16(out + 13, header.sampleCount);
  WriteLe16(out + 15, header.bodyLength);
}

Recipient ReadRecipient(const uint8_t* data) { return Recipient{ReadLe32(data), data[4]}; }

void WriteRecipient(uint8_t* out, const Recipient& recipient) {
  WriteLe32(out, recipient.playerId);
  out[4] = recipient.flags;
  out[5] = out[6] = out[7] = 0;
}

// The swap is its own inverse, which is why ChannelOfModeKind can call it for the way back.
uint8_t ModeKindOfChannel(uint8_t channel) {
  if (channel == 0) return 5;
  if (channel == 5) return 0;
  return channel;
}

uint8_t ChannelOfModeKind(uint8_t kind) { return ModeKindOfChannel(kind); }

}  // namespace voice_wire
