// The World's calls into the weather module's sky: the weather's state when
// a mission starts or the clock is set up, and the sky's step in the frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "landscape/weather.h"
#include "missions/records/arcade_intel.h"
#include "tests/support/fixed_answer_engine.h"
#include "tests/world/global_config_text.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace vorn::test {
namespace {

struct SkyWeatherState {
  float current, wanted, transitionSeconds, weatherTime;
  Vector3 wind;
};

struct SkyStep {
  float engineTime, timeScale, timeOfDay;
  Vector3 camera;
  float sunOrMoon;
};

// A sky that keeps what it was handed; it answers `hasWeather`.
class RecordingSkyModule final : public WeatherModule {
 public:
  explicit RecordingSkyModule(WorldLog& log) : log_(log) {}
  void SetWeatherState(float current, float wanted, float transitionSeconds, float weatherTime,
                       const Vector3& wind) override {
    states.push_back({current, wanted, transitionSeconds, weatherTime, wind});
  }
  int HasWeather() const override { return hasWeather; }
  void Step(float engineTime, float timeScale, float timeOfDay, const Vector3& camera, float sunOrMoon) override {
    log_.push_back("SkyStep");
    steps.push_back({engineTime, timeScale, timeOfDay, camera, sunOrMoon});
  }

  int hasWeather = 64;
  std::vector<SkyWeatherState> states;
  std::vector<SkyStep> steps;

 private:
  WorldLog& log_;
};

// A weather whose start from a mission or a world class sets a known state;
// before either it holds another.
class StartedWeather final : public Weather {
 public:
  StartedWeather() { Set(0.1f, 0.4f, 50.0f, 650.0f, Vector3(5, 0, 5)); }
  bool IsPresent() const override { return true; }
  void InitFromIntel(const ArcadeIntel&) override { Start(); }
  void InitFromConfig(const ParamEntry&) override { Start(); }

 private:
  void Start() { Set(0.3f, 0.7f, 200.0f, 1200.0f, Vector3(2, 0, 3)); }
  void Set(float current, float wanted, float time, float nextChange, const Vector3& wind) {
    WeatherControls& controls = MutableControls();
    controls.overcast.current = current;
    controls.overcast.target = wanted;
    controls.weatherTime = time;
    controls.nextWeatherChange = nextChange;
    controls.wind = wind;
  }
};

constexpr const char* kWorlds =
    "class CfgWorlds { class DefaultWorld {}; class Island : DefaultWorld { startTime = \"14:30\"; }; };";

class SkyWeatherCallsTest : public ::testing::Test {
 protected:
  SkyWeatherCallsTest() : previousModule_(InstallWeatherModule(&sky_)) {
    landscape_.Get().InstallWeather(weather_);
  }
  ~SkyWeatherCallsTest() override {
    InstallWeatherModule(previousModule_);
    TheGameGlobals().dateClock.SetTimeMultiplier(1.0f);
  }

  WorldSeams seams_;
  FixedAnswerEngine engine_;
  World world_{&engine_, false, &seams_.clock};
  WorldOnLandscape landscape_{world_};
  Ref<StartedWeather> weather_{new StartedWeather};
  RecordingSkyModule sky_{seams_.log};

 private:
  WeatherModule* previousModule_;
};

struct StateCase {
  const char* name;
  std::function<void(World&)> run;
  SkyWeatherState expected;
};

class SkyWeatherStateTest : public SkyWeatherCallsTest, public ::testing::WithParamInterface<StateCase> {};

// The sky takes the weather as the set-up left it: after the mission's or
// the world's start values, or after the reset alone (the wind back at
// 1 m/s along x), with the seconds from the weather's time to its next
// change.
TEST_P(SkyWeatherStateTest, TheSkyTakesTheWeatherOnceAsTheSetUpLeavesIt) {
  const GlobalConfigText config(kWorlds);
  GetParam().run(world_);
  ASSERT_EQ(sky_.states.size(), 1u);
  const SkyWeatherState& got = sky_.states[0];
  const SkyWeatherState& want = GetParam().expected;
  EXPECT_FLOAT_EQ(got.current, want.current);
  EXPECT_FLOAT_EQ(got.wanted, want.wanted);
  EXPECT_FLOAT_EQ(got.transitionSeconds, want.transitionSeconds);
  EXPECT_FLOAT_EQ(got.weatherTime, want.weatherTime);
  EXPECT_EQ(got.wind, want.wind);
}

INSTANTIATE_TEST_SUITE_P(
    SetUps, SkyWeatherStateTest,
    ::testing::Values(StateCase{"MissionStart", [](World& world) { world.InitFromIntel(ArcadeIntel()); },
                                {0.3f, 0.7f, 1000.0f, 200.0f, Vector3(2, 0, 3)}},
                      StateCase{"WorldClassClock",
                                [](World& world) {
                                  world.InitDateFromWorldClass(
                                      *GlobalConfig().FindEntry("CfgWorlds")->FindEntry("Island"));
                                },
                                {0.3f, 0.7f, 1000.0f, 200.0f, Vector3(2, 0, 3)}},
                      StateCase{"DefaultClock", [](World& world) { world.InitDefaultDate(); },
                                {0.1f, 0.4f, 600.0f, 50.0f, Vector3(1, 0, 0)}}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(SkyWeatherCallsTest, WithoutADrawingEngineNoSetUpHandsTheSkyAnything) {
  World bare(nullptr, false, &seams_.clock);
  WorldOnLandscape onLandscape(bare);
  const GlobalConfigText config(kWorlds);
  bare.InitFromIntel(ArcadeIntel());
  bare.InitDateFromWorldClass(*GlobalConfig().FindEntry("CfgWorlds")->FindEntry("Island"));
  bare.InitDefaultDate();
  EXPECT_TRUE(sky_.states.empty());
}

TEST_F(SkyWeatherCallsTest, TheSkyStepsRightAfterTheEngineSimulationStartsWithTheFramesValues) {
  world_.SetDate(2011, 6, 12, 18, 0);
  TheGameGlobals().dateClock.SetTimeMultiplier(4.0f);
  seams_.scene.hasCamera = true;
  seams_.scene.camera.position = Vector3(10, 2, 30);
  seams_.log.clear();
  RunFrame(world_, 0.05f);
  const WorldLog& log = seams_.log;
  const auto start = std::find(log.begin(), log.end(), "StartEngineSimulation:0.05");
  ASSERT_NE(start, log.end());
  ASSERT_NE(start + 1, log.end());
  EXPECT_EQ(*(start + 1), "SkyStep");
  ASSERT_EQ(sky_.steps.size(), 1u);
  const SkyStep& step = sky_.steps[0];
  EXPECT_FLOAT_EQ(step.timeScale, 0.25f);
  EXPECT_NEAR(step.timeOfDay, 0.75f, 1e-4f);
  EXPECT_EQ(step.camera, Vector3(10, 2, 30));
  // The test scene has no sun and moon.
  EXPECT_EQ(step.sunOrMoon, 1.0f);
}

TEST_F(SkyWeatherCallsTest, ASlowedClockStepsTheSkyAtFullScaleAndNoCameraSeesFromTheOrigin) {
  TheGameGlobals().dateClock.SetTimeMultiplier(0.5f);
  RunFrame(world_, 0.05f);
  ASSERT_EQ(sky_.steps.size(), 1u);
  EXPECT_EQ(sky_.steps[0].timeScale, 1.0f);
  EXPECT_EQ(sky_.steps[0].camera, Vector3());
}

TEST_F(SkyWeatherCallsTest, ASkyWithoutWeatherIsNotStepped) {
  sky_.hasWeather = 0;
  RunFrame(world_, 0.05f);
  RunFrame(world_, 0.05f);
  EXPECT_TRUE(sky_.steps.empty());
}

}  // namespace
}  // namespace vorn::test
