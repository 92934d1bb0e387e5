// Signature verification against libgcrypt's own verifier, the refused keys,
// signature and key files, and the search for a bank's signature files.

#include "banks/bank_signature.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/banks/bank_fixture.h"
#include "tests/banks/signature_fixture.h"

namespace vorn::test {
namespace {

SignatureRecord Version1(const SignatureKey& signer, const Bytes& signature) {
  SignatureRecord record;
  record.signer = signer;
  record.signature1 = ToArray(signature);
  record.version = 1;
  return record;
}

bool Verify(const Bytes& digest, const SignatureRecord& record, int level = 0) {
  return VerifySignatureHash(ToArray(digest), record, level);
}

// x with x^3 = value (mod 2^160), for an odd value; both 20 bytes big-endian.
Bytes CubeRootModulo2To160(const Bytes& value) {
  using Limbs = std::array<uint32_t, 5>;  // little-endian 32-bit limbs
  const auto fromBytes = [](const Bytes& bytes) {
    Limbs limbs{};
    for (int i = 0; i < 20; ++i)
      limbs[i / 4] |= static_cast<uint32_t>(bytes[19 - i]) << (8 * (i % 4));
    return limbs;
  };
  const auto multiply = [](const Limbs& a, const Limbs& b) {
    Limbs product{};
    for (int i = 0; i < 5; ++i) {
      uint64_t carry = 0;
      for (int j = 0; i + j < 5; ++j) {
        const uint64_t sum = static_cast<uint64_t>(a[i]) * b[j] + product[i + j] + carry;
        product[i + j] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
      }
    }
    return product;
  };
  const Limbs target = fromBytes(value);
  Limbs root{};
  root[0] = 1;
  for (int bit = 1; bit < 160; ++bit) {
    const Limbs cube = multiply(multiply(root, root), root);
    const uint32_t mask = 1u << (bit % 32);
    if ((cube[bit / 32] & mask) != (target[bit / 32] & mask)) root[bit / 32] |= mask;
  }
  Bytes bytes(20);
  for (int i = 0; i < 20; ++i) bytes[19 - i] = static_cast<uint8_t>(root[i / 4] >> (8 * (i % 4)));
  return bytes;
}

// A digest whose last byte is odd, so that it has a cube root modulo 2^160.
Bytes OddDigest() {
  for (int i = 0;; ++i) {
    Bytes digest = Sha1Of("forged content " + std::to_string(i));
    if (digest.back() & 1) return digest;
  }
}

Bytes AddModulus(const Bytes& signature, const Bytes& blob) {
  // Little-endian addition, one byte longer.
  const Bytes modulus(blob.begin() + 20, blob.end());
  Bytes sum(std::max(signature.size(), modulus.size()) + 1, 0);
  unsigned carry = 0;
  for (size_t i = 0; i < sum.size(); ++i) {
    const unsigned a = i < signature.size() ? signature[i] : 0;
    const unsigned b = i < modulus.size() ? modulus[i] : 0;
    const unsigned total = a + b + carry;
    sum[i] = static_cast<uint8_t>(total);
    carry = total >> 8;
  }
  return sum;
}

struct VerifyCase {
  const char* what;
  const TestSigningKey* signer;   // the key that signed
  const TestSigningKey* checker;  // the key the record names
  bool tamperDigest;
  bool tamperSignature;
  bool expected;
};

TEST(BankSignatureVerify, AgreesWithLibgcryptOnEveryCase) {
  const Bytes digest = Sha1Of("bank stored hash");
  const VerifyCase cases[] = {
      {"correct", &TestSigningKey::Main(), &TestSigningKey::Main(), false, false, true},
      {"exponent 3, correct", &TestSigningKey::SmallExponent(), &TestSigningKey::SmallExponent(),
       false, false, true},
      {"wrong hash", &TestSigningKey::Main(), &TestSigningKey::Main(), true, false, false},
      {"damaged signature", &TestSigningKey::Main(), &TestSigningKey::Main(), false, true, false},
      {"another signer's key", &TestSigningKey::Other(), &TestSigningKey::Main(), false, false,
       false},
  };
  for (const VerifyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes signature = c.signer->Sign(digest);
    if (c.tamperSignature) signature[signature.size() / 2] ^= 0x10;
    Bytes checked = digest;
    if (c.tamperDigest) checked[7] ^= 0x01;
    const bool ours = Verify(checked, Version1(c.checker->Key("signer"), signature));
    EXPECT_EQ(ours, c.expected);
    EXPECT_EQ(GcryptVerifies(c.checker->Blob(), signature, checked), ours);
  }
}

// The PKCS#1 v1.5 encoding of a SHA-1 digest for the key, most significant
// byte first.
Bytes Encoding(const TestSigningKey& key, const Bytes& digest) {
  const size_t length = key.Blob().size() - 20;
  Bytes encoding = {0x00, 0x01};
  encoding.resize(length - 36, 0xFF);
  const Bytes info = {0x00, 0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B,
                      0x0E, 0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};
  encoding.insert(encoding.end(), info.begin(), info.end());
  encoding.insert(encoding.end(), digest.begin(), digest.end());
  return encoding;
}

TEST(BankSignatureVerify, AgreesWithLibgcryptOnOtherEncodings) {
  // Genuine RSA signatures of numbers that end in the digest but are not its
  // whole encoding: a check of the low bytes alone would take every one.
  const TestSigningKey& key = TestSigningKey::Main();
  const Bytes digest = Sha1Of("encodings");
  const size_t length = key.Blob().size() - 20;

  Bytes withoutInfo = {0x00, 0x01};
  withoutInfo.resize(length - 21, 0xFF);
  withoutInfo.push_back(0x00);
  withoutInfo.insert(withoutInfo.end(), digest.begin(), digest.end());
  Bytes brokenPadding = Encoding(key, digest);
  brokenPadding[40] = 0xFE;
  Bytes wrongBlockType = Encoding(key, digest);
  wrongBlockType[1] = 0x02;
  Bytes otherAlgorithm = Encoding(key, digest);
  otherAlgorithm[length - 20 - 6] ^= 0x01;  // an object identifier byte
  Bytes digestOnly(length, 0x00);
  std::copy(digest.begin(), digest.end(), digestOnly.end() - 20);

  struct Case {
    const char* what;
    Bytes encoding;
    bool expected;
  };
  const Case cases[] = {
      {"the whole encoding", Encoding(key, digest), true}, {"no DigestInfo", withoutInfo, false},
      {"a padding byte changed", brokenPadding, false},    {"block type 2", wrongBlockType, false},
      {"another algorithm", otherAlgorithm, false},        {"the digest alone", digestOnly, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes signature = key.SignRaw(c.encoding);
    const bool ours = Verify(digest, Version1(key.Key("signer"), signature));
    EXPECT_EQ(ours, c.expected);
    EXPECT_EQ(GcryptVerifies(key.Blob(), signature, digest), ours);
  }
}

TEST(BankSignatureVerify, RefusesASignatureNotBelowTheModulus) {
  // Adding the modulus gives a number with the same power, which libgcrypt's
  // verifier reduces and takes; a signature has one form only.
  const TestSigningKey& key = TestSigningKey::Main();
  const Bytes digest = Sha1Of("reduced");
  const Bytes signature = key.Sign(digest);
  ASSERT_TRUE(Verify(digest, Version1(key.Key("signer"), signature)));
  EXPECT_FALSE(Verify(digest, Version1(key.Key("signer"), AddModulus(signature, key.Blob()))));
  const Bytes modulus(key.Blob().begin() + 20, key.Blob().end());
  EXPECT_FALSE(Verify(digest, Version1(key.Key("signer"), modulus)));
}

TEST(BankSignatureVerify, AgreesWithLibgcryptOnMadeUpSignatures) {
  const TestSigningKey& key = TestSigningKey::Main();
  const Bytes digest = Sha1Of("made up");
  const size_t length = key.Blob().size() - 20;
  std::vector<Bytes> signatures;
  signatures.push_back({});                       // zero
  signatures.push_back({1});                      // one: its power is one
  signatures.push_back(Bytes(length, 0x00));      // zero, full length
  Bytes lowHash(digest.rbegin(), digest.rend());  // the digest itself as a number
  signatures.push_back(lowHash);
  Bytes pattern(length - 1);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 37 + 11);
  signatures.push_back(pattern);
  for (const Bytes& signature : signatures) {
    const bool ours = Verify(digest, Version1(key.Key("signer"), signature));
    EXPECT_FALSE(ours);
    EXPECT_EQ(GcryptVerifies(key.Blob(), signature, digest), ours);
  }
}

TEST(BankSignatureVerify, LowBytesForgeryForExponent3IsRefused) {
  // For exponent 3 a small number whose cube ends in the digest is easy to
  // find; a check of only the low 20 bytes of the result would take it.
  const TestSigningKey& key = TestSigningKey::SmallExponent();
  const Bytes digest = OddDigest();
  const Bytes root = CubeRootModulo2To160(digest);
  const Bytes forged(root.rbegin(), root.rend());

  const Bytes& blob = key.Blob();
  const int modulusLength = static_cast<int>(blob.size()) - 20;
  std::vector<uint8_t> power(modulusLength);
  ASSERT_TRUE(RsaPublicOp(power.data(), forged.data(), static_cast<int>(forged.size()),
                          blob.data() + 16, modulusLength));
  const Bytes lowBytes(power.rend() - 20, power.rend());
  ASSERT_EQ(lowBytes, digest) << "the forgery fixture must fool a low-bytes check";

  EXPECT_FALSE(Verify(digest, Version1(key.Key("signer"), forged)));
  EXPECT_FALSE(GcryptVerifies(blob, forged, digest));
}

TEST(BankSignatureVerify, RefusesWeakKeys) {
  const Bytes digest = Sha1Of("weak keys");
  const Bytes modulus = BlobModulus(TestSigningKey::Main().Blob());
  // Exponent 1: every number is its own signature, so the encoding itself
  // passes as a signature.
  const Bytes encoding = Encoding(TestSigningKey::Main(), digest);
  ASSERT_EQ(encoding.size(), modulus.size());
  const Bytes identity(encoding.rbegin(), encoding.rend());

  struct WeakKey {
    const char* what;
    Bytes blob;
    Bytes signature;
  };
  const WeakKey keys[] = {
      {"exponent 1", KeyBlob(modulus, 1), identity},
      {"even exponent", KeyBlob(modulus, 65536), TestSigningKey::Main().Sign(digest)},
      {"exponent 0", KeyBlob(modulus, 0), identity},
      {"512-bit modulus", TestSigningKey::Short().Blob(), TestSigningKey::Short().Sign(digest)},
      {"zero modulus", KeyBlob(Bytes(128, 0), 65537), identity},
  };
  for (const WeakKey& key : keys) {
    SCOPED_TRACE(key.what);
    SignatureRecord record;
    record.signer.name = "weak";
    record.signer.key = ToArray(key.blob);
    record.signature1 = ToArray(key.signature);
    EXPECT_FALSE(Verify(digest, record));
  }
  // The short key's signature is sound; it is the key size that is refused.
  EXPECT_TRUE(
      GcryptVerifies(TestSigningKey::Short().Blob(), TestSigningKey::Short().Sign(digest), digest));
}

TEST(BankSignatureVerify, ChoosesTheSignatureByVersionAndLevel) {
  const TestSigningKey& key = TestSigningKey::Main();
  const Bytes stored = Sha1Of("stored");
  const Bytes level0 = Sha1Of("level 0");
  const Bytes level2 = Sha1Of("level 2");
  SignatureRecord record;
  record.signer = key.Key("signer");
  record.signature1 = ToArray(key.Sign(stored));
  record.signature2 = ToArray(key.Sign(level0));
  record.signature3 = ToArray(key.Sign(level2));

  record.version = 2;
  EXPECT_TRUE(Verify(level0, record, 0));
  EXPECT_TRUE(Verify(level0, record, 1));
  EXPECT_FALSE(Verify(level2, record, 0));
  EXPECT_TRUE(Verify(level2, record, 2));
  EXPECT_FALSE(Verify(stored, record, 0)) << "signature 1 of a version-2 file is not tested";

  record.version = 1;
  EXPECT_TRUE(Verify(stored, record, 2));

  record.version = 3;
  EXPECT_FALSE(Verify(level0, record, 0));
  EXPECT_FALSE(Verify(level2, record, 2));
}

TEST(BankSignatureVerify, RefusesMalformedInputs) {
  const TestSigningKey& key = TestSigningKey::Main();
  const Bytes digest = Sha1Of("inputs");
  SignatureRecord record = Version1(key.Key("signer"), key.Sign(digest));
  ASSERT_TRUE(Verify(digest, record));

  // A hash that is not a SHA-1 digest.
  EXPECT_FALSE(Verify(Bytes(digest.begin(), digest.begin() + 16), record));
  EXPECT_FALSE(Verify({}, record));
  // A key blob too short to hold the exponent and a modulus.
  SignatureRecord shortKey = record;
  shortKey.signer.key.Resize(30);
  EXPECT_FALSE(Verify(digest, shortKey));
  shortKey.signer.key.Resize(0);
  EXPECT_FALSE(Verify(digest, shortKey));
}

class SignatureFiles : public ::testing::Test {
 protected:
  BankDataFolder folder_;
};

TEST_F(SignatureFiles, LoadBothVersions) {
  const Bytes blob = TestSigningKey::Main().Blob();
  const Bytes s1 = {1, 2, 3};
  const Bytes s2 = {4, 5};
  const Bytes s3 = {6};
  folder_.WriteFile("v1.kvsign", SignatureFileBytes("signer one", blob, s1));
  folder_.WriteFile("v2.kvsign", SignatureFileBytes("signer two", blob, s1, true, 2, s2, s3));
  // Ends right after its version field: read as version 1.
  std::string versionOnly = SignatureFileBytes("signer", blob, s1);
  versionOnly += std::string("\x02\x00\x00\x00", 4);
  folder_.WriteFile("version_only.kvsign", versionOnly);

  SignatureRecord record;
  ASSERT_TRUE(LoadSignatureFile(record, "v1.kvsign"));
  EXPECT_STREQ(record.signer.name.CStr(), "signer one");
  EXPECT_EQ(ToBytes(record.signer.key), blob);
  EXPECT_EQ(ToBytes(record.signature1), s1);
  EXPECT_EQ(record.version, 1);

  ASSERT_TRUE(LoadSignatureFile(record, "v2.kvsign"));
  EXPECT_STREQ(record.signer.name.CStr(), "signer two");
  EXPECT_EQ(record.version, 2);
  EXPECT_EQ(ToBytes(record.signature1), s1);
  EXPECT_EQ(ToBytes(record.signature2), s2);
  EXPECT_EQ(ToBytes(record.signature3), s3);

  ASSERT_TRUE(LoadSignatureFile(record, "version_only.kvsign"));
  EXPECT_EQ(record.version, 1);
  EXPECT_EQ(record.signature2.Size(), 0);

  folder_.WriteFile("signer.kvkey", KeyFileBytes("signer one", blob));
  SignatureKey key;
  ASSERT_TRUE(LoadKeyFile(key, "signer.kvkey"));
  EXPECT_STREQ(key.name.CStr(), "signer one");
  EXPECT_EQ(ToBytes(key.key), blob);
}

TEST_F(SignatureFiles, RefuseFilesCutShort) {
  const Bytes blob = TestSigningKey::Main().Blob();
  const std::string full =
      SignatureFileBytes("signer", blob, {1, 2, 3}, true, 2, {4, 5, 6}, {7, 8});
  const std::string name = "signer";
  struct Cut {
    const char* what;
    std::string bytes;
  };
  std::string hugeCount = KeyFileBytes("signer", {});
  hugeCount.resize(hugeCount.size() - 4);
  hugeCount += std::string("\xFF\xFF\xFF\x7F", 4);  // 2 GiB of key announced
  const Cut cuts[] = {
      {"name only", name + '\0'},
      {"inside the key", full.substr(0, name.size() + 1 + 4 + 10)},
      {"inside signature 2", full.substr(0, full.size() - 2 - 4 - 1)},
      {"before signature 3", full.substr(0, full.size() - 2 - 4)},
      {"inside the version", full.substr(0, name.size() + 1 + 4 + blob.size() + 4 + 3 + 2)},
      {"count beyond the file", hugeCount},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.what);
    folder_.WriteFile("cut.kvsign", cut.bytes);
    SignatureRecord record;
    EXPECT_FALSE(LoadSignatureFile(record, "cut.kvsign"));
  }
  SignatureRecord record;
  EXPECT_FALSE(LoadSignatureFile(record, "missing.kvsign"));
  SignatureKey key;
  EXPECT_FALSE(LoadKeyFile(key, "missing.kvkey"));
  folder_.WriteFile("cut.kvkey", name + '\0' + std::string("\x10\x00\x00\x00", 4) + "short");
  EXPECT_FALSE(LoadKeyFile(key, "cut.kvkey"));
}

TEST(SignatureKeys, EqualOnlyWithSameNameAndBytes) {
  SignatureKey a;
  a.name = "Signer";
  a.key = ToArray({1, 2, 3});
  SignatureKey b = a;
  EXPECT_TRUE(KeysEqual(a, b));
  b.name = "signer";
  EXPECT_FALSE(KeysEqual(a, b)) << "names compare byte for byte";
  b = a;
  b.key = ToArray({1, 2, 4});
  EXPECT_FALSE(KeysEqual(a, b));
  b.key = ToArray({1, 2});
  EXPECT_FALSE(KeysEqual(a, b));
}

class BankSignatureSearch : public ::testing::Test {
 protected:
  void WriteSignature(const std::string& file, const char* signer, const Bytes& blob,
                      int32_t version) {
    folder_.WriteFile("addons/" + file,
                      SignatureFileBytes(signer, blob, {1}, version != 1, version, {2}, {3}));
  }

  AutoArray<SignatureRecord> found_;
  BankDataFolder folder_;
};

TEST_F(BankSignatureSearch, TakesTheFirstFileSignedByATrustedKey) {
  const Bytes trustedBlob = TestSigningKey::Main().Blob();
  const Bytes otherBlob = TestSigningKey::Other().Blob();
  folder_.WriteFile("addons/weapons.pbo", "bank");
  WriteSignature("weapons.pbo.a_stranger.kvsign", "stranger", otherBlob, 2);
  WriteSignature("weapons.pbo.b_impostor.kvsign", "vorn", otherBlob, 2);  // right name, wrong key
  WriteSignature("weapons.pbo.c_old.kvsign", "vorn", trustedBlob, 1);
  WriteSignature("weapons.pbo.d_new.kvsign", "vorn", trustedBlob, 2);
  WriteSignature("vehicles.pbo.a.kvsign", "vorn", trustedBlob, 2);  // another bank's
  folder_.WriteFile("addons/weapons.pbo.e_broken.kvsign", "vorn");

  SignatureKey trusted[2];
  trusted[0].name = "someone else";
  trusted[0].key = ToArray(otherBlob);
  trusted[1].name = "vorn";
  trusted[1].key = ToArray(trustedBlob);

  ASSERT_TRUE(FindBankSignatureFiles("addons\\weapons.pbo", trusted, 2, 1, found_));
  ASSERT_EQ(found_.Size(), 1);
  EXPECT_EQ(found_[0].version, 1);

  found_.Clear();
  ASSERT_TRUE(FindBankSignatureFiles("addons\\weapons.pbo", trusted, 2, 2, found_));
  ASSERT_EQ(found_.Size(), 1);
  EXPECT_EQ(found_[0].version, 2) << "a minimum version skips older files";

  found_.Clear();
  EXPECT_FALSE(FindBankSignatureFiles("addons\\weapons.pbo", trusted, 2, 3, found_));
  EXPECT_FALSE(FindBankSignatureFiles("addons\\weapons.pbo", trusted, 1, 1, found_))
      << "the impostor's file names a trusted signer with other key bytes";
  EXPECT_FALSE(FindBankSignatureFiles("addons\\armour.pbo", trusted, 2, 1, found_));
  EXPECT_EQ(found_.Size(), 0);
}

TEST_F(BankSignatureSearch, FindsFilesBesideABankWithoutFolder) {
  const Bytes blob = TestSigningKey::Main().Blob();
  folder_.WriteFile("core.pbo.vorn.kvsign", SignatureFileBytes("vorn", blob, {1}));
  const SignatureKey trusted = TestSigningKey::Main().Key("vorn");
  EXPECT_TRUE(FindBankSignatureFiles("core.pbo", &trusted, 1, 1, found_));
}

}  // namespace
}  // namespace vorn::test
