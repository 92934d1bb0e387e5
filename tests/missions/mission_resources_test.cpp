/*
 * Looks up a mission's sounds, music, radio messages, effects, titles, pictures and models inside
 * a temporary folder that acts as the data root. A test parses a global config, writes and selects
 * a mission, or does both, then checks which name a lookup returns and what it reports on a miss.
 * The current folder, global config, selected mission and installed sound files are shared by the
 * whole process, so the fixture puts them back or clears them after each test. Recorders are
 * created after the successful lookups, which keeps the expected reports down to those of the
 * misses.
 */
#include "missions/mission_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "core/diagnostics.h"
#include "missions/mission_location.h"
#include "missions/mission_radio_sounds.h"
#include "missions/mission_text.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// The selected mission's folder as GetMissionDirectory() spells it, with backslashes and a closing
// separator. Mission() checks this spelling, so the tests can write their expected paths out in
// full.
constexpr const char* kMissionFolder = "mpmissions\\demo.w\\";

// A sound system that hands out a handle for every file and notes the names.
class RecordingSoundFiles final : public MissionSoundFiles {
 public:
  std::shared_ptr<const SoundFile> Open(const RString& fileName) override {
    opened.emplace_back(fileName.CStr());
    // The handle only has to be non-null, so it carries this object's own address. The empty
    // deleter is needed because the recorder is a member of the fixture: a default one would
    // delete it with the last handle.
    return std::shared_ptr<const SoundFile>(reinterpret_cast<const SoundFile*>(this),
                                            [](const SoundFile*) {});
  }
  std::vector<std::string> opened;
};

class MissionResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    previousSounds_ = InstallMissionSoundFiles(&sounds_);
  }
  // Runs even when an assertion ended the test early. The recorder is uninstalled while it still
  // exists, and the process leaves the temporary folder before dir_ is destroyed.
  void TearDown() override {
    InstallMissionSoundFiles(previousSounds_);
    ClearMissionLocation();
    GlobalConfig().Clear();
    std::filesystem::current_path(previous_);
  }
  // Replaces the global config instead of adding to it. A failed ASSERT here returns from this
  // helper only; the test body goes on.
  void Global(const std::string& text) {
    GlobalConfig().Clear();
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(GlobalConfig().ParseStream(in), LSOK);
  }
  // The description is written before the mission is selected, as the tests make no later call to
  // load it. Mission "demo" in world "w" gives the folder demo.w.
  void Mission(const std::string& description) {
    dir_.Write("mpmissions/demo.w/description.ext", description);
    ASSERT_TRUE(SelectMission("w", "demo", kMultiplayerMissionsDirectory, false));
    ASSERT_EQ(GetMissionDirectory(), kMissionFolder);
  }

  TempDir dir_;
  std::filesystem::path previous_;
  RecordingSoundFiles sounds_;
  MissionSoundFiles* previousSounds_ = nullptr;
  const ReportLinesWhileSilenced reported_;
};

// Bell is in both trees and the mission's wins, so "bell" becomes mpmissions\demo.w\bell.wss. Horn
// is only in the global config and gets the extension but no mission folder. Silent is found, yet
// its empty name gets neither.
TEST_F(MissionResourcesTest, TheMissionsSoundShadowsTheGlobalOneFromItsFolder) {
  Global("class CfgSounds { class Bell { sound[] = {\"global\\bell\", 1, 1}; };"
         " class Horn { sound[] = {\"global\\horn\", 1, 1}; }; };");
  Mission("class CfgSounds { class Bell { sound[] = {\"bell\", 0.5, 1}; };"
          " class Silent { sound[] = {\"\", 1, 1}; }; };");
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {{"Bell", "mpmissions\\demo.w\\bell.wss"},
                        {"@Bell", "mpmissions\\demo.w\\bell.wss"},
                        {"Horn", "global\\horn.wss"},
                        {"Silent", ""}};
  for (const Case& c : cases) {
    SoundPars pars;
    EXPECT_TRUE(GetSoundParsByName(c.name, pars)) << c.name;
    EXPECT_STREQ(pars.name.CStr(), c.file) << c.name;
  }
  RecordingFrameFunctions recorded;
  SoundPars kept;
  kept.name = "kept";
  // A miss must leave the caller's parameters as they were, and the warning names the sound
  // without its leading @.
  EXPECT_FALSE(GetSoundParsByName("@Missing", kept));
  EXPECT_STREQ(kept.name.CStr(), "kept");
  EXPECT_EQ(recorded.Texts(Slot::Warning), std::vector<std::string>{"Sound Missing not found"});
}

// This mission has no CfgMusic, so Theme comes from the global config, while its own Hello hides
// the global one.
TEST_F(MissionResourcesTest, MusicAndRadioMessagesLookInTheMissionFirst) {
  Global("class CfgMusic { class Theme { sound[] = {\"music\\theme\", 1, 1}; }; };"
         " class CfgRadio { class Hello { sound[] = {\"radio\\hello\", 1, 1}; }; };");
  Mission("class CfgRadio { class Hello { sound[] = {\"hello\", 1, 1}; }; };");
  SoundPars music;
  EXPECT_TRUE(FindMusicSoundPars("Theme", music));
  EXPECT_STREQ(music.name.CStr(), "music\\theme.wss");
  SoundPars radio;
  EXPECT_TRUE(FindRadioMessage("Hello", radio, false));
  EXPECT_STREQ(radio.name.CStr(), "mpmissions\\demo.w\\hello.wss");
  RecordingFrameFunctions recorded;
  EXPECT_FALSE(FindMusicSoundPars("@Theme", music)) << "music names are used unchanged";
  // The two calls differ only in their last argument, and together they may give just one warning.
  EXPECT_FALSE(FindRadioMessage("Gone", radio, true));
  EXPECT_FALSE(FindRadioMessage("Gone", radio, false));
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Music @Theme not found"));
  EXPECT_EQ(recorded.Texts(Slot::Warning),
            std::vector<std::string>{"Radio message Gone not found"});
}

// Hello comes from the global config and Brief from the mission. A class without a title still
// counts as found and gives an empty one.
TEST_F(MissionResourcesTest, TheRadioSaysAMissionsRadioSoundWithItsTitleAndFindsNoOther) {
  Global("class CfgRadio { class Hello { sound[] = {\"radio\\hello\", 0.5, 1.2}; title = \"Hello there\"; }; };");
  Mission("class CfgRadio { class Brief { sound[] = {\"brief\", 1, 1}; }; };");
  const MissionRadioWaveSounds sounds;
  RadioWaveSounds::Sound hello;
  ASSERT_TRUE(sounds.FindRadioSound("Hello", hello));
  EXPECT_EQ(hello.file, "radio\\hello.wss");
  EXPECT_FLOAT_EQ(hello.volume, 0.5f);
  EXPECT_FLOAT_EQ(hello.frequency, 1.2f);
  EXPECT_STREQ(hello.title.CStr(), "Hello there");
  RadioWaveSounds::Sound brief;
  ASSERT_TRUE(sounds.FindRadioSound("Brief", brief));
  EXPECT_EQ(brief.file, "mpmissions\\demo.w\\brief.wss");
  EXPECT_STREQ(brief.title.CStr(), "");
  RecordingFrameFunctions recorded;
  RadioWaveSounds::Sound none;
  EXPECT_FALSE(sounds.FindRadioSound("Gone", none));
  EXPECT_TRUE(recorded.Texts(Slot::Warning).empty()) << "a sound the radio lacks is no mission error";
}

// In gust, the fifth to eighth items fill extra, so extra[0] is 0.5 and extra[3] is 4; the 100
// before them is not part of it.
TEST_F(MissionResourcesTest, ASoundEffectReadsItsEntriesWithTheFolderBeforeTheHandle) {
  Mission("class CfgSFX { class Wind {\n"
          "  empty[] = {\"\", 0, 0};\n"
          "  gust[] = {\"gust\", 1, 1, 100, 0.5, 2, 3, 4};\n"
          "  calm[] = {\"calm\", 1, 1};\n"
          "  sounds[] = {\"gust\", \"calm\"};\n"
          "}; };");
  SoundEntry empty;
  // Starts with five entries to show that the lookup replaces the list: the two names in sounds[]
  // leave two entries, in that order.
  std::vector<SoundEntry> list(5);
  ASSERT_TRUE(FindSFXSoundPars("@Wind", empty, list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[0].pars.name.CStr(), "mpmissions\\demo.w\\gust.wss");
  EXPECT_EQ(list[0].extra[0], 0.5f);
  EXPECT_EQ(list[0].extra[3], 4.0f);
  EXPECT_EQ(list[1].extra[0], 0.0f) << "three items carry no further numbers";
  EXPECT_NE(list[1].file, nullptr);
  EXPECT_EQ(empty.file, nullptr) << "no file, no handle";
  // The recorded names already carry folder and extension, so the path is completed before the
  // file is opened. The empty entry opens nothing.
  EXPECT_EQ(sounds_.opened,
            (std::vector<std::string>{"mpmissions\\demo.w\\gust.wss", "mpmissions\\demo.w\\calm.wss"}));
}

// No mission is selected here, so the global config alone supplies Intro.
TEST_F(MissionResourcesTest, TitlesComeFromEitherTree) {
  Global("class RscTitles { class Intro { duration = 3; }; };");
  EXPECT_TRUE(FindTitleResource("Intro"));
  RecordingFrameFunctions recorded;
  EXPECT_FALSE(FindTitleResource("Outro"));
  EXPECT_TRUE(recorded.Contains(Slot::Warning, "Resource title Outro not found"));
}

// A name starting with # is returned unchanged. Pic.PAA is found in lower case in the mission
// folder, and \data\flag loses its leading backslash and gains .paa.
TEST_F(MissionResourcesTest, PicturesAreFoundInTheMissionTheExtraFolderOrAsTextures) {
  Mission("");
  dir_.Write("mpmissions/demo.w/pic.paa", "p");
  dir_.Write("dtaExt/logo.paa", "l");
  dir_.Write("data/flag.paa", "f");
  struct Case {
    const char* name;
    const char* found;
  };
  const Case cases[] = {{"", ""},
                        {"#(argb,8,8,3)color(1,0,0,1)", "#(argb,8,8,3)color(1,0,0,1)"},
                        {"Pic.PAA", "mpmissions\\demo.w\\pic.paa"},
                        {"logo.paa", "dtaExt\\logo.paa"},
                        {"\\data\\flag", "data\\flag.paa"},
                        {"data\\flag", "data\\flag.paa"}};
  for (const Case& c : cases) EXPECT_EQ(FindMissionResourceFile(c.name), c.found) << c.name;
  RecordingFrameFunctions recorded;
  EXPECT_EQ(FindMissionResourceFile("\\data\\missing"), "");
  const std::vector<vorn::test::RecordedCall> calls = recorded.Calls();
  // A missing picture gives one report, through the error slot with level 1 and not as a warning,
  // and it quotes the name as it was asked.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].slot, Slot::ErrorMessageLevel);
  EXPECT_EQ(calls[0].level, 1);
  EXPECT_EQ(calls[0].text, "Picture \\data\\missing not found");
}

TEST_F(MissionResourcesTest, AModelFoundNowhereGivesItsNormalisedNameAndAWarning) {
  // With no mission selected, the extra folder is the only place that holds the crate.
  ClearMissionLocation();
  dir_.Write("dtaExt/Crate.p3d", "c");
  EXPECT_EQ(FindShapeResource("Crate.p3d"), "dtaExt\\Crate.p3d") << "found names stay as asked";
  RecordingFrameFunctions recorded;
  // The result drops the leading backslash, turns to lower case and gains .p3d, while the warning
  // keeps the name as asked.
  EXPECT_EQ(FindShapeResource("\\Models\\Barrel"), "models\\barrel.p3d");
  EXPECT_EQ(recorded.Texts(Slot::Warning),
            std::vector<std::string>{"Shape \\Models\\Barrel not found"});
}

// Only one digit after the percent sign is replaced, so "%12 left" becomes "%s2 left". A percent
// sign at the end, or one before a letter, stays.
TEST(MakeFormatSafe, DigitsAfterPercentBecomeTextArguments) {
  struct Case {
    const char* text;
    const char* safe;
  };
  for (const Case& c : {Case{"%1 of %2", "%s of %s"}, Case{"100%", "100%"},
                        Case{"%12 left", "%s2 left"}, Case{"%s and %d", "%s and %d"},
                        Case{"", ""}}) {
    RString text = c.text;
    // Copied before the change so that both strings can share one buffer; the call must then give
    // text its own.
    const RString shared = text;
    MakeFormatSafe(text);
    EXPECT_STREQ(text.CStr(), c.safe) << c.text;
    EXPECT_STREQ(shared.CStr(), c.text) << "a shared text is not changed under its holders";
  }
}

}  // namespace
