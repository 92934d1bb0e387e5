/*
 * Checks which language packages a mod or the base game can load, and whose text wins when two
 * mods define the same string. The fixture writes small CSV files into a temporary folder and
 * installs its own LanguagePackageLoader as the global mod loader. The tests then load by
 * directory, by relative path or through a mod list, and look up the resulting texts.
 */
#include "input/mod_stringtables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "banks/mod_registry.h"
#include "tests/banks/stringtable/stringtable_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::StringtableTest;
using vorn::test::TempDir;

class ModStringtablesTest : public StringtableTest {
 protected:
  // The member loader_ is declared before previous_, so it is already constructed when its address
  // is installed here. The destructor body reinstalls the previous loader before loader_ is
  // destroyed, so the global pointer never outlives it.
  ModStringtablesTest() : previous_(InstallModStringtableLoader(&loader_)) {}
  ~ModStringtablesTest() override { InstallModStringtableLoader(previous_); }

  // Writes one source's table and returns the folder of the mod, not of the source, so repeated
  // calls for one mod add sources to the same package.
  std::string Package(const std::string& mod, const char* source, const std::string& rows) {
    folder_.Write(mod + "/" + source + "/stringtable.csv", "LANGUAGE,English\n" + rows);
    return folder_.File(mod).string();
  }

  TempDir folder_;
  LanguagePackageLoader loader_;

 private:
  ModStringtableLoader* previous_;
};

TEST_F(ModStringtablesTest, APackageCountsWhenItsCoreHAndAnotherSourceLoaded) {
  struct Case {
    const char* mod;
    std::vector<const char*> sources;
    bool loaded;
  };
  const Case cases[] = {
      {"OnlyH", {"languageCore_H"}, false},
      {"BinAndH", {"bin", "languageCore_H"}, true},
      {"CoreAndH", {"languageCore", "languageCore_H"}, true},
      {"NoH", {"bin", "languageCore"}, false},
      {"Nothing", {}, false},
  };
  for (const Case& c : cases) {
    // Set before the loop so that a case without sources still passes a path, one where nothing
    // was written.
    std::string directory = folder_.File(c.mod).string();
    for (const char* source : c.sources) {
      directory = Package(c.mod, source,
                          std::string("STR_") + c.mod + "_" + source + ",text of " + source + "\n");
    }
    EXPECT_EQ(LoadModStringtables(directory), c.loaded) << c.mod;
  }
  // A package that reports false has loaded its texts all the same.
  EXPECT_EQ(Text("STR_OnlyH_languageCore_H"), "text of languageCore_H");
}

TEST_F(ModStringtablesTest, TheBaseGameReadsTheRelativeSources) {
  Package("game", "bin", "STR_BASE_BIN,bin\n");
  Package("game", "languageCore_H", "STR_BASE_H,core h\n");
  const std::filesystem::path before = std::filesystem::current_path();
  // Load with a null directory reads relative to the working directory. That is state of the whole
  // process, so it is put back before any expectation runs.
  std::filesystem::current_path(folder_.File("game"));
  const bool loaded = loader_.Load(nullptr);
  std::filesystem::current_path(before);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(Text("STR_BASE_BIN"), "bin");
  EXPECT_EQ(Text("STR_BASE_H"), "core h");
}

TEST_F(ModStringtablesTest, TheLaterModInLoadOrderWins) {
  ModList mods;
  for (const char* name : {"@First", "@Second"}) {
    ModEntry mod;
    mod.name = RString(name);
    mod.directoryName = RString(name);
    mod.folder =
        RString(Package(name, "languageCore_H", std::string("STR_SHARED,") + name + "\n").c_str());
    ASSERT_GE(mods.Add(mod), 0);
  }
  LoadStringtablesInLoadOrder(mods);
  EXPECT_EQ(Text("STR_SHARED"), "@Second");
}

}  // namespace
