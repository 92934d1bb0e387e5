// The weather's four messages: what a server's weather fills into them and
// what a client's weather does with them, the client part that takes them
// off the network, and the start of a mission or a world.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "missions/records/arcade_intel.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/formats/system/player_action_messages.h"
#include "network/manager/format_registry.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/weather/scripted_authority.h"
#include "weather/simulated_weather.h"
#include "weather/weather_client_game.h"
#include "weather/weather_messages.h"
#include "weather/world_weather_state.h"

namespace weather_test {
namespace {

// Compares unequal even to itself, so a range check written with comparisons alone can let it
// through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class WeatherMessagesTest : public ::testing::Test {
 protected:
  WeatherMessagesTest() { clientSide_.server = false; }
  // Gives write access to the controls that a weather otherwise only shows, so a test can start
  // from any state without simulating its way there.
  WeatherControls& Steer(SimulatedWeather& weather) { return const_cast<WeatherControls&>(weather.Controls()); }
  // The limit is half a step short of the end, so rounding in t neither adds nor loses a step: 300
  // s by 1 s runs t from 0 to 299, which is 300 steps.
  void Run(SimulatedWeather& weather, float seconds, float step) {
    for (float t = 0; t < seconds - step / 2; t += step) weather.Simulate(step);
  }

  // The authorities are declared before the weathers that are built on them, so they are made
  // first and destroyed last.
  ScriptedAuthority serverSide_;
  ScriptedAuthority clientSide_;
  Ref<SimulatedWeather> server_{new SimulatedWeather(serverSide_)};
  Ref<SimulatedWeather> client_{new SimulatedWeather(clientSide_)};
};

TEST_F(WeatherMessagesTest, AJoiningClientTakesTheServersWholeStateFromWeatherInit) {
  WeatherControls& s = Steer(*server_);
  s.weatherTime = 5000;
  // The members are target, current and rate. This rate of 0.0001 differs from the 0.2 / 2400 =
  // 0.000083 that the client works out for itself, so a rate merely copied would be noticed.
  s.overcast = WeatherComponent{0.9f, 0.7f, 0.0001f};
  s.fog = WeatherComponent{0.15f, 0.05f, 0.00002f};
  s.rain = WeatherComponent{0.4f, 0.25f, 0.001f};
  s.nextWeatherChange = 5000 + 2400;
  s.nextRainChange = 5000 + 300;
  s.stormDensity = 0.65f;
  s.stormTime = 20;
  s.wind = Vector3(3, 0, -4);
  s.windMaxSpeed = 12;
  s.windSpeedOfChange = 7;
  s.windFnMin = 0.2f;
  s.windFnMax = 0.9f;
  WeatherInitMessage message;
  FillWeatherInit(*server_, message);
  // Server and client clocks need not agree: 5300 on a clock at 5000 travels as 300, and the
  // receiver adds it to its own time.
  EXPECT_FLOAT_EQ(message.rainDelta, 300) << "times go as seconds from now";
  EXPECT_FLOAT_EQ(message.nextChangeDelta, 2400);
  ASSERT_TRUE(ReceiveWeatherInit(*client_, message));
  EXPECT_EQ(WeatherStateText(*client_), WeatherStateText(message));
  // The client moves to the forecasts in the server's time left.
  EXPECT_FLOAT_EQ(client_->Controls().overcast.rate, (0.9f - 0.7f) / 2400);
  EXPECT_FLOAT_EQ(client_->Controls().rain.rate, (0.4f - 0.25f) / 300);
}

// A joining client takes these values unclamped, unlike those of a forecast, so code that reads
// the controls may meet values outside 0 to 1.
TEST_F(WeatherMessagesTest, WeatherInitKeepsOvercastFogAndRainAsTheyCame) {
  WeatherInitMessage message;
  FillWeatherInit(*server_, message);
  message.overcast = 1.5f;
  message.fogWanted = -0.5f;
  message.rain = 2;
  ASSERT_TRUE(ReceiveWeatherInit(*client_, message));
  EXPECT_EQ(client_->Controls().overcast.current, 1.5f);
  EXPECT_EQ(client_->Controls().fog.target, -0.5f);
  EXPECT_EQ(client_->Controls().rain.current, 2.0f);
}

// The overcast has 0.6 to go in 600 s, that is 0.001 a second, so it stands at 0.5 halfway. The
// tolerance covers the rounding summed up over hundreds of steps.
TEST_F(WeatherMessagesTest, AForecastOfSixHundredSecondsIsReachedAfterThem) {
  Steer(*client_).overcast = WeatherComponent{0.2f, 0.2f, 0};
  Steer(*client_).fog = WeatherComponent{0.1f, 0.1f, 0};
  ApplyWeatherMessage message;
  message.overcast = 0.8f;
  message.fog = 0.3f;
  message.rain = 0;
  message.rainDelta = 30;
  message.windSpeed = Vector3(2, 0, 0);
  message.nextChangeDelta = 600;
  ASSERT_TRUE(ReceiveApplyWeather(*client_, message));
  EXPECT_FLOAT_EQ(client_->Controls().overcast.current, 0.2f) << "a timed change is not at once";
  Run(*client_, 300, 1);
  EXPECT_NEAR(client_->Controls().overcast.current, 0.5f, 1e-3f);
  Run(*client_, 300, 1);
  EXPECT_NEAR(client_->Controls().overcast.current, 0.8f, 1e-3f);
  EXPECT_NEAR(client_->Controls().fog.current, 0.3f, 1e-3f);
  // The rain's 30 s ran out long ago, and still the client has drawn nothing: only the server's
  // messages may set a new forecast.
  EXPECT_EQ(clientSide_.draws, 0) << "a client draws no forecast of its own";
}

// The message has two places for the wind. Only the vector counts, on both sides: a wind of 50
// changes nothing at the client, and the server leaves that item at 0.
TEST_F(WeatherMessagesTest, TheWindTravelsInWindSpeedAndTheWindItemIsIgnored) {
  ApplyWeatherMessage message;
  message.wind = 50;
  message.windSpeed = Vector3(3, 0, 4);
  message.nextChangeDelta = 100;
  message.rainDelta = 100;
  ASSERT_TRUE(ReceiveApplyWeather(*client_, message));
  EXPECT_FLOAT_EQ(client_->Controls().wind.x, 3);
  EXPECT_FLOAT_EQ(client_->Controls().wind.z, 4);
  EXPECT_FLOAT_EQ(ForecastOf(*server_).wind, 0) << "the weather does not fill it";
}

// With each component's target and current set apart, mixing the two up would show. Times again go
// as differences: 700 - 100 = 600 and 130 - 100 = 30.
TEST_F(WeatherMessagesTest, ForecastCarriesTheWantedValuesAndUpdateNowTheCurrentOnes) {
  WeatherControls& s = Steer(*server_);
  s.weatherTime = 100;
  s.overcast = WeatherComponent{0.8f, 0.6f, 0};
  s.fog = WeatherComponent{0.2f, 0.1f, 0};
  s.rain = WeatherComponent{0.5f, 0.3f, 0};
  s.nextWeatherChange = 700;
  s.nextRainChange = 130;
  s.updateNowMask = WeatherControls::kOvercastBit | WeatherControls::kRainBit;
  const AppliedWeather forecast = ForecastOf(*server_);
  EXPECT_EQ(forecast.overcast, 0.8f);
  EXPECT_EQ(forecast.fog, 0.2f);
  EXPECT_EQ(forecast.rain, 0.5f);
  EXPECT_EQ(forecast.nextChangeDelta, 600);
  EXPECT_EQ(forecast.rainDelta, 30);
  const WeatherValues now = UpdateNowOf(*server_);
  // The overcast bit 1 and the rain bit 4 make 5. All three values are filled in regardless, the
  // fog too, though its bit is not set; the receiver picks by the type.
  EXPECT_EQ(now.type, 5);
  EXPECT_EQ(now.overcast, 0.6f);
  EXPECT_EQ(now.fog, 0.1f);
  EXPECT_EQ(now.rain, 0.3f);
  EXPECT_EQ(now.nextChangeDelta, 600);
}

// The type is a set of bits: 1 for overcast, 2 for fog, 4 for rain. A component whose bit is clear
// keeps its value although the message carries another.
TEST_F(WeatherMessagesTest, UpdateNowChangesOnlyTheComponentsOfItsType) {
  struct Case {
    int32_t type;
    bool overcast, fog, rain;
  };
  for (const Case c : {Case{1, true, false, false}, Case{2, false, true, false}, Case{4, false, false, true},
                       Case{7, true, true, true}}) {
    // A new client for each case, so what one type changed cannot pass for the effect of the next.
    Ref<SimulatedWeather> client(new SimulatedWeather(clientSide_));
    Steer(*client).weatherTime = 50;
    // A copy, not a reference: it must keep the old values while the message changes the weather.
    const WeatherControls before = client->Controls();
    WeatherUpdateNowMessage message;
    message.type = c.type;
    message.overcast = 0.9f;
    message.fog = 0.6f;
    message.rain = 0.7f;
    message.rainDelta = 40;
    message.nextChangeDelta = 900;
    ASSERT_TRUE(ReceiveWeatherUpdateNow(*client, message));
    const WeatherControls& after = client->Controls();
    EXPECT_EQ(after.overcast.current, c.overcast ? 0.9f : before.overcast.current) << c.type;
    EXPECT_EQ(after.fog.current, c.fog ? 0.6f : before.fog.current) << c.type;
    EXPECT_EQ(after.rain.current, c.rain ? 0.7f : before.rain.current) << c.type;
    // Rain takes the value as its target too, so it does not drift back to the old one.
    EXPECT_EQ(after.rain.target, c.rain ? 0.7f : before.rain.target) << c.type;
    EXPECT_EQ(after.nextRainChange, c.rain ? 50 + 40 : before.nextRainChange) << c.type;
    // Overcast and fog share one change time, so either bit moves it to 50 + 900 = 950, while rain
    // alone leaves it. Rain has its own time, 50 + 40 = 90.
    EXPECT_EQ(after.nextWeatherChange, c.overcast || c.fog ? 50 + 900 : before.nextWeatherChange) << c.type;
  }
}

// No time is given for the forecast, so the clamped values are current at once: 3 becomes 1, -1
// becomes 0 and 2 becomes 1. The lightning timeout of 9 passes unchanged, while the storm
// threshold is cut to 1.
TEST_F(WeatherMessagesTest, MessageValuesGoThroughTheClampsOfScriptChanges) {
  ApplyWeatherMessage forecast;
  forecast.overcast = 3;
  forecast.fog = -1;
  forecast.rain = 2;
  forecast.windSpeed = Vector3(100, 0, 0);
  ASSERT_TRUE(ReceiveApplyWeather(*client_, forecast));
  EXPECT_EQ(client_->Controls().overcast.current, 1.0f) << "no time left: at once";
  EXPECT_EQ(client_->Controls().fog.current, 0.0f);
  EXPECT_EQ(client_->Controls().rain.current, 1.0f);
  EXPECT_FLOAT_EQ(client_->Controls().wind.x, 10) << "at most the maximum speed";
  WeatherStormMessage storm;
  storm.stormThreshold = 4;
  storm.lightningTimeout = 9;
  ASSERT_TRUE(ReceiveWeatherStorm(*client_, storm));
  EXPECT_EQ(client_->Controls().stormDensity, 1.0f);
  EXPECT_EQ(client_->Controls().stormTime, 9.0f);
}

// The numbers must all be checked before the first is stored. The overcast of 0.9 is valid, but it
// must not be taken when the wind beside it is NaN. Infinity is refused in the same way.
TEST_F(WeatherMessagesTest, AValueThatIsNoNumberDropsTheWholeMessage) {
  const std::string before = WeatherStateText(*client_);
  ApplyWeatherMessage forecast;
  forecast.overcast = 0.9f;
  forecast.windSpeed = Vector3(0, 0, kNaN);
  EXPECT_FALSE(ReceiveApplyWeather(*client_, forecast));
  WeatherInitMessage init;
  FillWeatherInit(*server_, init);
  init.windFnMax = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(ReceiveWeatherInit(*client_, init));
  WeatherUpdateNowMessage now;
  now.type = 1;
  now.overcast = kNaN;
  EXPECT_FALSE(ReceiveWeatherUpdateNow(*client_, now));
  WeatherStormMessage storm;
  storm.stormThreshold = kNaN;
  EXPECT_FALSE(ReceiveWeatherStorm(*client_, storm));
  EXPECT_EQ(WeatherStateText(*client_), before);
}

// The client part reads the records as the network delivers them.
class WeatherClientGameTest : public WeatherMessagesTest {
 protected:
  WeatherClientGameTest() { RegisterFormats(); }

  // Stands behind the weather's part and counts what that hands on, so a test can tell a message
  // taken from one passed along.
  class CountingGame final : public IClientGame {
   public:
    bool Apply(ClientGamePart, int32_t type, NetworkMessage&) override {
      ++passedOn;
      return true;
    }
    int passedOn = 0;
  };

  vorn::test::ReportLogOpen logOpen_;
  vorn::test::RecordingFrameFunctions log_;
  CountingGame next_;
  // The weather is looked up through the function when a message needs it, not stored, so the part
  // does not depend on one weather living as long as it does.
  WeatherClientGame game_{next_, [this] { return client_.Get(); }};
};

// The four messages are applied in turn to one client, so each check reads a value that the
// message just before it set.
TEST_F(WeatherClientGameTest, EachMessageReachesTheWeatherAndOtherPartsPassOn) {
  Ref<NetworkMessageWeatherStorm> storm(new NetworkMessageWeatherStorm);
  storm->stormThreshold = 0.5f;
  storm->lightningTimeout = 5;
  EXPECT_TRUE(game_.Apply(ClientGamePart::Weather, storm->GetNMType(), *storm));
  EXPECT_EQ(client_->Controls().stormDensity, 0.5f);
  EXPECT_EQ(client_->Controls().stormTime, 5.0f);
  Ref<NetworkMessageWeatherUpdateNow> now(new NetworkMessageWeatherUpdateNow);
  now->type = 1;
  now->overcast = 0.25f;
  EXPECT_TRUE(game_.Apply(ClientGamePart::Weather, now->GetNMType(), *now));
  EXPECT_EQ(client_->Controls().overcast.current, 0.25f);
  Ref<NetworkMessageApplyWeather> forecast(new NetworkMessageApplyWeather);
  forecast->overcast = 0.75f;
  forecast->nextChangeDelta = 60;
  forecast->rainDelta = 60;
  EXPECT_TRUE(game_.Apply(ClientGamePart::Weather, forecast->GetNMType(), *forecast));
  // With 60 s left the forecast sets only the target; the current overcast is still the 0.25 of
  // the message before.
  EXPECT_EQ(client_->Controls().overcast.target, 0.75f);
  Ref<NetworkMessageWeatherInit> init(new NetworkMessageWeatherInit);
  init->overcast = 0.4f;
  init->nextChangeDelta = 10;
  EXPECT_TRUE(game_.Apply(ClientGamePart::Weather, init->GetNMType(), *init));
  EXPECT_EQ(client_->Controls().overcast.current, 0.4f);
  EXPECT_EQ(next_.passedOn, 0);
  // A message is passed on if either its part or its type is not the weather's. The same storm
  // record serves for both calls, so the arguments decide and not the record's class.
  game_.Apply(ClientGamePart::World, 197, *storm);
  game_.Apply(ClientGamePart::Weather, 38, *storm);
  EXPECT_EQ(next_.passedOn, 2);
  EXPECT_EQ(game_.Dropped(), 0);
}

// A refused message still counts as handled: Apply returns true and nothing is passed on. The
// counter rises with each one, but the log gets a single line, so a stream of bad messages cannot
// fill it.
TEST_F(WeatherClientGameTest, MessagesWithNumbersThatAreNoNumbersAreCountedAndSaidOnce) {
  for (int i = 0; i < 3; ++i) {
    Ref<NetworkMessageWeatherStorm> storm(new NetworkMessageWeatherStorm);
    storm->lightningTimeout = kNaN;
    EXPECT_TRUE(game_.Apply(ClientGamePart::Weather, storm->GetNMType(), *storm));
  }
  EXPECT_EQ(game_.Dropped(), 3);
  // The timeout still has its starting value, so none of the three messages was stored.
  EXPECT_EQ(client_->Controls().stormTime, 60.0f);
  int lines = 0;
  for (const std::string& text : log_.Texts(vorn::test::Slot::LstF)) lines += text.find("not finite") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// The cast gives the lambda the return type Weather*, which a bare nullptr would not. The message
// is used up rather than passed to the next part.
TEST_F(WeatherClientGameTest, WithoutAWeatherAMessageIsTakenAndChangesNothing) {
  WeatherClientGame none(next_, [] { return static_cast<Weather*>(nullptr); });
  Ref<NetworkMessageWeatherStorm> storm(new NetworkMessageWeatherStorm);
  EXPECT_TRUE(none.Apply(ClientGamePart::Weather, storm->GetNMType(), *storm));
  EXPECT_EQ(next_.passedOn, 0);
}

// Without a landscape there is no state to send, and the false result tells the caller not to use
// the record.
TEST(LandscapeWorldWeather, WithoutARunningLandscapeAJoiningPlayerGetsNothing) {
  WeatherInitMessage state;
  EXPECT_FALSE(LandscapeWorldWeather().CurrentState(state));
}

// A mission's or a world's start values.
class WeatherStartTest : public WeatherMessagesTest {};

TEST_F(WeatherStartTest, AMissionStartsMovingToItsForecastOverHalfAnHourWithARandomWind) {
  Steer(*server_).weatherTime = 999;
  ArcadeIntel intel;
  intel.startWeather = 0.2f;
  intel.forecastWeather = 0.8f;
  intel.startFog = 0.1f;
  intel.forecastFog = 0.4f;
  intel.startWind = 5;
  // Must start from the same seed as the server's generator, and nothing may draw from that before
  // the mission starts, or the two sequences part.
  RandomGenerator replay(12345u, 0u);
  const float r1 = replay.RandomFloat();
  const float r2 = replay.RandomFloat();
  server_->InitFromIntel(intel);
  const WeatherControls& c = server_->Controls();
  EXPECT_EQ(c.overcast.current, 0.2f);
  EXPECT_EQ(c.overcast.target, 0.8f);
  // The way of 0.8 - 0.2 is spread over 1800 s, about 0.00033 a second.
  EXPECT_FLOAT_EQ(c.overcast.rate, 0.6f / 1800);
  EXPECT_FLOAT_EQ(c.fog.rate, 0.3f / 1800);
  EXPECT_EQ(server_->CloudOvercast(), 0.2f) << "the clouds follow at once";
  // Each axis gets between a tenth and the whole of the start wind as its draw goes from 0 to 1:
  // with 5 that is 0.5 to 5. The order of the draws is part of what is checked.
  EXPECT_FLOAT_EQ(c.wind.z, (r1 * 0.9f + 0.1f) * 5) << "the first draw gives z";
  EXPECT_FLOAT_EQ(c.wind.x, (r2 * 0.9f + 0.1f) * 5);
  // The clock starts again from 0 in place of 999, so the next change at 1800 is also half an hour
  // from now.
  EXPECT_EQ(c.weatherTime, 0);
  EXPECT_EQ(c.nextWeatherChange, 1800);
}

// Counts random draws to see which decision was made: two for the rain, three for a forecast. The
// counts are taken as differences, since the start itself draws the wind.
TEST_F(WeatherStartTest, TheFirstForecastComesHalfAnHourAfterAMissionStartAndTheFirstRainAtOnce) {
  ArcadeIntel intel;
  intel.startWeather = 0.9f;
  intel.forecastWeather = 0.9f;
  server_->ResetRainAndWind();
  server_->InitFromIntel(intel);
  const int wind = serverSide_.draws;
  server_->Simulate(1);
  EXPECT_EQ(serverSide_.draws, wind + 2) << "the rain's two draws";
  // Puts the rain far out of reach, so that any further draw can only come from the forecast.
  Steer(*server_).nextRainChange = 1e9f;
  const int rain = serverSide_.draws;
  // With the step already made this reaches 1799 s, one short of the change; the single step after
  // it arrives at 1800.
  Run(*server_, 1798, 1);
  EXPECT_EQ(serverSide_.draws, rain) << "no forecast before 1800 s";
  server_->Simulate(1);
  EXPECT_EQ(serverSide_.draws, rain + 3) << "the forecast's three draws";
}

TEST_F(WeatherStartTest, AWorldStartsFromItsClassAndTheWindIsAtLeastATenth) {
  const std::string text =
      "class Isle { startWeather = 0.6; forecastWeather = 0.3; startFog = 0.2; forecastFog = 0.2; startWind = 0; };";
  ParamFile file;
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(file.ParseStream(in), LSOK);
  // Seeded so that both draws are high: a start wind of 0.1 gives a wind
  // vector long enough to be taken.
  serverSide_.random = RandomGenerator(7u, 0u);
  RandomGenerator replay(7u, 0u);
  // The start wind of 0 is raised to 0.1, so each axis gets 0.01 to 0.1. Two separate statements
  // keep the draws in order, z before x.
  const float z = (replay.RandomFloat() * 0.9f + 0.1f) * 0.1f;
  const float x = (replay.RandomFloat() * 0.9f + 0.1f) * 0.1f;
  server_->InitFromConfig(*file.GetEntry("Isle"));
  const WeatherControls& c = server_->Controls();
  EXPECT_FLOAT_EQ(c.overcast.current, 0.6f);
  // The overcast falls from 0.6 to 0.3, so the rate is negative. The fog starts at its forecast
  // and has a rate of exactly 0.
  EXPECT_FLOAT_EQ(c.overcast.rate, -0.3f / 1800);
  EXPECT_FLOAT_EQ(c.fog.current, 0.2f);
  EXPECT_EQ(c.fog.rate, 0);
  // Even with the raised start wind the vector can be as short as 0.014. If it is below 0.1 the
  // weather keeps the wind it had, which is 1 along x.
  if (std::hypot(x, z) >= 0.1f) {
    EXPECT_FLOAT_EQ(c.wind.x, x);
    EXPECT_FLOAT_EQ(c.wind.z, z);
  } else {
    EXPECT_FLOAT_EQ(c.wind.x, 1) << "a wind below 0.1 m/s is not taken";
  }
  EXPECT_EQ(c.nextWeatherChange, 1800);
}

// The base class accepts the call and does nothing: the next change stays at 0, where a simulated
// weather would set 1800.
TEST_F(WeatherStartTest, TheStandInHasNoWeatherToStart) {
  Ref<Weather> none(new Weather);
  none->InitFromIntel(ArcadeIntel());
  EXPECT_EQ(none->Controls().nextWeatherChange, 0);
}

}  // namespace
}  // namespace weather_test
