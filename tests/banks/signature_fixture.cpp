/*
 * Makes RSA keys with libgcrypt and turns keys and signatures into the byte layouts the signature
 * tests feed in. libgcrypt works with big-endian numbers while the blobs and signatures are
 * little-endian, so values are reversed whenever they cross that border. A TestSigningKey holds
 * the key pair for signing and a public blob built by KeyBlob. GcryptVerifies takes such a blob
 * apart again and gives an independent verdict. The file builders put the same pieces together as
 * byte strings, without touching the disk.
 */
#include "tests/banks/signature_fixture.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "banks/gcrypt_library.h"

namespace vorn::test {

namespace {

// The header stores the expression as void* so that its users need not include gcrypt.h; this
// turns it back.
gcry_sexp_t Sexp(void* p) {
  return static_cast<gcry_sexp_t>(p);
}

Bytes MpiBigEndian(gcry_mpi_t value) {
  size_t length = 0;
  // With no buffer this call just reports the length needed. The unsigned format has no leading
  // zero bytes, so the result can be shorter than the modulus.
  gcry_mpi_print(GCRYMPI_FMT_USG, nullptr, 0, &length, value);
  Bytes bytes(length);
  gcry_mpi_print(GCRYMPI_FMT_USG, bytes.data(), bytes.size(), &length, value);
  bytes.resize(length);
  return bytes;
}

// The caller owns the returned number and has to release it. Empty input becomes zero without
// going through the parser.
gcry_mpi_t MpiFromBigEndian(const Bytes& bytes) {
  gcry_mpi_t value = nullptr;
  if (bytes.empty()) return gcry_mpi_new(0);
  gcry_mpi_scan(&value, GCRYMPI_FMT_USG, bytes.data(), bytes.size(), nullptr);
  return value;
}

Bytes Reversed(Bytes bytes) {
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

void PutInt32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutByteArray(std::string& out, const Bytes& bytes) {
  PutInt32(out, static_cast<uint32_t>(bytes.size()));
  out.append(bytes.begin(), bytes.end());
}

}  // namespace

TestSigningKey::TestSigningKey(unsigned bits, unsigned long exponent) {
  EnsureGcryptInitialized();
  gcry_sexp_t parameters = nullptr;
  gcry_sexp_build(&parameters, nullptr, "(genkey (rsa (nbits %u) (rsa-use-e %u)))", bits,
                  static_cast<unsigned>(exponent));
  gcry_sexp_t pair = nullptr;
  // No test can do anything useful without a key, so failure ends the process at once.
  if (gcry_pk_genkey(&pair, parameters) != 0) std::abort();
  gcry_sexp_release(parameters);
  // The object now owns the pair and releases it in the destructor, which is why copying is
  // disabled.
  keyPair_ = pair;

  gcry_sexp_t publicKey = gcry_sexp_find_token(pair, "public-key", 0);
  gcry_mpi_t n = nullptr;
  gcry_mpi_t e = nullptr;
  if (gcry_sexp_extract_param(publicKey, "rsa", "ne", &n, &e, nullptr) != 0) std::abort();
  unsigned long exponentValue = 0;
  const Bytes exponentBytes = MpiBigEndian(e);
  // Folds the bytes from the high end: 01 00 01 goes through 1 and 256 to 65537.
  for (uint8_t byte : exponentBytes) exponentValue = exponentValue << 8 | byte;
  blob_ = KeyBlob(MpiBigEndian(n), static_cast<uint32_t>(exponentValue));
  gcry_mpi_release(n);
  gcry_mpi_release(e);
  gcry_sexp_release(publicKey);
}

TestSigningKey::~TestSigningKey() {
  gcry_sexp_release(Sexp(keyPair_));
}

const TestSigningKey& TestSigningKey::Main() {
  static const TestSigningKey key(1024, 65537);
  return key;
}

const TestSigningKey& TestSigningKey::Other() {
  // The parameters equal those of Main(), but this is a separate generation and so gives a
  // different modulus.
  static const TestSigningKey key(1024, 65537);
  return key;
}

const TestSigningKey& TestSigningKey::SmallExponent() {
  static const TestSigningKey key(1024, 3);
  return key;
}

const TestSigningKey& TestSigningKey::Short() {
  static const TestSigningKey key(512, 65537);
  return key;
}

SignatureKey TestSigningKey::Key(const char* name) const {
  SignatureKey key;
  key.name = RString(name);
  key.key = ToArray(blob_);
  return key;
}

Bytes TestSigningKey::Sign(const Bytes& digest) const {
  gcry_sexp_t data = nullptr;
  // The pkcs1 flag makes libgcrypt add the padding around the digest. The %b format reads an int
  // length before the pointer, hence the cast.
  gcry_sexp_build(&data, nullptr, "(data (flags pkcs1) (hash sha1 %b))",
                  static_cast<int>(digest.size()), digest.data());
  gcry_sexp_t signature = nullptr;
  if (gcry_pk_sign(&signature, data, Sexp(keyPair_)) != 0) std::abort();
  gcry_sexp_release(data);
  return SignatureBytes(signature);
}

Bytes TestSigningKey::SignRaw(const Bytes& valueBigEndian) const {
  gcry_mpi_t value = MpiFromBigEndian(valueBigEndian);
  gcry_sexp_t data = nullptr;
  gcry_sexp_build(&data, nullptr, "(data (flags raw) (value %m))", value);
  // The expression holds its own copy of the number by now.
  gcry_mpi_release(value);
  gcry_sexp_t signature = nullptr;
  if (gcry_pk_sign(&signature, data, Sexp(keyPair_)) != 0) std::abort();
  gcry_sexp_release(data);
  return SignatureBytes(signature);
}

Bytes TestSigningKey::SignatureBytes(void* signatureSexp) const {
  gcry_sexp_t signature = Sexp(signatureSexp);
  gcry_mpi_t s = nullptr;
  gcry_sexp_extract_param(signature, "sig-val!rsa", "s", &s, nullptr);
  Bytes bytes = MpiBigEndian(s);
  gcry_mpi_release(s);
  gcry_sexp_release(signature);
  // The modulus starts at byte 20: 12 fixed bytes, 4 for the bit length and 4 for the exponent.
  const size_t modulusLength = blob_.size() - 20;
  // Pads with zeros at the high end before reversing. For a 1,024-bit key the modulus has 128
  // bytes, so a 127-byte result gets one zero, which ends up as the last byte. The min() keeps the
  // unsigned subtraction from wrapping.
  bytes.insert(bytes.begin(), modulusLength - std::min(modulusLength, bytes.size()), 0);
  return Reversed(bytes);
}

Bytes KeyBlob(const Bytes& modulusBigEndian, uint32_t exponent) {
  // A public-key blob header: blob type and version, the signature key
  // algorithm, the "RSA1" magic and the bit length.
  Bytes blob = {0x06, 0x02, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 'R', 'S', 'A', '1'};
  // Counts whole bytes, so a leading zero byte in the modulus would add 8. For 128 bytes it is
  // 1,024, stored as 00 04 00 00.
  const uint32_t bits = static_cast<uint32_t>(modulusBigEndian.size() * 8);
  for (int i = 0; i < 4; ++i) blob.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  for (int i = 0; i < 4; ++i) blob.push_back(static_cast<uint8_t>(exponent >> (8 * i)));
  const Bytes modulus = Reversed(modulusBigEndian);
  blob.insert(blob.end(), modulus.begin(), modulus.end());
  return blob;
}

Bytes BlobModulus(const Bytes& blob) {
  // The blob must have at least the 20 bytes in front of the modulus.
  return Reversed(Bytes(blob.begin() + 20, blob.end()));
}

bool GcryptVerifies(const Bytes& blob, const Bytes& signature, const Bytes& digest) {
  EnsureGcryptInitialized();
  uint32_t exponent = 0;
  // Reads the little-endian exponent from its high byte down: 01 00 01 00 gives 65537.
  for (int i = 3; i >= 0; --i) exponent = exponent << 8 | blob[16 + i];
  gcry_mpi_t n = MpiFromBigEndian(BlobModulus(blob));
  gcry_mpi_t e = gcry_mpi_set_ui(nullptr, exponent);
  gcry_mpi_t s = MpiFromBigEndian(Reversed(signature));
  gcry_sexp_t key = nullptr;
  gcry_sexp_t sig = nullptr;
  gcry_sexp_t data = nullptr;
  gcry_sexp_build(&key, nullptr, "(public-key (rsa (n %m) (e %m)))", n, e);
  gcry_sexp_build(&sig, nullptr, "(sig-val (rsa (s %m)))", s);
  gcry_sexp_build(&data, nullptr, "(data (flags pkcs1) (hash sha1 %b))",
                  static_cast<int>(digest.size()), digest.data());
  // Zero means a good signature; a mismatch and any other libgcrypt error both count as not
  // verified.
  const bool verified = gcry_pk_verify(sig, data, key) == 0;
  gcry_sexp_release(key);
  gcry_sexp_release(sig);
  gcry_sexp_release(data);
  gcry_mpi_release(n);
  gcry_mpi_release(e);
  gcry_mpi_release(s);
  return verified;
}

Bytes Sha1Of(const std::string& bytes) {
  EnsureGcryptInitialized();
  Bytes digest(20);
  gcry_md_hash_buffer(GCRY_MD_SHA1, digest.data(), bytes.data(), bytes.size());
  return digest;
}

AutoArray<uint8_t> ToArray(const Bytes& bytes) {
  AutoArray<uint8_t> array;
  array.Resize(static_cast<int>(bytes.size()));
  // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
  if (!bytes.empty()) std::memcpy(array.Data(), bytes.data(), bytes.size());
  return array;
}

Bytes ToBytes(const AutoArray<uint8_t>& bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

std::string KeyFileBytes(const std::string& name, const Bytes& key) {
  std::string out = name;
  // The name ends with a zero byte and has no count, unlike the key that follows it.
  out.push_back('\0');
  PutByteArray(out, key);
  return out;
}

std::string SignatureFileBytes(const std::string& name, const Bytes& key, const Bytes& signature1,
                               bool withVersion, int32_t version, const Bytes& signature2,
                               const Bytes& signature3) {
  std::string out = KeyFileBytes(name, key);
  PutByteArray(out, signature1);
  if (withVersion) {
    PutInt32(out, static_cast<uint32_t>(version));
    PutByteArray(out, signature2);
    PutByteArray(out, signature3);
  }
  return out;
}

}  // namespace vorn::test
