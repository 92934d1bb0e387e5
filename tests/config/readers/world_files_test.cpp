/*
 * Checks how the file names of a world are found in the global configuration. A reader takes a
 * world name, finds its class under CfgWorlds or falls back to the one initWorld names, and passes
 * the configured text to a replaceable name search that completes it. The fixture sets up a
 * configuration with two worlds, and a recorder catches the errors and warnings the readers raise.
 * The last test checks the default name completion for sounds without any configuration.
 */
#include "config/readers/world_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_class.h"
#include "config/readers/resource_names.h"
#include "tests/config/config_fixture.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::GlobalConfigScope;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// CfgWorlds
//   initWorld = "Enoch";
//   Enoch { worldName = "worlds\enoch\Enoch"; areaMap = "worlds\enoch\Area"; }
//   Chernarus { worldName = "\Worlds\Chernarus\Chernarus.WRP";
//               proxyExportFile = "data\proxies"; }
class WorldFilesTest : public testing::Test {
 protected:
  WorldFilesTest() {
    worlds = scope.Config().AddClass("CfgWorlds");
    worlds->Add("initWorld", "Enoch");
    ParamClass* const enoch = worlds->AddClass("Enoch");
    enoch->Add("worldName", "worlds\\enoch\\Enoch");
    enoch->Add("areaMap", "worlds\\enoch\\Area");
    ParamClass* const chernarus = worlds->AddClass("Chernarus");
    chernarus->Add("worldName", "\\Worlds\\Chernarus\\Chernarus.WRP");
    chernarus->Add("proxyExportFile", "data\\proxies");
  }

  GlobalConfigScope scope;
  // Points to the CfgWorlds class inside the configuration of scope, so that a test can add
  // further worlds.
  ParamClass* worlds = nullptr;
};

TEST_F(WorldFilesTest, ReadersCompleteTheConfiguredNames) {
  RecordingFrameFunctions recorder;
  // The Chernarus file name shows the whole completion: the leading backslash goes, the text is
  // lowercased, and .WRP is kept as the extension instead of gaining a second one. The name
  // initWorld is a member of CfgWorlds but a text, so it counts as no world and takes the
  // fallback.
  const struct {
    RString (*reader)(RString);
    const char* world;
    const char* expected;
  } cases[] = {
      {GetWorldFileName, "Chernarus", "worlds\\chernarus\\chernarus.wrp"},
      {GetWorldFileName, "chernarus", "worlds\\chernarus\\chernarus.wrp"},
      {GetWorldFileName, "Enoch", "worlds\\enoch\\enoch.wrp"},
      {GetWorldAreaMapName, "Enoch", "worlds\\enoch\\area.map"},
      {GetWorldAreaMapName, "Chernarus", ""},
      {GetWorldProxyExportFile, "Chernarus", "data\\proxies.bin"},
      {GetWorldProxyExportFile, "Enoch", ""},
      // Names that are not world classes fall back to the initial world.
      {GetWorldFileName, "Livonia", "worlds\\enoch\\enoch.wrp"},
      {GetWorldFileName, "", "worlds\\enoch\\enoch.wrp"},
      {GetWorldFileName, "initWorld", "worlds\\enoch\\enoch.wrp"},
      {GetWorldAreaMapName, "Livonia", "worlds\\enoch\\area.map"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.reader(RString(c.world)).CStr(), c.expected) << c.world;
  }
  // The fallback to the initial world is silent, and so is a missing areaMap or proxyExportFile. A
  // missing worldName is not, as a later test shows.
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(WorldFilesTest, AMissingInitialWorldReportsNoWorld) {
  const struct {
    const char* what;
    void (*damage)(ParamClass& worlds);
  } cases[] = {
      {"initWorld names no class", [](ParamClass& w) { w.Add("initWorld", "Gone"); }},
      {"initWorld is missing", [](ParamClass& w) { w.DeleteMember("initWorld"); }},
      {"initWorld is a class",
       [](ParamClass& w) {
         // The text is removed first, which leaves the class as the entry of that name.
         w.DeleteMember("initWorld");
         w.AddClass("initWorld");
       }},
  };
  for (const auto& c : cases) {
    // Takes the place of the fixture's configuration for this round, so the lookups see the
    // damaged CfgWorlds and not the two intact worlds.
    GlobalConfigScope fresh;
    ParamClass* const damaged = fresh.Config().AddClass("CfgWorlds");
    damaged->Add("initWorld", "Enoch");
    damaged->AddClass("Chernarus")->Add("worldName", "chernarus");
    c.damage(*damaged);

    RecordingFrameFunctions recorder;
    EXPECT_STREQ(GetWorldFileName(RString("Livonia")).CStr(), "") << c.what;
    // The whole list is compared, so a second message for the same lookup would fail as well.
    EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{"No world found"}) << c.what;
    // A world that exists is still found.
    EXPECT_STREQ(GetWorldFileName(RString("Chernarus")).CStr(), "chernarus.wrp") << c.what;
  }

  // A configuration with no CfgWorlds at all ends in the same error as a missing initial world.
  GlobalConfigScope empty;
  RecordingFrameFunctions recorder;
  EXPECT_STREQ(GetWorldAreaMapName(RString("Enoch")).CStr(), "");
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "No world found"));
}

TEST_F(WorldFilesTest, AWorldWithoutAFileNameWarnsAndGivesNothing) {
  // The class exists, so there is no fallback to Enoch: the result is empty and the one warning
  // names the missing member.
  worlds->AddClass("Empty");
  RecordingFrameFunctions recorder;
  EXPECT_STREQ(GetWorldFileName(RString("Empty")).CStr(), "");
  const std::vector<std::string> warnings = vorn::test::Warnings(recorder);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("worldName"), std::string::npos);
}

struct RecordedLookup {
  std::string name;
  std::string extension;
};
// RecordingFind is installed as a plain function pointer and can capture nothing, so it reaches
// the test's vector through this global. It does not check for null, so this must be set before
// any lookup.
std::vector<RecordedLookup>* lookups = nullptr;

RString RecordingFind(const char* name, const char* extension) {
  lookups->push_back({name, extension});
  return RString("found");
}

TEST_F(WorldFilesTest, NamesAreResolvedThroughTheInstalledSearch) {
  std::vector<RecordedLookup> recorded;
  lookups = &recorded;
  const ResourceNameFunctions functions{RecordingFind, nullptr};
  SetResourceNameFunctions(&functions);
  const RString file = GetWorldFileName(RString("Enoch"));
  const RString map = GetWorldAreaMapName(RString("Enoch"));
  const RString proxies = GetWorldProxyExportFile(RString("Chernarus"));
  // The search is uninstalled before lookups is cleared; in the other order a lookup in between
  // would write through null.
  SetResourceNameFunctions(nullptr);
  lookups = nullptr;

  EXPECT_STREQ(file.CStr(), "found");
  EXPECT_STREQ(map.CStr(), "found");
  EXPECT_STREQ(proxies.CStr(), "found");
  ASSERT_EQ(recorded.size(), 3u);
  // The search receives the text as configured, with its capital E, and the extension separately.
  // Lowercasing and appending are therefore the work of the default search, and whatever a search
  // returns is used as it is.
  EXPECT_EQ(recorded[0].name, "worlds\\enoch\\Enoch");
  EXPECT_EQ(recorded[0].extension, ".wrp");
  EXPECT_EQ(recorded[1].extension, ".map");
  EXPECT_EQ(recorded[2].name, "data\\proxies");
  EXPECT_EQ(recorded[2].extension, ".bin");
}

TEST(ResourceNamesTest, DefaultNormalisationOfConfiguredNames) {
  // Only a dot after the last backslash counts as an extension, so data.old\sky still gains .wss.
  // The text starting with # comes back unchanged, and an empty name stays empty instead of
  // becoming .wss.
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"\\Data\\Sky.PAA", "data\\sky.paa"},
      {"data\\sky", "data\\sky.wss"},
      {"data.old\\sky", "data.old\\sky.wss"},
      {"#(argb,8,8,3)color(1,1,1,1)", "#(argb,8,8,3)color(1,1,1,1)"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(NormalizeConfiguredSoundName(c.name).CStr(), c.expected) << c.name;

  // Long names keep 255 characters; the extension is added only as far as
  // it fits.
  const std::string longName(253, 'a');
  // 253 characters leave room for two of the four in .wss, hence the ending .w. A name of 300 is
  // itself cut to 255 and gets no extension.
  EXPECT_EQ(std::string(NormalizeConfiguredSoundName(longName.c_str()).CStr()), longName + ".w");
  const std::string tooLong(300, 'b');
  EXPECT_EQ(std::string(NormalizeConfiguredSoundName(tooLong.c_str()).CStr()),
            std::string(255, 'b'));
}

}  // namespace
