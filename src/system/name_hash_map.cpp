#include "src/system/name_hash_map.h"

#include <cstring>

#include "platform/ascii_case.h"

namespace zrn {

bool AsciiCaseNameCompare::Equal(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a);
    unsigned char y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

}  // namespace zrn

namespace zrn {

namespace {

uint32_t LoweredNameChar(char ch) {
  const auto c = static_cast<signed char>(ch);
  const int lowered = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
  return static_cast<uint32_t>(lowered);
}

// The lowered byte at a position of the word as the signed character it is.
uint32_t WordNameChar(uint64_t word, unsigned at) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(word >> (8 * at))));
}

constexpr uint32_t Power37(unsigned exponent) {
  uint32_t value = 1;
  for (unsigned i = 0; i < exponent; ++i) value *= 37u;
  return value;
}

}  // namespace

// hash * 37 + c per character, eight characters a step (the same sum modulo
// 2^32): every name lookup of the material and class tables hashes its key.
uint32_t HashNameNoCase(const char* key) {
  uint32_t hash = 0;
  if (key == nullptr) return hash;
  size_t size = std::strlen(key);
  for (; size >= 8; key += 8, size -= 8) {
    uint64_t word = 0;
    std::memcpy(&word, key, sizeof word);
    word = platform::LowerAscii8(word);
    hash = hash * Power37(8) + WordNameChar(word, 0) * Power37(7) +
           WordNameChar(word, 1) * Power37(6) + WordNameChar(word, 2) * Power37(5) +
           WordNameChar(word, 3) * Power37(4) + WordNameChar(word, 4) * Power37(3) +
           WordNameChar(word, 5) * Power37(2) + WordNameChar(word, 6) * 37u + WordNameChar(word, 7);
  }
  for (; size > 0; ++key, --size) hash = hash * 37u + LoweredNameChar(*key);
  return hash;
}

NameProbe HashNameNoCase(const char* key, uint32_t tableSize) {
  const uint32_t hash = HashNameNoCase(key);
  if (tableSize == 0) return {0, 0};
  return {hash % tableSize, (2 * hash + 1) % tableSize};
}

}  // namespace zrn
