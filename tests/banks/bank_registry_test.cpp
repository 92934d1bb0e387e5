#include "banks/bank_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "banks/bank_services.h"
#include "banks/fileserver/file_functions.h"
#include "core/diagnostics.h"
#include "tests/banks/bank_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using bank_writer::Bank;
using vorn::test::BankDataFolder;
using vorn::test::BankEntry;
using vorn::test::BufferText;
using vorn::test::ExtendedBank;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

using vorn::test::ReportLogOpen;

// A bank with a prefix and no file, listed for the lookup tests.
Ref<QFBank> ListedBank(const char* prefix) {
  const Ref<QFBank> bank = new QFBank();
  bank->SetPrefix(RString(prefix));
  AddBank(bank.Get());
  return bank;
}

std::vector<std::string> Prefixes() {
  std::vector<std::string> prefixes;
  for (int i = 0; i < GetBankCount(); ++i) prefixes.emplace_back(GetBankPrefix(i).CStr());
  return prefixes;
}

class FakeMod : public BankMod {
 public:
  FakeMod(std::string folder, bool missing = false)
      : folder_(std::move(folder)), missing_(missing) {}
  RString Folder() const override { return RString(folder_.c_str()); }
  bool FolderMissing() const override { return missing_; }
  void AddBank(const RString& prefix, const RString& openName) override {
    banks.emplace_back(prefix.CStr(), openName.CStr());
  }
  std::vector<std::pair<std::string, std::string>> banks;

 private:
  std::string folder_;
  bool missing_;
};

// Installed for its lifetime.
class FakeModList : public BankModList {
 public:
  explicit FakeModList(std::vector<FakeMod*> mods)
      : mods_(std::move(mods)), previous_(SetBankModList(this)) {}
  ~FakeModList() override { SetBankModList(previous_); }
  bool ForEachMod(Visit visit, void* context) override {
    for (FakeMod* mod : mods_) {
      if (visit(mod, context)) return true;
    }
    return visit(nullptr, context);
  }

 private:
  std::vector<FakeMod*> mods_;
  BankModList* previous_;
};

BankFolderOptions AddonOptions() {
  BankFolderOptions options;
  options.subfolder = "addons";
  options.prefixFromName = false;
  options.scanConfigs = true;
  options.loadHeaders = true;
  return options;
}

TEST(PrefixMatchLengthTest, ComparesTheWholePrefixFoldingAsciiLettersOnly) {
  const struct {
    const char* text;
    const char* prefix;
    int length;
  } cases[] = {
      {"a\\b\\c", "a\\b\\", 4}, {"A\\B\\c", "a\\b\\", 4}, {"a\\bc", "a\\b\\", 0},
      {"a\\", "a\\b\\", 0},     {"a/b/c", "a\\b\\", 0},   {"anything", "", 0},
      {"\xC4\\x", "\xE4\\", 0},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(PrefixMatchLength(test.text, test.prefix), test.length)
        << test.text << " / " << test.prefix;
  }
}

TEST(BankLookupByPrefixTest, TheLongestMatchingPrefixServesThePath) {
  const BankDataFolder data;
  const Ref<QFBank> empty = ListedBank("");
  const Ref<QFBank> outer = ListedBank("a\\");
  const Ref<QFBank> inner = ListedBank("a\\b\\");
  const Ref<QFBank> sameAsOuter = ListedBank("A\\");
  const struct {
    const char* path;
    QFBank* bank;
  } cases[] = {
      {"a\\b\\x", inner.Get()},
      {"a\\c", outer.Get()},
      {"A\\B\\X", inner.Get()},
      {"a\\bx", outer.Get()},
      {"a/b/x", nullptr},
      {"b\\x", nullptr},
      {"", nullptr},
      {"a:\\b\\x", nullptr},
      {"c:\\a\\b", nullptr},
      {"a", nullptr},
  };
  for (const auto& test : cases) EXPECT_EQ(FindBankByPrefix(test.path), test.bank) << test.path;
}

TEST(BankListTest, BanksAreListedInOrderAndRemovalTellsTheCallbacks) {
  const BankDataFolder data;
  const Ref<QFBank> first = ListedBank("first\\");
  const Ref<QFBank> second = ListedBank("second\\");
  EXPECT_EQ(FindBankIndex(second.Get()), 1);
  EXPECT_EQ(GetBank(2), nullptr);
  EXPECT_EQ(GetBank(-1), nullptr);

  static std::vector<std::string> removed;
  removed.clear();
  const BankRemovalCallback callback = [](QFBank& bank) {
    removed.emplace_back(bank.GetPrefix().CStr());
  };
  AddBankRemovalCallback(callback);
  EXPECT_TRUE(RemoveBank(first.Get()));
  EXPECT_FALSE(RemoveBank(first.Get()));
  RemoveBankRemovalCallback(callback);
  EXPECT_EQ(removed, std::vector<std::string>{"first\\"});
  EXPECT_EQ(Prefixes(), std::vector<std::string>{"second\\"});
  EXPECT_EQ(FindBankIndex(first.Get()), -1);
}

// A bank "addons\data.pbo" with the prefix data\ holding a stored and a
// packed entry, a disk file outside every prefix, and one under the prefix
// that the bank lacks.
class BankPathTest : public testing::Test {
 protected:
  void SetUp() override {
    data_.WriteBank("addons/data",
                    ExtendedBank({{"prefix", "data"}},
                                 {BankEntry("stored.txt", "stored bytes", false, 1111),
                                  BankEntry("packed.txt", std::string(500, 'p'), true, 2222)}));
    data_.WriteFile("loose/disk.txt", "on disk");
    data_.WriteFile("data/absent.txt", "on disk under the prefix");
    BankFolderOptions options = AddonOptions();
    OpenBanksInFolder(options, "addons");
    ASSERT_EQ(GetBankCount(), 1);
  }

  BankDataFolder data_;
};

TEST_F(BankPathTest, PathsUnderAPrefixAreAnsweredByTheBankAloneOthersByTheDisk) {
  const struct {
    const char* path;
    bool exists;
    bool inBanks;
    uint32_t size;
    uint32_t time;
    const char* contents;
  } cases[] = {
      {"data\\stored.txt", true, true, 12, 1111, "stored bytes"},
      {"DATA\\Packed.TXT", true, true, 500, 2222, nullptr},
      {"data\\absent.txt", false, false, 0, 0, "<null>"},
      {"loose\\disk.txt", true, false, 7, 0, "on disk"},
      {"loose\\none.txt", false, false, 0, 0, "<null>"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    EXPECT_EQ(FileExists(test.path), test.exists);
    EXPECT_EQ(FindFileInBanks(test.path), test.inBanks);
    EXPECT_EQ(GetFileSizeInBanks(test.path), test.size);
    if (test.time != 0) {
      EXPECT_EQ(GetFileTimeInBanks(test.path), test.time);
    }
    const std::string contents = test.contents != nullptr ? test.contents : std::string(500, 'p');
    const Ref<IFileBuffer> buffer = OpenFileBufferInBanks(test.path);
    EXPECT_EQ(buffer && buffer->IsError() ? "<null>" : BufferText(buffer), contents);
  }
}

TEST_F(BankPathTest, StreamsAndPointersReachFilesWhereverTheyLive) {
  QIFStreamB inBank;
  inBank.AutoOpen("data\\stored.txt", 7);
  EXPECT_EQ(vorn::test::ReadRest(inBank), "bytes");
  QIFStreamB onDisk;
  onDisk.AutoOpen("loose\\disk.txt");
  EXPECT_EQ(vorn::test::ReadRest(onDisk), "on disk");
  QIFStreamB absent;
  absent.AutoOpen("data\\absent.txt");
  EXPECT_TRUE(absent.IsFail());

  const Ref<QFBankPointer> pointer = MakeFilePointer("data\\stored.txt", 2, 8);
  EXPECT_EQ(BufferText(pointer->OpenBuffer()), "ored byt");
  const Ref<QFBankPointer> sub = pointer->SubRange(3, 100);
  EXPECT_EQ(BufferText(sub->OpenBuffer()), "d byt");
  EXPECT_EQ(BufferText(pointer->SubRange(50, 5)->OpenBuffer()), "");
}

TEST_F(BankPathTest, WithBanksDisabledEveryPathGoesToTheDisk) {
  SetBanksEnabled(false);
  EXPECT_FALSE(FileExists("data\\stored.txt"));
  EXPECT_TRUE(FileExists("data\\absent.txt"));
  EXPECT_EQ(BufferText(OpenFileBufferInBanks("data\\absent.txt")), "on disk under the prefix");
}

TEST_F(BankPathTest, AFilterThatRefusesTheBankHidesItsFiles) {
  struct RefuseAll : BankFilter {
    bool Accept(const QFBank&) const override { return false; }
  } refuse;
  GetBank(0)->Unload();
  EXPECT_FALSE(FileExists("data\\stored.txt", &refuse));
  EXPECT_EQ(GetFileTimeInBanks("data\\stored.txt", &refuse), 0u);
  EXPECT_TRUE(GetBank(0)->HeadersLoaded()) << "the refused bank still loads its entries";
}

TEST_F(BankPathTest, LooseFilesAnswerSizeAndTimeAndLeaveTheBankListing) {
  data_.WriteFile("data/stored.txt", "a longer loose replacement");
  QFBank& bank = *GetBank(0);
  bank.Unload();
  ASSERT_TRUE(bank.LoadHeaders());
  EXPECT_FALSE(FindFileInBanks("data\\stored.txt"));
  EXPECT_EQ(GetFileSizeInBanks("data\\stored.txt"), 26u);
  EXPECT_NE(GetFileTimeInBanks("data\\stored.txt"), 1111u);
  EXPECT_EQ(BufferText(OpenFileBufferInBanks("data\\stored.txt")), "a longer loose replacement");
}

TEST_F(BankPathTest, AWriterMayReplaceABankFileOnlyWhileNothingReadsIt) {
  ASSERT_NE(GFileBankFunctions, nullptr);
  QFBank& bank = *GetBank(0);
  {
    const Ref<IFileBuffer> reading = OpenFileBufferInBanks("data\\stored.txt");
    EXPECT_FALSE(GFileBankFunctions->FlushBank("ADDONS\\data.pbo"));
  }
  EXPECT_TRUE(GFileBankFunctions->FlushBank("ADDONS\\data.pbo"));
  EXPECT_FALSE(bank.HeadersLoaded());
  EXPECT_TRUE(GFileBankFunctions->FlushBank("addons\\other.pbo"));
}

TEST(OpenBanksTest, PrefixesComeFromThePropertyOrTheName) {
  const BankDataFolder data;
  data.WriteBank("addons/WithPrefix", ExtendedBank({{"prefix", "x\\y"}}, {BankEntry("a", "1")}));
  data.WriteBank("addons/Named", ExtendedBank({}, {BankEntry("a", "2")}));
  data.WriteFile("addons/notes.txt", "not a bank");
  for (const bool fromName : {false, true}) {
    SCOPED_TRACE(fromName);
    ClearBanks();
    BankFolderOptions options = AddonOptions();
    options.prefixFromName = fromName;
    OpenBanksInFolder(options, "addons");
    const std::vector<std::string> expected = {fromName ? "named\\" : "addons\\named\\", "x\\y\\"};
    EXPECT_EQ(Prefixes(), expected);
  }
}

TEST(OpenBanksTest, TheAddonCheckRefusesDuplicatePrefixesAndForeignBanks) {
  const BankDataFolder data;
  data.WriteBank("addons/a_first", ExtendedBank({{"prefix", "shared"}}, {BankEntry("f", "first")}));
  data.WriteBank("addons/b_second",
                 ExtendedBank({{"prefix", "SHARED"}}, {BankEntry("f", "second")}));
  data.WriteBank("addons/c_encrypted", ExtendedBank({{"encryption", "x"}}, {BankEntry("f", "e")}));
  data.WriteBank("addons/d_versioned", ExtendedBank({{"pboVersion", "2"}}, {BankEntry("f", "v")}));
  data.WriteBank("addons/e_foreign",
                 ExtendedBank({{"product", "elsewhere"}}, {BankEntry("f", "p")}));
  data.WriteBank("addons/f_ours", ExtendedBank({{"product", "VORN"}}, {BankEntry("f", "o")}));
  const ReportLogOpen open;
  const RecordingFrameFunctions recorder;
  BankFolderOptions options = AddonOptions();
  OpenBanksInFolder(options, "addons");
  EXPECT_EQ(Prefixes(), (std::vector<std::string>{"shared\\", "addons\\f_ours\\"}));
  EXPECT_EQ(BufferText(OpenFileBufferInBanks("shared\\f")), "first");
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            std::vector<std::string>{"Unable to open addons\\e_foreign.pbo "});
  EXPECT_TRUE(recorder.Texts(Slot::ErrorMessage).empty());
}

TEST(OpenBanksTest, BanksWithoutAHeaderExtensionLoadTheirEntries) {
  const BankDataFolder data;
  Bank plain;
  plain.entries = {BankEntry("config.cpp", "class X {};")};
  data.WriteBank("addons/plain", plain);
  data.WriteBank("addons/plain2", plain);
  BankFolderOptions options = AddonOptions();
  options.prefixFromName = true;
  OpenBanksInFolder(options, "addons");
  EXPECT_EQ(Prefixes(), (std::vector<std::string>{"plain\\", "plain2\\"}));
  EXPECT_EQ(BufferText(OpenFileBufferInBanks("plain\\config.cpp")), "class X {};");
  EXPECT_EQ(BufferText(OpenFileBufferInBanks("plain2\\config.cpp")), "class X {};");
}

TEST(OpenBanksTest, AModBankBeatsTheBaseBankOfTheSamePrefix) {
  const BankDataFolder data;
  data.WriteBank("addons/core", ExtendedBank({{"prefix", "core"}}, {BankEntry("f", "base")}));
  data.WriteBank("@mod/addons/core_fix",
                 ExtendedBank({{"prefix", "core"}}, {BankEntry("f", "mod")}));
  data.WriteBank("@gone/addons/other",
                 ExtendedBank({{"prefix", "other"}}, {BankEntry("f", "gone")}));
  FakeMod mod("@mod");
  FakeMod gone("@gone", true);
  const FakeModList list({&gone, &mod});
  BankFolderOptions options = AddonOptions();
  OpenAllModBanks(options);
  EXPECT_EQ(Prefixes(), std::vector<std::string>{"core\\"});
  EXPECT_EQ(BufferText(OpenFileBufferInBanks("core\\f")), "mod");
  EXPECT_EQ(
      mod.banks,
      (std::vector<std::pair<std::string, std::string>>{{"core\\", "@mod\\addons\\core_fix.pbo"}}));
  EXPECT_TRUE(gone.banks.empty());
}

TEST(OpenBanksTest, SameNamedBanksOfTwoModsShareThePrefixTheFirstServes) {
  const BankDataFolder data;
  data.WriteBank("@one/addons/x", ExtendedBank({}, {BankEntry("f", "one")}));
  data.WriteBank("@two/addons/x", ExtendedBank({}, {BankEntry("f", "two")}));
  FakeMod one("@one");
  FakeMod two("@two");
  const FakeModList list({&one, &two});
  BankFolderOptions options = AddonOptions();
  options.prefixFromName = true;
  OpenAllModBanks(options);
  EXPECT_EQ(Prefixes(), (std::vector<std::string>{"x\\", "x\\"}));
  EXPECT_EQ(BufferText(OpenFileBufferInBanks("x\\f")), "one");
}

TEST(OpenBanksTest, TheScanListsEachConfigurationFolderOnce) {
  const BankDataFolder data;
  data.WriteBank(
      "addons/a",
      ExtendedBank({{"prefix", "a"}},
                   {BankEntry("cfg\\config.cpp", "1"), BankEntry("cfg\\stringtable.csv", "2"),
                    BankEntry("Texts\\StringTable.XML", "3"), BankEntry("other\\model.p3d", "4")}));
  data.WriteBank("addons/b", ExtendedBank({{"prefix", "b"}}, {BankEntry("stringtable.bin", "5")}));
  BankFolderOptions options = AddonOptions();
  OpenBanksInFolder(options, "addons");
  std::vector<std::string> folders;
  for (const RString& folder : options.configFolders) folders.emplace_back(folder.CStr());
  EXPECT_EQ(folders, (std::vector<std::string>{"a\\cfg\\", "a\\texts\\", "b\\"}));
}

TEST(OpenBanksTest, EachOpenedBankAddsItsHashText) {
  const BankDataFolder data;
  data.WriteBank("addons/a",
                 ExtendedBank({{"prefix", "a"}, {"hash", "given"}}, {BankEntry("f", "1")}));
  Bank hashed = ExtendedBank({{"prefix", "b"}}, {BankEntry("f", "2")});
  hashed.trailer = true;
  const std::string image = data.WriteBank("addons/b", hashed);
  data.WriteBank("addons/c", ExtendedBank({{"prefix", "c"}}, {BankEntry("f", "3")}));
  BankFolderOptions options = AddonOptions();
  options.markForSignatures = true;
  OpenBanksInFolder(options, "addons");
  std::string hex;
  char digits[3];
  for (size_t i = image.size() - 20; i < image.size(); ++i) {
    std::snprintf(digits, sizeof(digits), "%02x", static_cast<unsigned char>(image[i]));
    hex += digits;
  }
  std::vector<std::pair<std::string, std::string>> hashes;
  for (const BankHashEntry& entry : BankHashList())
    hashes.emplace_back(entry.prefix.CStr(), entry.hash.CStr());
  EXPECT_EQ(hashes, (std::vector<std::pair<std::string, std::string>>{
                        {"a\\", "given"}, {"b\\", hex}, {"c\\", ""}}));
  EXPECT_TRUE(GetBank(0)->SignatureCheckMark());
}

TEST(OpenBanksTest, ABankFileNamedToClimbOutOfTheDataRootIsRefused) {
  const BankDataFolder data;
  data.WriteBank("addons/..\\..\\evil", ExtendedBank({}, {BankEntry("f", "x")}));
  data.WriteBank("addons/good", ExtendedBank({}, {BankEntry("f", "x")}));
  BankFolderOptions options = AddonOptions();
  options.prefixFromName = true;
  OpenBanksInFolder(options, "addons");
  EXPECT_EQ(Prefixes(), std::vector<std::string>{"good\\"});
}

TEST(GetFileSizeInBanksTest, PackedEntriesGiveTheirUnpackedSize) {
  const BankDataFolder data;
  const std::string text(4000, 'z');
  data.WriteBank("addons/p", ExtendedBank({{"prefix", "p"}}, {BankEntry("big.txt", text, true)}));
  BankFolderOptions options = AddonOptions();
  OpenBanksInFolder(options, "addons");
  const BankFileInfo& info = GetBank(0)->FindFileInfo("big.txt");
  ASSERT_LT(info.dataSize, 4000u);
  EXPECT_EQ(GetFileSizeInBanks("p\\big.txt"), 4000u);
}

}  // namespace
