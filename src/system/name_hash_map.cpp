#include "src/system/name_hash_map.h"

#include <cstring>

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

}  // namespace

// hash * 37 + c per character, four characters a step (the same sum modulo
// 2^32): every name lookup of the material and class tables hashes its key.
uint32_t HashNameNoCase(const char* key) {
  uint32_t hash = 0;
  if (key == nullptr) return hash;
  size_t size = std::strlen(key);
  for (; size >= 4; key += 4, size -= 4) {
    hash = hash * (37u * 37u * 37u * 37u) + LoweredNameChar(key[0]) * (37u * 37u * 37u) +
           LoweredNameChar(key[1]) * (37u * 37u) + LoweredNameChar(key[2]) * 37u +
           LoweredNameChar(key[3]);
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
