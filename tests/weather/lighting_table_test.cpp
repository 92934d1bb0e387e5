/*
 * Checks how weather lighting is read from config text and blended for a given height, overcast
 * and sun. The new table is tested from parsing through Insert and Lookup to Convert, which turns
 * an entry into a LightingResult; the old table is tested through LookupOldLighting. The last
 * fixture installs a whole weather in a Landscape and asks its queries, which use the new table
 * when there is one and the old one otherwise. Both tables take the sine of the sun's angle in a
 * lookup, while their config text gives degrees.
 */
#include "weather/lighting_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "landscape/landscape.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/weather/weather_config_fixture.h"
#include "weather/simulated_weather.h"
#include "weather/weather_tables.h"

namespace lighting_table_test {
namespace {

using weather_test::WeatherConfigTest;

// Lookups take the sine of the sun's height, so tests that think in degrees convert through this.
float SinDegrees(float degrees) { return std::sin(degrees * std::numbers::pi_v<float> / 180.0f); }

// A parsed "LightingNew" class of the members.
class LightingNewText {
 public:
  explicit LightingNewText(const std::string& members) {
    // The text is declared before the stream that reads it, so it is destroyed after it and its
    // characters stay valid throughout the parse.
    const std::string text = "class LightingNew {" + members + "};";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(file_.ParseStream(in), LSOK) << text;
  }
  // Loads a fresh table from the parsed class on every call; the entry is dereferenced directly,
  // so the text must have parsed.
  LightingNewTable Table() const {
    LightingNewTable table;
    table.Load(*file_.GetEntry("LightingNew"));
    return table;
  }

 private:
  ParamFile file_;
};

// Puts the same value into a plain number and into a colour. A test can use it as a label to
// recognise the entry, or check that both kinds of member are blended alike.
LightingNewEntry EntryAt(float height, float overcast, float sunSin, float value) {
  LightingNewEntry e;
  e.height = height;
  e.overcast = overcast;
  e.sunSin = sunSin;
  e.swBrightness = value;
  e.diffuse = Color(value, value, value, 1);
  return e;
}

TEST(LightingNewEntryTest, KeysOverTheDefaultsWithTheLitColoursRaisedAndOpaque) {
  // The entry is taken by value because the text object and its table are temporaries that end
  // with this statement. The class names neither height nor overcast, so it lands in the first
  // group of both. notAClass is passed over when the table is loaded.
  const LightingNewEntry e =
      LightingNewText(R"(class E { sunAngle = 30; ambient[] = {-1, 0.5, 2, 0.25}; sky[] = {1, 2};
                                   skyAroundSun[] = {-0.5, 0.2, 0.3, 0}; rayleigh[] = {-1, 2, 3, 0.5};
                                   swBrightness = 3; };
                         notAClass = 4;)")
          .Table()
          .Heights()
          .at(0)
          .at(0)
          .at(0);
  // The config gives 30 degrees and the entry keeps the sine, 0.5.
  EXPECT_FLOAT_EQ(e.sunSin, 0.5f);
  EXPECT_EQ(e.height, 0);
  EXPECT_EQ(e.sunOrMoon, 1);
  // The negative red is raised to 0, the blue of 2 is kept although it is above 1, and the alpha
  // of 0.25 is replaced by 1.
  EXPECT_EQ(e.ambient, Color(0, 0.5f, 2, 1));
  // Absent: the default, made opaque like every lit colour.
  EXPECT_EQ(e.ambientCloud, Color(0, 0, 0, 1));
  EXPECT_EQ(e.diffuse, Color(1, 1, 1, 1));
  // Two numbers are no colour: white.
  EXPECT_EQ(e.sky, Color(1, 1, 1, 1));
  EXPECT_EQ(e.skyAroundSun, Color(0, 0.2f, 0.3f, 1));
  // The scattering colours stay as read.
  EXPECT_EQ(e.rayleigh, Color(-1, 2, 3, 0.5f));
  EXPECT_EQ(e.mie, Color(0, 0, 0, 0));
  EXPECT_EQ(e.cloudsColor, Color(1, 1, 1, 1));
  EXPECT_EQ(e.swBrightness, 3);
}

TEST(LightingNewTableTest, InsertGroupsByHeightThenOvercastAndOrdersBySun) {
  // The last argument of EntryAt numbers the entries 1 to 6 in the order of insertion, so the
  // final order can be read back from swBrightness.
  LightingNewTable table;
  table.Insert(EntryAt(100, 0, 0.5f, 1));
  table.Insert(EntryAt(0, 1, 0.5f, 2));
  table.Insert(EntryAt(0.00005f, 0, 0.9f, 3));  // same height as 0 within 0.0001
  table.Insert(EntryAt(0, 0.00002f, 0.1f, 4));  // same overcast as 0.00005's group
  table.Insert(EntryAt(0, 0, 0.1f, 5));         // equal sunSin: after the earlier one
  table.Insert(EntryAt(50, 0, 0, 6));
  const auto& heights = table.Heights();
  // Six entries make three heights, since 0 and 0.00005 count as one. The heights come out
  // ascending although 100 was inserted first and 50 last.
  ASSERT_EQ(heights.size(), 3u);
  EXPECT_EQ(heights[0][0][0].height, 0);
  EXPECT_EQ(heights[1][0][0].height, 50);
  EXPECT_EQ(heights[2][0][0].height, 100);
  // The height 0 holds two overcast groups: entries 3, 4 and 5 near 0, and entry 2 at 1.
  ASSERT_EQ(heights[0].size(), 2u);
  EXPECT_EQ(heights[0][1][0].overcast, 1);
  std::vector<float> order;
  for (const LightingNewEntry& e : heights[0][0]) order.push_back(e.swBrightness);
  // By sunSin the group reads 0.1, 0.1, 0.9. Entries 4 and 5 tie and keep the order in which they
  // were inserted, and entry 3 follows.
  EXPECT_EQ(order, (std::vector<float>{4, 5, 3}));
}

TEST(LightingNewTableTest, OneEntryAnswersEveryQuery) {
  LightingNewTable table;
  table.Insert(EntryAt(20, 0.4f, 0.3f, 7));
  // With a single key there is nothing to blend with, so queries far below it, far above it, and
  // even a sun that is not a number must give the entry unchanged.
  for (const float h : {-1000.0f, 0.0f, 20.0f, 5000.0f}) {
    for (const float o : {0.0f, 0.4f, 1.0f}) {
      for (const float s : {-1.0f, 0.0f, 0.3f, 1.0f, NAN}) {
        const std::optional<LightingNewEntry> e = table.Lookup(h, o, s);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->swBrightness, 7) << h << " " << o << " " << s;
      }
    }
  }
  // An empty table has no entry to fall back on and says so with an empty optional.
  EXPECT_FALSE(LightingNewTable().Lookup(0, 0, 0).has_value());
}

// One lookup in a table of two entries that differ in one key.
struct BracketCase {
  const char* name;
  LightingNewEntry lower;
  LightingNewEntry upper;
  float height, overcast, sunSin;
  float expected;
};

class LightingNewBracketTest : public ::testing::TestWithParam<BracketCase> {};

TEST_P(LightingNewBracketTest, BlendsBetweenTheKeysAroundTheQuery) {
  const BracketCase& c = GetParam();
  LightingNewTable table;
  // The upper entry goes in first, so a right answer also depends on Insert putting the two in
  // order.
  table.Insert(c.upper);
  table.Insert(c.lower);
  const std::optional<LightingNewEntry> e = table.Lookup(c.height, c.overcast, c.sunSin);
  ASSERT_TRUE(e.has_value());
  EXPECT_NEAR(e->swBrightness, c.expected, 1e-5f) << c.name;
  EXPECT_NEAR(e->diffuse.g, c.expected, 1e-5f) << c.name;
}

// The weight is the query's share of the distance between the keys: overcast 0.75 between values 0
// and 4 gives 3, and height 0.25 between 2 and 3 gives 2.25. Queries outside the keys are held at
// the nearer entry, 5 for height -50 and 6 for 500. A sun that is not a number ends at the upper
// entry, 6, with no blending, so the result stays a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightingNewBracketTest,
    ::testing::Values(
        // The key is the sine: sin 15 / sin 30 = 0.5176 of the way.
        BracketCase{"sun15", EntryAt(0, 0, 0, 0), EntryAt(0, 0, SinDegrees(30), 1), 0, 0, SinDegrees(15), 0.517638f},
        // 0.00005 above the lower height is below the snap: exactly the lower.
        BracketCase{"heightSnap", EntryAt(0, 0, 0, 2), EntryAt(1, 0, 0, 3), 0.00005f, 0, 0, 2},
        BracketCase{"heightNearTop", EntryAt(0, 0, 0, 2), EntryAt(1, 0, 0, 3), 0.99995f, 0, 0, 3},
        BracketCase{"heightMiddle", EntryAt(0, 0, 0, 2), EntryAt(1, 0, 0, 3), 0.25f, 0, 0, 2.25f},
        BracketCase{"overcast", EntryAt(0, 0, 0, 0), EntryAt(0, 1, 0, 4), 0, 0.75f, 0, 3},
        BracketCase{"belowAll", EntryAt(0, 0, 0, 5), EntryAt(10, 0, 0, 6), -50, 0, 0, 5},
        BracketCase{"aboveAll", EntryAt(0, 0, 0, 5), EntryAt(10, 0, 0, 6), 500, 0, 0, 6},
        BracketCase{"sunNaN", EntryAt(0, 0, 0, 5), EntryAt(0, 0, 0.5f, 6), 0, 0, NAN, 6}),
    [](const ::testing::TestParamInfo<BracketCase>& info) { return std::string(info.param.name); });

TEST(LightingNewEntryTest, ConversionBlendsCloudValuesAndTakesTheBrighterSunColour) {
  LightingNewEntry e;
  e.diffuse = Color(0.2f, 0.8f, 0.4f, 1);
  e.diffuseCloud = Color(1, 0, 0, 1);
  e.ambient = Color(0, 0, 0, 1);
  e.ambientCloud = Color(1, 1, 1, 1);
  e.skyAroundSun = Color(0.5f, 0.1f, 0.6f, 1);
  e.desiredLuminanceCoef = 2;
  e.desiredLuminanceCoefCloud = 4;
  e.sky = Color(0.3f, 0.3f, 0.3f, 1);
  // A quarter of the cloudy value goes into each blended member: the red diffuse is 0.2 x 0.75 + 1
  // x 0.25 = 0.4, and the luminance coefficient is 2 x 0.75 + 4 x 0.25 = 2.5.
  const LightingResult r = e.Convert(0.25f);
  EXPECT_NEAR(r.diffuse.r, 0.4f, 1e-6f);
  EXPECT_NEAR(r.diffuse.g, 0.6f, 1e-6f);
  EXPECT_NEAR(r.ambient.b, 0.25f, 1e-6f);
  EXPECT_NEAR(r.desiredLuminanceCoef, 2.5f, 1e-6f);
  // The clear diffuse, not the cloudy blend, against the sky round the sun.
  EXPECT_EQ(r.sunColor, Color(0.5f, 0.8f, 0.6f, 1));
  // The sky has no cloudy partner in this conversion and passes through as it is.
  EXPECT_EQ(r.sky, e.sky);
}

// An old-table element: angle, ambient + diffuse, ambient, their cloudy
// pair, sky, sky around the sun, sunOrMoon.
std::string OldElement(const char* name, int angle, float diffuse, float skyAroundSun) {
  // The ambient is 0 in this element, so the sum of ambient and diffuse is the diffuse itself. The
  // cloudy sum is 1, so at full cloudiness the diffuse reads 1 whatever was passed in.
  const std::string d = std::to_string(diffuse);
  const std::string s = std::to_string(skyAroundSun);
  return std::string(name) + "[] = {" + std::to_string(angle) + ", {" + d + "," + d + "," + d +
         "}, {0,0,0}, {1,1,1}, {0,0,0}, {0.1,0.1,0.1}, {" + s + "," + s + "," + s + "}, 1};";
}

// The expected red channels of the diffuse and the sun colour for one sun angle. The tolerance is
// widened where the angle falls just beside an element and not on it.
struct OldCase {
  const char* name;
  float sunDegrees;
  float diffuse;
  float sunColor;
  float tolerance = 1e-6f;
};

// WeatherConfigTest is already a test fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class OldLightingTest : public WeatherConfigTest, public ::testing::WithParamInterface<OldCase> {};

TEST_P(OldLightingTest, TheSunBracketsTheClassesElements) {
  const OldCase& c = GetParam();
  // Three elements at -10, 10 and 30 degrees. The sky round the sun is brighter than the diffuse
  // in the outer two and darker in the middle one, which makes it visible in the result whether
  // the maximum was taken.
  const std::string members = "class Lighting { class C { overcast = 0; " + OldElement("a", -10, 0.1f, 0.9f) +
                              OldElement("b", 10, 0.3f, 0.2f) + OldElement("c", 30, 0.5f, 0.8f) + "}; };";
  const WeatherTables& tables = Load(members).Tables();
  const LightingResult r = LookupOldLighting(tables.lighting, 0, SinDegrees(c.sunDegrees), 0);
  EXPECT_NEAR(r.diffuse.r, c.diffuse, c.tolerance) << c.name;
  EXPECT_NEAR(r.sunColor.r, c.sunColor, c.tolerance) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OldLightingTest,
    ::testing::Values(
        // Below the first element at -10 degrees: the first, its diffuse alone.
        OldCase{"belowFirst", -60, 0.1f, 0.1f}, OldCase{"atFirst", -10, 0.1f, 0.1f},
        // Exactly an interior element: its values, with the sky round the sun.
        OldCase{"interior", 10, 0.3f, 0.3f},
        // Just below the last element the maximum with skyAroundSun; at it
        // and beyond, the diffuse alone: the sun colour jumps.
        OldCase{"nearLast", 29.99f, 0.5f, 0.8f, 1e-3f}, OldCase{"atLast", 30, 0.5f, 0.5f},
        OldCase{"beyondLast", 80, 0.5f, 0.5f}),
    [](const ::testing::TestParamInfo<OldCase>& info) { return std::string(info.param.name); });

TEST_F(WeatherConfigTest, OldTableBlendsClassesByOvercastAndAnEmptyClassAnswersWhite) {
  const std::string members = "class Lighting { class C0 { overcast = 0; " + OldElement("a", 0, 0.2f, 0) +
                              "}; class C1 { overcast = 1; " + OldElement("a", 0, 0.6f, 0) +
                              "}; class Empty { overcast = 2; }; };";
  const WeatherTables& tables = Load(members).Tables();
  // A quarter of the way from 0.2 to 0.6 is 0.3. An overcast of -1 lies below the first class and
  // is answered by that class alone.
  EXPECT_NEAR(LookupOldLighting(tables.lighting, 0.25f, 0, 0).diffuse.r, 0.3f, 1e-5f);
  EXPECT_NEAR(LookupOldLighting(tables.lighting, -1, 0, 0).diffuse.r, 0.2f, 1e-5f);
  // Between the last real class and the empty one: halfway to white.
  EXPECT_NEAR(LookupOldLighting(tables.lighting, 1.5f, 0, 0).diffuse.r, 0.8f, 1e-5f);
  // Beyond the last class, at overcast 2, that class answers alone. It has no elements, so the
  // default result comes back: white, with the coefficients at 1.
  const LightingResult white = LookupOldLighting(tables.lighting, 5, 0, 0);
  EXPECT_EQ(white.diffuse, Color(1, 1, 1, 1));
  EXPECT_EQ(white.sunOrMoon, 1);
  EXPECT_EQ(white.desiredLuminanceCoef, 1);
  EXPECT_EQ(white.luminanceRectCoef, 1);
}

// The Landscape's queries over a loaded weather.
class LandscapeLightingTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
  }
  // Parses a complete weather class around the given members and installs it. The plain keys and
  // the one Overcast class are there so that the members can be just the lighting under test. The
  // local Ref ends with the method, so the returned reference is good as long as the landscape
  // keeps its own.
  SimulatedWeather& Install(const std::string& members) {
    const std::string text = "class Weather {" + std::string(weather_test::kPlainKeys) +
                             // lightingOvercast 0.5 whatever the sky's overcast.
                             "class Overcast { class W { overcast = 0; sky = \"\"; skyR = \"\"; horizon = \"\"; "
                             "alpha = 0.5; bright = 0.5; speed = 0.5; through = 0.5; cloudDiffuse = 0.5; "
                             "waves = 0; lightingOvercast = 0.5; }; };" +
                             members + "};";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(file_.ParseStream(in), LSOK) << text;
    Ref<SimulatedWeather> weather(new SimulatedWeather);
    weather->LoadConfig(*file_.GetEntry("Weather"));
    landscape_->InstallWeather(weather);
    return *weather;
  }

  // A member and not a local, so the parsed config lives as long as the test body that uses the
  // weather.
  ParamFile file_;
  Landscape* landscape_ = nullptr;
};

TEST_F(LandscapeLightingTest, NewTableIsReadAtTheCamerasHeightAndTheLightingOvercast) {
  // Low0 and Low1 share the height 0 and differ in overcast, so the weather's 0.5 must land
  // halfway between them. High has values that neither of them has, so a query that reads the
  // wrong height shows up at once.
  Install(R"(class LightingNew {
      class Low0 { height = 0; overcast = 0; diffuse[] = {0.2, 0.2, 0.2}; swBrightness = 0; sky[] = {0, 0, 0};
                   desiredLuminanceCoef = 2; };
      class Low1 { height = 0; overcast = 1; diffuse[] = {0.4, 0.4, 0.4}; swBrightness = 1; sky[] = {1, 1, 1};
                   desiredLuminanceCoef = 4; };
      class High { height = 100; overcast = 0; diffuse[] = {1, 1, 1}; sunOrMoon = 0.25; sky[] = {0.5, 0.5, 0.5}; };
    };)");
  ASSERT_TRUE(landscape_->UseLightingNew());
  LightingResult result;
  ASSERT_TRUE(landscape_->GetLightingNew(result, 0, 0, 0));
  // Halfway between swBrightness 0 and 1 at the height 0.
  EXPECT_NEAR(result.swBrightness, 0.5f, 1e-6f);
  // Without a camera, or with one never placed, at the sea's height.
  for (const std::optional<Vector3>& camera :
       {std::optional<Vector3>(), std::optional<Vector3>(Vector3(0, -2e30f, 0)),
        std::optional<Vector3>(Vector3(-1e31f, 100, 0))}) {
    // The third camera has a usable y of 100 but an x far out of range. Were that x ignored, its
    // height would draw the answer towards High and the diffuse would not be 0.3.
    Color ambient, diffuse, sunColor;
    EXPECT_NEAR(landscape_->GetMainLightColors(ambient, diffuse, sunColor, 0, 0, camera), 1, 1e-6f);
    EXPECT_NEAR(diffuse.r, 0.3f, 1e-6f);
    Color sky, around;
    landscape_->GetSkyColors(sky, around, 0, camera);
    EXPECT_NEAR(sky.r, 0.5f, 1e-6f);
    float desired = 0, rect = 0;
    landscape_->GetLightingLuminance(0, 0, desired, rect, camera);
    // Halfway between the coefficients 2 and 4.
    EXPECT_NEAR(desired, 3, 1e-6f);
  }
  // The table's heights count from the sea, so the sea level is added to reach the key 100. High
  // is the one entry at that height and answers alone, whatever the overcast.
  Color ambient, diffuse, sunColor;
  const float sunOrMoon =
      landscape_->GetMainLightColors(ambient, diffuse, sunColor, 0, 0, Vector3(0, 100 + landscape_->GetSeaLevel(), 0));
  EXPECT_EQ(sunOrMoon, 0.25f);
  EXPECT_EQ(diffuse, Color(1, 1, 1, 1));
}

TEST_F(LandscapeLightingTest, WithoutANewTableTheOldOneAnswers) {
  Install("class Lighting { class C { overcast = 0; " + OldElement("a", 0, 0.25f, 0) + "}; };");
  EXPECT_FALSE(landscape_->UseLightingNew());
  LightingResult result;
  // The query for the new table reports failure, while GetMainLightColors falls back to the old
  // table by itself.
  EXPECT_FALSE(landscape_->GetLightingNew(result, 0, 0, 0));
  Color ambient, diffuse, sunColor;
  // The class has one element, so the sun argument of 0.5 makes no difference; the argument after
  // it is the share of the cloudy values.
  landscape_->GetMainLightColors(ambient, diffuse, sunColor, 0.5f, 0, std::nullopt);
  EXPECT_NEAR(diffuse.r, 0.25f, 1e-6f);
  // The cloudy diffuse of the element is 1.
  landscape_->GetMainLightColors(ambient, diffuse, sunColor, 0.5f, 1, std::nullopt);
  EXPECT_NEAR(diffuse.r, 1, 1e-6f);
}

}  // namespace
}  // namespace lighting_table_test
