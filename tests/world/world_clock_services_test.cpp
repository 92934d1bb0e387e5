// The World's game clocks: the date set and read back, the mission state
// every clean-up leaves, the clocks and weather of a frame, the
// temperature model and the post-process fades.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "network/messages/network_object.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_input.h"
#include "world/world_scene.h"
#include "world/world_sky.h"

namespace world_clock_services_test {

using vorn::test::WorldSeams;

// The defaulted comparison checks all five fields, so one expectation covers a whole date.
struct Date {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  bool operator==(const Date&) const = default;
};

// GetGameDateTime fills its arguments by reference, and this turns them into one comparable value.
Date GameDate() {
  Date date{};
  GetGameDateTime(date.year, date.month, date.day, date.hour, date.minute);
  return date;
}

// Lets a failed expectation print a readable date. It stands in the namespace of Date so that
// argument-dependent lookup finds it from inside the test library.
std::ostream& operator<<(std::ostream& out, const Date& d) {
  return out << d.year << '/' << d.month << '/' << d.day << ' ' << d.hour << ':' << d.minute;
}

class WorldClocksTest : public ::testing::Test {
 protected:
  // Installing happens in the initializer of previousInput_, which is declared after input_, so
  // the object handed out is already constructed. Moving the members around would break that.
  WorldClocksTest() : previousInput_(InstallWorldInput(&input_)) {}
  // The destructor's body runs before the members are destroyed, so input_ is taken out of use
  // while it still exists.
  ~WorldClocksTest() override { InstallWorldInput(previousInput_); }

  WorldSeams seams_;
  WorldInput input_;
  WorldInput* previousInput_;
};

TEST_F(WorldClocksTest, SetDateTakesItsFieldsIntoRangeOnBothClocks) {
  World world(nullptr, false, &seams_.clock);
  // The fields are what SetDate is given, the year and the ticks since the start of that year the
  // clock then holds, and the date read back.
  struct Case {
    Date set;
    int32_t year;
    int32_t ticks;
    Date read;
  };
  const int32_t day = kGameClockTicksPerDay;
  const int32_t hour = kGameClockTicksPerHour;
  // Day counts are 0-based: 15 June is 31 + 28 + 31 + 30 + 31 + 14 = 165. Month 13 and day 40
  // become 31 December, day 364, and negative times become 0. 1500 is no leap year, so 1 March is
  // day 59. 1600 is one, so it is day 60, which reads as 2 March once the year is held at 1800.
  const Case cases[] = {
      // January 1st, 24:00 and 60 minutes: 01:00 of January 2nd.
      {{2010, 0, 0, 30, 75}, 2010, 25 * hour, {2010, 1, 2, 1, 0}},
      {{2010, 6, 15, 12, 0}, 2010, 165 * day + 12 * hour, {2010, 6, 15, 12, 0}},
      {{2010, 13, 40, -5, -5}, 2010, 364 * day, {2010, 12, 31, 0, 0}},
      // The year of the month lengths is the one given; the clocks keep
      // 1800 and later.
      {{1500, 3, 1, 0, 0}, 1800, 59 * day, {1800, 3, 1, 0, 0}},
      {{1600, 3, 1, 0, 0}, 1800, 60 * day, {1800, 3, 2, 0, 0}},
      {{2004, 3, 1, 0, 0}, 2004, 60 * day, {2004, 3, 1, 0, 0}},
  };
  GameGlobals& globals = TheGameGlobals();
  for (const Case& c : cases) {
    // One World takes the cases in turn, so each date must fully replace the one before it.
    world.SetDate(c.set.year, c.set.month, c.set.day, c.set.hour, c.set.minute);
    EXPECT_EQ(globals.clock.Year(), c.year) << c.set;
    EXPECT_EQ(globals.clock.TimeInYear32(), c.ticks) << c.set;
    // Comparing whole records also covers the part of the clock that the year and the ticks do not
    // show.
    EXPECT_EQ(globals.dateClock.ToRecord(), globals.clock.ToRecord()) << c.set;
    EXPECT_EQ(GameDate(), c.read) << c.set;
  }
}

TEST_F(WorldClocksTest, EveryCleanUpLeavesTheStartDateAndTheMissionsStartValues) {
  World world(nullptr, false, &seams_.clock);
  // Date, mode, condition and one variable are all moved away from their start values first, so
  // the expectations below show what CleanUp itself restores.
  world.SetDate(2010, 6, 15, 12, 0);
  world.SetMode(World::kModeNetware);
  world.SetNativeCondition(0);
  world.MissionNamespace()->VarSet("cheat3", GameValue(true), false);
  world.CleanUp();
  // Day 130 (0-based) of 1985 is 11 May.
  EXPECT_EQ(GameDate(), (Date{1985, 5, 11, 8, 0}));
  EXPECT_EQ(TheGameGlobals().clock.ToRecord(), TheGameGlobals().dateClock.ToRecord());
  EXPECT_EQ(world.Mode(), World::kModeArcade);
  EXPECT_FALSE(world.IsNativeConditionSet(0));
  // One above the smallest 32-bit integer.
  EXPECT_EQ(world.LastChatChannelChangeMs(), -2147483647);
  // All of cheat0 to cheat9 must exist as booleans holding false, including cheat3, which was set
  // to true above. The lookup is asserted because the value means nothing when it fails.
  for (int i = 0; i < 10; ++i) {
    GameValue cheat;
    const std::string name = "cheat" + std::to_string(i);
    ASSERT_TRUE(world.MissionNamespace()->VarGet(name.c_str(), cheat)) << name;
    EXPECT_EQ(cheat.GetType(), GameBool) << name;
    EXPECT_FALSE(cheat.GetBool()) << name;
  }
}

TEST_F(WorldClocksTest, TheServersSettingsGiveTheDateClocksSpeedAndTheCamera) {
  struct Case {
    bool server;
    float acceleration;
    int32_t disable3rdPerson;
    float multiplier;
    WorldCameraType camera;
  };
  // Without settings the multiplier is 1. With them, 0.005 is too small to count and also gives 1,
  // while 0.05 is raised to 0.1, 4 is taken as it is and 100 is held at 64. The last row also
  // forbids the outside view, so the camera starts inside.
  const Case cases[] = {
      {false, 0.0f, 0, 1.0f, WorldCameraType::kExternal},
      {true, 0.005f, 0, 1.0f, WorldCameraType::kExternal},
      {true, 0.05f, 0, 0.1f, WorldCameraType::kExternal},
      {true, 4.0f, 0, 4.0f, WorldCameraType::kExternal},
      {true, 100.0f, 1, 64.0f, WorldCameraType::kInternal},
  };
  World world(nullptr, false, &seams_.clock);
  for (const Case& c : cases) {
    // The World and the input are shared by all rows, so a first-person restriction or settings
    // left by one row are removed before the next.
    input_.SetFirstPersonOnly(false);
    seams_.network.settings.reset();
    if (c.server) {
      NetworkComponentSettings settings;
      settings.serverTimeAcceleration = c.acceleration;
      settings.disable3rdPerson = c.disable3rdPerson;
      seams_.network.settings = settings;
    }
    // The settings take effect through the clean-up, so they have to be in place before it.
    world.CleanUp();
    EXPECT_FLOAT_EQ(TheGameGlobals().dateClock.TimeMultiplier(), c.multiplier) << c.acceleration;
    // The server's acceleration reaches the date clock alone; the other clock keeps running at
    // normal speed.
    EXPECT_FLOAT_EQ(TheGameGlobals().clock.TimeMultiplier(), 1.0f) << c.acceleration;
    EXPECT_EQ(world.CameraType(), c.camera) << c.acceleration;
    // The previous type is set along with the current one, so a fresh mission does not look as if
    // its view had just changed.
    EXPECT_EQ(world.PreviousCameraType(), c.camera) << c.acceleration;
    EXPECT_EQ(world.CameraExternal(), c.camera == WorldCameraType::kExternal);
  }
}

// The index is 0-based and the label counts from 1, so 9 gives CUSTOM10 and 0 gives CUSTOM1. Every
// field is given a value first, so those that are emptied and the colour that stays can be told
// apart.
TEST(CustomRadioChannelTest, AResetDescriptorIsLabelledByItsNumberAndKeepsItsColour) {
  CustomChannel channel;
  channel.active = true;
  channel.label = "Command";
  channel.callSign = "%UNIT_NAME";
  channel.color = 0x7f00ff00;
  channel.units.emplace_back();
  ResetCustomRadioDescriptor(channel, 9);
  EXPECT_FALSE(channel.active);
  EXPECT_STREQ(channel.label.CStr(), "CUSTOM10");
  EXPECT_TRUE(channel.callSign.IsEmpty());
  EXPECT_TRUE(channel.units.empty());
  EXPECT_EQ(channel.color, 0x7f00ff00);
  ResetCustomRadioDescriptor(channel, 0);
  EXPECT_STREQ(channel.label.CStr(), "CUSTOM1");
}

// The network sends the World's clocks while it exists, and the date a
// world starts with again once it is gone.
TEST_F(WorldClocksTest, TheNetworksDatesAreTheWorldsClocksWhileItExists) {
  // Read while this test has no World yet, then compared inside the block: the time must not run
  // backwards when a World takes over as its source.
  const int64_t before = CurrentNetworkGameClock().NowMs();
  {
    // The inner block ends the World's life before the last expectation, which needs the network
    // clock without it.
    World world(nullptr, false, &seams_.clock);
    world.SetDate(2010, 6, 15, 12, 0);
    const GameClocks dates = CurrentNetworkGameClock().Dates();
    // Entry 1 of the dates is the date clock.
    EXPECT_EQ(dates[1], TheGameGlobals().dateClock.ToRecord());
    EXPECT_EQ(dates[1].year, 2010);
    EXPECT_GE(CurrentNetworkGameClock().NowMs(), before);
  }
  EXPECT_EQ(CurrentNetworkGameClock().Dates(), InitialGameClocks());
}

// Tests that need a simulated frame call Simulating first. Those that leave it out get a World
// whose simulation is off.
class WorldFrameClocksTest : public WorldClocksTest {
 protected:
  // A networked game whose client is in game simulates.
  void Simulating(World& world) { world.SetMode(World::kModeNetware); }
};

TEST_F(WorldFrameClocksTest, ASimulatedFrameAdvancesTheClocksAndTheWeatherByItsLength) {
  World world(nullptr, false, &seams_.clock);
  vorn::test::WorldOnLandscape landscape(world);
  Simulating(world);
  ASSERT_TRUE(world.IsSimulationEnabled());
  const GameClockRecord before = TheGameGlobals().dateClock.ToRecord();
  world.SimulateLandscape(0.05f);
  const GameClockRecord after = TheGameGlobals().dateClock.ToRecord();
  // 0.05 seconds is less than one tick, so the integer part stands still and the time gathers in
  // changeTime. That is a fraction of a year of 365 * 86,400 = 31,536,000 seconds, here about
  // 1.6e-9, which is why the tolerance is so small.
  EXPECT_EQ(after.timeInYear32, before.timeInYear32);
  EXPECT_NEAR(after.changeTime - before.changeTime, 0.05 / 31'536'000.0, 1e-13);
  const std::vector<float>& steps = landscape.RecordedWeather().steps;
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_NEAR(steps[0], 0.05f, 1e-5f);
}

TEST_F(WorldFrameClocksTest, AFrameNotSimulatedHandsOnOnlyAPendingSkip) {
  World world(nullptr, false, &seams_.clock);
  vorn::test::WorldOnLandscape landscape(world);
  // The sea level is the base plus the weather's offset, 2.0 + 1.5 = 3.5, and it is brought up to
  // date even though no time passes.
  landscape.Get()._seaLevelBase = 2.0f;
  landscape.RecordedWeather().seaLevelOffset = 1.5f;
  const std::vector<float>& steps = landscape.RecordedWeather().steps;
  ASSERT_FALSE(world.IsSimulationEnabled());
  const int32_t ticks = TheGameGlobals().dateClock.TimeInYear32();
  world.SimulateLandscape(0.05f);
  EXPECT_EQ(TheGameGlobals().dateClock.TimeInYear32(), ticks);
  // A step of 0: the weather stands, the sea level is taken from it.
  EXPECT_TRUE(steps.empty());
  EXPECT_FLOAT_EQ(landscape.Get()._seaLevel, 3.5f);
  // One hour skipped: the clocks and the weather take it once.
  world.SkipTime(kClockOneHour);
  world.SimulateLandscape(0.05f);
  // The second frame finds no skip left: the clocks stay one hour ahead and the weather still has
  // a single step of 3600 seconds.
  world.SimulateLandscape(0.05f);
  EXPECT_EQ(TheGameGlobals().dateClock.TimeInYear32(), ticks + kGameClockTicksPerHour);
  EXPECT_EQ(TheGameGlobals().clock.TimeInYear32(), ticks + kGameClockTicksPerHour);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_NEAR(steps[0], 3600.0f, 0.01f);
}

// The lighting passes of a frame: the landscape is marked once and the
// scene asks for its cloud cover once, the second pass using what it got.
TEST_F(WorldFrameClocksTest, AFrameMarksTheLandscapeForLightingAndTakesItsCloudCoverOnce) {
  InstallWorldScene(nullptr);
  World world(nullptr, false, &seams_.clock);
  vorn::test::WorldOnLandscape landscape(world);
  // What the last frame computed.
  landscape.Get()._cloudCoverStale = false;
  // A cover the unlit scene would not compute. If the frame had not marked the landscape, 0.5
  // would remain; if the scene had not computed, the mark would remain.
  landscape.Get()._cloudCover = 0.5f;
  vorn::test::RunFrame(world, 0.05f);
  // Marked by the frame and computed again by the scene: no light, no cover.
  EXPECT_FALSE(landscape.Get()._cloudCoverStale);
  EXPECT_EQ(landscape.Get()._cloudCover, 0.0f);
}

TEST_F(WorldFrameClocksTest, TheTemperatureTableIsRebuiltOnlyAfterAJump) {
  World world(nullptr, false, &seams_.clock);
  vorn::test::WorldOnLandscape landscape(world);
  // A reference to the recorded list. Each pass appends the times it asks the weather about, in
  // days from now, so the list is cleared between passes.
  std::vector<float>& offsets = landscape.RecordedWeather().temperatureOffsets;
  // The first pass rebuilds: ten days in 2,400 steps ending now.
  world.SimulateTemperature(0.05f, false);
  // 2,400 steps of 1/240 day, or six minutes, make ten days. The first sample lies one step after
  // the start of that span and the last one at the present.
  ASSERT_EQ(offsets.size(), 2400u);
  EXPECT_NEAR(offsets.front(), -10.0f + 1.0f / 240.0f, 1e-5f);
  EXPECT_FLOAT_EQ(offsets.back(), 0.0f);
  // Ten days of six-minute steps bring even the slowest scale near.
  const World::TemperatureTableType& table = world.TemperatureTable();
  EXPECT_NEAR(table[0][0][0], 10.0f, 1e-3f);
  EXPECT_NEAR(table[0][1][0], 20.0f, 1e-3f);
  EXPECT_NEAR(table[1][1][0], 30.0f, 1e-3f);
  // A normal frame smooths by one step.
  offsets.clear();
  world.SimulateTemperature(0.05f, false);
  // Exactly one sample, taken at the present, shows that the table was carried on and not built
  // again.
  EXPECT_EQ(offsets, std::vector<float>{0.0f});
  // An hour's jump rebuilds.
  offsets.clear();
  world.SkipTime(kClockOneHour);
  // The skip is pending until this call hands it to the clocks, so it must come before the
  // temperature pass that is to notice the jump.
  world.SimulateLandscape(0.05f);
  world.SimulateTemperature(0.05f, false);
  EXPECT_EQ(offsets.size(), 2400u);
}

TEST_F(WorldFrameClocksTest, EachScaleHalvesItsDistanceEveryPowerOfESeconds) {
  World world(nullptr, false, &seams_.clock);
  // The table starts at zero and all three inputs are 8. Scale n halves its distance every e^n
  // seconds, so after one second scale 0 stands at 4 and scale 1 at about 1.8, while scale 12,
  // halving in some 163,000 seconds, has barely moved.
  world.UpdateTemperatureTable(8.0f, 8.0f, 8.0f, 1.0f);
  const World::TemperatureTableType& table = world.TemperatureTable();
  EXPECT_FLOAT_EQ(table[0][0][0], 4.0f);
  EXPECT_NEAR(table[0][0][1], 8.0f * (1.0f - std::pow(0.5f, 1.0f / std::exp(1.0f))), 1e-5f);
  EXPECT_NEAR(table[1][1][12], 8.0f * (1.0f - std::pow(0.5f, 1.0f / std::exp(12.0f))), 1e-6f);
  // One step of e^12 seconds halves the slowest scale's distance.
  world.UpdateTemperatureTable(0.0f, 0.0f, 0.0f, std::exp(12.0f));
  EXPECT_NEAR(table[1][1][12], 4.0f * (1.0f - std::pow(0.5f, 1.0f / std::exp(12.0f))), 1e-6f);
}

TEST_F(WorldFrameClocksTest, AFadeRunsFromItsStartToItsEndAndStaysFinished) {
  World world(nullptr, false, &seams_.clock);
  // Also past 2^31 ms of game time.
  for (const int64_t base : {int64_t{0}, int64_t{1} << 32}) {
    PostProcessFade fade;
    // The fade lasts 2,000 ms, so 1,000 ms in it stands at 0.5, and past its end it is held at 1.
    // Both bases must give the same fractions, since just the time elapsed counts.
    fade.Start(base + 1000, base + 3000);
    GlobalGameTime = Time(base + 2000);
    world.UpdatePostProcessFade(fade);
    EXPECT_FLOAT_EQ(fade.parameter, 0.5f) << base;
    EXPECT_FALSE(fade.finished);
    GlobalGameTime = Time(base + 4000);
    world.UpdatePostProcessFade(fade);
    EXPECT_FLOAT_EQ(fade.parameter, 1.0f) << base;
    EXPECT_TRUE(fade.finished);
    // The time goes back to the middle of the fade. A finished fade must not be computed again, or
    // it would drop to 0.5.
    GlobalGameTime = Time(base + 2000);
    world.UpdatePostProcessFade(fade);
    EXPECT_FLOAT_EQ(fade.parameter, 1.0f) << base;
    // A paused fade does not move.
    PostProcessFade paused;
    paused.Start(base + 1000, base + 3000);
    paused.paused = true;
    // The game time is still halfway through, so a fade that ignored its pause would show 0.5
    // here.
    world.UpdatePostProcessFade(paused);
    EXPECT_FLOAT_EQ(paused.parameter, 0.0f);
  }
}

}  // namespace world_clock_services_test

namespace world_sky_time_test {

// Keeps the arguments of the last call and counts the calls, so a test can tell an update that was
// left out from one that repeated its values.
class RecordingSky final : public WorldSky {
 public:
  bool HasActiveRenderer() const override { return renderer; }
  void SetTime(float engineSeconds, float timeScale, float timeOfDay, const Vector3& lightDirection,
               float lightIntensity) override {
    ++calls;
    seconds = engineSeconds;
    scale = timeScale;
    day = timeOfDay;
    direction = lightDirection;
    intensity = lightIntensity;
  }
  bool renderer = true;
  int calls = 0;
  float seconds = 0.0f;
  float scale = 0.0f;
  float day = 0.0f;
  // Starts away from zero, so a zero direction read later must have been written by a call.
  Vector3 direction{9.0f, 9.0f, 9.0f};
  float intensity = 0.0f;
};

// Unlit, it returns false and leaves both outputs alone, so the values the sky then gets are the
// caller's own defaults.
class LitScene final : public WorldScene {
 public:
  bool MainLight(Vector3& direction, float& factor) override {
    if (!lit) return false;
    direction = Vector3(0.0f, -1.0f, 0.0f);
    factor = 0.5f;
    return true;
  }
  bool lit = false;
};

TEST(WorldSkyTimeTest, TheSkyTakesTheDateClocksTimeAndTheMainLight) {
  vorn::test::WorldSeams seams;
  LitScene scene;
  InstallWorldScene(&scene);
  World world(nullptr, false, &seams.clock);
  world.SetDate(2010, 6, 15, 18, 0);
  RecordingSky sky;
  // A missing sky is accepted, and so is one without an active renderer; neither gets a call.
  world.UpdateSkyTime(nullptr, 1.0);
  sky.renderer = false;
  world.UpdateSkyTime(&sky, 1.0);
  EXPECT_EQ(sky.calls, 0);
  sky.renderer = true;
  // Without a light: no direction, full intensity; a slow clock counts as 1.
  TheGameGlobals().dateClock.SetTimeMultiplier(0.1f);
  world.UpdateSkyTime(&sky, 12.5);
  EXPECT_EQ(sky.calls, 1);
  EXPECT_FLOAT_EQ(sky.seconds, 12.5f);
  EXPECT_FLOAT_EQ(sky.scale, 1.0f);
  // 18:00 is 18 / 24 = 0.75 of the day.
  EXPECT_NEAR(sky.day, 0.75f, 1e-6f);
  EXPECT_EQ(sky.direction, Vector3());
  EXPECT_FLOAT_EQ(sky.intensity, 1.0f);
  scene.lit = true;
  TheGameGlobals().dateClock.SetTimeMultiplier(4.0f);
  world.UpdateSkyTime(&sky, 13.0);
  // The scale is one over the clock's multiplier, 1 / 4 = 0.25. By that rule alone the earlier 0.1
  // would have given 10, so multipliers below 1 are raised to 1 first.
  EXPECT_FLOAT_EQ(sky.scale, 0.25f);
  EXPECT_EQ(sky.direction, Vector3(0.0f, -1.0f, 0.0f));
  EXPECT_FLOAT_EQ(sky.intensity, 0.5f);
}

}  // namespace world_sky_time_test
