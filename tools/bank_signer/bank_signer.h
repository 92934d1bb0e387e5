#pragma once
// Signs data banks: reads an RSA private key (a libgcrypt S-expression, lines
// starting with '#' skipped) and writes, beside a bank, the version-2
// signature file "<bank file>.<key name>.kvsign" that the server's checks
// test, and the key file "<key name>.kvkey" of the public half.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bank_signer {

class SigningKey {
 public:
  // Null with a message when the text holds no RSA private key.
  static std::unique_ptr<SigningKey> FromText(const std::string& text, std::string* error);
  static std::unique_ptr<SigningKey> FromFile(const std::string& path, std::string* error);
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  // The public-key blob: 16 header bytes, the exponent, the modulus (both
  // little-endian).
  const std::vector<uint8_t>& PublicBlob() const { return blob_; }
  // The PKCS#1 v1.5 signature of a SHA-1 digest, little-endian, as long as
  // the modulus; empty on failure.
  std::vector<uint8_t> Sign(const std::vector<uint8_t>& digest) const;

 private:
  SigningKey() = default;

  void* keyPair_ = nullptr;  // gcry_sexp_t
  std::vector<uint8_t> blob_;
};

// The bytes of a key file.
std::string KeyFileBytes(const std::string& name, const std::vector<uint8_t>& blob);

// Signs the bank file ("<folder>/<name>.pbo", any path the file layer
// resolves) with the key under the name: signature 1 over the stored hash,
// 2 over the stored hash with the names and the prefix, 3 over the content
// hash with the names and the prefix. The prefix is the bank's own prefix
// property, so only banks that carry one get signatures the server accepts.
bool SignBank(const std::string& bankPath, const SigningKey& key, const std::string& keyName,
              std::string* error);

}  // namespace bank_signer
