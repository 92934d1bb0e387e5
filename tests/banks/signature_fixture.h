#pragma once
// Test-only RSA keys and the files that carry them. Every key here is made by
// libgcrypt in the test process itself (once per process and kind); none is
// fit for anything but tests.

#include <cstdint>
#include <string>
#include <vector>

#include "banks/bank_signature.h"

namespace vorn::test {

using Bytes = std::vector<uint8_t>;

class TestSigningKey {
 public:
  // A fresh key pair with the modulus size and public exponent.
  TestSigningKey(unsigned bits, unsigned long exponent);
  ~TestSigningKey();
  TestSigningKey(const TestSigningKey&) = delete;
  TestSigningKey& operator=(const TestSigningKey&) = delete;

  // Shared keys, made on first use: 1,024 bits with exponent 65,537, a second
  // such key, one with exponent 3, and a 512-bit key that checks refuse.
  static const TestSigningKey& Main();
  static const TestSigningKey& Other();
  static const TestSigningKey& SmallExponent();
  static const TestSigningKey& Short();

  // The public-key blob: 16 header bytes, the exponent, the modulus (both
  // little-endian).
  const Bytes& Blob() const { return blob_; }
  SignatureKey Key(const char* name) const;
  // The PKCS#1 v1.5 signature of a SHA-1 digest, little-endian, as long as
  // the modulus.
  Bytes Sign(const Bytes& digest) const;
  // The plain RSA signature of a number (big-endian, below the modulus): the
  // number raised to the private exponent, little-endian.
  Bytes SignRaw(const Bytes& valueBigEndian) const;

 private:
  // Takes and releases a "sig-val" expression.
  Bytes SignatureBytes(void* signatureSexp) const;

  void* keyPair_ = nullptr;  // gcry_sexp_t
  Bytes blob_;
};

// The blob of a public key given by its numbers (big-endian modulus).
Bytes KeyBlob(const Bytes& modulusBigEndian, uint32_t exponent);
// The modulus of a blob, big-endian.
Bytes BlobModulus(const Bytes& blob);

// libgcrypt's own verdict on a little-endian signature of a SHA-1 digest
// under the blob's key (PKCS#1 v1.5).
bool GcryptVerifies(const Bytes& blob, const Bytes& signature, const Bytes& digest);

// The SHA-1 of bytes.
Bytes Sha1Of(const std::string& bytes);

AutoArray<uint8_t> ToArray(const Bytes& bytes);
Bytes ToBytes(const AutoArray<uint8_t>& bytes);

// The bytes of a key file, and of signature files: version 1 ends after
// signature 1; with withVersion the version and signatures 2 and 3 follow.
std::string KeyFileBytes(const std::string& name, const Bytes& key);
std::string SignatureFileBytes(const std::string& name, const Bytes& key, const Bytes& signature1,
                               bool withVersion = false, int32_t version = 2,
                               const Bytes& signature2 = {}, const Bytes& signature3 = {});

}  // namespace vorn::test
