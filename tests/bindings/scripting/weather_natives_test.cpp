// The weather natives over the stand-in weather: the setters' clamps,
// rates, next-change times and broadcast mark, the refusal on a client,
// the storm's message and the wind's length.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bindings/scripting/native_network.h"
#include "bindings/scripting/weather_natives.h"
#include "landscape/weather.h"
#include "src/script/vm/script_types.h"
#include "world/world_script_host.h"

namespace game::weather_natives_test {
namespace {

// Calls the weather natives as the script machine would, with raw argument pointers and a result
// variable, and checks what they leave in the shared weather controls. A fake network decides
// whether the natives see a server or a client and records storm messages, while a fake host
// records warning dialogs. The fixture installs both, resets the weather before and after, and
// puts the earlier network and host back. No simulation step runs in between, so a gradual change
// shows its target and rate while its current value stands still.
class FakeNetwork final : public NativeNetwork {
 public:
  // Both answers come from one flag, so a native gets the same role whichever of the two it asks
  // for.
  NetworkRole Role() override { return server ? NetworkRole::kServer : NetworkRole::kClient; }
  bool IsServer() override { return server; }
  void SendWeatherStorm(float threshold, float timeout) override { storms.push_back({threshold, timeout}); }
  bool server = true;
  struct Storm {
    float threshold;
    float timeout;
  };
  std::vector<Storm> storms;
};

// Joins caption and text with a bar, so that a test compares the whole dialog as one string.
class DialogHost final : public WorldScriptHost {
 public:
  void ShowDialog(const char* caption, const std::string& text) override {
    dialogs.push_back(std::string(caption) + "|" + text);
  }
  std::vector<std::string> dialogs;
};

using Handler = void (*)(zrn::Instance*, void**, zrn::Variable*);

class WeatherNativesTest : public ::testing::Test {
 protected:
  WeatherNativesTest() {
    // The weather controls outlive a single test, so they are reset here and again in the
    // destructor; otherwise one test's forecast would be the next one's starting state.
    ResetStandInWeather();
    previousNetwork_ = InstallNativeNetwork(&network_);
    previousHost_ = InstallWorldScriptHost(&host_);
  }
  ~WeatherNativesTest() override {
    InstallNativeNetwork(previousNetwork_);
    InstallWorldScriptHost(previousHost_);
    ResetStandInWeather();
  }

  static void Call(Handler handler, std::vector<float> values) {
    std::vector<void*> arguments;
    // The loop variable must be a reference: the handler receives the addresses of the floats
    // inside the vector, and a copy's address would be dead by the time of the call. The vector
    // does not grow afterwards, so the addresses hold.
    for (float& value : values) arguments.push_back(&value);
    zrn::Variable result;
    handler(nullptr, arguments.data(), &result);
  }
  static float Get(Handler handler) {
    zrn::Variable result;
    // The result is typed as a float before the call, as the value is read back through the float
    // member.
    result.type = zrn::MakeTypeWord(zrn::kKindFloat, 0);
    handler(nullptr, nullptr, &result);
    return result.value.f;
  }
  static const WeatherControls& Controls() { return NativeWeather()->Controls(); }

  FakeNetwork network_;
  DialogHost host_;
  NativeNetwork* previousNetwork_ = nullptr;
  WorldScriptHost* previousHost_ = nullptr;
};

TEST_F(WeatherNativesTest, ComponentSettersSetAtOnceOrMoveTowardsTheForecast) {
  // The fields after the component accessor are the expected outcome. The rainClock flag picks
  // which next-change time is compared, since rain keeps its own while fog and overcast share one.
  struct Case {
    const char* what;
    Handler set;
    float forecast, time, minDuration;
    const WeatherComponent& (*component)(const WeatherControls&);
    bool rainClock;
    float current, target, rate, nextChange;
    int32_t updateNowMask;
    bool marked;
  };
  // The spelled-out return type matters: without it the lambda would return a copy, and would not
  // convert to the function pointer in Case.
  const auto overcast = [](const WeatherControls& c) -> const WeatherComponent& { return c.overcast; };
  const auto fog = [](const WeatherControls& c) -> const WeatherComponent& { return c.fog; };
  const auto rain = [](const WeatherControls& c) -> const WeatherComponent& { return c.rain; };
  // Next change is time plus minimum duration, and rate is distance over time. Fog to 0.5 over 60
  // with 30 more gives 0.5/60 and 90. Overcast 1.7 is cut to 1 and its duration -5 to 0, giving
  // 1/10 and 10. A time of zero or less sets the value at once, with a rate of 0, the component's
  // update bit and no broadcast mark.
  const Case cases[] = {
      {"fog at once", &NativeSetFog, 0.5f, 0, 0, fog, false, 0.5f, 0.5f, 0, 0, WeatherControls::kFogBit, false},
      {"fog over a minute", &NativeSetFog, 0.5f, 60, 30, fog, false, 0, 0.5f, 0.5f / 60, 90, 0, true},
      {"overcast clamped", &NativeSetOvercast, 1.7f, 10, -5, overcast, false, 0, 1, 0.1f, 10, 0, true},
      {"overcast at once", &NativeSetOvercast, -2, -1, 4, overcast, false, 0, 0, 0, 4, WeatherControls::kOvercastBit,
       false},
      {"rain on its own clock", &NativeSetRain, 0.8f, 40, 20, rain, true, 0, 0.8f, 0.02f, 60, 0, true},
      {"rain at once", &NativeSetRain, 0.3f, 0, 0, rain, true, 0.3f, 0.3f, 0, 0, WeatherControls::kRainBit, false},
  };
  for (const Case& c : cases) {
    // The mask and the broadcast mark are shared by the three components, so each case has to
    // start from cleared controls.
    ResetStandInWeather();
    Call(c.set, {c.forecast, c.time, c.minDuration});
    const WeatherControls& controls = Controls();
    const WeatherComponent& component = c.component(controls);
    EXPECT_FLOAT_EQ(component.current, c.current) << c.what;
    EXPECT_FLOAT_EQ(component.target, c.target) << c.what;
    EXPECT_FLOAT_EQ(component.rate, c.rate) << c.what;
    EXPECT_FLOAT_EQ(c.rainClock ? controls.nextRainChange : controls.nextWeatherChange, c.nextChange) << c.what;
    EXPECT_EQ(controls.updateNowMask, c.updateNowMask) << c.what;
    EXPECT_EQ(controls.updateNow, c.updateNowMask != 0) << c.what;
    EXPECT_EQ(controls.forecastChanged, c.marked) << c.what;
  }
}

TEST_F(WeatherNativesTest, GettersReadBackWhatTheServerSet) {
  Call(&NativeSetFog, {0.5f, 60, 30});
  EXPECT_FLOAT_EQ(Get(&NativeGetFogForecast), 0.5f);
  EXPECT_FLOAT_EQ(Get(&NativeGetFog), 0);
  // Read before overcast is set, because that setter writes the same next-change time and would
  // replace the 90.
  EXPECT_FLOAT_EQ(Get(&NativeGetNextWeatherChange), 90);
  Call(&NativeSetOvercast, {0.25f, 0, 0});
  EXPECT_FLOAT_EQ(Get(&NativeGetOvercast), 0.25f);
  EXPECT_FLOAT_EQ(Get(&NativeGetOvercastForecast), 0.25f);
  Call(&NativeSetRain, {0.75f, 10, 5});
  EXPECT_FLOAT_EQ(Get(&NativeGetRainForecast), 0.75f);
  EXPECT_FLOAT_EQ(Get(&NativeGetRain), 0);
  EXPECT_FLOAT_EQ(Get(&NativeGetRainNextChange), 15);
  EXPECT_FLOAT_EQ(Get(&NativeGetWeatherTime), 0);
}

TEST_F(WeatherNativesTest, ChangeTimesAreAtLeastASecondAndMarkTheBroadcast) {
  // Rain's retiming is bounded like the others': no division by nothing,
  // no rate turned round.
  struct Case {
    Handler set;
    float time;
    float expectedNext;
  };
  const Case cases[] = {{&NativeSetNextWeatherChange, 0.2f, 1}, {&NativeSetNextWeatherChange, 30, 30},
                        {&NativeSetRainNextChange, 0, 1},         {&NativeSetRainNextChange, -8, 1},
                        {&NativeSetRainNextChange, 4, 4}};
  for (const Case& c : cases) {
    ResetStandInWeather();
    // Fog and rain both start from 0 with 0.6 still to go, so the retimed rate must be 0.6 over
    // the bounded time: 4 seconds give 0.15, while 0 and -8 both count as 1 second and give 0.6.
    Call(&NativeSetFog, {0.6f, 10, 0});
    Call(&NativeSetRain, {0.6f, 10, 0});
    Call(c.set, {c.time});
    const WeatherControls& controls = Controls();
    const bool rain = c.set == &NativeSetRainNextChange;
    EXPECT_FLOAT_EQ(rain ? controls.nextRainChange : controls.nextWeatherChange, c.expectedNext) << c.time;
    const WeatherComponent& moved = rain ? controls.rain : controls.fog;
    EXPECT_FLOAT_EQ(moved.rate, 0.6f / c.expectedNext) << c.time;
    EXPECT_TRUE(std::isfinite(moved.rate));
    EXPECT_TRUE(controls.forecastChanged);
  }
}

TEST_F(WeatherNativesTest, SettersOnAClientOnlyWarnByName) {
  network_.server = false;
  struct Case {
    Handler set;
    const char* name;
  };
  // The expected names are those the warning shows, which can differ from the handler's: the rain
  // retiming is reported as SetNextRainChange.
  const Case cases[] = {
      {&NativeSetOvercast, "SetOvercast"}, {&NativeSetFog, "SetFog"},
      {&NativeSetRain, "SetRain"},         {&NativeSetNextWeatherChange, "SetNextWeatherChange"},
      {&NativeSetRainNextChange, "SetNextRainChange"}, {&NativeSetStorm, "SetStorm"},
      {&NativeSetWind, "SetWind"},         {&NativeSetWindForce, "SetWindForce"},
      {&NativeResetWeather, "ResetWeather"},
  };
  for (const Case& c : cases) {
    host_.dialogs.clear();
    // One list of three values serves the whole table. With a time of 0, a fog setter that went
    // through would change the current value at once and fail the checks after the loop.
    Call(c.set, {0.5f, 0, 0});
    // Stops here unless exactly one dialog came, which also keeps the index below in range.
    ASSERT_EQ(host_.dialogs.size(), 1u) << c.name;
    EXPECT_EQ(host_.dialogs[0], std::string("#menu_warning|") + c.name + " cannot be called on client!");
  }
  const WeatherControls& controls = Controls();
  EXPECT_FLOAT_EQ(controls.fog.current, 0);
  EXPECT_FLOAT_EQ(controls.overcast.target, 0);
  EXPECT_FALSE(controls.updateNow);
  EXPECT_FALSE(controls.forecastChanged);
  EXPECT_TRUE(network_.storms.empty());
}

TEST_F(WeatherNativesTest, StormIsClampedAndSentAtOnce) {
  // The threshold 1.5 is cut to 1 and the timeout passes unchanged. The storm travels in its own
  // message, so the forecast's broadcast mark stays off.
  Call(&NativeSetStorm, {1.5f, 12});
  ASSERT_EQ(network_.storms.size(), 1u);
  EXPECT_FLOAT_EQ(network_.storms[0].threshold, 1);
  EXPECT_FLOAT_EQ(network_.storms[0].timeout, 12);
  EXPECT_FLOAT_EQ(Controls().stormDensity, 1);
  EXPECT_FALSE(Controls().forecastChanged);
}

TEST_F(WeatherNativesTest, ResetClearsTheRainAndSetsAPlainWindWithoutBroadcast) {
  // Rain set at once leaves 0.9 and a next change of 50 for the reset to clear, yet no broadcast
  // mark, so the mark checked below could only come from the reset.
  Call(&NativeSetRain, {0.9f, 0, 50});
  Call(&NativeResetWeather, {});
  const WeatherControls& controls = Controls();
  EXPECT_FLOAT_EQ(controls.rain.current, 0);
  EXPECT_FLOAT_EQ(controls.rain.target, 0);
  EXPECT_FLOAT_EQ(controls.nextRainChange, 0);
  EXPECT_FLOAT_EQ(Get(&NativeGetWindForce), 1);
  EXPECT_FALSE(controls.forecastChanged);
  // The wind is the scripts' to read, not to set.
  Call(&NativeSetWind, {5, 5, 5});
  Call(&NativeSetWindForce, {9});
  // Had either call taken effect, the force would read about 8.66, the length of (5, 5, 5), or 9.
  EXPECT_FLOAT_EQ(Get(&NativeGetWindForce), 1);
}

TEST_F(WeatherNativesTest, NonFiniteValuesChangeNothing) {
  // NaN compares false with every number, so clamping by comparison cannot be relied on to catch
  // it; the setters have to refuse it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Call(&NativeSetFog, {nan, 0, 0});
  // The forecast is valid here and only the time is infinite: one bad argument refuses the whole
  // call, so the target stays 0.
  Call(&NativeSetOvercast, {0.5f, inf, 0});
  Call(&NativeSetNextWeatherChange, {nan});
  Call(&NativeSetStorm, {0.5f, inf});
  const WeatherControls& controls = Controls();
  EXPECT_FLOAT_EQ(controls.fog.current, 0);
  EXPECT_FLOAT_EQ(controls.overcast.target, 0);
  EXPECT_FLOAT_EQ(controls.nextWeatherChange, 0);
  EXPECT_FALSE(controls.updateNow);
  EXPECT_FALSE(controls.forecastChanged);
  EXPECT_TRUE(network_.storms.empty());
}

TEST(WindForce, TinyHugeAndOrdinaryLengths) {
  // The argument is the squared length: 25 gives 5. The tiny input reads as 0 rather than its true
  // root, and NaN gives 0 too. Infinity is compared for equality because a difference of two
  // infinities is NaN and would fail a tolerance check.
  EXPECT_EQ(WindForceOf(0), 0);
  EXPECT_EQ(WindForceOf(1.17549435e-38f), 0);
  EXPECT_EQ(WindForceOf(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
  EXPECT_NEAR(WindForceOf(25), 5, 5e-6);
  EXPECT_NEAR(WindForceOf(2), std::sqrt(2.0f), 1e-6);
  EXPECT_EQ(WindForceOf(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace game::weather_natives_test
