// The time commands: the year fraction of a date and back, setting the
// date (the clocks hold the year, the rain stops and the wind calms),
// skipping time both ways with everything that follows a skip, and the
// fixed time acceleration.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "core/time.h"
#include "bindings/commands/handlers/world_object_classes.h"
#include "exprscript/game_namespace.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/weather.h"
#include "objects/object.h"
#include "tests/bindings/commands/registry/weather_fixture.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// Half a second as a fraction of a year of 8760 hours, about 1.6e-8.
constexpr float kHalfSecond = 0.5f / 3600.0f / 8760.0f;

class DateConversionsTest : public GameCommandsTest {};

struct DateToNumberCase {
  const char* script;
  float expected;
};

// The divisor is 365 days in leap years too, so 1 March 2008, with 60 days before it, is 60/365.
// For 2 January 2010 at 6:30, one whole day gives 1/365 and the 6.5 hours give 6.5/8760.
TEST_F(DateConversionsTest, DateToNumberGivesTheYearFractionWithHalfASecond) {
  const DateToNumberCase cases[] = {
      {"DateToNumber [2008, 1, 1, 0, 0]", kHalfSecond},
      {"DateToNumber [2009, 3, 1, 0, 0]", 59.0f / 365.0f + kHalfSecond},
      // The leap year's February is a day longer.
      {"DateToNumber [2008, 3, 1, 0, 0]", 60.0f / 365.0f + kHalfSecond},
      {"DateToNumber [2010, 1, 2, 6, 30]", 1.0f / 365.0f + 6.5f / 8760.0f + kHalfSecond},
      // Rounded to the nearest, then held: month 12, day 31, hour 0, minute 60.
      {"DateToNumber [2009, 15, 40.4, -3, 90]", 364.0f / 365.0f + 1.0f / 8760.0f + kHalfSecond},
      {"DateToNumber [2008, 1, 1, 0]", -1.0f},
      {"DateToNumber [2008, 1, 1, 0, 0, 0]", -1.0f},
      {"DateToNumber [2008, 1, 1, 0, \"0\"]", -1.0f},
      {"DateToNumber []", -1.0f},
  };
  for (const DateToNumberCase& c : cases) {
    const GameValue value = Run(c.script);
    EXPECT_EQ(Error(), EvalOK) << c.script;
    // The tolerance is about three seconds of a year; a result one minute off differs by 1.9e-6
    // and fails. Arrays of a wrong size or type answer -1 without raising an error.
    EXPECT_NEAR(value.GetScalar(), c.expected, 1e-7f) << c.script;
  }
  // 31 December of a leap year starts at 365/365: its end lies past 1.
  EXPECT_GT(Run("DateToNumber [2008, 12, 31, 24, 0]").GetScalar(), 1.0f);
}

struct NumberToDateCase {
  const char* script;
  const char* expected;
};

// The fraction is multiplied by 365 days. For 2009, 0.5 gives 182.5 days; January to June take
// 181, which leaves the second day of July at noon. What remains after December stays in month 13
// without a further carry: 3 gives 1095 days, less 365 is 730, so day 731.
TEST_F(DateConversionsTest, NumberToDateWalksTheMonthsOfTheYearGiven) {
  const NumberToDateCase cases[] = {
      // 182.5 days: day 183 of the leap year 2008 is 1 July, at noon.
      {"NumberToDate [2008, 0.5]", "[2008,7,1,12,0]"},
      {"NumberToDate [2009, 0.5]", "[2009,7,2,12,0]"},
      // Past the end of the year: month 13.
      {"NumberToDate [2009, 1]", "[2009,13,1,0,0]"},
      {"NumberToDate [2009, 3]", "[2009,13,731,0,0]"},
      // The year element comes back as it was given.
      {"NumberToDate [2008.7, 0]", "[2008.7,1,1,0,0]"},
      {"NumberToDate [2010, DateToNumber [2010, 2, 3, 4, 5]]", "[2010,2,3,4,5]"},
      {"NumberToDate [2008]", "[]"},
      {"NumberToDate [2008, 0.5, 1]", "[]"},
      {"NumberToDate [\"2008\", 0.5]", "[]"},
  };
  for (const NumberToDateCase& c : cases) EXPECT_EQ(Text(c.script), c.expected) << c.script;
}

// The command is accepted and its number has no effect.
TEST_F(DateConversionsTest, TimeAccelerationIsAlwaysOne) {
  EXPECT_EQ(Text("setAccTime 4; accTime"), "1");
}

// The clock counts milliseconds, so 12345 reads as 12.345 seconds. 2 to the power of 40 does not
// fit in 32 bits and is held at 2147483647 milliseconds.
TEST_F(DateConversionsTest, TimeIsTheGameTimeInSecondsSaturatedTo32Bits) {
  const Time kept = GlobalGameTime;
  GlobalGameTime = Time(12345);
  EXPECT_FLOAT_EQ(Run("time").GetScalar(), 12.345f);
  GlobalGameTime = Time(int64_t{1} << 40);
  EXPECT_FLOAT_EQ(Run("time").GetScalar(), 2147483.647f);
  // The game time is global to the program, so it is put back for the tests that follow.
  GlobalGameTime = kept;
}

// Records the weather's steps.
class SteppedWeather final : public Weather {
 public:
  // The step is noted and not carried out, so the weather values do not move by themselves in a
  // test that uses this class.
  void Simulate(float dt) override { steps.push_back(dt); }
  std::vector<float> steps;
};

// The fixture's Landscape with its weather's steps recorded for one test.
class SteppedLandscape {
 public:
  // The weather in place is held by a Ref before it is displaced, which keeps it alive until the
  // destructor installs it again.
  explicit SteppedLandscape(Landscape& landscape) : landscape_(landscape), previous_(&landscape.GetWeather()) {
    landscape_.InstallWeather(weather_);
  }
  ~SteppedLandscape() { landscape_.InstallWeather(previous_); }
  SteppedLandscape(const SteppedLandscape&) = delete;
  SteppedLandscape& operator=(const SteppedLandscape&) = delete;
  const std::vector<float>& Steps() const { return weather_->steps; }

 private:
  Landscape& landscape_;
  Ref<Weather> previous_;
  Ref<SteppedWeather> weather_{new SteppedWeather};
};

// One grid entity that is a street lamp, one that is not.
class LampGrid final : public LandscapeWorld, public ScriptWorldObjectClasses, public ScriptStreetLamp {
 public:
  // The two objects are made before this grid is installed, following the order in which the
  // members are declared, so a visit finds both.
  LampGrid()
      : lampObject_(new Object(nullptr, CreationRecord{}, true)),
        otherObject_(new Object(nullptr, CreationRecord{}, true)),
        previousWorld_(InstallLandscapeWorld(this)),
        previousClasses_(InstallScriptWorldObjectClasses(this)) {}
  ~LampGrid() override {
    // Taken out in the reverse order of the constructor.
    InstallScriptWorldObjectClasses(previousClasses_);
    InstallLandscapeWorld(previousWorld_);
  }
  LampGrid(const LampGrid&) = delete;
  LampGrid& operator=(const LampGrid&) = delete;

  void ForEachGridEntity(const std::function<void(Object&)>& visit) const override {
    visit(*lampObject_);
    visit(*otherObject_);
  }
  ScriptStreetLamp* AsStreetLamp(Object& object) override {
    // The grid itself plays the lamp, so a skip told to the lamp lands in skips. The other object
    // answers null and must not be counted.
    return &object == lampObject_.Get() ? this : nullptr;
  }
  int32_t Mode() const override { return 2; }
  void SetMode(LampMode) override {}
  void UpdateLightSource() override {}
  void OnTimeSkipped() override { ++skips; }

  int skips = 0;

 private:
  Ref<Object> lampObject_;
  Ref<Object> otherObject_;
  LandscapeWorld* previousWorld_;
  ScriptWorldObjectClasses* previousClasses_;
};

// The fixture runs the commands against a World of its own and the global clocks. It copies the
// globals after the base SetUp and puts the two clocks back in TearDown, so that a date set here
// does not reach other tests.
class ClockCommandsTest : public WeatherCommandsFixture {
 protected:
  void SetUp() override {
    WeatherCommandsFixture::SetUp();
    kept_ = TheGameGlobals();
  }
  void TearDown() override {
    // The variable lives in the default namespace, which is shared, so the infinity is overwritten
    // with an empty value.
    State().VarSet("notFinite", GameValue(), false, false, &DefaultNamespace());
    TheGameGlobals().clock = kept_.clock;
    TheGameGlobals().dateClock = kept_.dateClock;
    // The World is destroyed before the base fixture takes down what it set up.
    world_.reset();
    WeatherCommandsFixture::TearDown();
  }

  std::unique_ptr<World> world_ = std::make_unique<World>(nullptr, false);
  GameGlobals kept_;
};

TEST_F(ClockCommandsTest, SetDateSetsBothClocksHoldsTheYearAndCalmsTheWeather) {
  // Rain, a pending change and wind are all set first, so that the zeros and the calm wind [1,0,0]
  // below can come from setDate alone.
  Controls().rain = {0.8f, 0.6f, 0.01f};
  Controls().nextRainChange = 500;
  Controls().wind = Vector3(7, 0, 7);
  Run("setDate [2008, 7, 1, 12, 0]");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(Text("date"), "[2008,7,1,12,0]");
  EXPECT_FLOAT_EQ(Run("dayTime").GetScalar(), 12.0f);
  EXPECT_EQ(TheGameGlobals().clock.Year(), 2008);
  EXPECT_EQ(TheGameGlobals().clock.TimeInYear32(), TheGameGlobals().dateClock.TimeInYear32());
  EXPECT_EQ(Text("rain"), "0");
  EXPECT_EQ(Text("rainForecast"), "0");
  EXPECT_EQ(Controls().rain.rate, 0.0f);
  EXPECT_EQ(Controls().nextRainChange, 0.0f);
  EXPECT_EQ(Text("wind"), "[1,0,0]");
  EXPECT_GE(scene_.sunMoonUpdates, 1);

  // A year that is too early is held at 1800 in both clocks, and no error is needed for that.
  Run("setDate [1500, 6, 1, 12, 0]");
  EXPECT_EQ(TheGameGlobals().clock.Year(), 1800);
  EXPECT_EQ(TheGameGlobals().dateClock.Year(), 1800);
}

TEST_F(ClockCommandsTest, AWrongDateChangesNothing) {
  // A known date is set first, so that each refused one can be seen to leave it in place.
  Run("setDate [2010, 3, 4, 5, 6]");
  State().VarSet("notFinite", GameValue(std::numeric_limits<float>::infinity()), false, false,
                 &DefaultNamespace());
  const std::pair<const char*, EvalError> cases[] = {
      {"setDate [2010, 1, 1, 0]", EvalDim},
      {"setDate [2010, 1, 1, 0, \"0\"]", EvalType},
      {"setDate [2010, notFinite, 1, 0, 0]", EvalGen},
  };
  for (const auto& [script, error] : cases) {
    // The rain is set again for each case because an accepted date would stop it. Infinity is a
    // number, so it passes the type check and gives EvalGen.
    Controls().rain.current = 0.5f;
    Run(script);
    EXPECT_EQ(Error(), error) << script;
    EXPECT_EQ(Text("date"), "[2010,3,4,5,6]") << script;
    EXPECT_EQ(Controls().rain.current, 0.5f) << script;
  }
}

TEST_F(ClockCommandsTest, SkipTimeMovesBothClocksAndEverythingThatFollowsThem) {
  SteppedLandscape landscape(*landscape_);
  LampGrid grid;
  Run("setDate [2008, 7, 1, 12, 0]");
  // Counted after setDate, which updates the sun and moon itself.
  const int updatesBefore = scene_.sunMoonUpdates;
  Run("skipTime -1");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(Text("date"), "[2008,7,1,11,0]");
  EXPECT_EQ(TheGameGlobals().clock.TimeInYear32(), TheGameGlobals().dateClock.TimeInYear32());
  EXPECT_EQ(scene_.sunMoonUpdates - updatesBefore, 2);
  EXPECT_EQ(scene_.lightingPasses, 1);
  // One hour back reaches the weather as a single step of -3600 seconds. The setDate above added
  // no step, though the recorder was already in place.
  EXPECT_EQ(landscape.Steps(), (std::vector<float>{-3600.0f}));
  EXPECT_EQ(grid.skips, 1);
  // The World, told of an hour, drops the shadow cache.
  ASSERT_FALSE(scene_.shadowCacheResets.empty());
  EXPECT_EQ(scene_.shadowCacheResets.back(), 0);

  // From 11:00 on 1 July, 24 hours lead to the next day and the other 1.5 to 12:30.
  Run("skipTime 25.5");
  EXPECT_EQ(Text("date"), "[2008,7,2,12,30]");
}

TEST_F(ClockCommandsTest, SkipTimeIsRefusedOffTheServerAndForNumbersThatAreNotFinite) {
  SteppedLandscape landscape(*landscape_);
  Run("setDate [2008, 7, 1, 12, 0]");
  {
    ClientOnly client;
    WorldNetwork* const previous = InstallWorldNetwork(&client);
    Run("skipTime 3");
    EXPECT_EQ(Error(), EvalAccess);
    EXPECT_NE(ErrorText().find("skipTime"), std::string::npos) << ErrorText();
    // The earlier network is put back before the second half, so that the refusal there comes from
    // the number and not from being a client.
    InstallWorldNetwork(previous);
  }
  State().VarSet("notFinite", GameValue(std::numeric_limits<float>::infinity()), false, false,
                 &DefaultNamespace());
  Run("skipTime notFinite");
  EXPECT_EQ(Error(), EvalGen);
  EXPECT_EQ(Text("date"), "[2008,7,1,12,0]");
  // Neither refusal may reach the weather, so the list of steps is still empty.
  EXPECT_TRUE(landscape.Steps().empty());
}

}  // namespace
}  // namespace vorn::test
