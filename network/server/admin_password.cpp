/*
 * Compares two texts by their SHA-256 digests, so the loop covers 32 bytes whatever the lengths of
 * the texts.
 */
#include "network/server/admin_password.h"

#include <gcrypt.h>

#include <array>
#include <cstdint>

namespace {

constexpr size_t kDigestSize = 32;
using Digest = std::array<uint8_t, kDigestSize>;

Digest Sha256(std::string_view text) {
  Digest digest{};
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), text.data(), text.size());
  return digest;
}

}  // namespace

bool AdminPasswordMatches(std::string_view given, std::string_view configured) {
  const Digest expected = Sha256(configured);
  const Digest offered = Sha256(given);
  uint8_t difference = 0;
  // The OR gathers differing bits without an early exit, so the result is 0 only when all the
  // bytes agree.
  for (size_t i = 0; i < kDigestSize; ++i) difference |= expected[i] ^ offered[i];
  // The empty case is decided after the same work as any other.
  return difference == 0 && !configured.empty();
}
