/*
 * Fills a buffer from getrandom, which may deliver fewer bytes than asked or be interrupted, hence
 * the loop.
 */
#include "platform/secure_random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace platform {

bool FillSecureRandomBytes(void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t got = ::getrandom(bytes, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace platform
