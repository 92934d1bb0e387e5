/*
 * Steps a SimulatedWeather by hand and checks its controls, the draws and publications counted by
 * a ScriptedAuthority, and the fog that reaches an installed landscape world. A test pins the
 * situation through Steer or the weather's setters, calls Simulate with a time in seconds, then
 * reads Controls. A nextWeatherChange of 1e9 puts the forecast out of reach, so that the draws and
 * values seen belong to the part under test. The noise function and the factory are tested without
 * the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/random/random_generator.h"
#include "landscape/landscape_world.h"
#include "weather/gradient_noise.h"
#include "weather/simulated_weather.h"
#include "tests/weather/scripted_authority.h"
#include "weather/weather_authority.h"

namespace weather_test {
namespace {

// A World that records the scene fog it is given.
class FogWorld final : public LandscapeWorld {
 public:
  // Installing hands back the world that was there before, and the destructor reinstalls it.
  // Nested worlds must therefore be destroyed in the reverse order of their making.
  FogWorld() : previous_(InstallLandscapeWorld(this)) {}
  ~FogWorld() override { InstallLandscapeWorld(previous_); }
  FogWorld(const FogWorld&) = delete;
  FogWorld& operator=(const FogWorld&) = delete;
  float BaseVisibility() const override { return visibility; }
  void SetSceneFog(float distance, float seen) const override { fog = distance; }

  float visibility = 1600;
  // Mutable because SetSceneFog is const. The start of -1 matches no expected distance, so a step
  // that sets no fog fails the test.
  mutable float fog = -1;

 private:
  LandscapeWorld* previous_;
};

class WeatherSimulationTest : public ::testing::Test {
 protected:
  // Writes straight into the weather's own controls, past the setters and the planning and marking
  // of changes they do. Rates and times of change have to be set by the test as well.
  WeatherControls& Steer() { return const_cast<WeatherControls&>(weather_->Controls()); }
  const WeatherControls& Controls() const { return weather_->Controls(); }

  // The order of these members matters: the world is installed and the authority built before the
  // weather is made, and both outlive the fixture's reference to it.
  FogWorld world_;
  ScriptedAuthority authority_;
  Ref<SimulatedWeather> weather_{new SimulatedWeather(authority_)};
};

TEST_F(WeatherSimulationTest, StartsFromTheTableOfInitialValues) {
  const WeatherControls& c = Controls();
  EXPECT_FLOAT_EQ(c.overcast.current, 0.3f);
  EXPECT_FLOAT_EQ(c.overcast.target, 0.3f);
  EXPECT_FLOAT_EQ(c.overcast.rate, 1.0f / 3600);
  EXPECT_FLOAT_EQ(c.fog.rate, 1.0f / 3600);
  EXPECT_FLOAT_EQ(c.rain.rate, 1.0f);
  EXPECT_FLOAT_EQ(c.stormDensity, 0.8f);
  EXPECT_FLOAT_EQ(c.stormTime, 60);
  EXPECT_FLOAT_EQ(c.windMaxSpeed, 10);
  EXPECT_FLOAT_EQ(c.wind.x, 1);
  // -1 lies outside the overcast's range of 0 to 1, so it cannot be mistaken for an overcast that
  // was applied.
  EXPECT_FLOAT_EQ(weather_->CloudOvercast(), -1);
  EXPECT_FLOAT_EQ(weather_->NextLightning(), c.weatherTime - 1);
  EXPECT_TRUE(weather_->IsPresent());
}

TEST_F(WeatherSimulationTest, TheServerDrawsAForecastWhenItIsDueInTheDrawOrder) {
  // Has to be seeded like the authority's generator. The draws are separate statements because
  // their order decides which value each one feeds: the duration, the overcast, then the fog.
  RandomGenerator replay(12345u, 0u);
  const float r1 = replay.RandomFloat();
  const float r2 = replay.RandomFloat();
  const float r3 = replay.RandomFloat();
  weather_->Simulate(1);
  // The time to the next forecast in seconds: a draw of 0.5 gives 10800 + 1200 = 12000.
  const float d = r1 * 6 * 3600 + 1200;
  const WeatherControls& c = Controls();
  EXPECT_FLOAT_EQ(c.nextWeatherChange, c.weatherTime + d);
  EXPECT_FLOAT_EQ(c.overcast.current, 0.3f);
  // The target moves by at most 0.5 from the current 0.3: a draw of 1 gives 0.8, while a draw of 0
  // gives -0.2 and is clamped to 0.
  EXPECT_FLOAT_EQ(c.overcast.target, std::clamp(0.3f + (2 * r2 - 1) * 0.5f, 0.0f, 1.0f));
  // The rate is signed and spread over the whole duration, so the overcast arrives just as the
  // next forecast falls due.
  EXPECT_FLOAT_EQ(c.overcast.rate, (c.overcast.target - 0.3f) / d);
  EXPECT_FLOAT_EQ(c.fog.target, std::clamp((2 * r3 - 1) * 0.2f, 0.0f, 1.0f));
  // The overcast is 0.3: no rain is drawn, so the three draws are all.
  EXPECT_EQ(authority_.draws, 3);
  EXPECT_EQ(authority_.forecasts, 1);
  EXPECT_FALSE(Controls().forecastChanged);
  // The same seed gives the same forecast.
  ScriptedAuthority again;
  Ref<SimulatedWeather> twin(new SimulatedWeather(again));
  twin->Simulate(1);
  EXPECT_FLOAT_EQ(twin->Controls().overcast.target, c.overcast.target);
}

TEST_F(WeatherSimulationTest, AProcessThatIsNotTheServerNeverDrawsNorPublishes) {
  authority_.server = false;
  weather_->SetOvercast(0.9f, 0, 0);
  Steer().overcast.rate = 0.01f;
  // 200 steps at 0.01 add up to 2, more than the whole range, so the clamp is reached from
  // whatever value the overcast starts at.
  for (int i = 0; i < 200; ++i) weather_->Simulate(1);
  EXPECT_EQ(authority_.draws, 0);
  EXPECT_TRUE(authority_.updatesNow.empty());
  // The mark stays set because publishing is what clears it, and that happens on the server.
  EXPECT_TRUE(Controls().updateNow);
  // The value kept moving at its last speed until clamped.
  EXPECT_FLOAT_EQ(Controls().overcast.current, 1);
}

// The rain at an overcast, after a number of steps.
struct RainCase {
  const char* name;
  float overcast;
  float startRain;
  float seconds;
  float rainAfter;
};

class RainTest : public WeatherSimulationTest, public ::testing::WithParamInterface<RainCase> {};

// The first step moves the rain at its old rate of 0 and then plans a fall to 0 over 30 seconds,
// so one step leaves the rain at 1. After 30.5 seconds the fall is complete and the next change
// has been planned again, which is why both lengths end with a change 30 seconds ahead.
TEST_P(RainTest, RainDiesWithinThirtySecondsAtOvercastUpToPointSix) {
  const RainCase& c = GetParam();
  Steer().overcast = WeatherComponent{c.overcast, c.overcast, 0};
  Steer().nextWeatherChange = 1e9f;
  Steer().rain = WeatherComponent{c.startRain, c.startRain, 0};
  // Two steps to the second: 30.5 seconds make 61 steps, so lengths should be multiples of a half.
  const int steps = static_cast<int>(c.seconds * 2);
  for (int i = 0; i < steps; ++i) weather_->Simulate(0.5f);
  EXPECT_NEAR(Controls().rain.current, c.rainAfter, 1e-3) << c.name;
  EXPECT_FLOAT_EQ(Controls().rain.target, 0);
  EXPECT_NEAR(Controls().nextRainChange, Controls().weatherTime + 30, 1e-3);
  EXPECT_EQ(authority_.draws, 0);
}

// An overcast of exactly 0.6 still belongs to the dry side of the limit.
INSTANTIATE_TEST_SUITE_P(Overcasts, RainTest,
                         ::testing::Values(RainCase{"AtPointSix", 0.6f, 1, 30.5f, 0},
                                           RainCase{"Clear", 0, 0.5f, 30.5f, 0},
                                           RainCase{"FirstStepOnly", 0.5f, 1, 0.5f, 1}),
                         [](const ::testing::TestParamInfo<RainCase>& info) { return std::string(info.param.name); });

TEST_F(WeatherSimulationTest, AbovePointSixTheServerDrawsARainChangeOfTwoDraws) {
  Steer().overcast = WeatherComponent{1, 1, 0};
  Steer().nextWeatherChange = 1e9f;
  weather_->Simulate(1);
  EXPECT_EQ(authority_.draws, 2);
  const float next = Controls().nextRainChange - Controls().weatherTime;
  EXPECT_GE(next, 32);
  EXPECT_LT(next, 992);
  EXPECT_GE(Controls().rain.target, 0);
  // The weather forecast is out of reach here, so this one publication comes from the rain change.
  EXPECT_EQ(authority_.forecasts, 1);
}

TEST_F(WeatherSimulationTest, SkippingTwoHoursIsOneStepWithAtMostOneForecastAndOneRainChange) {
  Steer().overcast = WeatherComponent{0.9f, 0.9f, 0};
  weather_->Simulate(7200);
  // Three draws for the forecast and two for the rain. The long step does not catch up on further
  // changes that would have fitted into the two hours, and both changes go out in one publication.
  EXPECT_EQ(authority_.draws, 5);
  EXPECT_FLOAT_EQ(Controls().weatherTime, 7200 + 0);
  // Fog moved by its speed for the whole step before the forecast.
  EXPECT_EQ(authority_.forecasts, 1);
}

TEST_F(WeatherSimulationTest, AnImmediateChangeIsPublishedOnTheNextServerStepWithItsType) {
  Steer().nextWeatherChange = 1e9f;
  weather_->SetOvercast(0.2f, 0, 100);
  weather_->SetFog(0.1f, 0, 0);
  weather_->Simulate(0.1f);
  // The two setters mark one bit each, and the step merges them into a single update with the mask
  // 3.
  EXPECT_EQ(authority_.updatesNow, (std::vector<int32_t>{3}));
  EXPECT_FALSE(Controls().updateNow);
  EXPECT_EQ(Controls().updateNowMask, 0);
  weather_->Simulate(0.1f);
  EXPECT_EQ(authority_.updatesNow.size(), 1u);
}

TEST_F(WeatherSimulationTest, ANextChangeOfHalfASecondPlansOneSecond) {
  weather_->SetOvercast(0.8f, 100, 0);
  // Half a second is raised to one, so the rate becomes (0.8 - 0.3) / 1 in place of the slower one
  // planned for 100 seconds.
  weather_->SetNextWeatherChange(0.5f);
  EXPECT_FLOAT_EQ(Controls().nextWeatherChange, Controls().weatherTime + 1);
  EXPECT_FLOAT_EQ(Controls().overcast.rate, 0.8f - 0.3f);
  // Without the minimum of one second, the rain's rate would be divided by zero.
  weather_->SetNextRainChange(0);
  EXPECT_FLOAT_EQ(Controls().nextRainChange, Controls().weatherTime + 1);
  EXPECT_TRUE(std::isfinite(Controls().rain.rate));
}

TEST_F(WeatherSimulationTest, EqualWindBoundsGiveAConstantSpeedWhileTheDirectionFollowsTheNoise) {
  Steer().nextWeatherChange = 1e9f;
  weather_->SetWindFnMax(1);
  weather_->SetWindFnMin(1);
  // The rest relies on both bounds being 1: the speed is then 1 x windMaxSpeed = 10, whatever the
  // noise returns.
  ASSERT_FLOAT_EQ(Controls().windFnMin, 1);
  std::vector<float> angles;
  for (int i = 0; i < 50; ++i) {
    weather_->Simulate(600);
    EXPECT_NEAR(Controls().wind.Size(), 10, 1e-3);
    EXPECT_FLOAT_EQ(Controls().wind.y, 0);
    angles.push_back(std::atan2(Controls().wind.z, Controls().wind.x));
  }
  EXPECT_NE(angles.front(), angles.back());
}

TEST(GradientNoiseTest, StaysInTheUnitRangeAndIsAHalfAtTheIntegers) {
  // Gradient noise is zero at its lattice points, which the mapping to 0..1 turns into 0.5.
  // Negative positions are covered too.
  for (int i = -300; i <= 300; ++i) EXPECT_FLOAT_EQ(GradientNoise1D(static_cast<float>(i)), 0.5f);
  for (float x = 0; x < 300; x += 0.013f) {
    const float n = GradientNoise1D(x);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 1);
  }
  // NaN needs its own answer, since converting it to an integer lattice position is undefined in
  // C++.
  EXPECT_FLOAT_EQ(GradientNoise1D(NAN), 0.5f);
  // The first entry, 151, is odd: the noise falls from 0.5 just after 0.
  EXPECT_LT(GradientNoise1D(0.1f), 0.5f);
}

// The scene's fog distance from fog, rain and the base visibility.
struct FogCase {
  const char* name;
  float fog;
  float rain;
  float visibility;
  float distance;
};

class SceneFogTest : public WeatherSimulationTest, public ::testing::WithParamInterface<FogCase> {};

TEST_P(SceneFogTest, TheSceneTakesTheFogDistance) {
  const FogCase& c = GetParam();
  world_.visibility = c.visibility;
  Steer().fog = WeatherComponent{c.fog, c.fog, 0};
  Steer().rain = WeatherComponent{c.rain, c.rain, 0};
  // A step of no length leaves the fog and rain as set, yet still hands the scene its distance.
  weather_->Simulate(0);
  EXPECT_NEAR(world_.fog, c.distance, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(
    Weathers, SceneFogTest,
    ::testing::Values(FogCase{"Clear", 0, 0, 1600, 1600}, FogCase{"FullFog", 1, 0, 1600, 45},
                      // c = 0.62: f = 0.05, e = 1600 x 0.62 x 0.05 + 0.95 x 900 x 0.62.
                      FogCase{"ThinFog", 0.4f, 0, 1600, 1600 * 0.62f * 0.05f + 0.95f * 900 * 0.62f},
                      FogCase{"FullRain", 0, 1, 1600, 350}, FogCase{"NoVisibility", 0, 0, 0, 0.1f},
                      FogCase{"Endless", 0, 0, 1e9f, 1000000}),
    [](const ::testing::TestParamInfo<FogCase>& info) { return std::string(info.param.name); });

TEST_F(WeatherSimulationTest, CloudValuesFollowTheOvercastTableWithAHysteresis) {
  weather_->ApplyOvercast(0.5f, true);
  const CloudValues first = weather_->Clouds();
  EXPECT_FLOAT_EQ(first.size, 1);
  EXPECT_FLOAT_EQ(first.alpha, 0.5f);
  // A difference of 0.0005 is too small to be taken over, so the clouds stay at 0.5.
  weather_->ApplyOvercast(0.5005f, false);
  EXPECT_FLOAT_EQ(weather_->CloudOvercast(), 0.5f);
  weather_->ApplyOvercast(0.6f, false);
  EXPECT_FLOAT_EQ(weather_->CloudOvercast(), 0.6f);
  EXPECT_FLOAT_EQ(weather_->SkyOvercast(), 0.6f);
  // A timed change takes the target's values at once; the next step those
  // of the current overcast.
  Steer().nextWeatherChange = 1e9f;
  weather_->SetOvercast(0.9f, 100, 0);
  EXPECT_FLOAT_EQ(weather_->CloudOvercast(), 0.9f);
  weather_->Simulate(1);
  // Applying an overcast to the clouds left the controls at 0.3, so the change runs at (0.9 - 0.3)
  // / 100 = 0.006 a second.
  EXPECT_NEAR(weather_->CloudOvercast(), 0.3f + 0.006f, 1e-4);
}

}  // namespace
}  // namespace weather_test

namespace weather_test {
namespace {

TEST_F(WeatherSimulationTest, TheWindVectorBlowsLevelAndAShortOrVerticalOneChangesNothing) {
  weather_->SetWindVector(Vector3(0.05f, 0, 0));
  EXPECT_FLOAT_EQ(Controls().wind.x, 1);
  // Levelled, this vector has no length left, and normalising it would give NaN.
  weather_->SetWindVector(Vector3(0, 5, 0));
  EXPECT_FLOAT_EQ(Controls().wind.x, 1);
  EXPECT_TRUE(std::isfinite(Controls().wind.z));
  weather_->SetWindVector(Vector3(3, 4, 0));
  // The full length sqrt(9 + 16) = 5 becomes the speed, and just the direction is levelled;
  // dropping y alone would give 3.
  EXPECT_FLOAT_EQ(Controls().wind.x, 5);
  EXPECT_FLOAT_EQ(Controls().wind.y, 0);
  weather_->SetWindVector(Vector3(0, 0, 40));
  // A speed of 40 is cut to windMaxSpeed.
  EXPECT_FLOAT_EQ(Controls().wind.z, 10);
}

TEST(WeatherFactoryTest, TheInstalledFactoryMakesTheWeatherAndNullRestoresTheStandIn) {
  EXPECT_FALSE(TheWeatherFactory()()->IsPresent());
  const WeatherFactory previous = InstallWeatherFactory(&NewSimulatedWeather);
  EXPECT_TRUE(TheWeatherFactory()()->IsPresent());
  // The factory is shared by the whole process, so the earlier one is put back for the tests that
  // follow.
  InstallWeatherFactory(previous);
  EXPECT_FALSE(TheWeatherFactory()()->IsPresent());
}

}  // namespace
}  // namespace weather_test
