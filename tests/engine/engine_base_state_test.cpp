// The state the engine keeps without a device: the UI area and scale, the
// frame-time history, brightness and adaptation, the scene's colours and
// the UI settings of the settings file.

#include <gtest/gtest.h>

#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "engine/engine.h"
#include "engine/null_engine/engine_dummy.h"
#include "tests/support/fixed_answer_engine.h"

namespace {

// A windowed screen of the given size on a clock the test sets.
class ScreenEngine final : public vorn::test::FixedAnswerEngine {
 public:
  using FixedAnswerEngine::FixedAnswerEngine;
  int32_t nowMs = 1000;
  Color appliedMain;
  Color appliedSecond;

  void ApplyLightColors(const Color& mainLight, const Color& second) override {
    appliedMain = mainLight;
    appliedSecond = second;
  }

 protected:
  int32_t ClockMs() const override { return nowMs; }
};

class EngineBaseStateTest : public ::testing::Test {
 protected:
  ~EngineBaseStateTest() override { TheGameUISettings() = saved_; }

 private:
  GameUISettings saved_ = TheGameUISettings();
};

TEST_F(EngineBaseStateTest, TheServersScreenIsAllInterface) {
  EngineDummy engine;
  EXPECT_EQ(engine.UILeft(), 0);
  EXPECT_EQ(engine.UITop(), 0);
  EXPECT_EQ(engine.UIWidth(), 160);
  EXPECT_EQ(engine.UIHeight(), 120);
  EXPECT_FALSE(engine.TripleHead());
  EXPECT_FLOAT_EQ(TheGameUISettings().uiScale, 1.0f);
}

TEST_F(EngineBaseStateTest, TheUIScaleFollowsTheScreensHeight) {
  const struct {
    int32_t width;
    int32_t height;
    float scale;
  } cases[] = {{1022, 767, 1.0f}, {1024, 768, 0.85f}, {1400, 1049, 0.7f}, {1400, 1050, 0.55f}};
  for (const auto& c : cases) {
    ScreenEngine engine(c.width, c.height);
    EXPECT_TRUE(engine.UpdateUIArea());
    EXPECT_FLOAT_EQ(TheGameUISettings().uiScale, c.scale) << c.height;
  }
}

TEST_F(EngineBaseStateTest, AWideWindowCentresTheInterfaceAtItsScale) {
  ScreenEngine engine(1920, 1080);
  engine.UpdateUIArea();
  const UIAreaPreset& area = engine.UIArea();
  const float d = 1920.0f / 1080.0f * 0.75f;
  EXPECT_FLOAT_EQ(area.aspectFactor, d);
  EXPECT_FLOAT_EQ(area.left, (1.0f - 0.55f / d) / 2.0f);
  EXPECT_FLOAT_EQ(area.top, 0.225f);
  EXPECT_FLOAT_EQ(area.right, 1.0f - area.left);
  EXPECT_FLOAT_EQ(area.bottom, 0.775f);
  EXPECT_EQ(engine.UITop(), 243);
  EXPECT_EQ(engine.UIHeight(), 594);
  // The conversions from UI-relative units into pixels.
  const Rect2D scaled = engine.UIRectScaled({0.5f, 0.5f, 0.5f, 0.5f});
  EXPECT_FLOAT_EQ(scaled.x, engine.UILeft() + engine.UIWidth() * 0.5f);
  EXPECT_FLOAT_EQ(scaled.h, engine.UIHeight() * 0.5f);
  const Rect2D moved = engine.UIRectOffset({1.0f, 2.0f, 3.0f, 4.0f});
  EXPECT_FLOAT_EQ(moved.y, 2.0f + engine.UITop());
  EXPECT_FLOAT_EQ(moved.w, 3.0f);
  const Rect2D corners = engine.UICornersScaled({0.0f, 0.0f, 1.0f, 1.0f});
  EXPECT_FLOAT_EQ(corners.w, static_cast<float>(engine.UILeft() + engine.UIWidth()));
  EXPECT_FLOAT_EQ(corners.h, static_cast<float>(engine.UITop() + engine.UIHeight()));
  // Three screens side by side count as triple head.
  ScreenEngine triple(3 * 1280, 1024);
  triple.UpdateUIArea();
  EXPECT_TRUE(triple.TripleHead());
}

TEST_F(EngineBaseStateTest, APresetOfAWideScreenKeepsTheInterfaceAtFourThirds) {
  ScreenEngine engine(1920, 1080);
  TheGameUISettings().uiScale = 0.85f;
  UIAreaPreset preset;
  engine.ComputeUIAreaPreset(preset, 16.0f / 9.0f, false);
  EXPECT_FLOAT_EQ(preset.aspectFactor, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(preset.top, 0.0f);
  EXPECT_FLOAT_EQ(preset.left, (4.0f / 3.0f - 1.0f) * 0.5f / (4.0f / 3.0f));
  engine.ApplyUIAreaPreset(preset);
  EXPECT_FLOAT_EQ(engine.UIArea().top, 0.075f);
  EXPECT_FLOAT_EQ(engine.UIArea().left, (1.0f - 0.75f * 1.3333334f * 0.85f / (4.0f / 3.0f)) / 2.0f);
}

TEST_F(EngineBaseStateTest, BrightnessAndAdaptationFloorStayInTheirRanges) {
  ScreenEngine engine;
  const struct {
    float given;
    float brightness;
    float floor;
  } cases[] = {{2.0f, 1.5f, 1.0f}, {0.5f, 0.5f, 0.5f}, {0.05f, 0.5f, 0.1f}, {0.8f, 0.8f, 0.8f}};
  for (const auto& c : cases) {
    engine.SetBrightness(c.given);
    engine.SetAdaptationFloor(c.given);
    EXPECT_FLOAT_EQ(engine.GetBrightness(), c.brightness) << c.given;
    EXPECT_FLOAT_EQ(engine.GetAdaptationFloor(), c.floor) << c.given;
  }
}

TEST_F(EngineBaseStateTest, TheMainLightDimsAtNight) {
  ScreenEngine engine;
  const struct {
    float night;
    float factor;
  } cases[] = {{0.05f, 1.0f}, {0.1f, 1.0f}, {0.18f, 0.625f}, {0.26f, 0.25f}, {0.3f, 0.25f}};
  const Color second(0.1f, 0.2f, 0.3f, 0.4f);
  for (const auto& c : cases) {
    engine.SetLightColors(Color(0.8f, 0.4f, 0.2f, 0.5f), second, c.night);
    EXPECT_FLOAT_EQ(engine.appliedMain.r, 0.8f * c.factor) << c.night;
    EXPECT_FLOAT_EQ(engine.appliedMain.b, 0.2f * c.factor) << c.night;
    EXPECT_FLOAT_EQ(engine.appliedMain.a, 0.5f) << c.night;
    EXPECT_EQ(engine.appliedSecond, second);
    EXPECT_EQ(engine.MainLightColor(), engine.appliedMain);
  }
}

TEST_F(EngineBaseStateTest, TheSceneColourIsTheBrightnessTimesTheAccommodation) {
  ScreenEngine engine;
  engine.SetBrightness(1.2f);
  engine.SetAccommodation(false, 0.5f, false);
  EXPECT_FLOAT_EQ(engine.SceneOutputColor().r, 0.6f);
  EXPECT_FLOAT_EQ(engine.SceneOutputColor().g, 0.6f);
  EXPECT_FLOAT_EQ(engine.SceneOutputColor().a, 1.0f);
}

TEST_F(EngineBaseStateTest, TheFrameHistoryStartsAt70AndRecordsFromTheSecondFrame) {
  ScreenEngine engine;
  EXPECT_FLOAT_EQ(engine.AverageOfLastFrames(8), 70.0f);
  // The first call only stamps the clock.
  EXPECT_EQ(engine.RecordFrameTime(), 0);
  EXPECT_FLOAT_EQ(engine.AverageOfLastFrames(64), 70.0f);
  engine.nowMs += 10;
  EXPECT_EQ(engine.RecordFrameTime(), 10);
  engine.nowMs += 30;
  EXPECT_EQ(engine.RecordFrameTime(), 30);
  EXPECT_EQ(engine.LastFrameDuration(), 30);
  EXPECT_FLOAT_EQ(engine.AverageOfLastFrames(2), 20.0f);
  EXPECT_FLOAT_EQ(engine.AverageOfLastFrames(3), 110.0f / 3.0f);
  // More than the history holds averages all 64.
  EXPECT_FLOAT_EQ(engine.AverageOfLastFrames(100), (62 * 70.0f + 40.0f) / 64.0f);
  EXPECT_EQ(engine.MaxOfLastFrames(2), 30);
  EXPECT_EQ(engine.MaxOfLastFrames(3), 70);
  EXPECT_FLOAT_EQ(engine.MaxRecentFrameTime(), 0.07f);
  for (const int32_t none : {0, -5}) {
    EXPECT_EQ(engine.AverageOfLastFrames(none), 0.0f);
    EXPECT_EQ(engine.MaxOfLastFrames(none), 0);
  }
  engine.ResetFrameTimeHistory(50);
  EXPECT_FLOAT_EQ(engine.AverageOfLastFrames(64), 50.0f);
  engine.nowMs += 20;
  EXPECT_EQ(engine.RecordFrameTime(), 20);
}

TEST_F(EngineBaseStateTest, TheUISettingsRoundTripThroughTheSettingsFile) {
  ScreenEngine engine(1920, 1080);
  engine.UpdateUIArea();
  engine.SetBrightness(1.25f);
  ParamFile file;
  engine.SaveUISettings(file);
  const struct {
    const char* key;
    float value;
  } written[] = {{"brightness", 1.25f},      {"uiTopLeftX", engine.UIArea().left},
                 {"uiTopLeftY", 0.225f},     {"uiBottomRightX", engine.UIArea().right},
                 {"uiBottomRightY", 0.775f}, {"IGUIScale", 0.55f},
                 {"tripleHead", 0.0f},       {"useExtendetInfoType", 1.0f}};
  for (const auto& w : written) {
    const ParamEntryPtr entry = file.FindEntry(w.key);
    ASSERT_FALSE(entry.IsNull()) << w.key;
    EXPECT_FLOAT_EQ(entry->GetFloat(), w.value) << w.key;
  }
  ScreenEngine loaded(1920, 1080);
  loaded.LoadUISettings(file);
  EXPECT_FLOAT_EQ(loaded.GetBrightness(), 1.25f);
  EXPECT_FLOAT_EQ(loaded.UIArea().top, 0.225f);
  // Without a "brightness" the default applies.
  ParamFile empty;
  loaded.LoadUISettings(empty);
  EXPECT_FLOAT_EQ(loaded.GetBrightness(), 1.0f);
}

}  // namespace
