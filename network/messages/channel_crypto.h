#pragma once
// The primitives of the channel protection, over libgcrypt: X25519 key
// agreement (RFC 7748), HKDF-SHA-256 (RFC 5869) and the ChaCha20-Poly1305
// AEAD (RFC 8439).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr size_t kX25519KeySize = 32;
inline constexpr size_t kAeadKeySize = 32;
inline constexpr size_t kAeadNonceSize = 12;
inline constexpr size_t kAeadTagSize = 16;
inline constexpr size_t kSha256Size = 32;

using X25519Key = std::array<uint8_t, kX25519KeySize>;
using AeadKey = std::array<uint8_t, kAeadKeySize>;
using AeadNonce = std::array<uint8_t, kAeadNonceSize>;
using AeadTag = std::array<uint8_t, kAeadTagSize>;

// Clears the low three bits and the top bit and sets bit 254 (RFC 7748 §5).
void ClampX25519Scalar(X25519Key& scalar);

// A fresh private scalar from the system's secure random source, clamped.
X25519Key GenerateX25519Scalar();

// scalar × point on Curve25519 (the scalar is clamped first); false when the
// library refuses.
bool X25519(const X25519Key& scalar, const X25519Key& point, X25519Key& result);

// scalar × the base point u = 9.
bool X25519PublicKey(const X25519Key& scalar, X25519Key& publicKey);

// The shared secret with a peer's public key; false for a refused point and
// for a low-order point, whose secret is all zero.
bool X25519SharedSecret(const X25519Key& scalar, const X25519Key& peerPublic, X25519Key& secret);

bool HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data,
                std::array<uint8_t, kSha256Size>& mac);

// HKDF-Extract: the pseudo-random key from a salt and the input key material.
bool HkdfSha256Extract(std::span<const uint8_t> salt, std::span<const uint8_t> inputKey,
                       std::array<uint8_t, kSha256Size>& prk);

// HKDF-Expand: `output.size()` bytes (at most 255 × 32) from the
// pseudo-random key and the context text.
bool HkdfSha256Expand(std::span<const uint8_t> prk, std::span<const uint8_t> info,
                      std::span<uint8_t> output);

// Encrypts `text` in place and writes its tag; the additional data is
// authenticated, not encrypted.
bool AeadSeal(const AeadKey& key, const AeadNonce& nonce, std::span<const uint8_t> additional,
              std::span<uint8_t> text, AeadTag& tag);

// Decrypts `text` in place; false when the tag does not match (the text is
// then garbage and must not be used).
bool AeadOpen(const AeadKey& key, const AeadNonce& nonce, std::span<const uint8_t> additional,
              std::span<uint8_t> text, const AeadTag& tag);
