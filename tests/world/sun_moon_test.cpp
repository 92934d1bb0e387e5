// The sun and moon of the game date: where their light comes from, the
// main light, the night factors, the moon's phase and colours, and the
// server's scene that keeps them for the World.

#include "world/sun_moon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/lights/light_point.h"
#include "entities/lights/scene_lights.h"
#include "landscape/landscape.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/weather/weather_config_fixture.h"
#include "tests/world/global_config_text.h"
#include "weather/simulated_weather.h"
#include "weather/thunderbolt_light.h"
#include "world/game_globals.h"

namespace {

using vorn::test::GlobalConfigText;

// Radians, equal to -40 degrees. With this sign a year fraction of 0.5 is midsummer, as the first
// test shows.
constexpr float kLatitude = -0.69813174f;
constexpr float kDegree = 3.14159265f / 180.0f;

// The time of day in [from, to] at which the value crosses zero.
float Crossing(float from, float to, const std::function<float(float)>& value) {
  // Bisection: the half whose ends differ in sign is kept, so the range should hold a single
  // crossing. Sixty halvings go past float precision. The functions passed in here recalculate the
  // SunMoon they probe, which leaves it at some probed time, so callers calculate again at the
  // returned one.
  for (int i = 0; i < 60; ++i) {
    const float middle = 0.5f * (from + to);
    if ((value(from) < 0.0f) == (value(middle) < 0.0f)) {
      from = middle;
    } else {
      to = middle;
    }
  }
  return 0.5f * (from + to);
}

TEST(SunMoonTest, TheSunIsHighAtMiddayInMidsummerAndBelowTheHorizonAtMidnight) {
  SunMoon state;
  state.CalculateDirections(kLatitude, 2000, 0.5f, 0.5f);
  // The direction runs from the sun to the ground, so a negative y means the sun is up: 0.954 is
  // the sine of about 72.6 degrees.
  EXPECT_NEAR(state.SunDirection().y, -0.954f, 0.005f);
  EXPECT_NEAR(state.SunDirection().Size(), 1.0f, 1e-5f);
  state.CalculateDirections(kLatitude, 2000, 0.5f, 0.0f);
  // Positive y puts the sun below the horizon, here by about 27 degrees, deep enough for both
  // night factors to be full.
  EXPECT_NEAR(state.SunDirection().y, 0.461f, 0.005f);
  EXPECT_FLOAT_EQ(state.NightFactor(), 1.0f);
  EXPECT_FLOAT_EQ(state.DeepNightFactor(), 1.0f);
}

// The main light's y is capped at -0.2 and the vector made a unit again,
// which leaves a light along the horizon at -0.2 / sqrt(1.04).
TEST(SunMoonTest, TheMainLightNeverComesFromNearerTheHorizonThanTheCap) {
  SunMoon state;
  for (int hour = 0; hour < 24; ++hour) {
    state.CalculateDirections(kLatitude, 2010, 0.25f, static_cast<float>(hour) / 24.0f);
    // Worked through: a horizontal part of length 1 with y at -0.2 has length sqrt(1.04), so y
    // ends at about -0.196. A shorter horizontal part gives a steeper light, which is why this is
    // an upper bound.
    EXPECT_LE(state.MainLightDirection().y, -0.2f / std::sqrt(1.04f) + 1e-5f) << hour;
    EXPECT_NEAR(state.MainLightDirection().Size(), 1.0f, 1e-5f) << hour;
    // Without a lighting entry the sun stays the main light, night or day.
    if (state.SunDirection().y <= -0.2f) {
      EXPECT_EQ(state.MainLightDirection(), state.SunDirection()) << hour;
    }
  }
}

TEST(SunMoonTest, NightFallsAsTheSunSinksToTheHorizonAndDeepensBelowIt) {
  SunMoon state;
  // Builds a function that is positive while the sun stands higher than the given sine and
  // negative once it is lower, as Crossing needs.
  const auto sunHeightMinus = [&state](float sine) {
    return [&state, sine](float timeOfDay) {
      state.CalculateDirections(kLatitude, 2000, 0.5f, timeOfDay);
      return -state.SunDirection().y - sine;
    };
  };
  // In the evening the sun goes down between 18:00 and midnight.
  const float sunset = Crossing(0.5f, 1.0f, sunHeightMinus(0.0f));
  // At the horizon the first factor has just reached 1 and the second is about to leave 0, so the
  // two ramps meet without overlapping.
  state.CalculateDirections(kLatitude, 2000, 0.5f, sunset);
  EXPECT_NEAR(state.NightFactor(), 1.0f, 1e-3f);
  EXPECT_NEAR(state.DeepNightFactor(), 0.0f, 1e-3f);
  // Without a config the night ramp starts with the sun five degrees up.
  const float fiveUp = Crossing(0.5f, 1.0f, sunHeightMinus(std::sin(5.0f * kDegree)));
  state.CalculateDirections(kLatitude, 2000, 0.5f, fiveUp);
  EXPECT_NEAR(state.NightFactor(), 0.0f, 1e-3f);
  const float tenDown = Crossing(0.5f, 1.0f, sunHeightMinus(-std::sin(10.0f * kDegree)));
  // A hundredth of a day is 14.4 minutes: just before ten degrees down the second factor is still
  // rising, and just after it is held at 1.
  state.CalculateDirections(kLatitude, 2000, 0.5f, tenDown - 0.01f);
  EXPECT_GT(state.DeepNightFactor(), 0.5f);
  EXPECT_LT(state.DeepNightFactor(), 1.0f);
  state.CalculateDirections(kLatitude, 2000, 0.5f, tenDown + 0.01f);
  EXPECT_FLOAT_EQ(state.DeepNightFactor(), 1.0f);
}

TEST(SunMoonTest, TheFullMoonShowsItsFullAlphaAndTheNewMoonNone) {
  SunMoon state;
  // Over a month of hours, the moments the moon stands most and least
  // opposite the sun.
  float fullAt = 0.0f;
  float newAt = 0.0f;
  float most = -2.0f;
  float least = 2.0f;
  // Thirty days are longer than one cycle of moon phases, so the hourly samples pass near both a
  // full and a new moon.
  for (int hour = 0; hour < 30 * 24; ++hour) {
    const float yearFraction = 0.3f + static_cast<float>(hour) / (365.0f * 24.0f);
    state.CalculateDirections(kLatitude, 2005, yearFraction, std::fmod(static_cast<float>(hour) / 24.0f, 1.0f));
    // Both directions point away from their body, so the negated dot product is near 1 when the
    // moon faces the sun and near -1 when they stand together. The moon's vector is normalized
    // first so that its length does not count.
    const float opposite = -state.MoonDirection().Normalized().Dot(state.SunDirection());
    if (opposite > most) most = opposite, fullAt = static_cast<float>(hour);
    if (opposite < least) least = opposite, newAt = static_cast<float>(hour);
  }
  // Makes sure the search really found both moments before the phases and alphas are judged.
  ASSERT_GT(most, 0.99f);
  ASSERT_LT(least, -0.95f);
  state.CalculateDirections(kLatitude, 2005, 0.3f + fullAt / (365.0f * 24.0f), std::fmod(fullAt / 24.0f, 1.0f));
  EXPECT_NEAR(state.MoonPhase(), 0.5f, 0.03f);
  EXPECT_NEAR(state.MoonColor().a, 0.7f, 1e-3f);
  EXPECT_NEAR(state.MoonHaloColor().a, 0.05f, 1e-3f);
  state.CalculateDirections(kLatitude, 2005, 0.3f + newAt / (365.0f * 24.0f), std::fmod(newAt / 24.0f, 1.0f));
  EXPECT_NEAR(state.MoonPhase(), 1.0f, 0.06f);
  EXPECT_NEAR(state.MoonColor().a, 0.0f, 0.05f);
  EXPECT_NEAR(state.MoonHaloColor().a, 0.0f, 0.002f);
}

TEST(SunMoonTest, AtNightTheLightingEntryHandsTheMainLightToTheMoon) {
  SunMoon state;
  state.CalculateDirections(kLatitude, 2000, 0.5f, 0.0f);
  // Read before the lighting is set, because the expected diffuse and ambient colours are scaled
  // by it.
  const float moon = state.MoonIntensity();
  state.SetLighting(Color(0.2f, 0.2f, 0.2f, 1.0f), Color(1.0f, 0.5f, 0.25f, 1.0f), Color(1, 1, 1, 0.5f), 0.0f);
  EXPECT_EQ(state.MainLightSource(), state.MoonDirection());
  // With a last argument of 0 the moon is the main light and its intensity scales the diffuse
  // colour; with 1, further down, the sun takes over and the colours stay as given.
  EXPECT_FLOAT_EQ(state.DiffuseColor().g, 0.5f * moon);
  // Ambient light at night: twice as bright as given without a moon, as
  // given under a full one.
  EXPECT_FLOAT_EQ(state.AmbientColor().r, 0.2f * (2.0f - moon));
  // The red value is above 1, so it is not clamped; the alpha is that of the third colour passed
  // in.
  EXPECT_FLOAT_EQ(state.ReflectionBright().r, 1.2f);
  EXPECT_FLOAT_EQ(state.ReflectionBright().a, 0.5f);
  state.SetLighting(Color(0.2f, 0.2f, 0.2f, 1.0f), Color(1.0f, 0.5f, 0.25f, 1.0f), Color(1, 1, 1, 1), 1.0f);
  EXPECT_EQ(state.MainLightSource(), state.SunDirection());
  EXPECT_FLOAT_EQ(state.DiffuseColor().g, 0.5f);
  EXPECT_FLOAT_EQ(state.AmbientColor().r, 0.2f);
}

TEST(SunMoonTest, TheLightingClassSetsColoursAndAnglesAndABadColourIsWhite) {
  const GlobalConfigText config(R"(class Lighting {
    groundReflection[] = {0.1, 0.2};
    moonObjectColorFull[] = {0.5, 0.5, 0.5};
    moonHaloObjectColorFull[] = {0.9, 0.9, 1.0, 0.05};
    moonsetObjectColor[] = {0.9, 0.75, 0.4, 1.0};
    moonsetHaloObjectColor[] = {0.9, 0.5, 0.2, 1.0};
    sunSunset = 20; endSunset = 10; nightAngle = 30; };)");
  SunMoon state;
  // Loaded before any directions are calculated, since the night angle shapes the night factor.
  state.LoadConfig(*GlobalConfig().FindEntry("Lighting"));
  // Two numbers do not make a colour, so the entry is replaced by opaque white and not filled up
  // from its parts.
  EXPECT_EQ(state.GroundReflection(), Color(1, 1, 1, 1));
  // A night angle of 30 degrees: at 20 degrees up it is already a third
  // dark.
  const auto elevationMinus = [&state](float degrees) {
    return [&state, degrees](float timeOfDay) {
      state.CalculateDirections(kLatitude, 2000, 0.5f, timeOfDay);
      return -state.SunDirection().y - std::sin(degrees * kDegree);
    };
  };
  state.CalculateDirections(kLatitude, 2000, 0.5f, Crossing(0.5f, 1.0f, elevationMinus(20.0f)));
  // In numbers: 1 - 0.342 / 0.5 is about 0.316.
  EXPECT_NEAR(state.NightFactor(), 1.0f - std::sin(20.0f * kDegree) / std::sin(30.0f * kDegree), 1e-3f);
}

TEST(SunMoonTest, PreparedColoursFollowTheScenesFactorsAndLitColoursAddTheAmbient) {
  SunMoon state;
  state.CalculateDirections(kLatitude, 2000, 0.5f, 0.5f);
  EXPECT_EQ(state.SunDirectionCopy(), state.SunDirection());
  state.SetLighting(Color(0.2f, 0.2f, 0.2f, 1), Color(0.5f, 0.25f, 1, 1), Color(1, 1, 1, 1), 1);
  // The first factor scales the ambient light, the second adds a share of the diffuse to it, the
  // third scales the diffuse, and the last argument scales the results.
  state.PrepareColors(SceneLightFactors{2, 0.5f, 3}, 0.5f);
  // In numbers: (0.4 + 0.25) * 0.5 = 0.325.
  EXPECT_NEAR(state.PreparedAmbient().r, (2 * 0.2f + 0.5f * 0.5f) * 0.5f, 1e-6f);
  EXPECT_NEAR(state.PreparedDiffuse().g, 0.25f * 1.5f, 1e-6f);
  // Twice the prepared diffuse plus the prepared ambient: 3 + 0.45 = 3.45 in blue.
  EXPECT_NEAR(state.LitColor(2).b, 2 * 1.5f + (2 * 0.2f + 0.5f) * 0.5f, 1e-6f);
  // The raw form leaves out the scene's factors and the scale: 2 * 0.5 + 0.2 = 1.2.
  EXPECT_NEAR(state.LitColorRaw(2).r, 2 * 0.5f + 0.2f, 1e-6f);
}

TEST(SunMoonTest, EyeAccommodationStaysWithinItsRange) {
  SunMoon state;
  state.CalculateDirections(kLatitude, 2000, 0.5f, 0.5f);
  // Both starts lie outside the allowed range, so the first sample replaces them.
  float least = 10, most = 0;
  for (const float light : {0.0f, 0.001f, 1.0f, 1000.0f}) {
    state.SetLighting(Color(light, light, light, 1), Color(light, light, light, 1), Color(1, 1, 1, 1), 1);
    for (const Vector3& view : {Vector3(0, 1, 0), Vector3(0, -1, 0), -state.SunDirection(), Vector3(1, 0, 0)}) {
      for (const float sky : {0.0f, 1.0f, 1e6f}) {
        for (const SunMoon::SunVisibility sun : {SunMoon::SunVisibility{1, 1}, SunMoon::SunVisibility{0.3f, 1},
                                                 SunMoon::SunVisibility{1, 0}}) {
          const float a = state.EyeAccommodation(view, 1, Color(sky, sky, sky, 1), sun);
          EXPECT_GE(a, 0.0002f);
          EXPECT_LE(a, 4.0f);
          least = std::min(least, a);
          most = std::max(most, a);
        }
      }
    }
  }
  // A black scene opens the eye fully, a blinding one closes it.
  EXPECT_EQ(most, 4.0f);
  // Exact equality is meant: the extreme inputs must land on the limits themselves, not merely
  // near them.
  EXPECT_EQ(least, 0.0002f);
}

}  // namespace
