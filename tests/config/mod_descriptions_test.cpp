// Mod descriptions read from the merged configuration and a mod's own file.

#include "config/mod_descriptions.h"

#include <gtest/gtest.h>

#include <string>

#include "banks/mod_description.h"
#include "banks/mod_registry.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "tests/config/config_text.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::ParseConfigText;
using vorn::test::TempDir;

// Installs the configuration's descriptions and empties the merged
// configuration again at the end.
class ModDescriptionsTest : public ::testing::Test {
 protected:
  // The source is a global setting. Keeping the one that was replaced lets the destructor put it
  // back even when an ASSERT leaves the test early.
  ModDescriptionsTest() : previous_(InstallModDescriptionSource(&ConfigModDescriptions())) {}
  ~ModDescriptionsTest() override {
    InstallModDescriptionSource(previous_);
    GlobalConfig().Clear();
  }

  static ModEntry Mod(const std::string& folder, const char* directoryName) {
    ModEntry entry;
    entry.folder = RString(folder.c_str());
    entry.directoryName = RString(directoryName);
    return entry;
  }

  TempDir dir_;

 private:
  ModDescriptionSource* previous_;
};

TEST_F(ModDescriptionsTest, MergedKeysThenTheModsOwnFile) {
  ASSERT_EQ(ParseConfigText(
                GlobalConfig(),
                "class CfgMods {\n"
                "  class one { name = \"One\"; picture = \"one.paa\"; action = \"https://one\";\n"
                "              hideName = 1; hash = \"declared\"; default = 1; };\n"
                "  class two { default = 0; };\n"
                "};\n"),
            LSOK);
  // The file sets just two keys. "name" is in both places and shows that the file is read last and
  // wins, while picture, action and hash must survive from the merged class.
  dir_.Write("@one/mod.cpp",
             "class CfgMods { class one { name = \"One from file\"; hide = 1; }; };\n");
  const std::string folder = dir_.Path().string() + "/@one";

  ModEntry one = Mod(folder, "one");
  LoadModInfo(one);
  EXPECT_STREQ(one.name.CStr(), "One from file");
  EXPECT_STREQ(one.picture.CStr(), "one.paa");
  EXPECT_STREQ(one.action.CStr(), "https://one");
  EXPECT_STREQ(one.hash.CStr(), "declared");
  EXPECT_TRUE(one.hideName);
  EXPECT_TRUE(one.hide);
  EXPECT_TRUE(one.hasDescriptionFile);
  EXPECT_TRUE(one.enabled);
  EXPECT_TRUE(one.cannotBeDisabled);

  // No folder "@two" is written, so this entry gets its values from the merged class alone and its
  // name stays empty.
  ModEntry two = Mod(dir_.Path().string() + "/@two", "two");
  LoadModInfo(two);
  EXPECT_FALSE(two.enabled);
  EXPECT_STREQ(two.name.CStr(), "");

  // A class the file lacks, and a mod the merged configuration lacks.
  ModEntry other = Mod(folder, "other");
  // The backslash in the path still finds the file, which was written with a slash. The result is
  // false because the file has no class "other", so the return value and hasDescriptionFile answer
  // different questions.
  EXPECT_FALSE(ReadModDescription((folder + "\\mod.cpp").c_str(), other));
  EXPECT_TRUE(other.hasDescriptionFile) << "the file exists";
  // The same folder and name as above, now through LoadModInfo, which does not get as far as the
  // file.
  ModEntry unlisted = Mod(folder, "other");
  LoadModInfo(unlisted);
  EXPECT_FALSE(unlisted.hasDescriptionFile)
      << "the file is read only for a mod of the merged configuration";
}

}  // namespace
