/*
 * Wraps libgcrypt's X25519, HMAC-SHA-256 and ChaCha20-Poly1305 in functions that report a library
 * failure as false. The X25519 calls share one multiplication that clamps its own copy of the
 * scalar, and both HKDF steps are built on the HMAC. Sealing and opening start from one helper
 * that sets key, nonce and additional data, then part ways to write a tag or check one. No state
 * survives a call, so the caller must not repeat a nonce under the same key.
 */
#include "network/messages/channel_crypto.h"

#include <gcrypt.h>

#include <algorithm>
#include <memory>

#include "banks/gcrypt_library.h"
#include "core/random/secure_random.h"

namespace {

struct CipherCloser {
  void operator()(gcry_cipher_hd_t handle) const { gcry_cipher_close(handle); }
};
using CipherHandle = std::unique_ptr<gcry_cipher_handle, CipherCloser>;

struct MacCloser {
  void operator()(gcry_mac_hd_t handle) const { gcry_mac_close(handle); }
};
using MacHandle = std::unique_ptr<gcry_mac_handle, MacCloser>;

CipherHandle OpenAead(const AeadKey& key, const AeadNonce& nonce,
                      std::span<const uint8_t> additional) {
  EnsureGcryptInitialized();
  gcry_cipher_hd_t raw = nullptr;
  if (gcry_cipher_open(&raw, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_POLY1305, 0) != 0)
    return nullptr;
  // Owned from here on, so the early return below also closes the handle.
  CipherHandle handle(raw);
  // The order matters: the nonce starts a new message, and the additional data must go in before
  // any text.
  if (gcry_cipher_setkey(raw, key.data(), key.size()) != 0 ||
      gcry_cipher_setiv(raw, nonce.data(), nonce.size()) != 0 ||
      gcry_cipher_authenticate(raw, additional.data(), additional.size()) != 0)
    return nullptr;
  return handle;
}

}  // namespace

void ClampX25519Scalar(X25519Key& scalar) {
  // Clearing the low three bits makes the scalar a multiple of 8, the curve's cofactor. Clamping
  // twice changes nothing, so an already clamped scalar may be passed to X25519.
  scalar[0] &= 248;
  scalar[31] &= 127;
  scalar[31] |= 64;
}

X25519Key GenerateX25519Scalar() {
  X25519Key scalar{};
  for (size_t i = 0; i < scalar.size(); i += 4) {
    const uint32_t word = SecureRandom::NextU32();
    // Low byte first: the word 0x11223344 is stored as 44 33 22 11.
    for (size_t b = 0; b < 4; ++b) scalar[i + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  ClampX25519Scalar(scalar);
  return scalar;
}

bool X25519(const X25519Key& scalar, const X25519Key& point, X25519Key& result) {
  EnsureGcryptInitialized();
  X25519Key clamped = scalar;
  ClampX25519Scalar(clamped);
  const gpg_error_t error =
      gcry_ecc_mul_point(GCRY_ECC_CURVE25519, result.data(), clamped.data(), point.data());
  std::fill(clamped.begin(), clamped.end(), uint8_t{0});
  return error == 0;
}

bool X25519PublicKey(const X25519Key& scalar, X25519Key& publicKey) {
  X25519Key basePoint{};
  basePoint[0] = 9;
  return X25519(scalar, basePoint, publicKey);
}

bool X25519SharedSecret(const X25519Key& scalar, const X25519Key& peerPublic, X25519Key& secret) {
  if (!X25519(scalar, peerPublic, secret)) return false;
  // The OR stays zero only when every byte is zero, and the loop has no early exit that would
  // depend on the secret's content.
  uint8_t any = 0;
  for (const uint8_t byte : secret) any |= byte;
  return any != 0;
}

bool HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data,
                std::array<uint8_t, kSha256Size>& mac) {
  EnsureGcryptInitialized();
  gcry_mac_hd_t raw = nullptr;
  if (gcry_mac_open(&raw, GCRY_MAC_HMAC_SHA256, 0, nullptr) != 0) return false;
  const MacHandle handle(raw);
  // An empty key is valid for HMAC; the library wants a non-null pointer.
  static const uint8_t kNoKey = 0;
  if (gcry_mac_setkey(raw, key.empty() ? &kNoKey : key.data(), key.size()) != 0) return false;
  if (gcry_mac_write(raw, data.data(), data.size()) != 0) return false;
  // Goes in as the buffer's size and comes back as the bytes written; anything but the full 32
  // counts as failure.
  size_t length = mac.size();
  return gcry_mac_read(raw, mac.data(), &length) == 0 && length == mac.size();
}

bool HkdfSha256Extract(std::span<const uint8_t> salt, std::span<const uint8_t> inputKey,
                       std::array<uint8_t, kSha256Size>& prk) {
  // A missing salt is a string of zero bytes as long as the hash.
  static const std::array<uint8_t, kSha256Size> kZeroSalt{};
  return HmacSha256(salt.empty() ? std::span<const uint8_t>(kZeroSalt) : salt, inputKey, prk);
}

bool HkdfSha256Expand(std::span<const uint8_t> prk, std::span<const uint8_t> info,
                      std::span<uint8_t> output) {
  // The block counter is one byte and starts at 1, so 255 blocks of 32 bytes (8160) is the most it
  // can number.
  if (output.size() > 255 * kSha256Size) return false;
  std::array<uint8_t, kSha256Size> block{};
  std::vector<uint8_t> input;
  input.reserve(kSha256Size + info.size() + 1);
  size_t written = 0;
  for (uint8_t counter = 1; written < output.size(); ++counter) {
    input.clear();
    // Each block hashes the one before it, except the first, which has none: block 2 is the HMAC
    // of block 1, the context text and the byte 2.
    if (counter > 1) input.insert(input.end(), block.begin(), block.end());
    input.insert(input.end(), info.begin(), info.end());
    input.push_back(counter);
    if (!HmacSha256(prk, input, block)) return false;
    // The last block may be cut: 40 bytes of output take 32 from the first block and 8 from the
    // second.
    const size_t take = std::min(block.size(), output.size() - written);
    std::copy_n(block.begin(), take, output.begin() + static_cast<std::ptrdiff_t>(written));
    written += take;
  }
  std::fill(block.begin(), block.end(), uint8_t{0});
  return true;
}

bool AeadSeal(const AeadKey& key, const AeadNonce& nonce, std::span<const uint8_t> additional,
              std::span<uint8_t> text, AeadTag& tag) {
  const CipherHandle handle = OpenAead(key, nonce, additional);
  if (handle == nullptr) return false;
  // The whole text goes through in one call, so that call is announced as the last one.
  if (gcry_cipher_final(handle.get()) != 0) return false;
  // A null input of length zero makes libgcrypt work in place. Empty text skips the call, and the
  // tag then covers the additional data alone.
  if (!text.empty() && gcry_cipher_encrypt(handle.get(), text.data(), text.size(), nullptr, 0) != 0)
    return false;
  return gcry_cipher_gettag(handle.get(), tag.data(), tag.size()) == 0;
}

bool AeadOpen(const AeadKey& key, const AeadNonce& nonce, std::span<const uint8_t> additional,
              std::span<uint8_t> text, const AeadTag& tag) {
  const CipherHandle handle = OpenAead(key, nonce, additional);
  if (handle == nullptr) return false;
  if (gcry_cipher_final(handle.get()) != 0) return false;
  if (!text.empty() && gcry_cipher_decrypt(handle.get(), text.data(), text.size(), nullptr, 0) != 0)
    return false;
  // The tag can only be checked after the text has been overwritten, so a caller that wants to try
  // another key needs its own copy of the ciphertext.
  return gcry_cipher_checktag(handle.get(), tag.data(), tag.size()) == 0;
}
