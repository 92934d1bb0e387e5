#include "core/name_hash_crc.h"

#include <array>
#include <cstring>

#include "platform/ascii_case.h"

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;
constexpr uint64_t kPolynomial64 = 0x42F0E1EBA9EA3693ull;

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

constexpr std::array<uint64_t, 256> BuildTable64() {
  std::array<uint64_t, 256> table{};
  for (uint64_t i = 0; i < 256; ++i) {
    uint64_t value = i << 56;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 0x8000000000000000ull) != 0 ? (value << 1) ^ kPolynomial64 : value << 1;
    }
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint64_t, 256> kTable64 = BuildTable64();
static_assert(kTable64[1] == kPolynomial64 && kTable64[2] == 0x85E1C3D753D46D26ull);

// Slicing by 8 for the 64-bit register, as for the 32-bit one: table k
// advances a byte through k more zero bytes.
using Tables64 = std::array<std::array<uint64_t, 256>, 8>;

constexpr Tables64 BuildTables64() {
  Tables64 tables{};
  tables[0] = kTable64;
  for (size_t k = 1; k < 8; ++k) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint64_t previous = tables[k - 1][i];
      tables[k][i] = (previous << 8) ^ kTable64[previous >> 56];
    }
  }
  return tables;
}

constexpr Tables64 kTables64 = BuildTables64();

uint32_t BigEndianWord(const unsigned char* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return __builtin_bswap32(word);
}

// The conventional MSB-first CRC step, eight and four bytes at a time.
uint32_t Conventional(uint32_t c, const unsigned char* bytes, size_t size) {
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

// The shift-in register from r over a message m of at least 4 bytes equals
// the conventional CRC of four zero bytes and then m without its last 4
// bytes, started from r, with those last 4 bytes XORed in as a big-endian
// word. The conventional form takes 8 bytes per step.
uint32_t NameHashUpdate(uint32_t value, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (size == 0 || reinterpret_cast<uintptr_t>(bytes) + size < reinterpret_cast<uintptr_t>(bytes))
    return value;
  if (size < 4) {
    for (size_t i = 0; i < size; ++i) value = kTables[0][value >> 24] ^ ((value << 8) | bytes[i]);
    return value;
  }
  static constexpr unsigned char kZeros[4] = {0, 0, 0, 0};
  const uint32_t c = Conventional(value, kZeros, sizeof kZeros);
  return Conventional(c, bytes, size - 4) ^ BigEndianWord(bytes + size - 4);
}

uint32_t DatagramCrc32(const void* data, size_t size) {
  if (data == nullptr) return 0;
  return ~NameHashUpdate(kNameHashStart, data, size);
}

uint32_t CalcNameHash(const char* text) {
  if (text == nullptr) return 0;
  return DatagramCrc32(text, std::strlen(text));
}

// Resource names are hashed whenever one is made: eight bytes a step.
uint64_t NameHash64(const char* text) {
  if (text == nullptr) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t size = std::strlen(text);
  uint64_t r = ~0ull;
  for (; size >= 8; bytes += 8, size -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const uint64_t x = r ^ __builtin_bswap64(platform::UpperAscii8(word));
    r = kTables64[7][x >> 56] ^ kTables64[6][(x >> 48) & 0xFF] ^ kTables64[5][(x >> 40) & 0xFF] ^
        kTables64[4][(x >> 32) & 0xFF] ^ kTables64[3][(x >> 24) & 0xFF] ^
        kTables64[2][(x >> 16) & 0xFF] ^ kTables64[1][(x >> 8) & 0xFF] ^ kTables64[0][x & 0xFF];
  }
  for (; size > 0; ++bytes, --size) {
    const unsigned char folded = *bytes >= 'a' && *bytes <= 'z' ? (*bytes & 0xDF) : *bytes;
    r = kTable64[(r >> 56) ^ folded] ^ (r << 8);
  }
  return ~r;
}
