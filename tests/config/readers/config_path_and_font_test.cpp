#include <gtest/gtest.h>

#include <string>

#include "config/param_class.h"
#include "config/readers/config_path.h"
#include "config/readers/font_config.h"
#include "core/language.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::GlobalConfigScope;
using vorn::test::RecordingFrameFunctions;

TEST(ConfigPathTest, PathsUnderCfgResolveInTheGlobalConfiguration) {
  GlobalConfigScope scope;
  ParamClass* const vehicles = scope.Config().AddClass("CfgVehicles");
  ParamClass* const car = vehicles->AddClass("Car");

  const struct {
    const char* path;
    const ParamEntry* expected;
  } cases[] = {
      {"cfg/CfgVehicles/Car", car},
      {"CFG/cfgvehicles/car", car},
      {"cfg/CfgVehicles", vehicles},
      {"cfg/", &scope.Config()},
      // Resolution stops at the last class it reaches.
      {"cfg/CfgVehicles/Plane", vehicles},
      {"", nullptr},
      {"cfg", nullptr},
      {"cfgx/CfgVehicles", nullptr},
      {"cf/CfgVehicles", nullptr},
      {"mission/CfgVehicles", nullptr},
      {"/cfg/CfgVehicles", nullptr},
  };
  for (const auto& c : cases) {
    const ParamEntryPtr found = FindConfigEntryByPath(c.path);
    EXPECT_EQ(found.GetPointer(), c.expected) << c.path;
  }
  EXPECT_TRUE(FindConfigEntryByPath(nullptr).IsNull());
}

// Sets the current language for one test and puts the former one back.
class CurrentLanguage {
 public:
  explicit CurrentLanguage(const char* name)
      : formerName_(CurrentLanguageName()), formerId_(GetLanguage()) {
    CurrentLanguageName() = name;
    SetLanguage(name);
  }
  ~CurrentLanguage() {
    CurrentLanguageName() = formerName_;
    SetLanguage(formerId_ == kLanguageEnglish ? "English" : formerName_.CStr());
  }

 private:
  RString formerName_;
  int32_t formerId_;
};

TEST(FontConfigTest, FontsResolveForTheCurrentLanguage) {
  GlobalConfigScope scope;
  ParamClass* const fonts = scope.Config().AddClass("CfgFonts");
  fonts->AddClass("English")->Add("TahomaB", "fonts\\tahoma");
  fonts->AddClass("Czech")->Add("TahomaB", "fonts\\tahomaCZ");
  fonts->AddClass("Polish");
  RecordingFrameFunctions recorder;

  {
    const CurrentLanguage czech("Czech");
    const FontDescription font = LoadFontConfig("TahomaB");
    EXPECT_STREQ(font.name.CStr(), "fonts\\tahomaCZ");
    EXPECT_EQ(font.languageId, 5);
    // A font the language does not configure keeps its name, as English.
    const FontDescription other = LoadFontConfig("Courier");
    EXPECT_STREQ(other.name.CStr(), "Courier");
    EXPECT_EQ(other.languageId, kLanguageEnglish);
  }
  {
    const CurrentLanguage polish("Polish");
    const FontDescription font = LoadFontConfig("TahomaB");
    EXPECT_STREQ(font.name.CStr(), "TahomaB");
    EXPECT_EQ(font.languageId, kLanguageEnglish);
  }
  {
    const CurrentLanguage english("English");
    EXPECT_STREQ(LoadFontConfig("TahomaB").name.CStr(), "fonts\\tahoma");
  }
  {
    const CurrentLanguage german("German");  // no class for it
    EXPECT_STREQ(LoadFontConfig("TahomaB").name.CStr(), "TahomaB");
  }
  EXPECT_TRUE(recorder.Calls().empty());

  GlobalConfigScope noFonts;
  const FontDescription font = LoadFontConfig("TahomaB");
  EXPECT_STREQ(font.name.CStr(), "TahomaB");
  EXPECT_EQ(font.languageId, kLanguageEnglish);
}

}  // namespace
