/*
 * Checks the sky weather by running it against a recording kit that keeps what it is handed, so no
 * graphics device is involved. Class text is put together from string helpers, parsed into a
 * parameter file and loaded, after which the tests compare the kit's keyframes and settings with
 * the schedule and blends the weather reports. Time of day is a fraction of a day, while
 * transitions are in seconds, so many expected values depend on converting between the two. The
 * last two tests leave the fixture aside and exercise the renderers and the module around the
 * weather directly.
 */
#include "weather/sky/sky_weather.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"
#include "weather/sky/recording_sky_kit.h"
#include "weather/sky/sky_kit_renderers.h"
#include "weather/sky/sky_weather_module.h"

namespace {

using zrn::CloudKeyframe;
using zrn::RecordingSkyKit;
using zrn::SkyKeyframe;
using zrn::SkyWeather;

// Every key of a "SkyWeather" class, then the members given.
std::string SkyClass(const std::string& members, const std::string& perDay = "8") {
  return "class SkyWeather { numKeyframesPerDay = " + perDay + R"(;
    fadeMaxDistanceKm = 300; fadeMaxAltitudeKm = 20; fadeNumElevations = 64; fadeNumDistances = 32;
    fadeNumAltitudes = 8; fadeEarthTest = 1; autoBrightnessStrength = 0.2; autoBrightness = 1; moonIrradianceCoef = 0.1;
    cloudGridWidth = 64; cloudGridLength = 64; cloudGridHeight = 16; cloudWidth = 40000; cloudLength = 40000;
    wrapClouds = 1; noiseResolution = 8; noisePeriod = 4; opticalDensity = 1; alphaSharpness = 0.5;
    selfShadowScale = 0.9; mieAsymmetry = 0.8; minimumLightElevationDegrees = 5;
    helperGridElevationSteps = 12; helperGridAzimuthSteps = 24; helperCurvedEarth = 1; helperEffectiveEarthRadius = 6378;
    helperAdjustCurvature = 1; helperNearCloudFade = 0.1; helperChurn = 0.3; helperNumLayers = 40; helperMaxDistance = 12000;
    windSpeedCoef = 1.5; directLightCoef = 0.3; indirectLightCoef = 0.02; fogStart = 100; fogEnd = 900;
  )" + members + " };";
}

// A keyframe class with every key; cloudiness follows the overcast so the
// kit's keyframes show which overcast they were given.
std::string KeyframeKeys(float cloudiness, int octaves = 3, const std::string& rayleigh = "{0.1, 0.2, 0.3, 0.4}") {
  // std::to_string writes six decimals, so 0.4 goes into the text as 0.400000; the tests therefore
  // compare most values read back as floats with a tolerance.
  return "rayleigh[] = " + rayleigh + "; brightnessAdjustment = 1; mie[] = {0.01, 0.01, 0.01, 0}; haze = 1;"
         " hazeBaseKm = 1; hazeScaleKm = 0.5; hazeEccentricity = 0.8; cloudiness = " + std::to_string(cloudiness) +
         "; cloudBaseKm = 3; cloudHeightKm = 4; directLight = 1; indirectLight = 1; ambientLight = 1; noiseOctaves = " +
         std::to_string(octaves) + "; noisePersistence = 0.5; fractalAmplitude = 2; fractalWavelength = 200;"
         " extinction = 1.5; diffusivity = 0.01;";
}

// The text with the value of `key = ...;` replaced.
std::string WithValue(std::string text, const std::string& key, const std::string& value) {
  // The key must occur in the text with a space before it and " = " after it, because the result
  // of find is used unchecked. Those delimiters also keep autoBrightness from matching
  // autoBrightnessStrength.
  const size_t at = text.find(" " + key + " = ");
  // Skips the leading space, the key and the three characters of " = ", hence the 4. The
  // replacement then stops short of the semicolon, which stays in place.
  const size_t start = at + key.size() + 4;
  text.replace(start, text.find(';', start) - start, value);
  return text;
}

// The overcast is used twice, as the keyframe's place on the overcast scale and as its cloudiness,
// so a blended cloudiness tells which overcast was asked for.
std::string Keyframe(const char* name, float overcast, int octaves = 3) {
  return std::string("class ") + name + " { overcast = " + std::to_string(overcast) + "; " +
         KeyframeKeys(overcast, octaves) + " };";
}

// The order of the members matters: weather_ is built on kit_, so the kit has to be constructed
// before it and destroyed after it.
class SkyWeatherTest : public ::testing::Test {
 protected:
  // Logging is switched on because some tests look for messages in log_. The earlier setting is
  // kept and put back in TearDown, so other tests in the process see no change.
  void SetUp() override {
    silenced_ = LogsSilenced();
    SetLogsSilenced(false);
    weather_.Init();
  }
  void TearDown() override { SetLogsSilenced(silenced_); }

  // The entry returned belongs to file_, so it is valid until the next Parse replaces that file. A
  // failed parse is reported with EXPECT because ASSERT cannot be used in a function that returns
  // a value.
  const ParamEntry& Parse(const std::string& text) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    file_ = std::make_unique<ParamFile>();
    EXPECT_EQ(file_->ParseStream(in), LSOK) << text;
    return *file_->GetEntry("SkyWeather");
  }
  // Loads a class whose weather keyframes give cloudiness = overcast.
  void LoadLinearKeyframes(const std::string& perDay = "8") {
    // With cloudiness 0 at overcast 0 and 1 at overcast 1, linear blending returns the overcast
    // itself: 0.38 asked for gives a cloudiness of 0.38.
    weather_.LoadConfig(Parse(SkyClass("class DefaultKeyframe { " + KeyframeKeys(0.5f) + " }; class Overcast { " +
                                        Keyframe("Clear", 0) + Keyframe("Overcast", 1) + " };",
                                        perDay)));
  }
  std::vector<float> CloudinessOfKeyframes() {
    std::vector<float> values;
    for (int i = 0; i < kit_.CloudKeyframeCount(); ++i) values.push_back(kit_.CloudKeyframeAt(i)->cloudiness);
    return values;
  }

  vorn::test::RecordingFrameFunctions log_;
  RecordingSkyKit kit_;
  SkyWeather weather_{kit_};
  std::unique_ptr<ParamFile> file_;
  bool silenced_ = true;
};

// Eight keyframes lie 0.125 of a day apart, and the 21600 second transition lasts 0.25 of a day.
// From 0.3, keyframe 3 at 0.375 is 0.075 / 0.25 = 0.3 of the way, giving 0.2 + 0.3 * 0.6 = 0.38.
// Keyframe 4 at 0.5 is 0.8 of the way, giving 0.68, and keyframe 5 lies past the end at 0.8.
TEST_F(SkyWeatherTest, TheScheduleRampsFromTheCurrentToTheWantedOvercast) {
  LoadLinearKeyframes();
  ASSERT_EQ(kit_.CloudKeyframeCount(), 8);
  weather_.SetWeatherState(0.2f, 0.2f, 0, 0, Vector3());
  // The weather turns: 0.8 wanted in 6 hours at 0.3 of the day.
  kit_.daytime = 0.3f;
  weather_.CloudRenderer()->State().currentOvercast = 0.2f;
  weather_.CloudRenderer()->State().wantedOvercast = 0.8f;
  weather_.CloudRenderer()->State().transitionSeconds = 21600;
  // Taken before the update, since the keyframes that are left alone can only be recognised by
  // comparing them with their old values.
  const std::vector<float> before = CloudinessOfKeyframes();
  weather_.UpdateWantedOvercast(false, 0.3f);
  EXPECT_FLOAT_EQ(weather_.LastScheduleTime(), 0.3f);
  // Keyframe k lies at k / 8 of the day; 0.25 is in effect; 0 and 0.125
  // are tomorrow's.
  const float expected[8] = {0.8f, 0.8f, 0.2f, 0.38f, 0.68f, 0.8f, 0.8f, 0.8f};
  // The schedule holds the new overcast for all eight keyframes, including the three whose values
  // in the kit are not rewritten yet.
  const std::vector<float>& overcasts = weather_.KeyframeOvercasts();
  ASSERT_EQ(overcasts.size(), 8u);
  const std::vector<float> after = CloudinessOfKeyframes();
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(overcasts[static_cast<size_t>(k)], expected[k], 1e-5f);
    // The kit's current keyframe (2) and the next two are left alone.
    if (k >= 2 && k <= 4) {
      // Exact equality is meant here: an untouched keyframe keeps its very bits, whereas a
      // rewritten one has been through a blend.
      EXPECT_EQ(after[static_cast<size_t>(k)], before[static_cast<size_t>(k)]);
    } else {
      EXPECT_NEAR(after[static_cast<size_t>(k)], expected[k], 1e-5f);
    }
  }
  // Forced, every keyframe takes its overcast.
  weather_.Schedule(true, 0.3f);
  const std::vector<float> forced = CloudinessOfKeyframes();
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(forced[static_cast<size_t>(k)], expected[k], 1e-5f) << k;
}

TEST_F(SkyWeatherTest, AnInstantChangeGivesEveryKeyframeButTheCurrentTheWantedOvercast) {
  LoadLinearKeyframes();
  // The kit's own time differs from the 0.375 passed to Schedule below. Keyframe 3 counts as in
  // effect only at the passed time, so the result shows which of the two is used.
  kit_.daytime = 0.3f;
  zrn::SkyWeatherState& state = weather_.CloudRenderer()->State();
  state.currentOvercast = 0.1f;
  state.wantedOvercast = 0.9f;
  state.transitionSeconds = 0;
  // A keyframe one interval before the time of day also counts as in effect.
  weather_.Schedule(true, 0.375f);
  const std::vector<float>& overcasts = weather_.KeyframeOvercasts();
  for (int k = 0; k < 8; ++k) {
    // Keyframe 3 lies exactly at 0.375 and keyframe 2 exactly one interval earlier, so both keep
    // the current 0.1. Keyframe 4, one interval ahead, already has 0.9 because a transition of no
    // length leaves nothing to ramp.
    EXPECT_NEAR(overcasts[static_cast<size_t>(k)], k == 2 || k == 3 ? 0.1f : 0.9f, 1e-6f) << k;
  }
}

TEST_F(SkyWeatherTest, TheSameWantedOvercastIsRescheduledOnlyAfterHalfADay) {
  LoadLinearKeyframes();
  zrn::SkyWeatherState& state = weather_.CloudRenderer()->State();
  state.currentOvercast = 0.3f;
  state.wantedOvercast = 0.6f;
  state.transitionSeconds = 3600;
  struct Step {
    float timeOfDay;
    float wanted;
    float lastSchedule;  // after the call
  };
  // The rows build on each other and must stay in this order, as each elapsed time counts from the
  // last accepted schedule. The row at 0.75 is 0.55 after 0.2, although the call before it came at
  // 0.7. Across midnight a day is added: 0.3 - 0.9 + 1 = 0.4.
  const Step steps[] = {
      {0.2f, 0.6f, 0.2f},   // a new wanted overcast
      {0.5f, 0.6f, 0.2f},   // 0.3 later: no
      {0.7f, 0.6f, 0.2f},   // exactly half a day: no
      {0.75f, 0.6f, 0.75f}, // more than half a day
      {0.9f, 0.7f, 0.9f},   // the wanted overcast changed
      {0.3f, 0.7f, 0.9f},   // across midnight 0.4 later: no
      {0.45f, 0.7f, 0.45f}, // across midnight 0.55 later
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.timeOfDay);
    state.wantedOvercast = s.wanted;
    weather_.UpdateWantedOvercast(false, s.timeOfDay);
    EXPECT_FLOAT_EQ(weather_.LastScheduleTime(), s.lastSchedule);
  }
}

TEST_F(SkyWeatherTest, BlendsBracketTheOvercastBetweenKeyframes) {
  SkyKeyframe sky;
  CloudKeyframe cloud;
  // Without keyframes: the defaults, with the cloud base at 4 km.
  weather_.Blend(0.5f, sky, cloud);
  // The keyframe text used in this file gives 3 and 4 for these two values, so 4 and 5 can only be
  // defaults.
  EXPECT_EQ(cloud.cloudBaseKm, 4.0f);
  EXPECT_EQ(cloud.cloudHeightKm, 5.0f);

  weather_.LoadConfig(Parse(SkyClass("class DefaultKeyframe { " + KeyframeKeys(0.5f) + " }; class Overcast { " +
                                     Keyframe("Only", 0.4f) + " };")));
  // A single keyframe has no neighbour to blend with, so it answers for overcasts below, at and
  // above its own.
  for (float overcast : {0.0f, 0.4f, 1.0f}) {
    weather_.Blend(overcast, sky, cloud);
    EXPECT_FLOAT_EQ(cloud.cloudiness, 0.4f) << overcast;
  }

  weather_.LoadConfig(Parse(SkyClass("class DefaultKeyframe { " + KeyframeKeys(0.5f) + " }; class Overcast { " +
                                     Keyframe("A", 0.2f, 3) + Keyframe("B", 0.6f, 4) + " };")));
  // Overcasts outside the keyframes take the nearest one without extrapolating: 0.1 gives A's 0.2
  // and 0.9 gives B's 0.6.
  weather_.Blend(0.1f, sky, cloud);
  EXPECT_FLOAT_EQ(cloud.cloudiness, 0.2f);
  weather_.Blend(0.9f, sky, cloud);
  EXPECT_FLOAT_EQ(cloud.cloudiness, 0.6f);
  // 0.4 is halfway from 0.2 to 0.6, so the octaves come to 3 + 0.5 * (4 - 3) = 3.5 before they are
  // made whole.
  weather_.Blend(0.4f, sky, cloud);
  EXPECT_FLOAT_EQ(cloud.cloudiness, 0.4f);
  EXPECT_EQ(cloud.noiseOctaves, 3) << "3.5 is truncated";
}

TEST_F(SkyWeatherTest, TheBrightnessBlendsByItsLogarithmAndDirectionsOnTheSphere) {
  // A and B are written out instead of coming from Keyframe, so that the brightness can be
  // replaced in B's text alone.
  weather_.LoadConfig(Parse(SkyClass(
      "class DefaultKeyframe { " + KeyframeKeys(0.5f) + " }; class Overcast { class A { overcast = 0; " +
      KeyframeKeys(0) + " }; class B { overcast = 1; " + WithValue(KeyframeKeys(1), "brightnessAdjustment", "100") +
      " }; };")));
  SkyKeyframe sky;
  CloudKeyframe cloud;
  weather_.Blend(0.5f, sky, cloud);
  // Halfway between 1 and 100 by logarithm is the square root of their product, 10. A linear blend
  // would give 50.5.
  EXPECT_NEAR(sky.brightnessAdjustment, 10.0f, 1e-4f);
  // Neither keyframe's text names a direction, so both ends agree, and the blend has to come back
  // to the same zero angles.
  EXPECT_NEAR(sky.azimuth1, 0.0f, 1e-6f);
  EXPECT_NEAR(sky.elevation1, 0.0f, 1e-6f);
}

TEST_F(SkyWeatherTest, TheClassSettingsAreClampedAndTheKeyframesSorted) {
  struct ClampCase {
    const char* key;
    const char* value;
    float expected;
  };
  // Negative counts of elevations and distances end at the upper limit, not the lower one: -3
  // becomes 2048 and -1 becomes 512. The keyframes per day behave differently and turn -4 into 1.
  const ClampCase cases[] = {
      {"fadeNumElevations", "1", 2},       {"fadeNumElevations", "5000", 2048}, {"fadeNumElevations", "-3", 2048},
      {"fadeNumDistances", "600", 512},    {"fadeNumDistances", "-1", 512},     {"fadeMaxDistanceKm", "2", 10},
      {"fadeMaxDistanceKm", "9000", 5000}, {"fadeMaxAltitudeKm", "0", 1},       {"autoBrightnessStrength", "3", 1},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    weather_.LoadConfig(Parse(WithValue(SkyClass(""), c.key, c.value)));
    const zrn::SkyKitSkySettings& s = kit_.skySettings;
    const std::string key = c.key;
    // The last branch takes any key not named above it as autoBrightnessStrength, so a case with a
    // new key needs a branch of its own.
    const float got = key == "fadeNumElevations"        ? static_cast<float>(s.fadeElevations)
                      : key == "fadeNumDistances"       ? static_cast<float>(s.fadeDistances)
                      : key == "fadeMaxDistanceKm"      ? s.maxDistanceKm
                      : key == "fadeMaxAltitudeKm"      ? s.maxAltitudeKm
                                                        : s.autoBrightnessStrength;
    EXPECT_EQ(got, c.expected);
  }
  // The keyframes are given in the order 0.8, 0.2, 0.5, so the ascending order checked below comes
  // from loading and not from the text.
  weather_.LoadConfig(Parse(SkyClass("class DefaultKeyframe { " + KeyframeKeys(0.5f, 3, "{0.5, 0.6, 0.7}") +
                                     " }; class Overcast { " + Keyframe("Grey", 0.8f) + Keyframe("Clear", 0.2f) +
                                     Keyframe("Cloudy", 0.5f) + " };")));
  ASSERT_EQ(weather_.WeatherKeyframes().size(), 3u);
  EXPECT_FLOAT_EQ(weather_.WeatherKeyframes()[0].overcast, 0.2f);
  EXPECT_FLOAT_EQ(weather_.WeatherKeyframes()[1].overcast, 0.5f);
  EXPECT_FLOAT_EQ(weather_.WeatherKeyframes()[2].overcast, 0.8f);
  EXPECT_TRUE(weather_.WeatherKeyframes()[0].loaded);
  // Three rayleigh numbers get a fourth of 1; reading the keys sets the
  // cloud keyframe's first value to 100.
  EXPECT_FLOAT_EQ(weather_.DefaultSkyKeyframe().rayleigh[2], 0.7f);
  EXPECT_EQ(weather_.DefaultSkyKeyframe().rayleigh[3], 1.0f);
  EXPECT_EQ(weather_.DefaultCloudKeyframe().firstValue, 100.0f);
  // The renderers' coefficients.
  EXPECT_FLOAT_EQ(weather_.CloudRenderer()->windSpeedCoef, 1.5f);
  // The class gives 300 km, and the cloud renderer holds the distance in metres.
  EXPECT_FLOAT_EQ(weather_.CloudRenderer()->fadeMaxDistance, 300000.0f);
  EXPECT_EQ(kit_.cloudSettings.helperLayers, 40);
  EXPECT_EQ(kit_.numAltitudes, 8);
}

TEST_F(SkyWeatherTest, KeyframesPerDayAreHeldToTheirRange) {
  // The first pair names its type so that the list's element type can be deduced; the bare braces
  // after it would not be enough.
  for (const auto& [perDay, expected] : {std::pair{"0", 1}, {"-4", 1}, {"5000", 1024}, {"24", 24}}) {
    SCOPED_TRACE(perDay);
    // Without clearing, the message from an earlier value would still be found when 24, which
    // needs no correction, is checked.
    log_.Clear();
    LoadLinearKeyframes(perDay);
    EXPECT_EQ(weather_.KeyframesPerDay(), expected);
    EXPECT_EQ(kit_.SkyKeyframeCount(), expected);
    EXPECT_EQ(log_.Contains(vorn::test::Slot::LstF, "keyframes a day are outside"), expected != 24);
  }
}

TEST_F(SkyWeatherTest, SequenceFilesAreRegisteredButNeverRead) {
  weather_.LoadConfig(Parse(SkyClass(R"(class DefaultKeyframe { seqFile = "sky\clear.seq"; seqFileKeyframe = 2; };
      class Overcast { class A { overcast = 0.5; seqFile = "SKY\Clear.seq"; seqFileKeyframe = 0; }; };)")));
  // The two file names differ only in the case of their letters and share one entry.
  ASSERT_EQ(weather_.Sequences().Names().size(), 1u);
  EXPECT_EQ(weather_.Sequences().Names()[0], "sky\\clear.seq");
  // Without the explicit keys each one is reported missing.
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::ErrorMessageLevel, "cloudiness"));
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::ErrorMessageLevel, "rayleigh"));
  EXPECT_EQ(weather_.DefaultCloudKeyframe().firstValue, 100.0f);
  // The cache keeps at most ten names.
  zrn::SkySequenceCache cache;
  SkyKeyframe sky;
  CloudKeyframe cloud;
  // Find remembers the name but reports failure, so a caller must be ready to go on without data
  // from the sequence.
  for (int i = 0; i < 14; ++i) EXPECT_FALSE(cache.Find("seq" + std::to_string(i), 0, sky, cloud));
  EXPECT_LE(cache.Names().size(), 11u);
  EXPECT_FALSE(cache.Find("", 0, sky, cloud));
}

TEST_F(SkyWeatherTest, TheFrameHandsTheKitTimePlaceAndWind) {
  weather_.SetWeatherState(0.5f, 0.5f, 0, 0, Vector3(2, 0, 3));
  // The kit starts one second before the time passed in, and already past 1, so the 0.25 expected
  // below shows that the whole day was taken off.
  kit_.daytime = 1.25f - 1.0f / 86400;
  // Time of day past 1 goes into the next day; the camera is passed on.
  weather_.Simulate(0, 1, 1.25f, Vector3(5, 6, 7), 0.25f);
  EXPECT_FLOAT_EQ(kit_.daytime, 0.25f);
  EXPECT_EQ(kit_.camera, Vector3(5, 6, 7));
  EXPECT_EQ(kit_.sunOrMoon, 0.25f);
  zrn::SkyKitSkyRenderer& sky = *weather_.SkyRenderer();
  // A null date is accepted and leaves just the time to set. Exactly 1 is handed on as 1 and not
  // turned into 0.
  sky.SynchronizeTimeAndPlace(1.0f, nullptr);
  EXPECT_EQ(kit_.daytime, 1.0f);
  const zrn::SkyKitDate date{2027, 6, 21, 0.8f};
  sky.SynchronizeTimeAndPlace(0.5f, &date);
  EXPECT_EQ(kit_.date.month, 6);
  // The latitude reaches the kit with its sign reversed, 0.8 becoming -0.8, while the month passes
  // through unchanged.
  EXPECT_FLOAT_EQ(kit_.date.latitude, -0.8f);

  // One second of a (2, 0, 3) m/s wind moves the wrap offset by (2, 3).
  kit_.SetWindOffset(0, 0);
  zrn::SkyKitCloudRenderer& clouds = *weather_.CloudRenderer();
  // At a coefficient of 1 the offset equals wind speed times seconds. Steps are given in days, so
  // one second is 1 / 86400, and the wind's third component moves the kit's Y offset.
  clouds.windSpeedCoef = 1;
  clouds.Step(1.0f / 86400, 1);
  EXPECT_NEAR(kit_.windX, 2.0f, 1e-4f);
  EXPECT_NEAR(kit_.windY, 3.0f, 1e-4f);
  kit_.visibility = 0.25f;
  clouds.Step(0, 1);
  // The shadow is the complement of the kit's visibility: 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(clouds.CloudShadow(), 0.75f);

  // Without the cloud grid nothing steps.
  weather_.SetCloudGridSize(0);
  // The camera is reset first, so that a step reaching the kit would show as (1, 1, 1).
  kit_.camera = Vector3();
  weather_.Simulate(0, 1, 0.5f, Vector3(1, 1, 1), 1);
  EXPECT_EQ(kit_.camera, Vector3());
}

TEST(SkyKitRenderers, FiltersTexelsAndTextureSizes) {
  EXPECT_EQ(zrn::CircleFilter(0), 0.0f);
  EXPECT_EQ(zrn::CircleFilter(1), 1.0f);
  EXPECT_NEAR(zrn::CircleFilter(0.5f), 0.5f, 1e-3f);
  // The first texel of the second slice lies one slice pitch in.
  EXPECT_EQ(zrn::TexelOffset(16 * 8, 4, 16, 8, 64, 1024), 1024);
  // Texel 19 in rows of 16 is column 3 of row 1. At 4 bytes each that is one row pitch of 80 plus
  // 12; the pitch exceeds the 64 bytes of texels, so it cannot be worked out from the width.
  EXPECT_EQ(zrn::TexelOffset(16 + 3, 4, 16, 8, 80, 1024), 80 + 12);
  zrn::SkyKitTextureNames names;
  EXPECT_STREQ(names.Next("fade").device, "SkyKitGpu_0(fade)");
  // One counter serves both kinds of name, so the second request has number 1 even though its text
  // differs.
  EXPECT_STREQ(names.Next("cloud").system, "SkyKitSys_1(cloud)");

  RecordingSkyKit kit;
  zrn::SkyKitCloudRenderer clouds(kit);
  EXPECT_FALSE(clouds.SetCloudTextureSize(64, 0, 8));
  EXPECT_TRUE(clouds.SetCloudTextureSize(64, 64, 8));
  // False means that nothing changed, which covers a repeated size as well as the refused zero
  // above.
  EXPECT_FALSE(clouds.SetCloudTextureSize(64, 64, 8));
  zrn::SkyKitSkyRenderer sky(kit, false, true, false);
  EXPECT_TRUE(kit.autoBrightness);
  EXPECT_FLOAT_EQ(sky.AutoBrightnessStrength(), 0.005f);
  // A size given before the renderer is ready is dropped and not remembered, which is why the same
  // call is repeated after SetReady.
  sky.SetSkyTextureSize(128);
  EXPECT_EQ(sky.TextureSizes()[0], 0) << "not ready";
  sky.SetReady(true);
  sky.SetSkyTextureSize(128);
  EXPECT_EQ(sky.TextureSizes()[0], 128);
  // Releasing clears both the ready flag and the sizes, so a later user has to set them again in
  // that order.
  sky.ReleaseDeviceResources();
  EXPECT_FALSE(sky.Ready());
  EXPECT_EQ(sky.TextureSizes()[0], 0);
}

TEST(SkyWeatherModuleTest, WithoutTheKitItSaysSoOnceAndDoesNothing) {
  // There is no fixture here, so the logging state is saved by hand and put back on the last line.
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  vorn::test::RecordingFrameFunctions log;
  SkyWeatherModule absent(nullptr, true);
  EXPECT_EQ(absent.HasWeather(), 0);
  EXPECT_TRUE(log.Texts(vorn::test::Slot::LstF).empty()) << "not before the report log is open";
  ParamFile world;
  absent.ApplyWorldSettings(world);
  absent.SetWeatherState(0.1f, 0.2f, 10, 0, Vector3());
  absent.Step(0, 1, 0.5f, Vector3(), 1);
  absent.ApplyWorldSettings(world);
  // Four calls on the module have been made by now, and together they leave one line in the log.
  EXPECT_EQ(log.Texts(vorn::test::Slot::LstF).size(), 1u);
  auto kit = std::make_unique<RecordingSkyKit>();
  // The reference is taken before the move, because kit itself is null afterwards.
  RecordingSkyKit& recording = *kit;
  SkyWeatherModule noMaterials(std::move(kit), false);
  EXPECT_EQ(noMaterials.HasWeather(), 0);
  EXPECT_EQ(recording.SkyKeyframeCount(), 0);
  noMaterials.SetWeatherState(0.1f, 0.2f, 10, 0, Vector3());
  // The notice is given once per module: the second module adds its own line to the first one's.
  EXPECT_EQ(log.Texts(vorn::test::Slot::LstF).size(), 2u);

  SkyWeatherModule present(std::make_unique<RecordingSkyKit>(), true);
  EXPECT_EQ(present.HasWeather(), 64);
  ASSERT_NE(present.Weather(), nullptr);
  // No class has been loaded, yet the schedule already has eight entries.
  EXPECT_EQ(present.Weather()->KeyframeOvercasts().size(), 8u);
  SetLogsSilenced(silenced);
}

}  // namespace
