#include "network/transport/net_random.h"

#include <cstring>

#include "core/random/secure_random.h"

void NetRandom::Fill(void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const uint32_t word = NextU32();
    const size_t count = size < 4 ? size : 4;
    std::memcpy(bytes, &word, count);
    bytes += count;
    size -= count;
  }
}

uint32_t SecureNetRandom::NextU32() {
  return SecureRandom::NextU32();
}
