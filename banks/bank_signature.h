#pragma once
// Signature files (".kvsign") and key files (".kvkey") that vouch for a data
// bank with a signer's RSA key, the search for a bank's signature files, and
// the RSA test of a signature against an expected hash.
//
// A signer key is a public-key blob: bytes 0 to 15 are a header the check
// does not read, bytes 16 to 19 the public exponent (32-bit little-endian),
// and the rest the modulus, little-endian. Signatures are little-endian
// numbers below the modulus.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

struct SignatureKey {
  RString name;
  AutoArray<uint8_t> key;
};

struct SignatureRecord {
  SignatureKey signer;
  AutoArray<uint8_t> signature1;
  // 1 for the oldest files, which end after signature 1.
  int32_t version = 1;
  AutoArray<uint8_t> signature2;
  AutoArray<uint8_t> signature3;
};

inline constexpr int32_t kSignerKeyHeaderSize = 16;
// Header and exponent.
inline constexpr int32_t kSignerKeyModulusOffset = 20;
// Keys below this many modulus bits are refused.
inline constexpr int32_t kMinimumModulusBits = 1024;

// True when the whole file could be read (a missing version field is not an
// error: the file is then version 1).
bool LoadSignatureFile(SignatureRecord& record, const char* path);
bool LoadKeyFile(SignatureKey& key, const char* path);
// Names equal byte for byte and key bytes equal.
bool KeysEqual(const SignatureKey& a, const SignatureKey& b);

// Walks the files "<bank file name>.*.kvsign" beside the bank file and adds
// the first one that loads, is signed by one of the trusted keys (taken in
// order) and has at least the minimum version to the result. False when no
// file passes.
bool FindBankSignatureFiles(const char* bankPath, const SignatureKey* trustedKeys,
                            int trustedKeyCount, int32_t minimumVersion,
                            AutoArray<SignatureRecord>& result);

// Tests the record's signature for the level (version 1: signature 1;
// version 2: signature 3 for level 2, else signature 2) against the expected
// SHA-1 digest: the signature raised to the signer's exponent must be the
// whole PKCS#1 v1.5 encoding of that digest. Keys with a modulus below 1,024
// bits, an even exponent or one below 3 are refused.
bool VerifySignatureHash(const AutoArray<uint8_t>& expectedHash, const SignatureRecord& record,
                         int level);

// The RSA public-key operation: result = signature ^ exponent mod modulus,
// written as modulusLength little-endian bytes. keyFromExponent points at the
// signer key's byte 16 (exponent, then modulusLength modulus bytes). False,
// leaving the result alone, for a refused key or a signature not below the
// modulus.
bool RsaPublicOp(uint8_t* result, const uint8_t* signature, int signatureLength,
                 const uint8_t* keyFromExponent, int modulusLength);
