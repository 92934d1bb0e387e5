/*
 * Checks the helpers that turn sound settings into calls on an output voice: filter parameters,
 * the output matrix and the frequency ratio. Distance filters are built from config text and
 * evaluated with a distance and a sample rate. The outcome is read from the recording device's log
 * as formatted text, so the expected strings fix the rounding too.
 */
#include "sound/system/voice_operations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "config/global_config.h"
#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_variables.h"
#include "tests/sound/definitions/sound_config_fixture.h"
#include "tests/sound/support/recording_output_device.h"

namespace {

class VoiceOperationsTest : public sound_test::SoundConfigTest {
 protected:
  // device_ is declared before voice_, so it already exists when the voice is made from it.
  VoiceOperationsTest() : voice_(device_.MakeVoice("voice")) {}

  // Holder's entry names class F, which is how the bank finds the definition. The result can be
  // null, so callers assert it before use.
  Ref<Sound::DistanceFilter> Filter(const char* type) {
    UseConfig(std::string("class CfgDistanceFilters { class F { type = \"") + type +
              "\"; minCutoffFrequency = 1000; innerRange = 0; range = 100; qFactor = 2; }; };"
              "class Holder { filter = \"F\"; };");
    return Sound::SoundDistanceLPFBank::GetInstance().Get(*GlobalConfig().FindEntry("Holder"),
                                                          "filter");
  }
  static SoundVariables At(float distance, float sampleRate) {
    SoundVariables variables;
    variables.Set(Sound::DistanceVariableName(), distance);
    variables.Set(Sound::SampleRateVariableName(), sampleRate);
    return variables;
  }
  // Needs at least one recorded call, since back() on an empty vector is undefined. Making a voice
  // with MakeVoice records nothing.
  std::string LastCall() const { return device_.Log()->Calls().back(); }

  sound_test::RecordingOutputDevice device_;
  std::unique_ptr<Sound::OutputVoice> voice_;
};

TEST_F(VoiceOperationsTest, AResetFilterIsALowPassThatPassesEverything) {
  Sound::ResetVoiceFilter(voice_.get(), 3);
  EXPECT_EQ(LastCall(), "voice.SetFilterParameters 0 1.0000 1.000 3");
  // A null voice must be ignored; the check is that the call returns.
  Sound::ResetVoiceFilter(nullptr, 3);
}

TEST_F(VoiceOperationsTest, ADistanceFilterSetsItsKindAndTheCutoffAsAFrequency) {
  const struct {
    const char* type;
    int kind;
  } kinds[] = {
      {"lowPassFilter", 0}, {"bandPassFilter", 1}, {"highPassFilter", 2}, {"notchFilter", 3}};
  for (const auto& k : kinds) {
    const Ref<Sound::DistanceFilter> filter = Filter(k.type);
    ASSERT_TRUE(filter) << k.type;
    // At the range the cutoff is the minimum, 1000 Hz of 44100.
    Sound::ApplyDistanceFilter(voice_.get(), *filter, At(200.0f, 44100.0f), 0);
    char expected[96];
    // The device takes the cutoff as 2 sin(pi x cutoff / rate). For 1000 Hz at 44100 that is 2
    // sin(0.0712), printed as 0.1424.
    std::snprintf(expected, sizeof(expected), "voice.SetFilterParameters %d %.4f 2.000 0", k.kind,
                  2.0f * std::sin(1000.0f * 3.1415927f / 44100.0f));
    EXPECT_EQ(LastCall(), expected) << k.type;
  }
}

TEST_F(VoiceOperationsTest, ACutoffAtASixthOfTheRateOrAboveFiltersNothing) {
  const Ref<Sound::DistanceFilter> filter = Filter("lowPassFilter");
  ASSERT_TRUE(filter);
  // At exactly a sixth of the rate the formula gives 2 sin(pi / 6) = 1, the fully open value, so
  // the limit joins on without a jump. The configured Q of 2 is still sent.
  Sound::ApplyDistanceFilter(voice_.get(), *filter, At(200.0f, 6000.0f), 0);
  EXPECT_EQ(LastCall(), "voice.SetFilterParameters 0 1.0000 2.000 0")
      << "6 x 1000 is not below 6000";
  // A rate of zero cannot go through the formula, which divides by it, so it also yields the open
  // filter.
  Sound::ApplyDistanceFilter(voice_.get(), *filter, At(200.0f, 0.0f), 0);
  EXPECT_EQ(LastCall(), "voice.SetFilterParameters 0 1.0000 2.000 0") << "no rate";
}

TEST_F(VoiceOperationsTest, TheNoFilterKindLeavesTheVoiceAlone) {
  const Ref<Sound::DistanceFilter> filter = Filter("noneFilter");
  ASSERT_TRUE(filter);
  Sound::ApplyDistanceFilter(voice_.get(), *filter, At(200.0f, 44100.0f), 0);
  // The whole log is checked, because here no call at all may reach the voice.
  EXPECT_TRUE(device_.Log()->Calls().empty());
}

TEST_F(VoiceOperationsTest, ARefusedOutputMatrixIsReportedWithItsChannels) {
  const std::unique_ptr<Sound::OutputVoice> target = device_.MakeVoice("target");
  const float matrix[4] = {1, 0, 0, 1};
  EXPECT_TRUE(Sound::SetVoiceOutputMatrix(voice_.get(), target.get(), 2, 2, matrix, 0));
  EXPECT_EQ(LastCall(), "voice.SetOutputMatrix to 2x2 1.000 0.000 0.000 1.000 0");
  // Makes the voice refuse the next matrix with this code, which the report prints in hexadecimal
  // without a prefix.
  static_cast<sound_test::RecordingOutputVoice&>(*voice_).matrixError = 0x88960001u;
  EXPECT_FALSE(Sound::SetVoiceOutputMatrix(voice_.get(), target.get(), 2, 2, matrix, 0));
  EXPECT_TRUE(
      log_.Contains(vorn::test::Slot::LstF,
                    "Error: SetOutputMatrix failed 88960001, srcChannels: 2, destChannels: 2"));
}

TEST(VoiceRatios, TheFrequencyRatioIsClampedAndTheMatrixIsDueEvery50Ms) {
  const struct {
    float ratio;
    // The range is 0.5 to 2. A negative ratio is raised to 0.5 like any other low value rather
    // than rejected.
    float clamped;
  } cases[] = {{3.0f, 2.0f}, {0.1f, 0.5f}, {1.25f, 1.25f}, {-1.0f, 0.5f}};
  for (const auto& c : cases) EXPECT_EQ(Sound::ClampFrequencyRatio(c.ratio), c.clamped) << c.ratio;
  // The limit is inclusive: 49 is too early and 50 is due.
  EXPECT_FALSE(Sound::IsMatrixUpdateDue(49));
  EXPECT_TRUE(Sound::IsMatrixUpdateDue(50));
}

}  // namespace
