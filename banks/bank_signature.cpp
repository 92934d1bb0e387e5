#include "banks/bank_signature.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "banks/gcrypt_library.h"
#include "banks/hash_calculator.h"
#include "banks/streams/data_source_stream.h"
#include "core/strings/text_match.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// Reads the fields of signature and key files. Running out of data in the
// middle of a field, or before a field that must be there, spoils the read.
class SignatureFieldReader {
 public:
  explicit SignatureFieldReader(QIStream& in) : in_(in) {}

  bool Ok() const { return ok_ && !in_.IsFail(); }
  bool AtEnd() const { return in_.Tell() >= in_.GetDataSize(); }

  // Bytes up to a 0 byte, a 0xFF byte or the end of data.
  void String(RString& out) {
    std::string text;
    for (;;) {
      const int c = in_.Get();
      if (c <= 0 || c == 0xFF) break;
      text.push_back(static_cast<char>(c));
    }
    out = RString(text.c_str());
  }

  int32_t Int32() {
    uint8_t bytes[4];
    if (in_.Read(bytes, sizeof(bytes)) != sizeof(bytes)) {
      ok_ = false;
      return 0;
    }
    return static_cast<int32_t>(ReadLittleEndian32(bytes));
  }

  // A 32-bit count and the bytes; a negative count reads as none. A count
  // larger than what is left of the file is refused before allocating.
  void ByteArray(AutoArray<uint8_t>& out) {
    out.Resize(0);
    const int32_t count = Int32();
    if (!ok_ || count <= 0) return;
    const uint64_t left = in_.GetDataSize() - std::min(in_.Tell(), in_.GetDataSize());
    if (static_cast<uint64_t>(count) > left) {
      ok_ = false;
      return;
    }
    out.Resize(count);
    if (in_.Read(out.Data(), static_cast<uint64_t>(count)) != static_cast<uint64_t>(count))
      ok_ = false;
  }

  void Key(SignatureKey& key) {
    String(key.name);
    ByteArray(key.key);
  }

  static uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  }

 private:
  QIStream& in_;
  bool ok_ = true;
};

// Owns one libgcrypt number.
class Mpi {
 public:
  Mpi() = default;
  explicit Mpi(gcry_mpi_t value) : value_(value) {}
  ~Mpi() { gcry_mpi_release(value_); }
  Mpi(const Mpi&) = delete;
  Mpi& operator=(const Mpi&) = delete;

  // The number of little-endian bytes; zero for none.
  static Mpi FromLittleEndian(const uint8_t* bytes, size_t count) {
    std::vector<uint8_t> bigEndian(bytes, bytes + count);
    std::reverse(bigEndian.begin(), bigEndian.end());
    gcry_mpi_t value = nullptr;
    if (count == 0 ||
        gcry_mpi_scan(&value, GCRYMPI_FMT_USG, bigEndian.data(), count, nullptr) != 0) {
      gcry_mpi_release(value);
      value = gcry_mpi_new(0);
    }
    return Mpi(value);
  }

  gcry_mpi_t Get() const { return value_; }

 private:
  gcry_mpi_t value_ = nullptr;
};

// The DER prefix of a SHA-1 DigestInfo, which PKCS#1 v1.5 puts before the digest.
constexpr uint8_t kSha1DigestInfo[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                                       0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};

// The PKCS#1 v1.5 signature encoding of a SHA-1 digest for a modulus of
// k bytes, most significant byte first: 00 01 FF..FF 00 DigestInfo digest.
std::vector<uint8_t> Pkcs1Sha1Encoding(const uint8_t* digest, size_t k) {
  const size_t tail = sizeof(kSha1DigestInfo) + kSha1DigestSize;
  std::vector<uint8_t> encoded(k, 0xFF);
  encoded[0] = 0x00;
  encoded[1] = 0x01;
  encoded[k - tail - 1] = 0x00;
  std::memcpy(encoded.data() + k - tail, kSha1DigestInfo, sizeof(kSha1DigestInfo));
  std::memcpy(encoded.data() + k - kSha1DigestSize, digest, kSha1DigestSize);
  return encoded;
}

const AutoArray<uint8_t>* ChooseSignature(const SignatureRecord& record, int level) {
  if (record.version == 1) return &record.signature1;
  if (record.version == 2) return level == 2 ? &record.signature3 : &record.signature2;
  return nullptr;
}

}  // namespace

bool LoadSignatureFile(SignatureRecord& record, const char* path) {
  QIFStream in;
  in.Open(path);
  if (in.IsFail()) return false;
  SignatureFieldReader fields(in);
  fields.Key(record.signer);
  fields.ByteArray(record.signature1);
  record.signature2.Resize(0);
  record.signature3.Resize(0);
  record.version = 1;
  // The oldest files end after signature 1; some end after the version.
  if (fields.Ok() && !fields.AtEnd()) {
    record.version = fields.Int32();
    if (fields.AtEnd()) {
      record.version = 1;
    } else {
      fields.ByteArray(record.signature2);
      fields.ByteArray(record.signature3);
    }
  }
  return fields.Ok();
}

bool LoadKeyFile(SignatureKey& key, const char* path) {
  QIFStream in;
  in.Open(path);
  if (in.IsFail()) return false;
  SignatureFieldReader fields(in);
  fields.Key(key);
  return fields.Ok();
}

bool KeysEqual(const SignatureKey& a, const SignatureKey& b) {
  if (std::strcmp(a.name.CStr(), b.name.CStr()) != 0) return false;
  if (a.key.Size() != b.key.Size()) return false;
  return a.key.Size() == 0 || std::memcmp(a.key.Data(), b.key.Data(), a.key.Size()) == 0;
}

bool FindBankSignatureFiles(const char* bankPath, const SignatureKey* trustedKeys,
                            int trustedKeyCount, int32_t minimumVersion,
                            AutoArray<SignatureRecord>& result) {
  const std::string path = bankPath != nullptr ? bankPath : "";
  const size_t cut = path.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  const std::string fileName = cut == std::string::npos ? path : path.substr(cut + 1);
  if (fileName.empty()) return false;
  const std::string pattern = fileName + ".*.kvsign";

  const std::optional<std::string> diskFolder =
      platform::DiskPaths().Resolve(folder.empty() ? std::string(".") : folder);
  if (!diskFolder) return false;
  for (const std::string& name : platform::ListDirectorySorted(*diskFolder)) {
    if (!WildcardMatch(name.c_str(), pattern.c_str())) continue;
    if (platform::FolderExists(*diskFolder + "/" + name)) continue;
    SignatureRecord record;
    if (!LoadSignatureFile(record, (folder + name).c_str())) continue;
    for (int i = 0; i < trustedKeyCount; ++i) {
      if (KeysEqual(trustedKeys[i], record.signer) && record.version >= minimumVersion) {
        result.Add(std::move(record));
        return true;
      }
    }
  }
  return false;
}

bool RsaPublicOp(uint8_t* result, const uint8_t* signature, int signatureLength,
                 const uint8_t* keyFromExponent, int modulusLength) {
  if (modulusLength <= 0 || signatureLength < 0) return false;
  EnsureGcryptInitialized();
  const uint32_t exponentValue = SignatureFieldReader::ReadLittleEndian32(keyFromExponent);
  // An even exponent is no RSA key; exponent 1 makes every number its own
  // signature.
  if (exponentValue < 3 || exponentValue % 2 == 0) return false;
  const Mpi modulus =
      Mpi::FromLittleEndian(keyFromExponent + 4, static_cast<size_t>(modulusLength));
  if (gcry_mpi_get_nbits(modulus.Get()) < static_cast<unsigned>(kMinimumModulusBits)) return false;
  const Mpi value = Mpi::FromLittleEndian(signature, static_cast<size_t>(signatureLength));
  // A signature at or above the modulus is not in reduced form; accepting it
  // would let one signature be written in many ways.
  if (gcry_mpi_cmp(value.Get(), modulus.Get()) >= 0) return false;
  const Mpi exponent(gcry_mpi_set_ui(nullptr, exponentValue));
  const Mpi power(gcry_mpi_new(0));
  gcry_mpi_powm(power.Get(), value.Get(), exponent.Get(), modulus.Get());

  std::vector<uint8_t> bigEndian(static_cast<size_t>(modulusLength));
  size_t written = 0;
  if (gcry_mpi_print(GCRYMPI_FMT_USG, bigEndian.data(), bigEndian.size(), &written, power.Get()) !=
      0) {
    return false;
  }
  std::memset(result, 0, static_cast<size_t>(modulusLength));
  for (size_t i = 0; i < written; ++i) result[i] = bigEndian[written - 1 - i];
  return true;
}

bool VerifySignatureHash(const AutoArray<uint8_t>& expectedHash, const SignatureRecord& record,
                         int level) {
  const AutoArray<uint8_t>* const signature = ChooseSignature(record, level);
  if (signature == nullptr) return false;
  const AutoArray<uint8_t>& key = record.signer.key;
  if (expectedHash.Size() != kSha1DigestSize) return false;
  if (key.Size() < kSignerKeyModulusOffset + expectedHash.Size()) return false;
  const int modulusLength = key.Size() - kSignerKeyModulusOffset;

  std::vector<uint8_t> power(static_cast<size_t>(modulusLength));
  if (!RsaPublicOp(power.data(), signature->Data(), signature->Size(),
                   key.Data() + kSignerKeyHeaderSize, modulusLength)) {
    return false;
  }
  // The encoding is as long as the modulus without its zero high bytes.
  size_t k = static_cast<size_t>(modulusLength);
  while (k > 0 && key[kSignerKeyModulusOffset + static_cast<int>(k) - 1] == 0) --k;
  const std::vector<uint8_t> encoded = Pkcs1Sha1Encoding(expectedHash.Data(), k);
  for (size_t i = 0; i < power.size(); ++i) {
    const uint8_t want = i < k ? encoded[k - 1 - i] : 0;
    if (power[i] != want) return false;
  }
  return true;
}
