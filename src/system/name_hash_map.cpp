#include "src/system/name_hash_map.h"

namespace zrn {

uint32_t NameHash(const char* key) {
  uint32_t hash = 0;
  if (key == nullptr) return hash;
  for (const char* c = key; *c != 0; ++c) {
    hash = hash * 37 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
  }
  return hash;
}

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
