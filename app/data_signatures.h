#pragma once
// The data signature checks of the start-up: the check of every open bank
// against the product's own public key, which ends the process on a bank that
// fails, and the report of the switches "checkSignatures" and
// "checkSignaturesFull", which tests every bank against every key of the keys
// folders and logs each failure with its error code.

#include <functional>
#include <string>
#include <vector>

#include "banks/bank_signature.h"

class BankHashReport;
class ParamClass;
struct BankHashSet;

// The name of the built-in key; the banks it signs carry
// "<bank file>.vorn.kvsign".
inline constexpr char kBuiltInSignatureKeyName[] = "vorn";

// The product's own public key (a 148-byte blob: header, exponent and a
// 1,024-bit modulus). Its private half signs the sample banks.
SignatureKey BuiltInSignatureKey();
// The built-in key's blob as the hexadecimal text a setting holds.
std::string BuiltInSignatureKeyHex();
// The key of a setting: the blob in hexadecimal digits (either case, no
// separators), named like the built-in key. False, leaving the key alone,
// for anything that is not a whole blob with a modulus.
bool SignatureKeyFromHex(const char* hex, SignatureKey& key);

// The name of the setting that replaces the built-in key.
inline constexpr char kDataSignatureKeySetting[] = "dataSignatureKey";
// The key of the setting in the class (a settings file's root); the built-in
// key when the class has no such value. A value that is no key is reported
// and the built-in key used.
SignatureKey ReadDataSignatureKey(const ParamClass& settings);

// Called between the steps of a long check so that the freeze watchdog and
// the start-up progress see the process alive. Empty: GlobalAlive.
using KeepAliveTick = std::function<void()>;

// The folders of the report's key files, in reading order.
std::vector<std::string> DefaultSignatureKeyFolders();

// Reads every "*.kvkey" file of the folders (engine paths ending with a
// separator), in folder order and name order within a folder; a key equal
// to an earlier one (same name and same bytes) is dropped, while a key that
// only shares its name is kept.
std::vector<SignatureKey> LoadSignatureKeys(const std::vector<std::string>& folders);

struct SignatureReportOptions {
  // "checkSignaturesFull": every bank is hashed whole against its stored hash.
  bool full = false;
  std::vector<std::string> keyFolders = DefaultSignatureKeyFolders();
  KeepAliveTick keepAlive;
};

// The report over every open bank; failures are logged and shown as
// warnings, and the report goes on. Answers the number of failures.
int CheckAllSignatures(const SignatureReportOptions& options);

// Tests one signature file ("<folder><bank file>.<key>.kvsign") against the
// bank's hashes with the key of the same name; reports each failure and
// answers whether the signature passed.
bool TestSignatureFile(const char* path, const BankHashSet& hashes,
                       const std::vector<SignatureKey>& keys, BankHashReport& report);

struct BankSignatureHooks {
  KeepAliveTick keepAlive;
  // Lets the world queue the banks for the checks it runs during play;
  // may stay empty.
  std::function<void()> prepareWorldBankChecks;
};

// Checks every open bank against the key: its signature file for the key
// must pass and the bank's bytes must match the hash the signature covers.
// The first bank that fails is a fatal error (the process ends with exit
// code 1); answers false only when the fatal-error funnel came back.
bool VerifyBankSignatures(const SignatureKey& key, const BankSignatureHooks& hooks = {});
