/*
 * Checks the two preload lists a configuration can hold: PreloadConfig, which says which classes
 * to keep in memory or index, and PreloadTextures, which names entries whose values are textures
 * or models to fetch. Each test builds the configuration in memory, runs PreloadConfigClasses or
 * PreloadTexturesAndModels on it, and then looks at the classes or at what a recording target
 * received. A class counts as streamed while it has a source attached, so making it resident shows
 * as the source being gone. Bad list entries are expected to be reported and passed over, which
 * the recorded report lines confirm.
 */
#include "app/preload_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_class.h"
#include "config/param_class_source.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A source that classes can be attached to; it never unloads them.
class StandingSource : public IParamClassSource {
 public:
  bool RequestRegion(int32_t, uint32_t) override { return true; }
  // Nothing to load: the classes are filled in directly by the tests.
  void Load(ParamClass&) override {}
  bool ReadBaseName(RString&, const ParamClassPlaceholder&) override { return false; }
  ParamFile* GetFile() const override { return nullptr; }
  RString GetOwnerName() const override { return RString("test"); }
  RString GetOwnerDescription() const override { return RString("test"); }
  RString GetSourceName() const override { return RString("test"); }
  void SetOwnerName(const char*) override {}
  bool CanUnload() const override { return false; }
};

// Keeps the names in the order of the calls and in the exact spelling received, so both order and
// normalisation can be compared.
class RecordingTarget : public TexturePreloadTarget {
 public:
  void PreloadTexture(const RString& name) override { textures.emplace_back(name.CStr()); }
  void PreloadModel(const RString& name) override { models.emplace_back(name.CStr()); }

  std::vector<std::string> textures;
  std::vector<std::string> models;
};

class PreloadLists : public ::testing::Test {
 protected:
  // The report lines must get through to the recorder, so silencing is lifted for the test and set
  // again afterwards.
  void SetUp() override { SetLogsSilenced(false); }
  void TearDown() override { SetLogsSilenced(true); }

  // The path separates nested classes with '/', as in "CfgDot/Inner", and must name a class that
  // exists.
  ParamClass& Class(const char* path) {
    const ParamEntryPtr found = config_.FindClassByPath(path);
    EXPECT_TRUE(found && found->GetClassInterface() != nullptr) << path;
    return *found->GetClassInterface();
  }
  bool Streamed(const char* path) { return Class(path).GetSource() != nullptr; }

  ParamFile config_{"config"};
  RecordingFrameFunctions recorded_;
};

// Each flag is tried on a class with one inner class, so the checks can tell what happens to the
// class itself from what reaches below it.
TEST_F(PreloadLists, ConfigFlagsMakeClassesResidentOrIndexed) {
  for (const char* name : {"CfgDot", "CfgStar", "CfgFast", "CfgLoud", "CfgOdd", "CfgNested"}) {
    config_.AddClass(name)->AddClass("Inner")->Add("value", "1");
  }
  const Ref<IParamClassSource> source = new StandingSource();
  // Done before the PreloadConfig list is added, so this call covers the classes under test and
  // their inner classes but not the list.
  config_.SetSource(source.Get(), true);

  ParamClass* const list = config_.AddClass("PreloadConfig");
  list->Add("Missing", "*");
  list->Add("CfgDot", ".");
  list->Add("CfgStar", "*");
  list->Add("CfgFast", "fastFind");
  list->Add("CfgLoud", "FASTFIND");
  list->Add("CfgOdd", "sometimes");
  // A class in the list stands for the class of the same name in the configuration, and its
  // entries are flags for the members. CfgNested itself gets no flag and stays streamed, while its
  // Inner becomes resident.
  list->AddClass("CfgNested")->Add("Inner", ".");
  list->AddClass("CfgNested")->Add("Absent", ".");

  PreloadConfigClasses(config_);

  struct Expect {
    const char* path;
    bool streamed;
    bool indexed;
  };
  for (const Expect& e : std::vector<Expect>{
           {"CfgDot", false, false},
           // "." leaves the classes inside alone.
           {"CfgDot/Inner", true, false},
           {"CfgStar", false, false},
           {"CfgStar/Inner", false, false},
           {"CfgFast", true, true},
           {"CfgLoud", true, true},
           // An unknown flag acts as "*".
           {"CfgOdd", false, false},
           {"CfgOdd/Inner", false, false},
           {"CfgNested", true, false},
           {"CfgNested/Inner", false, false},
       }) {
    SCOPED_TRACE(e.path);
    EXPECT_EQ(Streamed(e.path), e.streamed);
    // Indexing is separate from residence: the "fastFind" classes, in either spelling, get an
    // index and keep their source.
    EXPECT_EQ(Class(e.path).GetMemberIndex() != nullptr, e.indexed);
  }
  // The lines follow the order of the list, and entries after a bad one are still handled.
  EXPECT_EQ(recorded_.Texts(Slot::LstF),
            (std::vector<std::string>{"Preloaded entry Missing not found in config",
                                      "Unknown preload flag sometimes in CfgOdd",
                                      "Preloaded entry Absent not found in CfgNested"}));
}

// There is no source to drop, so the class keeps its one entry and nothing is reported.
TEST_F(PreloadLists, ResidentFlagOnAClassWithoutSourceChangesNothing) {
  config_.AddClass("CfgPlain")->Add("value", "1");
  config_.AddClass("PreloadConfig")->Add("CfgPlain", ".");
  PreloadConfigClasses(config_);
  EXPECT_EQ(Class("CfgPlain").GetSource(), nullptr);
  EXPECT_EQ(Class("CfgPlain").GetEntryCount(), 1);
  EXPECT_TRUE(recorded_.Texts(Slot::LstF).empty());
}

// "*" lower-cases a texture name and adds ".paa", so Data\Wall becomes data\wall.paa. A leading
// backslash leaves the extension off, but the texture name is still lower-cased. '@' selects a
// model: it gets ".p3d" in the normal form and stays exactly as written with the backslash.
TEST_F(PreloadLists, TextureFlagsChooseTextureOrModelAndNormalisation) {
  config_.Add("texNormal", "Data\\Wall");
  config_.Add("texWritten", "Data\\Wall");
  config_.Add("modelNormal", "Models\\Barrel");
  config_.Add("modelWritten", "Models\\Barrel");
  config_.Add("odd", "x");
  config_.AddClass("CfgSky")->Add("clouds", "sky\\clouds.paa");

  ParamClass* const list = config_.AddClass("PreloadTextures");
  list->Add("texNormal", "*");
  list->Add("texWritten", "\\*");
  list->Add("missing", "*");
  list->Add("modelNormal", "@*");
  list->Add("modelWritten", "\\@*");
  list->Add("odd", "#");
  list->AddClass("CfgSky")->Add("clouds", "*");

  RecordingTarget target;
  // The list has seven items counting the one inside CfgSky. "missing" is not found and gives no
  // tick, while "odd" is found and ticks although its flag is then refused, hence six.
  int ticks = 0;
  PreloadTexturesAndModels(config_, target, [&ticks] { ++ticks; });

  EXPECT_EQ(target.textures,
            (std::vector<std::string>{"data\\wall.paa", "data\\wall", "sky\\clouds.paa"}));
  EXPECT_EQ(target.models, (std::vector<std::string>{"models\\barrel.p3d", "Models\\Barrel"}));
  // A tick before each item that was found.
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(recorded_.Texts(Slot::LstF),
            (std::vector<std::string>{"Preloaded texture missing not found in config",
                                      "Unknown preload flag # in odd"}));
}

TEST_F(PreloadLists, MissingListsDoNothing) {
  config_.AddClass("CfgPlain");
  RecordingTarget target;
  PreloadConfigClasses(config_);
  // The tick callback is left out here, as it is optional.
  PreloadTexturesAndModels(config_, target);
  EXPECT_TRUE(target.textures.empty());
  EXPECT_TRUE(recorded_.Calls().empty());
}

}  // namespace
