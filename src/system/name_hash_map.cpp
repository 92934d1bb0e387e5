#include "src/system/name_hash_map.h"

#include <cstring>

namespace zrn {

namespace {

uint32_t Signed(char c) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
}

}  // namespace

uint32_t NameHash(const char* key) {
  // The length first (a vectorised scan), then four characters per step with
  // no terminator test between them.
  return key == nullptr ? 0 : NameHashN(key, static_cast<uint32_t>(std::strlen(key)));
}

// Four characters per step, expanded so that the multiplies do not wait on
// each other: h * 37^4 + c0 * 37^3 + c1 * 37^2 + c2 * 37 + c3.
uint32_t NameHashN(const char* text, uint32_t length) {
  uint32_t hash = 0;
  uint32_t i = 0;
  for (; i + 4 <= length; i += 4) {
    hash = hash * (37u * 37u * 37u * 37u) + Signed(text[i]) * (37u * 37u * 37u) +
           Signed(text[i + 1]) * (37u * 37u) + Signed(text[i + 2]) * 37u + Signed(text[i + 3]);
  }
  for (; i < length; ++i) hash = hash * 37 + Signed(text[i]);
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
