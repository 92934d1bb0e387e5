#include "network/transport/datagram_crc32.h"

#include <array>
#include <cstring>

#include "network/transport/datagram.h"

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// Eight tables for slicing by 8 bytes: table 0 is the byte table of the
// register, table k advances a byte through k more zero bytes.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables BuildTables() {
  Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 0x80000000u) != 0 ? (value << 1) ^ kPolynomial : value << 1;
    }
    tables[0][i] = value;
  }
  for (size_t k = 1; k < 8; ++k) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t previous = tables[k - 1][i];
      tables[k][i] = (previous << 8) ^ tables[0][previous >> 24];
    }
  }
  return tables;
}

constexpr Tables kTables = BuildTables();

// The register as the checksum defines it: each byte shifted in at the low
// end. Used only for inputs shorter than 4 bytes.
uint32_t FeedShiftIn(uint32_t r, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) r = kTables[0][r >> 24] ^ ((r << 8) | bytes[i]);
  return r;
}

// The same register over a message m of at least 4 bytes equals a
// conventional MSB-first CRC of m without its last 4 bytes, started from
// 0xC704DD7B (0xFFFFFFFF run back through four zero bytes), with those last
// 4 bytes XORed in as a big-endian word. The conventional form can take 8
// bytes per step.
constexpr uint32_t kConventionalStart = 0xC704DD7B;

uint32_t BigEndianWord(const uint8_t* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return __builtin_bswap32(word);
}

uint32_t Conventional(uint32_t c, const uint8_t* bytes, size_t size) {
  while (size >= 8) {
    c ^= BigEndianWord(bytes);
    c = kTables[7][c >> 24] ^ kTables[6][(c >> 16) & 0xFF] ^ kTables[5][(c >> 8) & 0xFF] ^
        kTables[4][c & 0xFF] ^ kTables[3][bytes[4]] ^ kTables[2][bytes[5]] ^ kTables[1][bytes[6]] ^
        kTables[0][bytes[7]];
    bytes += 8;
    size -= 8;
  }
  // Datagrams are mostly a few dozen bytes: the tail is a good part of the
  // work, so four of its bytes go in one step too.
  if (size >= 4) {
    c ^= BigEndianWord(bytes);
    c = kTables[3][c >> 24] ^ kTables[2][(c >> 16) & 0xFF] ^ kTables[1][(c >> 8) & 0xFF] ^
        kTables[0][c & 0xFF];
    bytes += 4;
    size -= 4;
  }
  for (size_t i = 0; i < size; ++i) c = kTables[0][(c >> 24) ^ bytes[i]] ^ (c << 8);
  return c;
}

}  // namespace

uint32_t DatagramCrc32(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size < 4) return ~FeedShiftIn(0xFFFFFFFFu, bytes, size);
  return ~(Conventional(kConventionalStart, bytes, size - 4) ^ BigEndianWord(bytes + size - 4));
}

namespace {

// The checksum of a datagram (at least a header) whose checksum field is read
// as zero, without writing to it.
uint32_t ChecksumWithFieldZero(const uint8_t* datagram, size_t size) {
  static_assert(kChecksumOffset + 4 <= 8);
  // The first eight bytes, the field among them, go in as one step from a
  // copy with the field cleared; the rest is read in place.
  uint8_t head[8];
  std::memcpy(head, datagram, sizeof head);
  std::memset(head + kChecksumOffset, 0, 4);
  const uint32_t c = Conventional(kConventionalStart, head, sizeof head);
  return ~(Conventional(c, datagram + sizeof head, size - sizeof head - 4) ^
           BigEndianWord(datagram + size - 4));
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
