#include "network/transport/datagram_crc32.h"

#include <array>

#include "network/transport/datagram.h"

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

constexpr std::array<uint32_t, 256> BuildTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 0x80000000u) != 0 ? (value << 1) ^ kPolynomial : value << 1;
    }
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = BuildTable();

uint32_t Feed(uint32_t r, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) r = kTable[r >> 24] ^ ((r << 8) | bytes[i]);
  return r;
}

}  // namespace

uint32_t DatagramCrc32(const void* data, size_t size) {
  return ~Feed(0xFFFFFFFFu, static_cast<const uint8_t*>(data), size);
}

namespace {

// The checksum of a datagram whose checksum field is read as zero, without
// writing to it.
uint32_t ChecksumWithFieldZero(const uint8_t* datagram, size_t size) {
  static constexpr uint8_t kZero[4] = {};
  uint32_t r = Feed(0xFFFFFFFFu, datagram, kChecksumOffset);
  r = Feed(r, kZero, 4);
  r = Feed(r, datagram + kChecksumOffset + 4, size - kChecksumOffset - 4);
  return ~r;
}

}  // namespace

void StoreDatagramChecksum(uint8_t* datagram, size_t size) {
  if (size < kDatagramHeaderSize) return;
  WriteLe32(datagram + kChecksumOffset, ChecksumWithFieldZero(datagram, size));
}

bool DatagramChecksumMatches(const uint8_t* datagram, size_t size) {
  if (size < kDatagramHeaderSize) return false;
  return ReadLe32(datagram + kChecksumOffset) == ChecksumWithFieldZero(datagram, size);
}
