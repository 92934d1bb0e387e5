#include "network/transport/datagram.h"

uint16_t ReadLe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t ReadLe32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint64_t ReadLe64(const uint8_t* bytes) {
  return static_cast<uint64_t>(ReadLe32(bytes)) | static_cast<uint64_t>(ReadLe32(bytes + 4)) << 32;
}

void WriteLe16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

void WriteLe32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void WriteLe64(uint8_t* bytes, uint64_t value) {
  WriteLe32(bytes, static_cast<uint32_t>(value));
  WriteLe32(bytes + 4, static_cast<uint32_t>(value >> 32));
}

uint64_t ClampAckBits(uint32_t ackBase, uint64_t bits, int width) {
  if (width < 64) bits &= (uint64_t{1} << width) - 1;
  // Bit k stands for ackBase - k; from bit ackBase on they would stand for
  // serial 0, never sent, or for serials before the channel's first.
  if (ackBase < 64) bits &= (uint64_t{1} << ackBase) - 1;
  return bits;
}

void DatagramHeader::Encode(uint8_t* out) const {
  WriteLe16(out + kLengthOffset, length);
  WriteLe16(out + kFlagsOffset, flags);
  WriteLe32(out + kChecksumOffset, checksum);
  WriteLe32(out + kSerialOffset, serial);
  WriteLe32(out + kAckBaseOffset, ackBase);
  if (HasExtraField()) {
    WriteLe32(out + kAckBitsOffset, static_cast<uint32_t>(ackBits));
    WriteLe32(out + kExtraOffset, extra);
  } else {
    WriteLe64(out + kAckBitsOffset, ackBits);
  }
}

DatagramHeader DatagramHeader::Decode(const uint8_t* bytes) {
  DatagramHeader header;
  header.length = ReadLe16(bytes + kLengthOffset);
  header.flags = ReadLe16(bytes + kFlagsOffset);
  header.checksum = ReadLe32(bytes + kChecksumOffset);
  header.serial = ReadLe32(bytes + kSerialOffset);
  header.ackBase = ReadLe32(bytes + kAckBaseOffset);
  if (header.HasExtraField()) {
    header.ackBits = ReadLe32(bytes + kAckBitsOffset);
    header.extra = ReadLe32(bytes + kExtraOffset);
  } else {
    header.ackBits = ReadLe64(bytes + kAckBitsOffset);
  }
  return header;
}

bool IsTransportDatagram(const uint8_t* bytes, size_t size) {
  return size >= kDatagramHeaderSize && ReadLe16(bytes + kLengthOffset) == size;
}

std::optional<ExtendedAck> ParseExtendedAck(const uint8_t* body, size_t size) {
  if (size < kExtendedAckMinBody || ReadLe32(body) != kExtendedAckMagic) return std::nullopt;
  ExtendedAck ack;
  ack.bandwidthReport = ReadLe32(body + 4);
  ack.high = ReadLe32(body + 8);
  ack.low = ReadLe32(body + 12);
  // 64-bit serial arithmetic: a word near the top of the range must not wrap
  // round to pass the high-serial test.
  for (size_t offset = 16, j = 0; offset + 4 <= size; offset += 4, ++j) {
    const uint64_t first = uint64_t{ack.low} + 32u * j;
    if (first + 31u > ack.high) break;
    ack.words.push_back(ReadLe32(body + offset));
  }
  return ack;
}

std::vector<uint8_t> EncodeExtendedAck(const ExtendedAck& ack) {
  std::vector<uint8_t> body(16 + 4 * ack.words.size());
  WriteLe32(body.data(), kExtendedAckMagic);
  WriteLe32(body.data() + 4, ack.bandwidthReport);
  WriteLe32(body.data() + 8, ack.high);
  WriteLe32(body.data() + 12, ack.low);
  for (size_t j = 0; j < ack.words.size(); ++j) WriteLe32(body.data() + 16 + 4 * j, ack.words[j]);
  return body;
}
