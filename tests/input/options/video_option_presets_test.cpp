// The Scene's quality presets read from the video options record: each
// overall preset's distances, and the numbers its object and terrain items
// stand for, in the configured order; none while the record has none.

#include "input/options/video_option_presets.h"

#include <gtest/gtest.h>

#include "input/options/video_options.h"

namespace {

class VideoOptionPresetsTest : public testing::Test {
 protected:
  VideoOptionPresetsTest() : previous_(TheVideoOptions()) { TheVideoOptions() = VideoOptions(); }
  ~VideoOptionPresetsTest() override { TheVideoOptions() = previous_; }

  static QualityPreset Preset(float visibility, float complexity, float grid) {
    QualityPreset preset;
    preset.visibility = visibility;
    preset.objectVisibility = visibility / 2.0f;
    preset.shadowVisibility = visibility / 10.0f;
    preset.Of(VideoList::kObjectsQuality).item.value = complexity;
    preset.Of(VideoList::kTerrainQuality).item.terrainGrid = grid;
    return preset;
  }

  VideoOptionPresets presets_;

 private:
  VideoOptions previous_;
};

TEST_F(VideoOptionPresetsTest, EachOverallPresetGivesItsDistancesComplexityAndGrid) {
  TheVideoOptions().overallSettings = {Preset(800.0f, 300000.0f, 25.0f),
                                       Preset(2400.0f, 900000.0f, 6.25f)};
  const std::vector<VideoPreset> read = presets_.OverallSettings();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_FLOAT_EQ(read[0].visibility, 800.0f);
  EXPECT_FLOAT_EQ(read[0].objectVisibility, 400.0f);
  EXPECT_FLOAT_EQ(read[0].shadowVisibility, 80.0f);
  EXPECT_FLOAT_EQ(read[0].objectsQuality, 300000.0f);
  EXPECT_FLOAT_EQ(read[0].terrainGrid, 25.0f);
  EXPECT_FLOAT_EQ(read[1].visibility, 2400.0f);
  EXPECT_FLOAT_EQ(read[1].objectsQuality, 900000.0f);
  EXPECT_FLOAT_EQ(read[1].terrainGrid, 6.25f);
}

TEST_F(VideoOptionPresetsTest, ARecordWithoutPresetsGivesNone) {
  EXPECT_TRUE(presets_.OverallSettings().empty());
}

}  // namespace
