#include "core/containers/map_string_to_class.h"

#include <cstring>

namespace {

// h * 33 + c over the bytes of [text, text + length), four bytes a step: the
// step's multiplies do not wait on each other, only the sum on the last
// step's. Fold maps each byte first.
template <class Fold>
uint32_t Times33(const unsigned char* text, size_t length, Fold fold) {
  constexpr uint32_t k1 = 33;
  constexpr uint32_t k2 = k1 * 33;
  constexpr uint32_t k3 = k2 * 33;
  constexpr uint32_t k4 = k3 * 33;
  uint32_t hash = 0;
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    hash = hash * k4 + fold(text[i]) * k3 + fold(text[i + 1]) * k2 + fold(text[i + 2]) * k1 +
           fold(text[i + 3]);
  }
  for (; i < length; ++i) hash = hash * k1 + fold(text[i]);
  return hash;
}

}  // namespace

uint32_t HashKeyExact(const char* key, size_t length) {
  return Times33(reinterpret_cast<const unsigned char*>(key), length,
                 [](unsigned char c) -> uint32_t { return c; });
}

uint32_t HashKeyFolded(const char* key, size_t length) {
  return Times33(reinterpret_cast<const unsigned char*>(key), length,
                 [](unsigned char c) -> uint32_t { return c >= 'A' && c <= 'Z' ? c + 32u : c; });
}

uint32_t HashKeyExact(const char* key) {
  return HashKeyExact(key, std::strlen(key));
}

uint32_t HashKeyFolded(const char* key) {
  return HashKeyFolded(key, std::strlen(key));
}
