#include "app/data_signatures.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "banks/bank.h"
#include "banks/bank_hashes.h"
#include "banks/bank_registry.h"
#include "banks/bank_signature_check.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/strings/text_match.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// The public-key blob of the built-in key: the blob header ("RSA1", 1,024
// bits), the exponent 65,537 and the modulus, little-endian.
constexpr char kBuiltInKeyHex[] =
    "0602000000240000525341310004000001000100FFF4D41202888D0390329056"
    "39BCA4C3C51DE8FABA77437A9C41D7B10419BEBF9E81BBD5D3FC98E0996B8ACD"
    "B9E5050C1689E151ADC466289A9E3668B97E656963196DED98DEEE94D8D6499E"
    "27407115A58974E03415F206418AC8F2F271C9C6D966A3BC350969658987760B"
    "EF0D9FB211958EF18191EA36699995E73B692EC7";

// The string-table text that opens the fatal message, and the text used
// while no table holds it.
constexpr char kWrongSignatureTextId[] = "STR_MSG_DATA_SIGNATURE_WRONG";
constexpr char kWrongSignatureFallback[] = "The game data is damaged or was modified.";

// Signed values by the hash kind they cover.
constexpr int kKindStoredOrNames = 0;
constexpr int kKindContent = 2;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void Tick(const KeepAliveTick& keepAlive) {
  if (keepAlive) {
    keepAlive();
  } else {
    GlobalAlive();
  }
}

// The report's message sink: a report line, and the warning funnel.
class SignatureReportSink : public BankHashReport {
 public:
  explicit SignatureReportSink(const KeepAliveTick& keepAlive) : keepAlive_(keepAlive) {}

  void Failure(const char* text) override {
    ++failures_;
    LstF("%s", text);
    WarningMessageF("%s", text);
  }
  void KeepAlive() override { Tick(keepAlive_); }
  int Failures() const { return failures_; }

 private:
  const KeepAliveTick& keepAlive_;
  int failures_ = 0;
};

struct SplitPath {
  std::string folder;  // with its separator, or empty
  std::string name;
};

SplitPath Split(const char* path) {
  const std::string text = path != nullptr ? path : "";
  const size_t cut = text.find_last_of("\\/");
  if (cut == std::string::npos) return {std::string(), text};
  return {text.substr(0, cut + 1), text.substr(cut + 1)};
}

// The engine paths of the files in the folder that match the pattern, in
// listing order.
std::vector<std::string> MatchingFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> paths;
  const std::optional<std::string> disk =
      platform::DiskPaths().Resolve(folder.empty() ? std::string(".") : folder);
  if (!disk) return paths;
  for (const std::string& name : platform::ListDirectorySorted(*disk)) {
    if (!WildcardMatch(name.c_str(), pattern.c_str())) continue;
    if (platform::FolderExists(*disk + "/" + name)) continue;
    paths.push_back(folder + name);
  }
  return paths;
}

const SignatureKey* FindKeyByName(const std::vector<SignatureKey>& keys, const RString& name) {
  for (const SignatureKey& key : keys) {
    if (std::strcmp(key.name.CStr(), name.CStr()) == 0) return &key;
  }
  return nullptr;
}

// The loaded key with the name and the bytes of wanted; null when none.
const SignatureKey* FindSameKey(const std::vector<SignatureKey>& keys, const SignatureKey& wanted) {
  const auto found = std::find_if(keys.begin(), keys.end(), [&](const SignatureKey& key) {
    return std::strcmp(key.name.CStr(), wanted.name.CStr()) == 0 &&
           std::equal(key.key.begin(), key.key.end(), wanted.key.begin(), wanted.key.end());
  });
  return found != keys.end() ? &*found : nullptr;
}

bool ContainsKey(const std::vector<SignatureKey>& keys, const SignatureKey& wanted) {
  return FindSameKey(keys, wanted) != nullptr;
}

RString WrongSignatureText() {
  const RString localized = FindLocalizedText(kWrongSignatureTextId);
  return localized.IsEmpty() ? RString(kWrongSignatureFallback) : localized;
}

// Whether the bank at the index is vouched for by the key.
bool BankPassesKey(int index, const SignatureKey& key, const KeepAliveTick& keepAlive) {
  QFBank* const bank = GetBank(index);
  if (bank == nullptr) return false;
  AutoArray<SignatureRecord> found;
  if (!FindBankSignatureFiles(bank->GetOpenName().CStr(), &key, 1, 1, found)) return false;
  const SignatureRecord& signature = found[0];
  // Version 1 signs the stored hash, version 2 the stored hash with the
  // names and the prefix.
  AutoArray<uint8_t> signedHash;
  if (!bank->GetSignatureHash(signedHash, signature.version, 0)) return false;
  // Either hash trusts the stored hash, so the bank's bytes are hashed too.
  BankSignatureCheck check(index, signature, signedHash, kKindStoredOrNames,
                           BankHashJob::Mode::kOneBlockPerStep);
  while (!check.Advance()) Tick(keepAlive);
  return check.Verified();
}

}  // namespace

SignatureKey BuiltInSignatureKey() {
  SignatureKey key;
  SignatureKeyFromHex(kBuiltInKeyHex, key);
  return key;
}

std::string BuiltInSignatureKeyHex() {
  return kBuiltInKeyHex;
}

bool SignatureKeyFromHex(const char* hex, SignatureKey& key) {
  const size_t length = hex != nullptr ? std::strlen(hex) : 0;
  if (length % 2 != 0 || length / 2 <= static_cast<size_t>(kSignerKeyModulusOffset)) return false;
  AutoArray<uint8_t> blob;
  blob.Resize(static_cast<int>(length / 2));
  for (size_t i = 0; i < length; i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    blob[static_cast<int>(i / 2)] = static_cast<uint8_t>(high << 4 | low);
  }
  key.name = RString(kBuiltInSignatureKeyName);
  key.key = std::move(blob);
  return true;
}

SignatureKey ReadDataSignatureKey(const ParamClass& settings) {
  const ParamEntryPtr value = settings.FindEntry(kDataSignatureKeySetting);
  if (!value || value->IsClass()) return BuiltInSignatureKey();
  SignatureKey key;
  if (!SignatureKeyFromHex(value->GetValueText().CStr(), key)) {
    LstF("The setting %s holds no key; the built-in data signature key is used",
         kDataSignatureKeySetting);
    return BuiltInSignatureKey();
  }
  return key;
}

std::vector<std::string> DefaultSignatureKeyFolders() {
  return {"Keys\\", "Expansion\\Keys\\"};
}

std::vector<SignatureKey> LoadSignatureKeys(const std::vector<std::string>& folders) {
  std::vector<SignatureKey> keys;
  for (const std::string& folder : folders) {
    for (const std::string& path : MatchingFiles(folder, "*.kvkey")) {
      SignatureKey key;
      if (!LoadKeyFile(key, path.c_str())) {
        LstF("Cannot load key %s", path.c_str());
        continue;
      }
      // Only a second copy of the same key is dropped: two keys may share a
      // name, and an answer presenting either must find its own.
      if (ContainsKey(keys, key)) continue;
      keys.push_back(std::move(key));
    }
  }
  return keys;
}

bool TestSignatureFile(const char* path, const BankHashSet& hashes,
                       const std::vector<SignatureKey>& keys, BankHashReport& report) {
  SignatureRecord signature;
  if (!LoadSignatureFile(signature, path)) {
    ReportHashFailure(report, "Cannot load signature %s Test FAILED!", path);
    return false;
  }
  // Several loaded keys may share the signature's key name: the one with the
  // bytes the file carries is its signer; otherwise the first of that name
  // is tried, so a file cannot vouch for itself.
  const SignatureKey* key = FindSameKey(keys, signature.signer);
  if (key == nullptr) key = FindKeyByName(keys, signature.signer.name);
  if (key == nullptr) {
    ReportHashFailure(report, "Key not found for signature %s Test FAILED!", path);
    return false;
  }
  // The file names its key and carries a copy of it; only the loaded key
  // vouches for anything.
  signature.signer = *key;
  switch (signature.version) {
    case 1:
      LstF("Warning: Signature %s is deprecated!", path);
      if (!VerifySignatureHash(hashes.stored, signature, kKindStoredOrNames)) {
        ReportHashFailure(report, "Signature %s is wrong. Err 0x10. Test FAILED!", path);
        return false;
      }
      return true;
    case 2:
      if (!VerifySignatureHash(hashes.signedV0, signature, kKindStoredOrNames)) {
        ReportHashFailure(report, "Signature %s is wrong. Err 0x20. Test FAILED!", path);
        return false;
      }
      if (!VerifySignatureHash(hashes.signedV2, signature, kKindContent)) {
        ReportHashFailure(report, "Signature %s is wrong. Err 0x22. Test FAILED!", path);
        return false;
      }
      return true;
    default:
      // A version this program cannot test proves nothing.
      ReportHashFailure(report, "Signature %s has unsupported version %d. Test FAILED!", path,
                        static_cast<int>(signature.version));
      return false;
  }
}

int CheckAllSignatures(const SignatureReportOptions& options) {
  const std::vector<SignatureKey> keys = LoadSignatureKeys(options.keyFolders);
  SignatureReportSink sink(options.keepAlive);

  const auto start = std::chrono::steady_clock::now();
  LstF("*** ALL SIGNATURES CHECK START ***");
  for (int i = 0; i < GetBankCount(); ++i) {
    sink.KeepAlive();
    QFBank* const bank = GetBank(i);
    if (bank == nullptr) continue;
    BankHashSet hashes;
    if (!bank->TestHashes(options.full, sink, hashes)) continue;
    const SplitPath path = Split(bank->GetOpenName().CStr());
    if (path.name.empty()) continue;
    for (const std::string& file : MatchingFiles(path.folder, path.name + ".*.kvsign")) {
      TestSignatureFile(file.c_str(), hashes, keys, sink);
    }
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  LstF("*** ALL SIGNATURES CHECK END (%d ms)***", static_cast<int>(elapsed.count()));
  return sink.Failures();
}

bool VerifyBankSignatures(const SignatureKey& key, const BankSignatureHooks& hooks) {
  for (int i = 0; i < GetBankCount(); ++i) {
    if (BankPassesKey(i, key, hooks.keepAlive)) continue;
    const RString text = WrongSignatureText();
    ErrorMessageF("%s\r\nSignature of %s is wrong.", text.CStr(), GetBankOpenName(i).CStr());
    return false;
  }
  if (hooks.prepareWorldBankChecks) hooks.prepareWorldBankChecks();
  Tick(hooks.keepAlive);
  return true;
}
