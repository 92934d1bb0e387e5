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

uint32_t HashNameNoCase(const char* key) {
  uint32_t hash = 0;
  if (key == nullptr) return hash;
  for (; *key != '\0'; ++key) {
    const auto c = static_cast<signed char>(*key);
    const int lowered = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    hash = hash * 37u + static_cast<uint32_t>(lowered);
  }
  return hash;
}

NameProbe HashNameNoCase(const char* key, uint32_t tableSize) {
  const uint32_t hash = HashNameNoCase(key);
  if (tableSize == 0) return {0, 0};
  return {hash % tableSize, (2 * hash + 1) % tableSize};
}

}  // namespace zrn
