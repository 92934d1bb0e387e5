/*
 * Tests how ModelConfig gathers settings for a model path and picks the model's class. MemoryFiles
 * supplies the texts and lists the paths requested, so a test can check the search order as well
 * as the merged values. Class lookup also consults GlobalConfig, which is shared between tests, so
 * MainConfigScope empties it before and after the tests that use it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "models/source/model_config.h"
#include "tests/models/source/memory_config_files.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using models_test::MemoryFiles;

// A missing entry gives the text "absent", so a plain string comparison also shows that a file was
// not read.
std::string Value(const ParamClass& file, const char* name) {
  const ParamEntryPtr entry = file.FindEntry(name);
  return entry ? std::string(entry->GetValueString().CStr()) : std::string("absent");
}

class MainConfigScope {
 public:
  MainConfigScope() { GlobalConfig().Clear(); }
  ~MainConfigScope() { GlobalConfig().Clear(); }
};

// The nearest value wins: c goes from outer to folder to own, while a keeps outer because no inner
// file sets it.
TEST(ModelConfigTest, FoldersMergeOutermostFirstAndARootClassStopsTheWalk) {
  MemoryFiles files;
  files.files = {
      {"a\\model.cfg", "class root {}; a = \"outer\"; b = \"outer\"; c = \"outer\";"},
      {"a\\b\\b.cfg", "b = \"folder\"; c = \"folder\";"},
      {"a\\b\\m.cfg", "c = \"own\";"},
      {"model.cfg", "top = \"read\";"},
  };
  const ModelConfig config("a\\b\\m.p3d", nullptr, files);
  EXPECT_EQ(Value(config, "a"), "outer");
  EXPECT_EQ(Value(config, "b"), "folder");
  EXPECT_EQ(Value(config, "c"), "own");
  EXPECT_EQ(Value(config, "top"), "absent");
  // The search runs from the model outwards, the reverse of the merge. b.cfg exists, so
  // a\b\model.cfg is not tried; a\a.cfg does not, so a\model.cfg is, and its root class ends the
  // walk before the top model.cfg.
  EXPECT_EQ(files.asked, (std::vector<std::string>{"a\\b\\m.cfg", "a\\b\\b.cfg", "a\\a.cfg", "a\\model.cfg"}));
}

// The named file takes the folder name without its extension, so data.v2 leads to data.cfg.
TEST(ModelConfigTest, AFolderWithItsOwnNamedFileIgnoresItsModelCfg) {
  MemoryFiles files;
  files.files = {
      {"data.v2\\data.cfg", "class root {}; x = \"named\";"},
      {"data.v2\\model.cfg", "class root {}; x = \"shared\"; y = \"shared\";"},
  };
  const ModelConfig config("data.v2\\house.p3d", nullptr, files);
  EXPECT_EQ(Value(config, "x"), "named");
  EXPECT_EQ(Value(config, "y"), "absent");

  // Without a root anywhere the top "model.cfg" is the outermost file.
  files.files = {{"model.cfg", "top = \"read\"; w = \"top\";"}, {"data\\model.cfg", "w = \"data\";"}};
  const ModelConfig chained("data\\house.p3d", nullptr, files);
  EXPECT_EQ(Value(chained, "top"), "read");
  EXPECT_EQ(Value(chained, "w"), "data");
}

struct ClassNameCase {
  const char* path;
  const char* name;
};

// The name ends at the first dot, so house.v2.p3d gives house. Only a backslash parts folders
// here: the slash in b/c d stays in the name and becomes an underscore, as do spaces, brackets and
// hyphens.
TEST(ModelConfigTest, TheClassNameIsTheFileNameWithSeparatorsUnderscored) {
  const ClassNameCase cases[] = {
      {"data\\Wall (old)-2.p3d", "Wall__old__2"},
      {"house.v2.p3d", "house"},
      {"a\\b/c d.p3d", "b_c_d"},
  };
  for (const ClassNameCase& c : cases) EXPECT_EQ(ModelClassName(c.path), c.name) << c.path;
}

TEST(ModelConfigTest, TheModelsClassComesFromTheMergedFilesThenTheMainConfiguration) {
  const MainConfigScope scope;
  MemoryFiles::Text(GlobalConfig(), "class CfgModels { class default { kind = \"main default\"; }; "
                                    "class Only { kind = \"main\"; }; };");
  MemoryFiles files;
  files.files = {
      {"a\\model.cfg", "class root {}; class CfgSkeletons { class Body {}; }; "
                       "class CfgModels { class default { kind = \"merged default\"; }; "
                       "class Wall__old__2 { kind = \"merged\"; }; };"},
  };
  const ModelConfig merged("a\\Wall (old)-2.p3d", nullptr, files);
  ASSERT_TRUE(merged.GetModelClass());
  EXPECT_EQ(Value(*merged.GetModelClass().GetClass(), "kind"), "merged");
  ASSERT_TRUE(merged.GetSkeletonsClass());

  // A class with the model's own name in the main configuration beats the default of the merged
  // files. The order is merged name, main name, merged default, main default.
  const ModelConfig named("a\\Only.p3d", nullptr, files);
  EXPECT_EQ(Value(*named.GetModelClass().GetClass(), "kind"), "main");
  EXPECT_TRUE(named.GetSkeletonsClass());
  const ModelConfig fallback("a\\other.p3d", nullptr, files);
  EXPECT_EQ(Value(*fallback.GetModelClass().GetClass(), "kind"), "merged default");

  files.files.clear();
  const ModelConfig bare("b\\other.p3d", nullptr, files);
  EXPECT_EQ(Value(*bare.GetModelClass().GetClass(), "kind"), "main default");
  EXPECT_FALSE(bare.GetSkeletonsClass());
}

// The first path asks for a\m.cfg, a\a.cfg, a\model.cfg and model.cfg. An empty path asks for
// nothing, so the count stays at 4.
TEST(ModelConfigTest, WithoutModelsClassesNoClassApplies) {
  const MainConfigScope scope;
  MemoryFiles files;
  const ModelConfig config("a\\m.p3d", nullptr, files);
  EXPECT_FALSE(config.GetModelClass());
  const ModelConfig empty("", nullptr, files);
  EXPECT_EQ(files.asked.size(), 4u);
}

// A path that climbs with "..", names a drive or starts with a backslash is turned away before a
// file is requested, and the configuration stays empty.
TEST(ModelConfigTest, PathsOutsideTheDataOrTooLongReadNothing) {
  const vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  MemoryFiles files;
  for (const char* path : {"..\\secret\\m.p3d", "c:\\m.p3d", "\\m.p3d"}) {
    const ModelConfig config(path, nullptr, files);
    EXPECT_EQ(config.GetEntryCount(), 0) << path;
  }
  EXPECT_TRUE(files.asked.empty());
  // 1019 + 6 = 1025 characters. Unlike an outside path, this one is also checked for a report.
  const std::string deep = std::string(1019, 'd') + "\\m.p3d";
  const ModelConfig config(deep.c_str(), nullptr, files);
  EXPECT_TRUE(files.asked.empty());
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "Model configuration path too long"));
}

}  // namespace
