#include "banks/bank_hashes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/hash_calculator.h"
#include "tests/banks/bank_fixture.h"
#include "tests/banks/signature_fixture.h"

namespace {

using vorn::test::BankDataFolder;
using vorn::test::BankEntry;
using vorn::test::Bytes;
using vorn::test::ExtendedBank;
using vorn::test::Sha1Of;
using vorn::test::ToBytes;

bank_writer::Bank PrefixedBank(std::vector<bank_writer::Entry> entries, bool trailer = true) {
  bank_writer::Bank bank = ExtendedBank({{"prefix", "data\\sample"}}, std::move(entries));
  bank.trailer = trailer;
  return bank;
}

std::string Text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class BankHashes : public ::testing::Test {
 protected:
  Ref<QFBank> Write(const std::string& path, const bank_writer::Bank& bank) {
    folder_.WriteBank(path, bank);
    Ref<QFBank> opened = folder_.Open(path);
    EXPECT_TRUE(opened->LoadHeaders());
    return opened;
  }

  Bytes Names(QFBank& bank) {
    AutoArray<uint8_t> hash;
    EXPECT_TRUE(bank.HashFileNames(hash));
    return ToBytes(hash);
  }

  Bytes Content(QFBank& bank) {
    AutoArray<uint8_t> hash;
    EXPECT_TRUE(bank.HashContent(hash));
    return ToBytes(hash);
  }

  BankDataFolder folder_;
};

TEST_F(BankHashes, NameHashIgnoresLetterCaseAndEntryOrder) {
  const Ref<QFBank> plain = Write("plain", PrefixedBank({BankEntry("scripts\\init.sqf", "a"),
                                                         BankEntry("config.cpp", "bb"),
                                                         BankEntry("empty.txt", "")}));
  const Ref<QFBank> shuffled = Write("shuffled", PrefixedBank({BankEntry("Config.CPP", "xyz"),
                                                               BankEntry("SCRIPTS\\Init.sqf", "q")}));
  const Ref<QFBank> renamed = Write("renamed", PrefixedBank({BankEntry("config.cpp", "bb"),
                                                             BankEntry("scripts\\start.sqf", "a")}));

  // Only names count, in byte order, and empty entries not at all.
  EXPECT_EQ(Names(*plain), Sha1Of("config.cppscripts\\init.sqf"));
  EXPECT_EQ(Names(*shuffled), Names(*plain));
  EXPECT_NE(Names(*renamed), Names(*plain));
}

TEST_F(BankHashes, ContentHashCoversOnlyContentEntriesInFileOrder) {
  struct Case {
    const char* what;
    std::vector<bank_writer::Entry> entries;
    std::string hashed;
  };
  const std::string big(40000, 'z');
  const std::vector<Case> cases = {
      {"only excluded kinds",
       {BankEntry("tex\\wall.PAA", "p"), BankEntry("m.p3d", "m"), BankEntry("a.rtm", "r"),
        BankEntry("w.wrp", "w"), BankEntry("s.ogg", "o"), BankEntry("mat.EMAT", "e")},
       "nothing"},
      {"no entries", {}, "nothing"},
      {"empty content entries", {BankEntry("config.cpp", ""), BankEntry("x.paa", "1")}, "nothing"},
      {"mixed, in file order",
       {BankEntry("b.cpp", "first"), BankEntry("t.paa", "skip"), BankEntry("a.sqf", "second"),
        BankEntry("noext", "third"), BankEntry("tail.paa.txt", "fourth")},
       "firstsecondthirdfourth"},
      {"entries longer than a read piece", {BankEntry("big.bin", big), BankEntry("c.txt", "!")},
       big + "!"},
  };
  // Each case gets a file of its own: the file layer caches what it read.
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ref<QFBank> bank = Write("content" + std::to_string(++number), PrefixedBank(c.entries));
    EXPECT_EQ(Content(*bank), Sha1Of(c.hashed));
  }
}

TEST_F(BankHashes, ExcludedExtensionsAreTheBigBinaryKinds) {
  for (const char* name : {"a.p3d", "a.paa", "a.tga", "a.qwmat", "a.lip", "a.ogg", "a.wss",
                           "a.png", "a.jpg", "a.rtm", "a.pac", "a.fxy", "a.wrp", "a.nm", "a.xob",
                           "a.anm", "a.edds", "a.emat", "a.ptc", "dir\\B.JPG"}) {
    EXPECT_TRUE(IsBankHashExcludedName(name)) << name;
  }
  for (const char* name : {"config.cpp", "a.paa.bak", "paa", "a.p3dx", "a.", "noext"}) {
    EXPECT_FALSE(IsBankHashExcludedName(name)) << name;
  }
}

TEST_F(BankHashes, ContentRangesAreSortedByOffsetAndReportPadding) {
  const Ref<QFBank> bank = Write(
      "ranges", PrefixedBank({BankEntry("one.txt", "1111"), BankEntry("skip.paa", "pp"),
                              BankEntry("empty.txt", ""), BankEntry("two.txt", "22"),
                              BankEntry("___DummyPadding___", std::string(3, '\0'))}));
  std::vector<BankEntryRange> ranges = {{9, 9}};
  EXPECT_TRUE(CollectBankEntriesByOffset(*bank, ranges));
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0].size, 4u);
  EXPECT_EQ(ranges[1].offset, ranges[0].offset + 4 + 2);
  EXPECT_EQ(ranges[1].size, 2u);
  EXPECT_EQ(ranges[2].offset, ranges[1].offset + 2);
  EXPECT_EQ(ranges[2].size, 3u);

  const Ref<QFBank> excluded = Write("excluded", PrefixedBank({BankEntry("a.paa", "1"),
                                                               BankEntry("b.txt", "")}));
  EXPECT_FALSE(CollectBankEntriesByOffset(*excluded, ranges));
  EXPECT_TRUE(ranges.empty());
}

TEST_F(BankHashes, SignatureHashesJoinTheirParts) {
  const Ref<QFBank> bank = Write("signed", PrefixedBank({BankEntry("config.cpp", "class X {};"),
                                                         BankEntry("t.paa", "texture")}));
  AutoArray<uint8_t> stored;
  ASSERT_TRUE(bank->GetSignatureHash(stored, kBankHashStored, 0));
  ASSERT_EQ(stored.Size(), kSha1DigestSize);
  AutoArray<uint8_t> raw;
  ASSERT_TRUE(bank->ReadStoredHash(raw));
  EXPECT_EQ(ToBytes(stored), ToBytes(raw));

  const std::string names = Text(Names(*bank));
  const std::string prefix = bank->GetPrefix().CStr();
  AutoArray<uint8_t> hash;
  for (int version : {0, 1}) {
    ASSERT_TRUE(bank->GetSignatureHash(hash, kBankHashSigned, version));
    EXPECT_EQ(ToBytes(hash), Sha1Of(Text(ToBytes(stored)) + names + prefix));
  }
  ASSERT_TRUE(bank->GetSignatureHash(hash, kBankHashSigned, 2));
  EXPECT_EQ(ToBytes(hash), Sha1Of(Text(Sha1Of("class X {};")) + names + prefix));

  EXPECT_FALSE(bank->GetSignatureHash(hash, 0, 0));
  EXPECT_FALSE(bank->GetSignatureHash(hash, 3, 0));
  EXPECT_FALSE(bank->GetSignatureHash(hash, kBankHashSigned, 3));

  // Without a stored hash only the content-based version can be made.
  const Ref<QFBank> bare = Write("bare", PrefixedBank({BankEntry("config.cpp", "c")}, false));
  EXPECT_FALSE(bare->GetSignatureHash(hash, kBankHashStored, 0));
  EXPECT_FALSE(bare->GetSignatureHash(hash, kBankHashSigned, 0));
  EXPECT_TRUE(bare->GetSignatureHash(hash, kBankHashSigned, 2));
}

class RecordingReport : public BankHashReport {
 public:
  void Failure(const char* text) override { failures.emplace_back(text); }
  void KeepAlive() override { ++ticks; }

  std::vector<std::string> failures;
  int ticks = 0;
};

TEST_F(BankHashes, TestHashesReportsEachFailureWithItsCode) {
  const bank_writer::Bank good =
      PrefixedBank({BankEntry("config.cpp", std::string(200000, 'c')), BankEntry("t.paa", "t")});

  // A listed bank with its stored hash: every hash is made, the full test
  // hashes the whole bank with a keep-alive tick between the blocks.
  folder_.WriteBank("listed", good);
  const Ref<QFBank> listed = folder_.Open("listed");
  AddBank(listed.Get());
  for (bool full : {false, true}) {
    RecordingReport report;
    BankHashSet hashes;
    EXPECT_TRUE(listed->TestHashes(full, report, hashes));
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(hashes.stored.Size(), kSha1DigestSize);
    EXPECT_EQ(hashes.signedV0.Size(), kSha1DigestSize);
    EXPECT_EQ(hashes.signedV2.Size(), kSha1DigestSize);
    // 200,000 bytes are four blocks of 64 KiB.
    if (full) {
      EXPECT_GE(report.ticks, 4);
    }
  }

  struct Case {
    const char* what;
    bool trailer;
    bool list;
    bool tamper;
    bool full;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no stored hash", false, true, false, false,
       ".pbo not loaded. Error 0x10. Test FAILED!"},
      {"not in the bank list", true, false, false, true,
       ".pbo not computed. Error 0x31. Test FAILED!"},
      {"content changed after hashing", true, true, true, true,
       ".pbo invalid. Error 0x32. Test FAILED!"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "bad" + std::to_string(++number);
    bank_writer::Bank bank = good;
    bank.trailer = c.trailer;
    std::string image = bank_writer::BuildBank(bank);
    if (c.tamper) image[image.size() / 2] ^= 0x01;
    folder_.WriteFile(name + ".pbo", image);
    const Ref<QFBank> opened = folder_.Open(name);
    if (c.list) AddBank(opened.Get());
    RecordingReport report;
    BankHashSet hashes;
    EXPECT_FALSE(opened->TestHashes(c.full, report, hashes));
    EXPECT_EQ(report.failures, std::vector<std::string>{"Hash of " + name + c.message});
    if (c.list) RemoveBank(opened.Get());
  }
}

}  // namespace
