// Addon configurations: patch declarations, their order in passes and the
// merge into the global configuration.

#include "app/addons/addon_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/addons/sort_pointers.h"
#include "app/frame_functions.h"
#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "tests/app/data_folder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::DataFolder;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct AddonFixture {
  // The bank prefix, e.g. "b\".
  std::string prefix;
  std::string patch;
  std::vector<std::string> required;
};

class AddonOrderTest : public ::testing::Test {
 protected:
  void Add(const AddonFixture& addon) {
    std::string text = "class CfgPatches { class " + addon.patch + " { requiredAddons[] = {";
    for (size_t i = 0; i < addon.required.size(); ++i)
      text += (i > 0 ? ", \"" : "\"") + addon.required[i] + "\"";
    text += "}; }; };\nclass CfgOrder { last = \"" + addon.patch + "\"; };\n";
    // A file of its own each time: the file server keeps what it read.
    const std::string file = "addon" + std::to_string(++files_) + ".cpp";
    folder_.Write(file, text);
    auto config = std::make_unique<ParamFile>();
    ASSERT_EQ(config->Parse(folder_.DiskPath(file).c_str()), LSOK);
    config->SetName((addon.prefix + "config.cpp").c_str());
    configs_.push_back(std::move(config));
  }

  std::vector<std::string> Order() {
    std::vector<std::string> names;
    for (const ParamFile* config : CheckAddonDependencies(configs_, GlobalConfig()))
      names.emplace_back(GetAddonName(*config).CStr());
    return names;
  }

  DataFolder folder_;
  AddonConfigList configs_;
  int files_ = 0;
};

TEST_F(AddonOrderTest, OrderInPasses) {
  struct Case {
    const char* what;
    std::vector<AddonFixture> addons;
    std::vector<std::string> preload;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"folders by name, case ignored",
       {{"c\\", "C", {}}, {"A\\", "A", {}}, {"b\\", "B", {}}},
       {},
       {"A", "B", "C"}},
      {"a required addon first whatever the folders",
       {{"a\\", "A", {"B"}}, {"b\\", "B", {}}},
       {},
       {"B", "A"}},
      {"requirements found without regard to case",
       {{"a\\", "A", {"b"}}, {"b\\", "B", {}}},
       {},
       {"B", "A"}},
      {"freed later in the pass waits for the next pass",
       {{"a\\", "A", {"C"}}, {"b\\", "B", {}}, {"c\\", "C", {}}, {"d\\", "D", {"C"}}},
       {},
       {"B", "C", "D", "A"}},
      {"preload addons first in the pass",
       {{"a\\", "A", {}}, {"b\\", "B", {}}, {"z\\", "Z", {}}},
       {"Z"},
       {"Z", "A", "B"}},
      {"a preload addon still waits for what it requires",
       {{"a\\", "A", {}}, {"z\\", "Z", {"A"}}},
       {"z"},
       {"A", "Z"}},
      {"an unknown requirement does not block",
       {{"a\\", "A", {"Missing"}}, {"b\\", "B", {}}},
       {},
       {"A", "B"}},
  };
  for (const Case& c : cases) {
    configs_.clear();
    GlobalConfig().Clear();
    if (!c.preload.empty()) {
      std::string text = "class CfgAddons { class PreloadAddons { class Group { list[] = {";
      for (size_t i = 0; i < c.preload.size(); ++i)
        text += (i > 0 ? ", \"" : "\"") + c.preload[i] + "\"";
      const std::string core = "core" + std::to_string(++files_) + ".cpp";
      folder_.Write(core, text + "}; }; }; };\n");
      ASSERT_EQ(GlobalConfig().Parse(folder_.DiskPath(core).c_str()), LSOK);
    }
    for (const AddonFixture& addon : c.addons) Add(addon);
    RecordingFrameFunctions recorder;
    EXPECT_EQ(Order(), c.expected) << c.what;
    // Merged as updates in that order: the last one's value stays.
    EXPECT_STREQ(GlobalConfig().GetEntry("CfgOrder")->GetEntry("last")->GetValueString().CStr(),
                 c.expected.back().c_str())
        << c.what;
  }
}

TEST_F(AddonOrderTest, MissingRequirementIsAWarning) {
  Add({"a\\", "A", {"Missing"}});
  RecordingFrameFunctions recorder;
  SetLogsSilenced(false);
  EXPECT_EQ(Order(), std::vector<std::string>{"A"});
  SetLogsSilenced(true);
  EXPECT_EQ(recorder.Texts(Slot::Warning), std::vector<std::string>{"Addon 'A' requires addon 'Missing'"});
}

TEST_F(AddonOrderTest, CyclesAreFatal) {
  struct Case {
    const char* what;
    std::vector<AddonFixture> addons;
    const char* error;
  };
  const Case cases[] = {
      {"two addons requiring each other",
       {{"b\\", "B", {"A"}}, {"a\\", "A", {"B"}}},
       "Circular addon dependency in 'A'"},
      {"an addon requiring itself", {{"s\\", "Self", {"Self"}}}, "Circular addon dependency in 'Self'"},
  };
  for (const Case& c : cases) {
    configs_.clear();
    for (const AddonFixture& addon : c.addons) Add(addon);
    RecordingFrameFunctions recorder;
    EXPECT_TRUE(Order().empty()) << c.what;
    EXPECT_EQ(recorder.Texts(Slot::ErrorMessage), std::vector<std::string>{c.error}) << c.what;
  }
}

TEST_F(AddonOrderTest, CycleEndsTheServerWithExitCodeOne) {
  Add({"a\\", "A", {"B"}});
  Add({"b\\", "B", {"A"}});
  const vorn::test::TempDir logs;
  ZklFrameFunctions functions;
  AppFrameFunctions* const previous = InstallFrameFunctions(&functions);
  functions.SuppressMessageBoxes(true);
  ASSERT_TRUE(functions.SetReportPath(logs.File("vorn.RPT").string()));
  EXPECT_EXIT(Order(), ::testing::ExitedWithCode(1), "");
  InstallFrameFunctions(previous);
}

TEST(AddonPatches, ConflictKeepsTheFirstDeclaration) {
  DataFolder folder;
  folder.Write("one.cpp", "class CfgPatches { class Shared {}; class One {}; };\n");
  folder.Write("two.cpp", "class CfgPatches { class Shared {}; class Two {}; };\n");
  folder.Write("three.cpp", "class CfgPatches { class shared {}; };\n");
  folder.Write("none.cpp", "class CfgPatches {};\nvalue = 1;\n");
  ParamFile one, two, three, none;
  ASSERT_EQ(three.Parse(folder.DiskPath("three.cpp").c_str()), LSOK);
  ASSERT_EQ(one.Parse(folder.DiskPath("one.cpp").c_str()), LSOK);
  ASSERT_EQ(two.Parse(folder.DiskPath("two.cpp").c_str()), LSOK);
  ASSERT_EQ(none.Parse(folder.DiskPath("none.cpp").c_str()), LSOK);

  PatchRegistry patches;
  RecordingFrameFunctions recorder;
  SetLogsSilenced(false);
  EXPECT_TRUE(RegisterAddonPatches("one\\", one, patches));
  EXPECT_TRUE(RegisterAddonPatches("two\\", two, patches)) << "still merged";
  EXPECT_TRUE(RegisterAddonPatches("three\\", three, patches));
  EXPECT_FALSE(RegisterAddonPatches("none\\", none, patches)) << "declares no patch";
  SetLogsSilenced(true);
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            std::vector<std::string>{"Conflicting addon Shared in 'two\\', previous definition in 'one\\'"});
  EXPECT_STREQ(patches.Find("Shared").prefix.CStr(), "one\\");
  EXPECT_STREQ(patches.Find("shared").prefix.CStr(), "three\\") << "patch names keep their case";
  EXPECT_TRUE(patches.Find("Nothing").prefix.IsEmpty());
  EXPECT_STREQ(GetFirstPatchName(one).CStr(), "Shared");
}

TEST(AddonSort, SortPointersOrdersAndSurvivesEqualRuns) {
  for (int count : {0, 1, 2, 8, 9, 40, 1000}) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back((i * 7919) % 97);
    std::vector<int> sorted = values;
    SortPointers(sorted.data(), count, [](int a, int b) { return a - b; });
    std::sort(values.begin(), values.end());
    EXPECT_EQ(sorted, values) << count;
  }
  std::vector<int> equal(9, 5);
  SortPointers(equal.data(), 9, [](int a, int b) { return a - b; });
  EXPECT_EQ(equal, std::vector<int>(9, 5));
}

TEST(AddonSort, FolderAndRangeComparisons) {
  const auto range = [](const char* a, const char* b) {
    return CompareRangeNoCase(a, a + std::strlen(a), b, b + std::strlen(b));
  };
  EXPECT_LT(range("Abc", "abcd"), 0);
  EXPECT_EQ(range("AB", "ab"), 0);
  EXPECT_GT(range("b", "A"), 0);
  EXPECT_EQ(CompareAddonFolders("Data\\config.cpp", "data\\other.cpp"), 0);
  EXPECT_LT(CompareAddonFolders("a\\config.cpp", "b\\config.cpp"), 0);
  EXPECT_EQ(CompareAddonFolders("C:config.cpp", "c:other"), 0);
  EXPECT_LT(CompareAddonFolders("config.cpp", "a\\config.cpp"), 0);
}

TEST(AddonFiles, CollectConfigCppTakesFilesOnly) {
  DataFolder folder;
  folder.Write("tree/Config.CPP", "a = 1;\n");
  folder.Write("tree/config.bin", "");
  folder.Write("tree/config.cpp.bak", "");
  folder.Write("tree/config.cpp/inside.txt", "a folder of that name");
  std::vector<std::string> found;
  EXPECT_FALSE(ForEachFileInFolder("tree\\", CollectConfigCpp, &found));
  EXPECT_EQ(found, std::vector<std::string>{"tree\\Config.CPP"});
}

}  // namespace
