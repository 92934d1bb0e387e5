#include "tools/bank_signer/bank_signer.h"

#include <gcrypt.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "banks/bank.h"
#include "banks/bank_hashes.h"
#include "banks/gcrypt_library.h"

namespace bank_signer {

namespace {

constexpr int32_t kSignatureVersion = 2;

gcry_sexp_t Sexp(void* p) {
  return static_cast<gcry_sexp_t>(p);
}

std::vector<uint8_t> MpiBigEndian(gcry_mpi_t value) {
  size_t length = 0;
  gcry_mpi_print(GCRYMPI_FMT_USG, nullptr, 0, &length, value);
  std::vector<uint8_t> bytes(length);
  gcry_mpi_print(GCRYMPI_FMT_USG, bytes.data(), bytes.size(), &length, value);
  bytes.resize(length);
  return bytes;
}

void PutInt32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutByteArray(std::string& out, const std::vector<uint8_t>& bytes) {
  PutInt32(out, static_cast<uint32_t>(bytes.size()));
  out.append(bytes.begin(), bytes.end());
}

std::vector<uint8_t> ToVector(const AutoArray<uint8_t>& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

}  // namespace

std::unique_ptr<SigningKey> SigningKey::FromText(const std::string& text, std::string* error) {
  EnsureGcryptInitialized();
  std::istringstream lines(text);
  std::string expression;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '#') continue;
    expression += line;
    expression += '\n';
  }
  gcry_sexp_t parsed = nullptr;
  if (gcry_sexp_sscan(&parsed, nullptr, expression.data(), expression.size()) != 0) {
    Fail(error, "the key is no S-expression");
    return nullptr;
  }
  gcry_sexp_t privateKey = gcry_sexp_find_token(parsed, "private-key", 0);
  gcry_sexp_release(parsed);
  gcry_mpi_t n = nullptr;
  gcry_mpi_t e = nullptr;
  if (privateKey == nullptr ||
      gcry_sexp_extract_param(privateKey, "rsa", "ne", &n, &e, nullptr) != 0 ||
      gcry_pk_testkey(privateKey) != 0) {
    gcry_sexp_release(privateKey);
    Fail(error, "the key is no RSA private key");
    return nullptr;
  }
  std::unique_ptr<SigningKey> key(new SigningKey());
  key->keyPair_ = privateKey;

  const std::vector<uint8_t> modulus = MpiBigEndian(n);
  uint32_t exponent = 0;
  for (uint8_t byte : MpiBigEndian(e)) exponent = exponent << 8 | byte;
  gcry_mpi_release(n);
  gcry_mpi_release(e);
  // A public-key blob header: blob type and version, the signature key
  // algorithm, the "RSA1" magic and the bit length.
  key->blob_ = {0x06, 0x02, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 'R', 'S', 'A', '1'};
  const uint32_t bits = static_cast<uint32_t>(modulus.size() * 8);
  for (int i = 0; i < 4; ++i) key->blob_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  for (int i = 0; i < 4; ++i) key->blob_.push_back(static_cast<uint8_t>(exponent >> (8 * i)));
  key->blob_.insert(key->blob_.end(), modulus.rbegin(), modulus.rend());
  return key;
}

std::unique_ptr<SigningKey> SigningKey::FromFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(error, "cannot read " + path);
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return FromText(text.str(), error);
}

SigningKey::~SigningKey() {
  gcry_sexp_release(Sexp(keyPair_));
}

std::vector<uint8_t> SigningKey::Sign(const std::vector<uint8_t>& digest) const {
  gcry_sexp_t data = nullptr;
  if (gcry_sexp_build(&data, nullptr, "(data (flags pkcs1) (hash sha1 %b))",
                      static_cast<int>(digest.size()), digest.data()) != 0) {
    return {};
  }
  gcry_sexp_t signature = nullptr;
  const bool signedOk = gcry_pk_sign(&signature, data, Sexp(keyPair_)) == 0;
  gcry_sexp_release(data);
  if (!signedOk) return {};
  gcry_mpi_t s = nullptr;
  gcry_sexp_extract_param(signature, "sig-val!rsa", "s", &s, nullptr);
  gcry_sexp_release(signature);
  if (s == nullptr) return {};
  std::vector<uint8_t> bytes = MpiBigEndian(s);
  gcry_mpi_release(s);
  const size_t modulusLength = blob_.size() - 20;
  bytes.insert(bytes.begin(), modulusLength - std::min(modulusLength, bytes.size()), 0);
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

std::string KeyFileBytes(const std::string& name, const std::vector<uint8_t>& blob) {
  std::string out = name;
  out.push_back('\0');
  PutByteArray(out, blob);
  return out;
}

bool SignBank(const std::string& bankPath, const SigningKey& key, const std::string& keyName,
              std::string* error) {
  const std::string suffix = ".pbo";
  if (bankPath.size() <= suffix.size() ||
      bankPath.compare(bankPath.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return Fail(error, bankPath + " is no .pbo file");
  }
  const Ref<QFBank> bank = new QFBank();
  const std::string base = bankPath.substr(0, bankPath.size() - suffix.size());
  if (!bank->OpenBankFile(base.c_str(), nullptr, nullptr) || !bank->LoadHeaders()) {
    return Fail(error, "cannot open " + bankPath);
  }
  if (bank->GetPrefix().IsEmpty()) return Fail(error, bankPath + " has no prefix property");

  AutoArray<uint8_t> stored;
  AutoArray<uint8_t> names;
  AutoArray<uint8_t> content;
  if (!bank->GetSignatureHash(stored, kBankHashStored, 0)) {
    return Fail(error, bankPath + " stores no hash (write it with --trailer)");
  }
  if (!bank->GetSignatureHash(names, kBankHashSigned, 0) ||
      !bank->GetSignatureHash(content, kBankHashSigned, 2)) {
    return Fail(error, "cannot hash " + bankPath);
  }
  const std::vector<uint8_t> signature1 = key.Sign(ToVector(stored));
  const std::vector<uint8_t> signature2 = key.Sign(ToVector(names));
  const std::vector<uint8_t> signature3 = key.Sign(ToVector(content));
  if (signature1.empty() || signature2.empty() || signature3.empty()) {
    return Fail(error, "cannot sign " + bankPath);
  }

  std::string file = KeyFileBytes(keyName, key.PublicBlob());
  PutByteArray(file, signature1);
  PutInt32(file, static_cast<uint32_t>(kSignatureVersion));
  PutByteArray(file, signature2);
  PutByteArray(file, signature3);
  const std::string signaturePath = bankPath + "." + keyName + ".kvsign";
  std::ofstream out(signaturePath, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  if (!out) return Fail(error, "cannot write " + signaturePath);
  return true;
}

}  // namespace bank_signer
