#include "banks/bank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "banks/bank_services.h"
#include "banks/fileserver/file_functions.h"
#include "banks/streams/data_source_stream.h"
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
using Properties = std::vector<std::pair<std::string, std::string>>;

using vorn::test::ReportLogOpen;

std::vector<std::pair<std::string, std::string>> StoredProperties(const QFBank& bank) {
  std::vector<std::pair<std::string, std::string>> stored;
  for (const BankProperty& property : bank.GetProperties())
    stored.emplace_back(property.key.CStr(), property.value.CStr());
  return stored;
}

TEST(BankHeaderTest, ExtensionPropertiesSetThePrefixOnceAndKeepTheRest) {
  const struct {
    const char* label;
    Properties properties;
    const char* prefix;
    Properties stored;
  } cases[] = {
      {"prefix and product",
       {{"prefix", "a\\b"}, {"product", "vorn"}},
       "a\\b\\",
       {{"product", "vorn"}}},
      {"second prefix ignored", {{"prefix", "first"}, {"PREFIX", "second"}}, "first\\", {}},
      {"no prefix", {{"hash", "1234"}, {"Custom", "x"}}, "", {{"hash", "1234"}, {"Custom", "x"}}},
      {"no properties", {}, "", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    const BankDataFolder data;
    data.WriteBank("b", ExtendedBank(test.properties, {BankEntry("x.txt", "x")}));
    const Ref<QFBank> bank = data.Open("b");
    ASSERT_FALSE(bank->HasFailed());
    EXPECT_STREQ(bank->GetPrefix().CStr(), test.prefix);
    EXPECT_EQ(StoredProperties(*bank), test.stored);
    EXPECT_TRUE(bank->FileExists("x.txt"));
  }
}

TEST(BankHeaderTest, PropertyLookupIgnoresCaseAndEndsAfterTheEmptyKey) {
  const BankDataFolder data;
  const std::string image =
      data.WriteBank("b", ExtendedBank({{"Product", "vorn"}, {"k", "v"}}, {BankEntry("x", "1")}));
  const Ref<QFBank> bank = data.Open("b");
  EXPECT_STREQ(bank->GetProperty("PRODUCT").CStr(), "vorn");
  EXPECT_STREQ(bank->GetProperty("missing").CStr(), "");
  // Marker record (0 byte + 5 numbers), the pairs with their 0 bytes, the empty key.
  const uint64_t expected = 21 + (8 + 5) + (2 + 2) + 1;
  EXPECT_EQ(bank->GetHeaderExtensionEnd(), expected);
}

TEST(BankHeaderTest, EmptyBanksLoadWithNoEntriesAndNoDataRange) {
  const Bank plain;
  const Bank extended = ExtendedBank({{"prefix", "p"}}, {});
  for (const Bank* layout : {&plain, &extended}) {
    const BankDataFolder data;
    data.WriteBank("empty", *layout);
    const Ref<QFBank> bank = data.Open("empty");
    ASSERT_TRUE(bank->LoadHeaders());
    EXPECT_EQ(bank->GetFileTable().NItems(), 0);
    uint32_t start = 1;
    uint32_t end = 1;
    EXPECT_FALSE(bank->GetDataRange(start, end));
    AutoArray<uint8_t> hash;
    EXPECT_FALSE(bank->ReadStoredHash(hash));
    EXPECT_EQ(hash.Size(), 0);
  }
}

TEST(BankLookupTest, NamesAreFoundInAnyLetterCaseWithBackslashesOnly) {
  const BankDataFolder data;
  data.WriteBank("b", ExtendedBank({}, {BankEntry("Data/Sub/File.TXT", "contents")}));
  const Ref<QFBank> bank = data.Open("b");
  const struct {
    const char* name;
    bool found;
  } cases[] = {
      {"data\\sub\\file.txt", true}, {"DATA\\SUB\\FILE.TXT", true}, {"Data\\Sub\\File.TXT", true},
      {"data/sub/file.txt", false},  {"sub\\file.txt", false},      {"", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(bank->FileExists(test.name), test.found);
    EXPECT_EQ(BufferText(bank->Read(test.name)), test.found ? "contents" : "<null>");
  }
}

TEST(BankLookupTest, OfDuplicateNamesTheLaterWinsAtAnOffsetCountingTheEarlier) {
  const BankDataFolder data;
  data.WriteBank("b", ExtendedBank({}, {BankEntry("a.txt", "first"), BankEntry("b.txt", "bb"),
                                        BankEntry("A.TXT", "second!")}));
  const Ref<QFBank> bank = data.Open("b");
  ASSERT_TRUE(bank->LoadHeaders());
  EXPECT_EQ(bank->GetFileTable().NItems(), 2);
  EXPECT_EQ(BufferText(bank->Read("a.txt")), "second!");
  EXPECT_EQ(BufferText(bank->Read("b.txt")), "bb");
  const uint32_t firstOffset = bank->FindFileInfo("b.txt").dataOffset - 5;
  EXPECT_EQ(bank->FindFileInfo("a.txt").dataOffset, firstOffset + 5 + 2);
}

TEST(BankDamageTest, ATruncatedBankIsFatalWithTheExpectedAndReachedSize) {
  const BankDataFolder data;
  const std::string image =
      data.WriteBank("b", ExtendedBank({}, {BankEntry("a", std::string(100, 'a'))}));
  data.WriteFile("b.pbo", image.substr(0, image.size() - 40));
  const RecordingFrameFunctions recorder;
  const Ref<QFBank> bank = data.Open("b");
  EXPECT_FALSE(bank->LoadHeaders());
  const std::string expected = "Data file too short 'b.pbo'. Expected " +
                               std::to_string(image.size()) + " B, got " +
                               std::to_string(image.size() - 40) + " B";
  EXPECT_EQ(recorder.Texts(Slot::ErrorMessage), std::vector<std::string>{expected});
  EXPECT_FALSE(bank->FileExists("a"));
  EXPECT_TRUE(bank->HasFailed());
}

TEST(BankDamageTest, SizesThatWrapIn32BitsAreCaughtAsTooShort) {
  const BankDataFolder data;
  bank_writer::Entry huge = BankEntry("huge", "");
  huge.declaredSize = 0xFFFFFFF0u;
  bank_writer::Entry small = BankEntry("small", std::string(16, 's'));
  small.declaredSize = 0x20;
  data.WriteBank("b", ExtendedBank({}, {huge, small}));
  const RecordingFrameFunctions recorder;
  const Ref<QFBank> bank = data.Open("b");
  EXPECT_FALSE(bank->LoadHeaders());
  EXPECT_TRUE(
      recorder.Contains(Slot::ErrorMessage, "Data file too short 'b.pbo'. Expected 4294967"));
  EXPECT_EQ(BufferText(bank->Read("small")), "<null>");
}

TEST(BankDamageTest, NamesOverTheLimitRefuseTheBank) {
  const struct {
    size_t length;
    bool loads;
  } cases[] = {{1023, true}, {1024, false}, {5000, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.length);
    const BankDataFolder data;
    data.WriteBank("b", ExtendedBank({}, {BankEntry("a", "1"),
                                          BankEntry(std::string(test.length, 'n'), "2")}));
    const RecordingFrameFunctions recorder;
    const Ref<QFBank> bank = data.Open("b");
    EXPECT_EQ(bank->LoadHeaders(), test.loads);
    EXPECT_EQ(bank->FileExists(std::string(test.length, 'n').c_str()), test.loads);
    EXPECT_EQ(recorder.Contains(Slot::ErrorMessage, "Data file damaged 'b.pbo'"), !test.loads);
  }
}

TEST(BankDamageTest, AMissingBankFileIsFatal) {
  const BankDataFolder data;
  const RecordingFrameFunctions recorder;
  const Ref<QFBank> bank = data.Open("nothing");
  EXPECT_TRUE(bank->HasFailed());
  EXPECT_EQ(recorder.Texts(Slot::ErrorMessage),
            std::vector<std::string>{"Cannot open file 'nothing.pbo'"});
}

class BankReadTest : public testing::TestWithParam<bool> {};

TEST_P(BankReadTest, EntriesAreReadByRange) {
  const bool packed = GetParam();
  const std::string contents = "0123456789abcdefghij0123456789abcdefghij";
  const BankDataFolder data;
  data.WriteBank("b",
                 ExtendedBank({}, {BankEntry("before", "xyz"), BankEntry("e", contents, packed)}));
  const Ref<QFBank> bank = data.Open("b");
  ASSERT_TRUE(bank->LoadHeaders());
  ASSERT_EQ(bank->FindFileInfo("e").packingMethod, packed ? kBankPackingLzss : kBankPackingStored);
  const struct {
    uint64_t start;
    uint64_t size;
    std::string expected;
  } cases[] = {
      {0, kRestOfFile, contents},
      {10, 5, "abcde"},
      {35, 100, "fghij"},
      {40, 5, ""},
      {1000, 5, ""},
      {0, 0, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.start << "+" << test.size);
    EXPECT_EQ(BufferText(bank->Read("e", test.start, test.size)), test.expected);
  }
  QIFStream stream;
  OpenInBank(stream, *bank, "E");
  EXPECT_EQ(vorn::test::ReadRest(stream), contents);
}

INSTANTIATE_TEST_SUITE_P(StoredAndPacked, BankReadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Packed" : "Stored";
                         });

TEST(BankPackedTest, UndecodableEntriesGiveNullWithAReportLine) {
  const std::string packed = bank_writer::PackLzss("hello, hello, hello");
  std::string badChecksum = packed;
  badChecksum.back() ^= 1;
  const struct {
    const char* label;
    std::string bytes;
    uint32_t unpackedSize;
  } cases[] = {
      {"bad checksum", badChecksum, 19},
      {"cut short", packed.substr(0, 4), 19},
      // More than the packed bytes can ever produce: refused before any allocation.
      {"unpacked size beyond reach", packed, 0xF0000000u},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    const BankDataFolder data;
    bank_writer::Entry entry = BankEntry("Cfg\\Bad.bin", test.bytes);
    entry.raw = true;
    entry.rawPackingMethod = kBankPackingLzss;
    entry.rawUnpackedSize = test.unpackedSize;
    data.WriteBank("b", ExtendedBank({{"prefix", "mods\\p"}}, {entry}));
    const Ref<QFBank> bank = data.Open("b");
    const ReportLogOpen open;
    const RecordingFrameFunctions recorder;
    EXPECT_EQ(BufferText(bank->Read("cfg\\bad.bin")), "<null>");
    EXPECT_EQ(recorder.Texts(Slot::LstF),
              std::vector<std::string>{"Error decoding cfg\\bad.bin from mods\\p\\"});
  }
}

TEST(BankPackedTest, AnUnknownPackingMethodGivesNull) {
  const BankDataFolder data;
  bank_writer::Entry entry = BankEntry("x", "abc");
  entry.raw = true;
  entry.rawPackingMethod = 0x12345678;
  entry.rawUnpackedSize = 3;
  data.WriteBank("b", ExtendedBank({}, {entry}));
  const Ref<QFBank> bank = data.Open("b");
  const RecordingFrameFunctions recorder;
  EXPECT_EQ(BufferText(bank->Read("x")), "<null>");
  EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{"Unknown compression manager"});
}

TEST(BankLooseFileTest, LooseFilesReplaceEntriesOnlyWhilePatchingIsAllowed) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    const BankDataFolder data;
    SetFilePatchingAllowed(allowed);
    data.WriteBank("addons/b",
                   ExtendedBank({{"prefix", "mods\\m"}}, {BankEntry("Sub\\File.txt", "bank"),
                                                          BankEntry("kept.txt", "kept")}));
    data.WriteFile("mods/m/SUB/file.TXT", "loose!");
    data.WriteFile("mods/m/other.txt", "not in the bank");
    const Ref<QFBank> bank = data.Open("addons\\b");
    ASSERT_TRUE(bank->LoadHeaders());
    EXPECT_EQ(bank->IsPatched(), allowed);
    EXPECT_EQ(BufferText(bank->Read("sub\\file.txt")), allowed ? "loose!" : "bank");
    EXPECT_EQ(BufferText(bank->Read("sub\\file.txt", 1, 3)), allowed ? "oos" : "ank");
    EXPECT_EQ(BufferText(bank->Read("kept.txt")), "kept");
    EXPECT_FALSE(bank->FileExists("other.txt"));
  }
}

TEST(BankLooseFileTest, ALooseFileThatVanishedFallsBackToTheBank) {
  const BankDataFolder data;
  data.WriteBank("b", ExtendedBank({{"prefix", "p"}}, {BankEntry("f.txt", "bank")}));
  data.WriteFile("p/f.txt", "loose");
  const Ref<QFBank> bank = data.Open("b");
  ASSERT_TRUE(bank->LoadHeaders());
  std::filesystem::remove(data.DiskPath("p/f.txt"));
  EXPECT_EQ(BufferText(bank->Read("f.txt")), "bank");
}

TEST(BankPrefixTest, PrefixesThatCouldLeaveTheDataRootAreUnsafe) {
  const struct {
    const char* prefix;
    bool safe;
  } cases[] = {
      {"a\\", true},         {"a\\b\\", true},        {"a.b\\c d\\", true}, {"", false},
      {"\\", false},         {"\\a\\", false},        {"/a\\", false},      {"..\\", false},
      {"a\\..\\b\\", false}, {"a/../b\\", false},     {"c:\\a\\", false},   {"c:a\\", false},
      {"a\\\\b\\", false},   {"\\\\server\\", false}, {"a\\\\", false},
  };
  for (const auto& test : cases) EXPECT_EQ(IsSafeBankPrefix(test.prefix), test.safe) << test.prefix;
}

TEST(BankPrefixTest, ABankWithAnUnsafePrefixPropertyIsRefused) {
  const BankDataFolder data;
  data.WriteBank("b", ExtendedBank({{"prefix", "..\\..\\etc"}}, {BankEntry("passwd", "x")}));
  const ReportLogOpen open;
  const RecordingFrameFunctions recorder;
  const Ref<QFBank> bank = data.Open("b");
  EXPECT_TRUE(bank->HasFailed());
  EXPECT_FALSE(bank->FileExists("passwd"));
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Bank b.pbo refused: unsafe prefix '..\\..\\etc'"));
}

struct CheckCounter : BankContextBase {
  int calls = 0;
  bool accept = true;
};

bool CountingCheck(QFBank& bank, BankContextBase* context) {
  CheckCounter& counter = static_cast<CheckCounter&>(*context);
  ++counter.calls;
  return counter.accept;
}

TEST(BankAddonCheckTest, TheCheckRunsAgainOnLoadingOnlyWithoutAHeaderExtension) {
  Bank plain;
  plain.entries = {BankEntry("x", "1")};
  const Bank extended = ExtendedBank({}, {BankEntry("x", "1")});
  const struct {
    const char* label;
    const Bank* layout;
    int callsAfterLoading;
  } cases[] = {{"without extension", &plain, 2}, {"with extension", &extended, 1}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    const BankDataFolder data;
    data.WriteBank("b", *test.layout);
    const Ref<CheckCounter> counter = new CheckCounter();
    const Ref<QFBank> bank = data.Open("b", CountingCheck, counter);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_TRUE(bank->FileExists("x"));
    EXPECT_EQ(counter->calls, test.callsAfterLoading);
  }

  const BankDataFolder data;
  data.WriteBank("b", plain);
  const Ref<CheckCounter> counter = new CheckCounter();
  const Ref<QFBank> bank = data.Open("b", CountingCheck, counter);
  counter->accept = false;
  EXPECT_FALSE(bank->FileExists("x"));
  EXPECT_TRUE(bank->HasFailed());
}

TEST(BankUnloadTest, UnloadWaitsForReadersAndReloadsOnDemand) {
  const BankDataFolder data;
  data.WriteBank("b", ExtendedBank({}, {BankEntry("x", "contents")}));
  const Ref<QFBank> bank = data.Open("b");
  ASSERT_TRUE(bank->LoadHeaders());
  {
    QIFStream reader;
    OpenInBank(reader, *bank, "x");
    EXPECT_FALSE(bank->CanUnload());
    bank->Unload();
    EXPECT_TRUE(bank->HeadersLoaded());
    EXPECT_EQ(vorn::test::ReadRest(reader), "contents");
  }
  EXPECT_TRUE(bank->CanUnload());
  bank->Unload();
  EXPECT_FALSE(bank->HeadersLoaded());
  EXPECT_FALSE(bank->GetDataFile());
  EXPECT_EQ(BufferText(bank->Read("x")), "contents");
  EXPECT_TRUE(bank->HeadersLoaded());
}

TEST(BankTrailerTest, TheStoredHashIsTheBytesAfterTheOrderByte) {
  for (const uint8_t order : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(order));
    const BankDataFolder data;
    Bank layout = ExtendedBank({{"prefix", "p"}}, {BankEntry("a", "12345"), BankEntry("b", "678")});
    layout.trailer = true;
    layout.orderByte = order;
    const std::string image = data.WriteBank("b", layout);
    const Ref<QFBank> bank = data.Open("b");
    AutoArray<uint8_t> hash;
    EXPECT_FALSE(bank->ReadStoredHash(hash)) << "headers not loaded";
    ASSERT_TRUE(bank->LoadHeaders());
    uint32_t start = 0;
    uint32_t end = 0;
    ASSERT_TRUE(bank->GetDataRange(start, end));
    EXPECT_EQ(end, image.size() - 21);
    EXPECT_EQ(end - start, 8u);
    EXPECT_EQ(static_cast<uint8_t>(image[end]), order);
    ASSERT_TRUE(bank->ReadStoredHash(hash));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hash.Data()), hash.Size()),
              image.substr(end + 1));
  }
}

// A bank cut short after it was opened: its stored hash is not made up of
// whatever the buffer held.
TEST(BankTrailerTest, AStoredHashCutShortIsAnError) {
  const BankDataFolder data;
  Bank layout = ExtendedBank({{"prefix", "p"}}, {BankEntry("a", "12345")});
  layout.trailer = true;
  const std::string image = data.WriteBank("short", layout);
  const Ref<QFBank> bank = data.Open("short");
  ASSERT_TRUE(bank->LoadHeaders());
  std::filesystem::resize_file(data.DiskPath("short.pbo"), image.size() - 5);
  AutoArray<uint8_t> hash;
  hash.Resize(3);
  EXPECT_FALSE(bank->ReadStoredHash(hash));
  EXPECT_EQ(hash.Size(), 3) << "left alone";
}

TEST(BankLogTest, EachNameReadIsLoggedOnceAcrossRuns) {
  const BankDataFolder data;
  const bool previous = UsedFileLogging();
  SetUsedFileLogging(true);
  data.WriteBank("b", ExtendedBank({{"prefix", "mods\\m"}},
                                   {BankEntry("a.txt", "a"), BankEntry("b.txt", "b")}));
  {
    const Ref<QFBank> bank = data.Open("b");
    bank->Read("a.txt");
    bank->Read("a.txt");
    bank->Read("missing.txt");
  }
  {
    const Ref<QFBank> bank = data.Open("b");
    bank->Read("a.txt");
    bank->Read("b.txt");
  }
  SetUsedFileLogging(previous);
  EXPECT_EQ(vorn::test::TempDir::Read(data.DiskPath("FilesUsed/mods/m.log")),
            "a.txt\nmissing.txt\nb.txt\n");
}

}  // namespace
