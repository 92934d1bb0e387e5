// Configuration read from data banks: text through the bank's own
// preprocessor run, and the binarized form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_services.h"
#include "banks/streams/output_stream.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/param_preprocess.h"
#include "platform/path_resolver.h"
#include "tests/config/binarized_fixture.h"
#include "tests/config/config_fixture.h"
#include "tests/config/config_text.h"
#include "tests/support/temp_dir.h"
#include "tools/bank_writer/bank_writer.h"

namespace {

using vorn::test::MemberNames;
using vorn::test::ParseMessages;
using vorn::test::TempDir;
using Strings = std::vector<std::string>;

bank_writer::Entry Entry(const std::string& name, const std::string& data, bool packed = false) {
  bank_writer::Entry entry;
  entry.name = name;
  entry.data = data;
  entry.packed = packed;
  return entry;
}

// A data root of its own (relative paths resolve below it) holding one bank
// with the prefix "mods\cfg", written before it is opened and never
// rewritten; file patching is allowed. Everything changed is restored.
class ConfigBank {
 public:
  // The member initialisers save the present roots and switches before the body changes them,
  // since the destructor restores from these copies. The order below matters too: the roots point
  // at the temporary directory and the bank file exists before OpenBankFile is given a path
  // relative to them.
  explicit ConfigBank(std::vector<bank_writer::Entry> entries,
                      const std::vector<std::pair<std::string, std::string>>& looseFiles = {})
      : roots_(platform::DiskPaths().Roots()),
        banksEnabled_(BanksEnabled()),
        filePatching_(FilePatchingAllowed()) {
    platform::DiskPaths().SetRoots({dir_.Path().string()});
    SetBanksEnabled(true);
    SetFilePatchingAllowed(true);
    bank_writer::Bank layout;
    layout.headerExtension = true;
    // The prefix places the entries in the virtual tree: with it, "\mods\cfg\macros.hpp" in an
    // include names the entry macros.hpp.
    layout.properties = {{"prefix", "mods\\cfg"}};
    layout.entries = std::move(entries);
    dir_.Write("addons/cfg.pbo", bank_writer::BuildBank(layout));
    // Loose files share the bank's root, so a path that repeats the prefix, such as
    // mods/cfg/inc/values.hpp, is the disk counterpart of the entry inc\values.hpp.
    for (const auto& [path, contents] : looseFiles) dir_.Write(path, contents);
    bank_ = new QFBank();
    bank_->OpenBankFile("addons\\cfg", nullptr, nullptr);
  }
  ~ConfigBank() {
    // Drops this reference to the bank while its directory still exists and before the roots it
    // was opened under are put back.
    bank_ = nullptr;
    SetBanksEnabled(banksEnabled_);
    SetFilePatchingAllowed(filePatching_);
    platform::DiskPaths().SetRoots(roots_);
  }
  ConfigBank(const ConfigBank&) = delete;
  ConfigBank& operator=(const ConfigBank&) = delete;

  QFBank& Bank() const { return *bank_; }

 private:
  TempDir dir_;
  std::vector<std::string> roots_;
  bool banksEnabled_;
  bool filePatching_;
  Ref<QFBank> bank_;
};

// The requested name differs in case from the stored Cfg\Config.cpp and still finds it. The two
// includes resolve differently: the rooted one loses the prefix and reaches the packed macros.hpp,
// the relative one starts from the including entry's folder, so parts\speed.hpp becomes
// cfg\parts\speed.hpp.
TEST(ParamFileParseBankTest, AConfigAndItsIncludesAreReadFromTheBank) {
  const ConfigBank bank({
      Entry("Cfg\\Config.cpp",
            "#include \"\\mods\\cfg\\macros.hpp\"\n"
            "class CfgX\n{\n"
            "\t#include \"parts\\speed.hpp\"\n"
            "\tname = NAME;\n};\n"),
      Entry("macros.hpp", "#define NAME \"bank\"\n", true),
      Entry("cfg\\parts\\speed.hpp", "speed = 5;\n"),
  });
  ParamFile file("old.cpp");
  file.AddInt("dropped", 1);
  ASSERT_EQ(file.ParseBank(bank.Bank(), "cfg\\config.cpp"), LSOK);
  EXPECT_STREQ(file.GetName().CStr(), "cfg\\config.cpp");
  EXPECT_EQ(MemberNames(file), Strings{"CfgX"});
  const ParamEntryPtr cfg = file.FindClassByPath("CfgX");
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->GetEntry("speed")->GetInt(), 5);
  EXPECT_STREQ(cfg->GetEntry("name")->GetValueRaw().CStr(), "bank");
  // Text cannot be read again class by class: a source that never unloads.
  ASSERT_NE(cfg->GetSource(), nullptr);
  EXPECT_FALSE(cfg->GetSource()->CanUnload());
  EXPECT_STREQ(cfg->GetOwnerName().CStr(), "");
}

TEST(ParamFileParseBankTest, ErrorsInIncludedEntriesNameTheEntry) {
  const ConfigBank bank({
      Entry("config.cpp", "a = 1;\n#include \"sub.hpp\"\n"),
      Entry("sub.hpp", "b = 2;\nbad 1;\n"),
  });
  ParamFile file;
  ParseMessages messages;
  EXPECT_EQ(file.ParseBank(bank.Bank(), "config.cpp"), LSStructure);
  EXPECT_EQ(messages.Errors(),
            Strings{"File sub.hpp, line 2: 'config.cpp.bad': '1' encountered instead of '='"});
  EXPECT_EQ(MemberNames(file), (Strings{"a", "b"}));
}

// Patching is on here, so it lets a disk file replace an entry the bank has, but not stand in for
// one it lacks.
TEST(ParamFileParseBankTest, MissingEntriesAndIncludesFailWithoutTheDisk) {
  // Loose files on disk that the bank lacks: neither the entry nor the
  // include is found through them.
  const ConfigBank bank({Entry("config.cpp", "a = 1;\n#include \"gone.hpp\"\n")},
                        {{"mods/cfg/missing.cpp", "x = 1;\n"}, {"mods/cfg/gone.hpp", "g = 1;\n"}});
  ParamFile file;
  file.AddInt("kept", 1);
  EXPECT_EQ(file.ParseBank(bank.Bank(), "missing.cpp"), LSNoFile);
  // A missing entry is noticed before the old members are cleared, yet the file has already taken
  // the new name.
  EXPECT_EQ(MemberNames(file), Strings{"kept"});
  EXPECT_STREQ(file.GetName().CStr(), "missing.cpp");

  ParseMessages messages;
  EXPECT_EQ(file.ParseBank(bank.Bank(), "config.cpp"), LSStructure);
  EXPECT_EQ(messages.Errors(), Strings{"Include file gone.hpp not found."});
  ASSERT_EQ(messages.Warnings().size(), 1u);
  EXPECT_EQ(messages.Warnings()[0].rfind("Preprocessor failed on file config.cpp - error 1", 0),
            0u);
}

TEST(ParamFileParseBankTest, ALooseFileReplacesAnIncludedEntryWhilePatchingIsAllowed) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    const ConfigBank bank({Entry("config.cpp", "#include \"inc\\values.hpp\"\n"),
                           Entry("inc\\values.hpp", "v = 1;\n")},
                          {{"mods/cfg/inc/values.hpp", "v = 2;\n"}});
    // Set after ConfigBank is built, because its constructor switches patching on. The loose v = 2
    // then wins in the first round and the entry's v = 1 in the second.
    SetFilePatchingAllowed(allowed);
    ParamFile file;
    ASSERT_EQ(file.ParseBank(bank.Bank(), "config.cpp"), LSOK);
    EXPECT_EQ(file.GetEntry("v")->GetInt(), allowed ? 2 : 1);
  }
}

TEST(ParamFileParseBinBankTest, ABinarizedConfigIsReadFromTheBank) {
  ParamFile source;
  ParamClass* const cfg = source.AddClass("CfgX");
  cfg->AddInt("speed", 5);
  cfg->Add("name", "bin");
  const std::string image = vorn::test::SaveBinBytes(source);
  for (const bool packed : {false, true}) {
    SCOPED_TRACE(packed);
    const ConfigBank bank({Entry("Cfg\\Config.bin", image, packed), Entry("empty.bin", "")});
    ParamFile file;
    ASSERT_TRUE(file.ParseBinBank(bank.Bank(), "cfg\\config.bin"));
    EXPECT_STREQ(file.GetName().CStr(), "cfg\\config.bin");
    EXPECT_EQ(vorn::test::DescribeTree(file), vorn::test::DescribeTree(source));
    EXPECT_FALSE(file.FindClassByPath("CfgX")->GetSource()->CanUnload());

    EXPECT_FALSE(file.ParseBinBank(bank.Bank(), "missing.bin"));
    // Unlike ParseBank with a missing entry, a failed ParseBinBank leaves the file empty: CfgX
    // from the read above is gone.
    EXPECT_EQ(file.GetEntryCount(), 0);
    // An entry of zero bytes exists but holds no binarized config, so it is refused, whereas Parse
    // accepts an empty text file.
    EXPECT_FALSE(file.ParseBinBank(bank.Bank(), "empty.bin"));
  }
}

}  // namespace
