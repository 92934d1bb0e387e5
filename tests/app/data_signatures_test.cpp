#include "app/data_signatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_functions.h"
#include "app/report_log.h"
#include "banks/bank.h"
#include "banks/bank_hashes.h"
#include "banks/bank_registry.h"
#include "config/param_file.h"
#include "tests/banks/bank_fixture.h"
#include "tests/banks/signature_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tools/bank_signer/bank_signer.h"
#include "tests/support/source_tree.h"

namespace {

using vorn::test::BankDataFolder;
using vorn::test::BankEntry;
using vorn::test::Bytes;
using vorn::test::ExtendedBank;
using vorn::test::KeyFileBytes;
using vorn::test::RecordingFrameFunctions;
using vorn::test::SignatureFileBytes;
using vorn::test::Slot;
using vorn::test::TempDir;
using vorn::test::TestSigningKey;
using vorn::test::ToBytes;

bank_writer::Bank SampleBank(const std::string& prefix, size_t configSize = 64) {
  bank_writer::Bank bank =
      ExtendedBank({{"prefix", prefix}}, {BankEntry("config.cpp", std::string(configSize, 'c')),
                                          BankEntry("data\\wall.paa", "texture bytes"),
                                          BankEntry("scripts\\init.sqf", "hint 1;")});
  bank.trailer = true;
  return bank;
}

struct Hashes {
  Bytes stored;
  Bytes signedV0;
  Bytes signedV2;
};

// How a signature file of a test bank is made.
struct Signing {
  const TestSigningKey* key = &TestSigningKey::Main();
  std::string keyName = "alpha";
  int32_t version = 2;
  // Sign something else in place of the hash of that kind.
  bool spoilStored = false;
  bool spoilV0 = false;
  bool spoilV2 = false;
};

class DataSignatures : public ::testing::Test {
 protected:
  void SetUp() override { SetLogsSilenced(false); }
  void TearDown() override { SetLogsSilenced(true); }

  // Writes "addons/<name>.pbo" and adds it to the bank list.
  QFBank& ListBank(const std::string& name, const bank_writer::Bank& bank) {
    folder_.WriteBank("addons/" + name, bank);
    const Ref<QFBank> opened = folder_.Open("addons/" + name);
    EXPECT_TRUE(opened->LoadHeaders());
    AddBank(opened.Get());
    return *opened;
  }

  static Hashes HashesOf(QFBank& bank) {
    AutoArray<uint8_t> stored;
    AutoArray<uint8_t> v0;
    AutoArray<uint8_t> v2;
    EXPECT_TRUE(bank.GetSignatureHash(stored, kBankHashStored, 0));
    EXPECT_TRUE(bank.GetSignatureHash(v0, kBankHashSigned, 0));
    EXPECT_TRUE(bank.GetSignatureHash(v2, kBankHashSigned, 2));
    return {ToBytes(stored), ToBytes(v0), ToBytes(v2)};
  }

  // Writes "addons/<bank>.pbo.<key name>.kvsign" and returns its path.
  std::string Sign(QFBank& bank, const std::string& bankName, const Signing& signing) {
    const Hashes hashes = HashesOf(bank);
    const Bytes other = vorn::test::Sha1Of("something else");
    const TestSigningKey& key = *signing.key;
    const Bytes signature1 = key.Sign(signing.spoilStored ? other : hashes.stored);
    const Bytes signature2 = key.Sign(signing.spoilV0 ? other : hashes.signedV0);
    const Bytes signature3 = key.Sign(signing.spoilV2 ? other : hashes.signedV2);
    const std::string path = "addons/" + bankName + ".pbo." + signing.keyName + ".kvsign";
    folder_.WriteFile(
        path, SignatureFileBytes(signing.keyName, key.Blob(), signature1, signing.version != 1,
                                 signing.version, signature2, signature3));
    return path;
  }

  void WriteKey(const std::string& path, const std::string& name, const TestSigningKey& key) {
    folder_.WriteFile(path, KeyFileBytes(name, key.Blob()));
  }

  SignatureReportOptions Report(bool full = false) {
    SignatureReportOptions options;
    options.full = full;
    options.keepAlive = [this] { ++ticks_; };
    return options;
  }

  BankDataFolder folder_;
  RecordingFrameFunctions recorded_;
  int ticks_ = 0;
};

std::vector<std::string> Without(std::vector<std::string> lines, const std::string& fragment) {
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const std::string& line) {
                               return line.find(fragment) != std::string::npos;
                             }),
              lines.end());
  return lines;
}

TEST_F(DataSignatures, KeysAreReadInFolderOrderAndOnlyACopyOfAKeyIsDropped) {
  WriteKey("Keys/alpha.kvkey", "alpha", TestSigningKey::Main());
  WriteKey("Keys/beta.kvkey", "beta", TestSigningKey::Other());
  WriteKey("Keys/notes.txt", "gamma", TestSigningKey::Other());
  // Same name and bytes as Keys/alpha: a copy.
  WriteKey("Expansion/Keys/alpha_copy.kvkey", "alpha", TestSigningKey::Main());
  // Same name, other bytes: a key of its own.
  WriteKey("Expansion/Keys/alpha_other.kvkey", "alpha", TestSigningKey::Other());
  // Same bytes, other name: also a key of its own.
  WriteKey("Expansion/Keys/delta.kvkey", "delta", TestSigningKey::Main());

  const std::vector<SignatureKey> keys = LoadSignatureKeys(DefaultSignatureKeyFolders());
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_STREQ(keys[0].name.CStr(), "alpha");
  EXPECT_EQ(ToBytes(keys[0].key), TestSigningKey::Main().Blob());
  EXPECT_STREQ(keys[1].name.CStr(), "beta");
  EXPECT_STREQ(keys[2].name.CStr(), "alpha");
  EXPECT_EQ(ToBytes(keys[2].key), TestSigningKey::Other().Blob());
  EXPECT_STREQ(keys[3].name.CStr(), "delta");
  EXPECT_EQ(ToBytes(keys[3].key), TestSigningKey::Main().Blob());
}

TEST_F(DataSignatures, ReportLogsEveryFailureWithItsCode) {
  WriteKey("Keys/alpha.kvkey", "alpha", TestSigningKey::Main());
  WriteKey("Keys/beta.kvkey", "beta", TestSigningKey::Other());

  struct Case {
    const char* bank;
    Signing signing;
    // The failure line with "@" for the signature file's path; empty for none.
    std::string failure;
  };
  Signing byOther;
  byOther.key = &TestSigningKey::Other();
  Signing version1;
  version1.version = 1;
  Signing version1Wrong = version1;
  version1Wrong.spoilStored = true;
  Signing wrongV0;
  wrongV0.spoilV0 = true;
  Signing wrongV2;
  wrongV2.spoilV2 = true;
  Signing unknownKey;
  unknownKey.keyName = "nobody";
  Signing futureVersion;
  futureVersion.version = 7;
  Signing beta;
  beta.keyName = "beta";
  beta.key = &TestSigningKey::Other();
  const std::vector<Case> cases = {
      {"good", Signing{}, ""},
      {"good_beta", beta, ""},
      {"old", version1, ""},
      {"old_wrong", version1Wrong, "Signature @ is wrong. Err 0x10. Test FAILED!"},
      {"wrong_v0", wrongV0, "Signature @ is wrong. Err 0x20. Test FAILED!"},
      {"wrong_v2", wrongV2, "Signature @ is wrong. Err 0x22. Test FAILED!"},
      // The file carries the signer's key; only the loaded key of its name counts.
      {"own_key", byOther, "Signature @ is wrong. Err 0x20. Test FAILED!"},
      {"unknown_key", unknownKey, "Key not found for signature @ Test FAILED!"},
      {"future", futureVersion, "Signature @ has unsupported version 7. Test FAILED!"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    QFBank& bank = ListBank(c.bank, SampleBank(std::string("vorn\\") + c.bank));
    const std::string path = Sign(bank, c.bank, c.signing);
    std::string line = c.failure;
    if (line.empty()) continue;
    line.replace(line.find('@'), 1, path);
    expected.push_back(line);
  }
  ListBank("unreadable", SampleBank("vorn\\unreadable"));
  folder_.WriteFile("addons/unreadable.pbo.alpha.kvsign", "al");
  expected.push_back("Cannot load signature addons/unreadable.pbo.alpha.kvsign Test FAILED!");
  bank_writer::Bank unhashed = SampleBank("vorn\\unhashed");
  unhashed.trailer = false;
  ListBank("unhashed", unhashed);
  expected.push_back("Hash of addons/unhashed.pbo not loaded. Error 0x10. Test FAILED!");
  // Only its hashes are tested.
  ListBank("nosignature", SampleBank("vorn\\nosignature"));

  EXPECT_EQ(CheckAllSignatures(Report()), static_cast<int>(expected.size()));

  const std::vector<std::string> lines = recorded_.Texts(Slot::LstF);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "*** ALL SIGNATURES CHECK START ***");
  EXPECT_TRUE(lines.back().rfind("*** ALL SIGNATURES CHECK END (", 0) == 0) << lines.back();
  EXPECT_TRUE(lines.back().find(" ms)***") != std::string::npos) << lines.back();
  // Version 1 is deprecated whether it passes or not.
  EXPECT_TRUE(recorded_.Contains(Slot::LstF,
                                 "Warning: Signature addons/old.pbo.alpha.kvsign is deprecated!"));
  EXPECT_TRUE(recorded_.Contains(
      Slot::LstF, "Warning: Signature addons/old_wrong.pbo.alpha.kvsign is deprecated!"));

  const std::vector<std::string> failures =
      Without(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), "deprecated");
  EXPECT_EQ(failures, expected);
  // Every failure is a warning too.
  EXPECT_EQ(recorded_.Texts(Slot::Warning), expected);
}

TEST_F(DataSignatures, ASignatureIsTestedWithTheLoadedKeyOfItsNameAndBytes) {
  // Two loaded keys share a name: each bank passes with the key that signed it.
  WriteKey("Keys/alpha.kvkey", "alpha", TestSigningKey::Main());
  WriteKey("Expansion/Keys/alpha.kvkey", "alpha", TestSigningKey::Other());
  Signing byFirst;
  Signing bySecond;
  bySecond.key = &TestSigningKey::Other();
  Sign(ListBank("first", SampleBank("vorn\\first")), "first", byFirst);
  Sign(ListBank("second", SampleBank("vorn\\second")), "second", bySecond);

  EXPECT_EQ(CheckAllSignatures(Report()), 0);
  EXPECT_TRUE(recorded_.Texts(Slot::Warning).empty());
}

TEST_F(DataSignatures, FullReportHashesWholeBanksAndKeepsTheWatchdogAlive) {
  WriteKey("Keys/alpha.kvkey", "alpha", TestSigningKey::Main());
  // Five blocks of 64 KiB.
  QFBank& big = ListBank("big", SampleBank("vorn\\big", 5 * 65536));
  Sign(big, "big", Signing{});

  // Signatures cover the names and the content that is not excluded; the
  // stored hash also covers the texture, which only the full check reads.
  bank_writer::Bank bank = SampleBank("vorn\\changed");
  std::string image = bank_writer::BuildBank(bank);
  folder_.WriteFile("addons/changed.pbo", image);
  {
    const Ref<QFBank> original = folder_.Open("addons/changed");
    original->LoadHeaders();
    AddBank(original.Get());
    Sign(*original, "changed", Signing{});
    RemoveBank(original.Get());
  }
  const size_t texture = image.find("texture bytes");
  ASSERT_NE(texture, std::string::npos);
  image[texture] = 'T';
  folder_.WriteFile("addons/changed2.pbo", image);
  std::filesystem::rename(folder_.DiskPath("addons/changed.pbo.alpha.kvsign"),
                          folder_.DiskPath("addons/changed2.pbo.alpha.kvsign"));
  {
    const Ref<QFBank> changed = folder_.Open("addons/changed2");
    changed->LoadHeaders();
    AddBank(changed.Get());
  }

  EXPECT_EQ(CheckAllSignatures(Report(false)), 0);
  const int quickTicks = ticks_;
  ticks_ = 0;
  EXPECT_EQ(CheckAllSignatures(Report(true)), 1);
  EXPECT_EQ(
      recorded_.Texts(Slot::Warning),
      std::vector<std::string>{"Hash of addons/changed2.pbo invalid. Error 0x32. Test FAILED!"});
  // A tick per bank, and one per block of the hashed banks.
  EXPECT_EQ(quickTicks, 2);
  EXPECT_GE(ticks_, 2 + 5);
}

TEST_F(DataSignatures, BuiltInKeyIsAReplaceableBlob) {
  const SignatureKey key = BuiltInSignatureKey();
  EXPECT_STREQ(key.name.CStr(), kBuiltInSignatureKeyName);
  ASSERT_EQ(key.key.Size(), 148);
  // "RSA1", 1,024 bits, exponent 65,537.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.key.Data()) + 8, 4), "RSA1");
  EXPECT_EQ(key.key[12] | key.key[13] << 8, 1024);
  EXPECT_EQ(key.key[16] | key.key[17] << 8 | key.key[18] << 16, 65537);

  SignatureKey fromSetting;
  ASSERT_TRUE(SignatureKeyFromHex(BuiltInSignatureKeyHex().c_str(), fromSetting));
  EXPECT_TRUE(KeysEqual(fromSetting, key));

  std::string lower = BuiltInSignatureKeyHex();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_TRUE(SignatureKeyFromHex(lower.c_str(), fromSetting));
  EXPECT_TRUE(KeysEqual(fromSetting, key));

  SignatureKey untouched;
  for (const char* bad : {"", "0602", "06020000002400005253413100040000010001000", "zz"}) {
    EXPECT_FALSE(SignatureKeyFromHex(bad, untouched)) << bad;
  }
  EXPECT_FALSE(SignatureKeyFromHex((BuiltInSignatureKeyHex() + "g0").c_str(), untouched));
  EXPECT_EQ(untouched.key.Size(), 0);
}

TEST_F(DataSignatures, SettingReplacesTheBuiltInKey) {
  const SignatureKey builtIn = BuiltInSignatureKey();
  ParamFile settings("Vorn.cfg");
  EXPECT_TRUE(KeysEqual(ReadDataSignatureKey(settings), builtIn));

  const Bytes blob = TestSigningKey::Other().Blob();
  std::string hex;
  for (uint8_t byte : blob) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  settings.Add(kDataSignatureKeySetting, hex.c_str());
  const SignatureKey replaced = ReadDataSignatureKey(settings);
  EXPECT_STREQ(replaced.name.CStr(), kBuiltInSignatureKeyName);
  EXPECT_EQ(ToBytes(replaced.key), blob);

  settings.Add(kDataSignatureKeySetting, "not a key");
  EXPECT_TRUE(KeysEqual(ReadDataSignatureKey(settings), builtIn));
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "The setting dataSignatureKey holds no key"));
}

TEST_F(DataSignatures, BuiltInKeyCheckNeedsASignatureAndUnchangedBytes) {
  const SignatureKey key = TestSigningKey::Main().Key("vorn");
  int prepared = 0;
  BankSignatureHooks hooks;
  hooks.keepAlive = [this] { ++ticks_; };
  hooks.prepareWorldBankChecks = [&prepared] { ++prepared; };

  Signing vorn;
  vorn.keyName = "vorn";
  Signing vornVersion1 = vorn;
  vornVersion1.version = 1;
  Sign(ListBank("a", SampleBank("vorn\\a", 3 * 65536)), "a", vorn);
  Sign(ListBank("b", SampleBank("vorn\\b")), "b", vornVersion1);
  EXPECT_TRUE(VerifyBankSignatures(key, hooks));
  EXPECT_EQ(prepared, 1);
  // The bytes are hashed too, with a tick per block.
  EXPECT_GE(ticks_, 3);
  EXPECT_TRUE(recorded_.Texts(Slot::ErrorMessage).empty());

  struct Case {
    const char* what;
    Signing signing;
    bool signFile;
    bool changeTexture;
  };
  Signing otherKey = vorn;
  otherKey.key = &TestSigningKey::Other();
  Signing wrongName;
  Signing spoiled = vorn;
  spoiled.spoilV0 = true;
  const std::vector<Case> cases = {
      {"no signature file", vorn, false, false},
      {"signed by another key of that name", otherKey, true, false},
      {"signed under another name", wrongName, true, false},
      {"signature over other bytes", spoiled, true, false},
      // The signature still matches its hash; the bank's bytes do not.
      {"bytes changed after signing", vorn, true, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBanks();
    recorded_.Clear();
    prepared = 0;
    std::string name = "bad" + std::to_string(++number);
    const bank_writer::Bank bank = SampleBank("vorn\\" + name);
    QFBank& listed = ListBank(name, bank);
    if (c.signFile) Sign(listed, name, c.signing);
    if (c.changeTexture) {
      // The same bank with one texture byte changed, under a new file name
      // (the file layer caches what it read) with the signature file moved.
      std::string image = bank_writer::BuildBank(bank);
      image[image.find("texture bytes")] = 'X';
      const std::string changed = name + "x";
      folder_.WriteFile("addons/" + changed + ".pbo", image);
      std::filesystem::rename(folder_.DiskPath("addons/" + name + ".pbo.vorn.kvsign"),
                              folder_.DiskPath("addons/" + changed + ".pbo.vorn.kvsign"));
      ClearBanks();
      const Ref<QFBank> reopened = folder_.Open("addons/" + changed);
      ASSERT_TRUE(reopened->LoadHeaders());
      AddBank(reopened.Get());
      name = changed;
    }
    EXPECT_FALSE(VerifyBankSignatures(key, hooks));
    EXPECT_EQ(prepared, 0);
    const std::vector<std::string> fatal = recorded_.Texts(Slot::ErrorMessage);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], "The game data is damaged or was modified.\r\nSignature of addons/" + name +
                            ".pbo is wrong.");
  }
}

class BuiltInKeyProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = InstallFrameFunctions(&functions_);
    functions_.SuppressMessageBoxes(true);
    ASSERT_TRUE(functions_.SetReportPath(report_.string()));
  }
  void TearDown() override { InstallFrameFunctions(previous_); }

  TempDir dir_;
  std::filesystem::path report_ = dir_.File("vorn_server.RPT");
  ReportFile reportFile_;
  ZklFrameFunctions functions_{reportFile_};
  AppFrameFunctions* previous_ = nullptr;
  BankDataFolder folder_;
};

TEST_F(BuiltInKeyProcess, ABankThatFailsEndsTheProcessWithCodeOne) {
  folder_.WriteBank("addons/unsigned", SampleBank("vorn\\unsigned"));
  const Ref<QFBank> bank = folder_.Open("addons/unsigned");
  AddBank(bank.Get());
  EXPECT_EXIT(VerifyBankSignatures(BuiltInSignatureKey()), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(TempDir::Read(report_).find("\r\nSignature of addons/unsigned.pbo is wrong."),
            std::string::npos);
}

TEST_F(BuiltInKeyProcess, TheSampleDataTestKeySignsForTheBuiltInKey) {
  const std::string source = vorn::test::SourceTree().string();
  std::string error;
  const auto key = bank_signer::SigningKey::FromFile(
      source + "/tools/bank_signer/sample_data_test_key.private.sexp", &error);
  ASSERT_TRUE(key) << error;
  EXPECT_EQ(key->PublicBlob(), ToBytes(BuiltInSignatureKey().key));

  folder_.WriteBank("addons/core", SampleBank("core", 70000));
  ASSERT_TRUE(bank_signer::SignBank(folder_.DiskPath("addons/core.pbo"), *key,
                                    kBuiltInSignatureKeyName, &error))
      << error;
  const Ref<QFBank> bank = folder_.Open("addons/core");
  AddBank(bank.Get());
  EXPECT_TRUE(VerifyBankSignatures(BuiltInSignatureKey()));
}

}  // namespace
