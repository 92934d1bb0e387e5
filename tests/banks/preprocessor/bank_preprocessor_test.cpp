/*
 * Runs the preprocessors over small banks written to disk, to pin down where an #include may take
 * its text from. A test writes a bank and any loose files into a fresh BankDataFolder, opens the
 * bank, and processes a source through BankPreprocessor, FilePreprocessor or the
 * PreprocessorFunctions interface. It then compares the return value and output, and in several
 * tests the error code and the messages caught by RecordingFrameFunctions. Loose files hold other
 * text than the entries they shadow, so the output shows which source was read.
 */
#include "banks/preprocessor/bank_preprocessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/preprocessor/file_preprocessor.h"
#include "banks/preprocessor/preprocessor_functions.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "tests/banks/bank_fixture.h"
#include "tests/banks/preprocessor/preprocess_outcome.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::BankDataFolder;
using vorn::test::BankEntry;
using vorn::test::ExtendedBank;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using Strings = std::vector<std::string>;

// Every test writes its bank, and any loose file, under a folder of its own
// before the bank is opened: nothing is rewritten while the file server may
// hold pages of it.

using Outcome = vorn::test::PreprocessOutcome;

// Returns the output even when the run fails, so tests can look at what was written before the
// error. The text is built from pointer and length, so it needs no terminator. Without defines the
// output carries #line markers; the tests that compare plain content pass defines that turn them
// off.
Outcome PreprocessInBank(QFBank& bank, const char* name,
                         const PreprocessorDefines* defines = nullptr) {
  BankPreprocessor preprocessor(bank, defines);
  QOStrStream output;
  const bool ok = preprocessor.Process(output, name);
  return {ok, preprocessor.Error(), std::string(output.GetData(), output.GetTotal())};
}

using vorn::test::ReportLogOpen;

TEST(BankPreprocessorTest, IncludesResolveInsideTheBankWithLineMarkers) {
  const BankDataFolder data;
  data.WriteBank("addons/cfg",
                 ExtendedBank({{"prefix", "mods\\cfg"}},
                              {BankEntry("config.cpp",
                                         "a\n"
                                         "#include \"sub\\part.hpp\"\n"
                                         "b\n"),
                               // Packed, to show includes read through the bank's decoder.
                               BankEntry("Sub\\Part.hpp", "#include \"leaf.hpp\"\nPART\n", true),
                               BankEntry("sub\\leaf.hpp", "leaf\n")}));
  // A disk file at the same path is not what the bank holds.
  data.WriteFile("sub/leaf.hpp", "from disk\n");
  const Ref<QFBank> bank = data.Open("addons\\cfg");
  const Outcome run = PreprocessInBank(*bank, "config.cpp");
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "#line 1 \"config.cpp\"\na\n"
            "#line 1 \"sub\\part.hpp\"\n"
            "#line 1 \"sub\\leaf.hpp\"\nleaf\n"
            "#line 1 \"sub\\part.hpp\"\n\nPART\n"
            "#line 2 \"config.cpp\"\n\nb\n");
}

// The file preprocessor looks a path under a listed bank's prefix up in that
// bank alone; other paths are disk files.
TEST(FilePreprocessorInBanksTest, PathsUnderABankPrefixAreThatBanksEntries) {
  const BankDataFolder data;
  data.WriteBank("addons/cfg", ExtendedBank({{"prefix", "mods\\cfg"}},
                                            {BankEntry("part.hpp", "in bank\n")}));
  // The same path exists in the bank and on disk with different text, so the output tells which
  // one was used.
  data.WriteFile("mods/cfg/part.hpp", "on disk\n");
  // This file is really there on disk, yet it must not be found: its path falls under the bank's
  // prefix and the bank has no such entry.
  data.WriteFile("mods/cfg/diskonly.hpp", "on disk only\n");
  data.WriteFile("plain.hpp", "plain\n");
  const Ref<QFBank> bank = data.Open("addons\\cfg");
  // Listing the bank is what makes its prefix known to FilePreprocessor, which is given no bank of
  // its own.
  AddBank(bank.Get());
  // Loose files may not stand in for entries here.
  SetFilePatchingAllowed(false);
  struct Case {
    const char* include;
    const char* content;  // null: not found
  };
  // The second line break in the expected texts is the one that ends the #include line in the main
  // file.
  const Case cases[] = {
      {"mods\\cfg\\part.hpp", "in bank\n\n"},
      {"mods\\cfg\\diskonly.hpp", nullptr},
      {"plain.hpp", "plain\n\n"},
  };
  const PreprocessorDefines noMarkers{nullptr, false};
  int index = 0;
  for (const Case& c : cases) {
    RecordingFrameFunctions frames;
    // A new main file for each case, so that none is rewritten after it has been read.
    const std::string main = "main" + std::to_string(index++) + ".cpp";
    data.WriteFile(main, std::string("#include \"") + c.include + "\"\n");
    FilePreprocessor preprocessor(&noMarkers);
    QOStrStream output;
    const bool ok = preprocessor.Process(output, main.c_str());
    EXPECT_EQ(ok, c.content != nullptr) << c.include;
    if (c.content != nullptr) {
      EXPECT_EQ(std::string(output.GetData(), output.GetTotal()), c.content) << c.include;
    } else {
      EXPECT_TRUE(frames.Contains(Slot::ErrorMessage, " not found.")) << c.include;
    }
  }
}

TEST(BankPreprocessorTest, IncludeNamesAreEntriesOfTheBank) {
  struct Case {
    const char* include;
    const char* content;  // null: not found
  };
  // The includer is cfg\main.cpp. A plain name starts in cfg, and a leading slash starts at the
  // bank's root or, when the prefix follows, behind it. So "\MODS\Cfg\cfg\inner\deep.hpp" loses
  // "mods\cfg", matched without case, and leaves the entry cfg\inner\deep.hpp. One ".." from cfg
  // reaches the root; a second would leave the bank and is refused.
  const Case cases[] = {
      {"\"sub.hpp\"", "sub"},  // beside the includer
      {"<sub.hpp>", "sub"},
      {"\"inner\\deep.hpp\"", "deep"},
      {"\"inner/deep.hpp\"", "deep"},  // "/" read as a folder separator
      {"\"..\\top.hpp\"", "top"},      // up from the includer's folder
      {"\"\\top.hpp\"", "top"},        // from the bank's root
      {"\"/top.hpp\"", "top"},
      {"\"\\mods\\cfg\\top.hpp\"", "top"},  // by the bank's prefix
      {"\"\\MODS\\Cfg\\cfg\\inner\\deep.hpp\"", "deep"},
      {"\"\\mods\\other\\top.hpp\"", nullptr},  // another bank's prefix
      {"\"..\\..\\top.hpp\"", nullptr},         // above the bank's root
      {"\"\\\\server\\top.hpp\"", nullptr},
      {"\"C:\\top.hpp\"", nullptr},
      {"\"\"", nullptr},
      {"\"missing.hpp\"", nullptr},
  };
  const PreprocessorDefines noMarkers{nullptr, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include);
    // The folder is created inside the loop because the bank's main entry differs from case to
    // case.
    const BankDataFolder data;
    data.WriteBank("addons/cfg",
                   ExtendedBank({{"prefix", "mods\\cfg"}},
                                {BankEntry("cfg\\main.cpp", std::string("#include ") + c.include),
                                 BankEntry("top.hpp", "top"), BankEntry("cfg\\sub.hpp", "sub"),
                                 BankEntry("cfg\\inner\\deep.hpp", "deep")}));
    // Files on disk where the refused names would lead.
    data.WriteFile("mods/other/top.hpp", "disk");
    // Lies where a search on disk would look for the last case, so a fallback to loose files would
    // be noticed.
    data.WriteFile("cfg/missing.hpp", "disk");
    const Ref<QFBank> bank = data.Open("addons\\cfg");
    const RecordingFrameFunctions frames;
    const Outcome run = PreprocessInBank(*bank, "cfg\\main.cpp", &noMarkers);
    if (c.content != nullptr) {
      EXPECT_TRUE(run.ok) << run.error;
      // There is no line break at the end, as the main entry stops right after its directive and
      // the included entries have none.
      EXPECT_EQ(run.output, c.content);
      EXPECT_TRUE(frames.Texts(Slot::ErrorMessage).empty());
    } else {
      EXPECT_FALSE(run.ok);
      EXPECT_EQ(run.error, kPreprocCannotOpen);
      // An error alone would not show that nothing was read, so the output is also searched for
      // the text of the disk files.
      EXPECT_EQ(run.output.find("disk"), std::string::npos);
      EXPECT_TRUE(frames.Contains(Slot::ErrorMessage, "Include file ")) << run.output;
    }
  }
}

TEST(BankPreprocessorTest, AnIncludeMissingFromTheBankFailsTheRun) {
  const BankDataFolder data;
  const std::string config = "a = 1;\n\n#include \"gone.hpp\"\nb = 2;\n";
  data.WriteBank("addons/cfg",
                 ExtendedBank({{"prefix", "mods\\cfg"}}, {BankEntry("config.cpp", config)}));
  // The loose file has no entry to replace: the bank does not see it.
  data.WriteFile("mods/cfg/gone.hpp", "c = 3;\n");
  const Ref<QFBank> bank = data.Open("addons\\cfg");
  const ReportLogOpen open;
  const RecordingFrameFunctions frames;
  QOStrStream output;
  // Goes through the global functions object, the layer that turns a failed run into the warning
  // checked below. A direct BankPreprocessor run only returns its error code.
  EXPECT_FALSE(GPreprocessorFunctions->PreprocessBank(output, *bank, "config.cpp", nullptr));
  // One missing include leaves three traces: an error message, a line in the log and the warning
  // for the whole run.
  EXPECT_EQ(frames.Texts(Slot::ErrorMessage), Strings{"Include file gone.hpp not found."});
  EXPECT_EQ(frames.Texts(Slot::LstF), Strings{"Cannot include file gone.hpp"});
  EXPECT_EQ(
      frames.Texts(Slot::Warning),
      Strings{"Preprocessor failed on file config.cpp - error 1 (source config.cpp, line 3): a "
                      "source cannot be opened."});
  const std::string text(output.GetData(), output.GetTotal());
  // Text in front of the failed include has already been written, so a caller must go by the
  // return value and not by whether there is output.
  EXPECT_NE(text.find("a = 1;"), std::string::npos);
  EXPECT_EQ(text.find("c = 3;"), std::string::npos);
}

TEST(BankPreprocessorTest, LooseFilesReplaceIncludedEntriesOnlyWhilePatchingIsAllowed) {
  const PreprocessorDefines noMarkers{nullptr, false};
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    const BankDataFolder data;
    // Set in both passes, so that neither depends on what an earlier test left behind in this
    // global switch.
    SetFilePatchingAllowed(allowed);
    data.WriteBank("addons/cfg", ExtendedBank({{"prefix", "mods\\cfg"}},
                                              {BankEntry("config.cpp", "#include \"inc\\v.hpp\"\n"),
                                               BankEntry("inc\\v.hpp", "bank\n", true)}));
    // The loose path is the bank's prefix followed by the entry's name. The entry is packed and
    // this file is plain, so the file must be read as it is and not through the bank's decoder.
    data.WriteFile("mods/cfg/inc/v.hpp", "loose\n");
    const Ref<QFBank> bank = data.Open("addons\\cfg");
    const Outcome run = PreprocessInBank(*bank, "config.cpp", &noMarkers);
    ASSERT_TRUE(run.ok) << run.error;
    // The second line break again comes from the #include line itself.
    EXPECT_EQ(run.output, allowed ? "loose\n\n" : "bank\n\n");
  }
}

TEST(BankPreprocessorTest, AnEntryThatCannotBeDecodedCannotBeIncluded) {
  // Marked raw so that the eight bytes are stored as they are, while the entry claims to be LZSS
  // that unpacks to 20 bytes. The entry can be found by name but not decoded.
  bank_writer::Entry broken = BankEntry("broken.hpp", "not lzss");
  broken.raw = true;
  broken.rawPackingMethod = kBankPackingLzss;
  broken.rawUnpackedSize = 20;
  const BankDataFolder data;
  data.WriteBank("addons/cfg",
                 ExtendedBank({{"prefix", "p"}},
                              {BankEntry("config.cpp", "#include \"broken.hpp\"\n"), broken}));
  const Ref<QFBank> bank = data.Open("addons\\cfg");
  const ReportLogOpen open;
  const RecordingFrameFunctions frames;
  const Outcome run = PreprocessInBank(*bank, "config.cpp");
  EXPECT_FALSE(run.ok);
  // The code is the same as for a missing entry; only the log tells the two apart.
  EXPECT_EQ(run.error, kPreprocCannotOpen);
  // The order matters: the decoder reports first, with the bank's prefix, and the include that
  // needed the entry follows.
  EXPECT_EQ(frames.Texts(Slot::LstF),
            (Strings{"Error decoding broken.hpp from p\\", "Cannot include file broken.hpp"}));
}

TEST(BankPreprocessorFunctionsTest, TheBaseCopiesABankEntryUnchanged) {
  const BankDataFolder data;
  data.WriteBank(
      "addons/cfg",
      ExtendedBank({{"prefix", "p"}}, {BankEntry("config.cpp", "#include \"x\"\n// kept\n")}));
  const Ref<QFBank> bank = data.Open("addons\\cfg");
  // The base class does no preprocessing. The directive names a file that does not exist and the
  // comment would normally go, so unchanged output shows that neither was touched.
  PreprocessorFunctions copier;
  QOStrStream output;
  // The entry is stored as config.cpp, so the name is looked up without case here too.
  EXPECT_TRUE(copier.PreprocessBank(output, *bank, "CONFIG.CPP", nullptr));
  EXPECT_EQ(std::string(output.GetData(), output.GetTotal()), "#include \"x\"\n// kept\n");
  // A second stream, as the first already holds text; a missing entry must return false and write
  // nothing.
  QOStrStream none;
  EXPECT_FALSE(copier.PreprocessBank(none, *bank, "missing.cpp", nullptr));
  EXPECT_EQ(none.GetTotal(), 0u);
}

}  // namespace
