/*
 * Checks how the video options are read from configuration text and how a video state is matched
 * to the overall presets. Read parses a text and hands it to ReadVideoOptions, and the reading
 * tests look at the resulting record. The matching tests build their data in code: ZeroState and
 * ZeroPreset are a pair at distance 0, and each case changes a few values to get a known distance.
 * A change to a default distance of QualityPreset therefore also shifts the numbers expected here.
 */
#include "input/options/video_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/param_file.h"
#include "tests/input/config_text.h"

namespace video_options_test {

// The parsed file is freed on return, so the options handed back must hold their own data.
VideoOptions Read(const std::string& text) {
  const std::unique_ptr<ParamFile> file = vorn::test::ParseConfigText(text);
  VideoOptions options;
  ReadVideoOptions(*file, options);
  return options;
}

// TerrainQuality begins with the plain member note. The list keeps just the classes, so Low is
// item 0 and High item 1, while a preset's index counts all members: note 0, Low 1, High 2.
TEST(VideoOptionsTest, ListsTakeTheirClassMembersAndPresetsCountEveryMember) {
  const VideoOptions options = Read(
      "class Visibility { minValue = 500; maxValue = 10000; };"
      "class TerrainQuality { note = \"x\"; class Low { text = \"Low\"; terrainGrid = 50; };"
      "  class High { text = \"High\"; terrainGrid = 6.25; }; };"
      "class PPAA { class Fx { textMethod = \"FXAA\"; textQuality = \"Ultra\"; ppaaType = 1;"
      "  ppaaLevel = 3; }; };"
      "class OverallSettings { class Best { text = \"Best\"; visibility = 3000;"
      "  terrainQuality = \"high\"; ppaa = \"Nothing\"; }; junk = 1; };"
      "class Benchmark { defaultResult = 1500; resultLimits[] = {1, 2.5}; };");
  EXPECT_FLOAT_EQ(options.visibility.max, 10000.0f);
  const QualityList& terrain = options.List(VideoList::kTerrainQuality);
  ASSERT_EQ(terrain.Count(), 2);
  EXPECT_FLOAT_EQ(terrain.items[1].terrainGrid, 6.25f);
  EXPECT_FLOAT_EQ(terrain.ItemOr(7).terrainGrid, 12.5f) << "the default item";
  EXPECT_EQ(options.List(VideoList::kPPAA).items[0].text, "FXAA Ultra");
  // The plain member junk makes no preset.
  ASSERT_EQ(options.overallSettings.size(), 1u);
  const QualityPreset& best = options.overallSettings[0];
  EXPECT_EQ(best.text, "Best");
  // The preset writes "high" and the class is High: the name is matched ignoring case.
  EXPECT_EQ(best.Of(VideoList::kTerrainQuality).index, 2) << "the non-class member counts";
  EXPECT_FLOAT_EQ(best.Of(VideoList::kTerrainQuality).item.terrainGrid, 6.25f);
  // "Nothing" names no member of PPAA, which gives -1 instead of a fallback item.
  EXPECT_EQ(best.Of(VideoList::kPPAA).index, -1);
  // Best sets no object distance, so this is the default.
  EXPECT_FLOAT_EQ(best.objectVisibility, 1200.0f);
  EXPECT_FLOAT_EQ(options.benchmarkDefaultResult, 1500.0f);
  EXPECT_EQ(options.benchmarkResultLimits.size(), 2u);
}

VideoStateSnapshot ZeroState() {
  VideoStateSnapshot state;
  state.visibility = 1600.0f;
  state.objectVisibility = 1200.0f;
  state.shadowVisibility = 100.0f;
  state.hdr = state.anisotropic = state.objectsQuality = state.terrainQuality = -1;
  return state;
}

// The lists not named here keep the index a new QualityPreset has; the state's -1 values are their
// counterpart.
QualityPreset ZeroPreset() {
  QualityPreset preset;
  for (VideoList list : {VideoList::kPPAA, VideoList::kFSAA, VideoList::kPiP,
                         VideoList::kTextureQuality, VideoList::kShadowQuality})
    preset.Of(list).index = 0;
  return preset;
}

// View distances count the whole part of the logarithm of their ratio: ln(1600/1200) is 0.29 and
// counts 0, ln(5000/1600) is 1.14 and counts 1. Shadow distances count whole steps of 50 m: 49 m
// gives 0, 100 m gives 2. A differing alpha to coverage adds 1, even for 3 against 0.
TEST(VideoOptionsTest, PresetDistancesTruncateTheirLogarithms) {
  struct Case {
    const char* name;
    float visibility;
    float objectVisibility;
    float shadowVisibility;
    int32_t atoc;
    float distance;
  };
  const Case cases[] = {
      {"1600 and 1200 are alike", 1200.0f, 1200.0f, 100.0f, 0, 0.0f},
      {"a factor above e counts", 5000.0f, 1200.0f, 100.0f, 0, 1.0f},
      {"shadows under 50 m apart are alike", 1600.0f, 1200.0f, 149.0f, 0, 0.0f},
      {"shadows 100 m apart count 2", 1600.0f, 1200.0f, 200.0f, 0, 2.0f},
      {"alpha to coverage on one side", 1600.0f, 1200.0f, 100.0f, 3, 1.0f},
  };
  const QualityPreset preset = ZeroPreset();
  for (const Case& c : cases) {
    VideoStateSnapshot state = ZeroState();
    state.visibility = c.visibility;
    state.objectVisibility = c.objectVisibility;
    state.shadowVisibility = c.shadowVisibility;
    state.atoc = c.atoc;
    state.cloudQuality = 7;  // never compared
    EXPECT_FLOAT_EQ(PresetDistance(preset, state), c.distance) << c.name;
  }
}

TEST(VideoOptionsTest, TheFirstExactPresetElseTheClosestWhenAsked) {
  VideoOptions options;
  // With no presets there is no closest one either, so the answer is -1 though it was asked for.
  EXPECT_EQ(FindMatchingPreset(options, ZeroState(), true), -1);
  options.overallSettings = {ZeroPreset(), ZeroPreset(), ZeroPreset()};
  options.overallSettings[0].visibility = 20000.0f;
  options.overallSettings[1].visibility = 8000.0f;
  EXPECT_EQ(FindMatchingPreset(options, ZeroState(), false), 2);
  options.overallSettings[2].visibility = 9000.0f;
  EXPECT_EQ(FindMatchingPreset(options, ZeroState(), false), -1);
  // Against 1600 the presets stand at ln 12.5 = 2.5, ln 5 = 1.6 and ln 5.6 = 1.7, cut to 2, 1 and
  // 1. The last two tie, and the earlier one wins.
  EXPECT_EQ(FindMatchingPreset(options, ZeroState(), true), 1);
}

TEST(VideoOptionsTest, WithoutOverallSettingsThereAreNoPresets) {
  EXPECT_TRUE(Read("class OverallSettings {};").overallSettings.empty());
}

}  // namespace video_options_test
