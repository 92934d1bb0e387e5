/*
 * Exercises the game options from reading a setting to saving it. GameOptions takes its values
 * from installed video, sound and scene targets, the video record, the input and the current
 * language, so a test sets those up first, builds the options, and then changes them through
 * OptionsAccess or the script natives. Options that do not change immediately reach their target
 * on Test, while the others reach it on the write itself; Revert goes back to the last applied
 * value. The fixture swaps the global targets and records for the length of a test, and the save
 * tests add a temporary user profile.
 */
#include "input/options/game_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/startup_options.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "engine/engine.h"
#include "engine/null_engine/engine_dummy.h"
#include "input/input.h"
#include "input/options/engine_video_target.h"
#include "src/script/vm/script_types.h"
#include "tests/input/options/option_fakes.h"
#include "tests/missions/user_profile_folder.h"

namespace game_options_test {

using game::GameOptions;
using game::OptionsAccess;

VideoListItem ValueItem(const char* text, float value) {
  VideoListItem item;
  item.text = text;
  item.value = value;
  return item;
}

VideoListItem GridItem(float grid) {
  VideoListItem item;
  item.terrainGrid = grid;
  return item;
}

// The options over storing targets, with a video record of the test's own.
class GameOptionsTest : public ::testing::Test {
 protected:
  // The three storing targets are declared before previousTargets_, so they exist when their
  // addresses are installed. The previous targets, video record and interface settings are kept
  // for the destructor.
  GameOptionsTest()
      : previousTargets_(InstallOptionTargets({&engine_, &sound_, &scene_})),
        previousVideo_(TheVideoOptions()),
        previousUI_(TheGameUISettings()) {
    // Both records start from their defaults, so the preset and item lists are filled only by the
    // test that needs them.
    TheVideoOptions() = VideoOptions();
    TheGameUISettings() = GameUISettings();
    CreateInput();
  }
  ~GameOptionsTest() override {
    DestroyInput();
    TheVideoOptions() = previousVideo_;
    TheGameUISettings() = previousUI_;
    InstallOptionTargets(previousTargets_);
  }

  // Access returns a pointer that is dereferenced without a check, so the index must be below
  // OptionsCount, which is 53.
  OptionsAccess& Option(GameOptions& options, size_t index) { return *options.Access(index); }

  vorn::test::StoringVideoEngine engine_;
  vorn::test::StoringSound sound_;
  vorn::test::StoringScene scene_;

 private:
  OptionTargets previousTargets_;
  VideoOptions previousVideo_;
  GameUISettings previousUI_;
};

TEST_F(GameOptionsTest, TheCatalogueHasItsKindsAndAccessTypesInOrder) {
  GameOptions options;
  ASSERT_EQ(options.OptionsCount(), 53u);
  struct Case {
    size_t index;
    int32_t controlType;
    int32_t accessType;
    bool immediate;
  };
  // A sample of the catalogue, with the index first. Options are addressed by position throughout
  // these tests, so inserting one in the middle shifts the later indices here and in the other
  // tests.
  const Case cases[] = {
      {0, 0, 39, true},  {6, 2, 46, true},   {9, 1, 45, true},  {10, 1, 57, true},
      {11, 2, 2, false}, {14, 2, 5, false},  {17, 2, 4, false}, {23, 2, 20, false},
      {26, 2, 10, true}, {30, 2, 12, false}, {31, 2, 6, false}, {32, 2, 21, false},
      {33, 0, 23, true}, {43, 1, 49, true},  {51, 0, 38, true}, {52, 1, 37, true},
  };
  for (const Case& c : cases) {
    OptionsAccess& access = Option(options, c.index);
    EXPECT_EQ(access.GetControlType(), c.controlType) << c.index;
    EXPECT_EQ(access.GetAccessType(), c.accessType) << c.index;
    EXPECT_EQ(access.SetChangeImmediately(), c.immediate) << c.index;
    EXPECT_EQ(access.NeedRestart(), c.index == 43) << c.index;
  }
  // Counts over the whole catalogue, not just the sample, the options that wait for Test.
  int32_t tested = 0;
  for (size_t i = 0; i < options.OptionsCount(); ++i)
    tested += Option(options, i).SetChangeImmediately() ? 0 : 1;
  EXPECT_EQ(tested, 10);
  EXPECT_EQ(options.Option(53), nullptr);
}

TEST_F(GameOptionsTest, ATestedVideoOptionRevertsToItsAppliedValue) {
  GameOptions options;
  OptionsAccess& vsync = Option(options, 31);
  // Index 0 is off and 1 is on. The engine starts with vsync on, so this choice differs from the
  // applied value, yet the engine keeps its setting until Test.
  vsync.SetIndex(0);
  EXPECT_TRUE(engine_.vsync) << "a tested option waits for Test";
  vsync.Test();
  EXPECT_FALSE(engine_.vsync);
  EXPECT_TRUE(vsync.IsChanged());
  vsync.Revert();
  EXPECT_TRUE(engine_.vsync);
  EXPECT_FALSE(vsync.IsChanged());
  EXPECT_EQ(vsync.GetIndex(), 1);
}

TEST_F(GameOptionsTest, TwoChangesKeepTheLastAndRevertReturnsToTheStart) {
  // The volume is in place before the options are built, because 4 is the value Revert must return
  // to, not the 2 written in between.
  sound_.volumes[0] = 4.0f;
  GameOptions options;
  OptionsAccess& music = Option(options, 0);
  music.WriteValue(2.0f);
  music.WriteValue(7.0f);
  EXPECT_FLOAT_EQ(music.ReadValue(), 7.0f);
  EXPECT_FLOAT_EQ(sound_.volumes[0], 7.0f);
  music.Revert();
  EXPECT_FLOAT_EQ(music.ReadValue(), 4.0f);
  EXPECT_FLOAT_EQ(sound_.volumes[0], 4.0f);
  // After Apply the baseline is 9, so the Revert that follows changes nothing.
  music.WriteValue(9.0f);
  music.Apply();
  music.Revert();
  EXPECT_FLOAT_EQ(sound_.volumes[0], 9.0f) << "Apply makes the change the one Revert keeps";
}

TEST_F(GameOptionsTest, TheSoundSourcesStepThroughTheirTable) {
  struct Case {
    int32_t present;
    int32_t after;
  };
  // 16 steps to 24 and 64 to 80, while 128 wraps round to 16. A count of 20 moves to 24, just as
  // 16 does.
  const Case cases[] = {{128, 16}, {20, 24}, {16, 24}, {64, 80}};
  for (const Case& c : cases) {
    sound_.maxSamples = c.present;
    // Built anew for each case so that the option starts from the count just stored in the sound
    // target.
    GameOptions options;
    Option(options, 9).Switch();
    EXPECT_EQ(sound_.maxSamples, c.after) << c.present;
    EXPECT_TRUE(Option(options, 9).IsChanged());
  }
}

TEST_F(GameOptionsTest, ThePerspectiveAlternatesBetweenFirstAndThirdPerson) {
  struct Case {
    int32_t present;
    int32_t after;
  };
  // Any start other than 1 in these cases goes to 1, including 2, which is neither of the two
  // alternating values.
  for (const Case& c : {Case{3, 1}, Case{1, 3}, Case{2, 1}}) {
    TheInput()->SetPerspective(c.present);
    GameOptions options;
    Option(options, 52).Switch();
    EXPECT_EQ(TheInput()->Perspective(), c.after) << c.present;
  }
}

TEST_F(GameOptionsTest, TheCustomPresetIsOfferedOnlyWhenNothingMatches) {
  {
    GameOptions options;
    EXPECT_EQ(Option(options, 30).GetItemsCount(), 1) << "no presets: the custom entry alone";
  }
  VideoOptions& video = TheVideoOptions();
  video.overallSettings.resize(2);
  video.overallSettings[0].text = "Low";
  video.overallSettings[1].text = "High";
  // The large distance sets High apart from the scene's 1600, so only Low can match in the next
  // block.
  video.overallSettings[1].visibility = 12000.0f;
  // The snapshot of empty lists is -1 everywhere; the presets name no item.
  for (QualityPreset& preset : video.overallSettings) {
    preset.Of(VideoList::kPPAA).index = 0;
    preset.Of(VideoList::kFSAA).index = 0;
    preset.Of(VideoList::kPiP).index = 0;
    preset.Of(VideoList::kTextureQuality).index = 0;
    preset.Of(VideoList::kShadowQuality).index = 0;
  }
  {
    GameOptions options;
    // Low matches the current settings, so the list holds the two presets without a custom entry
    // and index 0 is selected.
    EXPECT_EQ(Option(options, 30).GetItemsCount(), 2);
    EXPECT_EQ(Option(options, 30).GetIndex(), 0);
  }
  // Changing the view distance from 1600 to 500 leaves both presets unmatched. The custom entry
  // then follows them as the third item, at index 2.
  scene_.view = 500.0f;
  GameOptions options;
  EXPECT_EQ(Option(options, 30).GetItemsCount(), 3);
  EXPECT_EQ(Option(options, 30).GetIndex(), 2);
}

TEST_F(GameOptionsTest, ATerrainGridTooFineKeepsTheScenesButIsAChange) {
  // The scene reports 12.5 as its finest grid, so 50 can be set and 6.25 cannot.
  TheVideoOptions().List(VideoList::kTerrainQuality).items = {GridItem(50.0f), GridItem(6.25f)};
  GameOptions options;
  OptionsAccess& terrain = Option(options, 25);
  terrain.SetIndex(1);
  // StoringScene would store any grid it was given, so the unchanged 25 shows that the option
  // never passed 6.25 on.
  EXPECT_FLOAT_EQ(scene_.grid, 25.0f);
  EXPECT_TRUE(terrain.IsChanged());
  terrain.SetIndex(0);
  EXPECT_FLOAT_EQ(scene_.grid, 50.0f);
  EXPECT_EQ(terrain.GetIndex(), 0);
}

TEST_F(GameOptionsTest, ListsPickTheItemNearestTheirValue) {
  TheVideoOptions().List(VideoList::kHDR).items = {ValueItem("8", 8), ValueItem("16", 16),
                                                   ValueItem("32", 32)};
  // The items count in bits and the engine in steps of 8 of them: 2 selects the item 16 at index
  // 1, and choosing 32 hands the engine 4.
  engine_.hdr = 2;
  GameOptions options;
  OptionsAccess& hdr = Option(options, 17);
  EXPECT_EQ(hdr.GetIndex(), 1);
  hdr.SetIndex(2);
  // Option 17 does not change immediately, so the engine sees the new precision only after Test.
  hdr.Test();
  EXPECT_EQ(engine_.hdr, 4);
  EXPECT_EQ(Option(options, 22).GetIndex(), 3) << "the interface scale 0.85 is item 3";
}

TEST_F(GameOptionsTest, TheNullEngineAnswersItsFixedValues) {
  EngineDummy dummy;
  // DrawingEngineVideoTarget works on the installed drawing engine, so the dummy is installed
  // before the options read anything. It is a local object and must be replaced by the previous
  // engine before the test returns.
  Engine* const previous = InstallDrawingEngine(&dummy);
  DrawingEngineVideoTarget engine;
  // Null sound and scene targets are allowed; the volume option then reads 0.
  InstallOptionTargets({&engine, nullptr, nullptr});
  TheVideoOptions().List(VideoList::kFSAA).items = {ValueItem("off", 0), ValueItem("2x", 2),
                                                    ValueItem("4x", 4)};
  {
    GameOptions options;
    auto& resolution = options.Get<23>();
    EXPECT_EQ(resolution.Current(), DisplayMode{});
    EXPECT_EQ(resolution.GetItemsCount(), 0);
    EXPECT_EQ(resolution.GetIndex(), 0);
    EXPECT_EQ(options.Get<17>().Current(), 8);
    OptionsAccess& gamma = Option(options, 33);
    // The dummy ignores the write, and the option reads back the engine's 1.0 instead of the 1.7
    // it was given.
    gamma.WriteValue(1.7f);
    EXPECT_FLOAT_EQ(dummy.GetGamma(), 1.0f);
    EXPECT_FLOAT_EQ(gamma.ReadValue(), 1.0f);
    EXPECT_TRUE(options.Get<31>().Current());
    EXPECT_EQ(Option(options, 14).GetItemsCount(), 1);
    EXPECT_EQ(Option(options, 29).GetItemsCount(), 0);
    EXPECT_EQ(Option(options, 32).GetItemsCount(), 0);
    EXPECT_FLOAT_EQ(Option(options, 0).ReadValue(), 0.0f) << "no sound system reads 0";
  }
  InstallDrawingEngine(previous);
}

TEST_F(GameOptionsTest, TheLanguageNeedsARestartUntilApplied) {
  ParamClass* const languages = GlobalConfig().AddClass("CfgLanguages");
  languages->AddClass("English");
  languages->AddClass("Klingon");
  languages->AddClass("german");
  // The option's list of languages has to be dropped after each change to CfgLanguages, here and
  // after the class is deleted below, or a list from an earlier state could be used.
  ForgetOptionLanguages();
  const RString previous = CurrentLanguage();
  SetCurrentLanguage("English");
  GameOptions options;
  zrn::Variable result;
  game::NativeGameOptionsNeedRestart(&options, nullptr, &result);
  EXPECT_EQ(result.value.i, 0);
  // From English the switch lands on german and passes over Klingon, although the config lists it
  // in between. Two usable languages remain, so the second switch is back at English.
  Option(options, 43).Switch();
  EXPECT_STREQ(CurrentLanguage().CStr(), "german");
  game::NativeGameOptionsNeedRestart(&options, nullptr, &result);
  EXPECT_NE(result.value.i, 0);
  Option(options, 43).Switch();
  EXPECT_STREQ(CurrentLanguage().CStr(), "English") << "the list wraps";
  // Apply makes the current language the new baseline, which is what clears the need for a
  // restart.
  for (size_t i = 0; i < options.OptionsCount(); ++i) Option(options, i).Apply();
  game::NativeGameOptionsNeedRestart(&options, nullptr, &result);
  EXPECT_EQ(result.value.i, 0);
  // The config class and the current language are globals that the fixture does not save, so the
  // test undoes both itself.
  GlobalConfig().DeleteMember("CfgLanguages");
  ForgetOptionLanguages();
  SetCurrentLanguage(previous);
}

TEST_F(GameOptionsTest, ItemTextsOutsideTheirListsAreHandled) {
  GameOptions options;
  EXPECT_EQ(Option(options, 23).GetItemText(5), "");
  EXPECT_EQ(Option(options, 48).GetItemText(3), "");
  // Without a script that passes a writable string nothing is written.
  std::string text = "kept";
  void* cells[] = {nullptr, &text};
  game::NativeListOptionsGetItemText(&Option(options, 46), cells, nullptr);
  EXPECT_EQ(text, "kept");
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Bases are constructed left to right and destroyed in reverse, so the option targets are
// installed before the profile folder exists and are still there when it goes.
class GameOptionsSaveTest : public GameOptionsTest, public vorn::test::UserProfileFolder {};

TEST_F(GameOptionsSaveTest, ApplyRewritesTheProfileAndTheSettingsFile) {
  UseProfile("Saver");
  WriteProfile("blood = 0;\nkeyFire[] = {1};\n");
  const std::filesystem::path settings = dir_.Path() / "Vorn.cfg";
  // Points the settings file into the temporary folder, so Apply writes there and the test can
  // read the result.
  TheLaunchSettings().settingsFilePath = settings.string();
  // The profile on disk binds Fire to 1 and the input holds 57, so finding 57 afterwards shows
  // that the file was rewritten from the input.
  TheInput()->CustomBindings()[FindUserActionIndex("Fire")].keys = {57};
  GameOptions options;
  game::NativeGameOptionsApply(&options, nullptr, nullptr);
  const std::string profile = ReadFile(UserProfilePath());
  EXPECT_NE(profile.find("keyFire[]={57}"), std::string::npos) << profile;
  EXPECT_NE(profile.find("class Difficulties"), std::string::npos) << profile;
  EXPECT_NE(profile.find("inputVersion=1"), std::string::npos) << profile;
  EXPECT_NE(ReadFile(settings).find("language="), std::string::npos);
}

TEST_F(GameOptionsSaveTest, AProfileThatDoesNotParseIsLeftAsItIs) {
  UseProfile("Broken");
  // The class is never closed, so the profile cannot be parsed. Rewriting it from a partial read
  // could lose the user's entries, hence the comparison of the whole text below.
  WriteProfile("blood = 0;\nclass Oops {\n");
  const std::filesystem::path settings = dir_.Path() / "Vorn.cfg";
  TheLaunchSettings().settingsFilePath = settings.string();
  GameOptions options;
  game::NativeGameOptionsApply(&options, nullptr, nullptr);
  EXPECT_EQ(ReadFile(UserProfilePath()), "blood = 0;\nclass Oops {\n");
  EXPECT_TRUE(std::filesystem::exists(settings)) << "the settings file is saved anyway";
}

}  // namespace game_options_test
