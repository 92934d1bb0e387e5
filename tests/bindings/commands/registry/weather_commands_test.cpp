// The weather commands over a recording weather: gradual and immediate
// changes, the change timers, the wind's limits, the storm, the role test,
// operand checks and numbers that are not finite, the getters, the light
// of the moon, the forecast sent to the clients and the environment switch.

#include <cmath>
#include <limits>
#include <string>

#include "exprscript/game_namespace.h"
#include "tests/bindings/commands/registry/weather_fixture.h"
#include "world/game_globals.h"

namespace vorn::test {
namespace {

constexpr float kNow = 100.0f;

class WeatherCommandsTest : public WeatherCommandsFixture {
 protected:
  void SetUp() override {
    WeatherCommandsFixture::SetUp();
    Controls().weatherTime = kNow;
    Controls().overcast.current = 0.2f;
    Controls().overcast.target = 0.2f;
    Controls().wind = Vector3(3, 0, 4);
  }
  // The two variables sit in the default namespace, not in the fixture, so they are overwritten
  // with an empty value. Two tests also call this between rows of their tables.
  void TearDown() override {
    for (const char* name : {"notFinite", "notANumber"})
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    WeatherCommandsFixture::TearDown();
  }
};

WeatherComponent WeatherControls::*const kOvercast = &WeatherControls::overcast;
WeatherComponent WeatherControls::*const kFog = &WeatherControls::fog;
WeatherComponent WeatherControls::*const kRain = &WeatherControls::rain;

struct GradualCase {
  const char* script;
  WeatherComponent WeatherControls::*component;
  float target;
  float current;
  // Change per second, the distance to the target over the duration: 0.2 to 0.5 in 60 s is 0.3 /
  // 60 = 0.005. It is 0 when the change is immediate.
  float rate;
  // Seconds from now of the change the component plans.
  float nextIn;
  // Rain has its own timer. True means nextRainChange has to move and nextWeatherChange stay,
  // false the reverse.
  bool planRain;
  // Expected update bits: 1 for overcast, 2 for fog, 4 for rain, and 0 for a gradual change. A
  // non-zero mask also means updateNow is expected to be true.
  int32_t updateNowMask;
  bool forecastChanged;
};

TEST_F(WeatherCommandsTest, GradualAndImmediateChangesSetTargetsRatesPlansAndFlags) {
  const GradualCase cases[] = {
      // At once: the value is there, the update-now bit is set and the
      // forecast flag is left alone.
      {"[0, 0] setOvercast 0.5", kOvercast, 0.5f, 0.5f, 0.0f, 0.0f, false, 1, false},
      // Over 60 s, then 30 s more: reached in 60 s, next change in 90 s.
      {"[60, 30] setOvercast 0.5", kOvercast, 0.5f, 0.2f, 0.3f / 60.0f, 90.0f, false, 0, true},
      // Values are held to 0..1.
      {"[0, 0] setFog 1.5", kFog, 1.0f, 1.0f, 0.0f, 0.0f, false, 2, false},
      // A negative minimum duration: the next change right after the move.
      {"[10, -5] setFog 0.4", kFog, 0.4f, 0.0f, 0.04f, 10.0f, false, 0, true},
      {"[0, 0] setRain -1", kRain, 0.0f, 0.0f, 0.0f, 0.0f, true, 4, false},
      {"[20, 5] setRain 0.8", kRain, 0.8f, 0.0f, 0.04f, 25.0f, true, 0, true},
  };
  for (const GradualCase& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    // A time that no row plans, written to both timers. The one the command should leave alone is
    // compared exactly, so a stray write to it shows.
    const float untouchedPlan = 7777.0f;
    Controls().nextWeatherChange = untouchedPlan;
    Controls().nextRainChange = untouchedPlan;
    EXPECT_TRUE(Run(c.script).IsNilOrEmpty());
    EXPECT_EQ(Error(), EvalOK) << ErrorText();
    const WeatherComponent& component = Controls().*c.component;
    EXPECT_FLOAT_EQ(component.target, c.target);
    EXPECT_FLOAT_EQ(component.current, c.current);
    EXPECT_FLOAT_EQ(component.rate, c.rate);
    const float planned = c.planRain ? Controls().nextRainChange : Controls().nextWeatherChange;
    const float other = c.planRain ? Controls().nextWeatherChange : Controls().nextRainChange;
    // The plan is move time plus minimum duration, counted from now: 60 + 30 gives 190. With [10,
    // -5] the negative part counts as 0, which gives 110 and not 105.
    EXPECT_FLOAT_EQ(planned, kNow + c.nextIn);
    EXPECT_EQ(other, untouchedPlan);
    EXPECT_EQ(Controls().updateNow, c.updateNowMask != 0);
    EXPECT_EQ(Controls().updateNowMask, c.updateNowMask);
    EXPECT_EQ(Controls().forecastChanged, c.forecastChanged);
  }
}

// The three commands run on the same weather. The move from 0.2 to 0.5 is evaluated, the one to
// 0.5005 is too small a step, and the one to 0.9 is evaluated although it is immediate.
TEST_F(WeatherCommandsTest, OvercastLightingIsEvaluatedOnlyForANewTarget) {
  Run("[10, 0] setOvercast 0.5");
  Run("[20, 0] setOvercast 0.5005");
  Run("[0, 0] setOvercast 0.9");
  EXPECT_EQ(weather_->evaluatedOvercasts, (std::vector<float>{0.5f, 0.9f}));
}

// A new change time also sets the rates, so that the components reach their targets by then.
// Delays of 0 and -20 become 1 s, which keeps the division by the delay away from zero: overcast
// then moves (0.8 - 0.2) / 1 = 0.6 per second.
TEST_F(WeatherCommandsTest, ChangeTimersPlanAtLeastOneSecondAhead) {
  Controls().overcast.target = 0.8f;
  Controls().fog.target = 0.3f;
  Controls().rain.target = 0.5f;
  Run("setNextWeatherChange 0");
  EXPECT_FLOAT_EQ(Controls().nextWeatherChange, kNow + 1.0f);
  EXPECT_FLOAT_EQ(Controls().overcast.rate, 0.6f);
  EXPECT_FLOAT_EQ(Controls().fog.rate, 0.3f);
  EXPECT_TRUE(Controls().forecastChanged);
  Controls().forecastChanged = false;
  Run("setNextRainChange -20");
  EXPECT_FLOAT_EQ(Controls().nextRainChange, kNow + 1.0f);
  EXPECT_FLOAT_EQ(Controls().rain.rate, 0.5f);
  EXPECT_TRUE(Controls().forecastChanged);
  Run("setNextWeatherChange 40");
  EXPECT_FLOAT_EQ(Controls().nextWeatherChange, kNow + 40.0f);
  EXPECT_FLOAT_EQ(Controls().overcast.rate, 0.6f / 40.0f);
  EXPECT_FLOAT_EQ(Number("nextWeatherChange"), 40.0f);
  EXPECT_FLOAT_EQ(Number("nextRainChange"), 1.0f);
}

struct WindCase {
  const char* script;
  Vector3 wind;
  float maxSpeed;
  float speedOfChange;
  float fnMin;
  float fnMax;
};

// A refused vector keeps the old wind: [0.05, 0.05] is only about 0.07 long, and three elements
// are ignored without an error. Too long a vector is shortened to the maximum, so [30, 0] becomes
// 20 along x. The second script element goes to z.
TEST_F(WeatherCommandsTest, WindSettersKeepTheirLimits) {
  // Before each: wind (3, 0, 4), maximum 20, speed of change 1, function
  // limits 0.3 .. 0.6.
  const WindCase cases[] = {
      {"setWind [0, 0]", {3, 0, 4}, 20, 1, 0.3f, 0.6f},
      {"setWind [0.05, 0.05]", {3, 0, 4}, 20, 1, 0.3f, 0.6f},
      {"setWind [30, 0]", {20, 0, 0}, 20, 1, 0.3f, 0.6f},
      {"setWind [0, 6]", {0, 0, 6}, 20, 1, 0.3f, 0.6f},
      {"setWind [1, 2, 3]", {3, 0, 4}, 20, 1, 0.3f, 0.6f},
      {"setWindSpeed 0.01", {0.06f, 0, 0.08f}, 20, 1, 0.3f, 0.6f},
      {"setWindSpeed 50", {12, 0, 16}, 20, 1, 0.3f, 0.6f},
      {"setWindSpeed 10", {6, 0, 8}, 20, 1, 0.3f, 0.6f},
      {"setWindMaxSpeed 0", {3, 0, 4}, 0.1f, 1, 0.3f, 0.6f},
      {"setWindMaxSpeed 35", {3, 0, 4}, 35, 1, 0.3f, 0.6f},
      {"setWindSpeedOfChange 0", {3, 0, 4}, 20, 1, 0.3f, 0.6f},
      {"setWindSpeedOfChange 1e6", {3, 0, 4}, 20, 10000, 0.3f, 0.6f},
      {"setWindSpeedOfChange 55", {3, 0, 4}, 20, 55, 0.3f, 0.6f},
      {"setWindFnMin 0", {3, 0, 4}, 20, 1, 0.0001f, 0.6f},
      {"setWindFnMin 0.9", {3, 0, 4}, 20, 1, 0.6f, 0.6f},
      {"setWindFnMin 0.4", {3, 0, 4}, 20, 1, 0.4f, 0.6f},
      {"setWindFnMax 0.2", {3, 0, 4}, 20, 1, 0.3f, 0.3f},
      {"setWindFnMax 2", {3, 0, 4}, 20, 1, 0.3f, 1.0f},
      {"setWindFnMax 0.5", {3, 0, 4}, 20, 1, 0.3f, 0.5f},
  };
  // setWindSpeed keeps the direction (0.6, 0, 0.8) and holds the speed to 0.1 .. maximum: 0.01 is
  // raised to 0.1 and gives (0.06, 0, 0.08), 50 is cut to 20 and gives (12, 0, 16). The function
  // limits hold each other: a minimum of 0.9 stops at the maximum 0.6, a maximum of 0.2 at the
  // minimum 0.3.
  for (const WindCase& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    Controls().windMaxSpeed = 20;
    Controls().windSpeedOfChange = 1;
    Controls().windFnMin = 0.3f;
    Controls().windFnMax = 0.6f;
    Run(c.script);
    EXPECT_EQ(Error(), EvalOK) << ErrorText();
    EXPECT_NEAR(Controls().wind.x, c.wind.x, 1e-5f);
    EXPECT_NEAR(Controls().wind.y, c.wind.y, 1e-5f);
    EXPECT_NEAR(Controls().wind.z, c.wind.z, 1e-5f);
    EXPECT_FLOAT_EQ(Controls().windMaxSpeed, c.maxSpeed);
    EXPECT_FLOAT_EQ(Controls().windSpeedOfChange, c.speedOfChange);
    EXPECT_FLOAT_EQ(Controls().windFnMin, c.fnMin);
    EXPECT_FLOAT_EQ(Controls().windFnMax, c.fnMax);
  }
}

// The flag follows the command and not its effect: a zero vector that leaves the wind as it was
// still raises it. The scripts share one weather, hence the reset before each run.
TEST_F(WeatherCommandsTest, WindSettersMarkTheForecastAlsoWhenTheValueIsRefused) {
  for (const char* script : {"setWind [0, 0]", "setWindSpeed -1", "setWindFnMax 0.1"}) {
    SCOPED_TRACE(script);
    Controls().forecastChanged = false;
    Run(script);
    EXPECT_TRUE(Controls().forecastChanged);
  }
}

TEST_F(WeatherCommandsTest, WindReadsInScriptOrderAndAStillWindStaysStill) {
  Controls().wind = Vector3(1, 2, 3);
  EXPECT_EQ(Text("wind"), "[1,3,2]");
  // A zero wind has no direction to scale, so setting a speed has to leave it at zero rather than
  // divide by its length.
  Controls().wind = Vector3(0, 0, 0);
  Run("setWindSpeed 5");
  EXPECT_EQ(Text("wind"), "[0,0,0]");
}

// The left operand is the time, the right one the density, cut from 1.5 to 1 here. The storm goes
// out in its own message as part of the command and leaves forecastChanged alone.
TEST_F(WeatherCommandsTest, StormIsHeldToRangeAndSentAtOnce) {
  Run("12 setStorm 1.5");
  EXPECT_FLOAT_EQ(Controls().stormDensity, 1.0f);
  EXPECT_FLOAT_EQ(Controls().stormTime, 12.0f);
  ASSERT_EQ(network_.storms.size(), 1u);
  EXPECT_FLOAT_EQ(network_.storms[0].density, 1.0f);
  EXPECT_FLOAT_EQ(network_.storms[0].time, 12.0f);
  EXPECT_FALSE(Controls().forecastChanged);
}

struct RefusalCase {
  const char* script;
  const char* name;
};

// The operands in the table are valid, so the refusal can come from the role alone. The search is
// case-sensitive: the text has to hold SetFog, not just the script's spelling setFog.
TEST_F(WeatherCommandsTest, OffTheServerEverySetterIsRefusedWithItsName) {
  ClientOnly client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  const RefusalCase cases[] = {
      {"[0, 0] setOvercast 1", "SetOvercast"},
      {"[0, 0] setFog 1", "SetFog"},
      {"[0, 0] setRain 1", "SetRain"},
      {"1 setStorm 1", "SetStorm"},
      {"setNextWeatherChange 5", "SetNextWeatherChange"},
      {"setNextRainChange 5", "SetNextRainChange"},
      {"setWind [9, 9]", "SetWind"},
      {"setWindSpeed 9", "SetWindSpeed"},
      {"setWindMaxSpeed 9", "SetWindMaxSpeed"},
      {"setWindSpeedOfChange 9", "SetWindSpeedOfChange"},
      {"setWindFnMin 0.5", "SetWindFnMin"},
      {"setWindFnMax 0.5", "SetWindFnMax"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), EvalAccess);
    EXPECT_NE(ErrorText().find(c.name), std::string::npos) << ErrorText();
  }
  // A statement that failed answers nothing; the handler's own answer is
  // false.
  GameArrayType times;
  times.Resize(2);
  times[0] = GameValue(0.0f);
  times[1] = GameValue(0.0f);
  // The last row left EvalAccess behind; without the reset the check after the direct call would
  // pass on that old error.
  State().SetError(EvalOK);
  const GameValue refused = SetRain(&State(), GameValue(times), GameValue(1.0f));
  EXPECT_EQ(Error(), EvalAccess);
  ASSERT_EQ(refused.GetType(), GameBool);
  EXPECT_FALSE(refused.GetBool());
  InstallWorldNetwork(previous);
  EXPECT_FLOAT_EQ(Controls().overcast.current, 0.2f);
  EXPECT_EQ(Controls().rain.target, 0.0f);
  EXPECT_FALSE(Controls().forecastChanged);
  EXPECT_TRUE(network_.storms.empty());
}

struct OperandCase {
  const char* script;
  EvalError error;
};

// Infinity and NaN reach the commands through script variables. A wrong length gives EvalDim, a
// wrong element type EvalType, a number that is not finite EvalGen. The rows share one weather, so
// the checks after the loop cover them together.
TEST_F(WeatherCommandsTest, OperandsThatFailTheirChecksChangeNothing) {
  State().VarSet("notFinite", GameValue(std::numeric_limits<float>::infinity()), false, false,
                 &DefaultNamespace());
  State().VarSet("notANumber", GameValue(std::numeric_limits<float>::quiet_NaN()), false, false,
                 &DefaultNamespace());
  const OperandCase cases[] = {
      {"[1] setOvercast 0.5", EvalDim},
      {"[1, \"a\"] setFog 0.5", EvalType},
      {"[0, 0] setOvercast notANumber", EvalGen},
      {"[notFinite, 0] setRain 0.5", EvalGen},
      {"[0, notANumber] setFog 0.5", EvalGen},
      {"notFinite setStorm 1", EvalGen},
      {"setNextWeatherChange notFinite", EvalGen},
      {"setNextRainChange notANumber", EvalGen},
      {"setWind [notFinite, 0]", EvalGen},
      {"setWind [1, \"east\"]", EvalType},
      {"setWindSpeed notFinite", EvalGen},
      {"setWindMaxSpeed notANumber", EvalGen},
      {"setWindFnMin notANumber", EvalGen},
  };
  for (const OperandCase& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << ErrorText();
  }
  EXPECT_FLOAT_EQ(Controls().overcast.current, 0.2f);
  EXPECT_EQ(Controls().fog.target, 0.0f);
  EXPECT_EQ(Controls().rain.target, 0.0f);
  EXPECT_EQ(Controls().nextWeatherChange, 0.0f);
  EXPECT_EQ(Controls().nextRainChange, 0.0f);
  EXPECT_FLOAT_EQ(Controls().wind.Size(), 5.0f);
  EXPECT_FLOAT_EQ(Controls().windMaxSpeed, 20.0f);
  EXPECT_FALSE(Controls().forecastChanged);
  EXPECT_FALSE(Controls().updateNow);
  EXPECT_TRUE(network_.storms.empty());
}

// A component is listed as target, current, rate. Target and current differ in each one, so a
// getter that read the wrong field would fail.
TEST_F(WeatherCommandsTest, GettersReadCurrentValuesForecastsAndPlans) {
  Controls().overcast = {0.7f, 0.25f, 0.0f};
  Controls().fog = {0.4f, 0.1f, 0.0f};
  Controls().rain = {0.9f, 0.6f, 0.0f};
  Controls().nextWeatherChange = kNow + 30;
  // A plan already in the past is answered as negative seconds, 95 - 100 = -5, and is not held to
  // 0.
  Controls().nextRainChange = kNow - 5;
  const std::pair<const char*, float> cases[] = {
      {"overcast", 0.25f}, {"overcastForecast", 0.7f}, {"fog", 0.1f},
      {"fogForecast", 0.4f}, {"rain", 0.6f},           {"rainForecast", 0.9f},
      {"nextWeatherChange", 30.0f}, {"nextRainChange", -5.0f},
  };
  for (const auto& [script, expected] : cases) EXPECT_FLOAT_EQ(Number(script), expected) << script;
}

TEST_F(WeatherCommandsTest, WithoutAWeatherGettersAnswerZeroAndSettersChangeNothing) {
  const Ref<Weather> none(new Weather);
  // Commands reach the weather through the landscape, so this replaces the recording one for them.
  // Controls() would still show the old weather, which is why the checks below read none.
  landscape_->InstallWeather(none);
  for (const char* script : {"overcast", "fogForecast", "rain", "nextWeatherChange", "nextRainChange"})
    EXPECT_EQ(Number(script), 0.0f) << script;
  EXPECT_EQ(Text("wind"), "[0,0,0]");
  EXPECT_TRUE(Run("[0, 0] setOvercast 1").IsNilOrEmpty());
  EXPECT_TRUE(Run("setWind [5, 5]").IsNilOrEmpty());
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_EQ(none->Controls().overcast.current, 0.0f);
  EXPECT_EQ(Text("wind"), "[0,0,0]");
  EXPECT_FALSE(none->Controls().forecastChanged);
}

struct MoonCase {
  const char* what;
  Vector3 sunLight;
  Vector3 moonLight;
  float intensity;
};

TEST_F(WeatherCommandsTest, MoonIntensityFadesWithTheMoonsHeight) {
  // Light directions point the way the light travels: a moon high in the
  // sky shines downwards.
  const MoonCase cases[] = {
      {"moon overhead, sun below", {0, 1, 0}, {0, -1, 0}, 1.0f},
      {"moon below the horizon", {0, 1, 0}, {0, 0.5f, 0.8660254f}, 0.0f},
      {"moon just below the band", {0, 1, 0}, {0, 0.01f, 0.99995f}, 0.0f},
      // Fade 1 - 0.038 * 13.157895 = 0.5.
      {"moon half way through the band", {0, 1, 0}, {0, -0.032f, 0.99949f}, 0.258f},
      {"sun and moon together", {0, -1, 0}, {0, -1, 0}, 0.0f},
  };
  scene_.hasSunMoon = true;
  // The expected numbers follow from the fade times (1 - sun . moon) / 2. Half way through the
  // band the dot product is -0.032, so 0.5 * 1.032 / 2 = 0.258. With sun and moon in the same
  // direction the second factor is 0, however high the moon stands.
  for (const MoonCase& c : cases) {
    SCOPED_TRACE(c.what);
    scene_.sun = c.sunLight;
    scene_.moon = c.moonLight;
    EXPECT_NEAR(Number("moonIntensity"), c.intensity, 1e-4f);
  }
}

TEST_F(WeatherCommandsTest, SunOrMoonIsTheScenesTransitionAndZeroWithoutOne) {
  EXPECT_EQ(Number("sunOrMoon"), 0.0f);
  EXPECT_EQ(Number("moonIntensity"), 0.0f);
  scene_.hasSunMoon = true;
  scene_.sunOrMoon = 0.75f;
  EXPECT_FLOAT_EQ(Number("sunOrMoon"), 0.75f);
}

// The forecast carries targets and not current values. Component state 2 must send nothing and
// state 3 must send.
TEST_F(WeatherCommandsTest, PublishForecastSendsToEveryClientOnceTheComponentIsUp) {
  Controls().overcast.target = 0.6f;
  Controls().fog.target = 0.2f;
  Controls().rain.target = 0.3f;
  Controls().nextRainChange = kNow + 12;
  Controls().nextWeatherChange = kNow + 40;
  network_.clients = {3, 4, 7};
  network_.state = 2;
  Run("publishForecast");
  EXPECT_TRUE(network_.forecastsTo.empty());
  network_.state = 3;
  Run("publishForecast");
  EXPECT_EQ(network_.forecastsTo, (std::vector<int32_t>{3, 4, 7}));
  const AppliedWeather& sent = network_.lastForecast;
  EXPECT_FLOAT_EQ(sent.overcast, 0.6f);
  EXPECT_FLOAT_EQ(sent.fog, 0.2f);
  EXPECT_FLOAT_EQ(sent.rain, 0.3f);
  // Times are sent as seconds from now, so 112 goes out as 12 and 140 as 40.
  EXPECT_FLOAT_EQ(sent.rainDelta, 12.0f);
  EXPECT_FLOAT_EQ(sent.nextChangeDelta, 40.0f);
  EXPECT_FLOAT_EQ(sent.windSpeed.x, 3.0f);
  EXPECT_FLOAT_EQ(sent.windSpeed.z, 4.0f);
}

// The global stores the opposite of the operand. The second command puts the switch back, so tests
// that follow find the environment enabled.
TEST_F(WeatherCommandsTest, EnableEnvironmentSetsTheProgramWideSwitch) {
  Run("enableEnvironment false");
  EXPECT_TRUE(TheGameGlobals().environmentDisabled);
  Run("enableEnvironment true");
  EXPECT_FALSE(TheGameGlobals().environmentDisabled);
}

}  // namespace
}  // namespace vorn::test
