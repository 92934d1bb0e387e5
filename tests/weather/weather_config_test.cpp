/*
 * Loads a "Weather" class from text and checks the tables, fog items, temperatures and thunderbolt
 * sounds that the weather keeps of it, along with the lines reported for faulty input. The tests
 * hand their members to the fixture's Load, which parses them, clears the recorded reports and
 * then loads, so the reports are those of the latest load. A test's loads all go into the same
 * weather, so references to its tables are to be read before the next load. Two parameterised
 * suites run many arrays or item lists through one body.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/weather/weather_config_fixture.h"

namespace weather_test {
namespace {

// Two entries at the ends of the range, 0 and 1. The first leaves out height and size so that
// their defaults show; the second gives both, which must then win over any derived value.
constexpr const char* kOneOvercast = R"(
  class Overcast {
    class Weather1 { overcast = 0; sky = ""; skyR = ""; horizon = ""; alpha = 0.1; bright = 0.3; speed = 0.2;
                     through = 1; cloudDiffuse = 0.9; waves = 0.2; lightingOvercast = 0.1; };
    class Weather2 { overcast = 1; sky = ""; skyR = ""; horizon = ""; alpha = 1; bright = 0.9; speed = 1;
                     height = 0.5; size = 2; through = 0; cloudDiffuse = 0.1; waves = 1; lightingOvercast = 1; };
  };
)";

// The second entry's height of 0.5 lies below the 0.6 that bounds a derived height, which shows
// that the bound is not applied to a height given in the class. A sky colour left out is white.
TEST_F(WeatherConfigTest, OvercastSettingsAreReadInOrderWithTheirDerivedDefaults) {
  const WeatherTables& tables = Load(kOneOvercast).Tables();
  ASSERT_EQ(tables.overcast.size(), 2u);
  const OvercastSetting& clear = tables.overcast[0];
  EXPECT_FLOAT_EQ(clear.overcast, 0);
  EXPECT_FLOAT_EQ(clear.bright, 0.3f);
  // Height follows the brightness into [0.6, 1]; size 1.
  EXPECT_FLOAT_EQ(clear.height, 0.6f);
  EXPECT_FLOAT_EQ(clear.size, 1);
  EXPECT_FLOAT_EQ(clear.skyColor.g, 1);
  EXPECT_FALSE(clear.sky);
  const OvercastSetting& dark = tables.overcast[1];
  EXPECT_FLOAT_EQ(dark.height, 0.5f);
  EXPECT_FLOAT_EQ(dark.size, 2);
  EXPECT_FLOAT_EQ(dark.waves, 1);
  EXPECT_FLOAT_EQ(dark.lightingOvercast, 1);
  EXPECT_FALSE(Reported("No weather defined in /Weather.Overcast"));
}

// Between two entries the waves are interpolated: at 0.5 they are 0.2 + 0.5 * (1 - 0.2) = 0.6.
// Beyond the ends they hold the nearest entry's value, so 2 gives 1 and -1 gives 0.2.
TEST_F(WeatherConfigTest, TheWavesFollowTheSkysOvercastBetweenTheTablesEntries) {
  SimulatedWeather& weather = Load(kOneOvercast);
  for (const auto& [overcast, waves] : std::vector<std::pair<float, float>>{{0, 0.2f}, {0.5f, 0.6f}, {1, 1}, {2, 1}, {-1, 0.2f}}) {
    weather.ApplyOvercast(overcast, true);
    EXPECT_NEAR(weather.WaveHeight(), waves, 1e-5) << overcast;
  }
}

// Readers of the tables can count on at least one entry in each. The default overcast sits at 0.5,
// the default lighting at 0 and without elements, so code that walks the elements must accept an
// empty list.
TEST_F(WeatherConfigTest, AClassWithoutOvercastOrLightingIsReportedAndWorksOnOneDefaultEach) {
  const WeatherTables& tables = Load("").Tables();
  EXPECT_TRUE(Reported("No weather defined in /Weather.Overcast")) << ::testing::PrintToString(Reports());
  EXPECT_TRUE(Reported("No lighting defined in /Weather.Lighting")) << ::testing::PrintToString(Reports());
  ASSERT_EQ(tables.overcast.size(), 1u);
  EXPECT_FLOAT_EQ(tables.overcast[0].overcast, 0.5f);
  EXPECT_FLOAT_EQ(tables.overcast[0].speed, 0.5f);
  EXPECT_FLOAT_EQ(tables.overcast[0].height, 1);
  EXPECT_FLOAT_EQ(tables.overcast[0].skyColorLow.r, 1);
  ASSERT_EQ(tables.lighting.size(), 1u);
  EXPECT_FLOAT_EQ(tables.lighting[0].overcast, 0);
  EXPECT_TRUE(tables.lighting[0].elements.empty());
  EXPECT_FALSE(tables.hasLightingNew);
}

TEST_F(WeatherConfigTest, ALoadReplacesTheEarlierTables) {
  Load(kOneOvercast);
  // An empty class is enough to set the flag. The overcast count stays at 2, where appending to
  // the earlier load would give 4.
  const WeatherTables& tables = Load(std::string(kOneOvercast) + "class LightingNew {};").Tables();
  EXPECT_EQ(tables.overcast.size(), 2u);
  EXPECT_TRUE(tables.hasLightingNew);
  // A load without the classes goes back to the single default entry and a cleared flag; nothing
  // of the earlier class shines through.
  EXPECT_EQ(Load("").Tables().overcast.size(), 1u);
  EXPECT_FALSE(Load("").Tables().hasLightingNew);
}

// One lighting array and what its element holds.
struct LightingCase {
  // Becomes part of the test's name, so it must be unique within the suite and hold only letters
  // and digits.
  const char* name;
  const char* array;
  float luminanceCoef;
  float luminanceCoefCloud;
  float rectCoef;
  float rectCoefCloud;
};

class LightingArrayTest : public WeatherConfigTest, public ::testing::WithParamInterface<LightingCase> {};

// The angle, six colours and one number make eight items; coefficients begin after them and count
// in pairs. Ten items give one pair for clear and cloudy alike, twelve give the cloudy sky its
// own.
TEST_P(LightingArrayTest, TheCoefficientsFollowTheItemCount) {
  const LightingCase& c = GetParam();
  const std::string members = std::string("class Lighting { class L { overcast = 0.25; a[] = ") + c.array + "; }; };";
  const WeatherTables& tables = Load(members).Tables();
  ASSERT_EQ(tables.lighting.size(), 1u);
  ASSERT_EQ(tables.lighting[0].elements.size(), 1u);
  const LightingElement& e = tables.lighting[0].elements[0];
  EXPECT_FLOAT_EQ(e.luminanceCoef, c.luminanceCoef);
  EXPECT_FLOAT_EQ(e.luminanceCoefCloud, c.luminanceCoefCloud);
  EXPECT_FLOAT_EQ(e.rectCoef, c.rectCoef);
  EXPECT_FLOAT_EQ(e.rectCoefCloud, c.rectCoefCloud);
}

// Six colours as one string literal, joined to its neighbours by the compiler, so an array's item
// count is 7 plus the numbers after it.
#define COLOURS "{1, 1, 1}, {0.5, 0.5, 0.5}, {1, 1, 1}, {0.5, 0.5, 0.5}, {1, 1, 1}, {1, 1, 1}"
// Twelve items end in 2, 3, 4, 5: luminance 2 and rect 3, then 4 and 5 for the clouds. In Eleven
// the lone 4 is half a pair and is ignored; in Nine the lone 2 is, and all four stay at 1.
INSTANTIATE_TEST_SUITE_P(
    Counts, LightingArrayTest,
    ::testing::Values(LightingCase{"Twelve", "{30, " COLOURS ", 1, 2, 3, 4, 5}", 2, 4, 3, 5},
                      LightingCase{"Eleven", "{30, " COLOURS ", 1, 2, 3, 4}", 2, 2, 3, 3},
                      LightingCase{"Ten", "{30, " COLOURS ", 1, 2, 3}", 2, 2, 3, 3},
                      LightingCase{"Nine", "{30, " COLOURS ", 1, 2}", 1, 1, 1, 1},
                      // Items past the twelfth are not read.
                      LightingCase{"Thirteen", "{30, " COLOURS ", 1, 2, 3, 4, 5, 6}", 2, 4, 3, 5}),
    [](const ::testing::TestParamInfo<LightingCase>& info) { return std::string(info.param.name); });
#undef COLOURS

// Only the arrays become elements, so two remain of the four members besides the overcast. The
// text and the two-number item are bad colours on purpose: they must not drop the element.
TEST_F(WeatherConfigTest, LightingSkipsClassAndNumberMembersAndDerivesItsColours) {
  const WeatherTables& tables = Load(R"(
    class Lighting {
      class Clear {
        overcast = 0.5;
        class NotAnElement {};
        alsoNot = 3;
        low[] = {-90, {0.2, 0.4, 0.6}, {0.4, 0.2, 0.1, 0.5}, {{1, 1, 1}, 1}, {{0, 0, 0}, 3}, "bad", {1, 2}, 1};
        high[] = {90, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0};
      };
    };)").Tables();
  ASSERT_EQ(tables.lighting.size(), 1u);
  EXPECT_FLOAT_EQ(tables.lighting[0].overcast, 0.5f);
  ASSERT_EQ(tables.lighting[0].elements.size(), 2u);
  const LightingElement& low = tables.lighting[0].elements[0];
  // The first item is an angle in degrees, kept as its sine: -90 gives -1 and 90 gives 1.
  EXPECT_NEAR(low.sunSin, -1, 1e-6);
  EXPECT_FLOAT_EQ(low.sunOrMoon, 1);
  // Ambient c2 (its alpha set to 1); diffuse c1 - c2 raised to at least 0.
  EXPECT_FLOAT_EQ(low.ambient.r, 0.4f);
  EXPECT_FLOAT_EQ(low.ambient.a, 1);
  // Red is 0.2 - 0.4 = -0.2 and is raised to 0; green is 0.4 - 0.2 and blue 0.6 - 0.1.
  EXPECT_FLOAT_EQ(low.diffuse.r, 0);
  EXPECT_FLOAT_EQ(low.diffuse.g, 0.2f);
  EXPECT_FLOAT_EQ(low.diffuse.b, 0.5f);
  // The pair [colour, ev]: white has luma 1, so 2^1 = 2.
  EXPECT_FLOAT_EQ(low.ambientCloud.r, 0);
  EXPECT_FLOAT_EQ(low.diffuseCloud.g, 2);
  // A text and a two-number item are white; black with an ev stays black.
  EXPECT_FLOAT_EQ(low.sky.r, 1);
  EXPECT_FLOAT_EQ(low.skyAroundSun.b, 1);
  EXPECT_NEAR(tables.lighting[0].elements[1].sunSin, 1, 1e-6);
}

// What "VolFog" leaves.
struct VolFogCase {
  // An empty report means that the reports are not checked, not that none may appear.
  const char* name;
  const char* members;
  std::vector<float> distances;
  const char* report;
};

class VolFogTest : public WeatherConfigTest, public ::testing::WithParamInterface<VolFogCase> {};

// Items are looked up by number from Item1 on. The first that is missing or bad ends the list, but
// those before it stay and the camera fog is still read.
TEST_P(VolFogTest, ItemsAreReadInOrderUntilOneIsMissingOrBad) {
  const VolFogCase& c = GetParam();
  const VolFogSettings& fog = Load(std::string("class VolFog { CameraFog = 0.25; ") + c.members + " };").VolFog();
  std::vector<float> distances;
  for (const VolFogItem& item : fog.items) distances.push_back(item.distance);
  EXPECT_EQ(distances, c.distances);
  EXPECT_FLOAT_EQ(fog.cameraFog, 0.25f);
  if (c.report[0] != 0) {
    EXPECT_TRUE(Reported(c.report)) << ::testing::PrintToString(Reports());
  }
}

// In the first case Item3 is missing, so Item4 is never reached. Distances may repeat but not
// fall. Reports are compared as whole lines, so the two spaces before Item2 in one of them count.
INSTANTIATE_TEST_SUITE_P(
    Items, VolFogTest,
    ::testing::Values(
        VolFogCase{"GapEndsTheList", "Item1[] = {10, 1, 2, 3, 4}; Item2[] = {20, 1, 2, 3, 4}; Item4[] = {40, 1, 2, 3, 4};",
                   {10, 20}, ""},
        VolFogCase{"EqualDistancesAreKept", "Item1[] = {10, 1, 2, 3, 4}; Item2[] = {10, 5, 6, 7, 8};", {10, 10}, ""},
        VolFogCase{"FallingDistance", "Item1[] = {10, 1, 2, 3, 4}; Item2[] = {5, 1, 2, 3, 4};", {10},
                   "VolFogSetting distance of  Item2 is less than previous"},
        VolFogCase{"FourNumbers", "Item1[] = {10, 1, 2, 3, 4}; Item2[] = {20, 1, 2, 3};", {10},
                   "Invalid VolFogSetting entry Item2"},
        VolFogCase{"TextItem", "Item1[] = {10, 1, 2, \"x\", 4};", {}, "Invalid VolFogSetting entry Item1"},
        VolFogCase{"NotAnArray", "Item1 = 10;", {}, "Invalid VolFogSetting entry Item1"}),
    [](const ::testing::TestParamInfo<VolFogCase>& info) { return std::string(info.param.name); });

// Of 21 valid items the last two are left out without ending the load. The final load replaces the
// list, so it has to come after the checks on the reference.
TEST_F(WeatherConfigTest, VolFogStopsAfterNineteenItems) {
  std::string members = "class VolFog {";
  for (int n = 1; n <= 21; ++n) members += " Item" + std::to_string(n) + "[] = {" + std::to_string(n) + ", 0, 0, 0, 0};";
  const VolFogSettings& fog = Load(members + " };").VolFog();
  ASSERT_EQ(fog.items.size(), 19u);
  EXPECT_FLOAT_EQ(fog.items.back().distance, 19);
  EXPECT_FLOAT_EQ(fog.cameraFog, 0);
  EXPECT_TRUE(Load("VolFog = 1;").VolFog().items.empty());
}

// The arrays are swapped inside a copy of the plain keys, and the keys are then not added again.
// The searched text must match the shared keys exactly, or replace throws. An item that is no
// number reads as 0 and keeps its place, so {4, {1}, 6} becomes 4, 0, 6.
TEST_F(WeatherConfigTest, ATemperatureArrayOfAnotherCountIsReportedAndKeptWhole) {
  const std::string plain = kPlainKeys;
  std::string members = plain;
  const std::string twelve = "temperatureDayMax[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};";
  members.replace(members.find(twelve), twelve.size(), "temperatureDayMax[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};");
  const std::string nights = "temperatureNightMin[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};";
  members.replace(members.find(nights), nights.size(), "temperatureNightMin[] = {4, {1}, 6};");
  const SimulatedWeather& weather = Load(members, false);
  EXPECT_TRUE(Reported("Warning: expected 12 values in the array temperatureDayMax, but only 13 present"))
      << ::testing::PrintToString(Reports());
  EXPECT_TRUE(Reported("Warning: expected 12 values in the array temperatureNightMin, but only 3 present"));
  EXPECT_EQ(weather.Temperature().dayMax.Values().size(), 13u);
  EXPECT_FLOAT_EQ(weather.Temperature().dayMax.Values()[12], 13);
  EXPECT_EQ(weather.Temperature().nightMin.Values(), (std::vector<float>{4, 0, 6}));
  EXPECT_FLOAT_EQ(weather.Temperature().overcastFactor, 0.5f);
  EXPECT_FLOAT_EQ(weather.Temperature().blackSurfaceDelta, 10);
  EXPECT_FLOAT_EQ(weather.Temperature().whiteSurfaceDelta, 5);
}

// The plain keys name the sounds "far" and "near" without an extension; the load adds ".wss".
TEST_F(WeatherConfigTest, ThunderboltSoundsTakeTheirDefaultExtension) {
  const SimulatedWeather& weather = Load("");
  EXPECT_FALSE(weather.ThunderboltNorm().model);
  EXPECT_STREQ(weather.ThunderboltNorm().soundFar.name.CStr(), "far.wss");
  EXPECT_STREQ(weather.ThunderboltHeavy().soundNear.name.CStr(), "near.wss");
}

}  // namespace
}  // namespace weather_test
