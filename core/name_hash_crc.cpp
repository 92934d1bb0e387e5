#include "core/name_hash_crc.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeNameHashTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 0x80000000u) != 0 ? (value << 1) ^ 0x04C11DB7u : value << 1;
    }
    table[i] = value;
  }
  return table;
}

// Built at compile time: a crash handler cannot build a table lazily.
constexpr std::array<uint32_t, 256> kNameHashTable = MakeNameHashTable();

}  // namespace

uint32_t NameHashUpdate(uint32_t value, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) value = kNameHashTable[value >> 24] ^ ((value << 8) | bytes[i]);
  return value;
}
