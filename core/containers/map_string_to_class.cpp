#include "core/containers/map_string_to_class.h"

uint32_t HashKeyExact(const char* key) {
  uint32_t hash = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c != 0; ++c) hash = hash * 33 + *c;
  return hash;
}

uint32_t HashKeyFolded(const char* key) {
  uint32_t hash = 0;
  for (const char* c = key; *c != 0; ++c) hash = hash * 33 + static_cast<unsigned char>(FoldAsciiCase(*c));
  return hash;
}
