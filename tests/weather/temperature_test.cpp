/*
 * Checks the yearly temperature curves and the air and surface temperatures that the simulated
 * weather derives from them. The fixture gives the weather flat curves and sets the clock and
 * overcast, so each expected value can be worked out by hand. Reading a temperature also refreshes
 * the day factor, which the tests read afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/weather/weather_config_fixture.h"
#include "weather/simulated_weather.h"
#include "weather/temperature_curve.h"

namespace weather_test {
namespace {

TEST(TemperatureCurveTest, BlendsCyclicallyBetweenThePartsMiddles) {
  const TemperatureCurve twelve({0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24});
  // The middle of the second month is its value; halfway to the third, half.
  EXPECT_NEAR(twelve.Evaluate(1.5f / 12), 12, 1e-4);
  // 2 / 12 is the border between the second and third months, so both count half: (12 + 0) / 2 =
  // 6.
  EXPECT_NEAR(twelve.Evaluate(2.0f / 12), 6, 1e-4);
  // Before the first month's middle the last and the first blend.
  EXPECT_NEAR(twelve.Evaluate(0), 12, 1e-4);
  // The tolerance is wider because this point is not quite the year's end: the blend is about
  // 12.003, which 1e-4 would reject.
  EXPECT_NEAR(twelve.Evaluate(0.99999f), 12, 1e-2);
  // Thirteen values cycle over thirteen parts.
  const TemperatureCurve thirteen({13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_NEAR(thirteen.Evaluate(0.5f / 13), 13, 1e-4);
  // The start of the cycle lies midway between the last part's 0 and the first part's 13.
  EXPECT_NEAR(thirteen.Evaluate(0), 6.5f, 1e-4);
  EXPECT_NEAR(thirteen.Evaluate(1.5f / 13), 0, 1e-4);
  EXPECT_FLOAT_EQ(TemperatureCurve().Evaluate(0.3f), 0);
}

class TemperatureTest : public ::testing::Test {
 protected:
  // Twelve equal values make each curve flat, so the time of year has no influence. The surface
  // deltas are fixed at 10 and 4, and the surface cases below rely on them.
  SimulatedWeather& Weather(float dayMax, float dayMin, float nightMax, float nightMin, float factor) {
    TemperatureSettings& t = weather_->MutableTemperature();
    t.dayMax = TemperatureCurve(std::vector<float>(12, dayMax));
    t.dayMin = TemperatureCurve(std::vector<float>(12, dayMin));
    t.nightMax = TemperatureCurve(std::vector<float>(12, nightMax));
    t.nightMin = TemperatureCurve(std::vector<float>(12, nightMin));
    t.overcastFactor = factor;
    t.blackSurfaceDelta = 10;
    t.whiteSurfaceDelta = 4;
    return *weather_;
  }
  // With both other arguments zero the new overcast is in effect at once, so the tests can read
  // temperatures without advancing the weather.
  void Overcast(float value) { weather_->SetOvercast(value, 0, 0); }

  // The tests move time by writing to this clock; the weather picks it up without being handed it.
  ClockWorld clock_;
  Ref<SimulatedWeather> weather_{new SimulatedWeather};
};

TEST_F(TemperatureTest, ConstantCurvesGiveTheirValueAtEveryTimeAndOvercast) {
  SimulatedWeather& weather = Weather(7, 7, 7, 7, 1);
  for (const float overcast : {0.0f, 0.4f, 1.0f}) {
    Overcast(overcast);
    for (const float day : {0.0f, 0.3f, 0.5f, 0.9f}) {
      clock_.day = day;
      clock_.year = day;
      EXPECT_NEAR(weather.GetTemperature(0)[0], 7, 1e-5) << overcast << " " << day;
    }
  }
}

TEST_F(TemperatureTest, WithoutTheOvercastFactorTheAirIsTheMeanOfTheBlends) {
  SimulatedWeather& weather = Weather(30, 20, 10, 0, 0);
  clock_.day = 0.25f;  // 6:00: g = 0.5
  // At g = 0.5 the maxima blend to (30 + 10) / 2 = 20 and the minima to (20 + 0) / 2 = 10, so the
  // air is 15 under either sky. The returned value still follows the overcast, though the factor
  // is zero.
  for (const float overcast : {0.0f, 1.0f}) {
    Overcast(overcast);
    std::array<float, 3> out{};
    EXPECT_FLOAT_EQ(weather.Temperatures(0, out), 1 - overcast);
    EXPECT_NEAR(out[0], (20.0f + 10.0f) / 2, 1e-4);
    EXPECT_NEAR(weather.DayFactor(), 0.5f, 1e-6);
  }
}

TEST_F(TemperatureTest, AtNoonUnderAClearSkyTheAirReachesTheDayMaximum) {
  SimulatedWeather& weather = Weather(30, 20, 10, 0, 1);
  Overcast(0);
  clock_.day = 0.5f;
  // At noon the night curves drop out. A clear sky with the full factor takes the maximum of 30
  // and not the mean of 25.
  EXPECT_NEAR(weather.GetTemperature(0)[0], 30, 1e-4);
  EXPECT_NEAR(weather.DayFactor(), 1, 1e-6);
  // Half a day on is midnight.
  weather.GetTemperature(0.5f);
  // The day factor belongs to the last time evaluated, so the call before this one is needed
  // although its result is dropped.
  EXPECT_NEAR(weather.DayFactor(), 0, 1e-6);
}

// The surfaces at a time of day and overcast.
struct SurfaceCase {
  const char* name;
  float day;
  float overcast;
  float blackAboveAir;
  float whiteAboveAir;
};

class SurfaceTest : public TemperatureTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SurfaceTest, TheDeltasApplyOnlyBetweenSixAndEighteen) {
  const SurfaceCase& c = GetParam();
  SimulatedWeather& weather = Weather(30, 20, 10, 0, 0.5f);
  Overcast(c.overcast);
  clock_.day = c.day;
  const std::array<float, 3> t = weather.GetTemperature(0);
  EXPECT_NEAR(t[1] - t[0], c.blackAboveAir, 1e-4);
  EXPECT_NEAR(t[2] - t[0], c.whiteAboveAir, 1e-4);
}

// The generator turns the case names into test names, so they must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Times, SurfaceTest,
                         ::testing::Values(SurfaceCase{"Midnight", 0, 0, 0, 0}, SurfaceCase{"AtSix", 0.25f, 0, 0, 0},
                                           SurfaceCase{"Morning", 0.3f, 0, 10, 4},
                                           SurfaceCase{"NoonHalfOvercast", 0.5f, 0.5f, 5, 2},
                                           SurfaceCase{"NoonOvercast", 0.5f, 1, 0, 0},
                                           SurfaceCase{"Evening", 0.74f, 0, 10, 4},
                                           SurfaceCase{"AtEighteen", 0.75f, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace weather_test
